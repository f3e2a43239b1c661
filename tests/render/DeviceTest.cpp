/*
 * Follows the device from start to release: choosing a mode and a capability path, drawing and
 * presenting frames, surviving a loss, and closing. Tests on the fixture begin with a running
 * device, while the start tests adjust the headless adapter first and then start and stop the
 * renderer themselves. The adapter, the message box hook and the error flags are global, so a test
 * that changes them in this process sets them back for the next. Pixels are read either from the
 * frame target or from the back buffer, which receives the picture at the end of the frame.
 */
#include "tests/render/RenderFixture.h"

#include "platform/gfx/Gpu.h"
#include "platform/window/Window.h"
#include "render/Frame.h"
#include "render/RenderTarget.h"

#include <string>

namespace {

using namespace gfx;

std::string g_boxes; // every box shown, caption and text

// Answers yes to a question and OK to anything else, so that no box holds up a test.
int recordBox(const char* text, const char* caption, std::uint32_t flags)
{
    g_boxes += std::string(caption) + "|" + text + "\n";
    return (flags & win::MB_YESNO) ? win::IDYES : win::IDOK;
}

TEST_F(RenderTest, AFrameIsDrawnIntoTheFrameTargetAndCopiedOntoTheBackBuffer)
{
    beginFrame();
    const f32 orange[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    gfx::clear(orange, 1);
    // The channel 0.5 becomes 0x80, and the pixel reads as alpha, red, green, blue.
    EXPECT_EQ(targetPixel(10, 10), 0xFFFF8000u);
    EXPECT_NE(backBufferPixel(10, 10), 0xFFFF8000u); // not yet presented
    endFrame();
    EXPECT_EQ(backBufferPixel(10, 10), 0xFFFF8000u);
    EXPECT_EQ(backBufferPixel(639, 479), 0xFFFF8000u);
    EXPECT_EQ(g_gpuDevice->stats().presents, 2u); // creation presents a cleared back buffer once
}

TEST_F(RenderTest, ClearMasksSelectColourAndDepth)
{
    beginFrame();
    const f32 red[4] = {1, 0, 0, 1}, blue[4] = {0, 0, 1, 1};
    gfx::clear(red, 1);
    // The mask has bit 1 for colour and bit 2 for depth; 0 leaves the target untouched.
    gfx::clear(blue, 0); // nothing
    EXPECT_EQ(targetPixel(3, 3), 0xFFFF0000u);
    gfx::clear(blue, 2); // depth only
    EXPECT_EQ(targetPixel(3, 3), 0xFFFF0000u);
    gfx::clear(blue, 3);
    EXPECT_EQ(targetPixel(3, 3), 0xFF0000FFu);
    endFrame();
}

TEST_F(RenderTest, ViewportsAreFlippedAgainstTheTargetHeight)
{
    beginFrame();
    const f32 black[4] = {0, 0, 0, 1};
    gfx::setViewport(0, 0, 640, 480);
    gfx::clear(black, 1);
    // The y passed in counts from the bottom, the device's from the top: 480 - 20 - 50 = 410.
    gfx::setViewport(10, 20, 100, 50);
    gpu::Viewport viewport;
    g_gpuDevice->getViewport(&viewport);
    EXPECT_EQ(viewport.x, 10u);
    EXPECT_EQ(viewport.y, 410u);
    EXPECT_EQ(viewport.width, 100u);
    EXPECT_EQ(viewport.height, 50u);
    const f32 green[4] = {0, 1, 0, 1};
    // A clear stays inside the viewport, so row 410 turns green and row 409 just above it remains
    // black.
    gfx::clear(green, 1);
    EXPECT_EQ(targetPixel(10, 410), 0xFF00FF00u);
    EXPECT_EQ(targetPixel(10, 409), 0xFF000000u);
    endFrame();
}

TEST_F(RenderTest, ClearRectanglesAreNotFlipped)
{
    beginFrame();
    const f32 black[4] = {0, 0, 0, 1}, white[4] = {1, 1, 1, 1};
    gfx::clear(black, 1);
    // Here y counts from the top: the white square covers the upper left corner, unlike a viewport
    // with the same numbers.
    gfx::clearRect(0, 0, 4, 4, white, 1);
    EXPECT_EQ(targetPixel(1, 1), 0xFFFFFFFFu);
    EXPECT_EQ(targetPixel(1, 470), 0xFF000000u);
    endFrame();
}

TEST_F(RenderTest, ALostDeviceIsPolledEachFrameAndResetWhenItMayBe)
{
    // The 1 makes a single poll answer that the device is still lost; the poll after it allows the
    // reset.
    g_gpuDevice->injectDeviceLoss(1);
    // Taken before the loss, so that the failed present and the frames spent waiting can be shown
    // to add nothing.
    const u32 presents = g_gpuDevice->stats().presents;
    beginFrame();
    endFrame(); // the present reports the loss
    EXPECT_TRUE(g_device->deviceLost);
    beginFrame();
    endFrame(); // polled: still lost
    EXPECT_TRUE(g_device->deviceLost);
    const u32 resets = g_gpuDevice->stats().resets;
    beginFrame();
    endFrame(); // polled: may be reset, and is
    EXPECT_EQ(g_gpuDevice->stats().resets, resets + 1);
    // A successful reset does not lower the flag yet; that is left to the poll of the next frame.
    EXPECT_TRUE(g_device->deviceLost);
    EXPECT_EQ(g_gpuDevice->stats().presents, presents);
    beginFrame();
    endFrame(); // the cooperative level is fine again: this frame presents without a scene
    EXPECT_FALSE(g_device->deviceLost);
    EXPECT_EQ(g_gpuDevice->stats().presents, presents + 1);
    // The first frame after recovery that draws again, which shows the frame target and the copy
    // to the back buffer work after the reset.
    beginFrame();
    const f32 red[4] = {1, 0, 0, 1};
    gfx::clear(red, 1);
    endFrame();
    EXPECT_EQ(backBufferPixel(5, 5), 0xFFFF0000u);
    EXPECT_NE(g_particleVertexBuffer, nullptr); // the reset made them again
}

TEST_F(RenderTest, ClosingTheWindowReleasesTheDeviceAndAsksToQuit)
{
    // The message is handled before the call returns, so the device and window globals can be
    // checked at once.
    win::sendMessage(g_windowHandle, win::WM_CLOSE, 0, 0);
    EXPECT_EQ(g_gpuDevice, nullptr);
    EXPECT_EQ(g_windowHandle, nullptr);
    EXPECT_TRUE(g_quitFlag);
    win::Message message;
    EXPECT_TRUE(win::peekMessage(&message, nullptr, win::WM_QUIT, win::WM_QUIT, false));
    // Frames after it draw nothing and do not fail.
    beginFrame();
    const f32 red[4] = {1, 0, 0, 1};
    gfx::clear(red, 1);
    endFrame();
}

struct CapsCase {
    const char* name;
    gpu::DeviceCaps caps;
    CapsPath path;
};

// A case below lacks a capability by clearing a bit of these: 0xFFFE without 0x8, or 0x4005
// without 0x4000.
constexpr u32 kFullOps = 0xFFFE, kFullTextureCaps = 0x4005;

// The fields of caps are vertex shader version, blend stages, simultaneous textures, operations
// and texture capabilities. Fewer stages and textures or one missing bit still give the reduced
// path; no stages, no textures or a version below 1.1 fail outright.
const CapsCase kCapsCases[] = {
    {"Full", {gpu::vertexShaderVersion(1, 1), 8, 4, kFullOps, kFullTextureCaps}, CAPS_FULL},
    {"FewStages", {gpu::vertexShaderVersion(1, 1), 4, 2, kFullOps, kFullTextureCaps}, CAPS_REDUCED},
    {"OneOperationMissing",
     {gpu::vertexShaderVersion(2, 0), 8, 4, kFullOps & ~0x8u, kFullTextureCaps},
     CAPS_REDUCED},
    {"NoMipMaps", {gpu::vertexShaderVersion(2, 0), 8, 4, kFullOps, 0x5}, CAPS_REDUCED},
    {"NoStages", {gpu::vertexShaderVersion(1, 1), 0, 2, kFullOps, kFullTextureCaps}, CAPS_FAIL},
    {"NoTextures", {gpu::vertexShaderVersion(1, 1), 8, 0, kFullOps, kFullTextureCaps}, CAPS_FAIL},
    {"NoVertexShaders", {0x100, 8, 4, kFullOps, kFullTextureCaps}, CAPS_FAIL},
};

class DeviceCaps : public testing::TestWithParam<CapsCase> {};

TEST_P(DeviceCaps, ChooseTheDevicePath)
{
    EXPECT_EQ(evaluateCaps(GetParam().caps), GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(Table, DeviceCaps, testing::ValuesIn(kCapsCases),
                         [](const testing::TestParamInfo<CapsCase>& info) {
                             // The row's name becomes part of the test name, so it must be unique
                             // and made of letters, digits or underscores.
                             return std::string(info.param.name);
                         });

TEST(DeviceStart, TakesTheFirstListedModeWhenTheSettingsSizeIsNotListed)
{
    gpu::resetHeadlessAdapter();
    gpu::headlessAdapter().modes = {{640, 480, 60, gpu::FMT_X8R8G8B8}, {1024, 768, 60, gpu::FMT_X8R8G8B8}};
    DisplaySettings settings;
    // Neither listed mode is 1280 x 720, so the start falls back to 640 x 480 and writes that size
    // into the display settings, the back buffer and the screen size alike.
    settings.setSize(1280, 720);
    settings.setAppFlag(kAppFlagWindowed, true);
    startRenderer(settings);
    EXPECT_EQ(g_displaySettings.bufferWidth, 640u);
    EXPECT_EQ(g_displaySettings.visibleHeight, 480u);
    EXPECT_EQ(g_device->backBufferDesc.width, 640u);
    EXPECT_EQ(getScreenSize()[0], 640.0f);
    stopRenderer();
    gpu::resetHeadlessAdapter();
}

DisplaySettings windowedSettings()
{
    DisplaySettings settings;
    settings.setAppFlag(kAppFlagWindowed, true);
    return settings;
}

TEST(DeviceStart, TheReducedPathIsTakenOnHardwareWithFewStages)
{
    gpu::resetHeadlessAdapter();
    // The same limits as in the FewStages row, this time taken through a whole start.
    gpu::headlessAdapter().caps.maxTextureBlendStages = 4;
    gpu::headlessAdapter().caps.maxSimultaneousTextures = 2;
    startRenderer(windowedSettings());
    EXPECT_TRUE(g_reducedDevicePath);
    EXPECT_NE(g_gpuDevice, nullptr);
    stopRenderer();
    gpu::resetHeadlessAdapter();
    // A global that later starts would otherwise find still raised.
    g_reducedDevicePath = false;
}

TEST(DeviceStart, WithoutAGraphicsSystemItShowsTheInstallationBoxOnceAndAsksToQuit)
{
    g_boxes.clear();
    win::setMessageBoxHook(recordBox);
    gpu::resetHeadlessAdapter();
    // Device creation cannot succeed with this, yet the start returns normally and reports through
    // the flags and the box.
    gpu::headlessAdapter().available = false;
    startRenderer(DisplaySettings());
    EXPECT_EQ(g_gpuDevice, nullptr);
    EXPECT_TRUE(g_quitFlag);
    EXPECT_TRUE(g_errorShown);
    EXPECT_TRUE(g_deviceReady); // raised all the same; the quit flag ends the run
    EXPECT_NE(g_boxes.find("Brolkhaven|Could not initialize the graphics device. You may\nwant to check"),
              std::string::npos);
    EXPECT_NE(g_boxes.find("graphics libraries.\n\n Brolkhaven will now exit."), std::string::npos);
    // Frames go on drawing nothing until the loop sees the flag.
    beginFrame();
    endFrame();
    stopRenderer();
    win::setMessageBoxHook(nullptr);
    gpu::resetHeadlessAdapter();
    // Left up, it would keep the next test's error box from showing.
    g_errorShown = false;
}

TEST(DeviceStart, AnObjectStillReferencedAtReleaseIsReported)
{
    g_boxes.clear();
    win::setMessageBoxHook(recordBox);
    gpu::resetHeadlessAdapter();
    startRenderer(windowedSettings());
    // Kept in a local pointer, so the reference can be given back after the renderer has stopped.
    gpu::VertexDeclaration* held = g_vertexDeclarations[2];
    // One reference more than the renderer knows of: its own release at the stop leaves the count
    // above zero, which is what gets reported.
    held->addRef();
    stopRenderer();
    EXPECT_NE(
        g_boxes.find(
            "A graphics object has a non-zero reference\ncount (meaning things were not properly\ncleaned "
            "up).\n\n Brolkhaven will now exit."),
        std::string::npos);
    // Gives back the extra reference once the report has been checked.
    held->release();
    win::setMessageBoxHook(nullptr);
    g_errorShown = false;
}

TEST(DeviceStartDeathTest, LackingCapabilitiesEndTheProgramAfterTheBox)
{
    // The adapter is changed inside the statement, which runs in a child process, so this process
    // keeps its own settings.
    EXPECT_EXIT(
        {
            gpu::resetHeadlessAdapter();
            gpu::headlessAdapter().caps.maxTextureBlendStages = 0;
            startRenderer(DisplaySettings());
        },
        testing::ExitedWithCode(0),
        "Lacking sufficient hardware support needed for graphics\n\n Brolkhaven will now exit.");
}

} // namespace
