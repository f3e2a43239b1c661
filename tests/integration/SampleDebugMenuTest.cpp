// The developer menu in the sample level, end to end: the program on the built sample data,
// headless, starting in "levels/sample" with player 1's pad played back, counting frames. Once
// play has begun the pad plays the chord sequence that opens the menu: the game freezes under the
// panel, the root window's title at its top and its rows below. The stick then walks down the
// rows to "Change level...", Cross opens it (the level list's entries appear under it), the stick
// steps onto its first entry, "levels/sample", and Cross chooses it: the menu closes and the game
// loads the level again.
#include "input/InputManager.h"
#include "input/PadState.h"
#include "tests/integration/SampleRun.h"
#include "tests/support/InputRecording.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using SampleRun = samplerun::Run;

// A stretch of the recording: the buttons held and the left stick's place over its frames.
struct Stretch {
    int frames = 0;
    std::vector<int> buttons;
    f32 x = 0.0f, y = 0.0f;
};

std::string record(const std::vector<Stretch>& stretches)
{
    std::string bytes;
    for (const Stretch& stretch : stretches) {
        std::vector<ButtonPress> presses;
        for (const int button : stretch.buttons)
            presses.push_back({0, button, stretch.frames});
        bytes += buttonRecording(stretch.frames, presses, stretch.x, stretch.y);
    }
    return bytes;
}

// Play begins at about frame 410; the chord starts well after it.
constexpr int kChordFrom = 600;
constexpr int kChordFrames = 6; // each chord held this long, then a frame of rest
// The menu's chord (core/DebugMenu.cpp's first sequence): both upper shoulder buttons held, with
// Square, without, with Square, without, with Circle; on the keyboard Q and E held, with the left
// arrow key, without, with it, without, with the right arrow key.
const std::vector<std::vector<int>> kMenuChord = {
    {PAD_TRIGGER_LEFT1, PAD_TRIGGER_RIGHT1}, {PAD_TRIGGER_LEFT1, PAD_TRIGGER_RIGHT1, PAD_SQUARE},
    {PAD_TRIGGER_LEFT1, PAD_TRIGGER_RIGHT1}, {PAD_TRIGGER_LEFT1, PAD_TRIGGER_RIGHT1, PAD_SQUARE},
    {PAD_TRIGGER_LEFT1, PAD_TRIGGER_RIGHT1}, {PAD_TRIGGER_LEFT1, PAD_TRIGGER_RIGHT1, PAD_CIRCLE},
};
// The menu opens on the root's first row, "Cheats..."; "AI..." follows, then "Change level...".
constexpr int kChangeLevelRow = 2;
constexpr int kTapFrames = 4;  // a tap of the stick down: one row
constexpr int kRestFrames = 6; // between taps and presses, the stick and buttons at rest

// From the start to the chord, the chord, then the walk to "Change level..." and Cross on it:
// the menu open with the level list shown. `choose`: then a step onto "levels/sample" and Cross.
std::string menuRecording(bool choose)
{
    std::vector<Stretch> stretches = {{kChordFrom}};
    for (const std::vector<int>& chord : kMenuChord) {
        stretches.push_back({kChordFrames, chord});
        stretches.push_back({1});
    }
    stretches.push_back({30});
    for (int row = 0; row < kChangeLevelRow; ++row) {
        stretches.push_back({kTapFrames, {}, 0.0f, -1.0f});
        stretches.push_back({kRestFrames});
    }
    stretches.push_back({kTapFrames, {PAD_X}});
    stretches.push_back({kRestFrames});
    if (choose) {
        stretches.push_back({kTapFrames, {}, 0.0f, -1.0f});
        stretches.push_back({kRestFrames});
        stretches.push_back({kTapFrames, {PAD_X}});
    }
    return record(stretches);
}

int recordedFrames(const std::string& recording)
{
    return int(recording.size() / sizeof(InputRecordFrame));
}

int timesIn(const std::string& text, const std::string& line)
{
    int times = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
        ++times;
    return times;
}

bool near(u32 p, int r, int g, int b, int tolerance)
{
    return std::abs(red(p) - r) <= tolerance && std::abs(green(p) - g) <= tolerance &&
           std::abs(blue(p) - b) <= tolerance;
}

// The window's row colours: the title's blue, a sub-menu's green, a plain row's orange and the
// selected row's yellow.
bool isTitleBlue(u32 p) { return near(p, 69, 77, 240, 40); }
bool isSubMenuGreen(u32 p) { return near(p, 33, 217, 84, 40); }
bool isPlainOrange(u32 p) { return near(p, 214, 117, 38, 40); }
bool isSelectedYellow(u32 p) { return near(p, 214, 214, 41, 40); }
bool isBorderRed(u32 p) { return red(p) > 200 && green(p) < 40 && blue(p) < 40; }

TEST(SampleDebugMenu, DISABLED_TheChordOpensThePanelOverTheFrozenLevel)
{
    TempDir dir;
    samplerun::linkSampleData();
    const std::string recording = menuRecording(false);
    const SampleRun run = samplerun::runSample("levels/sample", recordedFrames(recording) + 30, recording);
    samplerun::expectCleanRun(run);
    const TgaImage& frame = run.frame;
    // The panel: 95% of the screen's width, centred, framed in red, its background darkening the
    // level behind it.
    EXPECT_GT(frame.count(0, 0, 800, 600, isBorderRed), 1500) << "the panel's border";
    EXPECT_GT(frame.count(0, 0, 800, 600, isTitleBlue), 100) << "the title";
    EXPECT_GT(frame.count(0, 0, 800, 600, isSubMenuGreen), 200) << "the sub-menus";
    EXPECT_GT(frame.count(0, 0, 800, 600, isPlainOrange), 100) << "the level list's rows";
    EXPECT_GT(frame.count(0, 0, 800, 600, isSelectedYellow), 50) << "the selected row";
}

TEST(SampleDebugMenu, DISABLED_ChangeLevelStartsTheSampleLevelAgain)
{
    TempDir dir;
    samplerun::linkSampleData();
    const std::string recording = menuRecording(true);
    // Long enough after the choice for the level to load and play to begin again.
    const SampleRun run = samplerun::runSample("levels/sample", recordedFrames(recording) + 600, recording);
    samplerun::expectCleanRun(run);
    EXPECT_EQ(timesIn(run.logged, "GameFlow: entered \"game play\""), 2) << run.logged;
}

} // namespace
