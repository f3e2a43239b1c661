// Writes 'surf' texture records: the fixed fields, the level table and each level's texels, for
// palette records the palette block with its 256 entries, and the record's name.
#pragma once

#include "tools/resbuild/ResourceFileWriter.h"

#include <string>
#include <vector>

struct lua_State;

namespace resbuild {

struct SurfaceDescription {
    u8 kind = 0x13; // 0x13 32-bit B, G, R, A; 0x14 opaque 4 x 4 blocks; 0x15 palette indices
    u16 width = 1;
    u16 height = 1;
    u8 levelCount = 1;
    // frames[f][l]: the bytes of level l of frame f as stored; an empty level is written as none.
    std::vector<std::vector<std::vector<u8>>> frames;
    std::vector<u32> palette; // kind 0x15: 256 entries, bytes R, G, B, A from the low byte up
    std::string name;         // the texture's own name, written after its data; empty: none
};

ResourceData writeSurface(const SurfaceDescription& recipe);

// The manifest's 'surf' entries:
//   { name = "ui/dot", type = "surf", kind = 0x13, width = 2, height = 1, levels = 1,
//     frames = { { { 0xFFFF0000, 0xFF0000FF } } } }
// Each level lists 0xAARRGGBB numbers (kind 0x13) or bytes (the other kinds); kind 0x15 takes
// `palette`, 256 numbers of bytes R, G, B, A from the low byte up. Kind defaults to 0x13, levels to 1.
// The record's own name is the entry's name.
bool writeSurfaceEntry(lua_State* L, int entry, const std::string& folder, ResourceData& out,
                       std::string& error);

// Texels of one level of a 32-bit record from 0xAARRGGBB values.
std::vector<u8> argbTexels(const std::vector<u32>& colours);

} // namespace resbuild
