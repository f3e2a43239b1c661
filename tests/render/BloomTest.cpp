#include "tests/render/RenderFixture.h"

#include "core/DebugOption.h"
#include "render/Frame.h"
#include "render/Material.h"
#include "render/RenderOptions.h"
#include "render/RenderTarget.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace gfx;

struct SizeCase {
    u32 bufferWidth;
    u32 visibleHeight;
    u16 baseHeight;
};

const SizeCase kSizeCases[] = {{640, 480, 240}, {800, 600, 240}, {1280, 1024, 256}, {1024, 576, 180}};

class BloomBase : public testing::TestWithParam<SizeCase> {};

TEST_P(BloomBase, HeightFollowsTheVisibleShapeAt320Wide)
{
    DisplaySettings settings;
    settings.bufferWidth = GetParam().bufferWidth;
    settings.visibleHeight = GetParam().visibleHeight;
    EXPECT_EQ(bloomBaseHeight(settings), GetParam().baseHeight);
}

INSTANTIATE_TEST_SUITE_P(Displays, BloomBase, testing::ValuesIn(kSizeCases));

// The renderer with the glow chain, drawing one frame.
class BloomTest : public RenderTest {
protected:
    DisplaySettings startSettings() override
    {
        DisplaySettings settings = RenderTest::startSettings();
        settings.setAppFlag(kAppFlagDownsampleChain, true);
        return settings;
    }
    void SetUp() override
    {
        RenderTest::SetUp();
        beginFrame();
        setViewport(0, 0, 640, 480);
    }
    void TearDown() override
    {
        g_optionBloomShowSurface->value = 0;
        g_optionBloomShowSurfaceNumber->value = 0;
        g_glowCapture = false;
        endFrame();
        setGlowParams(0, 1, 1);
        RenderTest::TearDown();
    }
    // The whole frame of one colour and glow alpha.
    void fillFrame(f32 grey, f32 alpha)
    {
        const f32 colour[4] = {grey, grey, grey, alpha};
        gfx::clear(colour, 1);
    }
    // Screen pixels count y from the bottom, the read-back from the top.
    u32 screenPixel(int x, int y) { return targetPixel(x, 479 - y); }
};

TEST_F(BloomTest, GlowParamsStoreTheModeAndTheStrength)
{
    setGlowParams(2, 0.25f, 0.75f);
    EXPECT_TRUE(g_glowEnabled);
    EXPECT_EQ(g_glowMode, 2);
    EXPECT_EQ(g_glowStrength, 0.75f); // the third value
    clearGlow();
    EXPECT_FALSE(g_glowEnabled);
    EXPECT_EQ(g_glowMode, 2);
    setGlowParams(3, 0.0f, 1.0f);
    EXPECT_FALSE(g_glowEnabled);
    EXPECT_EQ(g_glowMode, 3);
    setGlowParams(1, 0.0f, 1.0f);
    g_device->beginScene();
    EXPECT_FALSE(g_glowEnabled);
}

TEST_F(BloomTest, CaptureSetsTheBaseGlowIntoAlphaOnly)
{
    fillFrame(0.4f, 1.0f);
    setGlowParams(1, 0.0f, 0.5f);
    ASSERT_TRUE(beginGlowCapture());
    EXPECT_TRUE(g_glowCapture);
    // Alpha strength x 0.5 = 0.25 everywhere, colour kept.
    EXPECT_TRUE(colourNear(screenPixel(10, 10), 0x40666666));
    EXPECT_TRUE(colourNear(screenPixel(600, 400), 0x40666666));
}

TEST_F(BloomTest, CaptureAndBloomNeedABloomStyle)
{
    for (s32 mode : {0, 3, -1}) {
        fillFrame(0.4f, 1.0f);
        setGlowParams(mode, 0.0f, 1.0f);
        EXPECT_FALSE(beginGlowCapture()) << mode;
        EXPECT_FALSE(g_glowCapture);
        runBloomPass(); // leaves the frame as it was
        EXPECT_TRUE(colourNear(screenPixel(320, 240), 0xFF666666)) << mode;
    }
}

// A uniform frame stays uniform down and up the chain, so every level holds the bright pass
// L = C a - T, and the composite is computable by hand: after the upsample chain level 0 holds
// L (f1 + .. + f(N-1) + c(N-1)), and the frame becomes 2 C a + level 0, doubled in mode 1.
struct Channels {
    f32 r, g, b;
};

struct UniformCase {
    const char* name;
    s32 mode;
    f32 grey;
    f32 strength; // the capture's alpha is strength x 0.5
    Channels expected;
};

// Mode 2, C = 0.4, a = 0.5: L = 0.2, and the factor bytes of rows 1 to 4 and row 4's colour.
constexpr f32 kL = 0.2f;
const UniformCase kUniformCases[] = {
    {"Mode2Blooms",
     2,
     0.4f,
     1.0f,
     {0.4f + kL * ((0x48 + 0x80 + 0x6A + 0x72) / 255.0f + 0.578125f),
      0.4f + kL*((0x40 + 0x7C + 0x8A + 0x68) / 255.0f + 0.3203125f),
      0.4f + kL*((0x30 + 0x5E + 0x82 + 0x83) / 255.0f + 0.484375f)}},
    // C a = 0.2 is below the threshold 0.25: nothing blooms, and the frame is 2 x 2 x 0.4 x 0.5.
    {"Mode1BelowThreshold", 1, 0.4f, 1.0f, {0.8f, 0.8f, 0.8f}},
    // a = 1, L = 0.55: past white everywhere.
    {"Mode1Saturates", 1, 0.8f, 2.0f, {1.0f, 1.0f, 1.0f}},
};

