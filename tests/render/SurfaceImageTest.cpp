/*
 * Checks the packed image block that SurfaceImage builds: one allocation holding a 24-byte header,
 * a table of 4-byte offsets, the pixels and an optional palette. Each layout test calls create on
 * an owner, then reads the block back through image, palette or readRect and compares it with
 * sizes worked out by hand. The copy tests fill a source with marker values and look for them in
 * the destination. Blocks are built in the test itself, so no test depends on another having run.
 */
#include "render/SurfaceImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace gfx;

TEST(SurfaceImageTest, FormatBitsAndHelpers)
{
    const struct {
        u8 code;
        u32 bits;
    } table[] = {{1, 4},   {20, 4},  {15, 4},  {3, 8},  {12, 8},  {5, 16},
                 {11, 16}, {10, 32}, {19, 32}, {0, 32}, {22, 32}, {40, 32}};
    // The code is cast to int for the failure message because a u8 would be printed as a
    // character.
    for (const auto& row : table)
        EXPECT_EQ(imageFormatBits(row.code), row.bits) << int(row.code);
    EXPECT_EQ(imageBytes(4, 4), 2u);
    // Three 4-bit pixels are 12 bits, which round up to 2 whole bytes.
    EXPECT_EQ(imageBytes(3, 4), 2u);
    EXPECT_EQ(alignmentMask(1), ~0u);
    EXPECT_EQ(alignmentMask(4), ~3u);
    // 6 is not a power of two, and the mask is that of 4, the next power below it.
    EXPECT_EQ(alignmentMask(6), ~3u);
    EXPECT_EQ(alignUp(5, 4), 8u);
    EXPECT_EQ(alignUp(8, 4), 8u);
    EXPECT_EQ(paletteEntrySize(2), 2u);
    EXPECT_EQ(paletteEntrySize(3), 4u);
}

// The level count follows the larger side: 256 halves to 1 in eight steps, giving 9 levels. The
// height is not held at 1, so it runs 64, 32, 16, 8, 4, 2, 1, 0, 0.
TEST(SurfaceImageTest, MipChainSizeCountsLevelsHalvedWithoutLowerBound)
{
    SurfaceImageOwner owner;
    SurfaceImage::create(owner, 256, 64, kImageArgb, kPaletteNone, kImageMakeMips, 1, 1);
    ASSERT_NE(owner.block, nullptr);
    EXPECT_EQ(owner.block->mipCount, 9);
    EXPECT_TRUE(owner.generateMips);
    EXPECT_FALSE(owner.needsConversion); // code 19 is taken as it is
    const u32 pixels = 256 * 64 + 128 * 32 + 64 * 16 + 32 * 8 + 16 * 4 + 8 * 2 + 4 * 1;
    // Nine levels need nine 4-byte offsets, 36 bytes. With the 24-byte header that puts the first
    // pixel at byte 60, as checked below.
    EXPECT_EQ(owner.size, 24u + 36u + 4u * pixels);
    EXPECT_EQ(owner.block->one, 1u);
    EXPECT_TRUE(owner.block->palette.isNone());
    // Levels lie one after another; the last two take no bytes.
    const u8* level0 = SurfaceImage::image(*owner.block, 0, 0, 0);
    EXPECT_EQ(level0, reinterpret_cast<u8*>(owner.block) + 60);
    EXPECT_EQ(SurfaceImage::image(*owner.block, 0, 0, 1), level0 + 256 * 64 * 4);
    EXPECT_EQ(SurfaceImage::image(*owner.block, 0, 0, 8), SurfaceImage::image(*owner.block, 0, 0, 7));
    // Valid levels are 0 to 8, so an index equal to mipCount gives null rather than an address
    // past the chain.
    EXPECT_EQ(SurfaceImage::image(*owner.block, 0, 0, 9), nullptr);
}

