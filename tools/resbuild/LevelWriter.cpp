/*
 * Packs a level description into one resource, with its parts joined by relative offsets.
 * writeLevel reserves the header and the cell, portal and mesh tables first, then appends what
 * each entry refers to and patches the links back into the reserved space. Positions are therefore
 * held as byte offsets into the growing data. Models go in before meshes because a mesh's levels
 * of detail link to model offsets. The navigation mesh is built beforehand by writeNavMeshBlock as
 * a self-contained block, which writeLevel appends at the end. The remaining functions make the
 * pieces a description is filled with: sampled heights, vertex bytes and single-colour shaders.
 */
#include "tools/resbuild/LevelWriter.h"

#include "render/Device.h"
#include "scene/World.h"
#include "scene/draw/LevelRecord.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <map>
#include <string>
#include <utility>

namespace resbuild {

namespace {

u32 floatBits(f32 value)
{
    // Copying the bytes keeps the exact bit pattern; reading the float through a u32 pointer would
    // be undefined behaviour.
    u32 bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// Overwrites space that is already reserved, unlike appendF32s, which grows the data and returns
// where the values begin.
void setF32s(ResourceData& data, u32 at, const f32* values, u32 count)
{
    for (u32 i = 0; i < count; ++i)
        data.setU32(at + 4 * i, floatBits(values[i]));
}

u32 appendF32s(ResourceData& data, const f32* values, u32 count)
{
    const u32 at = data.size();
    for (u32 i = 0; i < count; ++i)
        data.appendF32(values[i]);
    return at;
}

// Packs two values to a word, the earlier one in the low half: {1, 2, 3} becomes 0x00020001 and
// 0x00000003. An odd count is padded with a zero half, so the data still ends on a word boundary
// and the caller has to store the true count separately. An empty list appends no values and
// returns the aligned end.
u32 appendU16s(ResourceData& data, const std::vector<u16>& values)
{
    data.alignTo(4);
    const u32 at = data.size();
    for (std::size_t j = 0; j < values.size(); j += 2)
        data.appendU32(u32(values[j]) | (j + 1 < values.size() ? u32(values[j + 1]) << 16 : 0u));
    return at;
}

// An empty name is stored as a plain 0 in the field, not through setNone as the other absent parts
// are.
void setName(ResourceData& data, u32 field, const std::string& name)
{
    if (name.empty())
        data.setU32(field, 0);
    else
        data.setRelative(field, data.appendString(name.c_str()));
}

// Fills a portal entry already reserved at 'at' and appends its corners. There is no alignment
// step here: the corners start on a word boundary only because writeLevel writes portals straight
// after the tables, before any cell name is appended, and each corner adds 12 bytes.
void writePortal(ResourceData& data, u32 at, const LevelPortal& portal)
{
    using zym::LevelPortalRecord;
    // Both cell ids share one word, the first in the low half: cells 0 and 1 give 0x00010000.
    data.setU32(at + offsetof(LevelPortalRecord, firstCell), u32(portal.firstCell) | u32(portal.secondCell)
                                                                                         << 16);
    data.setU32(at + offsetof(LevelPortalRecord, vertexCount), u32(portal.vertices.size()));
    data.setU32(at + offsetof(LevelPortalRecord, flags), portal.flags);
    setF32s(data, at + offsetof(LevelPortalRecord, colour), portal.colour, 4);
    data.setU32(at + offsetof(LevelPortalRecord, fadeEnd), floatBits(portal.fadeEnd));
    data.setU32(at + offsetof(LevelPortalRecord, fadeStart), floatBits(portal.fadeStart));
    const u32 vertices = data.size();
    for (const Vec3& v : portal.vertices)
        appendF32s(data, &v.x, 3);
    data.setRelative(at + offsetof(LevelPortalRecord, verticesOffset), vertices);
}

// Fills a reserved cell entry. The light list and the names land at the end of the data, so the
// data may stop off a word boundary afterwards; whatever is written next must align itself, as
// appendU16s and writeLevelModel do.
void writeCell(ResourceData& data, u32 at, const LevelCell& cell)
{
    using zym::LevelCellRecord;
    data.setU32(at + offsetof(LevelCellRecord, flags), cell.flags);
    data.setU32(at + offsetof(LevelCellRecord, word), cell.word);
    const u32 fog = at + kCellFogOffset;
    data.setU32(fog + offsetof(LevelCellFog, word), cell.fogWord);
    data.setU32(fog + offsetof(LevelCellFog, start), floatBits(cell.fogStart));
    data.setU32(fog + offsetof(LevelCellFog, end), floatBits(cell.fogEnd));
    setF32s(data, fog + offsetof(LevelCellFog, colour), cell.colour, 4);
    data.setU32(at + offsetof(LevelCellRecord, lightCount), u32(cell.lights.size()));
    data.setRelative(at + offsetof(LevelCellRecord, lightsOffset), appendU16s(data, cell.lights));
    setName(data, at + offsetof(LevelCellRecord, nameOffset), cell.name);
    setName(data, at + offsetof(LevelCellRecord, secondNameOffset), cell.secondName);
}

} // namespace

// Appends one model and returns the offset of its record, which writeMesh needs in order to link
// levels of detail to it. The record is reserved before its shader, indices and vertices are
// appended, so the links are patched in afterwards. Absent parts are marked with setNone.
u32 writeLevelModel(ResourceData& data, const LevelModel& model)
{
    data.alignTo(4);
    const u32 at = data.appendZeros(sizeof(LevelModelRecord));
    const u32 geometry = at + offsetof(LevelModelRecord, geometry);
    if (model.shader.empty()) {
        data.setNone(at + offsetof(LevelModelRecord, shader));
    } else {
        data.setRelative(at + offsetof(LevelModelRecord, shader),
                         data.append(model.shader.data(), u32(model.shader.size())));
    }
    data.setU32(geometry + offsetof(gfx::GeometryBlock, primitiveType), model.primitiveType);
    data.setU32(geometry + offsetof(gfx::GeometryBlock, indexCount), u32(model.indices.size()));
    data.setU32(geometry + offsetof(gfx::GeometryBlock, vertexCount), model.vertexCount);
    data.setU32(geometry + offsetof(gfx::GeometryBlock, vertexFormat), model.vertexFormat);
    if (model.indices.empty())
        data.setNone(geometry + offsetof(gfx::GeometryBlock, indices));
    else
        data.setRelative(geometry + offsetof(gfx::GeometryBlock, indices), appendU16s(data, model.indices));
    // A shader of any byte length may have just been appended with no indices after it, so the
    // vertices need their own alignment.
    data.alignTo(4);
    if (model.vertices.empty())
        data.setNone(geometry + offsetof(gfx::GeometryBlock, vertices));
    else
        data.setRelative(geometry + offsetof(gfx::GeometryBlock, vertices),
                         data.append(model.vertices.data(), u32(model.vertices.size())));
    return at;
}

namespace {

// Fills a reserved mesh entry. 'models' holds the offsets returned by writeLevelModel, in the
// order of the level's models, so several meshes can share one model. The caller aligns the data
// first.
void writeMesh(ResourceData& data, u32 at, const LevelMesh& mesh, const std::vector<u32>& models)
{
    // The low 16 bits are the mesh's own flags; the mask of stored matrix elements goes above
    // them, so stray high bits in the flags must be cleared or they would corrupt the mask.
    u32 flags = mesh.flags & 0xFFFFu;
    flags |= u32(mesh.storedElements) << kMeshMatrixShift;
    data.setU32(at + offsetof(LevelMeshRecord, recordFlags), flags);
    data.setU32(at + offsetof(LevelMeshRecord, depthBias), floatBits(mesh.depthBias));
    setF32s(data, at + offsetof(LevelMeshRecord, localBounds), mesh.localBounds, 6);
    data.setU32(at + offsetof(LevelMeshRecord, cellCount), u32(mesh.cells.size()));
    data.setRelative(at + offsetof(LevelMeshRecord, cellIds), appendU16s(data, mesh.cells));
    data.setU32(at + offsetof(LevelMeshRecord, lodCount), u32(mesh.lods.size()));
    const u32 lods = data.appendZeros(u32(mesh.lods.size() * sizeof(LevelMeshLodRecord)));
    data.setRelative(at + offsetof(LevelMeshRecord, lods), lods);
    for (std::size_t i = 0; i < mesh.lods.size(); ++i) {
        const u32 lod = lods + u32(i * sizeof(LevelMeshLodRecord));
        const int model = mesh.lods[i].model;
        // An index outside the models leaves the level of detail without a model. The manifest
        // counts models from 1 and subtracts one, so an entry that names no model arrives here as
        // -1.
        if (model < 0 || std::size_t(model) >= models.size())
            data.setNone(lod + offsetof(LevelMeshLodRecord, model));
        else
            data.setRelative(lod + offsetof(LevelMeshLodRecord, model), models[std::size_t(model)]);
        data.setU32(lod + offsetof(LevelMeshLodRecord, maxDistance), floatBits(mesh.lods[i].maxDistance));
    }
    const u32 elements = data.size();
    // Only the elements whose mask bit is set are stored, in ascending order, so the mask is
    // needed to tell which is which. A mask of 0x7000 stores three floats: elements 12, 13 and 14,
    // where the manifest puts a mesh's position.
    for (int i = 0; i < 16; ++i)
        if (mesh.storedElements & (1u << i))
            data.appendF32(mesh.placement[i]);
    if (mesh.storedElements)
        data.setRelative(at + offsetof(LevelMeshRecord, matrixElements), elements);
    else
        data.setNone(at + offsetof(LevelMeshRecord, matrixElements));
}

// Fills a reserved terrain entry and appends its cell ids, a height field and the samples. The
// samples are expected row by row, as sampleHeights returns them, with samplesPerRow times
// rowCount of them.
void writeTerrain(ResourceData& data, u32 at, const LevelTerrain& terrain)
{
    data.setU32(at + offsetof(LevelTerrainRecord, cellCount), u32(terrain.cells.size()));
    data.setRelative(at + offsetof(LevelTerrainRecord, cellIds), appendU16s(data, terrain.cells));
    data.alignTo(4);
    const u32 field = data.appendZeros(sizeof(HeightField));
    data.setRelative(at + offsetof(LevelTerrainRecord, heightField), field);
    // Turns stored samples back into heights, the inverse of the scale in sampleHeights: with a
    // shift of 8, a sample of 384 is a height of 1.5.
    const f32 scale = std::ldexp(1.0f, -terrain.heightShift);
    f32 low = 0.0f, high = 0.0f;
    for (std::size_t i = 0; i < terrain.samples.size(); ++i) {
        const f32 h = f32(terrain.samples[i]) * scale;
        // The first sample replaces the starting zeros; otherwise a field lying wholly above or
        // below zero would get bounds stretched to include zero.
        low = i == 0 ? h : std::min(low, h);
        high = i == 0 ? h : std::max(high, h);
    }
    // There is one fewer interval than samples: 7 samples spaced 1 apart from x = -3 end at x = 3.
    // The heights come from the rounded samples, so the box fits what is stored and not what the
    // height function returned.
    const f32 bounds[6] = {terrain.originX,
                           terrain.originY,
                           low,
                           terrain.originX + f32(terrain.samplesPerRow - 1) * terrain.spacing,
                           terrain.originY + f32(terrain.rowCount - 1) * terrain.spacing,
                           high};
    setF32s(data, field + offsetof(HeightField, bounds), bounds, 6);
    data.setU32(field + offsetof(HeightField, originX), floatBits(terrain.originX));
    data.setU32(field + offsetof(HeightField, originY), floatBits(terrain.originY));
    data.setU32(field + offsetof(HeightField, spacing), floatBits(terrain.spacing));
    data.setU32(field + offsetof(HeightField, samplesPerRow), u32(terrain.samplesPerRow));
    data.setU32(field + offsetof(HeightField, rowCount), u32(terrain.rowCount));
    data.setU32(field + offsetof(HeightField, heightShift), u32(terrain.heightShift));
    // The conversion to unsigned keeps the 16 bits of negative samples: -1 becomes 0xFFFF.
    std::vector<u16> words(terrain.samples.begin(), terrain.samples.end());
    data.setRelative(field + offsetof(HeightField, samples), appendU16s(data, words));
}

} // namespace

// Calls height once per sample, along x within each row and then row by row, which is the order
// writeTerrain stores. Heights are rounded to steps of 1 / 2^heightShift.
std::vector<s16> sampleHeights(const LevelTerrain& terrain, const std::function<f32(f32, f32)>& height)
{
    std::vector<s16> samples;
    const f32 scale = std::ldexp(1.0f, terrain.heightShift);
    for (s32 row = 0; row < terrain.rowCount; ++row)
        for (s32 column = 0; column < terrain.samplesPerRow; ++column) {
            const f32 h = height(terrain.originX + f32(column) * terrain.spacing,
                                 terrain.originY + f32(row) * terrain.spacing);
            // Clamping happens before the narrowing, so a height out of range sticks at the limit
            // instead of wrapping. With a shift of 8 the range is -128 to just under 128.
            samples.push_back(s16(std::clamp(std::lround(h * scale), -32768l, 32767l)));
        }
    return samples;
}

// Builds the whole record. The order of the steps matters: tables before their contents, portals
// before cells, models before meshes, and the navigation mesh at the end.
ResourceData writeLevel(const LevelDescription& level)
{
    using zym::LevelCellRecord;
    using zym::LevelDefinition;
    using zym::LevelPortalRecord;

    ResourceData data;
    data.appendZeros(sizeof(LevelRecord));
    setF32s(data, offsetof(LevelRecord, skyOrigin), &level.skyOrigin.x, 3);
    // The sky cell sits in the upper half of this word: cell 1 gives 0x00010000.
    data.setU32(offsetof(LevelRecord, unused), u32(level.skyCell) << 16);
    // LevelDefinition's offsets are applied from the start of the data just as LevelRecord's are,
    // so the definition has to lie at the very beginning of the level record.
    data.setU32(offsetof(LevelDefinition, cellCount), u32(level.cells.size()));
    data.setU32(offsetof(LevelDefinition, portalCount), u32(level.portals.size()));
    data.setU32(offsetof(LevelRecord, levelMeshCount), u32(level.meshes.size()));
    data.setU32(offsetof(LevelRecord, terrainCount), u32(level.terrains.size()));
    if (level.nodeGraph.empty())
        data.setNone(offsetof(LevelRecord, nodeGraphName));
    else
        data.setRelative(offsetof(LevelRecord, nodeGraphName), data.appendString(level.nodeGraph.c_str()));
    data.alignTo(4);

    // Each table is reserved whole so that its entries stay contiguous; appending an entry's names
    // or lists while the table was still growing would split it.
    const u32 cellTable = data.appendZeros(u32(level.cells.size() * sizeof(LevelCellRecord)));
    data.setRelative(offsetof(LevelDefinition, cellsOffset), cellTable);
    const u32 portalTable = data.appendZeros(u32(level.portals.size() * sizeof(LevelPortalRecord)));
    data.setRelative(offsetof(LevelDefinition, portalsOffset), portalTable);
    const u32 meshTable = data.appendZeros(u32(level.meshes.size() * sizeof(LevelMeshRecord)));
    data.setRelative(offsetof(LevelRecord, levelMeshesOffset), meshTable);

    for (std::size_t i = 0; i < level.portals.size(); ++i)
        writePortal(data, portalTable + u32(i * sizeof(LevelPortalRecord)), level.portals[i]);
    for (std::size_t i = 0; i < level.cells.size(); ++i)
        writeCell(data, cellTable + u32(i * sizeof(LevelCellRecord)), level.cells[i]);
    // Kept in the same order as level.models, since a level of detail picks its model by index
    // into this list.
    std::vector<u32> models;
    for (const LevelModel& model : level.models)
        models.push_back(writeLevelModel(data, model));
    for (std::size_t i = 0; i < level.meshes.size(); ++i) {
        data.alignTo(4);
        writeMesh(data, meshTable + u32(i * sizeof(LevelMeshRecord)), level.meshes[i], models);
    }
    data.alignTo(4);
    if (level.terrains.empty()) {
        data.setNone(offsetof(LevelRecord, terrainsOffset));
    } else {
        const u32 terrainTable = data.appendZeros(u32(level.terrains.size() * sizeof(LevelTerrainRecord)));
        data.setRelative(offsetof(LevelRecord, terrainsOffset), terrainTable);
        for (std::size_t i = 0; i < level.terrains.size(); ++i)
            writeTerrain(data, terrainTable + u32(i * sizeof(LevelTerrainRecord)), level.terrains[i]);
        data.alignTo(4);
    }
    // Last, so that the block runs to the record's end.
    if (level.navMeshBlock.empty()) {
        data.setNone(offsetof(LevelRecord, navMesh));
    } else {
        data.setRelative(offsetof(LevelRecord, navMesh),
                         data.append(level.navMeshBlock.data(), u32(level.navMeshBlock.size())));
        data.alignTo(4);
    }
    return data;
}

namespace {

// Orders corners by exact value, x then y then z, so only corners that are equal merge; nearly
// equal ones stay apart. 0 and -0 compare equal and count as one corner. A NaN would break the
// ordering, so corners are checked to be finite before they become keys.
struct CornerKey {
    f32 x, y, z;
    bool operator<(const CornerKey& other) const
    {
        if (x != other.x)
            return x < other.x;
        if (y != other.y)
            return y < other.y;
        return z < other.z;
    }
};

// Twice the signed area in x and y; the mesh's edge test puts the inside of a face on the positive
// side, which a face of negative area has.
f32 signedArea(const Vec3& a, const Vec3& b, const Vec3& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Writes the low byte first, whatever the byte order of the machine running the tool.
void putU16(std::vector<u8>& bytes, std::size_t at, u16 value)
{
    bytes[at] = u8(value);
    bytes[at + 1] = u8(value >> 8);
}

void putU32(std::vector<u8>& bytes, std::size_t at, u32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + std::size_t(i)] = u8(value >> (8 * i));
}

// Triangles are numbered from 1 in messages, to match the manifest reader's messages.
std::string triangleError(std::size_t index, const char* what)
{
    return "navigation triangle " + std::to_string(index + 1) + " " + what;
}

} // namespace

// Merges equal corners into shared vertices, winds every face the same way, links faces across
// shared edges and then lays out the bytes. The checks all come before the layout, so on failure
// error is set and block keeps its former contents. Faces stay in the order of the input
// triangles.
bool writeNavMeshBlock(const std::vector<LevelNavTriangle>& triangles, std::vector<u8>& block,
                       std::string& error)
{
    constexpr std::size_t kMaxTriangles = 32767;
    constexpr std::size_t kMaxCorners = 65536;
    constexpr std::size_t kHeader = 16;
    if (triangles.size() > kMaxTriangles) {
        error = "a navigation mesh of " + std::to_string(triangles.size()) +
                " triangles: at most 32767 fit its 16-bit indices";
        return false;
    }
    std::map<CornerKey, u16> cornerIndex;
    std::vector<Vec3> vertices;
    std::vector<std::array<u16, 3>> faces;
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        const LevelNavTriangle& t = triangles[i];
        if (t.areaType > 255) {
            error = triangleError(i, "has an area type past 255");
            return false;
        }
        std::array<u16, 3> face{};
        for (int k = 0; k < 3; ++k) {
            const Vec3& p = t.corners[k];
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
                error = triangleError(i, "has a corner that is not finite");
                return false;
            }
            // Inserting leaves an existing corner's index alone, so a repeated corner reuses its
            // first vertex. At 65,536 vertices the cast would wrap to 0, but the check below
            // returns before that index is used.
            const auto [at, added] = cornerIndex.insert({CornerKey{p.x, p.y, p.z}, u16(vertices.size())});
            if (added) {
                if (vertices.size() == kMaxCorners) {
                    error = "a navigation mesh of more than 65536 distinct corners";
                    return false;
                }
                vertices.push_back(p);
            }
            face[std::size_t(k)] = at->second;
        }
        const f32 area = signedArea(vertices[face[0]], vertices[face[1]], vertices[face[2]]);
        // A triangle standing upright, or one with a repeated corner, flattens to a line in x and
        // y. Past this point a face has three different vertices, so its three edges differ too.
        if (!(area != 0.0f)) {
            error = triangleError(i, "has no area in x and y");
            return false;
        }
        // Swapping two corners reverses the winding. The corners (0, 0), (1, 0), (0, 1) have a
        // signed area of 1, so they are stored as (0, 0), (0, 1), (1, 0).
        if (area > 0.0f)
            std::swap(face[1], face[2]);
        faces.push_back(face);
    }

