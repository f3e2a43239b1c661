/*
 * Exercises render targets through the pixels they end up holding: a record starts without a
 * texture, gains one when pushed, is drawn into, and is read back after the pop. Where pixels are
 * checked, pushes and pops pair up inside one frame. Drawing counts y from the bottom while
 * read-back counts rows from the top, so a drawn range has to be flipped against the target's
 * height before a pixel is chosen to probe.
 */
#include "tests/render/RenderFixture.h"

#include "platform/gfx/Gpu.h"
#include "render/Frame.h"
#include "render/Material.h"
#include "render/RenderTarget.h"
#include "render/Texture.h"

#include <algorithm>
#include <vector>

namespace {

using namespace gfx;

// Counts entries instead of searching for one, so a record listed twice gives 2 and fails the
// checks for 1.
int listed(const TextureRecord* record)
{
    const auto& list = liveTextures();
    return int(std::count(list.begin(), list.end(), record));
}

// Reads a single 4-byte pixel through a rectangle whose right and bottom edges are exclusive. The
// record must already have its texture set, because the set is dereferenced directly; a record
// that was never pushed cannot be read.
std::uint32_t recordPixel(TextureRecord* record, int x, int y)
{
    gpu::Surface* level = nullptr;
    record->textureSet->textures[0]->getSurfaceLevel(0, &level);
    std::uint32_t value = 0;
    g_gpuDevice->readRenderTarget(level, {x, y, x + 1, y + 1}, &value, 4);
    level->release();
    return value;
}

TEST_F(RenderTest, ARecordGetsItsTextureAtItsFirstPushAndLeavesTheListWhenReleased)
{
    TextureRecord* target = createRenderTarget(320, 240);
    EXPECT_EQ(target->rowLength, 320u);
    EXPECT_EQ(target->kind, kTexelArgb8888);
    EXPECT_EQ(target->frameCount + target->faceCount + target->levelCount, 3);
    EXPECT_FALSE(target->hasSet());
    EXPECT_EQ(listed(target), 0);
    beginFrame();
    ASSERT_TRUE(pushRenderTarget(target));
    EXPECT_TRUE(target->hasSet());
    EXPECT_EQ(target->textureSet->volatileFlag, 1);
    EXPECT_EQ(listed(target), 1);
    popRenderTarget();
    ASSERT_TRUE(pushRenderTarget(target)); // again: the same texture, listed once
    popRenderTarget();
    EXPECT_EQ(listed(target), 1);
    endFrame();
    // Releasing drops the texture but keeps the record, which is why it can still be queried below
    // and has to be destroyed separately.
    releaseRenderTarget(target, 0);
    EXPECT_FALSE(target->hasSet());
    EXPECT_EQ(listed(target), 0);
    destroyRenderTarget(target);
}

TEST_F(RenderTest, PushRedirectsDrawingAndPopRestoresTargetAndViewport)
{
    TextureRecord* target = createRenderTarget(64, 32);
    beginFrame();
    // These numbers differ from the target's own 0-based 64 x 32 area, so a pop that left the
    // target's viewport in place would show.
    setViewport(5, 6, 70, 80);
    const f32 grey[4] = {0.5f, 0.5f, 0.5f, 1};
    pushRenderTarget(target);
    EXPECT_EQ(g_currentTarget.record, target);
    s32 x, y, w, h;
    getViewport(&x, &y, &w, &h);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 32);
    gfx::clear(grey, 1);
    drawColouredQuad(0, 16, 64, 16, 0xFFFF0000); // the upper half: y points up
    popRenderTarget();
    getViewport(&x, &y, &w, &h);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(h, 80);
    EXPECT_EQ(g_currentTarget.record, nullptr);
    EXPECT_EQ(g_currentTarget.height, 480);
    // The quad's y range 16 to 32 becomes rows 0 to 15 from the top, so row 3 is red and row 20
    // keeps the clear colour. Grey 0.5 is 127.5 of 255, stored as 0x80.
    EXPECT_EQ(recordPixel(target, 3, 3), 0xFFFF0000u);
    EXPECT_EQ(recordPixel(target, 3, 20), 0xFF808080u);
    endFrame();
    destroyRenderTarget(target);
}

