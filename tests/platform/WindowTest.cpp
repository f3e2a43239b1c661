/*
 * Runs the window layer on SDL and checks its messages, sizes and coordinates. The fixture
 * registers a class whose procedure records each call in g_seen, creates one window and empties
 * the queue, so a test starts from silence. Tests then post messages or push SDL events and read
 * the result back through peekMessage or getMessage, or from g_seen when the procedure itself was
 * called. Fitting a picture into an area and mapping points back are plain arithmetic, tested from
 * tables without a window. The queue, the class names and the message box hook outlive a single
 * test, so each must be left clean.
 */
#include "platform/window/Window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace win;

// Global because a window procedure is a plain function with no place for a test's own state;
// SetUp empties it.
std::vector<Message> g_seen; // what the test procedure was called with

LResult recordingProc(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam)
{
    g_seen.push_back({window, message, wParam, lParam});
    // Here lParam carries a pointer to a structure that the procedure fills in. The default
    // handling still runs afterwards.
    if (message == WM_GETMINMAXINFO)
        reinterpret_cast<MinMaxInfo*>(lParam)->minTrackSize = {100, 80};
    return defWindowProc(window, message, wParam, lParam);
}

// Owns one visible window at 10, 20 of 320 x 200, numbers the tests below rely on. A test that
// destroys it sets the handle to null for TearDown.
class WindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Must come before createWindow, which already calls the procedure.
        g_seen.clear();
        ASSERT_TRUE(registerClass("window test", recordingProc));
        window =
            createWindow("window test", "window test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 320, 200);
        ASSERT_NE(window, nullptr);
        // Creating a window leaves messages waiting; they are dispatched here and then wiped from
        // the record.
        drain();
        g_seen.clear();
    }
    void TearDown() override
    {
        destroyWindow(window);
        // Takes what destroying the window left in the queue, which would otherwise reach the next
        // test.
        drain();
        unregisterClass("window test");
    }

    // Every message waiting, dispatched; returns their numbers in order.
    std::vector<std::uint32_t> drain()
    {
        std::vector<std::uint32_t> numbers;
        Message message;
        // A null window and the range 0, 0 mean no filter; the last argument removes the message
        // from the queue.
        while (peekMessage(&message, nullptr, 0, 0, true)) {
            numbers.push_back(message.message);
            dispatchMessage(&message);
        }
        return numbers;
    }

    WindowHandle window = nullptr;
};

TEST_F(WindowTest, ClassesAreRegisteredOnceByName)
{
    // SetUp has registered this name already, so a second attempt is refused.
    EXPECT_FALSE(registerClass("window test", recordingProc));
    EXPECT_EQ(createWindow("no such class", "", 0, 0, 0, 10, 10), nullptr);
    EXPECT_FALSE(unregisterClass("no such class"));
}

