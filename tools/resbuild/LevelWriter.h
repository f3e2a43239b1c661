// Writes 'levl' resources: the level record (sky, cell and portal tables, placed level meshes,
// terrain records with their height fields),
// then the cell and portal records, the mesh records with their cell ids, LOD entries and matrix
// elements, the model records with their surface shaders and geometry, and the vertices, light
// indices and names that the records reach by self-relative offsets. The layout is the one
// scene/draw/LevelRecord.h and scene/World.h read.
//
// The navigation mesh block (ai/navigation/NavMesh.h reads it) comes last: word-aligned after
// everything else, so that it runs to the record's end as the level's load check takes it, with
// the record's field at 0x04 a self-relative offset to it (1: none). Inside the block the header
// is followed by the vertices and then the faces: vertex offset 12, face offset 4 + 12 x the
// vertex count, the first header word 0.
#pragma once

#include "core/Vector.h"
#include "tools/resbuild/ResourceFileWriter.h"
#include "tools/resbuild/SurfaceShaderWriter.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

struct lua_State;

namespace resbuild {

struct LevelCell {
    std::string name; // empty: none (offset 0)
    u32 flags = 0;
    u32 word = 0;
    std::vector<u16> lights; // indices into the level graph's light table
    std::string secondName;
    // The cell's fog record; the colour is also a sky cell's background colour.
    u32 fogWord = 0;
    f32 fogStart = 0.0f;
    f32 fogEnd = 0.0f;
    f32 colour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

struct LevelPortal {
    u16 firstCell = 0xffff;
    u16 secondCell = 0xffff;
    u32 flags = 0; // 0x1 constant, 0x2 fade to second, 0x4 fade to first, 0x8 occluder, 0x20 closed
    std::vector<Vec3> vertices;
    f32 colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    f32 fadeEnd = 0.0f;
    f32 fadeStart = 0.0f;
};

// One model: a surface shader record and indexed geometry.
struct LevelModel {
    std::vector<u8> shader; // a whole 'gshd' record as writeSurfaceShader makes it; empty: none
    u32 primitiveType = 4;  // triangle list
    std::vector<u16> indices;
    u32 vertexFormat = 0;
    std::vector<u8> vertices; // vertexCount x the format's stride
    u32 vertexCount = 0;
};

struct LevelMeshLod {
    int model = -1; // index into LevelDescription::models; -1: none
    f32 maxDistance = 0.0f;
};

struct LevelMesh {
    u32 flags = 0; // 0x2: no shadow caster; bits 16-31 are set from storedElements
    f32 depthBias = 0.0f;
    f32 localBounds[6] = {0, 0, 0, 0, 0, 0};
    std::vector<u16> cells; // 0xffff: none
    std::vector<LevelMeshLod> lods;
    u16 storedElements = 0; // bit i: placement element i (row-major) is written
    f32 placement[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

// A height field over its cells: samplesPerRow x rowCount samples (each count 3k + 1), row after
// row along x from the origin, spacing apart; a sample's height is its value / 2^heightShift.
// The writer takes the bounds from the samples.
struct LevelTerrain {
    std::vector<u16> cells; // 0xffff: none
    f32 originX = 0.0f;
    f32 originY = 0.0f;
    f32 spacing = 1.0f;
    s32 samplesPerRow = 4;
    s32 rowCount = 4;
    s32 heightShift = 8;
    std::vector<s16> samples;
};

// The samples of a height function h(x, y) in world units at each sample's position, rounded
// and clamped to 16 bits after scaling by 2^heightShift.
std::vector<s16> sampleHeights(const LevelTerrain& terrain, const std::function<f32(f32, f32)>& height);

// One navigation triangle as a manifest gives it: three corners in any order and an area type.
struct LevelNavTriangle {
    Vec3 corners[3] = {};
    u32 areaType = 0; // 0 to 255
};

// A navigation mesh block of the triangles: corners equal exactly become one vertex, faces that
// share an edge become neighbours across it, and every face is wound so that its inside lies on
// the positive side of the mesh's edge test (clockwise seen from above). False with a message
// naming the triangle (counted from 1) for a non-finite corner, an area type past 255, a triangle
// of no area in x and y, an edge of more than two triangles, more than 32,767 triangles or more
// than 65,536 distinct corners.
bool writeNavMeshBlock(const std::vector<LevelNavTriangle>& triangles, std::vector<u8>& block,
                       std::string& error);

struct LevelDescription {
    std::string nodeGraph;               // the name of the level graph's 'node' resource; empty: none
    Vec3 skyOrigin = {0.0f, 0.0f, 0.0f}; // written as given; the renderer scales it by 0.01
    u16 skyCell = 0xffff;
    std::vector<LevelCell> cells;
    std::vector<LevelPortal> portals;
    std::vector<LevelModel> models;
    std::vector<LevelMesh> meshes;
    std::vector<LevelTerrain> terrains;
    std::vector<u8> navMeshBlock; // written as given, last in the record; empty: none
};

ResourceData writeLevel(const LevelDescription& level);
// A level of cells and portals only.
ResourceData writeLevelCells(const std::vector<LevelCell>& cells, const std::vector<LevelPortal>& portals);

// A surface shader with no texture layers: type, colour (RGB; also the alternate and the third,
// ambient, colour), flags, opacity, blend code and glow amount; alpha test automatic, depth write
// and compare automatic. Add layers to the recipe for a textured model.
SurfaceShaderDesc flatShaderDesc(u32 type, const f32 colour[3], f32 opacity = 1.0f, f32 glow = 0.0f,
                                 u32 blendCode = 500, u32 flags = 0);
// The bytes of a model's shader record.
std::vector<u8> surfaceShaderBytes(const SurfaceShaderDesc& recipe);
// flatShaderDesc's record.
std::vector<u8> flatSurfaceShader(u32 type, const f32 colour[3], f32 opacity = 1.0f, f32 glow = 0.0f,
                                  u32 blendCode = 500, u32 flags = 0);
// Format-0 vertices (position, the normal from normals when it has one per position, else +z,
// colour 0xAARRGGBB, the first texture coordinates from uvs when it has one pair per position,
// else zero; the second zero).
std::vector<u8> batchVertices(const std::vector<Vec3>& positions, u32 colour,
                              const std::vector<std::array<f32, 2>>& uvs = {},
                              const std::vector<Vec3>& normals = {});

// Appends one model record (scene/draw/LevelRecord.h's LevelModelRecord) with its shader record and
// geometry after it, on a word boundary; answers the record's offset. Node graphs hold models too.
u32 writeLevelModel(ResourceData& data, const LevelModel& model);
// A manifest's model table (the fields LevelManifest.cpp lists) into model, its vertex positions
// into positions; false with a message when a field does not fit.
bool readLevelModel(lua_State* L, int table, const std::string& folder, LevelModel& model,
                    std::vector<Vec3>& positions, std::string& error);

// The manifest's 'levl' entries (the fields are listed in LevelManifest.cpp).
bool writeLevelEntry(lua_State* L, int entry, const std::string& folder, ResourceData& out,
                     std::string& error);

} // namespace resbuild
