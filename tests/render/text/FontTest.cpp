/*
 * Follows a bitmap font from its resource bytes to the text drawn with it: decoding UTF-8, finding
 * glyphs, measuring, moving the pen and setting up the 2D frame. Many tests build their resource
 * in memory from one small description with known advances, so that expected widths are plain
 * sums. The frame tests work on the global gfx state and compare it with a frame made through gfx
 * directly. The damage tests spoil one field of a sound resource and expect the checker's exact
 * reason. The later tests go through files, from a resource or a manifest to a loaded group, and
 * clear the cached default font first because it is shared between tests.
 */
#include "render/text/Font.h"

#include "core/ResourceManager.h"
#include "render/Frame.h"
#include "render/Texture.h"
#include "tests/support/CaseNames.h"
#include "tests/support/Fonts.h"
#include "tests/support/ResourceFiles.h"
#include "tests/support/TempDir.h"
#include "tools/resbuild/FontWriter.h"
#include "tools/resbuild/Manifest.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The tests that rasterise need this typeface on the machine; they fail, and are not skipped,
// where the path does not exist.
constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Codes 'A'..'C' and 'E', then 0xE9 and 0x20AC: gaps below, between and above the ranges.
resbuild::FontDescription smallFont()
{
    resbuild::FontDescription description;
    description.lineHeight = 12;
    description.ascent = 9;
    description.descent = 3;
    // The second argument is the advance, and the widths expected below are sums of these: A 10, B
    // 12, C 7, E 5, 0xE9 9 and 0x20AC 11. There is no atlas, so a resource made from this
    // description has no texture.
    description.glyphs = {testGlyph('A', 10), testGlyph('B', 12), testGlyph('C', 7),
                          testGlyph('E', 5),  testGlyph(0xE9, 9), testGlyph(0x20AC, 11)};
    return description;
}

struct Utf8Case {
    const char* bytes;
    int length; // bytes of the text, -1: zero-terminated
    // 0 stands for the end of the text, and the code is then not compared.
    int consumed;
    // Codes have 16 bits. For the four-byte sequence, 0xF0 << 12 loses all its bits in the cast,
    // so the three bytes taken leave (0x1F << 6) | 0x18 = 0x7D8. The lone 0xA9 before 'x' gives
    // 0x240 | 0xF8 = 0x2F8.
    u16 code;
};

// Cut sequences end the text: nothing is read past the terminator or past end.
const Utf8Case kUtf8Cases[] = {
    {"A", -1, 1, 'A'},
    {"\xC3\xA9", -1, 2, 0xE9},
    {"\xE2\x82\xAC", -1, 3, 0x20AC},
    {"\xA9x", -1, 2, u16(((0xA9 & 0x1F) << 6) | ('x' ^ 0x80))}, // a lone continuation byte leads two bytes
    {"\xF0\x9F\x98\x80", -1, 3, u16((0xF0 << 12) | (0x1F << 6) | 0x18)},
    {"", -1, 0, 0},
    {"\xC3", -1, 0, 0},
    {"\xE2\x82", -1, 0, 0},
    {"\xC3\xA9", 1, 0, 0},
    {"\xE2\x82\xAC", 2, 0, 0},
    {"\xE2\x82\xAC", 3, 3, 0x20AC},
    {"AB", 0, 0, 0},
};

class FontUtf8 : public testing::TestWithParam<Utf8Case> {};

TEST_P(FontUtf8, DecodesOneCharacterWithinItsBytes)
{
    const Utf8Case& c = GetParam();
    // A copy in a block of exactly its own bytes, so that the sanitizer sees any read past them.
    const size_t stored = c.length < 0 ? std::strlen(c.bytes) + 1 : size_t(c.length);
    // A zero-terminated case copies its terminator too, a case with a length only that many bytes.
    // {"AB", 0} therefore gives an empty block.
    std::vector<char> text(c.bytes, c.bytes + stored);
    // A null end means zero-terminated text. Without an address of its own, the empty span could
    // have a null end and be read as the other kind.
    text.reserve(1); // an empty span still has an address
    // Taken after the reserve, which may move the block.
    const char* end = c.length < 0 ? nullptr : text.data() + text.size();
    u16 code = 0;
    EXPECT_EQ(utf8Step(text.data(), end, &code), c.consumed);
    if (c.consumed) {
        EXPECT_EQ(code, c.code);
    }
}