TEST(SurfaceImageTest, BlockFormatAndPalettizedLayout)
{
    SurfaceImageOwner blocks;
    SurfaceImage::create(blocks, 4, 4, kImageBlock4x4, kPaletteNone, 0, 2, 1);
    // Two images need two offsets, and a 4 x 4 image in this format is a single 8-byte element.
    EXPECT_EQ(blocks.size, 24u + 8u + 2u * 8u);

    SurfaceImageOwner indexed;
    SurfaceImage::create(indexed, 3, 1, 13, 3, 0, 1, 1); // 4 bits: 2 bytes of pixels
    EXPECT_TRUE(indexed.needsConversion);
    // The pixels end at byte 30 and the palette record is aligned up to 32. The 12 bytes cover the
    // 8-byte record plus 4 spare for that alignment: 2 are used as padding, and 2 remain after the
    // 256 four-byte entries end at 1064.
    EXPECT_EQ(indexed.size, 24u + 4u + 2u + 12u + 1024u);
    const PaletteRecord* record = SurfaceImage::palette(*indexed.block);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(reinterpret_cast<const u8*>(record) - reinterpret_cast<const u8*>(indexed.block), 32);
    EXPECT_EQ(record->format, 3);
    EXPECT_EQ(record->entries.get(), reinterpret_cast<const u8*>(record) + 8);

    SurfaceImageOwner viaAccessor;
    SurfaceImage::create(viaAccessor, 4, 4, 10, kPaletteNone, kImageViaAccessor, 1, 1);
    EXPECT_FALSE(viaAccessor.needsConversion);
}

TEST(SurfaceImageTest, PaletteLookupByFormat)
{
    SurfaceImageOwner owner;
    SurfaceImage::create(owner, 2, 2, 3, 3, 0, 1, 1);
    // The const is cast away so the test can fill the entries and later change the format in
    // place. The storage stays the same, so each lookup below reads the same bytes in a different
    // way.
    auto* record = const_cast<PaletteRecord*>(SurfaceImage::palette(*owner.block));
    auto* entries = reinterpret_cast<u32*>(record->entries.get());
    for (u32 i = 0; i < 256; ++i)
        entries[i] = 0x1000 + i;
    EXPECT_EQ(Palette::lookup(*record, 0x08), 0x1010u); // bits 3 and 4 exchanged
    EXPECT_EQ(Palette::lookup(*record, 0x10), 0x1008u);
    // Bits 3 and 4 of 0x07 are both clear, so the exchange leaves this index alone.
    EXPECT_EQ(Palette::lookup(*record, 0x07), 0x1007u);
    record->format = 4;
    EXPECT_EQ(Palette::lookup(*record, 0x08), 0x1008u);
    record->format = 1;
    EXPECT_EQ(Palette::lookup(*record, 0), 0x1000u); // 16-bit entries: the halves of the words
    // Half 2 is the low half of word 1 on a little-endian machine, and word 1 holds 0x1001.
    EXPECT_EQ(Palette::lookup(*record, 2), 0x1001u);
    record->format = 2;
    EXPECT_EQ(Palette::lookup(*record, 5), 0u);
    record->format = 9;
    EXPECT_EQ(Palette::lookup(*record, 5), 0u);
    PaletteRecord empty = {};
    // An offset of kNone marks a record without entries, and lookup must then return 0 instead of
    // following it.
    empty.entries.offset = RelPtr<u8>::kNone;
    empty.format = 4;
    EXPECT_EQ(Palette::lookup(empty, 5), 0u);
}