    // Slot k is the face across the edge from corner k to the next corner, and 0xFFFF means there
    // is none. The triangle limit keeps real face indices below that value.
    std::vector<std::array<u16, 3>> neighbours(faces.size(), {0xFFFF, 0xFFFF, 0xFFFF});
    std::map<std::pair<u16, u16>, std::vector<std::pair<std::size_t, int>>> edges;
    for (std::size_t i = 0; i < faces.size(); ++i)
        for (int k = 0; k < 3; ++k) {
            const u16 e = faces[i][std::size_t(k)];
            const u16 f = faces[i][std::size_t((k + 1) % 3)];
            // The smaller index goes first, because two neighbours wound alike run along their
            // shared edge in opposite directions and must still find the same key.
            edges[{std::min(e, f), std::max(e, f)}].push_back({i, k});
        }
    for (const auto& [edge, sides] : edges) {
        if (sides.size() > 2) {
            error = "navigation triangles " + std::to_string(sides[0].first + 1) + ", " +
                    std::to_string(sides[1].first + 1) + " and " + std::to_string(sides[2].first + 1) +
                    " share one edge: an edge joins at most two triangles";
            return false;
        }
        if (sides.size() == 2) {
            // Faces {0, 2, 1} and {1, 2, 3} share the edge between vertices 1 and 2, which is edge
            // 1 of the first and edge 0 of the second, so slot 1 of face 0 gets 1 and slot 0 of
            // face 1 gets 0.
            neighbours[sides[0].first][std::size_t(sides[0].second)] = u16(sides[1].first);
            neighbours[sides[1].first][std::size_t(sides[1].second)] = u16(sides[0].first);
        }
    }

