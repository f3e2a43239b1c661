// The manifest's "levl" entries: Lua tables read into a level description for writeLevel.
//   { name = "levels/yard", type = "levl", graph = "levels/yard/graph",
//     sky = { cell = 1, origin = { 0, 0, 0 } },
//     cells = { { name = "hall", colour = { 0.5, 0.5, 0.5, 1 }, fog = { 10, 80 }, lights = { 0 } },
//               { name = "sky", colour = { 0.45, 0.62, 0.86, 1 } } },
//     portals = { { cells = { 0, 1 }, flags = 0,
//                   vertices = { { -1, 4, 0 }, { 1, 4, 0 }, { 1, 4, 2 }, { -1, 4, 2 } } } },
//     models = { { shader = { shaderType = 0, colour = { 1, 1, 1 }, flags = 1, opacity = 1,
//                             layers = { { texture = "tex/stone" } } },
//                  vertices = { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } },
//                  uvs = { { 0, 0 }, { 1, 0 }, { 0, 1 } },
//                  normals = { { 0, 0, 1 }, { 0, 0, 1 }, { 0, 0, 1 } },
//                  colour = 0xFFFFFFFF, indices = { 0, 1, 2 } } },
//     meshes = { { cells = { 0 }, lods = { { model = 1, distance = 1000 } }, position = { 0, 0, 0 },
//                  depthBias = 0, flags = 0, bounds = { 0, 0, 0, 1, 1, 0 } } },
//     terrains = { { cells = { 0 }, origin = { -3, 0 }, spacing = 1, samples = { 7, 4 },
//                    heightShift = 8, height = function(x, y) return 0.1 * x * y end } } }
// A model's shader takes the fields of a 'gshd' entry (tools/resbuild/SurfaceShaderWriter.h), its
// layers naming their 'surf' textures; a model without one is not drawn.
// Cell ids count from 0 as the level record does; a LOD's model is its place in `models`, from 1.
// A model's uvs, when given, are the first texture coordinates of its vertices, one pair each; its
// normals, when given, one per vertex (else each vertex's normal is +z). Lights shade a lit
// surface by its normals.
// A mesh without bounds takes those of its first LOD's vertices. Geometry is a triangle list of
// format-0 vertices.
// A terrain is a height field over its cells, its samples (columns along x, rows along y, each
// 3k + 1) spacing apart from its origin; its height function gives the height at a sample's x
// and y, kept to 1 / 2^heightShift (without one the field is flat).
// The navigation mesh, `navMesh`, is a list of triangles over the walkable ground, each three
// corners and an optional area type (0, ordinary ground, when left out; 0 to 255):
//     navMesh = { { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } }, { { 1, 0, 0 }, { 1, 1, 0 }, { 0, 1, 0 }, area =
//     2 } }
// Corners equal exactly are one vertex, triangles sharing an edge are neighbours across it, and
// the corners may come in either order (the writer winds them). A triangle without area in x and
// y, an edge of three or more triangles and more than 32,767 triangles are refused.
#include "ai/navigation/LevelNavMesh.h"
#include "core/Bounds.h"
#include "scene/World.h"
#include "scene/draw/LevelRecord.h"
#include "tools/resbuild/LevelWriter.h"
#include "tools/resbuild/ManifestFields.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>

