/*
 * Draws height-field terrain as a block of bicubic Bezier patches, each tessellated at one of
 * three detail levels. Loading cuts the field into patches of 4 x 4 samples that share their edge
 * samples, and each patch keeps its vertices and indices in a slot of its level's pool. render
 * first moves patches to the level their distance asks for, within a budget per call, and then
 * draws them. The block's lights are copied to its patches when its state changes. Patches hand
 * their slots back to the pools, so they must be destroyed before them.
 */
#include "scene/draw/TerrainBlock.h"

#include "core/Vector.h"
#include "platform/os/LowArena.h"
#include "render/Frame.h"
#include "render/Texture.h"
#include "scene/World.h"
#include "scene/draw/RenderItem.h"
#include "scene/draw/RenderItemCache.h"
#include "scene/draw/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>

s32 g_terrainDrawCounter = 0;

namespace {

constexpr u32 kTerrainColour = 0xFF000000;
constexpr u16 kTerrainPassFlags = 0x09; // opaque and plain opaque
constexpr u16 kTerrainPassKept = 0x37F4;
constexpr s32 kRebindInterval = 16;
constexpr u32 kStripPrimitive = 5;

// The key every terrain block's shared item is found by: no model of its own, the patches bind
// their own material and the item only carries the lights.
const u8 kTerrainModelRecord = 0;

// The cubic Bezier basis: a row of (t^3, t^2, t, 1) times it gives the four Bernstein weights.
constexpr Matrix44 kBezierBasis = {{{-1, 3, -3, 1}, {3, -6, 3, 0}, {-3, 3, 0, 0}, {1, 0, 0, 0}}};

// The distance is counted from the field itself, so a structure holding such an offset cannot be
// moved or copied elsewhere. It must also fit in 32 bits.
s32 relativeOffset(const void* field, const void* target)
{
    return s32(reinterpret_cast<std::intptr_t>(target) - reinterpret_cast<std::intptr_t>(field));
}

// row x m x column, row and column four long.
f32 sandwich(const f32 (&row)[4], const Matrix44& m, const f32 (&column)[4])
{
    f32 sum = 0.0f;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            sum += row[i] * m.m[i][j] * column[j];
    return sum;
}

// Gives the powers and their derivatives in the order of the basis rows. For t = 0.5 they are
// 0.125, 0.25, 0.5, 1 and 0.75, 1, 1, 0.
void powers(f32 t, f32 (&value)[4], f32 (&slope)[4])
{
    value[0] = t * t * t;
    value[1] = t * t;
    value[2] = t;
    value[3] = 1.0f;
    slope[0] = 3.0f * t * t;
    slope[1] = 2.0f * t;
    slope[2] = 1.0f;
    slope[3] = 0.0f;
}

// A 1 x 1 record of one opaque white texel, the texel right after the record.
struct WhiteTexel {
    gfx::TextureRecord record;
    u32 texel;
};

// Record and texel share one allocation with the record first, so freeing the returned pointer
// frees both. Returns null when memory runs out.
gfx::TextureRecord* makeWhiteTexture()
{
    auto* white = static_cast<WhiteTexel*>(os::lowAlloc(sizeof(WhiteTexel)));
    if (!white)
        return nullptr;
    gfx::TextureRecord& record = white->record;
    record.kind = gfx::kTexelArgb8888;
    record.frameCount = record.faceCount = record.levelCount = 1;
    record.width = record.height = 1;
    record.rowLength = 1;
    record.palette.offset = RelPtr<const u8>::kNone;
    record.level0.offset = s32(offsetof(WhiteTexel, texel) - offsetof(gfx::TextureRecord, level0));
    white->texel = 0xFFFFFFFFu;
    return &record;
}

} // namespace

