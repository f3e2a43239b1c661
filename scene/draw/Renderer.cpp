/*
 * Builds a level's cells, meshes and terrain, collects what the camera sees into four draw lists
 * and draws them in passes. After init, each frame needs gather to fill the main lists and then
 * renderScene to draw the sky, the opaque list, the fallback shadows, the transparent list and,
 * with glow on, the two glow lists. The sky goes through drawCellView, which collects a cell into
 * a small cache of lists that gather invalidates, so its colour and glow passes can share one
 * collection. Opaque lists are sorted by key, transparent ones by distance, normally split around
 * large flat surfaces.
 */
#include "scene/draw/Renderer.h"

#include "core/DebugOption.h"
#include "core/Memory.h"
#include "render/Frame.h"
#include "render/RenderOptions.h"
#include "scene/NodeGraph.h"
#include "scene/SceneContext.h"
#include "scene/World.h"
#include "scene/draw/FallbackShadows.h"
#include "scene/draw/RenderItem.h"

#include <algorithm>
#include <new>

bool sameSortKeyAsPrevious = false;
bool postOpaqueHookNeeded = false;
f32 inverseDistanceScale = 1.0f;

RenderItem& casterRenderItem()
{
    // One item serves all callers, so whatever one of them sets on it stays until the next changes
    // it.
    static RenderItem item;
    return item;
}

namespace {

constexpr f32 kSmallestDistanceScale = 0.0009765625f;
constexpr f32 kSkyOriginScale = 0.01f;
constexpr s32 kClearColour = 1, kClearDepth = 2;
constexpr f32 kPlaneMaxHeight = 2.0f;
constexpr f32 kPlaneMinExtent = 12.0f;
constexpr u32 kMainCapacities[4] = {1024, 1024, 32, 32};
constexpr u32 kViewCapacities[4] = {32, 32, 1, 1};

void reserveLists(DrawLists& lists, const u32 (&capacities)[4])
{
    for (int i = 0; i < 4; ++i)
        lists.lists[i].reserve(capacities[i]);
}

bool optionOn(const DebugOption* option)
{
    return option && option->value != 0;
}

// The culling planes gfx::setCamera keeps, in the scene's form.
PlaneSet cullingPlanes()
{
    // These planes follow the camera set last, so a view with its own camera must call
    // gfx::setCamera before it collects.
    const gfx::PlaneSet& source = *gfx::getWorldPlanes();
    PlaneSet planes{};
    planes.count = std::clamp(source.count, 0, kPlaneSetCapacity);
    for (int i = 0; i < planes.count; ++i)
        planes.planes[i] = {{source.planes[i][0], source.planes[i][1], source.planes[i][2]},
                            source.planes[i][3]};
    return planes;
}

// The box must be under 2 units high and over 12 along both x and y: 20 by 15 by 0.5 counts, while
// 20 by 10 by 0.5 does not and is sorted by distance like any other entry.
bool isWaterPlane(const DrawListEntry& entry)
{
    const Aabb& box = entry.renderable->renderBounds;
    return box.max.z - box.min.z < kPlaneMaxHeight && box.max.x - box.min.x > kPlaneMinExtent &&
           box.max.y - box.min.y > kPlaneMinExtent;
}

// Farthest first, so that nearer surfaces blend over those behind them.
void sortByDepth(DrawListEntry* first, DrawListEntry* last)
{
    std::sort(first, last,
              [](const DrawListEntry& a, const DrawListEntry& b) { return a.distance > b.distance; });
}

} // namespace

Renderer::Renderer()
{
    reserveLists(main, kMainCapacities);
    for (CellViewCacheEntry& entry : viewCache)
        reserveLists(entry.lists, kViewCapacities);
}

Renderer::~Renderer()
{
    releaseLevel();
}

