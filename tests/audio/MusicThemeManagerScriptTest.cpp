/*
 * Calls the music functions as a game script would and checks the outcome in the process-wide
 * theme manager or in globals that the script sets. SetUp opens a streams file with one
 * four-second tone and loads theme '12', whose only segment plays it. Manager and player outlive a
 * test, so TearDown shuts both down before the script state and sound system close.
 */
#include "audio/MusicThemeManagerScript.h"

#include "audio/MusicStreams.h"
#include "audio/MusicThemeManager.h"
#include "tests/audio/AudioTestSupport.h"
#include "tests/script/ScriptFixture.h"
#include "tests/support/ResourceFiles.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The script functions drive the process-wide manager and player.
class MusicScriptFunctions : public ScriptedAudioTest {
protected:
    void SetUp() override
    {
        ScriptedAudioTest::SetUp();
        resbuild::MusicStreamSet streams;
        streams.add("s/long", resbuild::sineTone(4.0f, 220.0f, 0.5f, 22050));
        resbuild::ResourceFileWriter writer;
        streams.addTo(writer);
        writeResourceFile("streams.res", writer);
        // The player gets its file before the manager starts and before the theme that names a
        // stream in it is loaded.
        MusicStreams::instance().init("streams.res");
        MusicThemeManager::instance().start();
        // An empty result means that the chunk ran; otherwise the failed comparison prints the
        // script's error text.
        ASSERT_EQ(run("themes = { { id = '12', segments = { { id = 'x', resource = 's/long' } } } }"
                      " load_music_themes('themes')"),
                  "");
    }
    void TearDown() override
    {
        // The manager goes before the player.
        MusicThemeManager::instance().shutdown();
        MusicStreams::instance().shutdown();
        ScriptedAudioTest::TearDown();
    }
    MusicThemeManager& manager() { return MusicThemeManager::instance(); }

    TempDir dir;
};

TEST_F(MusicScriptFunctions, ThemesPlayByIdAndANumberNamesTheId)
{
    // Neither nil nor a missing argument is an error, and neither puts a theme on the stack.
    ASSERT_EQ(run("play_music_theme(nil) playMusicTheme()"), "");
    EXPECT_TRUE(manager().stack.empty());
    ASSERT_EQ(run("play_music_theme(12)"), "");
    ASSERT_EQ(manager().stack.size(), 1u);
    EXPECT_STREQ(manager().stack.back().c_str(), "12");
    ticks(5);
    ASSERT_EQ(run("p = is_music_playing()"), "");
    EXPECT_EQ(global("p"), "true");
}

struct StopCase {
    const char* what;
    const char* call;
    f32 duration;
};

// A missing argument and one that is no number both give 0.25 s, while numeric text is converted.
// The second row also goes through the other spelling of the name.
const StopCase kStopCases[] = {
    {"default", "stop_music()", 0.25f},
    {"at_once", "stopMusic(0)", 0.0f},
    {"numeric_text", "stop_music('1.5')", 1.5f},
    {"not_a_number", "stop_music({})", 0.25f},
};

// The base is already a test fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring a second testing::Test.
class MusicScriptStop : public MusicScriptFunctions, public testing::WithParamInterface<StopCase> {};

TEST_P(MusicScriptStop, FadesOverTheGivenTime)
{
    ASSERT_EQ(run("play_music_theme('12')"), "");
    ticks(5);
    ASSERT_EQ(run(GetParam().call), "");
    EXPECT_FLOAT_EQ(manager().fader.duration, GetParam().duration);
    EXPECT_EQ(manager().state, THEME_STOPPED);
}

INSTANTIATE_TEST_SUITE_P(Calls, MusicScriptStop, testing::ValuesIn(kStopCases), caseName<StopCase>);

TEST_F(MusicScriptFunctions, TheVolumeIsSetAtOnceOrFaded)
{
    ASSERT_EQ(run("set_music_volume(-6)"), "");
    // Scripts give decibels and the manager keeps a factor: -6 dB is 10^-0.3, about 0.501.
    EXPECT_NEAR(manager().volume, std::pow(10.0f, -6.0f / 20.0f), 1e-5);
    EXPECT_NEAR(manager().fader.level, manager().volume, 1e-5);
    ASSERT_EQ(run("setMusicVolume(0, 2)"), "");
    EXPECT_FLOAT_EQ(manager().fader.duration, 2.0f);
    // 0 dB is a factor of 1, now the end of a two-second fade and not yet the level.
    EXPECT_NEAR(manager().fader.end, 1.0f, 1e-5);
}

TEST_F(MusicScriptFunctions, PausedIsTrueOnlyOnceThePauseFadeHasEnded)
{
    ASSERT_EQ(run("play_music_theme('12')"), "");
    ticks(5);
    ASSERT_EQ(run("pause_music_themes() p = is_music_paused()"), "");
    // Read in the same chunk as the pause, with no tick between, so the fade cannot have moved.
    EXPECT_EQ(global("p"), "false");
    // Sixteen ticks are about 0.27 s, by which time the default pause fade has to be over.
    ticks(16);
    ASSERT_EQ(run("p = isMusicPaused()"), "");
    EXPECT_EQ(global("p"), "true");
    // With a time of 0 the answer changes within the chunk, without a tick; the pause below does
    // the same.
    ASSERT_EQ(run("resume_music_themes(0) p = is_music_paused()"), "");
    EXPECT_EQ(global("p"), "false");
    ASSERT_EQ(run("pauseMusicThemes(0) p = is_music_paused()"), "");
    EXPECT_EQ(global("p"), "true");
}

TEST_F(MusicScriptFunctions, EveryFunctionHasBothNames)
{
    // Twelve names with underscores, then the same twelve in camel case and the same order. A new
    // function needs an entry in both halves.
    const char* names[] = {"load_music_themes",  "unload_music_theme",  "unload_all_music_themes",
                           "play_music_theme",   "play_previous_theme", "end_music_theme",
                           "stop_music",         "set_music_volume",    "is_music_playing",
                           "pause_music_themes", "resume_music_themes", "is_music_paused",
                           "loadMusicThemes",    "unloadMusicTheme",    "unloadAllMusicThemes",
                           "playMusicTheme",     "playPreviousTheme",   "endMusicTheme",
                           "stopMusic",          "setMusicVolume",      "isMusicPlaying",
                           "pauseMusicThemes",   "resumeMusicThemes",   "isMusicPaused"};
    for (const char* name : names) {
        // For a name that is not registered type gives "nil" and no error, so the failure shows up
        // in the check that prints the name.
        const std::string code = std::string("t = type(") + name + ")";
        ASSERT_EQ(run(code.c_str()), "");
        EXPECT_EQ(global("t"), "function") << name;
    }
    ASSERT_EQ(run("unload_music_theme('12') unloadAllMusicThemes()"), "");
    EXPECT_EQ(manager().findTheme("12"), nullptr);
}

} // namespace
