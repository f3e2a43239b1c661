/*
 * Drives the gpu device, whose calls are carried out through OpenGL, and checks the result mostly
 * by reading pixels back. A typical test sets states, clears the target to a known colour, draws a
 * quad and compares chosen pixels counted from the top-left corner. Device state persists from
 * call to call, so the order of settings, clears and draws matters within a test. Further tests
 * cover buffers, shaders, reset, device loss and reference counts, and the last two ask a headless
 * adapter for its display modes.
 */
#include "tests/platform/GpuFixture.h"

// Has to come before the include: glcorearb.h declares the GL functions themselves only when this
// is defined, and otherwise gives just their pointer types.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using namespace gpu;

// A pixel of what the window shows, 0xAARRGGBB, from its top-left corner.
std::uint32_t windowPixel(int x, int y, int windowHeight)
{
    std::uint32_t colour = 0;
    // Framebuffer 0 is the window's own, as opposed to the back buffer that the fixture's pixel
    // function is used for in the other checks.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL counts rows from the bottom, so the top row 0 of a window 64 high is read as row 63. BGRA
    // with the reversed packed type puts blue in the lowest byte and alpha in the highest.
    glReadPixels(x, windowHeight - 1 - y, 1, 1, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &colour);
    return colour;
}

TEST_F(GpuTest, ClearFillsTheViewportWithTheColourWord)
{
    ASSERT_EQ(device->clear(0, nullptr, CLEAR_TARGET, 0xFFFF8000, 1.0f, 0), GPU_OK);
    EXPECT_EQ(pixel(0, 0), 0xFFFF8000u);
    EXPECT_EQ(pixel(kSize - 1, kSize - 1), 0xFFFF8000u);
}

TEST_F(GpuTest, ClearRectanglesCountFromTheTopLeftAndStayInsideTheViewport)
{
    device->clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    const Viewport viewport = {0, 0, 32, 64, 0.0f, 1.0f};
    device->setViewport(&viewport);
    // The right and bottom edges are exclusive, so the rectangle means x 16 to 47 and y 0 to 7.
    // The viewport ends at x = 32, which leaves 16 to 31 to be filled; the pixels checked sit on
    // both sides of these edges.
    const Rect rect = {16, 0, 48, 8}; // right half falls outside the viewport
    ASSERT_EQ(device->clear(1, &rect, CLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0), GPU_OK);
    EXPECT_EQ(pixel(16, 0), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(31, 7), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(32, 0), 0xFF000000u);
    EXPECT_EQ(pixel(16, 8), 0xFF000000u);
    EXPECT_EQ(pixel(15, 0), 0xFF000000u);
}

TEST_F(GpuTest, ClearIgnoresTheColourWriteMask)
{
    // A mask of 0 blocks all four channels for draws. In GL the mask also applies to clears, so
    // the device has to lift it for the clear and have it in force again for the next draw.
    device->setRenderState(RS_COLORWRITEENABLE, 0);
    device->clear(0, nullptr, CLEAR_TARGET, 0xFF102030, 1.0f, 0);
    EXPECT_EQ(pixel(5, 5), 0xFF102030u);
    // ... while draws honour it.
    drawQuad(0xFFFFFFFF);
    EXPECT_EQ(pixel(5, 5), 0xFF102030u);
    device->setRenderState(RS_COLORWRITEENABLE, 8); // alpha only
    // The clear writes alpha 00 despite the mask. The white quad may then change alpha alone,
    // which turns 0x00102030 into 0xFF102030.
    device->clear(0, nullptr, CLEAR_TARGET, 0x00102030, 1.0f, 0);
    drawQuad(0xFFFFFFFF);
    EXPECT_EQ(pixel(5, 5), 0xFF102030u);
}

TEST_F(GpuTest, DiffuseColourReachesTheTarget)
{
    device->setTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
    device->setTextureStageState(0, TSS_COLORARG1, TA_DIFFUSE);
    device->setTextureStageState(0, TSS_ALPHAOP, TOP_SELECTARG1);
    device->setTextureStageState(0, TSS_ALPHAARG1, TA_DIFFUSE);
    device->clear(0, nullptr, CLEAR_TARGET, 0, 1.0f, 0);
    drawQuad(0xFF20C040);
    EXPECT_TRUE(colourNear(pixel(10, 10), 0xFF20C040, 1));
}

// Makes stage 0 hand on the vertex's diffuse colour for both colour and alpha, so a test can read
// back the colour it drew with. The states last until they are changed or the device is reset,
// after which this has to be called again.
void selectDiffuse(Device* device)
{
    device->setTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
    device->setTextureStageState(0, TSS_COLORARG1, TA_DIFFUSE);
    device->setTextureStageState(0, TSS_ALPHAOP, TOP_SELECTARG1);
    device->setTextureStageState(0, TSS_ALPHAARG1, TA_DIFFUSE);
}

TEST_F(GpuTest, ViewportsCountFromTheTopLeftCorner)
{
    selectDiffuse(device);
    device->clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // Covers x 8 to 23 and y 4 to 35. The quad fills its upper 16 rows, so (23, 19) is the last
    // pixel drawn and (8, 20) the first one below it.
    const Viewport viewport = {8, 4, 16, 32, 0.0f, 1.0f};
    device->setViewport(&viewport);
    drawQuad(0xFFFF0000, 0, 0.5f, -1, 0, 1, 1); // the upper half of the viewport
    EXPECT_EQ(pixel(8, 4), 0xFFFF0000u);
    EXPECT_EQ(pixel(23, 19), 0xFFFF0000u);
    EXPECT_EQ(pixel(8, 20), 0xFF000000u);  // lower half
    EXPECT_EQ(pixel(7, 4), 0xFF000000u);   // left of the viewport
    EXPECT_EQ(pixel(24, 10), 0xFF000000u); // right of it
    EXPECT_EQ(pixel(8, 3), 0xFF000000u);   // above it
}

// The mode names the winding that is dropped, not the one that is kept: CULL_CW removes clockwise
// triangles and leaves counter-clockwise ones.
struct CullCase {
    std::uint32_t mode;
    bool clockwiseDrawn;
    bool counterClockwiseDrawn;
};

class GpuCulling : public GpuTest, public testing::WithParamInterface<CullCase> {};

