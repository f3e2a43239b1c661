// The music a headless run hears: the program mixes its sound through the timed loopback device and,
// with "-soundcapture", writes that mix to a WAV file, in which these tests look for the notes of
// the sample's theme, while the sample level plays and after a level change stops it, and for a
// looping sound of a level's script, which stops while the game is paused.
#include "core/Types.h"
#include "input/PadState.h"
#include "tests/support/InputRecording.h"
#include "tests/support/Program.h"
#include "tests/support/SampleLevels.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/SoundMix.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* const kSampleBuild = BROLKHAVEN_SAMPLE_BUILD;
constexpr int kWindowFrames = kCapturedMixRate / 4; // a quarter of a second: every note of the theme
// The notes of the sample's theme (data/sample/streams.res.lua) and one it never plays.
constexpr f64 kThemeNotes[] = {392.0, 523.25, 587.33, 659.25, 783.99, 880.0};
constexpr f64 kForeignNote = 1234.5;

struct Window {
    f64 theme = 0.0;   // the strongest of the theme's notes
    f64 foreign = 0.0; // the note it never plays
    f64 peak = 0.0;
};

std::vector<Window> windowsOf(const std::vector<f32>& mix)
{
    std::vector<Window> windows;
    for (std::size_t from = 0; from + kWindowFrames <= mix.size(); from += kWindowFrames) {
        Window w;
        for (const f64 note : kThemeNotes)
            w.theme = std::max(w.theme, amplitudeAt(mix, from, kWindowFrames, note));
        w.foreign = amplitudeAt(mix, from, kWindowFrames, kForeignNote);
        for (std::size_t i = from; i < from + kWindowFrames; ++i)
            w.peak = std::max(w.peak, f64(std::fabs(mix[i])));
        windows.push_back(w);
    }
    return windows;
}

// A note of the theme sounds clearly, and the mix is not noise that has every frequency.
bool themeHeard(const Window& w)
{
    return w.theme > 0.02 && w.theme > 10.0 * w.foreign;
}

int countHeard(const std::vector<Window>& windows, std::size_t from, std::size_t to)
{
    int heard = 0;
    for (std::size_t i = from; i < to && i < windows.size(); ++i)
        heard += themeHeard(windows[i]) ? 1 : 0;
    return heard;
}

void linkSampleData(bool withLevels)
{
    linkBuiltData(kSampleBuild, withLevels);
}

TEST(SampleMusic, TheSampleLevelPlaysItsThemeAfterASilentLegalScreen)
{
    TempDir dir;
    linkSampleData(true);
    // Five seconds of legal screen, the loading and then some seconds of the level, past the dip
    // of its second timer (which fades the sound with the picture).
    const int exitCode = runProgram(
        BROLKHAVEN_PROGRAM, {"-headless", "-frames", "900", "-soundcapture", "mix.wav", "levels/sample"});
    ASSERT_EQ(exitCode, 0) << readWholeFile("stdout.txt");
    const std::vector<Window> windows = windowsOf(readMix("mix.wav"));
    ASSERT_GT(windows.size(), 36u) << "at least nine seconds of mix";
    EXPECT_EQ(countHeard(windows, 0, 16), 0) << "nothing plays during the legal screen's first four seconds";
    f64 loudest = 0.0;
    for (std::size_t i = 0; i < 16; ++i)
        loudest = std::max(loudest, windows[i].peak);
    EXPECT_LT(loudest, 0.001) << "silence before the level";
    // The last two seconds lie inside the level, whose theme plays on; its one rest is a quarter of
    // a second, which one window may just catch.
    EXPECT_GE(countHeard(windows, windows.size() - 8, windows.size()), 7)
        << "the theme at the end of the run";
    EXPECT_GT(countHeard(windows, 0, windows.size()), 12) << "the theme for some seconds";
}

// Two levels of their own: the first plays the sample's theme and leaves for the second after a
// few seconds; the second loads a theme of the same id whose stream the streams file lacks, and
// plays it. The old theme must be gone with its level: had it stayed, the new one would be refused
// as a duplicate and the old one heard again.

// Both level scripts leave what they saw in files of the game's user folder.
const char* const kMarkFunction = R"(
local function mark(name, text)
    local file = io.open("user/Brolkhaven/" .. name, "w")
    file:write(text)
    file:close()
end
)";

const char* const kFirstLevelScript = R"(
themes = {
    { id = "sample", segments = {
        { id = "verse", resource = "music/sample_verse", transitionTo = { "refrain" } },
        { id = "refrain", resource = "music/sample_refrain", transitionTo = { "verse" } } } },
}
function onLevelStart(name)
    loadMusicThemes("themes")
    playMusicTheme("sample")
    setNextFuncTimer(4, "leaveFirstLevel")
end
function leaveFirstLevel()
    mark("first-left.txt", tostring(isMusicPlaying()))
    cLevel_Exit({ fadeTime = 0, skip_EndOfLevel_Menus = true })
end
)";

const char* const kSecondLevelScript = R"(
themes = { { id = "sample", segments = { { id = "only", resource = "music/not_in_the_file" } } } }
function onLevelStart(name)
    mark("second-started.txt", tostring(isMusicPlaying()))
    loadMusicThemes("themes")
    playMusicTheme("sample")
    setNextFuncTimer(4, "secondLevelRan")
