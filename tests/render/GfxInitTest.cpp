/*
 * Checks what starting the renderer leaves behind: the glow and downsample targets, the message
 * pump task in the global scheduler, and the built-in solid surfaces. The fixture starts the
 * renderer from startSettings, so a test class changes the start by overriding that method. The
 * pump tests post window messages and then tick the scheduler by hand to see them handled.
 */
#include "tests/render/RenderFixture.h"

#include "app/Application.h"
#include "core/Scheduler.h"
#include "platform/gfx/Gpu.h"
#include "platform/window/Window.h"
#include "render/Frame.h"
#include "render/GfxInit.h"
#include "render/Material.h"
#include "render/RenderTarget.h"

namespace {

using namespace gfx;

class GlowChainTest : public RenderTest {
protected:
    // Adds two flags to the base settings instead of replacing them; without the flags no targets
    // are made, as a later test shows.
    DisplaySettings startSettings() override
    {
        DisplaySettings settings = RenderTest::startSettings();
        settings.setAppFlag(kAppFlagGlowSource, true);
        settings.setAppFlag(kAppFlagDownsampleChain, true);
        return settings;
    }
};

TEST_F(GlowChainTest, SizesFollowTheBloomBaseOf320)
{
    EXPECT_EQ(getScreenSize()[0], 640.0f);
    EXPECT_EQ(getScreenSize()[1], 480.0f);
    ASSERT_NE(g_glowSource, nullptr);
    EXPECT_EQ(g_glowSource->width, 160);
    EXPECT_EQ(g_glowSource->height, 120);
    // Each level halves the one before in whole numbers, so 15 becomes 7, while the widths go from
    // 320 down to 10.
    const int heights[kDownsampleLevels] = {240, 120, 60, 30, 15, 7};
    for (int k = 0; k < kDownsampleLevels; ++k) {
        ASSERT_NE(g_downsampleChain[k], nullptr);
        EXPECT_EQ(g_downsampleChain[k]->width, 320 >> k);
        EXPECT_EQ(g_downsampleChain[k]->height, heights[k]);
    }
}

TEST_F(RenderTest, WithoutTheApplicationsGlowFlagsThereIsNoChain)
{
    EXPECT_EQ(g_glowSource, nullptr);
    for (TextureRecord* level : g_downsampleChain)
        EXPECT_EQ(level, nullptr);
    EXPECT_FALSE(beginGlowCapture());
}

TEST_F(RenderTest, TheGlobalSchedulerRunsAtTheFrameRateAndPumpsMessagesEachTick)
{
    Scheduler* global = Scheduler::instance();
    EXPECT_FLOAT_EQ(global->secondsPerTick, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(global->tickRate, 60.0f);
    MessagePumpTask& pump = messagePumpTask();
    ASSERT_TRUE(pump.isQueued());
    EXPECT_EQ(pump.group(), int(SCHED_INPUT));
    EXPECT_EQ(pump.wakeTick, global->currentTick + 1);
    win::postMessage(g_windowHandle, win::WM_ACTIVATE, win::WA_INACTIVE, 0);
    // Two ticks are needed: the pump waits for currentTick + 1, so the first call finishes the
    // current tick and the second runs the pump.
    tickInstance(); // the tick in progress at start-up
    tickInstance();
    EXPECT_TRUE(g_app->isPaused()); // dispatched to the device's window procedure
    EXPECT_TRUE(pump.isQueued());
    EXPECT_EQ(pump.wakeTick, global->nextTick); // again at the next tick
}

TEST_F(RenderTest, AQuitMessageTakenByThePumpRaisesTheQuitFlag)
{
    const win::WindowHandle window = g_windowHandle;
    g_windowHandle = nullptr; // no window: the pump takes every message of the thread
    win::postQuitMessage(0);
    tickInstance();
    tickInstance();
    EXPECT_TRUE(g_quitFlag);
    EXPECT_TRUE(messagePumpTask().isQueued()); // it goes on until the loop sees the flag
    // The handle is a global that the fixture and later tests share, so it goes back.
    g_windowHandle = window;
}

TEST_F(RenderTest, TheSolidWhiteSurfaceDrawsOpaqueWhite)
{
    TextureRecord& white = solidWhiteSurface();
    EXPECT_EQ(white.kind, kTexelArgb8888);
    EXPECT_EQ(white.width, 4);
    // The texels lie 0x20 bytes after the start of the record, in the same block of memory.
    EXPECT_EQ(reinterpret_cast<const u8*>(white.level0.get()) - reinterpret_cast<const u8*>(&white), 0x20);
    EXPECT_EQ(solidBlackTransparentSurface().level0.get()[3], 0);
    beginFrame();
    const f32 black[4] = {0, 0, 0, 1};
    // Black underneath, so the white read back can come only from the surface.
    gfx::clear(black, 1);
    g_device->drawTargetQuad(&white, kOpSelectArg1, kOpSelectArg1, 0, black);
    EXPECT_EQ(targetPixel(320, 240), 0xFFFFFFFFu);
    endFrame();
}

} // namespace