TEST_P(GpuCulling, DropsTrianglesByTheirWindingOnScreen)
{
    selectDiffuse(device);
    device->setRenderState(RS_CULLMODE, GetParam().mode);
    // Top-left, top-right, bottom-left: clockwise as seen on screen.
    const TestVertex clockwise[3] = {{-1, 1, 0.5f, 0xFFFFFFFF, 0, 0, 0},
                                     {1, 1, 0.5f, 0xFFFFFFFF, 0, 0, 0},
                                     {-1, -1, 0.5f, 0xFFFFFFFF, 0, 0, 0}};
    // Swapping the last two corners reverses the winding but covers the same area, so the one
    // pixel (4, 4) can answer for both triangles.
    const TestVertex counterClockwise[3] = {clockwise[0], clockwise[2], clockwise[1]};
    device->clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    drawTriangle(clockwise);
    EXPECT_EQ(pixel(4, 4) == 0xFFFFFFFFu, GetParam().clockwiseDrawn);
    device->clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    drawTriangle(counterClockwise);
    EXPECT_EQ(pixel(4, 4) == 0xFFFFFFFFu, GetParam().counterClockwiseDrawn);
}

INSTANTIATE_TEST_SUITE_P(Modes, GpuCulling,
                         testing::Values(CullCase{CULL_NONE, true, true}, CullCase{CULL_CW, false, true},
                                         CullCase{CULL_CCW, true, false}));

TEST_F(GpuTest, DepthTestKeepsTheNearerSurfaceAndClearsOfDepthAloneKeepColour)
{
    selectDiffuse(device);
    // Smaller depths are nearer. The blue quad stores 0.25, and the red one at 0.75 then fails the
    // test against it.
    device->setRenderState(RS_ZENABLE, 1);
    device->clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    drawQuad(0xFF0000FF, 0, 0.25f);
    drawQuad(0xFFFF0000, 0, 0.75f); // farther: hidden
    EXPECT_EQ(pixel(10, 10), 0xFF0000FFu);
    // White is passed along but must have no effect, because CLEAR_TARGET is absent. The depth
    // goes back to 1, so the quad at 0.75, hidden before, now passes.
    device->clear(0, nullptr, CLEAR_ZBUFFER, 0xFFFFFFFF, 1.0f, 0);
    EXPECT_EQ(pixel(10, 10), 0xFF0000FFu);
    drawQuad(0xFFFF0000, 0, 0.75f); // the depth is 1 again: drawn
    EXPECT_EQ(pixel(10, 10), 0xFFFF0000u);
}

