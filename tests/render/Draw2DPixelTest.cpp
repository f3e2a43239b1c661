#include "tests/render/RenderFixture.h"

#include "platform/gfx/Gpu.h"

#include "render/DebugText.h"
#include "render/Draw2D.h"
#include "render/Frame.h"
#include "render/PrimBatch.h"
#include "render/ProfileOverlay.h"
#include "render/text/Font.h"
#include "tests/support/Fonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr u32 kGrey = 0xFF808080;
constexpr u32 kBlack = 0xFF000000;
constexpr f32 kWhite[4] = {1, 1, 1, 1};
constexpr f32 kRed[4] = {1, 0, 0, 1};
constexpr f32 kBlue[4] = {0, 0, 1, 1};

// The 2D helpers drawn on the 640 x 480 headless target over a grey background, in the overlay
// frame: the screen point (sx, sy) lies in the pixel sx + 320 from the left and 240 - sy from the
// top, rounded down.
class Draw2DTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        gfx::beginFrame();
        gfx::setViewport(0, 0, 640, 480); // the size the 2D helpers read
        clearGrey();
        gfx::setOrtho(-320, 320, -240, 240, 1, -1);
        Matrix44 identity;
        mat44Identity(identity);
        gfx::setWorld(identity);
        gfx::setView(identity);
    }
    void TearDown() override
    {
        PrimBatch::flush();
        gfx::endFrame();
        Font::setDefault(nullptr);
        RenderTest::TearDown();
    }
    void clearGrey()
    {
        PrimBatch::flush();
        const f32 grey[4] = {128.0f / 255.0f, 128.0f / 255.0f, 128.0f / 255.0f, 1.0f};
        gfx::clear(grey, 3);
    }
    // The pixel whose centre is at (sx + 0.5, sy - 0.5) in the overlay frame.
    u32 at(int sx, int sy)
    {
        PrimBatch::flush();
        return targetPixel(320 + sx, 240 - sy);
    }
    // The whole target, rows from the top.
    std::vector<u32> frame()
    {
        PrimBatch::flush();
        std::vector<u32> pixels(640 * 480);
        gpu::Surface* target = nullptr;
        gfx::g_gpuDevice->getRenderTarget(0, &target);
        gfx::g_gpuDevice->readRenderTarget(target, {0, 0, 640, 480}, pixels.data(), 640 * 4);
        target->release();
        return pixels;
    }
};

TEST_F(Draw2DTest, ASpriteCoversItsHalfExtentsAboutItsCentre)
{
    const f32 size[2] = {0.1f, 0.1f};
    drawSprite2D(0, size, nullptr, 0.5f, 0.5f, kRed);
    // x -64..64, y -48..48
    EXPECT_TRUE(colourNear(at(-63, 47), 0xFFFF0000));
    EXPECT_TRUE(colourNear(at(62, -47), 0xFFFF0000));
    EXPECT_EQ(at(-66, 0), kGrey);
    EXPECT_EQ(at(65, 0), kGrey);
    EXPECT_EQ(at(0, 50), kGrey);
    EXPECT_EQ(at(0, -50), kGrey);
}

TEST_F(Draw2DTest, SpriteTexturesMapTheirCornersAsFlagged)
{
    // Texel rows from the first: red, green, then blue, white; texture (0, 0) is the first texel.
    const u32 texels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    makeSmallTexture(textures[0], 2, 2, texels);
    const f32 size[2] = {0.1f, 0.1f};
    struct Case {
        u32 flags;
        u32 lowerLeft, lowerRight, upperLeft;
    } cases[] = {
        {0, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF},
        {kSpriteMirrorX, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF},
        {kSpriteFlipY, 0xFF0000FF, 0xFFFFFFFF, 0xFFFF0000},
    };
    for (const Case& c : cases) {
        drawSprite2D(c.flags, size, &textures[0].record, 0.5f, 0.5f, kWhite);
        // At the texel centres: a quarter of the sprite in from each corner.
        EXPECT_TRUE(colourNear(at(-32, -24), c.lowerLeft, 8)) << c.flags;
        EXPECT_TRUE(colourNear(at(32, -24), c.lowerRight, 8)) << c.flags;
        EXPECT_TRUE(colourNear(at(-32, 24), c.upperLeft, 8)) << c.flags;
    }
}

