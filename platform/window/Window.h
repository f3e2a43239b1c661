// The windowing layer: named window classes with a window procedure, windows with a style, a
// message queue of the classic desktop kind and the cursor. SDL2 underneath; SDL's window events reach the
// queue as the messages a window procedure answers (see the table in Window.cpp), so callers keep
// the message model: peek, get, translate, dispatch, send, post, post quit, default handling.
//
// Rules callers keep:
// - Main thread only. The queue is the thread's queue: messages for every window and the quit
//   message, in the order they were posted; the quit message is handed out only when nothing else
//   waits.
// - Window sizes are client sizes: the window manager owns the frame, so adjusting a rectangle for a
//   style changes nothing and a window rectangle has the client's size at the window's position.
// - SDL's keyboard, mouse and controller events stay in SDL's queue for the input layer; only
//   window, quit and text events are taken out of it here.
#pragma once

#include <climits>
#include <cstdint>

namespace win {

struct WindowRecord;
using WindowHandle = WindowRecord*;

using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;
using WindowProc = LResult (*)(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam);

// Message numbers, as the classic desktop windowing numbers them.
enum : std::uint32_t {
    WM_NULL = 0x0000,
    WM_DESTROY = 0x0002,
    WM_SIZE = 0x0005,
    WM_ACTIVATE = 0x0006,
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012,
    WM_SETCURSOR = 0x0020,
    WM_GETMINMAXINFO = 0x0024,
    WM_NCHITTEST = 0x0084,
    WM_CHAR = 0x0102,
    WM_SYSCHAR = 0x0106,
    WM_SYSCOMMAND = 0x0112,
    WM_MOUSEMOVE = 0x0200,
    WM_POWERBROADCAST = 0x0218,
    WM_EXITSIZEMOVE = 0x0232,
};

// WM_SIZE wParam.
enum : WParam { SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2 };
// WM_ACTIVATE wParam, low word.
enum : WParam { WA_INACTIVE = 0, WA_ACTIVE = 1 };
// WM_SYSCOMMAND wParam.
enum : WParam {
    SC_SIZE = 0xF000,
    SC_MOVE = 0xF010,
    SC_MINIMIZE = 0xF020,
    SC_MAXIMIZE = 0xF030,
    SC_CLOSE = 0xF060,
    SC_KEYMENU = 0xF100,
    SC_RESTORE = 0xF120,
    SC_SCREENSAVE = 0xF140,
    SC_MONITORPOWER = 0xF170,
};
// WM_POWERBROADCAST wParam.
enum : WParam { PBT_APMQUERYSUSPEND = 0, PBT_APMRESUMESUSPEND = 7 };
// WM_NCHITTEST results.
enum : LResult { HTNOWHERE = 0, HTCLIENT = 1 };

// Window styles. A popup has no frame; a thick frame can be resized; WS_VISIBLE shows the window.
enum : std::uint32_t {
    WS_POPUP = 0x80000000,
    WS_VISIBLE = 0x10000000,
    WS_CAPTION = 0x00C00000,
    WS_SYSMENU = 0x00080000,
    WS_THICKFRAME = 0x00040000,
    WS_MINIMIZEBOX = 0x00020000,
    WS_MAXIMIZEBOX = 0x00010000,
    WS_OVERLAPPEDWINDOW = 0x00CF0000,
};

enum ShowCommand { SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOWMINIMIZED = 2, SW_SHOWMAXIMIZED = 3, SW_SHOW = 5 };

constexpr int kDefaultPosition = INT_MIN; // createWindow: let the system place the window

// Message boxes.
enum : std::uint32_t { MB_OK = 0x0, MB_YESNO = 0x4, MB_ICONERROR = 0x10 };
enum { IDOK = 1, IDYES = 6, IDNO = 7 };

struct Point {
    int x;
    int y;
};

struct Rect {
    int left;
    int top;
    int right;
    int bottom;
};

// WM_GETMINMAXINFO: lParam points at this; the procedure raises the minimum it wants.
struct MinMaxInfo {
    Point minTrackSize;
};

struct Message {
    WindowHandle window; // null for thread messages (the quit message)
    std::uint32_t message;
    WParam wParam;
    LParam lParam;
};

// Points travel in an LParam packed x in the low 16 bits, y in the next 16, signed.
constexpr LParam packPoint(int x, int y)
{
    return LParam((std::uint32_t(std::uint16_t(x)) | std::uint32_t(std::uint16_t(y)) << 16));
}
constexpr Point unpackPoint(LParam value)
{
    return {std::int16_t(std::uint32_t(value) & 0xFFFF), std::int16_t(std::uint32_t(value) >> 16)};
}

// Starts SDL's video (the offscreen driver when headless); every call below that needs it does
// this itself. False when the system has no video.
bool initialiseVideo();

// Sanitized builds: keeps every library loaded so far (the GL drivers SDL brought in among them)
// loaded until the process ends, so that the leak checker finds what the drivers hold still
// reachable instead of lost in unloaded code. Nothing otherwise.
void keepLibrariesLoaded();

// Window classes. A registration of a name that exists fails; unregistering an unknown name fails.
bool registerClass(const char* name, WindowProc procedure);
bool unregisterClass(const char* name);

// Null when the class is unknown or the system cannot make the window. Width and height are the
// client size; x or y kDefaultPosition lets the system choose. The procedure receives
// WM_GETMINMAXINFO before this returns.
WindowHandle createWindow(const char* className, const char* title, std::uint32_t style, int x, int y,
                          int width, int height);
// Sends WM_DESTROY to the procedure, then destroys the window; messages still queued for it are
// dropped. False for a handle that is not a live window.
bool destroyWindow(WindowHandle window);
bool isWindow(WindowHandle window);

void adjustWindowRect(Rect* rect, std::uint32_t style, bool menu);
std::uint32_t windowStyle(WindowHandle window); // 0 for no window
void setWindowStyle(WindowHandle window, std::uint32_t style);
bool getWindowRect(WindowHandle window, Rect* rect); // screen coordinates
bool getClientRect(WindowHandle window, Rect* rect); // (0, 0, width, height)
// Moves and sizes the window (client size), leaving it in the normal state, and shows it when asked.
bool setWindowPos(WindowHandle window, int x, int y, int width, int height, bool show);
void showWindow(WindowHandle window, int command);
bool isMinimized(WindowHandle window);
// Full screen at a resolution, or back to a window; false when the system refuses. A resolution
// the display has is switched to; any other is shown on a full-screen window at the desktop's
// size, which the graphics layer's present scales its back buffer of that resolution to. Either
// way the window covers the whole display, with a window manager or without one; back in a
// window it takes the place and size it had before.
bool setFullscreen(WindowHandle window, bool fullscreen, int width, int height);

// The picture a window shows: the graphics layer sets it to its back buffer's size, and its present
// fills the client area with it, shape kept: as large as fits, centred, black bars on the two
// other sides. Without a picture (0 x 0) the client area is the picture.
void setPictureSize(WindowHandle window, int width, int height);
bool getPictureSize(WindowHandle window, int* width, int* height); // the client size without one
// The rectangle a picture takes in an area (both in pixels, the rectangle's from the area's
// top-left corner); the whole area when either is empty.
Rect fitPicture(int pictureWidth, int pictureHeight, int areaWidth, int areaHeight);
// A point of the area to the picture's pixels through that rectangle: a point in the bars lands
// outside 0..width x 0..height.
Point areaToPicture(Point point, int pictureWidth, int pictureHeight, int areaWidth, int areaHeight);
// A screen point to the pixels of the window's picture.
bool screenToPicture(WindowHandle window, Point* point);
// The SDL_Window of a window, for the graphics layer only.
void* nativeWindow(WindowHandle window);

// Cursor: confinement to a screen rectangle (null frees it), visibility, position.
void clipCursor(WindowHandle window, const Rect* rect);
void showCursor(bool visible);
bool getCursorPos(Point* point); // screen coordinates
bool screenToClient(WindowHandle window, Point* point);

// The queue. A window filter of null takes every message of the thread; a window takes only that
// window's messages (never the quit message). A range of 0..0 takes every message number.
void postMessage(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam);
void postQuitMessage(int exitCode);
bool peekMessage(Message* message, WindowHandle filter, std::uint32_t first, std::uint32_t last, bool remove);
// Whether a quit or a close message waits, for any window, taking nothing: the two peeks for
// WM_QUIT and WM_CLOSE with a null filter, with one pump of the system's events.
bool quitOrCloseWaiting();
// Waits for a message: a positive answer for one, 0 for the quit message, -1 for a bad filter.
int getMessage(Message* message, WindowHandle filter, std::uint32_t first, std::uint32_t last);
void translateMessage(const Message* message);
LResult dispatchMessage(const Message* message); // calls the window's procedure; 0 without window
LResult sendMessage(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam);
// What a window does with a message its procedure leaves alone: WM_CLOSE destroys the window,
// WM_NCHITTEST tells the client area from the rest, WM_SETCURSOR shows the arrow, WM_SYSCOMMAND
// minimises, maximises, restores and closes.
LResult defWindowProc(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam);
// Moves what SDL has gathered into the queue; every queue operation above does it first.
void pumpSystemEvents();

// A box with the caption, the text and the buttons of the flags; answers IDOK, IDYES or IDNO.
// Headless, the box is printed on standard error and answered with its first button (Yes).
int messageBox(const char* text, const char* caption, std::uint32_t flags);
// Replaces every box with a function (tests); null restores the boxes.
using MessageBoxHook = int (*)(const char* text, const char* caption, std::uint32_t flags);
void setMessageBoxHook(MessageBoxHook hook);

} // namespace win
