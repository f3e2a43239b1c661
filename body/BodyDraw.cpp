// Skinned drawing of a body instance: one render item per distinct material of the body's parts,
// shared by every level-of-detail model; a fractional level of detail picks a model and
// cross-fades to the next; each part fills the skin palette from the bone matrices and draws
// through its slot's item.
#include "body/BodyInstance.h"

#include "core/Log.h"
#include "core/Memory.h"
#include "platform/os/LowArena.h"
#include "render/Frame.h"
#include "render/SurfaceShader.h"
#include "scene/Thing.h"
#include "scene/draw/LevelMeshInstance.h"
#include "scene/draw/RenderItem.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr u32 kStripPrimitive = 5;

// The flat material of shared passes: unlit white, opaque, no layers.
struct BuiltInMaterial {
    SurfaceShader record{};

    BuiltInMaterial()
    {
        record.type = 0;
        std::fill(std::begin(record.colour), std::end(record.colour), 1.0f);
        std::fill(std::begin(record.alternateColour), std::end(record.alternateColour), 1.0f);
        record.opacity = 1.0f;
        record.alphaCompare = kAutomaticCode;
        record.blendCode = kAutomaticCode;
        record.layerCount = 0;
    }
};

struct SharedItem {
    BuiltInMaterial material;
    RenderItem item;
    bool valid = false;
};

// One item serves the shared passes of all bodies. It is built on the first call, but drawModel
// skips shared passes until initSharedItem has set valid.
SharedItem& sharedItem()
{
    static SharedItem shared;
    return shared;
}

// The self-relative offset from field to target, when it fits the 32-bit field.
template <typename T> bool pointAt(RelPtr<T>& field, const void* target)
{
    if (!target) {
        field.offset = RelPtr<T>::kNone;
        return true;
    }
    const std::intptr_t distance =
        reinterpret_cast<std::intptr_t>(target) - reinterpret_cast<std::intptr_t>(&field);
    // A distance equal to kNone would read back as a null reference, so it is refused like one
    // that overflows. The offset counts from the field's own address, so the field must stay where
    // it is once set.
    if (distance < INT32_MIN || distance > INT32_MAX || distance == RelPtr<T>::kNone)
        return false;
    field.offset = s32(distance);
    return true;
}

// The part's strip for the renderer. A part whose data the block cannot reach (a body outside low
// memory) keeps no vertices and draws nothing.
void describeGeometry(gfx::GeometryBlock& block, const BodyMeshPart& part, u32 vertexFormat)
{
    block.primitiveType = kStripPrimitive;
    block.vertexFormat = vertexFormat;
    block.vertexCount = u32(std::max(part.vertexCount, 0));
    const u16* indices = part.indices.get();
    block.indexCount = indices ? u32(std::max(part.indexCount, 0)) : 0;
    if (!pointAt(block.indices, indices) || !pointAt(block.vertices, part.vertices.get())) {
        block.vertexCount = 0;
        block.indexCount = 0;
    }
}

// No constructor runs on this raw block. buildMaterialSlots fills the bindings in place, because
// their geometry offsets depend on their final addresses.
PartBinding* allocateBindings(int count)
{
    if (count <= 0)
        return nullptr;
    const u32 size = u32(count) * u32(sizeof(PartBinding));
    void* block = os::lowAlloc(size);
    if (!block)
        fatalError("Out of memory -- allocation of %d bytes failed.", int(size));
    return static_cast<PartBinding*>(block);
}

// Each entry takes a vertex from the bind pose into bone space and then into the posed body, so a
// bone still in its bind pose leaves vertices unmoved. The palette is one global array that the
// next part overwrites, so drawModel fills it right before each part's draw; entries past the
// part's size keep older matrices.
void fillPalette(const BodyInstance& body, const BodyMeshPart& part)
{
    const int size = std::clamp(part.paletteSize, 0, gfx::kSkinPaletteSize);
    const s32* bones = part.paletteBones();
    for (int k = 0; k < size; ++k) {
        const s32 bone = bones ? bones[k] : -1;
        // A bone index without a bone has no matrix: its entry is the identity.
        if (bone < 0 || bone >= body.boneCount())
            mat44Identity(gfx::g_skinPalette[k]);
        else
            mat44Multiply(gfx::g_skinPalette[k], body.resource->bone(bone).inverseBind,
                          body.poses[bone].model);
    }
}

} // namespace