// Expects no level to be loaded: the pointers are overwritten without freeing, so releaseLevel
// comes before a second init. All instances are constructed first, then the cell table is set up,
// and only then are the meshes and terrain initialised with this renderer.
void Renderer::init(const LevelRecord* level, s32 capacity)
{
    cellTable = new (memAllocZeroed(sizeof(zym::World))) zym::World();
    levelMeshCount = std::max(level->levelMeshCount, 0);
    terrainCount = std::max(level->terrainCount, 0);
    if (levelMeshCount > 0) {
        void* block = memAllocAligned(32, u32(sizeof(LevelMeshInstance) * u64(levelMeshCount)));
        levelMeshes = static_cast<LevelMeshInstance*>(block);
        for (s32 i = 0; i < levelMeshCount; ++i)
            new (&levelMeshes[i]) LevelMeshInstance();
    }
    if (terrainCount > 0) {
        terrainBlocks =
            static_cast<TerrainBlock*>(memAllocZeroed(u32(sizeof(TerrainBlock) * u64(terrainCount))));
        for (s32 i = 0; i < terrainCount; ++i)
            new (&terrainBlocks[i]) TerrainBlock();
    }
    cellTable->init(level->definition(), u32(std::max(capacity, 0)));
    for (s32 i = 0; i < levelMeshCount; ++i)
        levelMeshes[i].init(level->meshes()[i], *this, true);
    for (s32 i = 0; i < terrainCount; ++i)
        terrainBlocks[i].init(level->terrains()[i], *this, true);

    skyCellId = level->skyCellId;
    skyOrigin = Vec3{level->skyOrigin[0], level->skyOrigin[1], level->skyOrigin[2]} * kSkyOriginScale;
    hasBackgroundColour = false;
    zym::Cell* sky = skyCellId == zym::kNoCell ? nullptr : cellTable->getCellById(skyCellId);
    // A sky cell without members has nothing to draw, so its fog colour becomes the clear colour
    // instead.
    if (sky && sky->memberCount == 0) {
        const LevelCellFog& fog = cellFog(level->definition()->cells()[skyCellId]);
        std::copy(fog.colour, fog.colour + 4, backgroundColour);
        hasBackgroundColour = true;
    }
    if (SceneContext* scene = sceneContext())
        scene->cellTable = cellTable;
}

// Meshes and terrain are destroyed while the cell table still exists. Counts and pointers are
// reset on the way, so the destructor can call this after an explicit release without destroying
// anything twice.
void Renderer::releaseLevel()
{
    skyCellId = zym::kNoCell;
    for (s32 i = 0; i < levelMeshCount; ++i)
        levelMeshes[i].~LevelMeshInstance();
    // Each array goes back through the counterpart of its allocation: the meshes came from
    // memAllocAligned, the terrain from memAllocZeroed.
    memFreeAligned(levelMeshes);
    levelMeshes = nullptr;
    levelMeshCount = 0;
    for (s32 i = 0; i < terrainCount; ++i)
        terrainBlocks[i].~TerrainBlock();
    memFree(terrainBlocks);
    terrainBlocks = nullptr;
    terrainCount = 0;
    for (std::vector<DrawListEntry>& list : main.lists)
        list.clear();
    for (int i = 0; i < kViewCacheSize; ++i) {
        viewCacheKeys[i] = nullptr;
        for (std::vector<DrawListEntry>& list : viewCache[i].lists.lists)
            list.clear();
    }
    if (cellTable) {
        // The scene context loses its table only if it is this one; a table set by someone else
        // stays.
        if (SceneContext* scene = sceneContext(); scene && scene->cellTable == cellTable)
            scene->cellTable = nullptr;
        cellTable->~World();
        memFree(cellTable);
        cellTable = nullptr;
    }
}

void Renderer::setFog(const FogRecord& fog)
{
    // A start beyond the end is pulled back to it: 50 and 30 become 30 and 30. An end of 0 or less
    // makes renderScene draw without fog.
    fogStart = std::min(fog.start, fog.end);
    fogEnd = fog.end;
    std::copy(fog.colour, fog.colour + 4, fogColour);
}

void Renderer::gather(zym::Cell* startCell)
{
    ++visitStamp;
    eyePosition = gfx::g_frame.camera.row(3);
    for (std::vector<DrawListEntry>& list : main.lists)
        list.clear();
    postOpaqueHookNeeded = false;
    const PlaneSet planes = cullingPlanes();
    if (cellTable)
        cellTable->collect(s32(visitStamp), eyePosition, &main, planes, startCell);
    // Cached views belong to the previous gather. With the keys cleared, the next drawCellView
    // collects its cell again.
    std::fill(std::begin(viewCacheKeys), std::end(viewCacheKeys), nullptr);
    nextVictim = 0;
}