TEST_F(WindowTest, CreationAsksForTheMinimumSize)
{
    WindowHandle other = createWindow("window test", "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200);
    ASSERT_FALSE(g_seen.empty());
    // The size question comes before any other message, and the 100 x 80 that recordingProc
    // answers must reach SDL as the window's minimum.
    EXPECT_EQ(g_seen.front().message, std::uint32_t(WM_GETMINMAXINFO));
    int width = 0, height = 0;
    SDL_GetWindowMinimumSize(static_cast<SDL_Window*>(nativeWindow(other)), &width, &height);
    EXPECT_EQ(width, 100);
    EXPECT_EQ(height, 80);
    destroyWindow(other);
}

// A resolution the display lacks goes full screen on a window at the desktop's size, which the
// graphics present scales to; back to a window, the window is no longer full screen.
TEST_F(WindowTest, FullScreenAtAResolutionTheDisplayLacksFillsTheDesktop)
{
    auto* sdl = static_cast<SDL_Window*>(nativeWindow(window));
    SDL_DisplayMode desktop;
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
    const int width = desktop.w == 800 ? 640 : 800; // none of the offscreen display's
    // The height follows as three quarters of the width: 600 for 800, or 480 for 640.
    ASSERT_TRUE(setFullscreen(window, true, width, width * 3 / 4));
    // The desktop flag contains the plain full-screen bit, so the whole mask is compared; a test
    // for non-zero would also accept a real mode change.
    EXPECT_EQ(SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN_DESKTOP, Uint32(SDL_WINDOW_FULLSCREEN_DESKTOP));
    int shownWidth = 0, shownHeight = 0;
    SDL_GetWindowSize(sdl, &shownWidth, &shownHeight);
    EXPECT_EQ(shownWidth, desktop.w);
    EXPECT_EQ(shownHeight, desktop.h);
    ASSERT_TRUE(setFullscreen(window, false, 0, 0));
    EXPECT_EQ(SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN, 0u);
    // The position and size given in SetUp must come back, not the desktop's.
    Rect back = {};
    getWindowRect(window, &back);
    EXPECT_EQ(back.left, 10);
    EXPECT_EQ(back.top, 20);
    EXPECT_EQ(back.right - back.left, 320);
    EXPECT_EQ(back.bottom - back.top, 200);
    drain();
}

// The expected rectangle holds edges, not a size: right and bottom are left and top plus the shown
// width and height.
struct FitCase {
    const char* name;
    int pictureWidth, pictureHeight, areaWidth, areaHeight;
    Rect shown;
};

// Worked out by hand: the picture's scale is the smaller of the two ratios, its size rounded to
// the nearest pixel and the spare pixels split between the bars, the odd one on the right or below.
const FitCase kFitCases[] = {
    {"SameShape", 800, 600, 1600, 1200, {0, 0, 1600, 1200}},
    {"Exact", 800, 600, 800, 600, {0, 0, 800, 600}},
    {"WiderDesktop", 800, 600, 1280, 800, {106, 0, 1173, 800}},
    {"WideDesktop", 800, 600, 1920, 1080, {240, 0, 1680, 1080}},
    {"WiderWindow", 800, 600, 1000, 500, {166, 0, 833, 500}},
    {"TallerWindow", 800, 600, 1000, 1000, {0, 125, 1000, 875}},
    {"SmallerWindow", 640, 480, 320, 100, {93, 0, 226, 100}},
    {"NoPicture", 0, 0, 300, 200, {0, 0, 300, 200}},
    {"NoArea", 800, 600, 0, 0, {0, 0, 0, 0}},
};

class WindowFitPicture : public testing::TestWithParam<FitCase> {};

TEST_P(WindowFitPicture, KeepsTheShapeCentred)
{
    const FitCase& c = GetParam();
    // For WiderDesktop the ratios are 1280 / 800 = 1.6 and 800 / 600 = 1.33. The smaller gives
    // 1067 x 800, leaving 213 spare pixels: 106 on the left and 107 on the right, so the right
    // edge is 1173. An empty picture fills the area.
    const Rect shown = fitPicture(c.pictureWidth, c.pictureHeight, c.areaWidth, c.areaHeight);
    EXPECT_EQ(shown.left, c.shown.left);
    EXPECT_EQ(shown.top, c.shown.top);
    EXPECT_EQ(shown.right, c.shown.right);
    EXPECT_EQ(shown.bottom, c.shown.bottom);
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowFitPicture, testing::ValuesIn(kFitCases),
                         [](const testing::TestParamInfo<FitCase>& info) {
                             return std::string(info.param.name);
                         });

// 800 x 600 in a 1000 x 500 window: 667 x 500 from x 166, 1.2 picture pixels to a window pixel.
TEST(WindowAreaToPicture, MapsThroughTheScaleAndLeavesTheBarsOutside)
{
    // The scale uses the rounded width, 800 / 667. For x 832 that is 666 * 800 / 667 = 798.8, so
    // 798. Left of the picture, x 100 gives -79.2 and must become -80; cutting towards zero would
    // give -79.
    const struct {
        Point area;
        Point picture;
    } cases[] = {
        {{166, 0}, {0, 0}},       // the picture's corner
        {{832, 499}, {798, 598}}, // its last pixel, rounded down
        {{499, 250}, {399, 300}}, // the middle
        {{100, 250}, {-80, 300}}, // the left bar
        {{900, 250}, {880, 300}}, // the right bar
        {{165, -1}, {-2, -2}},    // above and left of the corner, still rounded down
    };
    for (const auto& c : cases) {
        const Point mapped = areaToPicture(c.area, 800, 600, 1000, 500);
        EXPECT_EQ(mapped.x, c.picture.x) << c.area.x << ", " << c.area.y;
        EXPECT_EQ(mapped.y, c.picture.y) << c.area.x << ", " << c.area.y;
    }
    // A picture the size of its area has scale 1 and no bars, so points pass unchanged.
    const Point same = areaToPicture({123, 45}, 800, 600, 800, 600);
    EXPECT_EQ(same.x, 123);
    EXPECT_EQ(same.y, 45);
}

TEST_F(WindowTest, AScreenPointReachesThePictureThroughTheWindowsCornerAndScale)
{
    int width = 0, height = 0;
    ASSERT_TRUE(getPictureSize(window, &width, &height));
    EXPECT_EQ(width, 320) << "without a picture the client area is the picture";
    EXPECT_EQ(height, 200);
    // The window's corner plus an offset of 160, 100, which is what should remain.
    Point point = {10 + 160, 20 + 100};
    ASSERT_TRUE(screenToPicture(window, &point));
    EXPECT_EQ(point.x, 160);
    EXPECT_EQ(point.y, 100);

    setPictureSize(window, 100, 100); // 200 x 200 from x 60 in the 320 x 200 client area
    ASSERT_TRUE(getPictureSize(window, &width, &height));
    EXPECT_EQ(width, 100);
    // The offset past the bar is 150, 50, and at two window pixels to a picture pixel it becomes
    // 75, 25.
    point = {10 + 60 + 150, 20 + 50};
    ASSERT_TRUE(screenToPicture(window, &point));
    EXPECT_EQ(point.x, 75);
    EXPECT_EQ(point.y, 25);
    EXPECT_FALSE(screenToPicture(nullptr, &point));
}

TEST_F(WindowTest, QueueKeepsOrderAndFiltersByWindowAndNumber)
{
    // A second window of the same class gives the window filter something to tell apart. Its
    // creation messages are drained so that only the posted ones wait.
    WindowHandle other = createWindow("window test", "", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50);
    drain();
    // Posted first, yet it must be delivered last. The 7 is the exit code, which returns as
    // wParam.
    postQuitMessage(7);
    postMessage(window, WM_PAINT, 1, 0);
    postMessage(other, WM_PAINT, 2, 0);
    postMessage(window, WM_CLOSE, 3, 0);
    Message message;
    // Found behind an earlier message of another window, and left in place because the last
    // argument is false.
    ASSERT_TRUE(peekMessage(&message, other, 0, 0, false));
    EXPECT_EQ(message.wParam, 2u);
    ASSERT_TRUE(peekMessage(&message, nullptr, WM_CLOSE, WM_CLOSE, false));
    EXPECT_EQ(message.wParam, 3u);
    // A window filter never sees the quit message; no filter gets it only when nothing else waits.
    EXPECT_FALSE(peekMessage(&message, window, WM_QUIT, WM_QUIT, false));
    EXPECT_TRUE(peekMessage(&message, nullptr, WM_QUIT, WM_QUIT, false));
    std::vector<WParam> order;
    int got;
    // getMessage returns 0 for the quit message, which ends the loop while still filling in
    // message.
    while ((got = getMessage(&message, nullptr, 0, 0)) > 0)
        order.push_back(message.wParam);
    EXPECT_EQ(got, 0);
    EXPECT_EQ(message.message, std::uint32_t(WM_QUIT));
    EXPECT_EQ(message.wParam, 7u);
    EXPECT_EQ(order, (std::vector<WParam>{1, 2, 3}));
    // Taking the quit message through getMessage also used it up.
    EXPECT_FALSE(peekMessage(&message, nullptr, 0, 0, false));
    destroyWindow(other);
}

TEST_F(WindowTest, AWaitingQuitOrCloseIsSeenWithoutTakingIt)
{
    struct Case {
        const char* name;
        std::vector<std::uint32_t> posted; // WM_QUIT here is postQuitMessage, taken last
        bool waiting;
    };
    const Case cases[] = {
        {"nothing", {}, false},
        {"a paint", {WM_PAINT}, false},
        {"a close behind a paint", {WM_PAINT, WM_CLOSE}, true},
        {"a quit", {WM_QUIT}, true},
        {"a close and a quit", {WM_PAINT, WM_CLOSE, WM_QUIT}, true},
    };
    // The cases share one window and queue, so each must empty the queue before the next begins.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::uint32_t number : c.posted) {
            if (number == WM_QUIT)
                postQuitMessage(0);
            else
                postMessage(window, number, 0, 0);
        }
        Message message;
        // The same question asked through two filtered peeks, neither removing anything, as a
        // check on quitOrCloseWaiting.
        const bool peeked = peekMessage(&message, nullptr, WM_QUIT, WM_QUIT, false) ||
                            peekMessage(&message, nullptr, WM_CLOSE, WM_CLOSE, false);
        EXPECT_EQ(quitOrCloseWaiting(), c.waiting);
        EXPECT_EQ(peeked, c.waiting);
        EXPECT_EQ(quitOrCloseWaiting(), c.waiting); // nothing was taken
        std::vector<std::uint32_t> taken;           // not dispatched: a close would destroy the window
        while (peekMessage(&message, nullptr, 0, 0, true))
            taken.push_back(message.message);
        // The order matches as posted because the rows put WM_QUIT last, where it is delivered
        // anyway.
        EXPECT_EQ(taken, c.posted);
        EXPECT_FALSE(quitOrCloseWaiting());
    }
}

