/*
 * Drives the real game in a window on an X server of a chosen size, for tests that press, point
 * and look at pictures. start() has to succeed first: it launches the process, finds the window
 * and begins counting its frames. The waits then go round pump(), which takes in the game's output
 * and adds up the frames drawn. Input helpers return only after the window has drawn two more
 * frames, so a following capture shows their effect. Failures carry report(), the state and the
 * last output of the game.
 */
#include "tests/desktop/DesktopGame.h"

#include "tests/integration/SampleRun.h"
#include "tests/support/TempDir.h"

#include <poll.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kTitle = "Brolkhaven";
constexpr int kFrameSeconds = 20;             // for the two frames after an event
constexpr int kCaptureMilliseconds = 250;     // a picture at least this often while waiting on one
constexpr std::size_t kReportedOutput = 1500; // characters of the output a report shows
constexpr std::size_t kReportedErrors = 4000; // and of a sanitizer's report
constexpr int kRestFrames = 6;                // frames a picture stays the same at rest

// A deadline on the steady clock, which a change of the system time does not move.
Clock::time_point after(int seconds)
{
    return Clock::now() + std::chrono::seconds(seconds);
}

// Counts matches that do not overlap: "aa" is found once in "aaa". The part must not be empty, or
// the search would stay in place.
int occurrences(const std::string& text, const std::string& part)
{
    int found = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++found;
    return found;
}

// The text less the lines the sound libraries write when the machine has no sound card.
std::string withoutSoundNoise(const std::string& text)
{
    std::string kept;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        // The newline stays with its line, and a last line without one is kept too.
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(from, end - from);
        // Searching backwards from position 0 can match only at the start of the line.
        if (line.rfind("ALSA lib ", 0) != 0 && line.rfind("AL lib: ", 0) != 0)
            kept += line;
        from = end;
    }
    return kept;
}

} // namespace

// Test names allow only letters, digits and underscores, which this form keeps to:
// "1280x720_desktop".
std::string desktopName(const testing::TestParamInfo<DesktopSize>& size)
{
    return std::to_string(size.param.width) + "x" + std::to_string(size.param.height) + "_desktop";
}

// The test library calls this to show the parameter in its messages, in place of raw bytes.
void PrintTo(const DesktopSize& size, std::ostream* out)
{
    *out << size.width << "x" << size.height;
}

DesktopGame::DesktopGame(int width, int height, const std::string& level)
    : level(level), server(width, height)
{}

// The order matters. Frames must be counted before the pointer is parked, because parking waits
// for frames, and the pointer must be over the window before the keyboard is checked, because the
// keyboard follows it.
testing::AssertionResult DesktopGame::start(int seconds)
{
    if (!server.ready())
        return testing::AssertionFailure()
               << "no X server at " << server.width() << "x" << server.height() << ": " << server.failure();
    samplerun::linkSampleData();
    std::vector<std::string> arguments;
    if (!level.empty())
        arguments.push_back(level);
    game = std::make_unique<GameProcess>(BROLKHAVEN_PROGRAM, arguments, server.name());
    if (!game->started())
        return testing::AssertionFailure() << "the game could not be started";
    const Clock::time_point deadline = after(seconds);
    // The window appears some time after the process starts. A game that ends early stops the
    // search at once instead of using up the time.
    while (!(windowId = server.findWindow(kTitle))) {
        if (!alive() || Clock::now() > deadline)
            return testing::AssertionFailure()
                   << "no window \"" << kTitle << "\" on the desktop within " << seconds << " s" << report();
        pump(50);
    }
    box = server.box(windowId);
    if (!server.watchFrames(windowId))
        return testing::AssertionFailure() << "cannot count the window's frames";
    park();
    if (!server.keysReach(windowId))
        return testing::AssertionFailure()
               << "the pointer over the window does not give it the keyboard" << report();
    return testing::AssertionSuccess();
}

void DesktopGame::pump(int milliseconds)
{
    // Wakes as soon as the game prints or the server sends something, else after the given time.
    // Before the game exists its descriptor is -1, which poll skips.
    pollfd sources[2] = {{game ? game->terminal() : -1, POLLIN, 0}, {server.connection(), POLLIN, 0}};
    poll(sources, 2, milliseconds);
    if (game)
        game->read();
    const int taken = server.takeFrames();
    // The waits set frames back to 0 for their own counting; drawn runs on across them.
    frames += taken;
    drawn += taken;
}

bool DesktopGame::alive()
{
    return game && game->running();
}

// Counts from the beginning of the output, so text printed before this call counts too: to wait
// for a second message, pass 2. The game must have been started.
bool DesktopGame::waitForOutput(const std::string& text, int seconds, int times)
{
    const Clock::time_point deadline = after(seconds);
    while (occurrences(game->output, text) < times) {
        if (!alive() || Clock::now() > deadline) {
            // Takes in what was printed since the last round, which is often the very line a game
            // writes before it ends.
            game->read();
            return occurrences(game->output, text) >= times;
        }
        pump(50);
    }
    return true;
}

Picture DesktopGame::capture()
{
    // Read again with each picture, so that a report gives the window's present place and size.
    box = server.box(windowId);
    return server.capture(windowId);
}

