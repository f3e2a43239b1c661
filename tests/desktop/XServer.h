// An X server of one test's own: Xvfb at a desktop size, 24-bit, on a display it picks itself, and
// the test's connection to it. Through the connection the test finds the game's window, reads its
// pixels, counts the frames the game puts on it and sends real key and pointer events (XTest). The
// server ends with the object, also when the test has failed. No Xlib type appears here, so a
// test that includes this header keeps Xlib's macros out of its names.
#pragma once

#include "tests/support/Tga.h"

#include <string>

// A picture of a window: 0xAARRGGBB, the top row first, with the capture files' helpers.
using Picture = TgaImage;

struct WindowBox {
    int x = 0; // on the desktop, the window's top left corner
    int y = 0;
    int width = 0;
    int height = 0;
};

class XServer {
public:
    using WindowId = unsigned long; // an X window; 0: none

    XServer(int width, int height); // starts the server and connects; see ready()
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool ready() const { return display != nullptr; }
    const std::string& failure() const { return why; }      // why the server is not ready
    const std::string& name() const { return displayName; } // ":N", for the game's DISPLAY
    int width() const { return desktopWidth; }
    int height() const { return desktopHeight; }
    int connection() const; // the connection's file descriptor, to poll on

    // The mapped top-level window with that title; 0 when there is none yet.
    WindowId findWindow(const char* title);
    // Where the window lies on the desktop; all zero when it went.
    WindowBox box(WindowId window);
    // The window's pixels (XGetImage of the window itself); empty when it cannot be read.
    Picture capture(WindowId window);

    // From now on each frame drawn into the window is counted (the DAMAGE extension).
    bool watchFrames(WindowId window);
    // The frames counted since the last call, reading what the server has sent.
    int takeFrames();
    // Makes the server handle every request sent so far; the frames it counted before are dropped.
    void sync();

    // Real input through the server: a key by its keysym, the pointer to a point of the desktop,
    // the left mouse button.
    void key(unsigned long keysym, bool down);
    void movePointer(int x, int y);
    void leftButton(bool down);
    // Asks the window to close, as a window manager does for its close button (WM_DELETE_WINDOW).
    void askToClose(WindowId window);
    // The keyboard's focus follows the pointer (the server's PointerRoot, as no window manager
    // runs) or rests on the window itself, and the pointer is over it.
    bool keysReach(WindowId window);

    // The last X protocol error of the connection, as text; empty when there was none.
    std::string lastError() const;

private:
    bool start(int width, int height);

    int desktopWidth;
    int desktopHeight;
    int server = -1;          // the Xvfb process
    void* display = nullptr;  // the connection, an Xlib Display
    unsigned long damage = 0; // the window's damage watch
    int damageEvent = 0;      // the DAMAGE extension's first event code
    std::string displayName;
    std::string why;
};