TEST_F(Draw2DTest, ARotatedSpriteTurnsClockwiseAboutItsCentre)
{
    const f32 size[2] = {0.1f, 0.02f}; // 128 x 19.2 pixels
    const f32 quarter = f32(M_PI / 2);
    drawSpriteRotatedT2D(size, nullptr, 0.5f, 0.5f, quarter, 0, kRed);
    EXPECT_TRUE(colourNear(at(0, 60), 0xFFFF0000));
    EXPECT_EQ(at(60, 0), kGrey);
    const f32 none = 0.0f;
    drawSpriteRotated2D(size, nullptr, 0.5f, 0.5f, none, 0, kBlue);
    EXPECT_TRUE(colourNear(at(60, 0), 0xFF0000FF));
}

TEST_F(Draw2DTest, AWipeSweepsCounterClockwiseFromTheTop)
{
    const f32 size[2] = {0.1f, 0.1f * 640 / 480}; // square: 64 x 64 half extents
    const bool noHands = false;
    drawWipe2D(0.5f, size, 0.5f, 0.5f, nullptr, kRed, kBlue, 0, noHands);
    EXPECT_TRUE(colourNear(at(-30, 20), 0xFFFF0000)); // the left half is swept
    EXPECT_TRUE(colourNear(at(-30, -20), 0xFFFF0000));
    EXPECT_TRUE(colourNear(at(30, 20), 0xFF0000FF));
    EXPECT_TRUE(colourNear(at(30, -20), 0xFF0000FF));
    drawWipe2D(1.0f, size, 0.5f, 0.5f, nullptr, kRed, kBlue, 0, noHands);
    EXPECT_TRUE(colourNear(at(30, 20), 0xFFFF0000)); // all of it
}

TEST_F(Draw2DTest, BarsFillFromTheLeftOrTheTopAndKeepTheirFrame)
{
    const f32 size[2] = {0.5f, 0.25f};      // 320 x 120 pixels
    const f32 position[2] = {0.25f, 0.75f}; // lower left at (-160, -120)
    const bool no = false, yes = true;
    drawSolidBar2D(size, position, kRed, 0.5f, no, no);
    EXPECT_TRUE(colourNear(at(-150, -100), 0xFFFF0000));
    EXPECT_TRUE(colourNear(at(-2, -10), 0xFFFF0000));
    EXPECT_EQ(at(2, -10), kGrey);
    clearGrey();
    drawSolidBar2D(size, position, kBlue, 0.25f, yes, no);
    EXPECT_TRUE(colourNear(at(100, -5), 0xFF0000FF)); // top quarter: y -30..0
    EXPECT_EQ(at(100, -40), kGrey);
    clearGrey();
    drawSolidBar2D(size, position, kRed, 0.0f, no, yes);
    EXPECT_TRUE(at(-161, -60) == kBlack || at(-160, -60) == kBlack); // the frame's left edge
    EXPECT_TRUE(at(160, -60) == kBlack || at(159, -60) == kBlack);   // and its right edge
    EXPECT_EQ(at(-150, -60), kGrey);                                 // and no fill
}

TEST_F(Draw2DTest, TextIsPlacedByItsAlignmentAndDrawnTheRightWayUp)
{
    FontResource font(blockFont());
    const u32 none = 0, centre = kTextCentre, both = kTextCentre | kTextRight, right = kTextRight;
    drawText2D(font.font(), "II", 0.5f, 0.5f, kRed, 1.0f, none);
    EXPECT_TRUE(colourNear(at(2, 4), 0xFFFF0000)); // upper half of the glyph: x 1..5, y 2..5
    EXPECT_EQ(at(2, 0), kGrey);                    // lower half: transparent
    EXPECT_TRUE(colourNear(at(12, 4), 0xFFFF0000));
    EXPECT_EQ(at(6, 4), kGrey);
    for (const auto& [flags, shift] : {std::pair{centre, -10}, std::pair{both, -10}, std::pair{right, -20}}) {
        const f32 y = 0.25f; // screen y 120
        drawText2D(font.font(), "II", 0.5f, y, kBlue, 1.0f, flags);
        EXPECT_TRUE(colourNear(at(shift + 2, 124), 0xFF0000FF)) << flags;
        EXPECT_EQ(at(shift, 124), kGrey) << flags;
    }
    EXPECT_EQ(getTextWidth2D(font.font(), "II", 2.5f), 50.0f);
    EXPECT_EQ(getTextWidth2D(font.font(), nullptr, 2.5f), 0.0f);
}