// Slots are numbered by the first appearance of a material pointer, across all models. If model 0
// uses A, B and model 1 uses B, A, C, the parts get slots 0, 1 and 1, 0, 2. A null material counts
// as a key too, so parts without one share a slot.
void BodyInstance::buildMaterialSlots()
{
    const int models = std::max(resource->modelCount, 0);
    struct PendingSlot {
        const SurfaceShader* material;
        PartBinding* head;
    };
    std::vector<PendingSlot> pending;
    modelBindings = models > 0
                        ? static_cast<PartBinding**>(memAllocZeroed(u32(models) * u32(sizeof(PartBinding*))))
                        : nullptr;
    for (int i = 0; i < models; ++i) {
        const BodyModel* model = resource->model(i);
        const int parts = model ? std::max(model->partCount, 0) : 0;
        modelBindings[i] = allocateBindings(parts);
        for (int j = 0; j < parts; ++j) {
            const BodyMeshPart& part = model->parts.get()[j];
            const SurfaceShader* material = part.material.get();
            auto found = std::find_if(pending.begin(), pending.end(),
                                      [&](const PendingSlot& slot) { return slot.material == material; });
            if (found == pending.end()) {
                // Growing the vector may move its elements, so the iterator is taken again
                // afterwards. The slot number below is its distance from the start.
                pending.push_back({material, nullptr});
                found = pending.end() - 1;
            }
            PartBinding& binding = modelBindings[i][j];
            // Each binding is put in front of its slot's list, so the head ends up as the last
            // part found with that material.
            binding.next = found->head;
            binding.model = i;
            binding.part = j;
            binding.slot = s32(found - pending.begin());
            describeGeometry(binding.geometry, part, model->vertexFormat);
            found->head = &binding;
        }
    }
    slotCount = s32(pending.size());
    slots = slotCount > 0 ? new MaterialSlot[std::size_t(slotCount)] : nullptr;
    for (int s = 0; s < slotCount; ++s)
        slots[s].head = pending[std::size_t(s)].head;
}

void BodyInstance::releaseMaterialSlots()
{
    // Overrides go first, while slots and slotCount still describe them. The resource must still
    // be loaded here, because its model count tells how many binding arrays to free.
    freeSlotOverrides();
    const int models = std::max(resource ? resource->modelCount : 0, 0);
    for (int i = 0; modelBindings && i < models; ++i)
        os::lowFree(modelBindings[i]);
    memFree(modelBindings);
    modelBindings = nullptr;
    delete[] slots;
    slots = nullptr;
    slotCount = 0;
}

// Takes ownership of the material whether or not the slot exists, so the caller must not free it.
// A null material removes the override, and drawModel falls back to the part's own.
void BodyInstance::setSlotOverride(int slot, SurfaceShader* material)
{
    if (slot < 0 || slot >= slotCount) {
        os::lowFree(material);
        return;
    }
    os::lowFree(slots[slot].override);
    slots[slot].override = material;
}

const SurfaceShader* BodyInstance::slotMaterial(int slot) const
{
    if (slot < 0 || slot >= slotCount || !slots[slot].head)
        return nullptr;
    // Parts are grouped by material pointer, so the head speaks for the whole slot. An override is
    // not reported here.
    const PartBinding& binding = *slots[slot].head;
    const BodyModel* model = resource->model(binding.model);
    return model ? model->parts.get()[binding.part].material.get() : nullptr;
}

void BodyInstance::freeSlotOverrides()
{
    for (int s = 0; s < slotCount; ++s) {
        os::lowFree(slots[s].override);
        slots[s].override = nullptr;
    }
}

void BodyInstance::initSharedItem()
{
    SharedItem& shared = sharedItem();
    const LightingRecord noLights{};
    shared.item.setLights(&noLights, &shared.material.record);
    shared.item.applyMaterial();
    shared.valid = true;
}