    // The layout is a 16-byte header, 12 bytes per vertex and 16 per face. Four vertices and two
    // faces put the faces at byte 64 and make 96 bytes in all.
    const std::size_t faceStart = kHeader + vertices.size() * 12;
    block.assign(faceStart + faces.size() * 16, 0);
    // Both offsets in the header count from their own field, so the block can be appended anywhere
    // unchanged: 12 stored at byte 4 leads to the vertices at byte 16. The vertex count is not
    // stored.
    putU32(block, 4, u32(kHeader - 4));
    putU32(block, 8, u32(faces.size()));
    putU32(block, 12, u32(faceStart - 12));
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const f32 xyz[3] = {vertices[i].x, vertices[i].y, vertices[i].z};
        for (int c = 0; c < 3; ++c)
            putU32(block, kHeader + 12 * i + 4 * std::size_t(c), floatBits(xyz[c]));
    }
    for (std::size_t i = 0; i < faces.size(); ++i) {
        const std::size_t at = faceStart + 16 * i;
        for (int k = 0; k < 3; ++k) {
            putU16(block, at + 2 * std::size_t(k), faces[i][std::size_t(k)]);
            putU16(block, at + 6 + 2 * std::size_t(k), neighbours[i][std::size_t(k)]);
        }
        // The area type fits a byte because larger values were refused above. The three bytes
        // after it stay zero from the assign.
        block[at + 12] = u8(triangles[i].areaType);
    }
    return true;
}