void GeometryPool::create(u32 requested, u32 elementSize)
{
    destroy();
    // Capped so that the highest index stays below kNoPoolSlot, which marks the end of the list.
    // Ten elements of 100 bytes give 11 slots with a stride of 112.
    capacity = std::min<u32>(requested + 1, kNoPoolSlot);
    stride = (elementSize + 15) & ~15u;
    data = static_cast<u8*>(os::lowAlloc(std::size_t(capacity) * stride));
    next = static_cast<u16*>(os::lowAlloc(std::size_t(capacity) * sizeof(u16)));
    // If either allocation fails the pool ends up empty, and allocate then returns kNoPoolSlot.
    if (!data || !next) {
        destroy();
        return;
    }
    // All slots start out free, chained in index order from 0.
    for (u32 i = 0; i < capacity; ++i)
        next[i] = i + 1 < capacity ? u16(i + 1) : kNoPoolSlot;
    head = 0;
    tail = u16(capacity - 1);
    used = peak = 0;
}

// Slots still handed out are not tracked, so their holders must have finished with them.
void GeometryPool::destroy()
{
    os::lowFree(data);
    os::lowFree(next);
    data = nullptr;
    next = nullptr;
    head = tail = kNoPoolSlot;
    capacity = stride = used = peak = 0;
}

u16 GeometryPool::allocate()
{
    const u16 taken = head;
    if (taken == kNoPoolSlot)
        return kNoPoolSlot;
    // Taking the last free slot clears the tail too, because release recognises an empty list by
    // its tail.
    head = next[taken];
    if (head == kNoPoolSlot)
        tail = kNoPoolSlot;
    next[taken] = kNoPoolSlot;
    peak = std::max(peak, ++used);
    return taken;
}

// Freed slots join the end of the list and are reused last: with 3 and 4 free, releasing 1 gives
// 3, 4, 1. The index must be in use; releasing it twice would break the chain and the count.
void GeometryPool::release(u16 index)
{
    next[index] = kNoPoolSlot;
    if (tail == kNoPoolSlot)
        head = index;
    else
        next[tail] = index;
    tail = index;
    --used;
}

// Needs the owner's pools alive if the patch still holds a slot.
TerrainPatch::~TerrainPatch()
{
    releaseElement();
    material.destroyBinding();
}

void TerrainPatch::fill(TerrainBlock& block, const HeightField& field, int column, int row)
{
    lightCount = std::clamp(block.lightCount, 0, zym::kMaxSelectedLights);
    std::copy(block.lights, block.lights + lightCount, lights);
    owner = &block;
    // Four samples span three spacings.
    size = 3.0f * field.spacing;
    const s16* samples = field.samples.get();
    // Samples are fixed-point: with a shift of 3, a sample of 40 is a height of 5.
    const f32 scale = std::ldexp(1.0f, -field.heightShift);
    // The first index runs along x, the second along y. Patch column 0 reads samples 0 to 3 and
    // column 1 reads 3 to 6, so neighbours share the heights on their common edge.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            heights.m[i][j] = f32(samples[s64(3 * row + j) * field.samplesPerRow + 3 * column + i]) * scale;
    mat44FromTranslation(frame, {field.originX + f32(3 * column) * field.spacing,
                                 field.originY + f32(3 * row) * field.spacing, 0.0f});
}

// Returns the number of vertices built, or 0 when nothing changed. The distance is taken to the
// patch centre at height 0, not to the surface.
s32 TerrainPatch::updateLod(const Matrix44& camera)
{
    const Vec3 centre = frame.row(3) + Vec3{size * 0.5f, size * 0.5f, 0.0f};
    const f32 distance = vec3Length(centre - camera.row(3));
    // Compared as a float: a distance past the integers (or not a number) is simply the coarsest.
    const f32 scaled = distance * kTerrainLodScale;
    // A scaled distance of 0.4 gives level 0, 1.5 gives level 1, and 2 or more gives the coarsest.
    const s32 level = scaled < 1.0f ? 0 : scaled < 2.0f ? 1 : kTerrainLodCount - 1;
    if (level == lod)
        return 0;
    return rebuild(level);
}

