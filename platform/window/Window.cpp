// SDL's events become messages as follows (a watch sees every event as SDL queues it):
//
//   SDL event                         message(s) posted to the window
//   window exposed                    WM_PAINT
//   window minimised                  WM_SIZE SIZE_MINIMIZED
//   window maximised                  WM_SIZE SIZE_MAXIMIZED (client size in lParam)
//   window restored                   WM_SIZE SIZE_RESTORED
//   window resized by the user        WM_SIZE SIZE_RESTORED, then WM_EXITSIZEMOVE (a drag has ended)
//   window moved                      WM_EXITSIZEMOVE
//   focus gained / lost               WM_ACTIVATE WA_ACTIVE / WA_INACTIVE
//   window close, quit request        WM_CLOSE
//   mouse entered the window, moved   WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEMOVE
//   mouse left the window             WM_NCHITTEST at a point outside, WM_SETCURSOR
//   text typed                        WM_CHAR per character
//   Alt+Space                         WM_SYSCOMMAND SC_KEYMENU
#include "platform/window/Window.h"

#include "platform/os/Os.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace win {

// The address of a record is the WindowHandle callers hold. It stays fixed because State owns each
// record through a unique_ptr: growth of the window list moves the pointers, not the records.
struct WindowRecord {
    SDL_Window* sdl = nullptr;
    std::uint32_t id = 0;
    // Copied from the class at creation, so unregistering the class leaves existing windows
    // working.
    WindowProc procedure = nullptr;
    // The WS_ bits as last given to createWindow or setWindowStyle. showWindow and setWindowPos
    // change visibility without touching WS_VISIBLE here.
    std::uint32_t style = 0;
    int pictureWidth = 0; // 0 x 0: the client area is the picture
    int pictureHeight = 0;
    bool fullscreen = false;
    // Meaningful only while fullscreen is true. setFullscreen fills it on the way in and reads it
    // on the way out.
    SDL_Rect windowed = {0, 0, 0, 0}; // the client's place and size before full screen
};