INSTANTIATE_TEST_SUITE_P(Sequences, FontUtf8, testing::ValuesIn(kUtf8Cases));

TEST(Font, FindsGlyphsByRangeAndAnswersTheEmptyGlyphOutside)
{
    FontResource block(smallFont());
    // The checker answers null for a sound resource and otherwise the text of its reason.
    ASSERT_EQ(checkFontResource(block.raw(), block.size), nullptr);
    const Font* font = block.font();
    // A range is an unbroken run of codes, so six glyphs make four ranges: the missing D splits E
    // from A to C.
    EXPECT_EQ(font->rangeCount, 4); // A-C, E, 0xE9, 0x20AC
    EXPECT_EQ(Font::findGlyph(font, 'B')->advance, 12);
    EXPECT_EQ(Font::findGlyph(font, 'E')->advance, 5);
    EXPECT_EQ(Font::findGlyph(font, 0x20AC)->advance, 11);
    // One code below the ranges, two next to E, one above the last range, and 0. The comparison is
    // by address: a miss gives the one shared empty glyph and not null, so a caller can read its
    // metrics without a test.
    for (u16 missing : {u16('@'), u16('D'), u16('F'), u16(0x20AD), u16(0)})
        EXPECT_EQ(Font::findGlyph(font, missing), &Font::kEmptyGlyph) << missing;
    EXPECT_EQ(Font::findGlyph(nullptr, 'A'), &Font::kEmptyGlyph);
    EXPECT_EQ(Font::textLineHeight(font), 12);
    EXPECT_EQ(Font::getTexture(font), nullptr);
}

TEST(Font, MeasuresTheAdvancesOfTheDecodedCharacters)
{
    FontResource block(smallFont());
    const Font* font = block.font();
    EXPECT_EQ(Font::getTextWidth("", font), 0.0f);
    EXPECT_EQ(Font::getTextWidth(nullptr, font), 0.0f);
    EXPECT_EQ(Font::getTextWidth("AB", font), 22.0f);
    EXPECT_EQ(Font::getTextWidth("ADB\n", font), 22.0f);                 // gap and control code add 0
    EXPECT_EQ(Font::getTextWidth("A\xC3\xA9\xE2\x82\xAC", font), 30.0f); // 10 + 9 + 11
    EXPECT_EQ(Font::getTextWidth("AB\xE2\x82", font), 22.0f);            // a cut sequence ends the text
    // The literal is split because a hex escape takes every hex digit that follows, and the B
    // would become part of \xA9.
    EXPECT_EQ(Font::getTextWidthN("A\xC3\xA9"
                                  "B",
                                  2, font),
              19.0f); // characters, not bytes
    // A count beyond the text is harmless: measuring ends at the terminator with 10 + 12 = 22.
    EXPECT_EQ(Font::getTextWidthN("AB", 5, font), 22.0f);
    EXPECT_EQ(Font::getTextWidthN("AB", 0, font), 0.0f);
}

TEST(Font, EmptyTextDrawsNothingAndReturnsTheStartPen)
{
    FontResource block(smallFont());
    const TextPen pen = Font::drawText("", {3.0f, 4.0f}, block.font(), 2.0f);
    EXPECT_EQ(pen.x, 3.0f);
    EXPECT_EQ(pen.y, 4.0f);
    const char span[] = "AB";
    // Start and end are the same pointer, so the span is empty although readable characters follow
    // it.
    const Vec3 end = Font::drawTextSpan(span, span, {1.0f, 2.0f, 3.0f}, {1, 0, 0}, {0, 1, 0}, block.font());
    EXPECT_EQ(end.x, 1.0f);
}

