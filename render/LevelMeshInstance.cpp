/*
 * Places one level mesh in the world, registers it with the cells it lies in, and draws it through
 * a render item shared with instances that have an equal key. onStateChanged does the per-view
 * work: it picks a level of detail by distance, finds or creates the shared item, refreshes that
 * item once per visit stamp and works out the pass bits. render and renderWithItem then draw what
 * it left in currentLod and drawRecord, and draw nothing when currentLod is null.
 */
#include "render/LevelMeshInstance.h"

#include "core/DebugOption.h"
#include "render/Frame.h"
#include "render/RenderItemCache.h"
#include "render/RenderItemStub.h"
#include "render/RenderOptions.h"
#include "render/Renderer.h"
#include "scene/World.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr f32 kLastLodMargin = 16.0f;
constexpr u32 kShaderTypePostOpaque = 19;
constexpr u32 kShaderTypeGlowOnly = 26;

// A missing shader gets the bits of one without glow. Bit 0x02 is in every result. Glow swaps one
// bit for another: opaque goes from 0x0B to 0x13 (0x08 out, 0x10 in) and transparent from 0x106 to
// 0x26 (0x100 out, 0x20 in). The glow-only type also loses 0x01 or 0x04, giving 0x12 or 0x22.
u16 passBitsFor(const SurfaceShaderStub* shader, bool transparent)
{
    if (transparent) {
        if (!shader)
            return 0x106;
        if (shader->type == kShaderTypeGlowOnly)
            return 0x22;
        return shader->glowAmount != 0.0f ? 0x26 : 0x106;
    }
    if (!shader)
        return 0x0B;
    if (shader->type == kShaderTypeGlowOnly)
        return 0x12;
    return shader->glowAmount != 0.0f ? 0x13 : 0x0B;
}

} // namespace

LevelMeshInstance::LevelMeshInstance()
{
    mat44Identity(placement);
}

LevelMeshInstance::~LevelMeshInstance()
{
    // Cells hold pointers to this instance, so it must leave them before it goes away. With a
    // count of 0 the null list is not read.
    setCells(nullptr, 0);
    releaseItem();
    lodCount = 0;
    cellCount = 0;
}

void LevelMeshInstance::init(const LevelMeshRecord& record, Renderer& owner, bool registerCells)
{
    renderer = &owner;
    mat44Identity(placement);
    const f32* stored = record.matrixElements.get();
    // The record stores only the elements whose bit is set, packed in ascending order; the others
    // keep their identity value. If just the bits of elements 12 and 14 are set, the two stored
    // floats go to m[3][0] and m[3][2].
    for (int element = 0; element < 16 && stored; ++element)
        if (record.recordFlags & (1u << (kMeshMatrixShift + element)))
            placement.m[element / 4][element % 4] = *stored++;
    fade = 1.0f;
    fadeA = fadeB = 1.0f;
    localBounds = {{record.localBounds[0], record.localBounds[1], record.localBounds[2]},
                   {record.localBounds[3], record.localBounds[4], record.localBounds[5]}};
    boundsValid = false;
    drawDistanceValid = false;
    recordFlags = record.recordFlags;
    depthBias = record.depthBias;
    lightCount = 0;
    std::fill(std::begin(lights), std::end(lights), nullptr);
    releaseItem();
    drawnNotify = nullptr;
    flags = kPassPrepare;

    if (registerCells && owner.cellTable) {
        const u16* ids = record.cellIds.get();
        const int count = std::min(record.cellCount, kMaxMeshCells);
        for (int i = 0; i < count; ++i) {
            zym::Cell* cell = ids[i] == zym::kNoCell ? nullptr : owner.cellTable->getCellById(ids[i]);
            // Ids that name no cell are skipped, so cells has no gaps or nulls and cellCount can
            // end up below the record's count.
            if (!cell)
                continue;
            cell->addThing(this);
            cells[cellCount++] = cell;
        }
    }
    lodCount = std::clamp(record.lodCount, 0, kMaxMeshLods);
    const LevelMeshLodRecord* entries = record.lods.get();
    for (int i = 0; i < lodCount; ++i) {
        LevelMeshLod& lod = lods[i];
        lod.record = entries[i].model.get();
        lod.model =
            lod.record ? reinterpret_cast<const SurfaceShaderStub*>(lod.record->shader.get()) : nullptr;
        lod.maxDistance = entries[i].maxDistance;
    }
}

