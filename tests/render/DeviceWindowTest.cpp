/*
 * Sends window messages straight to the device's window procedure and checks both the answer and
 * the state left behind: mode flags, the reset count, and the pause state of game and music. Other
 * tests change the mode through toggleFullscreen and setDisplayMode instead. Device, application,
 * pause menu and music are global, so tests that alter a flag or a pause by hand put it back at
 * their end. The death test starts its own renderer in a child process, so its fatal exit leaves
 * the others untouched.
 */
#include "tests/render/RenderFixture.h"

#include "app/Application.h"
#include "audio/MusicStreams.h"
#include "audio/MusicThemeManager.h"
#include "platform/gfx/Gpu.h"
#include "platform/window/Window.h"
#include "render/text/UIUnits.h"
#include "render/Frame.h"
#include "ui/hud/PauseMenu.h"

namespace {

using namespace gfx;

// Calls the procedure directly instead of posting, so its effects are in place when the answer
// comes back and can be checked on the next line.
win::LResult send(u32 message, win::WParam wParam, win::LParam lParam = 0)
{
    return g_device->windowProc(g_windowHandle, message, wParam, lParam);
}

// The game's music is fading out to a halt, or halted.
bool musicPaused()
{
    const MusicThemeManager& music = MusicThemeManager::instance();
    // A fade towards zero with the halt flag set already counts as paused, because the tests look
    // straight after the message without waiting for the fade to run out.
    return (music.haltAtEnd != 0 && music.fader.end == 0.0f) || MusicStreams::instance().isHalted();
}

struct CommandCase {
    const char* name;
    win::WParam command;
    bool fullscreen;
    win::LResult result;
};

// Blocked commands answer 1; the others get the default handling, which answers 0.
const CommandCase kCommandCases[] = {
    {"KeyMenuInFullScreen", win::SC_KEYMENU, true, 1},
    {"KeyMenuInAWindow", win::SC_KEYMENU, false, 0},
    {"MoveInFullScreen", win::SC_MOVE, true, 1},
    {"SizeInFullScreen", win::SC_SIZE, true, 1},
    {"MaximiseInFullScreen", win::SC_MAXIMIZE, true, 1},
    {"MonitorPowerInFullScreen", win::SC_MONITORPOWER, true, 1},
    {"MonitorPowerInAWindow", win::SC_MONITORPOWER, false, 0},
    {"ScreenSaverInFullScreen", win::SC_SCREENSAVE, true, 1},
    {"ScreenSaverInAWindow", win::SC_SCREENSAVE, false, 1},
    {"KeyMenuWithExtraBits", win::SC_KEYMENU | 1, true, 0}, // whole values are compared
};

class SystemCommands : public RenderTest, public testing::WithParamInterface<CommandCase> {};

TEST_P(SystemCommands, AreBlockedAsTheModeAsks)
{
    // Only the flag changes here, not the window or the device, so the procedure takes its
    // full-screen branch without a reset. EXPECT_EQ goes on after a failure, so the flag is set
    // back in either case.
    g_device->windowed = !GetParam().fullscreen;
    EXPECT_EQ(send(win::WM_SYSCOMMAND, GetParam().command), GetParam().result);
    g_device->windowed = true;
}

INSTANTIATE_TEST_SUITE_P(Table, SystemCommands, testing::ValuesIn(kCommandCases),
                         [](const testing::TestParamInfo<CommandCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(RenderTest, PlainAnswersOfTheWindowProcedure)
{
    EXPECT_EQ(send(win::WM_CHAR, 'a'), 0);
    EXPECT_EQ(send(win::WM_SYSCHAR, 'a'), 0);
    EXPECT_EQ(send(win::WM_POWERBROADCAST, win::PBT_APMQUERYSUSPEND), 1);
    EXPECT_EQ(send(win::WM_POWERBROADCAST, win::PBT_APMRESUMESUSPEND), 1);
    EXPECT_EQ(send(win::WM_POWERBROADCAST, 4), 0);
    // Starts at zero, so the 100s below can only come from the handler, which writes through the
    // pointer carried in lParam.
    win::MinMaxInfo info = {{0, 0}};
    send(win::WM_GETMINMAXINFO, 0, win::LParam(&info));
    EXPECT_EQ(info.minTrackSize.x, 100);
    EXPECT_EQ(info.minTrackSize.y, 100);
}

TEST_F(RenderTest, HitTestsTellTheFrameFromTheClientAreaOnlyInAWindow)
{
    win::Rect rect;
    win::getWindowRect(g_windowHandle, &rect);
    const win::LParam outside = win::packPoint(rect.right + 10, rect.top);
    EXPECT_EQ(send(win::WM_NCHITTEST, 0, outside), win::HTNOWHERE);
    EXPECT_TRUE(g_device->cursorOverFrame);
    EXPECT_EQ(send(win::WM_NCHITTEST, 0, win::packPoint(rect.left + 5, rect.top + 5)), win::HTCLIENT);
    EXPECT_FALSE(g_device->cursorOverFrame);
    g_device->windowed = false;
    EXPECT_EQ(send(win::WM_NCHITTEST, 0, outside), win::HTCLIENT);
    EXPECT_FALSE(g_device->cursorOverFrame);
    EXPECT_EQ(send(win::WM_SETCURSOR, 0), 1); // full screen hides the cursor
    g_device->windowed = true;
}

TEST_F(RenderTest, SizeMessagesResetOnlyWhenTheClientSizeChanged)
{
    const u32 resets = g_gpuDevice->stats().resets;
    send(win::WM_SIZE, win::SIZE_RESTORED); // no earlier minimise or maximise: nothing
    send(win::WM_EXITSIZEMOVE, 0);          // a drag that ended at the same size: nothing
    EXPECT_EQ(g_gpuDevice->stats().resets, resets);
    send(win::WM_SIZE, win::SIZE_MINIMIZED);
    EXPECT_TRUE(g_device->minimized);
    win::Rect rect;
    win::getWindowRect(g_windowHandle, &rect);
    // Resized while minimised, so that the restore below finds a new client size. The count is
    // read after both steps, which together may cost one reset.
    win::setWindowPos(g_windowHandle, rect.left, rect.top, 500, 400, true);
    send(win::WM_SIZE, win::SIZE_RESTORED); // restored at another size: one reset
    EXPECT_FALSE(g_device->minimized);
    EXPECT_EQ(g_gpuDevice->stats().resets, resets + 1);
    EXPECT_FALSE(g_device->deviceLost);
    EXPECT_EQ(g_device->backBufferDesc.width, 640u); // the back buffer keeps the settings' size
    win::setWindowPos(g_windowHandle, rect.left, rect.top, 600, 300, true);
    send(win::WM_EXITSIZEMOVE, 0); // the end of a drag to a new size: one more
    EXPECT_EQ(g_gpuDevice->stats().resets, resets + 2);
    // Frames still draw and present afterwards.
    beginFrame();
    const f32 red[4] = {1, 0, 0, 1};
    gfx::clear(red, 1);
    endFrame();
    EXPECT_EQ(backBufferPixel(1, 1), 0xFFFF0000u);
}

TEST_F(RenderTest, LosingTheFocusPausesGameAndMusicAndRegainingItResumesThem)
{
    send(win::WM_ACTIVATE, win::WA_INACTIVE);
    EXPECT_TRUE(g_app->isPaused());
    EXPECT_TRUE(musicPaused());
    EXPECT_FLOAT_EQ(MusicThemeManager::instance().fader.duration, 0.25f);
    EXPECT_FALSE(g_windowActive);
    send(win::WM_ACTIVATE, win::WA_ACTIVE);
    EXPECT_FALSE(g_app->isPaused());
    EXPECT_FALSE(musicPaused());
    EXPECT_FLOAT_EQ(MusicThemeManager::instance().fader.duration, 0.25f);
    EXPECT_TRUE(g_windowActive);
}

TEST_F(RenderTest, UnderThePauseMenuRegainingTheFocusLeavesTheGamePaused)
{
    // The focus goes first, so that this message is what pauses the game; a game already paused
    // would ignore it, as the next test shows. The menu flag then has to keep the pause when the
    // focus returns.
    send(win::WM_ACTIVATE, win::WA_INACTIVE);
    PauseMenu::instance().open = true;
    send(win::WM_ACTIVATE, win::WA_ACTIVE);
    EXPECT_TRUE(g_app->isPaused());
    EXPECT_TRUE(g_windowActive);
    // The game is still paused here, so the pause is undone by hand for the tests that follow.
    PauseMenu::instance().open = false;
    g_app->unpause();
    MusicThemeManager::instance().resume(0.0f);
}

TEST_F(RenderTest, LosingTheFocusWhilePausedChangesNothing)
{
    g_app->pause();
    send(win::WM_ACTIVATE, win::WA_INACTIVE);
    // The inactive message leaves this flag true when the game is already paused, so it cannot be
    // read as a plain record of the focus.
    EXPECT_TRUE(g_windowActive);
    EXPECT_FALSE(musicPaused()) << "the music is paused only with the game";
    g_app->unpause();
}

TEST_F(RenderTest, FullScreenAndBackKeepTheDeviceAlive)
{
    ASSERT_TRUE(g_device->toggleFullscreen());
    EXPECT_FALSE(g_device->windowed);
    EXPECT_EQ(win::windowStyle(g_windowHandle), 0x90080000u);
    ASSERT_TRUE(g_device->toggleFullscreen());
    EXPECT_TRUE(g_device->windowed);
    EXPECT_EQ(win::windowStyle(g_windowHandle), 0x10CF0000u);
    beginFrame();
    endFrame();
    EXPECT_FALSE(g_device->deviceLost);
}

TEST_F(RenderTest, ADisplayModeGoesFullScreenAtThatSizeAndRescalesTheInterface)
{
    ASSERT_TRUE(g_device->setDisplayMode(800, 600));
    EXPECT_FALSE(g_device->windowed);
    EXPECT_EQ(g_displaySettings.bufferWidth, 800u);
    EXPECT_EQ(g_device->backBufferDesc.width, 800u);
    EXPECT_EQ(g_device->backBufferDesc.height, 600u);
    // At 800 x 600 this is 200 pixels to a unit both ways: 800 / 200 = 4 and 600 / 200 = 3. The
    // widget scale of 1.25 equals 800 / 640.
    EXPECT_FLOAT_EQ(uiUnitsWidth, 4.0f);
    EXPECT_FLOAT_EQ(uiUnitsHeight, 3.0f);
    EXPECT_FLOAT_EQ(widgetScaleFactor, 1.25f);
    // A size that is not listed keeps the size in use.
    g_device->setDisplayMode(700, 500);
    EXPECT_EQ(g_displaySettings.bufferWidth, 800u);
    EXPECT_FLOAT_EQ(uiUnitsWidth, 4.0f);
}

TEST(DeviceWindowDeathTest, AResetThatFailsWhileTogglingEndsTheProgramAfterTheBox)
{
    // The block runs in a child process and needs no clean-up; EXPECT_EXIT wants both the exit
    // code 0 and the message on stderr. The held texture is created after the start, so it is the
    // toggle's reset that fails and not the start-up.
    EXPECT_EXIT(
        {
            gpu::resetHeadlessAdapter();
            DisplaySettings settings;
            settings.setAppFlag(kAppFlagWindowed, true);
            startRenderer(settings);
            gpu::Texture* held = nullptr; // a default-pool texture makes every reset fail
            g_gpuDevice->createTexture(4, 4, 1, gpu::USAGE_RENDERTARGET, gpu::FMT_A8R8G8B8, gpu::POOL_DEFAULT,
                                       &held);
            g_device->toggleFullscreen();
        },
        testing::ExitedWithCode(0), "Failed to reset to/from windowed mode.");
}

} // namespace