TEST(Font, PensAdvanceByTheScaledAdvanceAndKeepTheirHeight)
{
    FontResource block(smallFont());
    const TextPen pen = Font::drawText("AB", {5.0f, 7.0f}, block.font(), 2.0f);
    EXPECT_EQ(pen.x, 5.0f + 2.0f * 22.0f);
    EXPECT_EQ(pen.y, 7.0f);
    const char span[] = "A\xC3\xA9"
                        "B";
    // Four bytes hold three characters, since 0xE9 takes two. The pen moves along the first
    // direction by 0.5 for each unit of advance: 0.5 x 31 = 15.5 in y, with z still at 1.
    const Vec3 end =
        Font::drawTextSpan(span, span + 4, {0.0f, 0.0f, 1.0f}, {0.0f, 0.5f, 0.0f}, {0, 0, 1}, block.font());
    EXPECT_FLOAT_EQ(end.y, 0.5f * (10 + 9 + 12));
    EXPECT_EQ(end.z, 1.0f);
    const Vec3 cut = Font::drawTextSpan(span, span + 2, {}, {1, 0, 0}, {0, 1, 0}, block.font());
    EXPECT_EQ(cut.x, 10.0f); // the cut 0xE9 is not drawn
    const u16 wide[] = {'A', 0x20AC, 'Z'};
    // These are 16-bit codes and need no decoding. Z has no glyph and adds nothing, so the pen
    // ends at 10 + 11 = 21.
    const Vec3 wideEnd = Font::drawTextSpan16(wide, wide + 3, {}, {1, 0, 0}, {0, 1, 0}, block.font());
    EXPECT_EQ(wideEnd.x, 21.0f);
}

TEST(Font, TheTextFrameIsInWholePixelsAboutTheViewportCentre)
{
    // The viewport is global and the text functions read their size from it. The fractions are cut
    // off and not rounded: 641.7 becomes 641.
    gfx::setViewportRect(std::array<f32, 4>{0.0f, 0.0f, 641.7f, 480.2f}.data());
    const TextPen size = Font::getScreenSize();
    EXPECT_EQ(size.x, 641.0f);
    EXPECT_EQ(size.y, 480.0f);
    Font::begin2D();
    // Pixel centres at whole numbers: x = -320 is the left column, x = 319 the right.
    Vec4 left, right;
    transformPoint(left, gfx::g_frame.projection, {-320.5f, -240.5f, 0.0f});
    transformPoint(right, gfx::g_frame.projection, {319.5f, 239.5f, 0.0f});
    EXPECT_NEAR(left.x, -1.0f, 1e-5f);
    EXPECT_NEAR(left.y, -1.0f, 1e-5f);
    EXPECT_NEAR(right.x, 1.0f, 1e-5f);
    EXPECT_NEAR(right.y, 1.0f, 1e-5f);
    Font::setTextTransformAt({2.0f, 3.0f}, 0.25f, -0.5f);
    EXPECT_EQ(gfx::g_frame.world(0, 0), 2.0f);
    EXPECT_EQ(gfx::g_frame.world(1, 1), 3.0f);
    EXPECT_EQ(gfx::g_frame.world(2, 2), 1.0f);
    // The position is given as a fraction of the whole-pixel screen size from the centre: 641 x
    // 0.25 = 160.25 across and 480 x -0.5 = -240 down the y axis.
    EXPECT_FLOAT_EQ(gfx::g_frame.world(3, 0), 641.0f * 0.25f);
    EXPECT_FLOAT_EQ(gfx::g_frame.world(3, 1), -240.0f);
    Font::setTextTransform({1.0f, 1.0f});
    // The form without a position goes back to the centre, so the offset set just before does not
    // stay behind.
    EXPECT_EQ(gfx::g_frame.world(3, 0), 0.0f);
}

// What the 2D frame is when built from nothing at the given viewport size.
gfx::FrameState freshScreen2D(f32 width, f32 height)
{
    const f32 cx = std::floor(width * 0.5f), cy = std::floor(height * 0.5f);
    // The half pixel puts pixel centres at whole coordinates. At a width of 640 the centre is 320
    // and the edges are -320.5 and 319.5.
    gfx::setOrtho(-0.5f - cx, cx - 0.5f, -0.5f - cy, cy - 0.5f, 1.0f, -1.0f);
    gfx::setCamera(kQuatIdentity, {0.0f, 0.0f, 0.0f});
    // Returned by value: the caller keeps a copy that later changes to the global frame do not
    // reach.
    return gfx::g_frame;
}

