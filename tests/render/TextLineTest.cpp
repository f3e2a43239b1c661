/*
 * Drives the line emitters with a small font of known advances and checks where the pen ends, then
 * checks the address and copy routines of the pixel accessor. A pen position is the start plus the
 * right axis times the sum of the glyph advances, here 10, 12 and 7. The accessor case needs no
 * font and works on plain arrays.
 */
#include "render/TextLine.h"

#include "render/SurfaceImage.h"
#include "tests/support/Fonts.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

resbuild::FontSpec twoGlyphFont()
{
    resbuild::FontSpec spec;
    spec.ascent = 8;
    spec.descent = 2;
    spec.glyphs = {testGlyph('a', 10), testGlyph(0xE9, 12), testGlyph(0x20AC, 7)};
    return spec;
}

TEST(TextLine, LaysOutTheLineAlongTheRightAxis)
{
    FontResource font(twoGlyphFont());
    const char line[] = "a\xC3\xA9";
    Vec3 out{};
    EXPECT_EQ(drawTextLineUtf8(&out, font.font(), {0, 0, 1}, {1, 0, 0}, line, line + 3, {5, 6, 7}), &out);
    EXPECT_EQ(out.x, 5.0f + 22.0f);
    EXPECT_EQ(out.y, 6.0f);
    EXPECT_EQ(out.z, 7.0f);
    // Along another pair of axes, with a code the font lacks advancing by the empty glyph's 0.
    const char other[] = "\xE2\x82\xAC"
                         "b"
                         "a";
    // The codes are 0x20AC, 'b' and 'a' in five bytes, so the advances sum to 17 and the right
    // axis of -2 along y puts the pen at -34.
    drawTextLineUtf8(&out, font.font(), {1, 0, 0}, {0, -2, 0}, other, other + 5, {});
    EXPECT_EQ(out.y, -2.0f * (7 + 0 + 10));
}

TEST(TextLine, AnEmptyLineAndACutSequenceStopAtTheEnd)
{
    FontResource font(twoGlyphFont());
    const char line[] = "a\xE2\x82\xAC";
    Vec3 out{};
    drawTextLineUtf8(&out, font.font(), {0, 1, 0}, {1, 0, 0}, line, line, {3, 0, 0});
    EXPECT_EQ(out.x, 3.0f);
    // The end cuts the three-byte sequence: its bytes before end are not a character.
    std::vector<char> cut(line, line + 3); // exactly the bytes the emitter may read
    drawTextLineUtf8(&out, font.font(), {0, 1, 0}, {1, 0, 0}, cut.data(), cut.data() + cut.size(), {});
    EXPECT_EQ(out.x, 10.0f);
}

TEST(TextLine, SixteenBitTextTakesEachUnitAsOneCode)
{
    FontResource font(twoGlyphFont());
    // 0xD83D is a high surrogate with no low one after it; taken as a plain code it adds 0, so the
    // sum is 29 and x ends at 14.5.
    const u16 line[] = {'a', 0xE9, 0xD83D, 0x20AC};
    Vec3 out{};
    drawTextLineUtf16(&out, font.font(), {0, 1, 0}, {0.5f, 0, 0}, line, line + 4, {});
    EXPECT_EQ(out.x, 0.5f * (10 + 12 + 0 + 7));
}

TEST(PixelAccessor, ElementsAreAddressedAndCopiedByFormat)
{
    std::vector<u32> texels(64 * 16);
    const gfx::PixelAccessor blocks =
        gfx::pixelAccessor(gfx::kImageBlock4x4, reinterpret_cast<u8*>(texels.data()), 256, 64);
    EXPECT_EQ(blocks.rowStride, 64u);
    EXPECT_EQ(blocks.address, gfx::elementAddress8);
    EXPECT_EQ(blocks.copyIn, gfx::copyElements8);
    EXPECT_EQ(blocks.copyOut, gfx::copyElements8);
    // The stride counts elements, here 4 x 4 blocks: 256 texels make 64 to a row, and column 2 of
    // row 1 lies (64 + 2) * 8 = 528 bytes in.
    EXPECT_EQ(gfx::elementAddress8(blocks, 2, 1) - blocks.base, 528);
    const gfx::PixelAccessor pixels =
        gfx::pixelAccessor(gfx::kImageArgb, reinterpret_cast<u8*>(texels.data()), 32, 8);
    EXPECT_EQ(pixels.rowStride, 32u);
    EXPECT_EQ(gfx::elementAddress4(pixels, 3, 2) - pixels.base, (32 * 2 + 3) * 4);
    EXPECT_FALSE(gfx::pixelAccessor(gfx::kImageIndex8, nullptr, 4, 4).usable());

    // Exactly count elements: the word after them keeps its value.
    const u32 from[6] = {1, 2, 3, 4, 5, 6};
    u32 to[6] = {};
    gfx::copyElements8(to, from, 2);
    EXPECT_EQ(to[3], 4u);
    EXPECT_EQ(to[4], 0u);
    gfx::copyElements4(to + 4, from, 1);
    EXPECT_EQ(to[4], 1u);
    EXPECT_EQ(to[5], 0u);
}

} // namespace