namespace {

struct WindowClass {
    std::string name;
    WindowProc procedure;
};

// Everything the functions here share. Queued messages and the pending quit are kept apart, since
// a quit is handed out only when no queued message fits the request.
struct State {
    bool videoReady = false;
    std::vector<WindowClass> classes;
    std::vector<std::unique_ptr<WindowRecord>> windows;
    // Oldest first. postMessage appends, peekMessage takes the first match, and destroyWindow
    // drops what belongs to the window it destroys.
    std::deque<Message> queue;
    // A flag instead of a queue entry: posting twice still gives one quit, with the later code,
    // and clearing a window's messages can't lose it.
    bool quitPosted = false;
    int quitCode = 0;
    MessageBoxHook boxHook = nullptr;
};

// Built on first use, so no caller depends on the order in which static objects are initialised.
State& state()
{
    static State instance;
    return instance;
}

// Null for an id that has no record. That covers events raised inside SDL_CreateWindow as well,
// since createWindow adds the record only after that call returns; such events are dropped.
WindowRecord* findById(std::uint32_t id)
{
    for (auto& window : state().windows)
        if (window->id == id)
            return window.get();
    return nullptr;
}

WindowRecord* firstWindow()
{
    return state().windows.empty() ? nullptr : state().windows.front().get();
}

// The result points into the class vector and is good only until a class is registered or
// unregistered.
const WindowClass* findClass(const char* name)
{
    for (const WindowClass& windowClass : state().classes)
        if (windowClass.name == name)
            return &windowClass;
    return nullptr;
}

// Packs the client size the way WM_SIZE carries it in lParam.
LParam packSize(SDL_Window* window)
{
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    return packPoint(width, height);
}

// Posts in the order a procedure expects: hit test, cursor, then movement. The hit test carries
// screen coordinates, so the window's position is added, while WM_MOUSEMOVE keeps client
// coordinates. With the window at (100, 50) and the mouse at client (10, 20), the first gets (110,
// 70) and the last (10, 20).
void postMouseMessages(WindowRecord* window, int clientX, int clientY, bool inside)
{
    int left = 0;
    int top = 0;
    SDL_GetWindowPosition(window->sdl, &left, &top);
    postMessage(window, WM_NCHITTEST, 0, packPoint(left + clientX, top + clientY));
    // lParam holds the hit code in the low word and the mouse message that caused it in the high
    // word.
    postMessage(window, WM_SETCURSOR, WParam(window),
                LParam(inside ? HTCLIENT : HTNOWHERE) | WM_MOUSEMOVE << 16);
    if (inside)
        postMessage(window, WM_MOUSEMOVE, 0, packPoint(clientX, clientY));
}

// Only posts, never calls a window procedure: this runs inside SDL's event delivery, and the
// procedure gets the message later through dispatchMessage.
void translateWindowEvent(const SDL_WindowEvent& event)
{
    WindowRecord* window = findById(event.windowID);
    if (!window)
        return;
    switch (event.event) {
    case SDL_WINDOWEVENT_EXPOSED:
        postMessage(window, WM_PAINT, 0, 0);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        postMessage(window, WM_SIZE, SIZE_MINIMIZED, 0);
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        postMessage(window, WM_SIZE, SIZE_MAXIMIZED, packSize(window->sdl));
        break;
    case SDL_WINDOWEVENT_RESTORED:
        postMessage(window, WM_SIZE, SIZE_RESTORED, packSize(window->sdl));
        break;
    case SDL_WINDOWEVENT_RESIZED:
        if (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_MAXIMIZED)
            break; // the maximise message carries it
        // The size goes first, so that a handler that acts on the end of the drag has already seen
        // the new size.
        postMessage(window, WM_SIZE, SIZE_RESTORED, packSize(window->sdl));
        postMessage(window, WM_EXITSIZEMOVE, 0, 0);
        break;
    case SDL_WINDOWEVENT_MOVED:
        postMessage(window, WM_EXITSIZEMOVE, 0, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        postMessage(window, WM_ACTIVATE, WA_ACTIVE, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        postMessage(window, WM_ACTIVATE, WA_INACTIVE, 0);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        postMessage(window, WM_CLOSE, 0, 0);
        break;
    case SDL_WINDOWEVENT_LEAVE:
        // (-1, -1) lies just outside the client's top left corner, so the default hit test answers
        // HTNOWHERE. No WM_MOUSEMOVE follows.
        postMouseMessages(window, -1, -1, false);
        break;
    default:
        break;
    }
}

// The first code point of UTF-8 text; bad bytes pass as themselves.
std::uint32_t firstCodePoint(const char* text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    // ASCII, empty text, or a lone byte with nothing after it. The test also guarantees that
    // bytes[1] can be used below.
    if (bytes[0] < 0x80 || !bytes[1])
        return bytes[0];
    // Two bytes carry 5 + 6 bits: C3 A9 gives 3 << 6 | 0x29 = 0xE9.
    if ((bytes[0] & 0xE0) == 0xC0)
        return (bytes[0] & 0x1Fu) << 6 | (bytes[1] & 0x3Fu);
    // Three bytes carry 4 + 6 + 6 bits: E2 82 AC gives 0x2000 | 0x80 | 0x2C = 0x20AC. bytes[2] is
    // tested so that text ending early isn't read past its terminator.
    if ((bytes[0] & 0xF0) == 0xE0 && bytes[2])
        return (bytes[0] & 0x0Fu) << 12 | (bytes[1] & 0x3Fu) << 6 | (bytes[2] & 0x3Fu);
    return bytes[0];
}

// SDL calls this as each event is added to its queue, and ignores the return value of a watch.
// Events for windows without a record here are passed over.
int watchEvent(void*, SDL_Event* event)
{
    switch (event->type) {
    case SDL_WINDOWEVENT:
        translateWindowEvent(event->window);
        break;
    case SDL_QUIT:
        // A quit request goes to the oldest window as WM_CLOSE, so its procedure can still ask or
        // refuse. Only with no window left does it become a quit directly.
        if (WindowRecord* window = firstWindow())
            postMessage(window, WM_CLOSE, 0, 0);
        else
            postQuitMessage(0);
        break;
    case SDL_MOUSEMOTION:
        if (WindowRecord* window = findById(event->motion.windowID))
            postMouseMessages(window, event->motion.x, event->motion.y, true);
        break;
    case SDL_TEXTINPUT:
        if (WindowRecord* window = findById(event->text.windowID))
            postMessage(window, WM_CHAR, firstCodePoint(event->text.text), 0);
        break;
    case SDL_KEYDOWN:
        if (event->key.keysym.sym == SDLK_SPACE && (event->key.keysym.mod & KMOD_ALT))
            if (WindowRecord* window = findById(event->key.windowID))
                postMessage(window, WM_SYSCOMMAND, SC_KEYMENU, ' ');
        break;
    default:
        break;
    }
    return 0;
}

// Without a window manager nobody carries out the full-screen request: X keeps the window where
// it was while SDL counts it at the display's size. The window is moved over the display itself;
// a window manager, when there is one, keeps a full-screen window there anyway.
void coverDisplay(SDL_Window* window, int display)
{
    SDL_SysWMinfo info;
    // SDL checks this version before it fills the structure, so it must be set before the call
    // below.
    SDL_VERSION(&info.version);
    SDL_Rect bounds;
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 ||
        SDL_GetDisplayBounds(display, &bounds) != 0)
        return;
    XMoveResizeWindow(info.info.x11.display, info.info.x11.window, bounds.x, bounds.y, unsigned(bounds.w),
                      unsigned(bounds.h));
    // Xlib buffers requests; without the flush the move could wait until something else sends the
    // buffer.
    XFlush(info.info.x11.display);
}

// a * b / c rounded down, for a of either sign.
int scaleDown(int a, int b, int c)
{
    const std::int64_t product = std::int64_t(a) * b;
    return int(product >= 0 ? product / c : -((-product + c - 1) / c));
}

// True only for an exact width and height; format and refresh rate don't count. A failed mode
// count is negative, so the loop doesn't run and the answer is false.
bool displayHasMode(int display, int width, int height)
{
    const int count = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(display, i, &mode) == 0 && mode.w == width && mode.h == height)
            return true;
    }
    return false;
}

} // namespace