void Renderer::runPass(const std::vector<DrawListEntry>& list, s32 passMask)
{
    s32 previousKey = 0;
    for (const DrawListEntry& entry : list) {
        if (!(entry.renderable->flags & passMask))
            continue;
        // Compares with the last entry drawn, not the last one listed: for keys 9, 7 (skipped by
        // the mask) and 7, the final entry reads false. It must be set before render, which can
        // read it.
        sameSortKeyAsPrevious = entry.key == previousKey;
        entry.renderable->render(passMask, entry);
        previousKey = entry.key;
    }
}

void Renderer::sortByKey(std::vector<DrawListEntry>& list)
{
    std::sort(list.begin(), list.end(),
              [](const DrawListEntry& a, const DrawListEntry& b) { return a.key > b.key; });
}

void Renderer::sortTransparentList(std::vector<DrawListEntry>& list)
{
    if (optionOn(gfx::g_optionOldStyleSorting))
        sortByDepth(list.data(), list.data() + list.size());
    else
        sortTransparent(list.data(), list.data() + list.size());
}

// Distance alone orders entries badly around a large flat surface, so each such plane splits the
// range: entries across it from the camera, the plane, then entries on the camera's side. Both
// groups are split again by any further planes, and a group without one is sorted by distance.
void Renderer::sortTransparent(DrawListEntry* first, DrawListEntry* last)
{
    while (first < last) {
        DrawListEntry* plane = std::find_if(first, last, isWaterPlane);
        if (plane == last) {
            sortByDepth(first, last);
            return;
        }
        // Parked at the front, the plane stays out of the partition below.
        std::swap(*first, *plane);
        const f32 top = first->renderable->renderBounds.max.z;
        const bool cameraBelow = eyePosition.z < top;
        const auto farSide = [top, cameraBelow](const DrawListEntry& entry) {
            const Aabb& box = entry.renderable->renderBounds;
            // With the top at 5 and the camera at 8, an entry centred at 3 is on the far side and
            // drawn before the plane; with the camera at 2 the same entry is on the near side.
            return ((box.min.z + box.max.z) * 0.5f < top) != cameraBelow;
        };
        DrawListEntry* split = std::partition(first + 1, last, farSide);
        // The plane goes between the far group and the camera's side.
        std::swap(*first, *(split - 1));
        // The plane at split - 1 belongs to neither remaining range, so both shrink at every step
        // and the sorting ends.
        sortTransparent(first, split - 1);
        first = split;
    }
}

void Renderer::renderScene()
{
    // A zero scale would divide by zero on the next line; the substitute gives an inverse of 1024.
    zym::g_depthScale = distanceScale == 0.0f ? kSmallestDistanceScale : distanceScale;
    inverseDistanceScale = 1.0f / zym::g_depthScale;
    gfx::clear(backgroundColour, kClearDepth | (hasBackgroundColour ? kClearColour : 0));
    if (glowEnabled)
        gfx::setGlowParams(s32(levelGlowSettings.glowMode), levelGlowSettings.glowAmount,
                           levelGlowSettings.glowIris);
    // The sky is drawn without fog; the level's fog is set only after it.
    gfx::disableFog();
    if (optionOn(gfx::g_optionSkyCube))
        drawSky(false);
    if (fogEnd > 0.0f)
        gfx::setFog(fogStart, fogEnd, fogColour);
    else
        gfx::disableFog();

    sortByKey(main.lists[kDrawListOpaque]);
    if (optionOn(gfx::g_optionPasses[0]))
        runPass(main.lists[kDrawListOpaque], kPassOpaque);
    // Shadows queued by the opaque draws go down before any transparent surface covers them, and
    // the reset keeps them out of the next batch.
    gfx::fallbackShadows().drawAll();
    gfx::fallbackShadows().reset();
    if (postOpaqueHookNeeded && gfx::g_device)
        gfx::g_device->afterOpaquePass();
    sortTransparentList(main.lists[kDrawListTransparent]);
    if (optionOn(gfx::g_optionPasses[1]))
        runPass(main.lists[kDrawListTransparent], kPassPortal);
    // The same sorted list runs a second time under another mask, so all portal-pass draws precede
    // the transparent ones whatever their distance.
    if (optionOn(gfx::g_optionPasses[2]))
        runPass(main.lists[kDrawListTransparent], kPassTransparent);

    if (!glowEnabled)
        return;
    gfx::clearGlow();
    if (!gfx::beginGlowCapture())
        return;
    gfx::disableFog();
    if (optionOn(gfx::g_optionSkyCube))
        drawSky(true);
    sortByKey(main.lists[kDrawListOpaqueGlow]);
    if (optionOn(gfx::g_optionPasses[3]))
        runPass(main.lists[kDrawListOpaqueGlow], kPassOpaqueGlow);
    sortTransparentList(main.lists[kDrawListTransparentGlow]);
    if (optionOn(gfx::g_optionPasses[4]))
        runPass(main.lists[kDrawListTransparentGlow], kPassTransparentGlow);
    gfx::runBloomPass();
    if (optionOn(gfx::g_optionSkyAfterGlow) && skyHasGlow)
        drawSky(true);
}