// Writes a level of cells and portals alone; everything else keeps the defaults of
// LevelDescription.
ResourceData writeLevelCells(const std::vector<LevelCell>& cells, const std::vector<LevelPortal>& portals)
{
    LevelDescription level;
    level.cells = cells;
    level.portals = portals;
    return writeLevel(level);
}

// Gives all three of the shader's colours the same value, so the surface has a single colour
// whichever of them is used.
SurfaceShaderDesc flatShaderDesc(u32 type, const f32 colour[3], f32 opacity, f32 glow, u32 blendCode,
                                 u32 flags)
{
    SurfaceShaderDesc recipe;
    recipe.type = type;
    std::copy(colour, colour + 3, recipe.colour.begin());
    recipe.alternateColour = recipe.thirdColour = recipe.colour;
    recipe.flags = flags;
    recipe.opacity = opacity;
    recipe.blendCode = blendCode;
    recipe.glow = glow;
    return recipe;
}

std::vector<u8> surfaceShaderBytes(const SurfaceShaderDesc& recipe)
{
    return writeSurfaceShader(recipe).bytes();
}

std::vector<u8> flatSurfaceShader(u32 type, const f32 colour[3], f32 opacity, f32 glow, u32 blendCode,
                                  u32 flags)
{
    return surfaceShaderBytes(flatShaderDesc(type, colour, opacity, glow, blendCode, flags));
}

// Lays the vertices out as raw gfx::BatchVertex bytes, all with the same colour. Texture
// coordinates and normals are used only when there is exactly one per position; with any other
// count every vertex gets (0, 0) or a +z normal instead. No positions give no bytes.
std::vector<u8> batchVertices(const std::vector<Vec3>& positions, u32 colour,
                              const std::vector<std::array<f32, 2>>& uvs, const std::vector<Vec3>& normals)
{
    std::vector<u8> bytes(positions.size() * sizeof(gfx::BatchVertex));
    const bool textured = uvs.size() == positions.size();
    const bool shaped = normals.size() == positions.size();
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const std::array<f32, 2> uv = textured ? uvs[i] : std::array<f32, 2>{0.0f, 0.0f};
        const Vec3 n = shaped ? normals[i] : Vec3{0.0f, 0.0f, 1.0f};
        const gfx::BatchVertex vertex = {{positions[i].x, positions[i].y, positions[i].z},
                                         {n.x, n.y, n.z},
                                         colour,
                                         {uv[0], uv[1]},
                                         {0, 0}};
        std::memcpy(bytes.data() + i * sizeof vertex, &vertex, sizeof vertex);
    }
    return bytes;
}

} // namespace resbuild