TEST_F(WindowTest, DestroyingAWindowTellsItsProcedureAndDropsItsMessages)
{
    postMessage(window, WM_PAINT, 0, 0);
    ASSERT_TRUE(destroyWindow(window));
    // WM_DESTROY reaches the procedure during the call, with no dispatch needed, and is the last
    // message it sees.
    EXPECT_EQ(g_seen.back().message, std::uint32_t(WM_DESTROY));
    EXPECT_FALSE(isWindow(window));
    Message message;
    // The paint posted before the destruction must be gone with its window.
    EXPECT_FALSE(peekMessage(&message, nullptr, WM_PAINT, WM_PAINT, false));
    EXPECT_FALSE(destroyWindow(window));
    // Keeps TearDown from passing on the handle of a window that no longer exists.
    window = nullptr;
}

TEST_F(WindowTest, DefaultHandlingClosesAndTellsTheClientAreaFromTheRest)
{
    Rect rect;
    getWindowRect(window, &rect);
    // The point is in screen coordinates, here 15, 25, five pixels inside the corner.
    EXPECT_EQ(defWindowProc(window, WM_NCHITTEST, 0, packPoint(rect.left + 5, rect.top + 5)),
              LResult(HTCLIENT));
    EXPECT_EQ(defWindowProc(window, WM_NCHITTEST, 0, packPoint(rect.right + 5, rect.top)),
              LResult(HTNOWHERE));
    // sendMessage calls the procedure at once; recordingProc hands the close to defWindowProc,
    // which destroys the window.
    sendMessage(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(isWindow(window));
    window = nullptr;
}

// One SDL event and the exact messages it must turn into, in order. Only the first message has its
// wParam checked.
struct EventCase {
    const char* name;
    SDL_Event event;
    std::vector<std::uint32_t> messages;
    WParam firstWParam;
};

// The rest of the event is zero. The window's id is filled in by the test, since no window exists
// yet when the table is built.
SDL_Event windowEvent(std::uint8_t kind)
{
    SDL_Event event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.event = kind;
    return event;
}

SDL_Event otherEvent(std::uint32_t type)
{
    SDL_Event event = {};
    event.type = type;
    return event;
}

// One event may become several messages: a resize reports the new size and then the end of sizing,
// and a mouse move asks for the hit test and cursor before the move itself.
const EventCase kEventCases[] = {
    {"Exposed", windowEvent(SDL_WINDOWEVENT_EXPOSED), {WM_PAINT}, 0},
    {"Minimised", windowEvent(SDL_WINDOWEVENT_MINIMIZED), {WM_SIZE}, SIZE_MINIMIZED},
    {"Maximised", windowEvent(SDL_WINDOWEVENT_MAXIMIZED), {WM_SIZE}, SIZE_MAXIMIZED},
    {"Restored", windowEvent(SDL_WINDOWEVENT_RESTORED), {WM_SIZE}, SIZE_RESTORED},
    {"Resized", windowEvent(SDL_WINDOWEVENT_RESIZED), {WM_SIZE, WM_EXITSIZEMOVE}, SIZE_RESTORED},
    {"Moved", windowEvent(SDL_WINDOWEVENT_MOVED), {WM_EXITSIZEMOVE}, 0},
    {"FocusGained", windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), {WM_ACTIVATE}, WA_ACTIVE},
    {"FocusLost", windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), {WM_ACTIVATE}, WA_INACTIVE},
    {"Close", windowEvent(SDL_WINDOWEVENT_CLOSE), {WM_CLOSE}, 0},
    {"MouseLeft", windowEvent(SDL_WINDOWEVENT_LEAVE), {WM_NCHITTEST, WM_SETCURSOR}, 0},
    {"MouseMoved", otherEvent(SDL_MOUSEMOTION), {WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEMOVE}, 0},
    {"QuitRequest", otherEvent(SDL_QUIT), {WM_CLOSE}, 0},
};

