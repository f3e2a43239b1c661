// The road from the front end into the sample level, end to end: the program on the built sample
// data, headless, with no level named and player 1's pad played back, counting frames. The main
// menu opens over its backdrop a little after the legal screen and the loading; Accept held over
// a few frames chooses "Play" (its first button), and the sample level starts about frame 564.
// The welcome dialog that opens as play begins takes the input while it is up: Triangle (back)
// closes it as soon as it listens, about frame 650. From then the stick is held forward with the
// lever's button (the left shoulder), as the sample's own play test holds them: the hero runs
// through the hall, raises the door, is sent to the yard's left and runs into the crate, which the
// attack button, tapped from then on, breaks; he takes its coins (about frame 1380). Then Start,
// which Escape also gives, pauses the game. Runs of four lengths capture the main menu, the
// level's first second with its title bars, help line and key counter, the coin counter after the
// crate's coins, and the pause menu; another recording goes to the credits instead.
#include "input/InputManager.h"
#include "input/PadState.h"
#include "tests/integration/SampleRun.h"
#include "tests/support/InputRecording.h"
#include "tests/support/SampleColours.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using SampleRun = samplerun::Run;

constexpr int kPlayPress = 500; // Accept on the main menu, held for ten frames
// Triangle on the welcome dialog, held for four frames, and what the dialog puts the run back by.
constexpr int kClosePress = kPlayPress + samplerun::kFrontEndWelcomeClose;
constexpr int kDialogDelay = samplerun::kFrontEndWelcomeDelay;
constexpr int kRunFrom = kClosePress + 6;        // the stick forward and the left shoulder held from here
constexpr int kRunTo = 1473 + kDialogDelay;      // to here
constexpr int kAttackFrom = 1118 + kDialogDelay; // the attack button tapped every 20 frames, for 4
constexpr int kAttackTo = 1460 + kDialogDelay;
constexpr int kPausePress = 1500 + kDialogDelay; // Start, held for six frames
constexpr int kRecordedFrames = 1700 + kDialogDelay;

constexpr int kMenuFrames = 480;  // the main menu, before Accept
constexpr int kTitleFrames = 630; // the title bars, the help line and the key counter, 1.1 s in
constexpr int kCoinsFrames = 1450 + kDialogDelay; // the crate's coins taken, the coin counter in
constexpr int kPauseFrames = 1580 + kDialogDelay; // the pause menu faded in
constexpr int kCreditsStick = 480;                // the stick down for six frames, then Accept at kPlayPress
constexpr int kCreditsFrames = 780;               // the roll's first lines up

std::string frontEndRecording()
{
    std::string recording =
        buttonRecording(kRunFrom, {{kPlayPress, PAD_X, 10}, {kClosePress, PAD_TRIANGLE, 4}});
    std::vector<ButtonPress> run = {{0, PAD_TRIGGER_LEFT1, kRunTo - kRunFrom}};
    for (int at = kAttackFrom; at < kAttackTo; at += 20)
        run.push_back({at - kRunFrom, PAD_SQUARE, 4});
    recording += buttonRecording(kRunTo - kRunFrom, run, 0.0f, 1.0f);
    recording += buttonRecording(kRecordedFrames - kRunTo, {{kPausePress - kRunTo, PAD_START, 6}});
    return recording;
}

// The run in the current folder, which the test's own scratch folder is.
SampleRun runFrontEnd(int frames)
{
    samplerun::linkSampleData();
    return samplerun::runSample("", frames, frontEndRecording());
}

using namespace samplecolours;

// The HUD's pictures: the pad's cross button (blue), the puzzle counter's key (cyan), the coin
// (gold) and the counters' digits (0.9 0.8 0.5).
bool isCrossBlue(u32 p)
{
    return near(p, 0x28, 0x78, 0xF0, 30);
}
bool isKeyCyan(u32 p)
{
    return near(p, 0x20, 0xE0, 0xE0, 30);
}
// The key under the help band's 60 % black.
bool isDimmedKeyCyan(u32 p)
{
    return near(p, 0x0D, 0x5A, 0x5A, 14);
}
bool isCoinGold(u32 p)
{
    return near(p, 0xF0, 0xC0, 0x20, 30);
}
bool isDigitGold(u32 p)
{
    return near(p, 230, 204, 128, 30);
}
// The help line's pale yellow text (1 1 0.5).
bool isHelpYellow(u32 p)
{
    return red(p) > 220 && green(p) > 220 && blue(p) > 90 && blue(p) < 170;
}

// The quest heading's plum (0.2 0.1 0.2) on the pause menu's parchment.
bool isPlum(u32 p)
{
    return near(p, 51, 26, 51, 30);
}