TEST_F(RenderTest, ReleasingAllEmptiesTheListAndALaterPushRemakesOnlyItsRecord)
{
    TextureRecord* first = createRenderTarget(16, 16);
    TextureRecord* second = createRenderTarget(16, 16);
    const std::uint32_t texel = 0xFFFFFFFF;
    makeSmallTexture(textures[0], 1, 1, &texel);
    // A loaded texture enters the same live list as the render targets, so the list is empty later
    // only if both kinds were released.
    ASSERT_TRUE(createTexture(textures[0].record));
    beginFrame();
    pushRenderTarget(first);
    popRenderTarget();
    pushRenderTarget(second);
    popRenderTarget();
    endFrame();
    releaseAllRenderTargets();
    EXPECT_TRUE(liveTextures().empty());
    EXPECT_FALSE(first->hasSet());
    EXPECT_FALSE(second->hasSet());
    EXPECT_FALSE(textures[0].record.hasSet()); // loaded textures go too
    beginFrame();
    // The record outlives its texture and still describes it, so a push is enough to make a new
    // one. The other record stays without until it is pushed itself.
    pushRenderTarget(second);
    popRenderTarget();
    endFrame();
    EXPECT_FALSE(first->hasSet());
    EXPECT_TRUE(second->hasSet());
    destroyRenderTarget(first);
    destroyRenderTarget(second);
}

TEST_F(RenderTest, ReleasingRenderTargetTexturesKeepsLoadedOnes)
{
    TextureRecord* target = createRenderTarget(16, 16);
    const std::uint32_t texel = 0xFF00FF00;
    makeSmallTexture(textures[0], 1, 1, &texel);
    ASSERT_TRUE(createTexture(textures[0].record));
    beginFrame();
    pushRenderTarget(target);
    popRenderTarget();
    endFrame();
    // Narrower than releaseAllRenderTargets: it picks the render targets out of the shared list
    // and leaves the loaded texture both alive and listed.
    releaseRenderTargetTextures();
    EXPECT_FALSE(target->hasSet());
    EXPECT_EQ(listed(target), 0);
    EXPECT_TRUE(textures[0].record.hasSet());
    EXPECT_EQ(listed(&textures[0].record), 1);
    destroyRenderTarget(target);
}

TEST_F(RenderTest, TargetQuadsStretchTheWholeSourceOverTheWholeTarget)
{
    TextureRecord* source = createRenderTarget(160, 120);
    TextureRecord* target = createRenderTarget(320, 240);
    beginFrame();
    pushRenderTarget(source);
    const f32 blue[4] = {0, 0, 1, 1};
    gfx::clear(blue, 1);
    drawColouredQuad(0, 60, 80, 60, 0xFFFF0000); // top-left quarter red
    popRenderTarget();
    pushRenderTarget(target);
    const f32 white[4] = {1, 1, 1, 1};
    g_device->drawTargetQuad(source, kOpSelectArg1, kOpSelectArg1, 0, white);
    popRenderTarget();
    // The source's red quarter, columns 0 to 79 and rows 0 to 59, doubles to columns 0 to 159 and
    // rows 0 to 119. The probes sit about five pixels either side of those edges, clear of any
    // blending there, and the last one shows that the quad reaches the far corner.
    EXPECT_EQ(recordPixel(target, 2, 2), 0xFFFF0000u);
    EXPECT_EQ(recordPixel(target, 155, 115), 0xFFFF0000u);
    EXPECT_EQ(recordPixel(target, 165, 2), 0xFF0000FFu);
    EXPECT_EQ(recordPixel(target, 2, 125), 0xFF0000FFu);
    EXPECT_EQ(recordPixel(target, 317, 237), 0xFF0000FFu);
    endFrame();
    destroyRenderTarget(source);
    destroyRenderTarget(target);
}

