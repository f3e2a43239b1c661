// The level record: the 'levl' resource a level file holds, as the renderer reads it. Its leading
// fields give the sky, the cell and portal tables (read by the scene, zym::LevelDefinition), the
// placed level meshes and the terrain blocks. Self-relative offsets count from the field that holds
// them; 1 means none.
//
// Layout decisions of this project (tools/resbuild/LevelWriter writes exactly this):
// - Everything a level mesh reaches lies inside the level record itself: its cell ids, LOD entries,
//   matrix elements, the model records the LODs name, each model's surface shader record with its
//   texture layers and their texture names or embedded textures, and the geometry's indices and
//   vertices; so does everything a terrain record reaches: its cell ids, its height field and the
//   field's samples. The load check below can therefore verify all of it.
// - A model record is a self-relative offset to its surface shader (1: none) followed by one
//   gfx::GeometryBlock; a model with no indices or no vertices has no geometry. The shader is a
//   whole SurfaceShader record (render/SurfaceShader.h), used in place: render items write the
//   fields it marks as written. A texture layer that names its texture names a 'surf' resource.
// - The fog record of a cell starts at 0x0C of its 72-byte cell record, so its colour is the
//   background colour at 0x18.
// - The level's node graph is the 'node' resource named by the text at 0x00 (0 or 1: none), so
//   the graph is checked by its own load hook and found by name, never reached by an offset.
// - The level's navigation mesh block lies inside the record, at the self-relative offset at 0x04
//   (0 or 1: none); the block runs to the record's end and is checked by the navigation mesh's own
//   load hook.
#pragma once

#include "core/Types.h"
#include "render/Device.h"
#include "scene/World.h"

constexpr u32 kLevelRecordVersion = 125;

struct LevelRecord {
    RelPtr<const char> nodeGraphName; // inside the record; 0 or 1: no graph
    RelPtr<const u8> navMesh;         // inside the record; 0 or 1: no navigation mesh
    u8 notRead[0x10];
    f32 skyOrigin[3]; // scaled by 0.01 on load
    u16 unused;
    u16 skyCellId;       // zym::kNoCell: no sky cell
    u8 cellTables[0x10]; // cell and portal counts and offsets (zym::LevelDefinition)
    s32 levelMeshCount;
    s32 levelMeshesOffset; // 52-byte LevelMeshRecord array
    s32 terrainCount;
    s32 terrainsOffset; // 16-byte terrain records

    const zym::LevelDefinition* definition() const
    {
        return reinterpret_cast<const zym::LevelDefinition*>(this);
    }
    const struct LevelMeshRecord* meshes() const;
    const struct LevelTerrainRecord* terrains() const;
    const char* levelGraphName() const; // null: none
    const u8* navMeshBlock() const;     // null: none; not checked here
};
static_assert(sizeof(LevelRecord) == 0x48);
static_assert(offsetof(LevelRecord, navMesh) == 0x04);
static_assert(offsetof(LevelRecord, skyOrigin) == 0x18 && offsetof(LevelRecord, skyCellId) == 0x26);
static_assert(offsetof(LevelRecord, cellTables) == offsetof(zym::LevelDefinition, cellCount));
static_assert(offsetof(LevelRecord, levelMeshCount) == 0x38 && offsetof(LevelRecord, terrainsOffset) == 0x44);

// The fog record of a cell, at 0x0C of its cell record.
struct LevelCellFog {
    u32 word;
    f32 start;
    f32 end;
    f32 colour[4]; // RGBA; the background colour of a sky cell
};
static_assert(sizeof(LevelCellFog) == 28);
constexpr u32 kCellFogOffset = 0x0C;

const LevelCellFog& cellFog(const zym::LevelCellRecord& cell);

// Record flag bits.
constexpr u32 kMeshNoShadowCaster = 0x2;
constexpr int kMeshMatrixShift = 16; // bit 16 + i: placement element i (row-major) is stored

struct LevelMeshRecord {
    u32 recordFlags;
    f32 depthBias;
    f32 localBounds[6]; // min x, y, z, max x, y, z
    s32 cellCount;      // only the first 5 are used
    RelPtr<const u16> cellIds;
    s32 lodCount; // only the first 4 are used
    RelPtr<const struct LevelMeshLodRecord> lods;
    RelPtr<const f32> matrixElements; // one per set bit of recordFlags 16..31, in element order
};
static_assert(sizeof(LevelMeshRecord) == 52);

struct LevelMeshLodRecord {
    RelPtr<const struct LevelModelRecord> model;
    f32 maxDistance; // increasing from entry to entry
};
static_assert(sizeof(LevelMeshLodRecord) == 8);

struct SurfaceShader;

struct LevelModelRecord {
    RelPtr<SurfaceShader> shader; // with its texture layers; none: the model is not drawn
    gfx::GeometryBlock geometry;

    bool hasGeometry() const { return geometry.indexCount > 0 && geometry.vertexCount > 0; }
};
static_assert(sizeof(LevelModelRecord) == 28);

// A grid of 16-bit height samples, row after row along x; a sample's height is its value divided
// by 2 to the power heightShift. Both counts are 3k + 1: every 4 x 4 block of samples starting at
// a multiple of 3 is one patch of the terrain.
struct HeightField {
    f32 bounds[6]; // min x, y, z, max x, y, z
    f32 originX;
    f32 originY;
    f32 spacing;
    s32 samplesPerRow; // along x
    s32 rowCount;      // along y
    s32 heightShift;
    u32 unused;
    RelPtr<const s16> samples;
};
static_assert(sizeof(HeightField) == 0x38 && offsetof(HeightField, samples) == 0x34);

struct LevelTerrainRecord {
    u32 unused;
    s32 cellCount; // only the first 5 are used
    RelPtr<const u16> cellIds;
    RelPtr<const HeightField> heightField;
};
static_assert(sizeof(LevelTerrainRecord) == 16);

// The 16-bit pool links keep 0xFFFF for "none" and need one slot more than the patch count.
constexpr s32 kMaxTerrainPatches = 65534;
constexpr s32 kMaxHeightShift = 30;

constexpr int kMaxMeshCells = 5;
constexpr int kMaxMeshLods = 4;

// Checks the renderer's part of a level record of size bytes: the sky cell, the mesh and terrain
// arrays and everything each mesh reaches (cell ids, LODs, matrix elements, model records, their
// shader records with the layers and textures they hold, as the 'gshd' load check holds them, and
// geometry, each index below its vertex count) and each terrain reaches (cell ids and its height
// field with its samples, both counts 3k + 1 and at most kMaxTerrainPatches patches). Null when they hold,
// else what is wrong. The 'levl' load hook (scene/World.cpp) refuses files that fail it or the scene's cell
// check.
const char* checkLevelRecord(const void* data, u32 size);

// Checks one model record that lies in the resource from begin to end, and everything it reaches
// (its shader record and geometry, as checkLevelRecord checks a level's): null when they hold,
// else what is wrong. Node graphs hold models of their own ("platform" parts).
const char* checkLevelModel(const LevelModelRecord* model, const void* begin, const void* end);

// Releases the device textures the record's model shaders embed and takes them off the live
// texture list; the 'levl' unload does it before a checked record's memory goes.
void forgetLevelTextures(const void* data);