TEST(SurfaceImageTest, CopyKeepsToTheSmallerMipChain)
{
    SurfaceImageOwner source, dest;
    SurfaceImage::create(source, 8, 8, kImageArgb, kPaletteNone, 0, 1, 1);
    // A three-level source: made with mips on a 4 x 4 image has 3 levels.
    SurfaceImage::create(source, 4, 4, kImageArgb, kPaletteNone, kImageMakeMips, 1, 1);
    ASSERT_EQ(source.block->mipCount, 3);
    // Level l has 16 >> 2l pixels of 4 bytes, so the fills are 64, 16 and 4 bytes long, with a
    // different value for each level.
    for (u32 l = 0; l < 3; ++l)
        std::memset(SurfaceImage::image(*source.block, 0, 0, l), int(0x40 + l), (16u >> (2 * l)) * 4);
    SurfaceImage::create(dest, 4, 4, kImageArgb, kPaletteNone, 0, 1, 1);
    SurfaceImage::copyFrom(dest, *source.block, 0);
    EXPECT_FALSE(dest.generateMips);
    // Byte 63 is the last of the 64 in level 0, so the whole level must have been copied. The
    // destination has no further levels to take.
    EXPECT_EQ(SurfaceImage::image(*dest.block, 0, 0, 0)[63], 0x40);
    // With kImageNoImages the flag comes back set, whereas the full copy before it left it clear.
    SurfaceImage::copyFrom(dest, *source.block, kImageNoImages);
    EXPECT_TRUE(dest.generateMips);

    SurfaceImageOwner like;
    SurfaceImage::createLike(like, *source.block, 0);
    EXPECT_EQ(like.block->mipCount, 3);
    EXPECT_FALSE(like.generateMips);
    EXPECT_EQ(SurfaceImage::image(*like.block, 0, 0, 2)[3], 0x42);
    SurfaceImage::createLike(like, *source.block, kImageNoMips);
    EXPECT_EQ(like.block->mipCount, 1);
}

TEST(SurfaceImageTest, CopyNeverReadsPastTheSmallerImage)
{
    // A 4-bit source copied into a 32-bit block of the same size: only the source's bytes move.
    SurfaceImageOwner source, dest;
    SurfaceImage::create(source, 4, 4, 1, kPaletteNone, 0, 1, 1);
    std::memset(SurfaceImage::image(*source.block, 0, 0, 0), 0x77, 8);
    SurfaceImage::createLike(dest, *source.block, 0, kImageArgb);
    const u8* pixels = SurfaceImage::image(*dest.block, 0, 0, 0);
    EXPECT_EQ(pixels[7], 0x77);
    // The 4-bit source holds 8 bytes and the new block 64. The pixels are not converted, and the
    // bytes beyond the copied part are zero.
    EXPECT_EQ(pixels[8], 0);
    // More frames in the source than in the destination: the extra frames are not copied.
    SurfaceImageOwner frames;
    SurfaceImage::create(frames, 2, 2, kImageArgb, kPaletteNone, 0, 3, 1);
    SurfaceImage::create(dest, 2, 2, kImageArgb, kPaletteNone, 0, 1, 1);
    SurfaceImage::copyFrom(dest, *frames.block, 0);
    EXPECT_EQ(dest.block->frameCount, 1);
}

TEST(SurfaceImageTest, PalettesCopyByTheDestinationEntrySize)
{
    SurfaceImageOwner source, dest;
    SurfaceImage::create(source, 2, 2, 3, 4, 0, 1, 1);
    auto* from = const_cast<PaletteRecord*>(SurfaceImage::palette(*source.block));
    from->unknown = 0x1234;
    // Entry 255 occupies the last 4 of the table's 1024 bytes, so finding it in the destination
    // shows that the copy reached the end.
    reinterpret_cast<u32*>(from->entries.get())[255] = 0xCAFEF00D;
    SurfaceImage::create(dest, 2, 2, 3, 4, 0, 1, 1);
    SurfaceImage::copyFrom(dest, *source.block, 0);
    const PaletteRecord* to = SurfaceImage::palette(*dest.block);
    EXPECT_EQ(to->unknown, 0x1234);
    EXPECT_EQ(Palette::lookup(*to, 255), 0xCAFEF00Du);
    // An unpalettized source leaves the palette alone.
    SurfaceImageOwner plain;
    SurfaceImage::create(plain, 2, 2, kImageArgb, kPaletteNone, 0, 1, 1);
    SurfaceImage::copyFrom(dest, *plain.block, 0);
    // The pointer taken before this copy is still used, which relies on copyFrom filling the
    // existing block and not replacing it.
    EXPECT_EQ(Palette::lookup(*to, 255), 0xCAFEF00Du);
}