TEST_F(GpuTest, BlendingMixesWithTheTarget)
{
    selectDiffuse(device);
    device->clear(0, nullptr, CLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    device->setRenderState(RS_ALPHABLENDENABLE, 1);
    device->setRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    device->setRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    drawQuad(0x40FF0000); // a quarter of red over blue
    // Source alpha 0x40 is 64/255, about 0.25. Red becomes 255 x 0.25 = 0x40 and blue 255 x 0.75 =
    // 0xBF. Alpha goes through the same factors, about 16 + 191 = 207, which lies within the
    // tolerance of 2 around 0xD0.
    EXPECT_TRUE(colourNear(pixel(5, 5), 0xD04000BF, 2));
    device->setRenderState(RS_SRCBLEND, BLEND_BLENDFACTOR);
    device->setRenderState(RS_DESTBLEND, BLEND_ZERO);
    // The constant factor scales the white source by 0x80/0xFF in each channel, alpha included,
    // and the zero destination factor removes what was there, so the result is the factor itself.
    device->setRenderState(RS_BLENDFACTOR, 0x80808080);
    drawQuad(0xFFFFFFFF);
    EXPECT_TRUE(colourNear(pixel(5, 5), 0x80808080, 1));
}

TEST_F(GpuTest, AlphaTestDiscardsBelowTheReference)
{
    selectDiffuse(device);
    device->setRenderState(RS_ALPHATESTENABLE, 1);
    device->setRenderState(RS_ALPHAFUNC, CMP_GREATEREQUAL);
    device->setRenderState(RS_ALPHAREF, 128);
    device->clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    drawQuad(0x7FFFFFFF); // 127: discarded
    EXPECT_EQ(pixel(5, 5), 0xFF000000u);
    // Alpha 0x80 is 128, equal to the reference, and passes because the comparison includes
    // equality. Its alpha then reaches the target unchanged.
    drawQuad(0x80FFFFFF);
    EXPECT_EQ(pixel(5, 5), 0x80FFFFFFu);
}

TEST_F(GpuTest, LinearTableFogFollowsDepthWithoutAPerspective)
{
    selectDiffuse(device);
    device->setRenderState(RS_FOGENABLE, 1);
    device->setRenderState(RS_FOGTABLEMODE, FOG_LINEAR);
    const float start = 0.25f, end = 0.75f;
    std::uint32_t bits;
    // The fog distances are floats, but render states are 32-bit words, so the bit pattern is
    // copied. A plain conversion to an integer would turn both 0.25 and 0.75 into 0.
    std::memcpy(&bits, &start, 4);
    device->setRenderState(RS_FOGSTART, bits);
    std::memcpy(&bits, &end, 4);
    device->setRenderState(RS_FOGEND, bits);
    device->setRenderState(RS_FOGCOLOR, 0xFFFFFFFF);
    device->clear(0, nullptr, CLEAR_TARGET, 0, 1.0f, 0);
    // Linear fog keeps (end - depth) / (end - start) of the drawn colour: (0.75 - 0.5) / 0.5 =
    // 0.5, so black under white fog comes out as 0x80 grey. Alpha stays at FF.
    drawQuad(0xFF000000, 0, 0.5f); // halfway: half fog
    EXPECT_TRUE(colourNear(pixel(5, 5), 0xFF808080, 2));
    drawQuad(0xFF000000, 0, 0.1f); // before the start: no fog
    EXPECT_EQ(pixel(5, 5), 0xFF000000u);
    drawQuad(0xFF000000, 0, 0.9f); // beyond the end: all fog
    EXPECT_EQ(pixel(5, 5), 0xFFFFFFFFu);
}

TEST_F(GpuTest, SpecularIsAddedOnlyWhenSwitchedOn)
{
    selectDiffuse(device);
    device->clear(0, nullptr, CLEAR_TARGET, 0, 1.0f, 0);
    // The second colour is the specular one. While the state is off its green is left out; once it
    // is on, 0x400000 and 0x004000 add up to 0x404000.
    drawQuad(0xFF400000, 0xFF004000);
    EXPECT_TRUE(colourNear(pixel(5, 5), 0xFF400000, 1));
    device->setRenderState(RS_SPECULARENABLE, 1);
    drawQuad(0xFF400000, 0xFF004000);
    EXPECT_TRUE(colourNear(pixel(5, 5), 0xFF404000, 1));
}

TEST_F(GpuTest, WorldTransformTakesRowVectorsWithTheTranslationInTheFourthRow)
{
    selectDiffuse(device);
    const float move[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1}; // +1 in x: the right half
    // The quad's x range of -1 to 1 moves to 0 to 2, of which the target shows 0 to 1. Column 10
    // therefore keeps the clear colour and column 40 is white. A matrix taken the other way round
    // would not shift the quad like this.
    device->setTransform(TS_WORLD, move);
    device->clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    drawQuad(0xFFFFFFFF);
    EXPECT_EQ(pixel(10, 10), 0xFF000000u);
    EXPECT_EQ(pixel(40, 10), 0xFFFFFFFFu);
}

TEST_F(GpuTest, TexturesKeepTheirTopRowFirstAndSampleUpright)
{
    // Texel rows: red on top, blue below; sampled with v = 0 at the top of the quad.
    Texture* texture = makeTexture(1, 2, {0xFFFF0000, 0xFF0000FF});
    device->setTexture(0, texture);
    device->setTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
    device->setTextureStageState(0, TSS_ALPHAOP, TOP_SELECTARG1);
    drawQuad(0xFFFFFFFF);
    // Rows 5 and 60 lie well inside the upper and the lower texel, away from the border between
    // them at row 32.
    EXPECT_EQ(pixel(10, 5), 0xFFFF0000u);
    EXPECT_EQ(pixel(10, 60), 0xFF0000FFu);
    texture->release();
}

TEST_F(GpuTest, EachDrawSamplesTheTextureSetForIt)
{
    // The device binds a stage's texture only when it changed; every change must still reach GL,
    // also when a texture is deleted and its GL name handed to the next one.
    Texture* red = makeTexture(1, 1, {0xFFFF0000});
    Texture* green = makeTexture(1, 1, {0xFF00FF00});
    device->setTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
    device->setTextureStageState(0, TSS_ALPHAOP, TOP_SELECTARG1);
    // The order matters: the same texture twice tests the skipped binding, then a change and a
    // change back test that a remembered binding does not go stale. The index printed on failure
    // tells the steps apart.
    const struct {
        Texture* texture;
        std::uint32_t expected;
    } draws[] = {{red, 0xFFFF0000}, {red, 0xFFFF0000}, {green, 0xFF00FF00}, {red, 0xFFFF0000}};
    for (const auto& draw : draws) {
        device->setTexture(0, draw.texture);
        drawQuad(0xFFFFFFFF);
        EXPECT_EQ(pixel(10, 10), draw.expected) << (&draw - draws);
    }
    // Unset before the release, so that the stage no longer refers to red when the test gives it
    // up and its GL name can become free for blue.
    device->setTexture(0, nullptr);
    red->release();
    Texture* blue = makeTexture(1, 1, {0xFF0000FF}); // may well take red's GL name
    device->setTexture(0, blue);
    drawQuad(0xFFFFFFFF);
    EXPECT_EQ(pixel(10, 10), 0xFF0000FFu);
    device->setTexture(0, nullptr);
    blue->release();
    green->release();
}

TEST_F(GpuTest, RenderTargetTexturesHoldWhatWasDrawnTopRowFirst)
{
    selectDiffuse(device);
    Texture* target = nullptr;
    ASSERT_EQ(device->createTexture(16, 16, 1, USAGE_RENDERTARGET, FMT_A8R8G8B8, POOL_DEFAULT, &target),
              GPU_OK);
    Surface* level = nullptr;
    Surface* backBuffer = nullptr;
    // The surfaces fetched here and by getRenderTarget come with references of their own, which
    // the test gives back at the end together with the texture.
    target->getSurfaceLevel(0, &level);
    device->getRenderTarget(0, &backBuffer);
    ASSERT_EQ(device->setRenderTarget(0, level), GPU_OK);
    Viewport viewport;
    device->getViewport(&viewport);
    // Because a change of target resets the viewport to the whole of it, a test that wants a
    // smaller viewport has to set it after the target.
    EXPECT_EQ(viewport.width, 16u); // setting a target takes the viewport to its size
    device->clear(0, nullptr, CLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    drawQuad(0xFFFF0000, 0, 0.5f, -1, 0, 1, 1); // upper half red
    std::vector<std::uint32_t> rows(256);
    // The last argument is the pitch in bytes: 16 pixels of 4 bytes make 64. Element 0 is then the
    // top-left pixel and element 15 * 16 the first of the bottom row.
    device->readRenderTarget(level, {0, 0, 16, 16}, rows.data(), 64);
    EXPECT_EQ(rows[0], 0xFFFF0000u);
    EXPECT_EQ(rows[15 * 16], 0xFF0000FFu);
    // Drawn from, the target shows upright.
    device->setRenderTarget(0, backBuffer);
    // The back buffer is the target again by now. GL leaves the result undefined when a texture is
    // sampled while it is also being drawn into.
    device->setTexture(0, target);
    device->setTextureStageState(0, TSS_COLORARG1, TA_TEXTURE);
    device->setTextureStageState(0, TSS_ALPHAARG1, TA_TEXTURE);
    drawQuad(0xFFFFFFFF);
    EXPECT_EQ(pixel(10, 5), 0xFFFF0000u);
    EXPECT_EQ(pixel(10, 60), 0xFF0000FFu);
    device->setTexture(0, nullptr);
    level->release();
    backBuffer->release();
    target->release();
}

TEST_F(GpuTest, EachDrawReachesTheTargetAndViewportSetForIt)
{
    // The device binds a target, its depth and the viewport only after something changed them:
    // switches, a read-back that makes a framebuffer, a present and a reset, with no read between
    // the draws that could bind them again by the way.
    selectDiffuse(device);
    Texture* textures[2] = {};
    Surface* levels[2] = {};
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(
            device->createTexture(16, 16, 1, USAGE_RENDERTARGET, FMT_A8R8G8B8, POOL_DEFAULT, &textures[i]),
            GPU_OK);
        textures[i]->getSurfaceLevel(0, &levels[i]);
    }
    Surface* backBuffer = nullptr;
    device->getRenderTarget(0, &backBuffer);
    device->clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    drawQuad(0xFFFF0000);
    device->setRenderTarget(0, levels[0]);
    device->clear(0, nullptr, CLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    drawQuad(0xFF00FF00, 0, 0.5f, -1, 0, 1, 1); // its upper half
    device->setRenderTarget(0, backBuffer);
    const Viewport rightHalf = {32, 0, 32, 64, 0.0f, 1.0f};
    // Set after the switch back to the back buffer, which had just stretched the viewport over the
    // whole target.
    device->setViewport(&rightHalf);
    drawQuad(0xFFFFFFFF);
    std::uint32_t unused[4];
    device->readRenderTarget(levels[1], {0, 0, 2, 2}, unused, 8); // its first read makes its framebuffer
    drawQuad(0xFF00FFFF, 0, 0.5f, -1, -1, 1, 0);                  // the lower half of the viewport
    const Viewport lowerLeft = {0, 32, 32, 32, 0.0f, 1.0f};
    device->setViewport(&lowerLeft);
    drawQuad(0xFFFFFF00);
    ASSERT_EQ(device->present(), GPU_OK);
    drawQuad(0xFF0000FF, 0, 0.5f, -1, 0, 0, 1); // the upper left quarter of the viewport
    // The checks wait until here so that no read comes between the draws. Each pixel belongs to
    // one of them: (24, 24) to the first full quad, (56, 10) to the right half, (56, 56) to that
    // half's lower part, (24, 56) to the lower left viewport, and (8, 40) to its upper left
    // quarter, x 0 to 15 and y 32 to 47, drawn after the present.
    EXPECT_EQ(pixel(24, 24), 0xFFFF0000u);
    EXPECT_EQ(pixel(56, 10), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(56, 56), 0xFF00FFFFu);
    EXPECT_EQ(pixel(24, 56), 0xFFFFFF00u);
    EXPECT_EQ(pixel(8, 40), 0xFF0000FFu);
    std::vector<std::uint32_t> texels(256);
    device->readRenderTarget(levels[0], {0, 0, 16, 16}, texels.data(), 64);
    // Row 2 lies in the green upper half and row 14 in the blue that the clear left below.
    EXPECT_EQ(texels[2 * 16 + 8], 0xFF00FF00u);
    EXPECT_EQ(texels[14 * 16 + 8], 0xFF0000FFu);
    // The default-pool textures must be gone before the reset below, which refuses with
    // GPUERR_INVALIDCALL while such resources live.
    for (int i = 0; i < 2; ++i) {
        levels[i]->release();
        textures[i]->release();
    }
    backBuffer->release();
    ASSERT_EQ(device->reset(&params), GPU_OK); // it forgets the states and bindings too
    // The reset put the defaults back, so the declaration, the texture stage and the cull mode are
    // set once more before anything is drawn.
    device->setVertexDeclaration(declaration);
    selectDiffuse(device);
    device->setRenderState(RS_CULLMODE, CULL_NONE);
    device->clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF00FF00, 1.0f, 0);
    drawQuad(0xFFFF0000, 0, 0.5f, -1, -1, 0, 1); // the left half
    EXPECT_EQ(pixel(8, 32), 0xFFFF0000u);
    EXPECT_EQ(pixel(56, 32), 0xFF00FF00u);
}

TEST_F(GpuTest, LockableBackBufferReadsWhatWasDrawn)
{
    device->clear(0, nullptr, CLEAR_TARGET, 0xFF123456, 1.0f, 0);
    Surface* backBuffer = nullptr;
    ASSERT_EQ(device->getBackBuffer(0, &backBuffer), GPU_OK);
    LockedRect locked;
    ASSERT_EQ(backBuffer->lockRect(&locked, nullptr, LOCK_READONLY), GPU_OK);
    EXPECT_EQ(locked.pitch, kSize * 4);
    // The pitch is kSize pixels of 4 bytes, so as 32-bit words row 10 starts at kSize * 10, and
    // the element read is pixel (3, 10).
    EXPECT_EQ(static_cast<std::uint32_t*>(locked.bits)[kSize * 10 + 3], 0xFF123456u);
    backBuffer->unlockRect();
    EXPECT_EQ(device->present(), GPU_OK);
    EXPECT_EQ(pixel(3, 10), 0xFF123456u); // the copy swap keeps the back buffer
    backBuffer->release();
}

// A back buffer of another shape than the window's is shown whole, as large as fits and centred,
// with black bars on the other two sides, its top row at the top.
TEST_F(GpuTest, PresentFitsTheBackBufferIntoTheWindowBetweenBlackBars)
{
    // With a 64 x 64 window, a 32 x 64 back buffer fits at scale 1 and is centred by (64 - 32) / 2
    // = 16 pixels on each side. The other case is the same turned round. Pixels (8, 8) and (56,
    // 56) fall into the bars in both, so one pair of checks serves the two shapes.
    const struct {
        std::uint32_t width, height;
        int topInside[2], bottomInside[2]; // window pixels, from its top-left corner
    } cases[] = {
        {kSize / 2, kSize, {20, 8}, {44, 56}}, // shown at x 16..48: bars left and right
        {kSize, kSize / 2, {8, 20}, {56, 44}}, // shown at y 16..48: bars above and below
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        // A copy, so that the fixture's own params keep their size for later use.
        PresentParams shape = params;
        shape.backBufferWidth = c.width;
        shape.backBufferHeight = c.height;
        ASSERT_EQ(device->reset(&shape), GPU_OK);
        // Red above and blue below make an upside-down picture show: both inner pixels would come
        // out swapped.
        const Rect top = {0, 0, int(c.width), int(c.height / 2)};
        const Rect bottom = {0, int(c.height / 2), int(c.width), int(c.height)};
        device->clear(1, &top, CLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
        device->clear(1, &bottom, CLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
        ASSERT_EQ(device->present(), GPU_OK);
        EXPECT_EQ(windowPixel(c.topInside[0], c.topInside[1], kSize), 0xFFFF0000u);
        EXPECT_EQ(windowPixel(c.bottomInside[0], c.bottomInside[1], kSize), 0xFF0000FFu);
        // Alpha is masked out, since the bars are only required to be black, whatever alpha the
        // window holds.
        EXPECT_EQ(windowPixel(8, 8, kSize) & 0xFFFFFFu, 0u) << "the bar before the picture";
        EXPECT_EQ(windowPixel(56, 56, kSize) & 0xFFFFFFu, 0u) << "the bar after it";
    }
}

TEST_F(GpuTest, TexelFormatsWithoutAlphaOrCompressedReadAsTheirColour)
{
    device->setTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
    device->setTextureStageState(0, TSS_ALPHAOP, TOP_SELECTARG1);
    // The top byte is 00, but the format has no alpha channel, so sampling must give FF there and
    // the target must read 0xFF204060.
    Texture* opaque = makeTexture(1, 1, {0x00204060}, FMT_X8R8G8B8);
    device->setTexture(0, opaque);
    drawQuad(0xFFFFFFFF);
    EXPECT_EQ(pixel(5, 5), 0xFF204060u);
    // One DXT1 block: both end colours pure green (0x07E0), every texel index 0.
    Texture* block = nullptr;
    ASSERT_EQ(device->createTexture(4, 4, 1, 0, FMT_DXT1, POOL_MANAGED, &block), GPU_OK);
    LockedRect locked;
    ASSERT_EQ(block->lockRect(0, &locked, nullptr, LOCK_DISCARD), GPU_OK);
    // For a compressed format the pitch counts a row of blocks, not of texels: the texture is 4
    // texels wide, which is one DXT1 block of 8 bytes.
    EXPECT_EQ(locked.pitch, 8);
    const std::uint8_t bytes[8] = {0xE0, 0x07, 0xE0, 0x07, 0, 0, 0, 0};
    std::memcpy(locked.bits, bytes, 8);
    block->unlockRect(0);
    device->setTexture(0, block);
    drawQuad(0xFFFFFFFF);
    EXPECT_EQ(pixel(5, 5), 0xFF00FF00u);
    device->setTexture(0, nullptr);
    opaque->release();
    block->release();
}

TEST_F(GpuTest, LoadingASurfaceTakesTheSourceRectangleAtItsPitch)
{
    Texture* texture = nullptr;
    ASSERT_EQ(device->createTexture(2, 1, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, &texture), GPU_OK);
    // A 3 x 2 source with a padded pitch of 4 texels; the rectangle takes its second row's right pair.
    const std::uint32_t source[8] = {1, 2, 3, 0, 4, 0xFF00FF00, 0xFFFF0000, 0};
    Surface* level = nullptr;
    texture->getSurfaceLevel(0, &level);
    // Left 1, top 1, right 3, bottom 2, the last two exclusive. At a pitch of 16 bytes the first
    // texel is element 1 * 4 + 1 = 5, so elements 5 and 6 are copied. Taking the width of 3 as the
    // pitch would start at element 4 instead.
    const Rect rect = {1, 1, 3, 2};
    ASSERT_EQ(device->loadSurfaceFromMemory(level, source, FMT_A8R8G8B8, 16, &rect), GPU_OK);
    LockedRect locked;
    ASSERT_EQ(texture->lockRect(0, &locked, nullptr, LOCK_READONLY), GPU_OK);
    EXPECT_EQ(static_cast<std::uint32_t*>(locked.bits)[0], 0xFF00FF00u);
    EXPECT_EQ(static_cast<std::uint32_t*>(locked.bits)[1], 0xFFFF0000u);
    texture->unlockRect(0);
    level->release();
    texture->release();
}

TEST_F(GpuTest, BufferedDrawsReadTheirStreamAndIndicesFromTheOffsets)
{
    selectDiffuse(device);
    // Two quads in one buffer; the second (green) is drawn through base vertex and start index.
    VertexBuffer* vertices = nullptr;
    IndexBuffer* indices = nullptr;
    ASSERT_EQ(device->createVertexBuffer(8 * sizeof(TestVertex), USAGE_WRITEONLY, 0, POOL_MANAGED, &vertices),
              GPU_OK);
    ASSERT_EQ(device->createIndexBuffer(12 * 2, USAGE_WRITEONLY, FMT_INDEX16, POOL_MANAGED, &indices),
              GPU_OK);
    void* data = nullptr;
    vertices->lock(0, 0, &data, 0);
    auto* v = static_cast<TestVertex*>(data);
    for (int q = 0; q < 2; ++q) {
        const std::uint32_t colour = q == 0 ? 0xFFFF0000 : 0xFF00FF00;
        v[q * 4 + 0] = {-1, 1, 0.5f, colour, 0, 0, 0};
        v[q * 4 + 1] = {1, 1, 0.5f, colour, 0, 0, 0};
        v[q * 4 + 2] = {-1, -1, 0.5f, colour, 0, 0, 0};
        v[q * 4 + 3] = {1, -1, 0.5f, colour, 0, 0, 0};
    }
    vertices->unlock();
    indices->lock(0, 0, &data, 0);
    // The six nines point past the eight vertices and belong to no quad, so a draw that ignored
    // the start index would not give the green picture. The useful indices begin at 6.
    const std::uint16_t quad[12] = {9, 9, 9, 9, 9, 9, 0, 1, 2, 2, 1, 3};
    std::memcpy(data, quad, sizeof quad);
    indices->unlock();
    device->setStreamSource(0, vertices, 0, sizeof(TestVertex));
    device->setIndices(indices);
    // Base vertex 4 is added to each index, so 0 to 3 fetch vertices 4 to 7, the green quad.
    // Without the base the same indices would draw the red one.
    ASSERT_EQ(device->drawIndexedPrimitive(PT_TRIANGLELIST, 4, 0, 4, 6, 2), GPU_OK);
    EXPECT_EQ(pixel(10, 10), 0xFF00FF00u);
    // A draw from memory leaves neither stream 0 nor the index buffer bound.
    drawQuad(0xFF0000FF);
    EXPECT_EQ(device->drawIndexedPrimitive(PT_TRIANGLELIST, 0, 0, 4, 6, 2), GPUERR_INVALIDCALL);
    vertices->release();
    indices->release();
}

// A quad over the left (x0 -1) or right (x0 0) half in one colour, in a buffer of its own.
VertexBuffer* halfQuad(Device* device, float x0, std::uint32_t colour)
{
    VertexBuffer* buffer = nullptr;
    device->createVertexBuffer(4 * sizeof(TestVertex), USAGE_WRITEONLY, 0, POOL_MANAGED, &buffer);
    void* data = nullptr;
    buffer->lock(0, 0, &data, 0);
    auto* v = static_cast<TestVertex*>(data);
    // The corners go top-left, top-right, bottom-left, bottom-right. Indices 0 1 2 and 2 1 3 then
    // make two triangles that are both clockwise on screen. The caller owns the returned buffer
    // and has to release it.
    v[0] = {x0, 1, 0.5f, colour, 0, 0, 0};
    v[1] = {x0 + 1, 1, 0.5f, colour, 0, 0, 0};
    v[2] = {x0, -1, 0.5f, colour, 0, 0, 0};
    v[3] = {x0 + 1, -1, 0.5f, colour, 0, 0, 0};
    buffer->unlock();
    return buffer;
}

TEST_F(GpuTest, EachBufferedDrawReadsTheStreamsSetForIt)
{
    // The device keeps what GL holds; every change of stream, offset or index buffer between draws
    // must still reach GL, and a repeated setting must change nothing.
    selectDiffuse(device);
    VertexBuffer* left = halfQuad(device, -1, 0xFFFF0000);
    VertexBuffer* right = halfQuad(device, 0, 0xFF00FF00);
    IndexBuffer* indices = nullptr;
    device->createIndexBuffer(12 * 2, USAGE_WRITEONLY, FMT_INDEX16, POOL_MANAGED, &indices);
    void* data = nullptr;
    indices->lock(0, 0, &data, 0);
    const std::uint16_t quads[12] = {0, 1, 2, 2, 1, 3, 0, 0, 0, 0, 0, 0}; // the second a degenerate one
    std::memcpy(data, quads, sizeof quads);
    indices->unlock();
    device->setIndices(indices);
    // The rows go through a first draw, a repeat, a change of buffer and a change back, then a
    // change of start index alone. Start index 6 selects the degenerate triangles, so the blue
    // clear colour must remain on both halves.
    const struct {
        VertexBuffer* stream;
        std::uint32_t startIndex;
        std::uint32_t clearColour;
        std::uint32_t leftPixel, rightPixel;
    } draws[] = {
        {left, 0, 0xFF000000, 0xFFFF0000, 0xFF000000},  {left, 0, 0xFF000000, 0xFFFF0000, 0xFF000000},
        {right, 0, 0xFF000000, 0xFF000000, 0xFF00FF00}, {left, 0, 0xFF000000, 0xFFFF0000, 0xFF000000},
        {left, 6, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF},  {right, 0, 0xFF000000, 0xFF000000, 0xFF00FF00},
    };
    for (const auto& draw : draws) {
        device->clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, draw.clearColour, 1.0f, 0);
        // The call is doubled on purpose: the second one must leave both the drawing and the
        // reference count as they were.
        device->setStreamSource(0, draw.stream, 0, sizeof(TestVertex));
        device->setStreamSource(0, draw.stream, 0, sizeof(TestVertex));
        ASSERT_EQ(device->drawIndexedPrimitive(PT_TRIANGLELIST, 0, 0, 4, draw.startIndex, 2), GPU_OK);
        EXPECT_EQ(pixel(8, 32), draw.leftPixel) << (&draw - draws);
        EXPECT_EQ(pixel(56, 32), draw.rightPixel) << (&draw - draws);
    }
    // Set twice, the stream holds one reference: the buffer lives until it is unset.
    const std::uint32_t live = device->stats().liveVertexBuffers;
    // The last row of the table left this buffer in stream 0. Giving up the test's reference
    // therefore destroys nothing yet, and the count falls by one when the stream is unset.
    right->release();
    EXPECT_EQ(device->stats().liveVertexBuffers, live);
    device->setStreamSource(0, nullptr, 0, 0);
    EXPECT_EQ(device->stats().liveVertexBuffers, live - 1);
    device->setIndices(nullptr);
    left->release();
    indices->release();
}

TEST_F(GpuTest, ABufferDrawnAloneOutlivesTheArraysOfItsIndexBuffersAndDeclarations)
{
    // A buffer drawn as the only stream remembers its vertex array; deleting an index buffer or a
    // declaration deletes the arrays made with it, and the next draw must make its own again.
    selectDiffuse(device);
    VertexBuffer* quad = nullptr;
    device->createVertexBuffer(4 * sizeof(TestVertex), USAGE_WRITEONLY, 0, POOL_MANAGED, &quad);
    void* data = nullptr;
    quad->lock(0, 0, &data, 0);
    // Both colours are filled in so that the declaration alone decides which one is seen: red
    // through the first colour, green through the second.
    const TestVertex corners[4] = {{-1, 1, 0.5f, 0xFFFF0000, 0xFF00FF00, 0, 0},
                                   {1, 1, 0.5f, 0xFFFF0000, 0xFF00FF00, 0, 0},
                                   {-1, -1, 0.5f, 0xFFFF0000, 0xFF00FF00, 0, 0},
                                   {1, -1, 0.5f, 0xFFFF0000, 0xFF00FF00, 0, 0}};
    std::memcpy(data, corners, sizeof corners);
    quad->unlock();
    auto makeIndices = [&] {
        IndexBuffer* indices = nullptr;
        device->createIndexBuffer(6 * 2, USAGE_WRITEONLY, FMT_INDEX16, POOL_MANAGED, &indices);
        indices->lock(0, 0, &data, 0);
        const std::uint16_t order[6] = {0, 1, 2, 2, 1, 3};
        std::memcpy(data, order, sizeof order);
        indices->unlock();
        return indices;
    };
    // The diffuse colour (red) as the first colour, or the second colour's bytes (green).
    auto makeDeclaration = [&](std::uint16_t colourOffset) {
        // The position takes 12 bytes, the diffuse colour sits at 12 and the second colour at 16.
        // Passing 16 feeds the second colour to the attribute that normally carries the diffuse
        // one, and the quad turns green.
        const VertexElement elements[] = {{0, 0, DECLTYPE_FLOAT3, 0, DECLUSAGE_POSITION, 0},
                                          {0, colourOffset, DECLTYPE_COLOR, 0, DECLUSAGE_COLOR, 0},
                                          kDeclEnd};
        VertexDeclaration* made = nullptr;
        device->createVertexDeclaration(elements, &made);
        return made;
    };
    auto drawnColour = [&] {
        // Clearing to black first keeps a draw that reaches nothing from passing on the colour
        // left by the draw before it.
        device->clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
        EXPECT_EQ(device->drawIndexedPrimitive(PT_TRIANGLELIST, 0, 0, 4, 0, 2), GPU_OK);
        return pixel(32, 32);
    };
    device->setStreamSource(0, quad, 0, sizeof(TestVertex));
    IndexBuffer* first = makeIndices();
    device->setIndices(first);
    EXPECT_EQ(drawnColour(), 0xFFFF0000u);
    IndexBuffer* second = makeIndices();
    device->setIndices(second);
    // The second buffer is already bound, so this release really deletes the first one along with
    // the array made for it. The draw that follows must not rely on that array.
    first->release();
    EXPECT_EQ(drawnColour(), 0xFFFF0000u);
    VertexDeclaration* green = makeDeclaration(16);
    device->setVertexDeclaration(green);
    EXPECT_EQ(drawnColour(), 0xFF00FF00u);
    device->setVertexDeclaration(declaration);
    // Unbound just above, so it is deleted here. A new declaration may get the same address, and a
    // vertex array remembered by address alone would then be wrongly taken for its own.
    green->release();
    EXPECT_EQ(drawnColour(), 0xFFFF0000u);
    VertexDeclaration* greenAgain = makeDeclaration(16); // perhaps where the first one was
    device->setVertexDeclaration(greenAgain);
    EXPECT_EQ(drawnColour(), 0xFF00FF00u);
    device->setVertexDeclaration(declaration);
    greenAgain->release();
    device->setStreamSource(0, nullptr, 0, 0);
    device->setIndices(nullptr);
    second->release();
    quad->release();
}

// The layout is tied to the declaration made in the test below: three floats fill 12 bytes, so the
// four index bytes start at offset 12.
struct IndexedVertex {
    float x, y, z;
    std::uint8_t index[4];
};

TEST_F(GpuTest, VertexShaderConstantsAreSetByNameAndElement)
{
    // The source writes v_color0 without declaring it, so createVertexShader has to supply that
    // declaration for the shader to compile.
    const char* source = "uniform mat4 g_move;\n"
                         "uniform vec4 s_colours[3];\n"
                         "in vec3 a_position;\n"
                         "in uvec4 a_blendIndices;\n"
                         "void main()\n"
                         "{\n"
                         "    gl_Position = g_move * vec4(a_position, 1.0);\n"
                         "    v_color0 = s_colours[a_blendIndices.x];\n"
                         "}\n";
    VertexShader* shader = nullptr;
    std::string errors;
    ASSERT_EQ(device->createVertexShader(source, &shader, &errors), GPU_OK) << errors;
    // A handle of 0 means that no such constant exists. The array has three elements, so [2] is
    // the last one found and [3] is not.
    EXPECT_NE(shader->findConstant("s_colours[2]"), 0u);
    EXPECT_EQ(shader->findConstant("s_colours[3]"), 0u);
    EXPECT_EQ(shader->findConstant("s_other"), 0u);
    const float move[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1}; // down by half the screen
    // The shader multiplies the matrix by a column vector, so the fourth row given here has to
    // arrive as its fourth column. The y translation of -1 then moves the quad from -1..1 to
    // -2..0, and its visible part is the lower half.
    shader->setMatrix(shader->findConstant("g_move"), move);
    const float colours[12] = {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1};
    // Twelve floats fill the three vec4 elements with red, green and blue. The vertices carry
    // index 1, so the quad must come out green.
    shader->setFloatArray(shader->findConstant("s_colours"), colours, 12);
    const float ignored[8] = {1, 1, 1, 1, 1, 1, 1, 1}; // past the end of the array: dropped
    // Eight floats from element 2 would reach into an element 3 that the array does not have.
    shader->setFloatArray(shader->findConstant("s_colours[2]"), ignored, 8);
    const VertexElement elements[] = {{0, 0, DECLTYPE_FLOAT3, 0, DECLUSAGE_POSITION, 0},
                                      {0, 12, DECLTYPE_UBYTE4, 0, DECLUSAGE_BLENDINDICES, 0},
                                      kDeclEnd};
    VertexDeclaration* indexed = nullptr;
    device->createVertexDeclaration(elements, &indexed);
    device->setVertexDeclaration(indexed);
    device->setVertexShader(shader);
    selectDiffuse(device);
    device->clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    const IndexedVertex quad[4] = {{-1, 1, 0.5f, {1, 0, 0, 0}},
                                   {1, 1, 0.5f, {1, 0, 0, 0}},
                                   {-1, -1, 0.5f, {1, 0, 0, 0}},
                                   {1, -1, 0.5f, {1, 0, 0, 0}}};
    const std::uint16_t order[6] = {0, 1, 2, 2, 1, 3};
    device->drawIndexedPrimitiveUP(PT_TRIANGLELIST, 0, 4, 2, order, FMT_INDEX16, quad, sizeof(IndexedVertex));
    EXPECT_EQ(pixel(10, 10), 0xFF000000u); // moved down: the upper half stays clear
    EXPECT_EQ(pixel(10, 50), 0xFF00FF00u); // colour 1
    // Constants are uploaded only when they change: a changed matrix moves the quad, the same one
    // set again leaves it, the first one set again brings it back.
    const float up[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1};
    const struct {
        const float* matrix;
        std::uint32_t top, bottom;
    } moves[] = {{up, 0xFF00FF00, 0xFF000000}, {up, 0xFF00FF00, 0xFF000000}, {move, 0xFF000000, 0xFF00FF00}};
    for (const auto& step : moves) {
        // The matrix in force before the loop is move, so the steps are a change, a repeat and a
        // return to an earlier value. A comparison against anything but the last value uploaded
        // would fail on one of them.
        shader->setMatrix(shader->findConstant("g_move"), step.matrix);
        device->clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
        device->drawIndexedPrimitiveUP(PT_TRIANGLELIST, 0, 4, 2, order, FMT_INDEX16, quad,
                                       sizeof(IndexedVertex));
        EXPECT_EQ(pixel(10, 10), step.top) << (&step - moves);
        EXPECT_EQ(pixel(10, 50), step.bottom) << (&step - moves);
    }
    // The shader and its declaration are replaced before they are released, so the device is back
    // on the built-in transform and the fixture's vertex layout.
    device->setVertexShader(nullptr);
    device->setVertexDeclaration(declaration);
    shader->release();
    indexed->release();
}

TEST_F(GpuTest, APointIsOnePixelUnlessItsVertexShaderSetsItsSize)
{
    const char* sized = "in vec3 a_position;\n"
                        "in vec4 a_color0;\n"
                        "void main()\n"
                        "{\n"
                        "    gl_Position = vec4(a_position, 1.0);\n"
                        "    v_color0 = a_color0;\n"
                        "    gl_PointSize = 7.0;\n"
                        "}\n";
    // The same shader without the size; a comment that names it does not count.
    const char* unsized = "in vec3 a_position;\n"
                          "in vec4 a_color0;\n"
                          "void main()\n"
                          "{\n"
                          "    gl_Position = vec4(a_position, 1.0); // not gl_PointSize\n"
                          "    v_color0 = a_color0;\n"
                          "}\n";
    VertexShader* shaders[2] = {};
    std::string errors;
    ASSERT_EQ(device->createVertexShader(sized, &shaders[0], &errors), GPU_OK) << errors;
    ASSERT_EQ(device->createVertexShader(unsized, &shaders[1], &errors), GPU_OK) << errors;
    selectDiffuse(device);
    // On the centre of pixel (32, 31): a point of size 7 covers 7 x 7 pixels around it.
    const float centre = 1.0f / 64.0f;
    // On a 64 pixel target, x = 1/64 lands at (1 + 1/64) * 32 = 32.5 from the left and y at (1 -
    // 1/64) * 32 = 31.5 from the top. Those are the exact middle of pixel (32, 31), so an odd size
    // spreads evenly around it.
    const TestVertex point[1] = {{centre, centre, 0.5f, 0xFFFFFFFF, 0, 0, 0}};
    const std::uint16_t first = 0;
    // The sized shader alternates with the other two kinds of draw. If its point size stayed
    // switched on, the next row would light 49 pixels where 1 is expected, and if it were not
    // switched on again, the row after would light 1.
    const struct {
        VertexShader* shader; // null: the built-in transform
        std::size_t lit;
    } draws[] = {{shaders[0], 49}, {shaders[1], 1}, {shaders[0], 49}, {nullptr, 1}, {shaders[0], 49}};
    for (const auto& draw : draws) {
        device->setVertexShader(draw.shader);
        device->clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
        ASSERT_EQ(device->drawIndexedPrimitiveUP(PT_POINTLIST, 0, 1, 1, &first, FMT_INDEX16, point,
                                                 sizeof(TestVertex)),
                  GPU_OK);
        const std::vector<std::uint32_t> all = pixels();
        // The whole target is counted, so a pixel lit in the wrong place shows as well as one that
        // is missing.
        EXPECT_EQ(std::size_t(std::count(all.begin(), all.end(), 0xFFFFFFFFu)), draw.lit) << (&draw - draws);
        EXPECT_EQ(pixel(32, 31), 0xFFFFFFFFu) << (&draw - draws);
    }
    device->setVertexShader(nullptr);
    shaders[0]->release();
    shaders[1]->release();
}

TEST_F(GpuTest, ResetNeedsEveryDefaultPoolResourceReleasedAndRestoresTheDefaults)
{
    Texture* target = nullptr;
    device->createTexture(8, 8, 1, USAGE_RENDERTARGET, FMT_A8R8G8B8, POOL_DEFAULT, &target);
    // Differs from the default on purpose, so that finding CULL_CCW after the reset proves that
    // the states were restored.
    device->setRenderState(RS_CULLMODE, CULL_CW);
    PresentParams bigger = params;
    bigger.backBufferWidth = 32;
    bigger.backBufferHeight = 16;
    // The render target lives in the default pool and is still held, so the reset is refused.
    // After the release below, the same call with the same parameters succeeds.
    EXPECT_EQ(device->reset(&bigger), GPUERR_INVALIDCALL);
    target->release();
    ASSERT_EQ(device->reset(&bigger), GPU_OK);
    EXPECT_EQ(device->getRenderState(RS_CULLMODE), std::uint32_t(CULL_CCW));
    Surface* backBuffer = nullptr;
    device->getBackBuffer(0, &backBuffer);
    SurfaceDesc desc;
    backBuffer->getDesc(&desc);
    EXPECT_EQ(desc.width, 32u);
    EXPECT_EQ(desc.height, 16u);
    backBuffer->release();
}

TEST_F(GpuTest, ALostDeviceReportsItUntilItMayBeResetAndIsReset)
{
    // The 2 is the number of times testCooperativeLevel reports the device as lost before it
    // answers that a reset is possible. The calls to present and reset in between do not use up
    // that count: the first two tests give GPUERR_DEVICELOST and the third GPUERR_DEVICENOTRESET.
    device->injectDeviceLoss(2);
    EXPECT_EQ(device->present(), GPUERR_DEVICELOST);
    EXPECT_EQ(device->testCooperativeLevel(), GPUERR_DEVICELOST);
    EXPECT_EQ(device->reset(&params), GPUERR_DEVICELOST);
    EXPECT_EQ(device->testCooperativeLevel(), GPUERR_DEVICELOST);
    EXPECT_EQ(device->testCooperativeLevel(), GPUERR_DEVICENOTRESET);
    // Being ready for a reset does not make the device usable: present goes on failing until the
    // reset has succeeded.
    EXPECT_EQ(device->present(), GPUERR_DEVICELOST);
    ASSERT_EQ(device->reset(&params), GPU_OK);
    EXPECT_EQ(device->testCooperativeLevel(), GPU_OK);
    EXPECT_EQ(device->present(), GPU_OK);
}

TEST_F(GpuTest, TheDeviceOutlivesItsLastReferenceUntilItsResourcesAreGone)
{
    Texture* texture = makeTexture(1, 1, {0});
    device->setTexture(0, texture);
    EXPECT_EQ(device->stats().liveTextures, 1u);
    // The count returned is 0 although the texture and the declaration still depend on the device,
    // so it covers the references callers hold, not those of its resources.
    EXPECT_EQ(device->release(), 0u);
    device = nullptr;
    // The binding was dropped; the texture still works until released, and then the device goes.
    LockedRect locked;
    EXPECT_EQ(texture->lockRect(0, &locked, nullptr, 0), GPU_OK);
    texture->unlockRect(0);
    declaration->release();
    declaration = nullptr;
    // A result of 0 shows that the texture stage no longer holds a reference, since the test's own
    // was the last.
    EXPECT_EQ(texture->release(), 0u);
}

TEST(GpuSystem, HeadlessAdapterGivesItsModesAndRefusesWhenUnavailable)
{
    // The headless adapter is shared by the process, so it is put back to its defaults before the
    // test changes it and again at the end.
    resetHeadlessAdapter();
    headlessAdapter().modes = {{800, 600, 60, FMT_X8R8G8B8}};
    headlessAdapter().desktop = {0, 0, 60, FMT_X8R8G8B8}; // no desktop: nothing is offered scaled
    System* system = System::create();
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getAdapterModeCount(FMT_X8R8G8B8), 1u);
    DisplayMode mode;
    EXPECT_EQ(system->enumAdapterModes(FMT_X8R8G8B8, 0, &mode), GPU_OK);
    EXPECT_EQ(mode.width, 800u);
    // Index 1 is one past the only mode, so it must be refused.
    EXPECT_EQ(system->enumAdapterModes(FMT_X8R8G8B8, 1, &mode), GPUERR_INVALIDCALL);
    DeviceCaps caps;
    system->getDeviceCaps(&caps);
    // The mask limits the comparison to bits 1 to 15, so bit 0 and anything above bit 15 may have
    // either value.
    EXPECT_EQ(caps.textureOpCaps & 0xFFFE, 0xFFFEu); // every operation the stages use
    system->release();
    headlessAdapter().available = false;
    EXPECT_EQ(System::create(), nullptr);
    resetHeadlessAdapter();
}

// A screen of one mode: its own mode once, then every usual resolution it lacks, smaller or larger,
// which a full-screen window at the desktop's size shows scaled, at the desktop's refresh rate.
TEST(GpuSystem, ASingleModeScreenOffersTheUsualResolutionsScaled)
{
    resetHeadlessAdapter();
    headlessAdapter().modes = {{1280, 800, 75, FMT_X8R8G8B8}};
    // The refresh rate of 75 is asked of the scaled modes further down, none of which the adapter
    // itself lists.
    headlessAdapter().desktop = {1280, 800, 75, FMT_X8R8G8B8};
    System* system = System::create();
    ASSERT_NE(system, nullptr);
    std::vector<DisplayMode> listed(system->getAdapterModeCount(FMT_X8R8G8B8));
    for (std::uint32_t i = 0; i < listed.size(); ++i)
        ASSERT_EQ(system->enumAdapterModes(FMT_X8R8G8B8, i, &listed[i]), GPU_OK);
    system->release();
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(listed[0].width, 1280u) << "the display's own mode first";
    EXPECT_EQ(listed[0].height, 800u);
    // 1280 x 800 is the display's own mode, so a count of 1 shows that it is not offered a second
    // time as a scaled one. 1600 x 1200 is larger than the desktop and must be listed all the
    // same.
    const std::uint32_t sizes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 800}, {1280, 1024}, {1600, 1200}};
    for (const auto& size : sizes) {
        const auto count = std::count_if(listed.begin(), listed.end(), [&](const DisplayMode& mode) {
            return mode.width == size[0] && mode.height == size[1];
        });
        EXPECT_EQ(count, 1) << size[0] << " x " << size[1];
    }
    for (const DisplayMode& mode : listed)
        EXPECT_EQ(mode.refreshRate, 75u) << mode.width << " x " << mode.height;
    resetHeadlessAdapter();
}

} // namespace