void Renderer::drawSky(bool glowOnly)
{
    if (!glowOnly)
        skyHasGlow = false;
    zym::Cell* sky = skyCellId == zym::kNoCell || !cellTable ? nullptr : cellTable->getCellById(skyCellId);
    if (!sky || sky->memberCount == 0)
        return;
    // Both are copied before the camera changes, since they are needed to restore it afterwards.
    const Quat orientation = gfx::g_frame.cameraOrientation;
    const Vec3 position = gfx::g_frame.camera.row(3);
    gfx::setCamera(orientation, skyOrigin);
    drawCellView(sky, skyOrigin, glowOnly);
    if (!glowOnly) {
        // drawCellView has just set currentView to the sky's lists, so this must follow it
        // directly.
        const DrawLists& drawn = viewCache[currentView].lists;
        skyHasGlow =
            !drawn.lists[kDrawListOpaqueGlow].empty() || !drawn.lists[kDrawListTransparentGlow].empty();
    }
    gfx::setCamera(orientation, position);
}

void Renderer::drawCellView(zym::Cell* cell, const Vec3& eye, bool glowOnly)
{
    int entry =
        int(std::find(std::begin(viewCacheKeys), std::end(viewCacheKeys), cell) - std::begin(viewCacheKeys));
    // Unused slots have null keys, so a null cell would match one; the extra test sends it to a
    // fresh slot.
    if (entry == kViewCacheSize || !cell) {
        entry = nextVictim;
        nextVictim = (nextVictim + 1) % kViewCacheSize;
        viewCacheKeys[entry] = cell;
        if (cellTable)
            cellTable->collect(s32(visitStamp), eye, &viewCache[entry].lists, cullingPlanes(), cell);
    }
    currentView = entry;
    drawLists(viewCache[entry].lists, glowOnly);
}

void Renderer::drawLists(DrawLists& lists, bool glowOnly)
{
    // With glow disabled, a glow-only request falls through to the colour passes.
    if (glowOnly && glowEnabled) {
        sortByKey(lists.lists[kDrawListOpaqueGlow]);
        runPass(lists.lists[kDrawListOpaqueGlow], kPassOpaqueGlow);
        sortTransparentList(lists.lists[kDrawListTransparentGlow]);
        runPass(lists.lists[kDrawListTransparentGlow], kPassTransparentGlow);
        return;
    }
    sortByKey(lists.lists[kDrawListOpaque]);
    runPass(lists.lists[kDrawListOpaque], kPassOpaque);
    // Drained per view, while the camera these shadows were queued under is still set.
    gfx::fallbackShadows().drawAll();
    gfx::fallbackShadows().reset();
    sortTransparentList(lists.lists[kDrawListTransparent]);
    runPass(lists.lists[kDrawListTransparent], kPassTransparent);
}