TEST(SurfaceImageTest, RectanglesThroughTheAccessor)
{
    SurfaceImageOwner owner;
    SurfaceImage::create(owner, 8, 4, kImageArgb, kPaletteNone, 0, 1, 1);
    std::vector<u32> buffer(8 * 4);
    for (u32 i = 0; i < buffer.size(); ++i)
        buffer[i] = i;
    ASSERT_TRUE(
        SurfaceImage::writeRect(*owner.block, 0, 0, 0, nullptr, reinterpret_cast<u8*>(buffer.data()), 8));
    // The fields are x, y, width and height. Row 1 starts at 8 + 2 = 10 and row 2 at 16 + 2 = 18,
    // and the last argument of readRect, 3, is the output row length in pixels.
    const ImageRect rect = {2, 1, 3, 2};
    u32 out[6] = {};
    ASSERT_TRUE(SurfaceImage::readRect(*owner.block, 0, 0, 0, &rect, reinterpret_cast<u8*>(out), 3));
    const u32 expected[6] = {10, 11, 12, 18, 19, 20};
    EXPECT_TRUE(std::equal(out, out + 6, expected));
    // A rectangle reaching past the level is clipped.
    const ImageRect edge = {6, 3, 10, 10};
    u32 clipped[4] = {};
    ASSERT_TRUE(SurfaceImage::readRect(*owner.block, 0, 0, 0, &edge, reinterpret_cast<u8*>(clipped), 2));
    EXPECT_EQ(clipped[0], 30u);
    EXPECT_EQ(clipped[1], 31u);
    EXPECT_EQ(clipped[2], 0u);
    // The block has no image at index 1. The refusal has to come before any write, since a full
    // level is 32 words and the buffer holds 6.
    EXPECT_FALSE(SurfaceImage::readRect(*owner.block, 1, 0, 0, nullptr, reinterpret_cast<u8*>(out), 8));

    // Blocks: an 8 x 8 level is 2 x 2 elements of 8 bytes.
    SurfaceImageOwner dxt;
    SurfaceImage::create(dxt, 8, 8, kImageBlock4x4, kPaletteNone, 0, 1, 1);
    const u64 blocks[4] = {1, 2, 3, 4};
    ASSERT_TRUE(
        SurfaceImage::writeRect(*dxt.block, 0, 0, 0, nullptr, reinterpret_cast<const u8*>(blocks), 8));
    // Rectangles and row lengths are still given in pixels for block formats. Pixel (4, 4) falls
    // in element (1, 1), which is index 1 * 2 + 1 = 3 and holds the value 4.
    const ImageRect second = {4, 4, 4, 4};
    u64 one = 0;
    ASSERT_TRUE(SurfaceImage::readRect(*dxt.block, 0, 0, 0, &second, reinterpret_cast<u8*>(&one), 4));
    EXPECT_EQ(one, 4u);

    SurfaceImageOwner other;
    SurfaceImage::create(other, 4, 4, 10, kPaletteNone, 0, 1, 1);
    // create accepts format 10, but the accessor refuses it and reports false.
    EXPECT_FALSE(SurfaceImage::readRect(*other.block, 0, 0, 0, nullptr, reinterpret_cast<u8*>(out), 4));
}

TEST(SurfaceImageDeathTest, Index8IsRefused)
{
    // EXPECT_EXIT runs the statement in a child process, so the exit with code 3 does not end the
    // test run. The message is matched against the child's stderr.
    EXPECT_EXIT(imageFormatBits(kImageIndex8), testing::ExitedWithCode(3),
                "PC index8 format isn't supported anymore");
    SurfaceImageOwner owner;
    EXPECT_EXIT(SurfaceImage::create(owner, 4, 4, kImageIndex8, kPaletteNone, 0, 1, 1),
                testing::ExitedWithCode(3), "PC index8 format isn't supported anymore");
}