// The test runs at least once, even with no time left. The last picture is handed back on success
// and on failure alike, so a caller can show what was there instead.
bool DesktopGame::waitForPicture(const std::function<bool(const Picture&)>& test, int seconds, Picture* last)
{
    const Clock::time_point deadline = after(seconds);
    Picture picture;
    for (;;) {
        // Reset before the capture: a frame drawn while the picture is taken then counts as new
        // and leads to another picture straight away.
        frames = 0;
        picture = capture();
        if (test(picture))
            break;
        if (!alive() || Clock::now() > deadline) {
            if (last)
                *last = std::move(picture);
            return false;
        }
        // The next picture once the game has drawn again, or after a while should the frames
        // go uncounted.
        const Clock::time_point next = Clock::now() + std::chrono::milliseconds(kCaptureMilliseconds);
        while (frames == 0 && Clock::now() < next)
            pump(20);
    }
    if (last)
        *last = std::move(picture);
    return true;
}

// False as soon as the game has ended or the time is up. More frames than wanted may have been
// drawn on return.
bool DesktopGame::waitForFrames(int wanted, int seconds)
{
    const Clock::time_point deadline = after(seconds);
    // Frames the server counted before now were drawn before it took the last request.
    server.sync();
    frames = 0;
    while (frames < wanted) {
        if (!alive() || Clock::now() > deadline)
            return false;
        pump(50);
    }
    return true;
}

// Press and release each wait for frames, since both within one frame could pass the game unseen.
// A missed wait is recorded but does not leave the loop, so the release is still sent and no key
// stays down.
void DesktopGame::holdForFrames(const std::function<void(bool)>& press)
{
    for (const bool down : {true, false}) {
        press(down);
        // The frame after the next one began after the event had reached the game.
        if (!waitForFrames(2, kFrameSeconds))
            ADD_FAILURE() << "the window drew no two frames within " << kFrameSeconds << " s of a "
                          << (down ? "press" : "release") << report();
    }
}

void DesktopGame::tap(unsigned long keysym)
{
    holdForFrames([&](bool down) { server.key(keysym, down); });
}

void DesktopGame::click()
{
    holdForFrames([&](bool down) { server.leftButton(down); });
}

// Takes a place within the window and adds the window's corner, read afresh because the window may
// have moved.
void DesktopGame::pointAt(int x, int y)
{
    box = server.box(windowId);
    server.movePointer(box.x + x, box.y + y);
    // The game sees the pointer where it is once it has drawn two frames since.
    if (!waitForFrames(2, kFrameSeconds))
        ADD_FAILURE() << "the window drew no two frames within " << kFrameSeconds
                      << " s of the pointer's move" << report();
}

// The lower left corner, one pixel in from both edges: in a window 720 high, row 718 of 0 to 719.
// The pointer stays over the window, so the keyboard stays with it.
void DesktopGame::park()
{
    pointAt(1, box.height - 2);
}

// Gives the game's exit status, or -1 when it did not end in time and was killed.
int DesktopGame::closeWindow(int seconds)
{
    server.askToClose(windowId);
    const Clock::time_point deadline = after(seconds);
    while (alive()) {
        if (Clock::now() > deadline) {
            game->kill();
            return -1;
        }
        pump(50);
    }
    // The game may have printed after the last round, and a report should include that.
    game->read();
    return game->exitStatus;
}

// Uses what is already known and asks the window for nothing, so it also works when the window was
// never found or the game has ended.
std::string DesktopGame::report() const
{
    std::string text = "\n(desktop " + std::to_string(server.width()) + "x" + std::to_string(server.height());
    if (windowId)
        text += ", window " + std::to_string(box.width) + "x" + std::to_string(box.height) + " at " +
                std::to_string(box.x) + "," + std::to_string(box.y);
    if (game && game->ended)
        text += ", the game ended with " + std::to_string(game->exitStatus);
    const std::string xError = server.lastError();
    if (!xError.empty())
        text += ", last X error: " + xError;
    text += ")";
    if (game) {
        const std::string& printed = game->output;
        text += "\nthe game's output" +
                std::string(printed.size() > kReportedOutput ? ", its end:\n..." : ":\n") +
                printed.substr(printed.size() > kReportedOutput ? printed.size() - kReportedOutput : 0);
    }
    // A sanitizer's report from its first line, else the end of what the game wrote.
    const std::string errors = withoutSoundNoise(readWholeFile("stderr.txt"));
    std::size_t from = errors.find("ERROR: ");
    if (from == std::string::npos)
        from = errors.find("runtime error: ");
    // The line's start is one past the newline before the match. On the first line there is no
    // newline, and npos + 1 wraps to 0, the start of the text.
    if (from != std::string::npos)
        text += "\nits standard error:\n" + errors.substr(errors.rfind('\n', from) + 1, kReportedErrors);
    else if (!errors.empty())
        text += "\nits standard error, its end:\n" +
                errors.substr(errors.size() > kReportedOutput ? errors.size() - kReportedOutput : 0);
    return text;
}

// Ask it again and again with the text of what is shown. A change restarts the count of frames:
// after one at frame 100 it answers true from frame 106 on, if the text stays the same.
bool AtRest::operator()(const std::string& shown)
{
    if (shown != last) {
        last = shown;
        since = game->framesDrawn();
        return false;
    }
    return game->framesDrawn() - since >= kRestFrames;
}
