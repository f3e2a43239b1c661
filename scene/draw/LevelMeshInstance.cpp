/*
 * Turns a level mesh record into a drawable entered in cells, and draws it in two separate steps.
 * init copies the placement, bounds and LOD list; onStateChanged then picks a LOD by distance,
 * acquires the shared render item for it and sets the pass bits. render works only from what that
 * preparation left in currentLod, sharedItem and drawRecord, so a preparation has to come first,
 * and a null currentLod draws nothing. The instance keeps pointers into the level record, which
 * therefore has to outlive it.
 */
#include "scene/draw/LevelMeshInstance.h"

#include "core/DebugOption.h"
#include "render/Frame.h"
#include "render/Light.h"
#include "render/RenderOptions.h"
#include "render/SurfaceShader.h"
#include "scene/World.h"
#include "scene/draw/RenderItem.h"
#include "scene/draw/RenderItemCache.h"
#include "scene/draw/Renderer.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr f32 kLastLodMargin = 16.0f;
constexpr u32 kShaderTypePostOpaque = 19;
constexpr u32 kShaderTypeGlowOnly = 26;

// Each result contains kPassPrepare; onStateChanged takes it out again for shaders that are not
// animated. A glow-only shader gets just the glow pass, while a nonzero glow adds that pass to the
// normal one: opaque 0x13 is 0x10 + 0x02 + 0x01.
u16 passBitsFor(const SurfaceShader* shader, bool transparent)
{
    if (transparent) {
        if (!shader)
            return 0x106;
        if (shader->type == kShaderTypeGlowOnly)
            return 0x22;
        return shader->glow != 0.0f ? 0x26 : 0x106;
    }
    if (!shader)
        return 0x0B;
    if (shader->type == kShaderTypeGlowOnly)
        return 0x12;
    return shader->glow != 0.0f ? 0x13 : 0x0B;
}

} // namespace

// The limit of five applies to the ids looked at, not to the cells entered: with six ids of which
// the second is kNoCell, four cells at most are entered and the sixth id is not tried. The stored
// cells are packed without gaps, so cells needs room for five and the result is the count to keep.
int enterRecordCells(zym::Renderable& renderable, const u16* ids, s32 count, const zym::World* cellTable,
                     zym::Cell** cells)
{
    int entered = 0;
    for (int i = 0; i < std::min(count, kMaxMeshCells) && cellTable; ++i) {
        zym::Cell* cell = ids[i] == zym::kNoCell ? nullptr : cellTable->getCellById(ids[i]);
        if (!cell)
            continue;
        cell->addThing(&renderable);
        cells[entered++] = cell;
    }
    return entered;
}

int enterRecordCells(zym::Renderable& renderable, const u16* ids, s32 count, const Renderer& renderer,
                     zym::Cell** cells)
{
    return enterRecordCells(renderable, ids, count, renderer.cellTable, cells);
}

LevelMeshInstance::LevelMeshInstance()
{
    mat44Identity(placement);
}

// Leaving the cells comes first, since they refer to this object until removeThing is called.
LevelMeshInstance::~LevelMeshInstance()
{
    setCells(nullptr, 0);
    releaseItem();
    lodCount = 0;
    cellCount = 0;
}

void LevelMeshInstance::init(const LevelMeshRecord& record, Renderer& owner, bool registerCells)
{
    // Runs before the LODs are filled because it also drops the shared item and the cached bounds
    // and draw distance of an earlier use.
    initPlacement(record.recordFlags, record.matrixElements.get(), record.localBounds, &owner);
    depthBias = record.depthBias;
    if (registerCells)
        cellCount = enterRecordCells(*this, record.cellIds.get(), record.cellCount, owner, cells);
    lodCount = std::clamp(record.lodCount, 0, kMaxMeshLods);
    const LevelMeshLodRecord* entries = record.lods.get();
    for (int i = 0; i < lodCount; ++i) {
        LevelMeshLod& lod = lods[i];
        lod.record = entries[i].model.get();
        lod.model = lod.record ? lod.record->shader.get() : nullptr;
        lod.maxDistance = entries[i].maxDistance;
    }
}

void LevelMeshInstance::initPlacement(u32 flagsOfRecord, const f32* matrixElements, const f32 bounds[6],
                                      Renderer* owner)
{
    renderer = owner;
    mat44Identity(placement);
    // The stored elements are packed, so the pointer advances only for a set bit and the rest stay
    // identity. With bits 19 and 23 set, the first value goes to m[0][3] and the second to
    // m[1][3].
    const f32* stored = matrixElements;
    for (int element = 0; element < 16 && stored; ++element)
        if (flagsOfRecord & (1u << (kMeshMatrixShift + element)))
            placement.m[element / 4][element % 4] = *stored++;
    fade = 1.0f;
    fadeA = fadeB = 1.0f;
    localBounds = {{bounds[0], bounds[1], bounds[2]}, {bounds[3], bounds[4], bounds[5]}};
    boundsValid = false;
    drawDistanceValid = false;
    recordFlags = flagsOfRecord;
    lightCount = 0;
    std::fill(std::begin(lights), std::end(lights), nullptr);
    releaseItem();
    drawnNotify = nullptr;
    flags = kPassPrepare;
}