void TerrainPatch::releaseElement()
{
    if (poolSlot == kNoPoolSlot)
        return;
    // The device's buffers are evicted while the slot is still ours; once released, another patch
    // may write over the same memory.
    gfx::evictVertexBuffer(vertices);
    gfx::evictIndexBuffer(indices);
    // Uses lodInPool, not lod: rebuild has already set lod to the new level when it calls this,
    // and the slot belongs to the old level's pool.
    owner->pools[lodInPool].release(poolSlot);
    poolSlot = kNoPoolSlot;
    lodInPool = -1;
    vertices = nullptr;
    indices = nullptr;
    geometry.indexCount = geometry.vertexCount = 0;
}

s32 TerrainPatch::rebuild(s32 level)
{
    GeometryPool& pool = owner->pools[level];
    // A full pool keeps the current tessellation (none at all draws nothing) until a slot frees.
    if (pool.head == kNoPoolSlot)
        return 0;
    lod = level;
    // Computed once per patch, since the levels differ only in where they sample the surface. The
    // heights are the Bezier control points, so the surface passes through the four corner
    // samples, while the others only pull it towards them.
    if (!coefficientsReady) {
        Matrix44 transposed = kBezierBasis;
        mat44Transpose(transposed);
        mat44Multiply(coefficients, kBezierBasis, heights);
        mat44Multiply(coefficients, coefficients, transposed);
        coefficientsReady = true;
    }
    releaseElement();
    const int n = kTerrainLodSegments[level];
    const int side = n + 1;
    poolSlot = pool.allocate();
    lodInPool = level;
    u8* element = pool.slot(poolSlot);
    vertices = reinterpret_cast<gfx::BatchVertex*>(element);
    // The indices follow the vertices in the same slot, so the element size must cover both. For n
    // = 4 that is 25 vertices and 46 indices.
    indices = reinterpret_cast<u16*>(element + side * side * sizeof(gfx::BatchVertex));

    for (int i = 0; i <= n; ++i) {
        f32 pu[4], du[4];
        const f32 u = f32(i) / f32(n);
        powers(u, pu, du);
        for (int j = 0; j <= n; ++j) {
            f32 pv[4], dv[4];
            const f32 v = f32(j) / f32(n);
            powers(v, pv, dv);
            const f32 h = sandwich(pu, coefficients, pv);
            const f32 hu = sandwich(du, coefficients, pv);
            const f32 hv = sandwich(pu, coefficients, dv);
            // The cross product of the tangents (size, 0, hu) and (0, size, hv). The slopes are
            // per unit of u and v, which is why size appears.
            Vec3 normal = {-hu * size, -hv * size, size * size};
            if (vec3LengthSq(normal) > 0.0f)
                normal = vec3Normalized(normal);
            vertices[i * side + j] = {
                {u * size, v * size, h}, {normal.x, normal.y, normal.z}, kTerrainColour, {u, v}, {u, v}};
        }
    }
    // Taken from the 16 control heights instead of the vertices: a Bezier surface stays within the
    // hull of its control points, so the box holds at each level.
    localBounds = kEmptyAabb;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            aabbExtend(localBounds, {f32(i) / 3.0f * size, f32(j) / 3.0f * size, heights.m[i][j]});

    u32 count = 0;
    for (int i = 0; i < n; ++i) {
        for (int k = i * side; k <= i * side + n; ++k) {
            indices[count++] = u16(k);
            indices[count++] = u16(k + side);
        }
        // Joins the rows into one strip by two extra indices that make only empty triangles and
        // keep the winding. For n = 2 the first row is 0 3 1 4 2 5, then come 5 3, then 3 6 4 7 5
        // 8.
        if (i + 1 < n) {
            const int nextLine = (i + 1) * side;
            indices[count++] = u16(nextLine + n);
            indices[count++] = u16(nextLine);
        }
    }
    geometry.primitiveType = kStripPrimitive;
    geometry.indexCount = count;
    geometry.indices.offset = relativeOffset(&geometry.indices, indices);
    geometry.vertexCount = u32(side * side);
    geometry.vertexFormat = 0;
    geometry.vertices.offset = relativeOffset(&geometry.vertices, vertices);
    // This count is what updateLods charges against its budget.
    return s32(geometry.vertexCount);
}