void expectSameScreen2D(const gfx::FrameState& expected, const char* when)
{
    SCOPED_TRACE(when);
    const gfx::FrameState& frame = gfx::g_frame;
    // Compared byte by byte, with no tolerance, so even 0 and -0 count as different. A 2D begin
    // therefore has to give the same bits as the direct gfx calls. The world matrix is not part of
    // the comparison.
    EXPECT_EQ(std::memcmp(&frame.projection, &expected.projection, sizeof(Matrix44)), 0);
    EXPECT_EQ(std::memcmp(&frame.view, &expected.view, sizeof(Matrix44)), 0);
    EXPECT_EQ(std::memcmp(&frame.camera, &expected.camera, sizeof(Matrix44)), 0);
    EXPECT_EQ(std::memcmp(&frame.cameraOrientation, &expected.cameraOrientation, sizeof(Quat)), 0);
    EXPECT_EQ(frame.viewPlanes.count, gfx::kViewVolumePlanes);
    EXPECT_EQ(frame.worldPlanes.count, gfx::kViewVolumePlanes);
    const std::size_t planeBytes = sizeof(f32) * 4 * gfx::kViewVolumePlanes;
    // Only the planes in use are compared; whatever lies behind them in the array may differ.
    EXPECT_EQ(std::memcmp(frame.viewPlanes.planes, expected.viewPlanes.planes, planeBytes), 0);
    EXPECT_EQ(std::memcmp(frame.worldPlanes.planes, expected.worldPlanes.planes, planeBytes), 0);
}

TEST(Font, TheTwoDimensionalFrameFollowsTheViewportAndUndoesA3DCamera)
{
    // Whole-pixel sizes as the viewport gives them; a repeated size, a change and a change back.
    const std::array<std::array<f32, 2>, 5> sizes = {
        {{640.0f, 480.0f}, {640.4f, 480.9f}, {1280.0f, 719.0f}, {1.0f, 1.0f}, {640.0f, 480.0f}}};
    for (const auto& size : sizes) {
        // Cut to whole pixels as the viewport size is, so 640.4 by 480.9 is the same size as the
        // 640 by 480 before it and tests a repeated size.
        const f32 width = std::trunc(size[0]), height = std::trunc(size[1]);
        // Has to come first, because building the expected frame overwrites the global one. The 3D
        // view set after it makes sure that begin2D, and not this call, produces the frame being
        // checked.
        const gfx::FrameState expected = freshScreen2D(width, height);
        // A 3D view in between, as the scene leaves it.
        gfx::setFrustum(-0.5f, 0.5f, -0.4f, 0.4f, 0.1f, 500.0f);
        gfx::setCamera({0.0f, 0.38f, 0.0f, 0.92f}, {3.0f, -2.0f, 7.5f});
        gfx::setViewportRect(std::array<f32, 4>{0.0f, 0.0f, size[0], size[1]}.data());
        Font::begin2D();
        expectSameScreen2D(expected, "first at this size");
        // Spoils the frame again while the size stays the same, so an unchanged viewport alone
        // must not be taken as a reason to do nothing.
        gfx::setCamera({0.6f, 0.0f, 0.0f, 0.8f}, {-1.0f, 4.0f, 0.0f});
        gfx::setFrustum(-1.0f, 1.0f, -1.0f, 1.0f, 1.0f, 10.0f);
        Font::begin2D();
        expectSameScreen2D(expected, "again at the same size");
    }
}

// Ways of changing the view state between two 2D begins, each through gfx alone. The second begin
// must notice every one of them and put the whole 2D frame back.
struct ViewChangeCase {
    const char* name;
    // A plain function pointer, which is enough because the lambdas in the table capture nothing.
    void (*change)();
};