TEST(SampleFrontEnd, WithNoLevelNamedTheMainMenuOpensOverItsBackdrop)
{
    TempDir dir;
    const SampleRun run = runFrontEnd(kMenuFrames);
    EXPECT_EQ(run.exitCode, 0) << run.printed;
    EXPECT_FALSE(run.crashed);
    EXPECT_NE(run.logged.find("GameFlow: entered \"menustate\""), std::string::npos) << run.logged;
    EXPECT_EQ(run.logged.find("GameFlow: entered \"game play\""), std::string::npos) << run.logged;
    EXPECT_NE(run.printed.find("menus: main menu\n"), std::string::npos) << run.printed;
    ASSERT_EQ(run.frame.width, 800);
    ASSERT_EQ(run.frame.height, 600);

    const TgaImage& frame = run.frame;
    EXPECT_GT(frame.count(0, 0, 800, 150, isIndigo), 110000) << "the backdrop above the menu";
    EXPECT_GT(frame.count(0, 535, 800, 65, isIndigo), 45000) << "and below its band";
    EXPECT_GT(frame.count(0, 455, 800, 60, isBandGold), 30000) << "the backdrop's gold band";
    EXPECT_GT(frame.count(200, 195, 400, 45, isWhite), 300) << "the game's name";
    EXPECT_GT(frame.count(330, 275, 140, 45, isSelectedGold), 200) << "\"Play\", selected";
    EXPECT_GT(frame.count(300, 325, 200, 45, isLilac), 200) << "\"Credits\"";
    EXPECT_EQ(frame.count(300, 325, 200, 45, isSelectedGold), 0) << "\"Credits\" not selected";
}

// The stick down moves the selection to "Credits" and Accept chooses it: the wine-red backdrop
// slides in and the roll's lines come up from the bottom, the headings in the bold font's gold.
TEST(SampleFrontEnd, CreditsRollsItsLinesOverTheCreditsBackdrop)
{
    TempDir dir;
    samplerun::linkSampleData();
    std::string recording = buttonRecording(kCreditsStick, {});
    recording += stickRecording(6, 0.0f, -1.0f);
    recording += buttonRecording(kCreditsFrames, {{kPlayPress - kCreditsStick - 6, PAD_X, 8}});
    const SampleRun run = samplerun::runSample("", kCreditsFrames, recording);
    EXPECT_EQ(run.exitCode, 0) << run.printed;
    EXPECT_NE(run.printed.find("menus: credits\n"), std::string::npos) << run.printed;
    EXPECT_EQ(run.logged.find("GameFlow: entered \"game play\""), std::string::npos) << run.logged;
    ASSERT_EQ(run.frame.width, 800);

    const TgaImage& frame = run.frame;
    EXPECT_GT(frame.count(0, 0, 800, 300, [](u32 p) { return near(p, 0x4C, 0x14, 0x24, 10); }), 230000)
        << "the credits' backdrop, empty above the roll";
    EXPECT_EQ(frame.count(0, 0, 800, 600, isIndigo), 0) << "the main backdrop slid away";
    EXPECT_GT(frame.count(0, 300, 800, 300, isSelectedGold), 500) << "the headings";
    EXPECT_GT(frame.count(0, 300, 800, 300, [](u32 p) { return near(p, 230, 230, 242, 25); }), 1000)
        << "the lines under them";
}

// Accept on "Play" launches the sample level from the menu: the log passes from the front end to
// play, and the HUD shows the level's title bars, the help line in its dark band along the top
// with the cross button in place of "<X>", and the key counter (under the band) with its digits.
// The welcome dialog, sliding in from the left, covers the title itself and the lower bar's left.
TEST(SampleFrontEnd, PlayStartsTheSampleLevelWithItsTitleHelpLineAndKeyCounter)
{
    TempDir dir;
    const SampleRun run = runFrontEnd(kTitleFrames);
    samplerun::expectCleanRun(run);
    const size_t menu = run.logged.find("GameFlow: entered \"menustate\"");
    const size_t play = run.logged.find("GameFlow: entered \"game play\"");
    ASSERT_NE(menu, std::string::npos) << run.logged;
    ASSERT_NE(play, std::string::npos) << run.logged;
    EXPECT_LT(menu, play);
    EXPECT_NE(run.printed.find("menus: play\n"), std::string::npos) << run.printed;
    EXPECT_NE(run.printed.find("sample: the level-start thread woke\n"), std::string::npos) << run.printed;

    const TgaImage& frame = run.frame;
    // The title's bars, two pixels high at 0.17 and 0.33 of the height, 0.1 of the width longer
    // than the title at each end.
    EXPECT_GT(frame.count(180, 99, 440, 4, isWhite), 800) << "the bar above the title";
    EXPECT_GT(frame.count(602, 196, 22, 5, isWhite), 30) << "the bar below it, right of the dialog";
    EXPECT_EQ(frame.count(630, 99, 60, 4, isWhite), 0) << "the bars' right end";
    // The help band: its text and the cross button between "Press" and "to jump".
    EXPECT_GT(frame.count(300, 7, 200, 50, isCrossBlue), 150) << "the cross button";
    EXPECT_GT(frame.count(200, 20, 400, 35, isHelpYellow), 150) << "the help line's text";
    // The key counter at the top right: its icon and "0 / 3" left of it, dimmed by the band.
    EXPECT_GT(frame.count(710, 15, 60, 60, isDimmedKeyCyan), 800) << "the key icon, under the band";
    EXPECT_GT(frame.count(710, 15, 60, 60, isKeyCyan), 150) << "and below it";
    EXPECT_GT(frame.count(600, 30, 100, 40, isDigitGold), 40) << "the counter's digits";
}