namespace resbuild {

namespace {

using namespace manifest;

std::vector<Vec3> pointList(lua_State* L, int table, const char* key)
{
    std::vector<Vec3> points;
    forEachItem(L, table, key, [&](int item) {
        std::array<f32, 3> xyz = {0, 0, 0};
        for (int c = 0; c < 3; ++c) {
            lua_rawgeti(L, item, c + 1);
            xyz[std::size_t(c)] = f32(lua_tonumber(L, -1));
            lua_pop(L, 1);
        }
        points.push_back({xyz[0], xyz[1], xyz[2]});
    });
    return points;
}

// Calls each(index) with the table field pushed, when the field is a table.
template <typename F> void withTable(lua_State* L, int table, const char* key, F each)
{
    lua_getfield(L, table, key);
    if (lua_istable(L, -1))
        each(lua_gettop(L));
    lua_pop(L, 1);
}

LevelCell readCell(lua_State* L, int table)
{
    LevelCell cell;
    cell.name = stringField(L, table, "name");
    cell.flags = u32(numberField(L, table, "flags", 0));
    cell.lights = numberList<u16>(L, table, "lights");
    const std::vector<f32> colour = numberList<f32>(L, table, "colour");
    std::copy_n(colour.begin(), std::min<std::size_t>(colour.size(), 4), cell.colour);
    const std::vector<f32> fog = numberList<f32>(L, table, "fog");
    cell.fogStart = fog.size() > 0 ? fog[0] : 0.0f;
    cell.fogEnd = fog.size() > 1 ? fog[1] : 0.0f;
    return cell;
}

LevelPortal readPortal(lua_State* L, int table)
{
    LevelPortal portal;
    const std::vector<u16> cells = numberList<u16>(L, table, "cells");
    portal.firstCell = cells.size() > 0 ? cells[0] : 0xffff;
    portal.secondCell = cells.size() > 1 ? cells[1] : 0xffff;
    portal.flags = u32(numberField(L, table, "flags", 0));
    portal.vertices = pointList(L, table, "vertices");
    return portal;
}

} // namespace

bool readLevelModel(lua_State* L, int table, const std::string& folder, LevelModel& model,
                    std::vector<Vec3>& positions, std::string& error)
{
    bool ok = true;
    withTable(L, table, "shader", [&](int shader) {
        ResourceData record;
        ok = writeSurfaceShaderEntry(L, shader, folder, record, error);
        model.shader = record.bytes();
    });
    if (!ok) {
        error = "a model's shader " + error;
        return false;
    }
    positions = pointList(L, table, "vertices");
    std::vector<std::array<f32, 2>> uvs;
    forEachItem(L, table, "uvs", [&](int item) {
        std::array<f32, 2> uv = {0.0f, 0.0f};
        for (int k = 0; k < 2; ++k) {
            lua_rawgeti(L, item, k + 1);
            uv[k] = f32(lua_tonumber(L, -1));
            lua_pop(L, 1);
        }
        uvs.push_back(uv);
    });
    if (!uvs.empty() && uvs.size() != positions.size()) {
        error = "a model has " + std::to_string(uvs.size()) + " texture coordinates for " +
                std::to_string(positions.size()) + " vertices";
        return false;
    }
    const std::vector<Vec3> normals = pointList(L, table, "normals");
    if (!normals.empty() && normals.size() != positions.size()) {
        error = "a model has " + std::to_string(normals.size()) + " normals for " +
                std::to_string(positions.size()) + " vertices";
        return false;
    }
    model.vertices = batchVertices(positions, u32Field(L, table, "colour", 0xFFFFFFFFu), uvs, normals);
    model.vertexCount = u32(positions.size());
    model.indices = numberList<u16>(L, table, "indices");
    return true;
}

namespace {

LevelMesh readMesh(lua_State* L, int table, const std::vector<std::vector<Vec3>>& modelPoints)
{
    LevelMesh mesh;
    mesh.flags = u32(numberField(L, table, "flags", 0)) & 0xFFFFu;
    mesh.depthBias = numberField(L, table, "depthBias", 0.0f);
    mesh.cells = numberList<u16>(L, table, "cells");
    forEachItem(L, table, "lods", [&](int lod) {
        mesh.lods.push_back(
            {int(numberField(L, lod, "model", 0)) - 1, numberField(L, lod, "distance", 1000.0f)});
    });
    const std::vector<f32> position = numberList<f32>(L, table, "position");
    for (std::size_t i = 0; i < position.size() && i < 3; ++i) {
        mesh.placement[12 + i] = position[i];
        mesh.storedElements |= u16(1u << (12 + i));
    }
    const std::vector<f32> bounds = numberList<f32>(L, table, "bounds");
    if (bounds.size() == 6) {
        std::copy(bounds.begin(), bounds.end(), mesh.localBounds);
    } else if (!mesh.lods.empty() && mesh.lods[0].model >= 0 &&
               std::size_t(mesh.lods[0].model) < modelPoints.size()) {
        const std::vector<Vec3>& points = modelPoints[std::size_t(mesh.lods[0].model)];
        Aabb box = kEmptyAabb;
        for (const Vec3& p : points)
            aabbExtend(box, p);
        const f32 values[6] = {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z};
        if (!points.empty())
            std::copy(values, values + 6, mesh.localBounds);
    }
    return mesh;
}

bool readTerrain(lua_State* L, int table, LevelTerrain& terrain, std::string& error)
{
    terrain.cells = numberList<u16>(L, table, "cells");
    const std::vector<f32> origin = numberList<f32>(L, table, "origin");
    terrain.originX = origin.size() > 0 ? origin[0] : 0.0f;
    terrain.originY = origin.size() > 1 ? origin[1] : 0.0f;
    terrain.spacing = numberField(L, table, "spacing", 1.0f);
    const std::vector<s32> counts = numberList<s32>(L, table, "samples");
    terrain.samplesPerRow = counts.size() > 0 ? counts[0] : 4;
    terrain.rowCount = counts.size() > 1 ? counts[1] : 4;
    terrain.heightShift = s32(numberField(L, table, "heightShift", 8));
    if (terrain.samplesPerRow < 4 || terrain.rowCount < 4 || terrain.samplesPerRow > 4096 ||
        terrain.rowCount > 4096) {
        error = "a terrain's sample counts must be 4 to 4096";
        return false;
    }
    lua_getfield(L, table, "height");
    const int function = lua_gettop(L);
    if (!lua_isfunction(L, function)) {
        lua_pop(L, 1);
        terrain.samples.assign(std::size_t(terrain.samplesPerRow) * std::size_t(terrain.rowCount), 0);
        return true;
    }
    bool ok = true;
    terrain.samples = sampleHeights(terrain, [&](f32 x, f32 y) {
        if (!ok)
            return 0.0f;
        lua_pushvalue(L, function);
        lua_pushnumber(L, x);
        lua_pushnumber(L, y);
        if (lua_pcall(L, 2, 1, 0) != 0) {
            error = std::string("a terrain's height function failed: ") + lua_tostring(L, -1);
            ok = false;
            lua_pop(L, 1);
            return 0.0f;
        }
        const f32 h = f32(lua_tonumber(L, -1));
        lua_pop(L, 1);
        return h;
    });
    lua_pop(L, 1);
    return ok;
}

bool readNavTriangle(lua_State* L, int table, std::size_t index, LevelNavTriangle& triangle,
                     std::string& error)
{
    const std::string name = "navigation triangle " + std::to_string(index + 1);
    for (int k = 0; k < 3; ++k) {
        lua_rawgeti(L, table, k + 1);
        const int corner = lua_gettop(L);
        bool whole = lua_istable(L, corner);
        f32 xyz[3] = {0, 0, 0};
        for (int c = 0; c < 3 && whole; ++c) {
            lua_rawgeti(L, corner, c + 1);
            whole = lua_type(L, -1) == LUA_TNUMBER;
            xyz[c] = f32(lua_tonumber(L, -1));
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        if (!whole) {
            error = name + " needs three corners of x, y and z";
            return false;
        }
        triangle.corners[k] = {xyz[0], xyz[1], xyz[2]};
    }
    lua_getfield(L, table, "area");
    const bool given = !lua_isnil(L, -1);
    const lua_Number area = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : -1.0;
    lua_pop(L, 1);
    if (given && !(area >= 0.0 && area <= 255.0 && std::floor(area) == area)) {
        error = name + "'s area must be a whole number from 0 to 255";
        return false;
    }
    triangle.areaType = given ? u32(area) : 0;
    return true;
}

bool readNavMesh(lua_State* L, int entry, std::vector<u8>& block, std::string& error)
{
    std::vector<LevelNavTriangle> triangles;
    bool ok = true;
    forEachItem(L, entry, "navMesh", [&](int item) {
        if (!ok)
            return;
        triangles.emplace_back();
        if (!lua_istable(L, item)) {
            error = "navigation triangle " + std::to_string(triangles.size()) + " is not a table";
            ok = false;
            return;
        }
        ok = readNavTriangle(L, item, triangles.size() - 1, triangles.back(), error);
    });
    if (!ok)
        return false;
    if (triangles.empty()) {
        block.clear();
        return true;
    }
    return writeNavMeshBlock(triangles, block, error);
}

} // namespace

bool writeLevelEntry(lua_State* L, int entry, const std::string& folder, ResourceData& out,
                     std::string& error)
{
    LevelDescription level;
    level.nodeGraph = stringField(L, entry, "graph");
    withTable(L, entry, "sky", [&](int sky) {
        level.skyCell = u16(numberField(L, sky, "cell", 0xffff));
        std::array<f32, 3> xyz = {0, 0, 0};
        numberArray(L, sky, "origin", xyz);
        level.skyOrigin = {xyz[0], xyz[1], xyz[2]};
    });
    forEachItem(L, entry, "cells", [&](int cell) { level.cells.push_back(readCell(L, cell)); });
    forEachItem(L, entry, "portals", [&](int portal) { level.portals.push_back(readPortal(L, portal)); });
    std::vector<std::vector<Vec3>> modelPoints;
    bool modelsRead = true;
    forEachItem(L, entry, "models", [&](int model) {
        modelPoints.emplace_back();
        level.models.emplace_back();
        modelsRead =
            modelsRead && readLevelModel(L, model, folder, level.models.back(), modelPoints.back(), error);
    });
    if (!modelsRead)
        return false;
    forEachItem(L, entry, "meshes",
                [&](int mesh) { level.meshes.push_back(readMesh(L, mesh, modelPoints)); });
    bool terrainsRead = true;
    forEachItem(L, entry, "terrains", [&](int terrain) {
        level.terrains.emplace_back();
        terrainsRead = terrainsRead && readTerrain(L, terrain, level.terrains.back(), error);
    });
    if (!terrainsRead)
        return false;
    if (!readNavMesh(L, entry, level.navMeshBlock, error))
        return false;
    if (level.cells.empty()) {
        error = "a level needs at least one cell";
        return false;
    }
    out = writeLevel(level);
    // Checked as the game's load will check it, so a bad level is refused here and not in the game.
    std::vector<u32> words((out.size() + 3) / 4);
    std::copy(out.bytes().begin(), out.bytes().end(), reinterpret_cast<u8*>(words.data()));
    const char* reason = zym::checkLevelCells(words.data(), out.size());
    if (!reason)
        reason = checkLevelRecord(words.data(), out.size());
    if (!reason)
        reason = checkLevelNavMesh(words.data(), out.size());
    if (reason)
        error = reason;
    return reason == nullptr;
}

} // namespace resbuild