void LevelMeshInstance::setCells(zym::Cell* const* newCells, int count)
{
    count = std::clamp(count, 0, kMaxMeshCells);
    // Stored cells are never null, so a list with a null entry fails this comparison and is
    // registered afresh without it.
    if (count == cellCount && std::equal(cells, cells + count, newCells))
        return;
    for (int i = 0; i < cellCount; ++i)
        cells[i]->removeThing(this);
    cellCount = 0;
    for (int i = 0; i < count; ++i) {
        if (!newCells[i])
            continue;
        newCells[i]->addThing(this);
        cells[cellCount++] = newCells[i];
    }
}

void LevelMeshInstance::setFadeA(f32 value)
{
    // Only a real change asks for preparation again; setting the same value each frame costs
    // nothing.
    if (value != fadeA)
        flags |= kPassPrepare;
    fadeA = value;
}

void LevelMeshInstance::setFadeB(f32 value)
{
    if (value != fadeB)
        flags |= kPassPrepare;
    fadeB = value;
}

void LevelMeshInstance::remapModels(const std::map<const SurfaceShaderStub*, const SurfaceShaderStub*>& map,
                                    bool useRecordTargets)
{
    for (int i = 0; i < lodCount; ++i) {
        const SurfaceShaderStub* key = lods[i].model;
        // Looking up the record's own shader makes remaps start from the original instead of
        // chaining. If A was already replaced by B, a map from A to C still matches here, whereas
        // the current model B would not. Levels without a match keep their model.
        if (useRecordTargets && lods[i].record)
            key = reinterpret_cast<const SurfaceShaderStub*>(lods[i].record->shader.get());
        auto found = map.find(key);
        if (found != map.end())
            lods[i].model = found->second;
    }
}

void LevelMeshInstance::updateRenderBounds()
{
    // The box is cached, so code that changes placement must clear boundsValid or the old box is
    // returned.
    if (boundsValid)
        return;
    aabbTransform(renderBounds, localBounds, placement);
    boundsValid = true;
}

const Aabb& LevelMeshInstance::getBounds() const
{
    const_cast<LevelMeshInstance*>(this)->updateRenderBounds();
    return renderBounds;
}

f32 LevelMeshInstance::drawDistance() const
{
    if (!drawDistanceValid) {
        // The last level's distance serves as the limit, which relies on the levels being stored
        // in ascending order of distance.
        drawDistanceCache = lodCount > 0 ? lods[lodCount - 1].maxDistance : 0.0f;
        drawDistanceValid = true;
    }
    return drawDistanceCache;
}

int LevelMeshInstance::getCells(zym::Cell* const*& out) const
{
    out = cells;
    return cellCount;
}

s32 LevelMeshInstance::getSortKey() const
{
    // The low word of the shared item's address: entries of one item sort next to each other.
    return currentLod ? s32(reinterpret_cast<std::uintptr_t>(sharedItem)) : -2;
}

// Takes the first level whose maxDistance reaches depth, and lets the last one run 16 units
// further. With distances 100 and 200, depth 150 gives the second level, 216 still does and 217
// gives none. A chosen level without geometry also gives none; no other level is tried in its
// place.
void LevelMeshInstance::chooseLod(f32 depth)
{
    currentLod = nullptr;
    if (lodCount == 0)
        return;
    const LevelMeshLod* chosen = nullptr;
    for (int i = 0; i < lodCount - 1 && !chosen; ++i)
        if (lods[i].maxDistance >= depth)
            chosen = &lods[i];
    if (!chosen && !(depth - kLastLodMargin > lods[lodCount - 1].maxDistance))
        chosen = &lods[lodCount - 1];
    if (chosen && chosen->record && chosen->record->hasGeometry())
        currentLod = chosen;
}

