// Shared fixtures of the scene tests: the scratch area, level records built with resbuild and held
// aligned, and scene objects with a settable box.
#pragma once

#include "core/Memory.h"
#include "scene/Thing.h"
#include "scene/World.h"
#include "tools/resbuild/LevelWriter.h"

#include <cstring>
#include <utility>
#include <vector>

namespace scenetest {

// The process-wide scratch area, given its block once per test program.
inline void ensureScratchArea()
{
    static bool ready = false;
    if (!ready) {
        initScratchArea();
        ready = true;
    }
}

// A level record's bytes in 4-byte aligned storage.
struct LevelBlock {
    explicit LevelBlock(const resbuild::ResourceData& data) : words((data.size() + 3) / 4), size(data.size())
    {
        std::memcpy(words.data(), data.bytes().data(), data.size());
    }
    LevelBlock(const std::vector<resbuild::LevelCell>& cells,
               const std::vector<resbuild::LevelPortal>& portals)
        : LevelBlock(resbuild::writeLevelCells(cells, portals))
    {}

    const zym::LevelDefinition* definition() const
    {
        return reinterpret_cast<const zym::LevelDefinition*>(words.data());
    }
    zym::LevelDefinition* definition() { return reinterpret_cast<zym::LevelDefinition*>(words.data()); }
    u8* bytes() { return reinterpret_cast<u8*>(words.data()); }

    std::vector<u32> words;
    u32 size;
};

inline resbuild::LevelCell namedCell(const char* name, std::vector<u16> lights = {})
{
    resbuild::LevelCell cell;
    cell.name = name;
    cell.lights = std::move(lights);
    return cell;
}

inline Aabb box(f32 x0, f32 y0, f32 z0, f32 x1, f32 y1, f32 z1)
{
    return {{x0, y0, z0}, {x1, y1, z1}};
}

// A square portal in the plane x = at, spanning y and z from -half to half; its normal points to +x
// when facing is 1, to -x when -1.
inline resbuild::LevelPortal wallPortal(f32 at, f32 half, u16 first, u16 second, f32 facing = 1.0f)
{
    resbuild::LevelPortal portal;
    portal.firstCell = first;
    portal.secondCell = second;
    if (facing > 0)
        portal.vertices = {{at, -half, -half}, {at, half, -half}, {at, half, half}, {at, -half, half}};
    else
        portal.vertices = {{at, -half, -half}, {at, -half, half}, {at, half, half}, {at, half, -half}};
    return portal;
}

// A drawn scene object in no tree whose box the test sets, taking shadows when asked.
class BoxThing : public zym::SceneThing {
public:
    explicit BoxThing(const Aabb& bounds, AabbTree* tree = nullptr, bool takesShadows = false)
        : zym::SceneThing(tree), takesShadows(takesShadows)
    {
        setBounds(bounds);
    }
    bool acceptsShadowLinks() const override { return takesShadows; }
    bool isDynamic() const override { return dynamicObject; }
    f32 drawDistance() const override { return distance; }

    bool takesShadows;
    bool dynamicObject = false;
    f32 distance = 3.4028235e38f;
};

} // namespace scenetest