void BodyInstance::draw(zym::SceneThing& drawer, bool translucentPass, bool sharedPass, f32 alpha,
                        f32 levelOfDetail)
{
    const int models = resource->modelCount;
    // A faded body draws in the translucent pass only.
    if ((alpha < 1.0f && !translucentPass) || models <= 0)
        return;
    // The test for > 0 also turns a NaN into level 0. The cap leaves no fraction at the last
    // model: with 3 models a level of 5 becomes 2.0, so drawn + 1 is used only where a next model
    // exists.
    const f32 level = std::min(levelOfDetail > 0.0f ? levelOfDetail : 0.0f, f32(models - 1));
    const int wanted = int(std::floor(level));
    f32 frac = level - f32(wanted);
    int drawn = wanted;
    // A finer model than the evaluated one shows from the next frame on, once its bones are posed.
    if (wanted < currentModel) {
        drawn = currentModel;
        frac = 0.0f;
    }
    // Shared passes leave the current model alone; otherwise the change also updates the evaluate
    // flags, so that the next pose evaluation covers the new model's bones.
    if (wanted != currentModel && !sharedPass) {
        currentModel = wanted;
        markUsedBones();
    }
    // One of the two models keeps the full alpha throughout, so the body does not thin out midway.
    // At level 1.25 model 1 is full and model 2 has 2 x 0.25 = 0.5 of it; at 1.75 model 2 is full
    // and model 1 has 2 - 1.5 = 0.5. At 1.5 both are full, so the swap does not jump.
    if (frac < 0.5f) {
        drawModel(drawer, drawn, translucentPass, sharedPass, alpha);
        if (frac > 0.0f)
            drawModel(drawer, drawn + 1, translucentPass, sharedPass, 2.0f * frac * alpha);
    } else {
        drawModel(drawer, drawn + 1, translucentPass, sharedPass, alpha);
        drawModel(drawer, drawn, translucentPass, sharedPass, (2.0f - 2.0f * frac) * alpha);
    }
}

void BodyInstance::drawModel(zym::SceneThing& drawer, int model, bool translucentPass, bool sharedPass,
                             f32 alpha)
{
    // The alpha test is repeated because draw passes a reduced alpha for the fading model, which
    // must stay out of the opaque pass even when the body itself is opaque.
    if ((alpha < 1.0f && !translucentPass) || model < 0 || model >= resource->modelCount)
        return;
    const BodyModel* record = resource->model(model);
    if (!record || !modelBindings || !modelBindings[model])
        return;
    SharedItem& shared = sharedItem();
    if (sharedPass && !shared.valid)
        return;
    // The draw records below point at this member, not at the frame's matrix, so the transform
    // outlives this call.
    drawWorld = gfx::g_frame.world;
    const bool drawFlag = (drawer.flags & zym::kRenderNeedsClip) != 0;
    const RenderItem* previous = nullptr;
    for (int j = 0; j < record->partCount; ++j) {
        const BodyMeshPart& part = record->parts.get()[j];
        PartBinding& binding = modelBindings[model][j];
        RenderItem* item = &shared.item;
        if (!sharedPass) {
            MaterialSlot& slot = slots[binding.slot];
            item = &slot.item;
            SurfaceShader* material = slot.override ? slot.override : part.material.get();
            const LightingRecord lighting = lightingOf(drawer);
            item->setLights(&lighting, material);
            item->setAlphaScale(alpha);
            if (!item->materialValid)
                item->applyMaterial();
            // Asked only after this draw's material and alpha are in the item. A part whose answer
            // does not match the pass is skipped before its palette is filled.
            if (item->isTranslucent() != translucentPass)
                continue;
        }
        fillPalette(*this, part);
        const gfx::DrawRecord draw = {0, {}, &binding.geometry, &drawWorld};
        // A run of parts with one item sends the full item draw once and then geometry alone:
        // slots 0, 0, 1 give full, geometry, full. In a shared pass all parts use the same item,
        // so only the first takes the full path.
        if (item != previous) {
            item->draw(draw, sharedPass ? false : drawFlag);
            previous = item;
        } else if (item->materialValid) {
            gfx::drawIndexed(draw);
            item->drawFallbackShadows(draw);
        }
    }
}