// Needs a non-null currentLod. In the key, the lights array takes the cells, while the lights
// themselves go into lightValues, cut to kCachedLightValues. The item already held is kept when
// its key is equal, which avoids the cache lookup.
void LevelMeshInstance::shareItem()
{
    CachedRenderItem key;
    key.meshKey = reinterpret_cast<std::uintptr_t>(currentLod->model);
    key.lightSlotCount = cellCount;
    std::copy(cells, cells + cellCount, key.lights);
    key.lightValueCount = std::clamp(lightCount, 0, kCachedLightValues);
    std::copy(lights, lights + key.lightValueCount, key.lightValues);
    key.factors[0] = fadeA;
    key.factors[1] = fade;
    if (sharedItem && CachedRenderItem::equals(*sharedItem, key))
        return;
    CachedRenderItem* found = RenderItemCache::find(key);
    releaseItem();
    if (found) {
        // This reference belongs to the instance and is given back by releaseItem.
        ++found->refCount;
        sharedItem = found;
    } else {
        sharedItem = RenderItemCache::create(key);
    }
}

void LevelMeshInstance::releaseItem()
{
    if (sharedItem)
        RenderItemCache::release(sharedItem);
    sharedItem = nullptr;
}

void LevelMeshInstance::onStateChanged(zym::RenderEntry& entry)
{
    flags &= kPassKeptByPreparation;
    // Either fade at zero hides the mesh. The shared item stays held, so fading back in can reuse
    // it.
    if (fadeA * fadeB <= 0.0f) {
        currentLod = nullptr;
        return;
    }
    chooseLod(entry.distance);
    if (!currentLod)
        return;
    shareItem();
    RenderItemStub& item = *sharedItem->item;
    const SurfaceShaderStub* shader = currentLod->model;
    const u32 stamp = renderer ? renderer->visitStamp : 0;
    // Several instances can share the item, so the first to arrive in a visit sets it up and the
    // rest skip the work.
    if (sharedItem->refreshStamp != stamp) {
        sharedItem->refreshStamp = stamp;
        item.setLights(this, shader);
        item.setAlphaScale(fadeA);
        item.setFade(fade * fadeB);
    }
    if (shader && shader->type == kShaderTypePostOpaque)
        postOpaqueHookNeeded = true;
    // A fadeB below 1 moves even an opaque material to the transparent bits; fadeA has no such
    // effect.
    const bool transparent = fadeB < 1.0f || item.isTranslucent();
    flags |= passBitsFor(shader, transparent);
    drawRecord.flags = drawFlagsFour ? gfx::kDrawFromMemory : 0;
    // Points into the level's record, which must therefore outlive the draws made from it.
    drawRecord.block = &currentLod->record->geometry;
    // Without animation nothing needs preparing again, so kPassPrepare stays clear until something
    // such as a changed fade sets it.
    if (!shader || !shader->animated)
        flags &= u16(~(kPassPrepare | 0x800));
}

void LevelMeshInstance::drawWith(RenderItemStub& item, s32 pass, bool mayReuse)
{
    if (!currentLod)
        return;
    gfx::setWorld(placement);
    // Shadows are drawn with the common caster item, not the mesh's own, and return before
    // drawnNotify is written.
    if (pass == kPassShadowCaster) {
        if (!(recordFlags & kMeshNoShadowCaster))
            casterRenderItem().draw(drawRecord, false);
        return;
    }
    const u32 stamp = renderer ? renderer->visitStamp : 0;
    // The bound material is checked as well: sort keys hold only the low word of an address.
    if (mayReuse && gfx::g_optionReuseShaders->value != 0 && sharedItem->drawStamp == stamp &&
        sameSortKeyAsPrevious && gfx::g_currentMaterial == &item.material) {
        item.drawAgain(drawRecord);
    } else {
        item.draw(drawRecord, (flags & kPassDrawFlag) != 0);
        if (mayReuse)
            sharedItem->drawStamp = stamp;
    }
    if (drawnNotify)
        *drawnNotify = 1;
}

void LevelMeshInstance::render(s32 pass, const zym::RenderEntry&)
{
    if (currentLod)
        drawWith(*sharedItem->item, pass, true);
}

void LevelMeshInstance::renderWithItem(s32 pass, RenderItemStub& item)
{
    drawWith(item, pass, false);
}
