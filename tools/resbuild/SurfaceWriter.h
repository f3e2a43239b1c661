// Writes 'surf' texture records: the fixed fields, the level table and each level's texels, and
// for palette records the palette block with its 256 entries.
#pragma once

#include "tools/resbuild/ResourceFileWriter.h"

#include <vector>

namespace resbuild {

struct SurfaceSpec {
    u8 kind = 0x13; // 0x13 32-bit B, G, R, A; 0x14 opaque 4 x 4 blocks; 0x15 palette indices
    u16 width = 1;
    u16 height = 1;
    u8 levelCount = 1;
    // frames[f][l]: the bytes of level l of frame f as stored; an empty level is written as none.
    std::vector<std::vector<std::vector<u8>>> frames;
    std::vector<u32> palette; // kind 0x15: 256 entries, bytes R, G, B, A from the low byte up
};

ResourceData writeSurface(const SurfaceSpec& spec);

// Texels of one level of a 32-bit record from 0xAARRGGBB values.
std::vector<u8> argbTexels(const std::vector<u32>& colours);

} // namespace resbuild