TEST_F(RenderTest, TexturedRectanglesTakeTheirSourceInTexelsAndCombineWithTheFactor)
{
    // Four texels red, green, blue, white. The extent spans the texture and the origin shifts it by
    // origin / extent: one texel here, so one texel per pixel from green on, the last one clamped.
    const std::uint32_t row[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    makeSmallTexture(textures[0], 4, 1, row);
    TextureRecord* target = createRenderTarget(8, 8);
    beginFrame();
    pushRenderTarget(target);
    const f32 black[4] = {0, 0, 0, 1};
    gfx::clear(black, 1);
    const f32 white[4] = {1, 1, 1, 1};
    // At pixel centres, pixel 0 samples at 0.5 / 4 + 1 / 4 = 0.375, inside green, and pixel 3 at
    // 1.125, past the edge, which gives white again.
    g_device->drawTexturedRect(0, 0, &textures[0].record, 1, 0, 4, 1, 4, 1, kOpSelectArg1, kOpSelectArg1, 0,
                               white);
    // The second form adds the factor in its second stage: green + (0.5, 0, 0).
    const f32 halfRed[4] = {0.5f, 0, 0, 1};
    g_device->drawTexturedRect2(4, 1, &textures[0].record, 1, 0, 4, 1, 4, 1, kOpSelectArg1, kOpSelectArg1, 2,
                                25, 0, halfRed);
    popRenderTarget();
    EXPECT_EQ(recordPixel(target, 0, 7), 0xFF00FF00u); // bottom row: y = 0 is the bottom
    EXPECT_EQ(recordPixel(target, 1, 7), 0xFF0000FFu);
    EXPECT_EQ(recordPixel(target, 2, 7), 0xFFFFFFFFu);
    EXPECT_EQ(recordPixel(target, 3, 7), 0xFFFFFFFFu);
    EXPECT_EQ(recordPixel(target, 0, 6), 0xFF000000u);
    // Drawn at y = 1, which is row 6 from the top of 8. Half red is 127.5 of 255 and may round
    // either way, hence the tolerance of 1.
    EXPECT_TRUE(colourNear(recordPixel(target, 4, 6), 0xFF80FF00, 1));
    endFrame();
    destroyRenderTarget(target);
}

TEST_F(RenderTest, ScreenQuadsRestoreProjectionCameraAndViewport)
{
    const std::uint32_t texel = 0xFFFFFFFF;
    makeSmallTexture(textures[0], 1, 1, &texel);
    beginFrame();
    setPerspective(60, 60, 1, 1, 100);
    // Copied by value, since the quad call changes the frame's matrices in place and a reference
    // would compare them with themselves.
    const Matrix44 projection = g_frame.projection;
    setCamera(kQuatIdentity, {1, 2, 3});
    // With the two positions apart, a view rebuilt from this point instead of the camera's {1, 2,
    // 3} would fail the comparison below.
    setCameraPosition({7, 8, 9}); // the lighting point, elsewhere
    const Matrix44 view = g_frame.view;
    setViewport(1, 2, 30, 40);
    const f32 white[4] = {1, 1, 1, 1};
    g_device->drawTexturedRect(0, 0, &textures[0].record, 0, 0, 1, 1, 10, 10, kOpSelectArg1, kOpSelectArg1, 0,
                               white);
    EXPECT_TRUE(mat44Equal(g_frame.projection, projection));
    EXPECT_TRUE(mat44Equal(g_frame.view, view));
    EXPECT_EQ(getViewportRect()[2], 30.0f);
    Matrix44 identity;
    mat44Identity(identity);
    EXPECT_TRUE(mat44Equal(g_frame.world, identity)); // the world is left as the quad set it
    endFrame();
}

// A push on a lost device returns true although it makes no texture and selects nothing, so
// callers do not mistake the loss for a failed target. The pop that follows must accept that there
// is nothing to restore.
TEST_F(RenderTest, WhileLostPushesSucceedWithoutSelectingAndPopsDoNothing)
{
    TextureRecord* target = createRenderTarget(16, 16);
    g_device->deviceLost = true;
    EXPECT_TRUE(pushRenderTarget(target));
    EXPECT_FALSE(target->hasSet());
    EXPECT_EQ(g_currentTarget.record, nullptr);
    popRenderTarget();
    // Cleared before the clean-up, because the fixture goes on using this device.
    g_device->deviceLost = false;
    destroyRenderTarget(target);
}

// EXPECT_EXIT runs the block in a child process, so neither the exit nor the renderer started
// there touches the other tests; that is why it sets up its own adapter and needs no fixture. The
// oversized record itself can be created, since the texture is only attempted at the push. The
// program must then end with code 0 and the message on stderr, which is matched as a regular
// expression.
TEST(RenderTargetDeathTest, ATargetThatCannotBeMadeEndsTheProgramAfterTheBox)
{
    EXPECT_EXIT(
        {
            gpu::resetHeadlessAdapter();
            DisplaySettings settings;
            settings.setAppFlag(kAppFlagWindowed, true);
            startRenderer(settings);
            beginFrame();
            pushRenderTarget(createRenderTarget(30000, 30000));
        },
        testing::ExitedWithCode(0), "Couldn't select render target.");
}

} // namespace