// Run once, at the patch's first draw. reset comes first so that the values set after it stand.
void TerrainPatch::setUpMaterial()
{
    material.reset();
    material.getStageBinding();
    std::fill(std::begin(material.factorColour), std::end(material.factorColour), 1.0f);
    std::fill(std::begin(material.lightScaleA), std::end(material.lightScaleA), 1.0f);
    std::fill(std::begin(material.lightScaleB), std::end(material.lightScaleB), 1.0f);
    const f32 third[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    std::copy(third, third + 4, material.ambientColour);
    material.glow = 0.0f;
    material.alphaFunc = 5;
    material.alphaRef = 0.1f;
    material.flags |= gfx::kMaterialLighting;
    material.flags = (material.flags & ~gfx::kMaterialDepthMask) | 0x20u; // less or equal
    material.sortKey = 32767;                                             // no light stage
    material.stageCount = 1;
    material.setLayerCount(1);
    gfx::MaterialStage& stage = material.stages[0];
    stage.texCoordType = 1;
    stage.samplerFlags = 0;
    stage.texture = owner->whiteTexture;
    stage.frame = 0.0f;
    stage.textureMatrix = nullptr;
    if (!gfx::g_reducedDevicePath) {
        stage.colourArg1 = surface::T;
        stage.colourOp = surface::kMod2x;
        stage.colourArg2 = surface::D;
        stage.alphaArg1 = surface::T;
        stage.alphaOp = surface::kMod;
        stage.alphaArg2 = surface::D;
    } else {
        stage.reducedPathWords[0] = 0; // layer blend code
        stage.reducedPathWords[1] = 2; // layer source code
    }
    material.blendMode = 0;
    materialReady = true;
}

void TerrainPatch::draw()
{
    if (!materialReady)
        setUpMaterial();
    if (poolSlot == kNoPoolSlot)
        return;
    material.lightCount = lightCount;
    std::copy(lights, lights + lightCount, material.lights);
    // Patch geometry is placed by the patch frame: its own reference position is the origin, which
    // the draw path's tracked point then follows.
    gfx::setCameraPosition({0.0f, 0.0f, 0.0f});
    // Only every sixteenth patch binds its material; those between draw with the state already
    // bound. This works because the patches of a block share the same settings and lights.
    const bool rebind = g_terrainDrawCounter % kRebindInterval == 0;
    ++g_terrainDrawCounter;
    if (rebind && !material.bind(false))
        return;
    gfx::setWorld(frame);
    gfx::DrawRecord record{};
    record.block = &geometry;
    record.world = &frame;
    gfx::drawIndexed(record);
}

TerrainBlock::TerrainBlock()
{
    mat44Identity(worldMatrix);
}

TerrainBlock::~TerrainBlock()
{
    // The patches were built with placement new, so their destructors are called by hand, and
    // before the pools go, because they return their slots there.
    for (s32 i = 0; i < patchCount; ++i)
        patches[i].~TerrainPatch();
    os::lowFree(patches);
    patches = nullptr;
    patchCount = 0;
    for (int i = 0; i < cellCount; ++i)
        cells[i]->removeThing(this);
    cellCount = 0;
    releaseItem();
    for (GeometryPool& pool : pools)
        pool.destroy();
    if (whiteTexture) {
        // The device must drop the texture before its memory is freed, or it could keep a record
        // for an address that is reused.
        gfx::forgetTexture(*whiteTexture);
        os::lowFree(whiteTexture);
        whiteTexture = nullptr;
    }
}

void TerrainBlock::init(const LevelTerrainRecord& record, Renderer& owner, bool registerCells)
{
    renderer = &owner;
    flags = kPassPrepare;
    if (!whiteTexture)
        whiteTexture = makeWhiteTexture();
    const HeightField& field = *record.heightField.get();
    bounds = {{field.bounds[0], field.bounds[1], field.bounds[2]},
              {field.bounds[3], field.bounds[4], field.bounds[5]}};
    renderBounds = bounds;
    // Neighbours share a sample, so 13 samples in a row make four patches. With 14 the last one is
    // left out.
    const int columns = (field.samplesPerRow - 1) / 3;
    const int rows = (field.rowCount - 1) / 3;
    patchCount = columns * rows;
    // The two finer pools have fixed sizes, so patches can compete for them. The coarsest is sized
    // from the number of patches.
    pools[0].create(kTerrainPoolCounts[0], kTerrainElementSizes[0]);
    pools[1].create(kTerrainPoolCounts[1], kTerrainElementSizes[1]);
    pools[2].create(u32(patchCount), kTerrainElementSizes[2]);
    patches = static_cast<TerrainPatch*>(os::lowAlloc(sizeof(TerrainPatch) * std::size_t(patchCount)));
    // Without memory for the patches the block stays valid but draws nothing.
    if (!patches)
        patchCount = 0;
    for (s32 i = 0; i < patchCount; ++i)
        new (&patches[i]) TerrainPatch();
    Matrix44 origin;
    mat44Identity(origin);
    // The first tessellation is measured from the world origin, with no budget, so patches have
    // geometry before the first render; updateLods corrects the levels later.
    for (s32 i = 0; i < patchCount; ++i) {
        patches[i].fill(*this, field, i % columns, i / columns);
        patches[i].updateLod(origin);
    }
    if (registerCells)
        cellCount = enterRecordCells(*this, record.cellIds.get(), record.cellCount, owner, cells);
}

// The budget is tested before each patch, so the last rebuild may go past it. Patches already at
// their level cost nothing, which lets later calls get on to the ones left over.
s32 TerrainBlock::updateLods(const Matrix44& camera)
{
    s32 rebuilt = 0;
    for (s32 i = 0; i < patchCount && rebuilt <= kTerrainRebuildBudget; ++i)
        rebuilt += patches[i].updateLod(camera);
    return rebuilt;
}

int TerrainBlock::getCells(zym::Cell* const*& out) const
{
    out = cells;
    return cellCount;
}

const Aabb& TerrainBlock::getBounds() const
{
    return bounds;
}

void TerrainBlock::releaseItem()
{
    if (sharedItem)
        renderItemCache().release(sharedItem);
    sharedItem = nullptr;
}

// The cached item is found by the model record's address, the cells, the lights and the fade, so
// blocks that agree in all of these can share one.
void TerrainBlock::onStateChanged(zym::RenderEntry&)
{
    CachedRenderItem key;
    CachedRenderItem::init(key);
    key.meshKey = reinterpret_cast<std::uintptr_t>(&kTerrainModelRecord);
    for (int i = 0; i < cellCount; ++i)
        key.addLight(cells[i]);
    key.lightValueCount = std::clamp(lightCount, 0, CachedRenderItem::kMaxLightValues);
    std::copy(lights, lights + key.lightValueCount, key.lightValues);
    key.factors[1] = fade;
    sharedItem = renderItemCache().acquire(sharedItem, key);
    const u32 stamp = renderer ? renderer->visitStamp : 0;
    if (sharedItem->beginRefresh(stamp)) {
        LightingRecord lighting{};
        lighting.lightCount = key.lightValueCount;
        std::copy(lights, lights + lighting.lightCount, lighting.lights);
        sharedItem->item->setLights(&lighting, nullptr);
    }
    // The patches get the lights once per visit stamp; with a stamp of 0, as when there is no
    // renderer, they are copied on each call.
    if (stamp != lightStamp || stamp == 0) {
        lightStamp = stamp;
        const s32 count = std::clamp(lightCount, 0, zym::kMaxSelectedLights);
        for (s32 i = 0; i < patchCount; ++i) {
            patches[i].lightCount = count;
            std::copy(lights, lights + count, patches[i].lights);
        }
    }
    flags = u16((flags & kTerrainPassKept) | kTerrainPassFlags);
}

void TerrainBlock::render(s32, const zym::RenderEntry&)
{
    gfx::setWorld(worldMatrix);
    // Done before the draws so that rebuilt patches appear in the same frame.
    updateLods(gfx::g_frame.camera);
    // Starting again from 0 makes the first patch drawn in each block bind its material instead of
    // inheriting what was drawn before.
    g_terrainDrawCounter = 0;
    for (s32 i = 0; i < patchCount; ++i)
        patches[i].draw();
}
