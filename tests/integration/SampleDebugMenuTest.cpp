// The developer menu in the sample level, end to end: the program on the built sample data,
// headless, starting in "levels/sample" with player 1's pad played back, counting frames. Once
// play has begun the pad plays the chord sequence that opens the menu: the level's clock stops
// under the panel, the root window's title at its top and its pages below. The stick then walks
// down the rows to "Change level...", Cross opens it (the entries of "levellist.res" appear under
// it), the stick steps onto an entry and Cross chooses it: the menu closes and the game loads
// "levels/sample" again, or plays the cut scene "movies/scenes/sample". With "-nocheat" the chord
// opens nothing. In the ice dragon's arena the cheats page's "Kill Dragon" advances the battle.
#include "input/InputManager.h"
#include "input/PadState.h"
#include "tests/integration/SampleRun.h"
#include "tests/support/InputRecording.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// Play begins at about frame 410; the chord starts after it, well before the level script's
// thread dips the screen, 4 s into play.
constexpr int kChordFrom = 480;
constexpr int kChordFrames = 6; // each chord held this long, then a frame of rest
// The menu's chord (core/DebugMenu.cpp's first sequence): both upper shoulder buttons held, with
// Square, without, with Square, without, with Circle; on the keyboard Q and E held, with the left
// arrow key, without, with it, without, with the right arrow key.
const std::vector<std::vector<int>> kMenuChord = {
    {PAD_TRIGGER_LEFT1, PAD_TRIGGER_RIGHT1}, {PAD_TRIGGER_LEFT1, PAD_TRIGGER_RIGHT1, PAD_SQUARE},
    {PAD_TRIGGER_LEFT1, PAD_TRIGGER_RIGHT1}, {PAD_TRIGGER_LEFT1, PAD_TRIGGER_RIGHT1, PAD_SQUARE},
    {PAD_TRIGGER_LEFT1, PAD_TRIGGER_RIGHT1}, {PAD_TRIGGER_LEFT1, PAD_TRIGGER_RIGHT1, PAD_CIRCLE},
};
// The free camera's chord (the third sequence): both left shoulder buttons held, with Square,
// without, with Circle, without, with Square, with Circle; on the keyboard Q and Z held, with the
// arrow keys.
const std::vector<std::vector<int>> kFreeCameraChord = {
    {PAD_TRIGGER_LEFT1, PAD_TRIGGER_LEFT2},
    {PAD_TRIGGER_LEFT1, PAD_TRIGGER_LEFT2, PAD_SQUARE},
    {PAD_TRIGGER_LEFT1, PAD_TRIGGER_LEFT2},
    {PAD_TRIGGER_LEFT1, PAD_TRIGGER_LEFT2, PAD_CIRCLE},
    {PAD_TRIGGER_LEFT1, PAD_TRIGGER_LEFT2},
    {PAD_TRIGGER_LEFT1, PAD_TRIGGER_LEFT2, PAD_SQUARE},
    {PAD_TRIGGER_LEFT1, PAD_TRIGGER_LEFT2, PAD_CIRCLE},
};
// The menu opens on the root's first row, "Cheats..."; "AI..." follows, then "Change level...".
constexpr int kChangeLevelRow = 2;
constexpr int kTapFrames = 4;  // a tap of the stick down: one row
constexpr int kRestFrames = 6; // between taps and presses, the stick and buttons at rest

// From the start to the chord, the chord, then the walk to "Change level..." and Cross on it:
// the menu open with the level list shown. Then, when `choice` is 1 or more, that many steps down
// the list ("levels/sample", "levels/sample_arena", "movies/scenes/sample") and Cross.
std::string menuRecording(int choice)
{
    const auto rest = [](int frames) { return Stretch{frames, {}, 0.0f, 0.0f}; };
    const Stretch down{kTapFrames, {}, 0.0f, -1.0f};
    const Stretch cross{kTapFrames, {PAD_X}, 0.0f, 0.0f};
    std::vector<Stretch> stretches = {rest(kChordFrom)};
    for (const std::vector<int>& chord : kMenuChord) {
        stretches.push_back({kChordFrames, chord, 0.0f, 0.0f});
        stretches.push_back(rest(1));
    }
    stretches.push_back(rest(30));
    for (int row = 0; row < kChangeLevelRow; ++row) {
        stretches.push_back(down);
        stretches.push_back(rest(kRestFrames));
    }
    stretches.push_back(cross);
    stretches.push_back(rest(kRestFrames));
    for (int step = 0; step < choice; ++step) {
        stretches.push_back(down);
        stretches.push_back(rest(kRestFrames));
    }
    if (choice > 0)
        stretches.push_back(cross);
    return record(stretches);
}