end
function secondLevelRan()
    mark("second-ran.txt", tostring(isMusicPlaying()))
end
)";

void writeLevel(const std::string& name, const std::string& script)
{
    writeRoomLevel(name, kMarkFunction + script);
}

TEST(SampleMusic, ALevelChangeStopsTheThemeAndTheNextLevelLoadsItsOwn)
{
    TempDir dir;
    linkSampleData(false);
    fs::create_directories("levels");
    fs::create_directories("user/Brolkhaven");
    const ScopedEnvironment dataHome("XDG_DATA_HOME", dir.file("user").c_str());
    writeLevel("levels/first", levelLeadingTo("levels/second") + kFirstLevelScript);
    writeLevel("levels/second", kSecondLevelScript);
    writeEndGameMenuFile();

    // The legal screen's five seconds, two loads and four seconds in each level, with room to spare
    // for a slow machine; the run is repeated longer when the second level's timer did not run.
    int exitCode = -1;
    for (const char* frames : {"1500", "3000"}) {
        exitCode = runProgram(BROLKHAVEN_PROGRAM,
                              {"-headless", "-frames", frames, "-soundcapture", "mix.wav", "levels/first"});
        if (exitCode != 0 || fs::exists("user/Brolkhaven/second-ran.txt"))
            break;
    }
    ASSERT_EQ(exitCode, 0) << readWholeFile("stdout.txt");
    EXPECT_EQ(readWholeFile("user/Brolkhaven/first-left.txt"), "true")
        << "the theme played in the first level";
    ASSERT_TRUE(fs::exists("user/Brolkhaven/second-ran.txt")) << readWholeFile("log.txt");
    EXPECT_EQ(readWholeFile("user/Brolkhaven/second-started.txt"), "false") << "stopped by the level change";
    EXPECT_EQ(readWholeFile("user/Brolkhaven/second-ran.txt"), "false")
        << "the second level's own theme, whose stream is missing, plays nothing";

    const std::vector<Window> windows = windowsOf(readMix("mix.wav"));
    std::size_t lastHeard = 0;
    for (std::size_t i = 0; i < windows.size(); ++i)
        if (themeHeard(windows[i]))
            lastHeard = i;
    EXPECT_GT(countHeard(windows, 0, windows.size()), 8) << "the theme in the first level";
    // Four seconds of the second level, and the run's frames after its timer, are silent.
    ASSERT_GT(windows.size(), lastHeard + 16) << "the theme goes on to the end of the run";
    f64 loudest = 0.0;
    for (std::size_t i = windows.size() - 12; i < windows.size(); ++i)
        loudest = std::max(loudest, windows[i].peak);
    EXPECT_LT(loudest, 0.001) << "silence at the end";
}

// A level whose script loops a lantern's tone, paused with Start after some seconds and resumed
// with Start four seconds later: the tone stops with the game and comes back with it.
constexpr f64 kLanternNote = 1320.0; // data/sample/fx.res.lua's "sounds/fx_lantern"
constexpr int kPausedAt = 900;       // Start held for six frames
constexpr int kResumedAt = 1140;
constexpr int kPauseRunFrames = 1400;

const char* const kLanternLevelScript = R"(
function onLevelStart(name)
    loop_sound("sounds/fx_lantern")
end
)";

// How many quarter-second windows from frame `from` to frame `to` carry the lantern's tone.
int lanternWindows(const std::vector<f32>& mix, int from, int to)
{
    const std::size_t end = std::min(mix.size(), std::size_t(to) * kCapturedMixRate / 60);
    int heard = 0;
    for (std::size_t at = std::size_t(from) * kCapturedMixRate / 60; at + kWindowFrames <= end;
         at += kWindowFrames) {
        const f64 tone = amplitudeAt(mix, at, kWindowFrames, kLanternNote);
        heard += tone > 0.02 && tone > 10.0 * amplitudeAt(mix, at, kWindowFrames, kForeignNote) ? 1 : 0;
    }
    return heard;
}

TEST(SampleMusic, ALoopingSoundPausesWithTheGame)
{
    TempDir dir;
    linkSampleData(false);
    fs::create_directories("levels");
    writeLevel("levels/lantern", kLanternLevelScript);
    writeWholeFile("input.rec",
                   buttonRecording(kPauseRunFrames, {{kPausedAt, PAD_START, 6}, {kResumedAt, PAD_START, 6}}));
    const int exitCode =
        runProgram(BROLKHAVEN_PROGRAM, {"-headless", "-frames", std::to_string(kPauseRunFrames), "-playback",
                                        "input.rec", "-soundcapture", "mix.wav", "levels/lantern"});
    ASSERT_EQ(exitCode, 0) << readWholeFile("stdout.txt");
    const std::vector<f32> mix = readMix("mix.wav");
    EXPECT_GE(lanternWindows(mix, kPausedAt - 120, kPausedAt), 7) << "the tone before the pause";
    EXPECT_EQ(lanternWindows(mix, kPausedAt + 15, kResumedAt), 0) << "silent while the game is paused";
    EXPECT_GE(lanternWindows(mix, kResumedAt + 30, kPauseRunFrames), 8) << "the tone again after it";
}

} // namespace