class BloomUniform : public BloomTest, public testing::WithParamInterface<UniformCase> {};

u32 pixelOf(const Channels& c)
{
    auto byte = [](f32 v) { return u32(std::clamp(v * 255.0f + 0.5f, 0.0f, 255.0f)); };
    return byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

TEST_P(BloomUniform, CompositeMatchesTheChainArithmetic)
{
    const UniformCase& c = GetParam();
    fillFrame(c.grey, 1.0f);
    setGlowParams(c.mode, 0.0f, c.strength);
    ASSERT_TRUE(beginGlowCapture());
    runBloomPass();
    EXPECT_FALSE(g_glowCapture);
    const u32 alpha = u32(std::min(c.strength * 0.5f, 1.0f) * 255.0f + 0.5f) << 24; // alpha is kept
    const u32 want = pixelOf(c.expected) | alpha;
    EXPECT_TRUE(colourNear(screenPixel(320, 240), want, 6));
    EXPECT_TRUE(colourNear(screenPixel(3, 3), want, 6));
    EXPECT_TRUE(colourNear(screenPixel(636, 476), want, 6));
}

INSTANTIATE_TEST_SUITE_P(Frames, BloomUniform, testing::ValuesIn(kUniformCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BloomTest, GlowSpreadsAroundABrightSpot)
{
    fillFrame(0.0f, 0.0f);
    drawColouredQuad(300, 220, 40, 40, 0xFFFFFFFF); // white, full glow
    setGlowParams(2, 0.0f, 1.0f);
    runBloomPass();
    const u32 inside = screenPixel(320, 240) & 0xFF;
    const u32 near = screenPixel(345, 240) & 0xFF;
    const u32 far = screenPixel(600, 240) & 0xFF;
    EXPECT_EQ(inside, 255u);
    EXPECT_GT(near, 4u); // the halo, five pixels out
    EXPECT_LT(near, 255u);
    EXPECT_LE(far, 1u);
}

TEST_F(BloomTest, ChainTexturesAndTheFrameCopyLastOnlyThePass)
{
    fillFrame(0.4f, 1.0f);
    setGlowParams(2, 0.0f, 1.0f);
    ASSERT_TRUE(beginGlowCapture());
    runBloomPass();
    ASSERT_NE(g_bloomFrameCopy, nullptr);
    EXPECT_EQ(g_bloomFrameCopy->width, g_frameRenderTarget->width);
    EXPECT_EQ(g_bloomFrameCopy->height, g_frameRenderTarget->height);
    EXPECT_FALSE(g_bloomFrameCopy->hasSet());
    for (TextureRecord* level : g_downsampleChain)
        EXPECT_FALSE(level->hasSet());
}

TEST_F(BloomTest, ShowSurfaceStretchesOneLevelOverTheFrame)
{
    // A uniform frame in mode 2: level 4 holds L = 0.2; level 2 after the way up holds
    // L (f3 + f4 + c4). Either replaces the frame; the composite would be brighter.
    const Channels level2 = {kL * ((0x6A + 0x72) / 255.0f + 0.578125f),
                             kL * ((0x8A + 0x68) / 255.0f + 0.3203125f),
                             kL * ((0x82 + 0x83) / 255.0f + 0.484375f)};
    const struct {
        s32 shown;
        Channels expected;
    } rows[] = {{2, level2}, {4, {kL, kL, kL}}, {5, {kL, kL, kL}}}; // 5 is not drawn in mode 2: 4 is shown
    setGlowParams(2, 0.0f, 1.0f);
    g_optionBloomShowSurface->value = 1;
    for (const auto& row : rows) {
        g_optionBloomShowSurfaceNumber->value = row.shown;
        fillFrame(0.4f, 1.0f);
        ASSERT_TRUE(beginGlowCapture());
        runBloomPass();
        EXPECT_TRUE(colourNear(screenPixel(320, 240) | 0xFF000000, pixelOf(row.expected) | 0xFF000000, 3))
            << row.shown;
        EXPECT_TRUE(colourNear(screenPixel(2, 470) | 0xFF000000, pixelOf(row.expected) | 0xFF000000, 3))
            << row.shown;
    }
}

TEST_F(BloomTest, TheBloomPassRestoresProjectionAndCamera)
{
    setPerspective(60, 45, 1.333f, 1, 1000);
    const Quat turned = {0, 0, 0.6f, 0.8f};
    setCamera(turned, {1, 2, 3});
    const Matrix44 projection = g_frame.projection;
    const Matrix44 view = g_frame.view;
    fillFrame(0.4f, 1.0f);
    setGlowParams(1, 0.0f, 1.0f);
    ASSERT_TRUE(beginGlowCapture());
    runBloomPass();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            EXPECT_FLOAT_EQ(g_frame.projection.m[r][c], projection.m[r][c]);
            EXPECT_NEAR(g_frame.view.m[r][c], view.m[r][c], 1e-5f);
        }
    EXPECT_EQ(g_frame.camera.m[3][2], 3.0f);
}

} // namespace