void LevelMeshInstance::setCells(zym::Cell* const* newCells, int count)
{
    count = std::clamp(count, 0, kMaxMeshCells);
    // An unchanged list costs nothing. The comparison is with the packed list, so a list that
    // contains a null, such as A, null, B against the stored A, B, is left and entered again.
    if (count == cellCount && std::equal(cells, cells + count, newCells))
        return;
    // All old cells are left before any new one is entered, so a cell found in both lists does not
    // hold the instance twice.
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

// A changed value has to ask for a new preparation, because the fades reach the render item only
// there and the prepare bit may have been cleared.
void LevelMeshInstance::setFadeA(f32 value)
{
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

void LevelMeshInstance::remapModels(const std::map<const SurfaceShader*, SurfaceShader*>& map,
                                    bool useRecordTargets)
{
    for (int i = 0; i < lodCount; ++i) {
        const SurfaceShader* key = lods[i].model;
        // Looking up by the record's own shader finds the same entry whatever earlier remaps put
        // into model. A shader missing from the map leaves the model as it is.
        if (useRecordTargets && lods[i].record)
            key = lods[i].record->shader.get();
        auto found = map.find(key);
        if (found != map.end())
            lods[i].model = found->second;
    }
}

// The result is kept until boundsValid is cleared, as initPlacement does; code that writes
// placement or localBounds directly has to clear it too.
void LevelMeshInstance::updateRenderBounds()
{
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
        // The last entry is the farthest because distances increase from LOD to LOD. The extra
        // margin that chooseLod allows is not included.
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
    // The shared item's serial: entries of one item sort next to each other, in the same order on
    // every run (an address would order them by where the heap put the items).
    if (!currentLod)
        return -2;
    return sharedItem ? sharedItem->serial : 0;
}

// Takes the first LOD that reaches the depth; only the last one gets the extra margin. With
// distances 100 and 300, depth 100 gives the first, 316 still gives the second and 317 gives none.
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
    // A chosen LOD without geometry means nothing is drawn; no neighbouring LOD stands in for it.
    if (chosen && chosen->record && chosen->record->hasGeometry())
        currentLod = chosen;
}

// Needs a current LOD. The key holds the shader but not the geometry, so different meshes can
// share one item; the geometry comes from each instance's own drawRecord.
void LevelMeshInstance::shareItem()
{
    CachedRenderItem key;
    CachedRenderItem::init(key);
    key.meshKey = reinterpret_cast<std::uintptr_t>(currentLod->model);
    for (int i = 0; i < cellCount; ++i)
        key.addLight(cells[i]);
    key.lightValueCount = std::clamp(lightCount, 0, CachedRenderItem::kMaxLightValues);
    std::copy(lights, lights + key.lightValueCount, key.lightValues);
    key.factors[0] = fadeA;
    key.factors[1] = fade;
    sharedItem = renderItemCache().acquire(sharedItem, key);
}

void LevelMeshInstance::releaseItem()
{
    if (sharedItem)
        renderItemCache().release(sharedItem);
    sharedItem = nullptr;
}

void LevelMeshInstance::onStateChanged(zym::RenderEntry& entry)
{
    // Clears the bits passBitsFor hands out, which are chosen afresh below, but keeps
    // kPassPrepare. The early returns therefore leave a pending preparation pending.
    flags &= kPassKeptByPreparation;
    if (fadeA * fadeB <= 0.0f) {
        currentLod = nullptr;
        return;
    }
    chooseLod(entry.distance);
    if (!currentLod)
        return;
    shareItem();
    RenderItem& item = *sharedItem->item;
    SurfaceShader* shader = currentLod->model;
    const u32 stamp = renderer ? renderer->visitStamp : 0;
    // The item may serve several placements, so its lights and fades are written only when
    // beginRefresh accepts this visit's stamp.
    if (sharedItem->beginRefresh(stamp)) {
        const LightingRecord lighting = lightingOf(*this);
        item.setLights(&lighting, shader);
        item.setAlphaScale(fadeA);
        item.setFade(fade * fadeB);
    }
    if (shader && shader->type == kShaderTypePostOpaque)
        postOpaqueHookNeeded = true;
    // A fadeB below 1 moves even an opaque material to the transparent passes: at 0.5 with a
    // shader that has no glow the bits are 0x106 instead of 0x0B.
    const bool transparent = fadeB < 1.0f || item.isTranslucent();
    flags |= passBitsFor(shader, transparent);
    drawRecord.flags = drawFlagsFour ? gfx::kDrawFromMemory : 0;
    // The record only points at the geometry and the placement, so both have to stay in place
    // until the draws are done.
    drawRecord.block = &currentLod->record->geometry;
    drawRecord.world = &placement;
    if (!shader || !shader->animated)
        flags &= u16(~(kPassPrepare | 0x800));
}

void LevelMeshInstance::drawWith(RenderItem& item, s32 pass, bool mayReuse)
{
    if (!currentLod)
        return;
    gfx::setWorld(placement);
    // Casters are drawn with one common item, so the given item, the reuse stamp and drawnNotify
    // stay untouched.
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
        // The stamp is left alone for a foreign item, since that draw did not bind the shared one.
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

void LevelMeshInstance::renderWithItem(s32 pass, RenderItem& item)
{
    drawWith(item, pass, false);
}
