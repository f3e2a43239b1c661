/*
 * Packs 32-bit texels into 4 x 4 blocks and reads single texels back. compressTexels copies each
 * block out of the image, writes its alpha half if asked to, and leaves the colours to
 * colourBlock, which picks two endpoints and gives each texel the nearest of four colours.
 * blockPalette serves both encoding and decodeBlockTexel, so errors are measured against the very
 * colours the decoder yields.
 */
#include "render/TextureCompress.h"

#include <algorithm>
#include <cstring>

namespace gfx {

namespace {

u16 to565(u32 r, u32 g, u32 b)
{
    // Adding 127 rounds to the nearest step instead of down: a red of 128 gives 4095 / 255 = 16.
    return u16(((r * 31 + 127) / 255) << 11 | ((g * 63 + 127) / 255) << 5 | ((b * 31 + 127) / 255));
}

void from565(u16 c, u32 rgb[3])
{
    const u32 r = c >> 11 & 31, g = c >> 5 & 63, b = c & 31;
    // The top bits are repeated in the low ones so that full range is kept: 31 becomes 248 | 7 =
    // 255, and 16 becomes 132.
    rgb[0] = (r << 3) | (r >> 2);
    rgb[1] = (g << 2) | (g >> 4);
    rgb[2] = (b << 3) | (b >> 2);
}

// The four colours of a block in four-colour mode.
void blockPalette(u16 c0, u16 c1, u32 colours[4][3])
{
    from565(c0, colours[0]);
    from565(c1, colours[1]);
    for (int i = 0; i < 3; ++i) {
        colours[2][i] = (2 * colours[0][i] + colours[1][i]) / 3;
        colours[3][i] = (colours[0][i] + 2 * colours[1][i]) / 3;
    }
}

// texels: 16 entries of B, G, R, A.
void colourBlock(const u8 texels[16][4], u8* out)
{
    // Endpoints: the extremes of the block along its brightest-to-darkest span.
    int brightest = 0, darkest = 0, high = -1, low = 1 << 30;
    for (int i = 0; i < 16; ++i) {
        const int luma = 2 * texels[i][2] + 4 * texels[i][1] + texels[i][0];
        if (luma > high) {
            high = luma;
            brightest = i;
        }
        if (luma < low) {
            low = luma;
            darkest = i;
        }
    }
    u16 c0 = to565(texels[brightest][2], texels[brightest][1], texels[brightest][0]);
    u16 c1 = to565(texels[darkest][2], texels[darkest][1], texels[darkest][0]);
    // The format reads a colour block with c0 <= c1 as three colours plus transparent black, so
    // the larger endpoint goes first. When both are equal, the indices stay 0 and every texel
    // takes c0.
    if (c0 < c1)
        std::swap(c0, c1);
    u32 indices = 0;
    if (c0 != c1) {
        u32 colours[4][3];
        blockPalette(c0, c1, colours);
        for (int i = 0; i < 16; ++i) {
            int best = 0, bestError = 1 << 30;
            for (int k = 0; k < 4; ++k) {
                const int dr = int(colours[k][0]) - texels[i][2], dg = int(colours[k][1]) - texels[i][1],
                          db = int(colours[k][2]) - texels[i][0];
                const int error = dr * dr + dg * dg + db * db;
                if (error < bestError) {
                    bestError = error;
                    best = k;
                }
            }
            // Two bits a texel, with the first texel in the lowest bits.
            indices |= u32(best) << (2 * i);
        }
    }
    std::memcpy(out, &c0, 2);
    std::memcpy(out + 2, &c1, 2);
    std::memcpy(out + 4, &indices, 4);
}

} // namespace

u32 compressedLevelBytes(u32 width, u32 height, bool explicitAlpha)
{
    return std::max(1u, (width + 3) / 4) * std::max(1u, (height + 3) / 4) * (explicitAlpha ? 16 : 8);
}

void compressTexels(const u8* texels, u32 width, u32 height, u32 pitch, bool explicitAlpha,
                    std::vector<u8>& out)
{
    out.assign(compressedLevelBytes(width, height, explicitAlpha), 0);
    const u32 blocksX = std::max(1u, (width + 3) / 4), blocksY = std::max(1u, (height + 3) / 4);
    u8* next = out.data();
    for (u32 by = 0; by < blocksY; ++by)
        for (u32 bx = 0; bx < blocksX; ++bx) {
            u8 block[16][4];
            for (u32 y = 0; y < 4; ++y)
                for (u32 x = 0; x < 4; ++x) {
                    // Past the right or bottom edge the last texel repeats: at width 6 the second
                    // block reads columns 4, 5, 5, 5. Width and height must not be 0, or the
                    // subtraction wraps.
                    const u32 sx = std::min(bx * 4 + x, width - 1), sy = std::min(by * 4 + y, height - 1);
                    std::memcpy(block[y * 4 + x], texels + std::size_t(sy) * pitch + sx * 4, 4);
                }
            if (explicitAlpha) {
                // Keeps the top 4 bits of each alpha, the even texel in the low half of the byte:
                // 0xFF and 0x80 pack to 0x8F.
                for (int i = 0; i < 16; i += 2)
                    next[i / 2] = u8((block[i][3] >> 4) | (block[i + 1][3] >> 4) << 4);
                next += 8;
            }
            colourBlock(block, next);
            next += 8;
        }
}

u32 decodeBlockTexel(const u8* block, bool explicitAlpha, u32 x, u32 y)
{
    u32 alpha = 0xFF;
    if (explicitAlpha) {
        const u32 i = y * 4 + x;
        // Multiplying by 17 spreads 0..15 over 0..255, so 15 gives 255 and 8 gives 136.
        alpha = (block[i / 2] >> (4 * (i & 1)) & 15) * 17;
        block += 8;
    }
    u16 c0, c1;
    u32 indices;
    std::memcpy(&c0, block, 2);
    std::memcpy(&c1, block + 2, 2);
    std::memcpy(&indices, block + 4, 4);
    u32 colours[4][3];
    blockPalette(c0, c1, colours);
    const u32 k = indices >> (2 * (y * 4 + x)) & 3;
    return alpha << 24 | colours[k][0] << 16 | colours[k][1] << 8 | colours[k][2];
}

} // namespace gfx
