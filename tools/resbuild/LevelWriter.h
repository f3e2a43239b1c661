// Writes the cells and portals of 'levl' resources: the level record with the renderer's leading
// fields left zero, the cell and portal tables, and after them the vertices, light indices and
// names that the records reach by self-relative offsets. The layout is the one scene/World.h reads.
#pragma once

#include "core/Vector.h"
#include "tools/resbuild/ResourceFileWriter.h"

#include <string>
#include <vector>

namespace resbuild {

struct LevelCell {
    std::string name; // empty: none (offset 0)
    u32 flags = 0;
    u32 word = 0;
    std::vector<u16> lights; // indices into the level graph's light table
    std::string secondName;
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

ResourceData writeLevelCells(const std::vector<LevelCell>& cells, const std::vector<LevelPortal>& portals);

} // namespace resbuild
