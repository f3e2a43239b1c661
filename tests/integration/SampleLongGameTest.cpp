// A long game in one process, end to end: the program on the built sample data, headless, from the
// front end with player 1's pad played back, counting frames, under the sanitizers with the leak
// check at exit. "Play" starts the sample level, where the hero runs through the hall and the yard
// and breaks the crate; the pause menu's "Quit to the menu" and its "Yes" go back to the main menu.
// "Castle smash" starts a match whose side 0 throws a rock and hands the turn over before the
// pause menu quits it too. The developer menu's level list, opened over the main menu, starts the
// ice dragon's arena, where the hero strikes the dragon before quitting; "Play" then starts the
// sample level a second time, played as the first, and its quit leads to the menu once more.
//
// Each level's start logs "level counts: <level> ..." (app/level/LevelCounts.h): what the levels
// make and their ends must take down. Whatever one of them left behind shows in a later line, so
// the second start of the sample level counts what the first did, and the menu after the second
// run of the sample level counts what the menu before it did.
#include "input/PadState.h"
#include "tests/integration/SampleRun.h"
#include "tests/support/InputRecording.h"

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using SampleRun = samplerun::Run;

// Frames of the recording, each one tick of the frame loop; the loading screens and the states'
// waits take the same number of them on every run.
// Each run of the sample level is put back by its welcome dialog, closed with Triangle.
constexpr int kWelcome = samplerun::kFrontEndWelcomeDelay;
constexpr int kFirstPlayPress = 500;        // Accept on the main menu, which is up from frame 408
constexpr int kSmashFrom = 1748 + kWelcome; // the castle-smash road, counted from the main menu's return
constexpr int kSmashQuit = 4300 + kWelcome; // Start in the match, in play again after the turn
constexpr int kChordFrom = 4600 + kWelcome; // the developer menu's chord on the main menu
constexpr int kArenaFrom = 4401 + kWelcome; // the arena's play begins 391 frames after this
constexpr int kSecondPlayPress = 5759 + kWelcome; // Accept on the main menu
constexpr int kFrames = 7100 + 2 * kWelcome;      // the main menu is up again by then

// The pause menu, opened by Start: the stick held back steps its selection from none to "Resume"
// and then, once its repeat has passed, to "Quit to the menu"; Cross opens the question, a tap of
// the stick selects "Yes" and Cross answers it. Castle smash reads the second player's pad as well,
// which steps the selection twice as fast: the stick is held half as long there.
void quitToTheMenu(int at, int stickFrames, std::vector<ButtonPress>& presses, std::vector<StickHold>& holds)
{
    presses.push_back({at, PAD_START, 6});
    holds.push_back({at + 60, stickFrames, 0.0f, -1.0f});
    presses.push_back({at + 110, PAD_X, 6});
    holds.push_back({at + 140, 6, 0.0f, -1.0f});
    presses.push_back({at + 160, PAD_X, 6});
}

// Accept on the main menu's "Play", then the sample level as its front-end test plays it: Triangle
// closing the welcome dialog, the stick forward with the lever's button held through the hall and
// into the yard, and the attack button tapped at the crate.
void playTheSampleLevel(int playPress, std::vector<ButtonPress>& presses, std::vector<StickHold>& holds)
{
    const int closePress = playPress + samplerun::kFrontEndWelcomeClose;
    const int runFrom = closePress + 6;
    const int runTo = playPress + 973 + kWelcome;
    presses.push_back({playPress, PAD_X, 10});
    presses.push_back({closePress, PAD_TRIANGLE, 4});
    holds.push_back({runFrom, runTo - runFrom, 0.0f, 1.0f});
    presses.push_back({runFrom, PAD_TRIGGER_LEFT1, runTo - runFrom});
    for (int at = playPress + 618 + kWelcome; at < playPress + 960 + kWelcome; at += 20)
        presses.push_back({at, PAD_SQUARE, 4});
    quitToTheMenu(playPress + 1000 + kWelcome, 30, presses, holds);
}

// From the main menu as its castle-smash test goes: two taps of the stick pass "Credits" to
// "Castle smash", Cross chooses it and, in the set-up, starts the match; in play Cross held for a
// second throws side 0's rock, and once the rock is finished Cross hands the turn over.
void playCastleSmash(int from, std::vector<ButtonPress>& presses, std::vector<StickHold>& holds)
{
    holds.push_back({from + 85, 6, 0.0f, -1.0f});
    holds.push_back({from + 105, 6, 0.0f, -1.0f});
    presses.push_back({from + 125, PAD_X, 10});
    presses.push_back({from + 285, PAD_X, 10});
    presses.push_back({from + 1705, PAD_X, 60});
    presses.push_back({from + 2365, PAD_X, 30});
    quitToTheMenu(kSmashQuit, 15, presses, holds);
}

// The developer menu's chord (core/DebugMenu.cpp's first sequence) over the main menu, the walk to
// "Change level..." and Cross, two steps down its list to "levels/sample_arena" and Cross.
void chooseTheArena(int at, std::vector<ButtonPress>& presses, std::vector<StickHold>& holds)
{
    const std::vector<std::vector<int>> chord = {
        {PAD_TRIGGER_LEFT1, PAD_TRIGGER_RIGHT1}, {PAD_TRIGGER_LEFT1, PAD_TRIGGER_RIGHT1, PAD_SQUARE},
        {PAD_TRIGGER_LEFT1, PAD_TRIGGER_RIGHT1}, {PAD_TRIGGER_LEFT1, PAD_TRIGGER_RIGHT1, PAD_SQUARE},
        {PAD_TRIGGER_LEFT1, PAD_TRIGGER_RIGHT1}, {PAD_TRIGGER_LEFT1, PAD_TRIGGER_RIGHT1, PAD_CIRCLE},
    };
    for (const std::vector<int>& buttons : chord) {
        for (const int button : buttons)
            presses.push_back({at, button, 6});
        at += 7;
    }
    at += 30;
    for (const bool cross : {false, false, true, false, false, true}) {
        if (cross)
            presses.push_back({at, PAD_X, 4});
        else
            holds.push_back({at, 4, 0.0f, -1.0f});
        at += 10;
    }
}

