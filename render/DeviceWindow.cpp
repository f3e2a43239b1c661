// The device's window: its class and creation, the window procedure, focus handling and the
// switches between windowed and full-screen mode.
#include "render/Device.h"

#include "audio/MusicThemeManager.h"
#include "platform/gfx/Gpu.h"
#include "render/DisplayHost.h"
#include "render/DisplaySettings.h"
#include "render/Frame.h"
#include "render/text/UIUnits.h"

const char* applicationTitle = "Brolkhaven";
const char* windowTitle = "Brolkhaven";

namespace gfx {

win::WindowHandle g_windowHandle = nullptr;
// Cleared only when losing the focus pauses the game; a game that was already paused leaves it
// set.
bool g_windowActive = true;

namespace {

constexpr u32 kWindowedStyle = win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE;          // 0x10CF0000
constexpr u32 kFullscreenStyle = win::WS_POPUP | win::WS_VISIBLE | win::WS_SYSMENU; // 0x90080000
constexpr f32 kMusicFadeSeconds = 0.25f;

bool blockedInFullscreen(win::WParam command)
{
    switch (command) {
    case win::SC_SIZE:
    case win::SC_MOVE:
    case win::SC_MAXIMIZE:
    case win::SC_KEYMENU:
    case win::SC_MONITORPOWER:
        return true;
    default:
        return false;
    }
}

} // namespace

// The window class takes a plain function, so this one hands the message to the device; with no
// g_windowDevice it gets the default treatment.
win::LResult windowProc(win::WindowHandle window, u32 message, win::WParam wParam, win::LParam lParam)
{
    if (g_windowDevice)
        return g_windowDevice->windowProc(window, message, wParam, lParam);
    return win::defWindowProc(window, message, wParam, lParam);
}

// The old window goes first, because a class cannot be unregistered while a window of it exists,
// and registering the same name twice fails.
bool Device::createWindow()
{
    if (g_windowHandle) {
        win::destroyWindow(g_windowHandle);
        g_windowHandle = nullptr;
    }
    win::unregisterClass(applicationTitle);
    if (!win::registerClass(applicationTitle, gfx::windowProc))
        return false;
    windowStyle = kWindowedStyle;
    win::Rect rect = {0, 0, s32(g_displaySettings.bufferWidth), s32(g_displaySettings.visibleHeight)};
    // The size asked for is that of the client area, so the rectangle grows by the frame and
    // caption. Its left and top go negative, hence the differences passed to createWindow.
    win::adjustWindowRect(&rect, windowStyle, false);
    win::WindowHandle made =
        win::createWindow(applicationTitle, windowTitle, windowStyle, win::kDefaultPosition,
                          win::kDefaultPosition, rect.right - rect.left, rect.bottom - rect.top);
    if (!made)
        return false;
    // Messages such as WM_SIZE arrive during creation, before this assignment runs.
    window = g_windowHandle = made;
    // Read back because the system may add bits of its own to the style asked for.
    windowStyle = win::windowStyle(made);
    win::getWindowRect(made, &windowRect);
    win::getClientRect(made, &clientRect);
    return true;
}

// A case that breaks still gets the default handling at the end; one that returns replaces it.
win::LResult Device::windowProc(win::WindowHandle handle, u32 message, win::WParam wParam, win::LParam lParam)
{
    switch (message) {
    case win::WM_DESTROY:
        // Destroying a window while the device is not ready, as createWindow may do, must not end
        // the message loop.
        if (g_deviceReady)
            win::postQuitMessage(0);
        break;
    case win::WM_SIZE:
        // Keeps the windowed style current, since toggleFullscreen puts it back when leaving full
        // screen.
        if (windowed && window)
            windowStyle = win::windowStyle(window);
        // clientRect is left alone here, so a window restored to its former size compares equal in
        // handleSizeChange and causes no reset.
        if (wParam == win::SIZE_MINIMIZED) {
            if (!windowed)
                win::clipCursor(window, nullptr);
            minimized = true;
            maximized = false;
        } else if (wParam == win::SIZE_MAXIMIZED) {
            minimized = false;
            maximized = true;
            handleSizeChange();
        } else if (wParam == win::SIZE_RESTORED && (maximized || minimized)) {
            // Sizing by dragging ends at WM_EXITSIZEMOVE instead.
            if (maximized)
                maximized = false;
            else
                minimized = false;
            handleSizeChange();
        }
        break;
    case win::WM_ACTIVATE:
        // The low word holds the activation state and the high word tells whether the window is
        // minimised, so the high word must be masked off.
        if ((wParam & 0xFFFF) == win::WA_INACTIVE)
            onDeactivate();
        else
            onActivate();
        return 0;
    case win::WM_PAINT:
        // A paint in the middle of a frame has to close the scene before presenting. The device is
        // tested again afterwards because ending the scene may have changed its state.
        if (g_gpuDevice && windowed && g_frame.inFrame) {
            endScene(true);
            if (!deviceLost && g_gpuDevice)
                g_gpuDevice->present();
        }
        break;
    case win::WM_CLOSE:
        destroyWindow(handle);
        return 0;
    case win::WM_SETCURSOR:
        if (!windowed && !deviceLost) {
            win::showCursor(false);
            // A nonzero answer stops the default handler from setting the class cursor again.
            return 1;
        }
        break;
    case win::WM_GETMINMAXINFO:
        reinterpret_cast<win::MinMaxInfo*>(lParam)->minTrackSize = {100, 100};
        break;
    case win::WM_NCHITTEST: {
        // In full screen the whole window counts as client area, so no border or caption reacts to
        // the mouse.
        if (!windowed) {
            cursorOverFrame = false;
            return win::HTCLIENT;
        }
        const win::LResult hit = win::defWindowProc(handle, message, wParam, lParam);
        cursorOverFrame = hit != win::HTCLIENT;
        return hit;
    }
    case win::WM_CHAR:
    case win::WM_SYSCHAR:
        return 0;
    case win::WM_SYSCOMMAND:
        // A command answered here never reaches the default handler, which is what would carry it
        // out.
        if (wParam == win::SC_SCREENSAVE || (!windowed && blockedInFullscreen(wParam)))
            return 1;
        break;
    case win::WM_MOUSEMOVE:
        if (g_gpuDevice && !deviceLost) {
            win::Point point = {0, 0};
            win::getCursorPos(&point);
            if (!windowed) // the back buffer's pixels, through the present's scale and bars
                win::screenToPicture(window, &point);
            g_gpuDevice->setCursorPosition(point.x, point.y, 0);
        }
        break;
    case win::WM_POWERBROADCAST:
        if (wParam == win::PBT_APMQUERYSUSPEND || wParam == win::PBT_APMRESUMESUSPEND)
            return 1;
        break;
    // A plain move ends here too; handleSizeChange then refreshes windowRect, finds the client
    // size unchanged and resets nothing.
    case win::WM_EXITSIZEMOVE:
        minimized = false;
        maximized = false;
        handleSizeChange();
        break;
    default:
        break;
    }
    return win::defWindowProc(handle, message, wParam, lParam);
}

// Pauses only a running game, so a pause that was there before is not taken over.
void Device::onDeactivate()
{
    DisplayHost* app = displayHost();
    if (!app || app->isPaused())
        return;
    g_windowActive = false;
    app->pause();
    MusicThemeManager::instance().pause(kMusicFadeSeconds);
}

void Device::onActivate()
{
    DisplayHost* app = displayHost();
    if (!app || !app->isPaused())
        return;
    g_windowActive = true;
    // Tested after g_windowActive is set, so the window counts as active even though game and
    // music stay as they are.
    if (app->pauseMenuOpen())
        return; // the game stays paused under its pause menu
    app->unpause();
    MusicThemeManager::instance().resume(kMusicFadeSeconds);
}

// Compares the client size with the one stored last, so a reset happens only when width or height
// differs.
void Device::handleSizeChange()
{
    const win::Rect before = clientRect;
    win::getWindowRect(window, &windowRect);
    win::getClientRect(window, &clientRect);
    const bool changed = clientRect.right - clientRect.left != before.right - before.left ||
                         clientRect.bottom - clientRect.top != before.bottom - before.top;
    if (!changed)
        return;
    // The back buffer keeps the display settings' size; the present scales it into the window.
    buildPresentParams();
    // A failed reset marks the device lost, which keeps the WM_PAINT and WM_MOUSEMOVE cases off
    // it.
    if (g_gpuDevice)
        deviceLost = !reset();
}

bool Device::toggleFullscreen()
{
    // Flipped before the window calls: a WM_SIZE sent on the way to full screen then finds
    // windowed false and leaves the saved windowStyle untouched.
    windowed = !windowed;
    if (!windowed)
        win::showWindow(window, win::SW_SHOWNORMAL);
    buildPresentParams();
    win::setWindowStyle(window, windowed ? windowStyle : kFullscreenStyle);
    // Only a failed switch to full screen is rolled back; a failed return to the window leaves
    // windowed set and just reports the failure.
    if (!reset()) {
        if (!windowed) {
            windowed = true;
            win::setWindowStyle(window, windowStyle);
            showWindowed();
        }
        return fail("Failed to reset to/from windowed mode.");
    }
    if (windowed) {
        if (maximized)
            win::showWindow(window, win::SW_SHOWMAXIMIZED);
        else
            showWindowed();
    }
    return true;
}

bool Device::setDisplayMode(u32 width, u32 height)
{
    // Set first for the same reason as in toggleFullscreen: messages sent by the calls below must
    // not overwrite the saved windowed style.
    windowed = false;
    for (const DisplayMode& mode : displayModes) {
        if (mode.width == width && mode.height == height) {
            g_displaySettings.bufferWidth = width;
            g_displaySettings.visibleHeight = height;
        }
    }
    win::showWindow(window, win::SW_SHOWNORMAL);
    buildPresentParams();
    win::setWindowStyle(window, kFullscreenStyle);
    reset();
    // The interface scales by the size in use, which for a size not listed is the one kept.
    const f32 usedWidth = f32(g_displaySettings.bufferWidth),
              usedHeight = f32(g_displaySettings.visibleHeight);
    computeUIUnits(usedWidth, usedHeight);
    return true;
}

} // namespace gfx
