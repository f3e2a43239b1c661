// Block compression of 32-bit texels (bytes B, G, R, A) into 4 x 4 blocks: 8-byte colour blocks
// for opaque images, and 16-byte blocks with explicit 4-bit alpha before the colour block for the
// others. Levels narrower or lower than 4 texels fill their one block row or column by repeating
// the edge texels.
#pragma once

#include "core/Types.h"

#include <vector>

namespace gfx {

// Bytes of a compressed level: blocks of 8 (opaque) or 16 bytes.
u32 compressedLevelBytes(u32 width, u32 height, bool explicitAlpha);
void compressTexels(const u8* texels, u32 width, u32 height, u32 pitch, bool explicitAlpha,
                    std::vector<u8>& out);

// The texel of a compressed block at (x, y) inside it, as B, G, R, A bytes packed into 0xAARRGGBB.
u32 decodeBlockTexel(const u8* block, bool explicitAlpha, u32 x, u32 y);

} // namespace gfx