// The changes come by different routes: matrices set directly, a camera, projections, plane sets,
// and planes written through the pointer that the getters return. The last kind calls no setter,
// so a mark left by the setters alone would not reveal it.
const ViewChangeCase kViewChangeCases[] = {
    {"projection",
     [] {
         gfx::setProjection({{{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}});
     }},
    {"view",
     [] {
         gfx::setView({{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {5, 0, 0, 1}}});
     }},
    {"camera",
     [] {
         gfx::setCamera({0.0f, 0.0f, 0.6f, 0.8f}, {1.0f, 2.0f, 3.0f});
     }},
    {"ortho", [] { gfx::setOrtho(-10.0f, 10.0f, -5.0f, 5.0f, 2.0f, -2.0f); }},
    {"frustum", [] { gfx::setFrustum(-0.5f, 0.5f, -0.4f, 0.4f, 0.1f, 500.0f); }},
    {"view planes set",
     [] {
         gfx::PlaneSet planes = {};
         planes.planes[2][3] = 99.0f;
         // With the full count in place, only the plane values tell this set from the 2D one. The
         // world set below uses a count of 2 and so also differs in its number of planes.
         planes.count = gfx::kViewVolumePlanes;
         gfx::setViewPlanes(planes);
     }},
    {"world planes set",
     [] {
         gfx::PlaneSet planes = {};
         planes.count = 2;
         gfx::setWorldPlanes(planes);
     }},
    {"view planes written", [] { gfx::getViewPlanes()->planes[0][3] = -7.0f; }},
    {"world planes written", [] { gfx::getWorldPlanes()->planes[5][0] = 0.5f; }},
};

class FontViewChange : public testing::TestWithParam<ViewChangeCase> {};

TEST_P(FontViewChange, TheNextTwoDimensionalBeginPutsTheFrameBack)
{
    const gfx::FrameState expected = freshScreen2D(800.0f, 600.0f);
    gfx::setViewportRect(std::array<f32, 4>{0.0f, 0.0f, 800.0f, 600.0f}.data());
    Font::begin2D();
    // The second begin also makes sure that the change below meets a frame already set up for 2D.
    Font::begin2D(); // nothing between: the frame stays as it is
    expectSameScreen2D(expected, "begun twice");
    GetParam().change();
    Font::begin2D();
    expectSameScreen2D(expected, "after the change");
}

INSTANTIATE_TEST_SUITE_P(Changes, FontViewChange, testing::ValuesIn(kViewChangeCases),
                         caseNameOf<ViewChangeCase>);

struct DamageCase {
    const char* name;
    // The header takes the first 32 bytes, with the range count at 24 and the offset of the ranges
    // at 28. For this font the range records follow at 32, 12 bytes each: the first code, the
    // glyph count at +4 and the glyph offset at +8. 32 + 12 is thus the first code of the second
    // range, where 'A' replaces 'E'.
    u32 field; // byte offset in the resource
    s32 value;
    // Compared as a whole, so a reworded message in the checker has to be changed here too.
    const char* reason;
};

const DamageCase kDamageCases[] = {
    {"negative ranges", 24, -1, "negative range count"},
    {"too many ranges", 24, 1000, "the range records lie outside the resource"},
    {"ranges far away", 28, 0x100000, "the range records lie outside the resource"},
    {"negative glyphs", 32 + 4, -2, "negative glyph count"},
    {"too many glyphs", 32 + 4, 1000, "glyph records lie outside the resource"},
    {"glyphs behind the start", 32 + 8, -64, "glyph records lie outside the resource"},
    {"descending ranges", 32 + 12, 'A', "the ranges are not in ascending order"},
    {"texture far away", 0, 0x100000, "the texture lies outside the resource"},
    {"ascent past 16 bits", 8, 1852387194, "a line metric lies outside +-32767 font pixels"},
    {"descent past 16 bits below", 12, -40000, "a line metric lies outside +-32767 font pixels"},
    {"line gap past 16 bits", 20, 32768, "a line metric lies outside +-32767 font pixels"},
};

class FontDamage : public testing::TestWithParam<DamageCase> {};

TEST_P(FontDamage, IsRefusedWithItsReason)
{
    resbuild::FontDescription description = smallFont();
    // A 2 by 2 atlas gives the resource a texture, which the small font alone does not have.
    description.atlasWidth = description.atlasHeight = 2;
    description.atlas = {0xFFFFFFFF, 0, 0, 0xFFFFFFFF};
    FontResource block(description);
    // The resource is sound before the damage, so the reason found later can only come from the
    // four bytes changed.
    ASSERT_EQ(checkFontResource(block.raw(), block.size), nullptr);
    u32 kept;
    std::memcpy(&kept, block.raw() + GetParam().field, 4);
    std::memcpy(block.raw() + GetParam().field, &GetParam().value, 4);
    const char* reason = checkFontResource(block.raw(), block.size);
    std::memcpy(block.raw() + GetParam().field, &kept, 4); // whole again for its release
    // Checked only after the bytes are restored: a failed ASSERT returns at once, and the block
    // would otherwise be released while damaged.
    ASSERT_NE(reason, nullptr);
    EXPECT_STREQ(reason, GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(Fields, FontDamage, testing::ValuesIn(kDamageCases), caseNameOf<DamageCase>);

TEST(Font, ATruncatedTextureIsRefused)
{
    resbuild::FontDescription description = smallFont();
    description.atlasWidth = description.atlasHeight = 4;
    description.atlas.assign(16, 0xFFFFFFFF);
    FontResource block(description);
    EXPECT_EQ(checkFontResource(block.raw(), block.size), nullptr);
    // Only the size passed in shrinks; the block itself stays whole and needs no repair. Four
    // bytes less cut off the last of the 16 pixels, and 16 bytes do not even hold the 32-byte
    // header.
    EXPECT_STREQ(checkFontResource(block.raw(), block.size - 4), "the texture lies outside the resource");
    EXPECT_STREQ(checkFontResource(block.raw(), 16), "the resource is smaller than the font header");
}

// The texture's first word is the renderer's pointer to its device textures: a file must hold 0.
TEST(Font, ATextureWhoseSlotIsSetIsRefused)
{
    resbuild::FontDescription description = smallFont();
    description.atlasWidth = description.atlasHeight = 2;
    description.atlas.assign(4, 0xFFFFFFFF);
    FontResource block(description);
    gfx::TextureRecord* texture = Font::getTexture(block.font());
    ASSERT_NE(texture, nullptr);
    texture->textureSet.value = 0x00100000;
    // The reason is kept in a variable so that the slot can be put back before anything is
    // compared.
    const char* reason = checkFontResource(block.raw(), block.size);
    texture->textureSet.value = 0; // whole again for its release
    EXPECT_STREQ(reason, "the texture's texture-set slot is not 0");
}

TEST(Font, TheDefaultFontIsLookedUpByNameUntilFound)
{
    TempDir dir;
    // Forgets a font that an earlier test may have left as the default. The lookup after it finds
    // nothing, and the later one shows that this miss was not final.
    Font::setDefault(nullptr);
    EXPECT_EQ(Font::getDefault(), nullptr);
    resbuild::ResourceFileWriter writer;
    writer.add(kDefaultFontName, makeResourceTag("font"), resbuild::writeFont(smallFont()));
    writer.add("interface/other", makeResourceTag("font"), resbuild::writeFont(smallFont()));
    writeResourceFile("fonts.res", writer);
    ResourceGroup* group = createResourceGroup(1 << 16, 4);
    group->load("fonts.res", false, true);
    const Font* font = Font::getDefault();
    ASSERT_NE(font, nullptr);
    // The name is spelt here in other letter cases and still finds the same font, so names are
    // matched without regard to case.
    EXPECT_EQ(font, ResourceManager::find("INTERFACE/plain regular28", makeResourceTag("font")));
    Font::setDefaultByName("interface/other");
    EXPECT_NE(Font::getDefault(), font);
    Font::setDefaultByName("interface/none");
    // The name that failed is not tried again: the new lookup uses the standard default name and
    // returns the first font.
    EXPECT_EQ(Font::getDefault(), font); // a miss is cached as null and looked up again
    destroyResourceGroup(group);
    EXPECT_EQ(Font::getDefault(), nullptr); // forgotten with its file
}

TEST(FontDeathTest, ADamagedFontEndsItsFileLoad)
{
    TempDir dir;
    resbuild::ResourceData data = resbuild::writeFont(smallFont());
    // Offset 24 is the range count, and all bits set read as -1, the same damage as in the first
    // row of the table above.
    data.setU32(24, 0xFFFFFFFF);
    resbuild::ResourceFileWriter writer;
    writer.add("interface/bad", makeResourceTag("font"), data);
    writeResourceFile("bad.res", writer);
    // The statement runs in a child process, so the exit with code 3 ends the child and not the
    // test program. The message is matched against what the child wrote to its error output.
    EXPECT_EXIT(
        {
            ResourceGroup* group = createResourceGroup(1 << 16, 4);
            group->load("bad.res", false, true);
        },
        testing::ExitedWithCode(3), "load of \"bad.res\" failed: font: negative range count");
}

TEST(FontWriter, RasterisesTheTypefaceIntoGlyphsAndAFittingTexture)
{
    resbuild::FontDescription description;
    std::string error;
    ASSERT_TRUE(resbuild::rasteriseFont(kDejaVuSans, 28, {{32, 126}, {0xE9, 0xE9}, {0x20AC, 0x20AC}},
                                        description, error))
        << error;
    FontResource block(resbuild::writeFont(description));
    ASSERT_EQ(checkFontResource(block.raw(), block.size), nullptr);
    const Font* font = block.font();
    EXPECT_EQ(font->rangeCount, 3);
    EXPECT_GT(font->ascent, 20);
    EXPECT_GT(font->descent, 4);
    EXPECT_EQ(font->lineSpacingMetric + font->lineGap, font->lineHeight);
    const FontGlyph* space = Font::findGlyph(font, ' ');
    // A space has no pixels to draw but still moves the pen.
    EXPECT_EQ(space->width, 0);
    EXPECT_GT(space->advance, 5);
    const FontGlyph* a = Font::findGlyph(font, 'A');
    EXPECT_GT(a->width, 15);
    EXPECT_GT(a->height, 18);
    EXPECT_EQ(a->yOffset, 0); // a capital sits on the baseline
    const FontGlyph* g = Font::findGlyph(font, 'g');
    EXPECT_LT(g->yOffset, 0); // a descender goes below it
    EXPECT_NE(Font::findGlyph(font, 0x20AC), &Font::kEmptyGlyph);
    // 0x7F is the code right after the last one asked for in the first range, 126.
    EXPECT_EQ(Font::findGlyph(font, 0x7F), &Font::kEmptyGlyph);
    // The glyph's texture rectangle spans as many texels as its quad has pixels.
    const gfx::TextureRecord* texture = Font::getTexture(font);
    ASSERT_NE(texture, nullptr);
    EXPECT_NEAR((a->texU1 - a->texU0) * texture->width, a->width, 1e-3);
    // The subtraction is turned round against the one for U, because texV0 is the larger of the
    // two.
    EXPECT_NEAR((a->texV0 - a->texV1) * texture->height, a->height, 1e-3);
    // The width is the bare sum of the advances, with no adjustment between the pair.
    EXPECT_EQ(Font::getTextWidth("AA", font), 2.0f * a->advance);
}

TEST(FontWriter, AnUnreadableTypefaceIsAnError)
{
    resbuild::FontDescription description;
    std::string error;
    EXPECT_FALSE(resbuild::rasteriseFont("/nonexistent/face.ttf", 28, {{32, 126}}, description, error));
    // The message must name the file, so that a failed build tells which typeface was at fault.
    EXPECT_NE(error.find("/nonexistent/face.ttf"), std::string::npos);
}

TEST(FontWriter, AManifestEntryBuildsTheDefaultFontFromTheTypeface)
{
    TempDir dir;
    writeWholeFile(
        "fonts.lua",
        std::string("return { { name = \"interface/Plain Regular28\", type = \"font\", face = \"") +
            kDejaVuSans + "\", size = 28, codes = { { 32, 126 }, { 0xE9, 0xE9 } } } }");
    resbuild::ResourceFileWriter writer;
    std::string error;
    ASSERT_TRUE(resbuild::readManifest("fonts.lua", writer, error)) << error;
    writeResourceFile("fonts.res", writer);
    // Without this, a default cached earlier would be returned and the new file never looked up.
    Font::setDefault(nullptr);
    ResourceGroup* group = createResourceGroup(1 << 20, 4);
    group->load("fonts.res", false, true);
    const Font* font = Font::getDefault();
    ASSERT_NE(font, nullptr);
    // One range for each pair in codes: 32 to 126, and 0xE9 alone.
    EXPECT_EQ(font->rangeCount, 2);
    // Ten letters at size 28 must come to more than 10 pixels each on average; letters without a
    // glyph would add 0.
    EXPECT_GT(Font::getTextWidth("Brolkhaven", font), 100.0f);
    EXPECT_NE(Font::getTexture(font), nullptr);
    destroyResourceGroup(group);

    // The entry has a size but no face, which the manifest reader must refuse with a message and
    // not build a font from.
    writeWholeFile("bad.lua", "return { { name = \"interface/bad\", type = \"font\", size = 28 } }");
    resbuild::ResourceFileWriter bad;
    EXPECT_FALSE(resbuild::readManifest("bad.lua", bad, error));
    EXPECT_NE(error.find("needs a `face` file and a `size` above 0"), std::string::npos) << error;
}

} // namespace