// WindowTest already derives from testing::Test, so the parameter comes through the interface
// alone.
class WindowEvents : public WindowTest, public testing::WithParamInterface<EventCase> {};

TEST_P(WindowEvents, BecomeTheMessagesOfTheWindow)
{
    // A copy, because the parameter is const and the event still needs its window id.
    SDL_Event event = GetParam().event;
    const std::uint32_t id = SDL_GetWindowID(static_cast<SDL_Window*>(nativeWindow(window)));
    event.window.windowID = id;
    if (event.type == SDL_MOUSEMOTION)
        event.motion.windowID = id;
    // SDL returns 1 when the event was queued, 0 when a filter dropped it and a negative number on
    // error.
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    std::vector<std::uint32_t> messages;
    Message message;
    // The messages are taken but not dispatched, so the close cases do not destroy the window in
    // mid-test.
    while (peekMessage(&message, window, 0, 0, true)) {
        messages.push_back(message.message);
        if (messages.size() == 1) {
            EXPECT_EQ(message.wParam, GetParam().firstWParam);
        }
    }
    EXPECT_EQ(messages, GetParam().messages);
}

INSTANTIATE_TEST_SUITE_P(Sdl, WindowEvents, testing::ValuesIn(kEventCases),
                         [](const testing::TestParamInfo<EventCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(WindowTest, AltSpaceAsksForTheWindowMenu)
{
    SDL_Event event = {};
    event.type = SDL_KEYDOWN;
    event.key.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(nativeWindow(window)));
    event.key.keysym.sym = SDLK_SPACE;
    // The modifier travels in the event itself, so no Alt key has to be held.
    event.key.keysym.mod = KMOD_LALT;
    SDL_PushEvent(&event);
    Message message;
    // The number filter skips anything else the key press may have produced.
    ASSERT_TRUE(peekMessage(&message, window, WM_SYSCOMMAND, WM_SYSCOMMAND, true));
    EXPECT_EQ(message.wParam, WParam(SC_KEYMENU));
    // Clears any key press still in SDL's own queue, which the message filter does not touch.
    SDL_FlushEvent(SDL_KEYDOWN);
}

// Answers no only to a yes/no box whose caption starts with Q, so the answer shows that caption
// and flags both reached the hook. A null caption gets IDOK.
int answerNo(const char*, const char* caption, std::uint32_t flags)
{
    return caption && caption[0] == 'Q' && (flags & MB_YESNO) ? IDNO : IDOK;
}

TEST(MessageBox, HeadlessBoxesTakeTheirFirstAnswerAndAHookAnswersInstead)
{
    EXPECT_EQ(messageBox("text", "Question", MB_YESNO | MB_ICONERROR), IDYES);
    EXPECT_EQ(messageBox("text", "Note", MB_OK), IDOK);
    setMessageBoxHook(answerNo);
    // Without the hook this same box answered IDYES, so IDNO can only come from answerNo.
    EXPECT_EQ(messageBox("text", "Question", MB_YESNO), IDNO);
    // The hook is global and would otherwise answer the boxes of later tests.
    setMessageBoxHook(nullptr);
}

} // namespace