// The crate's coins, which the hero takes, fill the purse, and the coin counter slides in below
// the key counter (the help line, which hides it, went long before).
TEST(SampleFrontEnd, TheCoinsTheHeroTakesShowInTheCoinCounter)
{
    TempDir dir;
    const SampleRun run = runFrontEnd(kCoinsFrames);
    samplerun::expectCleanRun(run);
    const size_t broke = run.printed.find("sample: the crate broke\n");
    ASSERT_NE(broke, std::string::npos) << run.printed;
    EXPECT_NE(run.printed.find("sample: the purse holds 12\n", broke), std::string::npos) << run.printed;

    const TgaImage& frame = run.frame;
    EXPECT_EQ(frame.count(300, 7, 200, 50, isCrossBlue), 0) << "the help line is gone";
    EXPECT_GT(frame.count(710, 15, 60, 60, isKeyCyan), 1200) << "the key icon, undimmed";
    EXPECT_GT(frame.count(685, 95, 64, 64, isCoinGold), 1500) << "the coin below the key";
    EXPECT_GT(frame.count(630, 110, 55, 35, isDigitGold), 30) << "the purse's total left of it";
}

// Start pauses: the dimmed game under the menu's title and its three entries, and the quest
// scroll with its heading and the level's three quests.
TEST(SampleFrontEnd, StartPausesWithTheMenuAndTheLevelsQuests)
{
    TempDir dir;
    const SampleRun run = runFrontEnd(kPauseFrames);
    samplerun::expectCleanRun(run);

    const TgaImage& frame = run.frame;
    // The dim: nothing of the level's bright colours is left in the corners above the scroll.
    EXPECT_EQ(
        frame.count(0, 0, 120, 200, [](u32 p) { return red(p) > 110 || green(p) > 110 || blue(p) > 110; }), 0)
        << "the dimmed game";
    EXPECT_GT(frame.count(300, 40, 200, 50, isTitleOrange), 300) << "the title";
    EXPECT_GT(frame.count(250, 95, 300, 30, isEntryText), 200) << "the first entry";
    EXPECT_GT(frame.count(250, 143, 300, 30, isEntryText), 200) << "the second entry";
    EXPECT_GT(frame.count(250, 191, 300, 30, isEntryText), 200) << "the third entry";
    EXPECT_GT(frame.count(60, 240, 680, 310, isParchment), 150000) << "the quest scroll";
    EXPECT_GT(frame.count(340, 275, 120, 30, isPlum), 100) << "its heading";
    // The three quests, one to a row, in black on the parchment.
    for (int row = 0; row < 3; ++row)
        EXPECT_GT(
            frame.count(195, 338 + 39 * row, 250, 24, [](u32 p) { return red(p) < 60 && green(p) < 60; }),
            150)
            << "quest " << row;
    EXPECT_EQ(frame.count(195, 338 + 39 * 3, 250, 24, [](u32 p) { return red(p) < 60 && green(p) < 60; }), 0)
        << "no fourth quest";
}

// The stick held down (back) on the open menu moves its selection: the menu takes input once its
// fade passes 0.9, about 0.67 s after Start; from no selection "next" takes the first entry, and
// the held stick steps again 0.325 s later, to the second.
TEST(SampleFrontEnd, AHeldStickMovesThePauseMenusSelection)
{
    constexpr int kStickFrom = 1560 + kDialogDelay;
    constexpr int kStickFrames = 30;
    constexpr int kFrames = 1600 + kDialogDelay;
    TempDir dir;
    samplerun::linkSampleData();
    std::string recording = frontEndRecording();
    for (int i = kStickFrom; i < kStickFrom + kStickFrames; ++i) {
        const f32 back = -1.0f;
        std::memcpy(&recording[size_t(i) * sizeof(InputRecordFrame) + offsetof(InputRecordFrame, sticks[1])],
                    &back, sizeof back);
    }
    const SampleRun run = samplerun::runSample("", kFrames, recording);
    samplerun::expectCleanRun(run);

    const TgaImage& frame = run.frame;
    EXPECT_EQ(frame.count(200, 95, 400, 30, isSelectedGreen), 0) << "the first entry, passed";
    EXPECT_GT(frame.count(200, 143, 400, 30, isSelectedGreen), 500) << "the second entry, selected";
    EXPECT_EQ(frame.count(200, 191, 400, 30, isSelectedGreen), 0) << "the third entry";
}

} // namespace