TEST_F(Draw2DTest, ShadowAndOutlineDrawBlackCopiesFirst)
{
    FontResource font(blockFont());
    const u32 shadow = kTextShadow, outline = kTextOutline, both = kTextShadow | kTextOutline;
    drawText2D(font.font(), "I", 0.25f, 0.5f, kRed, 1.0f, shadow); // pen at (-160, 0)
    EXPECT_EQ(at(-160 + 5, 4), kBlack);                            // one right
    EXPECT_EQ(at(-160 + 3, 2), kBlack);                            // one down
    EXPECT_EQ(at(-160 + 0, 4), kGrey);                             // nothing to the left
    EXPECT_TRUE(colourNear(at(-160 + 3, 4), 0xFFFF0000));
    drawText2D(font.font(), "I", 0.5f, 0.5f, kRed, 1.0f, outline); // pen at (0, 0)
    EXPECT_EQ(at(0, 4), kBlack);
    EXPECT_EQ(at(5, 4), kBlack);
    EXPECT_EQ(at(3, 6), kBlack);
    EXPECT_EQ(at(3, 2), kBlack);
    EXPECT_EQ(at(6, 2), kGrey);                                  // the copies are not diagonal
    drawText2D(font.font(), "I", 0.75f, 0.5f, kRed, 1.0f, both); // pen at (160, 0)
    EXPECT_EQ(at(160 + 5, 4), kBlack);
    EXPECT_EQ(at(160 + 0, 4), kGrey); // no outline on the left
}

TEST_F(Draw2DTest, DebugLabelsAreDrawnAlongTheCameraAxesAtTheirDistanceScale)
{
    FontResource font(blockFont());
    Font::setDefault(font.font());
    // 320 pixels a unit: at the nearest scale (1 / 320) one font unit is one pixel.
    gfx::setOrtho(-1, 1, -0.75f, 0.75f, 1, -1);
    gfx::setCamera(kQuatIdentity, {0, 0, 0});
    Matrix44 world;
    mat44FromTranslation(world, {0.5f, 0, 0});
    gfx::setWorld(world);
    const f32 local[3] = {-0.5f, 0, 0};
    queueDebugText3D(world, local, "I\nI", kRed);
    drawDebugText3D();
    clearDebugText();
    EXPECT_EQ(gfx::g_frame.world(3, 0), 0.0f); // drawn with the identity world matrix
    EXPECT_TRUE(colourNear(at(2, 4), 0xFFFF0000));
    EXPECT_TRUE(colourNear(at(2, 4 - 7), 0xFFFF0000)); // the second line: ascent + descent lower
    EXPECT_EQ(at(12, 4), kGrey);
    EXPECT_EQ(at(2, 0), kGrey);
}

TEST_F(Draw2DTest, TheProfileOverlayWritesOneShadowedRowPerLine)
{
    FontResource font(blockFont());
    Font::setDefault(font.font());
    ProfileOverlay overlay(0.25f, 0.5f, 0.05f); // rows 24 pixels apart from (-160, 0)
    overlay.reportLine("I");
    overlay.reportLine("I");
    EXPECT_EQ(overlay.rowCount(), 2);
    EXPECT_TRUE(colourNear(at(-160 + 2, 4), 0xFFFFFFFF));
    EXPECT_EQ(at(-160 + 5, 4), kBlack); // its shadow
    EXPECT_TRUE(colourNear(at(-160 + 2, 4 - 24), 0xFFFFFFFF));
    EXPECT_EQ(at(-160 + 2, 4 - 12), kGrey);
}

TEST_F(Draw2DTest, RealTextStaysInsideItsMeasuredWidth)
{
    resbuild::FontDescription description;
    std::string error;
    ASSERT_TRUE(resbuild::rasteriseFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 28, {{32, 126}},
                                        description, error))
        << error;
    FontResource font(description);
    Font::setDefault(font.font());
    const char* text = "Brolkhaven";
    const f32 width = getTextWidth2D(nullptr, text, 1.0f);
    drawText2D(nullptr, text, 0.5f, 0.5f, kWhite, 1.0f, kTextCentre);
    const std::vector<u32> pixels = frame();
    int first = 1000, last = -1000, inked = 0;
    for (int row = 0; row < 480; ++row)
        for (int column = 0; column < 640; ++column)
            if (pixels[row * 640 + column] != kGrey) {
                const int sx = column - 320;
                first = std::min(first, sx);
                last = std::max(last, sx);
                ++inked;
            }
    EXPECT_GT(inked, 200);
    EXPECT_GE(first, int(std::floor(-width / 2)) - 1);
    EXPECT_LE(last, int(std::ceil(width / 2)) + 1);
    EXPECT_LT(first, int(-width / 2) + 6);
    EXPECT_GT(last, int(width / 2) - 6);
}

} // namespace