// Can be called repeatedly: after a success it returns at once, and after a failure the next call
// tries again. The hints must be set before SDL_InitSubSystem, which reads them.
bool initialiseVideo()
{
    State& s = state();
    if (s.videoReady)
        return true;
    // Without a display the offscreen driver still gives windows and GL contexts.
    if (os::headless() && !std::getenv("SDL_VIDEODRIVER"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    // SIGINT and SIGTERM belong to the os layer's quit handlers, not to SDL's event queue.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    // Added once, guarded by videoReady; a second watch would post every message twice.
    SDL_AddEventWatch(watchEvent, nullptr);
    s.videoReady = true;
    return true;
}

namespace {

// A null filter accepts messages of any window, and the range 0, 0 accepts any message number.
// Otherwise both ends of the range are included.
bool matches(const Message& message, WindowHandle filter, std::uint32_t first, std::uint32_t last)
{
    if (filter && message.window != filter)
        return false;
    return (first == 0 && last == 0) || (message.message >= first && message.message <= last);
}

// Reports the pending quit as a WM_QUIT without a window, so a request for one window's messages
// never gets it. Without remove the quit stays pending and is reported again.
bool takeQuit(Message* message, WindowHandle filter, std::uint32_t first, std::uint32_t last, bool remove)
{
    State& s = state();
    const bool inRange = (first == 0 && last == 0) || (WM_QUIT >= first && WM_QUIT <= last);
    if (!s.quitPosted || filter || !inRange)
        return false;
    *message = {nullptr, WM_QUIT, WParam(s.quitCode), 0};
    if (remove)
        s.quitPosted = false;
    return true;
}

// Brings the SDL window in line with the three style bits used here. A style without WS_VISIBLE
// hides the window, even if showWindow had shown it.
void applyStyle(WindowRecord* window)
{
    SDL_SetWindowBordered(window->sdl, (window->style & WS_CAPTION) ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowResizable(window->sdl, (window->style & WS_THICKFRAME) ? SDL_TRUE : SDL_FALSE);
    if (window->style & WS_VISIBLE)
        SDL_ShowWindow(window->sdl);
    else
        SDL_HideWindow(window->sdl);
}

// Lets the procedure fill in a smallest size. The message is sent, not posted, because info lives
// on this stack frame and must be filled before the call returns. Left at zero in either
// direction, no minimum is set.
void askMinimumSize(WindowRecord* window)
{
    MinMaxInfo info = {{0, 0}};
    sendMessage(window, WM_GETMINMAXINFO, 0, LParam(&info));
    if (info.minTrackSize.x > 0 && info.minTrackSize.y > 0)
        SDL_SetWindowMinimumSize(window->sdl, info.minTrackSize.x, info.minTrackSize.y);
}

// Stands in for a box that can't be shown: the text goes to stderr, and the answer is yes or OK,
// so the program goes on without waiting.
int printedBox(const char* text, const char* caption, std::uint32_t flags)
{
    std::fprintf(stderr, "%s\n%s\n", caption ? caption : "", text ? text : "");
    std::fflush(stderr);
    return (flags & MB_YESNO) ? IDYES : IDOK;
}

} // namespace

#if defined(__SANITIZE_ADDRESS__)
// Defined in AddressSanitizer builds only. GCC announces them with a macro, Clang through
// __has_feature, which is tested in a nested condition because a preprocessor without it couldn't
// parse the expression.
#define BH_KEEP_LIBRARIES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BH_KEEP_LIBRARIES 1
#endif
#endif

// Pins each shared library loaded so far, so that addresses inside it can still be turned into
// names after it is closed. Does nothing in other builds.
void keepLibrariesLoaded()
{
#ifdef BH_KEEP_LIBRARIES
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            // RTLD_NOLOAD only finds what is already loaded, and RTLD_NODELETE keeps it mapped
            // through later dlclose calls. The main program has an empty name and is skipped.
            if (info->dlpi_name && info->dlpi_name[0])
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
#endif
}

// Refuses a null name or procedure and a name already taken; the first registration stays as it
// was.
bool registerClass(const char* name, WindowProc procedure)
{
    if (!name || !procedure || findClass(name))
        return false;
    state().classes.push_back({name, procedure});
    return true;
}

bool unregisterClass(const char* name)
{
    auto& classes = state().classes;
    for (auto it = classes.begin(); it != classes.end(); ++it) {
        if (it->name == name) {
            classes.erase(it);
            return true;
        }
    }
    return false;
}

// The window is made hidden and shown last, so that its minimum size is in place before it
// appears. Null when the class is unknown, video can't start or SDL fails. The caller ends the
// window with destroyWindow.
WindowHandle createWindow(const char* className, const char* title, std::uint32_t style, int x, int y,
                          int width, int height)
{
    const WindowClass* windowClass = findClass(className);
    if (!windowClass || !initialiseVideo())
        return nullptr;
    const int left = x == kDefaultPosition ? int(SDL_WINDOWPOS_UNDEFINED) : x;
    const int top = y == kDefaultPosition ? int(SDL_WINDOWPOS_UNDEFINED) : y;
    std::uint32_t flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (style & WS_THICKFRAME)
        flags |= SDL_WINDOW_RESIZABLE;
    if (!(style & WS_CAPTION))
        flags |= SDL_WINDOW_BORDERLESS;
    SDL_Window* sdl = SDL_CreateWindow(title ? title : "", left, top, width, height, flags);
    if (!sdl)
        return nullptr;
    // Once is enough, and only after a window exists: SDL may load display and GL libraries while
    // making the first one.
    static bool kept = false;
    if (!kept) {
        keepLibrariesLoaded();
        kept = true;
    }
    auto record = std::make_unique<WindowRecord>();
    record->sdl = sdl;
    record->id = SDL_GetWindowID(sdl);
    record->procedure = windowClass->procedure;
    record->style = style;
    WindowRecord* window = record.get();
    state().windows.push_back(std::move(record));
    // Must follow the push_back, since sendMessage ignores a handle without a record. The
    // procedure therefore sees this handle before createWindow has returned it.
    askMinimumSize(window);
    if (style & WS_VISIBLE)
        SDL_ShowWindow(sdl);
    return window;
}

// Compares addresses without reading through the handle, so a handle whose window is gone can be
// passed. The other functions taking a handle rely on this check first.
bool isWindow(WindowHandle window)
{
    if (!window)
        return false;
    for (auto& record : state().windows)
        if (record.get() == window)
            return true;
    return false;
}

// The order matters. WM_DESTROY is sent while the handle still works; the queue is cleared after
// it, so messages the handler posts to this window go too; the record is freed last. A quit posted
// by the handler survives, as it isn't in the queue.
bool destroyWindow(WindowHandle window)
{
    if (!isWindow(window))
        return false;
    sendMessage(window, WM_DESTROY, 0, 0);
    State& s = state();
    for (auto it = s.queue.begin(); it != s.queue.end();)
        it = it->window == window ? s.queue.erase(it) : it + 1;
    SDL_DestroyWindow(window->sdl);
    for (auto it = s.windows.begin(); it != s.windows.end(); ++it) {
        if (it->get() == window) {
            s.windows.erase(it);
            break;
        }
    }
    return true;
}

// SDL sizes are client sizes without the frame, so there is no border to add and the rectangle
// stays as given.
void adjustWindowRect(Rect*, std::uint32_t, bool) {}

std::uint32_t windowStyle(WindowHandle window)
{
    return isWindow(window) ? window->style : 0;
}

void setWindowStyle(WindowHandle window, std::uint32_t style)
{
    if (!isWindow(window))
        return;
    window->style = style;
    applyStyle(window);
}

// In screen coordinates. SDL reports the client area's place and size, so borders and title bar
// aren't included.
bool getWindowRect(WindowHandle window, Rect* rect)
{
    if (!isWindow(window))
        return false;
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(window->sdl, &x, &y);
    SDL_GetWindowSize(window->sdl, &width, &height);
    *rect = {x, y, x + width, y + height};
    return true;
}

bool getClientRect(WindowHandle window, Rect* rect)
{
    if (!isWindow(window))
        return false;
    int width = 0, height = 0;
    SDL_GetWindowSize(window->sdl, &width, &height);
    *rect = {0, 0, width, height};
    return true;
}

// A show of false leaves visibility as it is; it doesn't hide the window.
bool setWindowPos(WindowHandle window, int x, int y, int width, int height, bool show)
{
    if (!isWindow(window))
        return false;
    // A maximised or minimised window is restored first, as its size is otherwise held by that
    // state.
    if (SDL_GetWindowFlags(window->sdl) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED))
        SDL_RestoreWindow(window->sdl);
    SDL_SetWindowPosition(window->sdl, x, y);
    SDL_SetWindowSize(window->sdl, width, height);
    if (show)
        SDL_ShowWindow(window->sdl);
    return true;
}

void showWindow(WindowHandle window, int command)
{
    if (!isWindow(window))
        return;
    switch (command) {
    case SW_HIDE:
        SDL_HideWindow(window->sdl);
        break;
    case SW_SHOWMINIMIZED:
        SDL_ShowWindow(window->sdl);
        SDL_MinimizeWindow(window->sdl);
        break;
    case SW_SHOWMAXIMIZED:
        SDL_ShowWindow(window->sdl);
        SDL_MaximizeWindow(window->sdl);
        break;
    case SW_SHOWNORMAL:
        SDL_ShowWindow(window->sdl);
        SDL_RestoreWindow(window->sdl);
        break;
    // Other commands only make the window visible and leave a minimised or maximised state alone.
    default:
        SDL_ShowWindow(window->sdl);
        break;
    }
}

bool isMinimized(WindowHandle window)
{
    return isWindow(window) && (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_MINIMIZED);
}

// width and height choose a display mode only when the display has exactly that size; otherwise
// the window covers the desktop in its current mode. False when SDL refuses, with the fullscreen
// flag unchanged.
bool setFullscreen(WindowHandle window, bool fullscreen, int width, int height)
{
    if (!isWindow(window))
        return false;
    if (!fullscreen) {
        if (SDL_SetWindowFullscreen(window->sdl, 0) != 0)
            return false;
        // Only a window that was full screen has a saved place; for another one the rectangle
        // could still be 0 x 0.
        if (window->fullscreen) {
            const SDL_Rect& place = window->windowed;
            SDL_SetWindowSize(window->sdl, place.w, place.h);
            SDL_SetWindowPosition(window->sdl, place.x, place.y);
        }
        window->fullscreen = false;
        return true;
    }
    // Saved on the first entry only. A change from one full-screen mode to another must not
    // overwrite the windowed place with the full-screen one.
    if (!window->fullscreen) {
        SDL_Rect& place = window->windowed;
        SDL_GetWindowPosition(window->sdl, &place.x, &place.y);
        SDL_GetWindowSize(window->sdl, &place.w, &place.h);
    }
    const int shown = SDL_GetWindowDisplayIndex(window->sdl);
    // SDL answers a negative index on failure; the first display is used then.
    const int display = shown < 0 ? 0 : shown;
    std::uint32_t flags = SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (displayHasMode(display, width, height)) {
        // The zero refresh rate means unspecified. SDL fills in a real rate and format from its
        // closest match; if it finds none, the request is used as written.
        SDL_DisplayMode mode = {SDL_PIXELFORMAT_ARGB8888, width, height, 0, nullptr};
        SDL_DisplayMode closest;
        if (SDL_GetClosestDisplayMode(display, &mode, &closest))
            mode = closest;
        SDL_SetWindowDisplayMode(window->sdl, &mode);
        flags = SDL_WINDOW_FULLSCREEN;
    }
    if (SDL_SetWindowFullscreen(window->sdl, flags) != 0)
        return false;
    window->fullscreen = true;
    coverDisplay(window->sdl, display);
    return true;
}

// If either side isn't positive, both become 0, so getPictureSize need only test the width. The
// window itself isn't resized.
void setPictureSize(WindowHandle window, int width, int height)
{
    if (!isWindow(window))
        return;
    const bool empty = width <= 0 || height <= 0;
    window->pictureWidth = empty ? 0 : width;
    window->pictureHeight = empty ? 0 : height;
}

bool getPictureSize(WindowHandle window, int* width, int* height)
{
    if (!isWindow(window))
        return false;
    if (window->pictureWidth > 0) {
        *width = window->pictureWidth;
        *height = window->pictureHeight;
        return true;
    }
    SDL_GetWindowSize(window->sdl, width, height);
    return true;
}

// The largest rectangle of the picture's shape centred in the area. An 800 x 600 picture in 1920 x
// 1080: across = 1152000 exceeds down = 864000, so the width becomes (864000 + 300) / 600 = 1440
// and the result is {240, 0, 1680, 1080}, with bars of 240 at the sides. With an empty picture or
// area, the whole area is returned, negative sides taken as 0.
Rect fitPicture(int pictureWidth, int pictureHeight, int areaWidth, int areaHeight)
{
    if (pictureWidth <= 0 || pictureHeight <= 0 || areaWidth <= 0 || areaHeight <= 0)
        return {0, 0, std::max(areaWidth, 0), std::max(areaHeight, 0)};
    int width = areaWidth;
    int height = areaHeight;
    // Compared as products, so a picture of the area's own shape gets no bar of rounding.
    const std::int64_t across = std::int64_t(areaWidth) * pictureHeight;
    const std::int64_t down = std::int64_t(areaHeight) * pictureWidth;
    if (across > down)
        width = int((down + pictureHeight / 2) / pictureHeight);
    else if (across < down)
        height = int((across + pictureWidth / 2) / pictureWidth);
    const int left = (areaWidth - width) / 2;
    const int top = (areaHeight - height) / 2;
    return {left, top, left + width, top + height};
}

// Undoes fitPicture for one point. With the 800 x 600 picture in 1920 x 1080, (960, 540) becomes
// (720 * 800 / 1440, 540 * 600 / 1080) = (400, 300). Points on the bars aren't clamped: x = 239
// gives -1.
Point areaToPicture(Point point, int pictureWidth, int pictureHeight, int areaWidth, int areaHeight)
{
    const Rect shown = fitPicture(pictureWidth, pictureHeight, areaWidth, areaHeight);
    const int width = shown.right - shown.left;
    const int height = shown.bottom - shown.top;
    // The fitted size can round to nothing, as for a 1 x 1000 picture in 100 x 100, where the
    // width is (100 + 500) / 1000 = 0. This keeps scaleDown from dividing by zero.
    if (pictureWidth <= 0 || pictureHeight <= 0 || width <= 0 || height <= 0)
        return point;
    return {scaleDown(point.x - shown.left, pictureWidth, width),
            scaleDown(point.y - shown.top, pictureHeight, height)};
}

// With no picture size set, the picture is the client area and this equals screenToClient. An
// unknown window leaves the point untouched.
bool screenToPicture(WindowHandle window, Point* point)
{
    if (!screenToClient(window, point))
        return false;
    int areaWidth = 0, areaHeight = 0, width = 0, height = 0;
    SDL_GetWindowSize(window->sdl, &areaWidth, &areaHeight);
    getPictureSize(window, &width, &height);
    *point = areaToPicture(*point, width, height, areaWidth, areaHeight);
    return true;
}

void* nativeWindow(WindowHandle window)
{
    return isWindow(window) ? window->sdl : nullptr;
}

// Takes screen coordinates, while SDL wants them relative to the window: for a window at (100,
// 50), {100, 50, 900, 650} becomes place (0, 0), size 800 x 600. A null rect lifts the limit.
void clipCursor(WindowHandle window, const Rect* rect)
{
    if (!isWindow(window))
        return;
    if (!rect) {
        SDL_SetWindowMouseRect(window->sdl, nullptr);
        return;
    }
    int x = 0, y = 0;
    SDL_GetWindowPosition(window->sdl, &x, &y);
    const SDL_Rect local = {rect->left - x, rect->top - y, rect->right - rect->left,
                            rect->bottom - rect->top};
    SDL_SetWindowMouseRect(window->sdl, &local);
}

// Sets the state outright; calls aren't counted, so one call with true undoes any number with
// false.
void showCursor(bool visible)
{
    if (state().videoReady)
        SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

bool getCursorPos(Point* point)
{
    if (!state().videoReady)
        return false;
    SDL_GetGlobalMouseState(&point->x, &point->y);
    return true;
}

bool screenToClient(WindowHandle window, Point* point)
{
    if (!isWindow(window))
        return false;
    int x = 0, y = 0;
    SDL_GetWindowPosition(window->sdl, &x, &y);
    point->x -= x;
    point->y -= y;
    return true;
}

// Only queues; the handle isn't checked here but in dispatchMessage.
void postMessage(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam)
{
    state().queue.push_back({window, message, wParam, lParam});
}

void postQuitMessage(int exitCode)
{
    state().quitPosted = true;
    state().quitCode = exitCode;
}

// Pumping runs watchEvent on new events, so their messages are queued when this returns. Only
// window and quit events are flushed; keyboard, mouse and text events stay in SDL's queue.
void pumpSystemEvents()
{
    if (!state().videoReady)
        return;
    SDL_PumpEvents();
    // The watch has turned these into messages already.
    SDL_FlushEvent(SDL_WINDOWEVENT);
    SDL_FlushEvent(SDL_QUIT);
}

bool peekMessage(Message* message, WindowHandle filter, std::uint32_t first, std::uint32_t last, bool remove)
{
    pumpSystemEvents();
    State& s = state();
    for (auto it = s.queue.begin(); it != s.queue.end(); ++it) {
        if (matches(*it, filter, first, last)) {
            *message = *it;
            // Erasing invalidates the iterator, which is why the message is copied before it and
            // the function returns straight after.
            if (remove)
                s.queue.erase(it);
            return true;
        }
    }
    return takeQuit(message, filter, first, last, remove);
}

// Looks without removing anything, so the normal message loop still receives the close or quit.
bool quitOrCloseWaiting()
{
    pumpSystemEvents();
    const State& s = state();
    for (const Message& message : s.queue)
        if (message.message == WM_QUIT || message.message == WM_CLOSE)
            return true;
    return s.quitPosted;
}

// Waits in steps of a millisecond until a message fits. Answers 0 for WM_QUIT, which ends the
// usual loop, 1 for other messages and -1 for a filter that is no window.
int getMessage(Message* message, WindowHandle filter, std::uint32_t first, std::uint32_t last)
{
    if (filter && !isWindow(filter))
        return -1;
    while (!peekMessage(message, filter, first, last, true))
        SDL_Delay(1);
    return message->message == WM_QUIT ? 0 : 1;
}

void translateMessage(const Message*) {}

LResult dispatchMessage(const Message* message)
{
    // A message copied out earlier can outlive its window, and WM_QUIT has none; both end here.
    if (!message || !isWindow(message->window))
        return 0;
    return message->window->procedure(message->window, message->message, message->wParam, message->lParam);
}

// Calls the procedure directly, ahead of anything queued, and returns its answer. The procedure
// may destroy the window, so a caller must check the handle before using it again.
LResult sendMessage(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam)
{
    if (!isWindow(window))
        return 0;
    return window->procedure(window, message, wParam, lParam);
}

// What a procedure falls back on for messages it doesn't handle. After WM_CLOSE the handle is no
// longer valid.
LResult defWindowProc(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam)
{
    if (!isWindow(window))
        return 0;
    switch (message) {
    case WM_CLOSE:
        destroyWindow(window);
        return 0;
    case WM_NCHITTEST: {
        Point point = unpackPoint(lParam);
        Rect client = {};
        screenToClient(window, &point);
        getClientRect(window, &client);
        const bool inside = point.x >= 0 && point.y >= 0 && point.x < client.right && point.y < client.bottom;
        return inside ? HTCLIENT : HTNOWHERE;
    }
    case WM_SETCURSOR:
        showCursor(true);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of a WM_SYSCOMMAND wParam are reserved in the Windows convention and
        // must be masked off before comparing.
        switch (wParam & 0xFFF0) {
        case SC_MINIMIZE:
            SDL_MinimizeWindow(window->sdl);
            break;
        case SC_MAXIMIZE:
            SDL_MaximizeWindow(window->sdl);
            break;
        case SC_RESTORE:
            SDL_RestoreWindow(window->sdl);
            break;
        case SC_CLOSE:
            // Posted instead of destroying at once, so that the window's own procedure can handle
            // the close.
            postMessage(window, WM_CLOSE, 0, 0);
            break;
        default:
            break; // the window manager moves, sizes and runs the screen saver
        }
        return 0;
    default:
        return 0;
    }
}

// The hook comes first, even without a display; then stderr when headless, then a real box, with
// stderr again if SDL can't show it.
int messageBox(const char* text, const char* caption, std::uint32_t flags)
{
    if (state().boxHook)
        return state().boxHook(text, caption, flags);
    if (os::headless())
        return printedBox(text, caption, flags);
    const std::uint32_t icon = (flags & MB_ICONERROR) ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    if (!(flags & MB_YESNO)) {
        if (SDL_ShowSimpleMessageBox(icon, caption, text, nullptr) == 0)
            return IDOK;
        return printedBox(text, caption, flags);
    }
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "No"},
    };
    const SDL_MessageBoxData box = {icon, nullptr, caption, text, SDL_arraysize(buttons), buttons, nullptr};
    int pressed = IDNO;
    if (SDL_ShowMessageBox(&box, &pressed) != 0)
        return printedBox(text, caption, flags);
    return pressed;
}

// Null removes the hook and brings back the boxes of messageBox itself.
void setMessageBoxHook(MessageBoxHook hook)
{
    state().boxHook = hook;
}

} // namespace win