// The welcome dialog, up from about frame 390, listens from about frame 465; until it goes the
// game gets none of the pad. Triangle closes it here, so that the left shoulders the free camera's
// chord holds turn the level's camera round the hero as they do in play.
constexpr int kCloseDialog = 472;

// From the start to the free camera's chord (Triangle closing the welcome dialog on the way), the
// chord, then, when `flight` is 1 or more, that many frames of the left stick pulled back, and rest
// to the end.
std::string freeCameraRecording(int flight)
{
    std::vector<Stretch> stretches = {{kCloseDialog, {}, 0.0f, 0.0f},
                                      {kTapFrames, {PAD_TRIANGLE}, 0.0f, 0.0f},
                                      {kChordFrom - kCloseDialog - kTapFrames, {}, 0.0f, 0.0f}};
    for (const std::vector<int>& chord : kFreeCameraChord) {
        stretches.push_back({kChordFrames, chord, 0.0f, 0.0f});
        stretches.push_back({1, {}, 0.0f, 0.0f});
    }
    stretches.push_back({30, {}, 0.0f, 0.0f});
    if (flight > 0)
        stretches.push_back({flight, {}, 0.0f, -1.0f});
    stretches.push_back({10, {}, 0.0f, 0.0f});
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

// The window's row colours: the title's blue, a plain row's orange (a closed page's too) and the
// selected row's yellow; the panel's red border.
bool isTitleBlue(u32 p)
{
    return near(p, 69, 77, 240, 40);
}
bool isRowOrange(u32 p)
{
    return near(p, 214, 117, 38, 40);
}
bool isSelectedYellow(u32 p)
{
    return near(p, 214, 214, 41, 40);
}
bool isBorderRed(u32 p)
{
    return red(p) > 200 && green(p) < 40 && blue(p) < 40;
}
int brightest(u32 p)
{
    return std::max({red(p), green(p), blue(p)});
}

// The panel on the 800 by 600 frame: 95% of its width and nine rows of the default font high,
// centred; each row 33 pixels high from the title's at the top.
constexpr int kPanelLeft = 15, kPanelRight = 785, kPanelTop = 145, kPanelBottom = 452;
constexpr int kRowHeight = 33;
constexpr int kFirstRowTop = kPanelTop + 5;
int rowTop(int row)
{
    return kFirstRowTop + row * kRowHeight;
}
constexpr int kChangeLevelShown = 3; // "Change level..." is drawn on the panel's fourth line
constexpr int kPanelWidth = kPanelRight - kPanelLeft;

// The run with the menu open and the level list shown, `extra` frames after the last press.
SampleRun runToTheOpenLevelList(int extra)
{
    const std::string recording = menuRecording(0);
    return samplerun::runSample("levels/sample", recordedFrames(recording) + extra, recording);
}

// The chord opens the panel over the level: framed in red, the level darkened behind it, the
// title at the top, the root's pages below it, "Change level..." selected in yellow and its level
// list open under it, one step further in.
TEST(SampleDebugMenu, TheChordOpensThePanelWithItsTitleAndRows)
{
    TempDir dir;
    samplerun::linkSampleData();
    const SampleRun run = runToTheOpenLevelList(30);
    samplerun::expectCleanRun(run);
    const TgaImage& frame = run.frame;
    EXPECT_GE(frame.count(kPanelLeft, kPanelTop, kPanelWidth, 1, isBorderRed), kPanelWidth) << "the top edge";
    EXPECT_GE(frame.count(kPanelLeft, kPanelBottom, kPanelWidth, 1, isBorderRed), kPanelWidth)
        << "the bottom";
    EXPECT_GE(frame.count(kPanelLeft, kPanelTop, 1, kPanelBottom - kPanelTop, isBorderRed), 300)
        << "the left";
    EXPECT_GE(frame.count(kPanelRight, kPanelTop, 1, kPanelBottom - kPanelTop, isBorderRed), 300)
        << "the right";
    EXPECT_EQ(frame.count(0, kPanelTop - 10, 800, 9, isBorderRed), 0) << "nothing red just above it";
    // Right of the rows' texts the panel darkens the level to a quarter of its light.
    EXPECT_EQ(frame.count(420, rowTop(7), 360, 60, [](u32 p) { return brightest(p) > 70; }), 0);

    EXPECT_GT(frame.count(kPanelLeft, rowTop(0), kPanelWidth, kRowHeight, isTitleBlue), 1000) << "the title";
    EXPECT_EQ(frame.count(kPanelLeft, rowTop(1), kPanelWidth, kPanelBottom - rowTop(1), isTitleBlue), 0)
        << "the title alone in blue";
    const int selected =
        frame.count(kPanelLeft, rowTop(kChangeLevelShown), kPanelWidth, kRowHeight, isSelectedYellow);
    EXPECT_GT(selected, 300) << "Change level... selected";
    EXPECT_LT(frame.count(kPanelLeft, kPanelTop, kPanelWidth, kPanelBottom - kPanelTop, isSelectedYellow),
              selected + 20)
        << "no other row selected";
    for (int row = 1; row < 9; ++row) {
        if (row != kChangeLevelShown) {
            EXPECT_GT(frame.count(kPanelLeft, rowTop(row), kPanelWidth, kRowHeight, isRowOrange), 50) << row;
        }
    }
    // The level list's three rows start a step further in than the root's pages round them.
    const int listTop = rowTop(kChangeLevelShown + 1), listHeight = 3 * kRowHeight;
    EXPECT_EQ(frame.count(kPanelLeft, listTop, 55, listHeight, isRowOrange), 0) << "the list indented";
    EXPECT_GT(frame.count(kPanelLeft, rowTop(kChangeLevelShown + 4), 55, kRowHeight, isRowOrange), 20)
        << "the next page not";
}

// The level script's thread that dips the screen 4 s into play waits on the level's clock, which
// stands still under the open menu: kept open to frame 1300, the menu holds the dip back.
constexpr const char* kDipLine = "sample: level levels/sample, language eng\n";

TEST(SampleDebugMenu, TheLevelsClockStandsStillUnderTheMenu)
{
    TempDir dir;
    samplerun::linkSampleData();
    const std::string recording = menuRecording(0);
    const SampleRun run = samplerun::runSample("levels/sample", 1300, recording);
    samplerun::expectCleanRun(run);
    EXPECT_NE(run.printed.find("sample: the level-start thread woke"), std::string::npos) << run.printed;
    EXPECT_EQ(run.printed.find(kDipLine), std::string::npos) << run.printed;
    EXPECT_GE(run.frame.count(kPanelLeft, kPanelTop, kPanelWidth, 1, isBorderRed), kPanelWidth)
        << "still open";
}

// The free camera's chord freezes the level as the menu's does, without a panel. The free camera
// starts where the level's camera stands as the chord ends, close behind the hero: his magenta
// tunic fills much of the view. Pulled back by the left
// stick for a third of a second, it sees him whole and small in the middle of the gateway.
TEST(SampleDebugMenu, TheFreeCameraFliesOverTheFrozenLevel)
{
    const auto runWith = [](int flight) {
        TempDir dir;
        samplerun::linkSampleData();
        return samplerun::runSample("levels/sample", 1300, freeCameraRecording(flight));
    };
    const SampleRun still = runWith(0);
    const SampleRun flown = runWith(20);
    for (const SampleRun* run : {&still, &flown}) {
        samplerun::expectCleanRun(*run);
        EXPECT_NE(run->printed.find("sample: the level-start thread woke"), std::string::npos)
            << run->printed;
        EXPECT_EQ(run->printed.find(kDipLine), std::string::npos) << "the level's clock stands still";
        EXPECT_LT(run->frame.count(kPanelLeft, kPanelTop, kPanelWidth, 1, isBorderRed), 100) << "no panel";
    }
    const auto tunic = [](u32 p) { return red(p) > 180 && green(p) < 60 && blue(p) > 140; };
    EXPECT_GT(still.frame.count(0, 0, 800, 600, tunic), 40000) << "close behind the hero";
    const int far = flown.frame.count(0, 0, 800, 600, tunic);
    EXPECT_GT(far, 1000) << "the hero still in view";
    EXPECT_LT(far, 10000) << "further off";
    EXPECT_GT(flown.frame.count(300, 150, 200, 250, tunic), far * 9 / 10) << "in the middle";
}

// Started with "-nocheat" the chord opens nothing.
TEST(SampleDebugMenu, NoCheatKeepsTheMenuShut)
{
    TempDir dir;
    samplerun::linkSampleData();
    const std::string recording = menuRecording(0);
    writeWholeFile("input.rec", recording);
    const int exitCode = runProgram(
        BROLKHAVEN_PROGRAM, {"-headless", "-frames", std::to_string(recordedFrames(recording) + 30),
                             "-capture", "frame.tga", "-nocheat", "-playback", "input.rec", "levels/sample"});
    EXPECT_EQ(exitCode, 0) << readWholeFile("stdout.txt");
    const TgaImage frame = readTga("frame.tga");
    ASSERT_EQ(frame.width, 800);
    EXPECT_LT(frame.count(kPanelLeft, kPanelTop, kPanelWidth, 1, isBorderRed), 100) << "no panel";
}

// "levels/sample" chosen from the level list: the menu closes and the level loads and starts
// again, its play state entered a second time.
TEST(SampleDebugMenu, ChangeLevelStartsTheSampleLevelAgain)
{
    TempDir dir;
    samplerun::linkSampleData();
    const std::string recording = menuRecording(1);
    // Long enough after the choice for the level to load and play to begin again.
    const SampleRun run = samplerun::runSample("levels/sample", recordedFrames(recording) + 600, recording);
    samplerun::expectCleanRun(run);
    EXPECT_EQ(timesIn(run.logged, "GameFlow: entered \"loading\""), 2) << run.logged;
    EXPECT_EQ(timesIn(run.logged, "GameFlow: entered \"game play\""), 2) << run.logged;
    EXPECT_LT(run.frame.count(kPanelLeft, kPanelTop, kPanelWidth, 1, isBorderRed), 100) << "the menu closed";
    // The level's clock runs again: the restarted level's thread dips the screen 4 s into its play.
    EXPECT_EQ(timesIn(run.printed, kDipLine), 1) << run.printed;
}

// "movies/scenes/sample" chosen: no level is loaded; the movie state plays the puppet show from
// the scenes' folder, its blue sky between the curtains filling the screen a second in.
TEST(SampleDebugMenu, ChangeLevelToTheCutScenePlaysItsMovie)
{
    TempDir dir;
    samplerun::linkSampleData();
    const std::string recording = menuRecording(3);
    const SampleRun run = samplerun::runSample("levels/sample", recordedFrames(recording) + 60, recording);
    EXPECT_EQ(run.exitCode, 0) << run.printed;
    EXPECT_FALSE(run.crashed) << readWholeFile("crashlog.txt");
    EXPECT_EQ(timesIn(run.logged, "GameFlow: entered \"movie\""), 1) << run.logged;
    EXPECT_EQ(timesIn(run.logged, "GameFlow: entered \"loading\""), 1) << run.logged;
    ASSERT_EQ(run.frame.width, 800);
    const auto sky = [](u32 p) { return blue(p) > 110 && red(p) < 60 && green(p) < 80; };
    const auto curtain = [](u32 p) { return red(p) > 90 && green(p) < 40 && blue(p) < 50; };
    EXPECT_GT(run.frame.count(200, 50, 400, 200, sky), 70000) << "the sky";
    EXPECT_GT(run.frame.count(0, 50, 60, 200, curtain), 10000) << "the left curtain";
}

// In the ice dragon's arena, once its battle has begun: the chord, Cross on "Cheats...", the
// stick down its rows to "Kill Dragon" and Cross on it. The dragon's health goes to nothing and its
// hit reaction advances the battle one stage, which the arena's script prints.
constexpr int kArenaChordFrom = 620; // the battle begins half a second into play
constexpr int kKillDragonRow = 9;    // the cheats page's ninth row, under "Cheats..." itself

std::string killDragonRecording()
{
    const Stretch down{kTapFrames, {}, 0.0f, -1.0f};
    const Stretch cross{kTapFrames, {PAD_X}, 0.0f, 0.0f};
    const Stretch pause{kRestFrames, {}, 0.0f, 0.0f};
    std::vector<Stretch> stretches = {{kArenaChordFrom, {}, 0.0f, 0.0f}};
    for (const std::vector<int>& chord : kMenuChord) {
        stretches.push_back({kChordFrames, chord, 0.0f, 0.0f});
        stretches.push_back({1, {}, 0.0f, 0.0f});
    }
    stretches.push_back({30, {}, 0.0f, 0.0f});
    stretches.push_back(cross);
    stretches.push_back(pause);
    for (int row = 0; row < kKillDragonRow; ++row) {
        stretches.push_back(down);
        stretches.push_back(pause);
    }
    stretches.push_back(cross);
    return record(stretches);
}

TEST(SampleDebugMenu, KillDragonOnTheCheatsPageAdvancesTheArenasBattle)
{
    TempDir dir;
    samplerun::linkSampleData();
    const std::string recording = killDragonRecording();
    const SampleRun run =
        samplerun::runSample("levels/sample_arena", recordedFrames(recording) + 30, recording);
    samplerun::expectCleanRun(run);
    EXPECT_EQ(timesIn(run.printed, "sample_arena: the battle begins\n"), 1) << run.printed;
    EXPECT_EQ(timesIn(run.printed, "sample_arena: icedragonBattleProgress 1\n"), 1) << run.printed;
    EXPECT_EQ(timesIn(run.printed, "sample_arena: icedragonBattleProgress 2\n"), 0) << "one stage at a time\n"
                                                                                    << run.printed;
    EXPECT_EQ(timesIn(run.printed, "sample_arena: icedragonHeadHits 1\n"), 0) << "no blow struck it";
}

} // namespace
