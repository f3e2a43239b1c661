// Height-field terrain: a TerrainBlock turns one height field of the level into a grid of patches,
// each a bicubic Bezier surface over 4 x 4 samples, tessellated at one of three levels of detail
// chosen by the camera distance. Every tessellation lives in one of three fixed pools made at
// level load, so changing detail never allocates. The frame renderer makes one block per terrain
// record at level load and destroys it at unload. Patches and pools live in low memory, so the
// self-relative offsets of a patch's geometry record always reach into its pool.
#pragma once

#include "core/Matrix.h"
#include "render/Device.h"
#include "render/Material.h"
#include "scene/Renderable.h"
#include "scene/draw/LevelRecord.h"

struct CachedRenderItem;
class Renderer;
namespace gfx {
struct TextureRecord;
}
class TerrainBlock;

constexpr u16 kNoPoolSlot = 0xFFFF;
constexpr int kTerrainLodCount = 3;
constexpr int kTerrainLodSegments[kTerrainLodCount] = {4, 2, 1};
constexpr u32 kTerrainElementSizes[kTerrainLodCount] = {1192, 424, 184};
constexpr u32 kTerrainPoolCounts[2] = {16, 32}; // the coarsest level has one slot per patch
constexpr s32 kTerrainRebuildBudget = 600;      // vertices rebuilt per frame before the rest wait
constexpr f32 kTerrainLodScale = 0.25f;         // level = distance x this, at most 2

// Fixed-size slots with a first-in first-out free list of 16-bit links; slot i lives at
// data + i x stride. Holds capacity - 1 slots' worth of patches plus one spare.
struct GeometryPool {
    u8* data = nullptr;     // capacity x stride bytes, zero-filled; owned
    u16* next = nullptr;    // free list links; kNoPoolSlot ends the list; owned
    u16 head = kNoPoolSlot; // first free slot
    u16 tail = kNoPoolSlot; // last free slot
    u32 capacity = 0;       // the requested count + 1
    u32 stride = 0;         // the element size rounded up to 16
    u32 used = 0;
    u32 peak = 0;

    // Capacity requested + 1 (at most 65535), stride elementSize rounded up to 16.
    void create(u32 requested, u32 elementSize);
    void destroy();
    u16 allocate(); // kNoPoolSlot when no slot is free
    void release(u16 slot);
    u8* slot(u16 index) const { return data + u32(index) * stride; }
};

class TerrainPatch {
public:
    TerrainPatch() = default;
    ~TerrainPatch();
    TerrainPatch(const TerrainPatch&) = delete;
    TerrainPatch& operator=(const TerrainPatch&) = delete;

    // The patch at column c and row r of the block's height field.
    void fill(TerrainBlock& block, const HeightField& field, int column, int row);
    // Picks the level for the camera (translation in its fourth row) and rebuilds on a change;
    // returns the vertices rebuilt (0 when the level did not change or no slot was free).
    s32 updateLod(const Matrix44& camera);
    void draw();
    void releaseElement();

    TerrainBlock* owner = nullptr;
    Aabb localBounds = kEmptyAabb;
    Matrix44 frame;
    bool coefficientsReady = false;
    Matrix44 coefficients; // B x H x B-transposed
    u16* indices = nullptr;
    gfx::BatchVertex* vertices = nullptr;
    s32 lodInPool = -1;
    u16 poolSlot = kNoPoolSlot;
    gfx::GeometryBlock geometry{}; // index and vertex pointers reach into the held pool slot
    Matrix44 heights;              // element (i, j): i samples along x, j along y
    s32 lightCount = 0;
    gfx::Light* lights[zym::kMaxSelectedLights] = {};
    gfx::Material material{};
    bool materialReady = false;
    s32 lod = -1;
    f32 size = 0.0f;

private:
    s32 rebuild(s32 level);
    void setUpMaterial();
};

class TerrainBlock : public zym::Renderable {
public:
    TerrainBlock(); // pass flags 0x601, empty bounds, no patches, empty pools and cell list
    ~TerrainBlock() override;

    // From a checked terrain record; with registerCells the block enters its first five cells.
    void init(const LevelTerrainRecord& record, Renderer& renderer, bool registerCells);
    // The level-of-detail updates of one frame for the camera: patches in order until the rebuilt
    // vertices exceed the budget; returns the vertices rebuilt.
    s32 updateLods(const Matrix44& camera);

    int getCells(zym::Cell* const*& out) const override;
    void onStateChanged(zym::RenderEntry& entry) override; // the preparation
    void render(s32 pass, const zym::RenderEntry& entry) override;
    const Aabb& getBounds() const override;

    TerrainPatch* patches = nullptr; // owned
    s32 patchCount = 0;
    Aabb bounds = kEmptyAabb;
    GeometryPool pools[kTerrainLodCount];
    Matrix44 worldMatrix;
    zym::Cell* cells[6] = {};
    int cellCount = 0;
    CachedRenderItem* sharedItem = nullptr; // one reference held while set
    Renderer* renderer = nullptr;           // not owned
    u32 lightStamp = 0;                     // the visit whose lights the patches hold
    // One white texel for the patches' layer: a stage with no texture reads opaque black on our
    // device, so the lit colour the layer doubles needs a texture to show. Low memory, owned.
    gfx::TextureRecord* whiteTexture = nullptr;

private:
    void releaseItem();
};

// Counts patch draws between material re-binds; the block resets it before its patches draw.
extern s32 g_terrainDrawCounter;