// In the arena, as its own test plays it: the hero runs at the dragon and swings his combo there.
void strikeTheDragon(int from, std::vector<ButtonPress>& presses, std::vector<StickHold>& holds)
{
    holds.push_back({from + 600, 95, 0.0f, 1.0f});
    for (int i = 0; i < 8; ++i)
        presses.push_back({from + 720 + 30 * i, PAD_SQUARE, 6});
    quitToTheMenu(from + 1020, 30, presses, holds);
}

std::string longGameRecording()
{
    std::vector<ButtonPress> presses;
    std::vector<StickHold> holds;
    playTheSampleLevel(kFirstPlayPress, presses, holds);
    playCastleSmash(kSmashFrom, presses, holds);
    chooseTheArena(kChordFrom, presses, holds);
    strikeTheDragon(kArenaFrom, presses, holds);
    playTheSampleLevel(kSecondPlayPress, presses, holds);
    return timelineRecording(kFrames, presses, holds);
}

struct CountsLine {
    std::string text;
    std::string level;
    std::map<std::string, long long> counts;
};

// Every "level counts:" line of the log, in order.
std::vector<CountsLine> countsLines(const std::string& log)
{
    const std::string prefix = "level counts: ";
    std::vector<CountsLine> lines;
    std::istringstream stream(log);
    for (std::string text; std::getline(stream, text);) {
        if (text.rfind(prefix, 0) != 0)
            continue;
        CountsLine line;
        line.text = text;
        std::istringstream words(text.substr(prefix.size()));
        words >> line.level;
        std::string name;
        long long value = 0;
        while (words >> name >> value)
            line.counts[name] = value;
        lines.push_back(line);
    }
    return lines;
}

// The counts of the first line that the second does not match, as "name first second"; the
// skipped ones are left out.
std::vector<std::string> differences(const CountsLine& first, const CountsLine& second,
                                     bool (*skipped)(const std::string&))
{
    std::vector<std::string> differing;
    std::map<std::string, long long> rest = second.counts;
    for (const auto& [name, value] : first.counts) {
        const auto found = rest.find(name);
        const std::string other = found == rest.end() ? "none" : std::to_string(found->second);
        if (found != rest.end())
            rest.erase(found);
        if (!skipped(name) && other != std::to_string(value))
            differing.push_back(name + " " + std::to_string(value) + " " + other);
    }
    for (const auto& [name, value] : rest)
        differing.push_back(name + " none " + std::to_string(value));
    return differing;
}

int timesIn(const std::string& text, const std::string& line)
{
    int times = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
        ++times;
    return times;
}

TEST(SampleLongGame, TheSecondRunOfTheSampleLevelStartsWithTheCountsOfTheFirst)
{
    TempDir dir;
    samplerun::linkSampleData();
    const SampleRun run = samplerun::runSample("", kFrames, longGameRecording());
    // The leak check runs at exit: a leak ends the run with its own status.
    samplerun::expectCleanRun(run);

    // The road as played: both sample runs broke the crate, the match saw its shot and the turn
    // handed over, and the hero struck the dragon.
    EXPECT_EQ(timesIn(run.printed, "menus: play\n"), 2) << run.printed;
    EXPECT_EQ(timesIn(run.printed, "sample: the crate broke"), 2) << run.printed;
    EXPECT_NE(run.printed.find("menus: castle smash\n"), std::string::npos) << run.printed;
    EXPECT_NE(run.logged.find("castle smash state 12\n"), std::string::npos) << run.logged;
    EXPECT_NE(run.printed.find("sample_arena: icedragonHeadHits 1\n"), std::string::npos) << run.printed;

    const std::vector<CountsLine> lines = countsLines(run.logged);
    std::vector<std::string> levels;
    for (const CountsLine& line : lines)
        levels.push_back(line.level);
    ASSERT_EQ(levels, (std::vector<std::string>{"levels/menu", "levels/sample", "levels/menu",
                                                "levels/multiplayer/multiplayer02", "levels/menu",
                                                "levels/sample_arena", "levels/menu", "levels/sample",
                                                "levels/menu"}))
        << run.logged;

    const CountsLine& firstSample = lines[1];
    const CountsLine& secondSample = lines[7];
    std::cout << firstSample.text << "\n" << secondSample.text << "\n";
    // The permanent group keeps the character files that the levels in between brought (and the
    // level list the developer menu read), and the script state the globals of their scripts:
    // both grow with each level played for the first time, and only then.
    const auto levelsBetween = [](const std::string& name) {
        return name == "luakb" || name.rfind("permanent", 0) == 0;
    };
    EXPECT_EQ(differences(firstSample, secondSample, levelsBetween), std::vector<std::string>{})
        << firstSample.text << "\n"
        << secondSample.text;
    // A level played before leaves nothing at all behind.
    const auto none = [](const std::string&) { return false; };
    EXPECT_EQ(differences(lines[6], lines[8], none), std::vector<std::string>{}) << lines[6].text << "\n"
                                                                                 << lines[8].text;
}

} // namespace
