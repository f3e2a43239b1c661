// The game on a desktop of its own, for one test: an X server at the desktop's size, the built game
// started under it on the built sample data (linked into the current folder, the test's scratch
// folder), its window found by its title, and what a player does: keys pressed and let go, the
// pointer moved, the left button clicked, all through the X server. Every wait is bounded and
// reads the game's output as it goes, so the game never stalls on a full terminal; a wait ends
// early, false, when the game has exited. The game and the server end with the object.
#pragma once

#include "tests/desktop/GameProcess.h"
#include "tests/desktop/XServer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

// The desktops the tests run at, as the tests' names show them ("1280x800_desktop").
struct DesktopSize {
    int width;
    int height;
};
inline constexpr DesktopSize kDesktopSizes[] = {{800, 600}, {1280, 800}, {1920, 1080}};
std::string desktopName(const testing::TestParamInfo<DesktopSize>& size);
void PrintTo(const DesktopSize& size, std::ostream* out);

// The bounds of the waits, generous for a sanitized build drawn in software: the start-up (the
// legal screen's five seconds, the loads) and the game's answer to an event.
constexpr int kStartSeconds = 120;
constexpr int kAnswerSeconds = 20;

class DesktopGame {
public:
    // level: a level to start in, as the command line names it; empty for the front end.
    DesktopGame(int width, int height, const std::string& level);

    // The server up, the game started and its window shown, with the pointer moved over the
    // window and the keys reaching it.
    testing::AssertionResult start(int seconds);

    // The text printed at least that many times in all.
    bool waitForOutput(const std::string& text, int seconds, int times = 1);
    // A picture of the window that passes the test; the last one taken goes to *last.
    bool waitForPicture(const std::function<bool(const Picture&)>& test, int seconds,
                        Picture* last = nullptr);
    Picture capture();
    // This many frames drawn into the window from now on.
    bool waitForFrames(int frames, int seconds);

    // A key (an X keysym) pressed and let go, each held until the game has drawn two frames, so
    // that the game, which looks at its keys once a frame, sees both.
    void tap(unsigned long keysym);
    // The pointer to a point of the window.
    void pointAt(int x, int y);
    // The pointer to the window's bottom left corner, away from every menu entry.
    void park();
    // The left button pressed and let go where the pointer is, held like a tap's key.
    void click();

    // The window closed as a player closes it; the game's exit code once it has ended, -1 when
    // it did not end within the time (it is killed then).
    int closeWindow(int seconds);

    const WindowBox& window() const { return box; }
    long framesDrawn() const { return drawn; } // since the window was found
    const std::string& output() const { return game->output; }
    // For a failure's message: the window, the output's last lines and what the game wrote on
    // its standard error.
    std::string report() const;

private:
    // Waits up to that many milliseconds for the game's output or the server's events and takes
    // what came.
    void pump(int milliseconds);
    bool alive();
    void holdForFrames(const std::function<void(bool)>& press);

    std::string level;
    XServer server;
    std::unique_ptr<GameProcess> game;
    XServer::WindowId windowId = 0;
    WindowBox box;
    int frames = 0; // counted since the last waitForFrames began
    long drawn = 0;
};

// Whether what the window shows has come to rest: the same description (the boxes of what a test
// found in it) over a few frames, as when what slides in has stopped. For the test of a wait.
class AtRest {
public:
    explicit AtRest(const DesktopGame& game) : game(&game) {}
    bool operator()(const std::string& shown);

private:
    const DesktopGame* game; // not owned
    std::string last;
    long since = 0; // the frame count when last was first seen
};
