/*
 * Feeds lists of words to the application's command-line parser and checks what they leave behind:
 * fields of the application, its display settings, and values shared by the whole process, such as
 * the sound profile, the framework options, the input manager and the frame limit. The fixture
 * gives each test a new application, but the shared values outlive a test, so recording and the
 * frame limit are reset where a test has set them. Words that end the process run as death tests,
 * which expect exit status 1.
 */
#include "app/Application.h"
#include "app/FrameworkOptions.h"
#include "core/ResourceFile.h"
#include "input/InputManager.h"
#include "platform/os/Os.h"
#include "render/DisplaySettings.h"
#include "render/Frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Parses the words as the arguments after the program's path, on a fresh application with its
// display settings record.
class CommandLine : public testing::Test {
protected:
    CommandLine() { app.displaySettings = fw::createDisplaySettings(); }
    ~CommandLine() override { fw::freeDisplaySettings(app.displaySettings); }

    // The list is taken by value because the program's name is put in front of it and the parser
    // gets writable pointers into its strings.
    void parse(std::vector<std::string> words)
    {
        words.insert(words.begin(), "brolkhaven");
        // The pointers lead straight into words, so they are gathered after the insert, which may
        // move the strings, and hold only until this method returns.
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        // A null ends the array as it does for main, and the count leaves it out: one word gives a
        // count of 2 and three pointers.
        argv.push_back(nullptr);
        app.parseCommandLine(s32(words.size()), argv.data());
    }

    fw::Application app;
};

TEST_F(CommandLine, SwitchesIgnoreCase)
{
    parse({"-NOSOUND", "-IgnoreVersion", "-2DSound"});
    EXPECT_TRUE(app.soundDisabled);
    EXPECT_FALSE(resourceVersionCheck());
    EXPECT_FALSE(fw::g_profileSound.threeDSoundActive);
}

TEST_F(CommandLine, SwitchesSetTheirOptions)
{
    // The 2 of -clock2 is part of the switch itself, so no further word is taken for it and
    // -losound still has its effect.
    parse({"-nocheat", "-noparticles", "-luadebug", "-clock2", "-losound"});
    const FrameworkOptions& options = frameworkOptions();
    EXPECT_EQ(options.cheatButtons->value, 0);
    EXPECT_EQ(options.noParticles->value, 1);
    EXPECT_EQ(options.luaDebug->value, 1);
    EXPECT_EQ(options.slowMotion->value, 2);
    EXPECT_EQ(fw::g_profileSound.soundQuality, 0);
}

TEST_F(CommandLine, ValuesAreConsumed)
{
    // Had a switch not taken the word after it, that word would have become the level's name,
    // which the last check rules out.
    parse({"-player", "hero", "-farclip", "2500.5", "-particlerunup", "many", "-language", "GER", "-playback",
           "demo.rec", "-animpreview", "walk"});
    EXPECT_STREQ(app.getPlayerName(0), "hero");
    // One switch sets both the application's distance and the process-wide default.
    EXPECT_FLOAT_EQ(app.farClip, 2500.5f);
    EXPECT_FLOAT_EQ(fw::g_farClipDefault, 2500.5f);
    EXPECT_EQ(fw::g_particleRunUp, 0) << "non-numeric text reads as 0";
    EXPECT_EQ(app.language, 3);
    EXPECT_STREQ(InputManager::instance()->recordFileName, "demo.rec");
    EXPECT_EQ(InputManager::instance()->recordMode, RECORD_PLAYBACK);
    // The input manager is shared, so playback is switched off for the tests that follow.
    InputManager::instance()->recordMode = RECORD_OFF;
    EXPECT_STREQ(app.getAnimPreview(), "walk");
    EXPECT_FALSE(app.hasLevelName()) << "values are not positional arguments";
}

TEST_F(CommandLine, MissingValueEndsTheParse)
{
    // Kept for comparison: a switch without its value must leave the distance as it was, while the
    // level read before it stays set.
    const f32 farClip = app.farClip;
    parse({"levels/tower", "-farclip"});
    EXPECT_FLOAT_EQ(app.farClip, farClip);
    EXPECT_STREQ(app.getLevelName(), "levels/tower");
}

struct PositionalCase {
    std::vector<std::string> words;
    const char* level;
    const char* cutscene;
};

// The first word becomes the level whatever it looks like, so a lone "cutscene/first" is a level.
// Among the later words only those starting with lower-case "cutscene/" are taken; "x",
// "CutScene/a" and "levels/b" pass without effect.
const PositionalCase kPositionalCases[] = {
    {{"levels/tower", "cutscene/intro"}, "levels/tower", "cutscene/intro"},
    {{"levels/tower", "x", "cutscene/intro"}, "levels/tower", "cutscene/intro"},
    {{"levels/tower", "CutScene/a", "cutscene/b"}, "levels/tower", "cutscene/b"},
    {{"cutscene/first"}, "cutscene/first", ""},
    {{"levels/a", "levels/b"}, "levels/a", ""},
};

class CommandLinePositional : public CommandLine, public testing::WithParamInterface<PositionalCase> {};

TEST_P(CommandLinePositional, FirstIsTheLevelLaterCutscenes)
{
    parse(GetParam().words);
    EXPECT_STREQ(app.getLevelName(), GetParam().level);
    EXPECT_STREQ(app.getCutsceneName(), GetParam().cutscene);
}

INSTANTIATE_TEST_SUITE_P(Arguments, CommandLinePositional, testing::ValuesIn(kPositionalCases));

TEST_F(CommandLine, CindralAnywhereInAnArgument)
{
    // The word does not even start with a dash, yet it sets the mode and is not taken as the
    // level.
    parse({"x-cindralx"});
    EXPECT_TRUE(app.cindralMode);
    EXPECT_FALSE(app.hasLevelName());
}

TEST_F(CommandLine, DoubleDashBelongsToTheGame)
{
    // Unlike an unknown word with one dash, these do not end the process.
    parse({"--nomusic", "--anything"});
    EXPECT_FALSE(app.hasLevelName());
}

TEST_F(CommandLine, ForcesTheDisplayMode)
{
    parse({});
    EXPECT_EQ(app.displaySettings->width, 800u);
    EXPECT_EQ(app.displaySettings->height, 600u);
    EXPECT_EQ(app.displaySettings->letterboxHeight, 450u);
    EXPECT_EQ(app.displaySettings->bufferWidth, 800u);
    EXPECT_EQ(app.displaySettings->visibleHeight, 600u);

    // The letterbox flag survives the parse, which then shows 600 * 3 / 4 = 450 lines instead of
    // 600.
    app.displaySettings->letterbox = 1;
    parse({});
    EXPECT_EQ(app.displaySettings->visibleHeight, 450u);
}

struct DisplayCase {
    std::vector<std::string> words;
    u32 width;
    u32 height;
    bool windowed;
};

// The picture is 800 x 600 in a window unless the switches say otherwise; a later parse starts
// from that again.
const DisplayCase kDisplayCases[] = {
    {{}, 800, 600, true},
    {{"-fullscreen"}, 800, 600, false},
    {{"-FullScreen", "-resolution", "1024x768"}, 1024, 768, false},
    {{"-resolution", "640X480"}, 640, 480, true},
    {{"-resolution", "1600x1200", "-resolution", "1280x1024"}, 1280, 1024, true},
};

class CommandLineDisplay : public CommandLine, public testing::WithParamInterface<DisplayCase> {};

TEST_P(CommandLineDisplay, ChoosesThePicturesSizeAndWindow)
{
    // Leaves another size and full screen behind, so a row passes only if its own parse resets
    // whatever its words do not mention.
    parse({"-fullscreen", "-resolution", "1600x1200"});
    parse(GetParam().words);
    const DisplaySettings& settings = *app.displaySettings;
    EXPECT_EQ(settings.bufferWidth, GetParam().width);
    EXPECT_EQ(settings.visibleHeight, GetParam().height);
    EXPECT_EQ(settings.letterboxHeight, GetParam().height * 3 / 4);
    EXPECT_EQ(settings.appFlag(kAppFlagWindowed), GetParam().windowed);
}

INSTANTIATE_TEST_SUITE_P(Switches, CommandLineDisplay, testing::ValuesIn(kDisplayCases));

using CommandLineResolutionDeathTest = CommandLine;

// GoogleTest runs suites whose names end in DeathTest before the others, hence the alias of the
// fixture.
TEST_F(CommandLineResolutionDeathTest, OnlyTheAcceptedDisplayModes)
{
    const char* const refused[] = {"1920x1080", "800x600x", "800 x 600", "x600", "800", "big"};
    for (const char* size : refused) {
        SCOPED_TRACE(size);
        // The parse runs in a child process, so its exit ends neither the loop nor the test
        // program.
        EXPECT_EXIT(parse({"-resolution", size}), testing::ExitedWithCode(1),
                    "-resolution takes one of 640x480, 800x600, 1024x768, 1280x1024, 1600x1200, not \"" +
                        std::string(size) + "\"");
    }
}

TEST_F(CommandLine, LayerSwitches)
{
    // Cleared first, so that the true below can come only from the switch.
    os::setHeadless(false);
    parse({"-headless", "-frames", "3"});
    EXPECT_TRUE(os::headless());
    EXPECT_EQ(gfx::g_frame.frameLimit, 3u);
    gfx::setFrameLimit(0);
}

TEST_F(CommandLine, LongNamesAreCut)
{
    // Longer than either name can hold: both keep the first 259 characters and drop the rest
    // without an error. The first copy is the value of -record, the second the level.
    const std::string longName(400, 'r');
    parse({"-record", longName, longName});
    EXPECT_EQ(std::string(InputManager::instance()->recordFileName), longName.substr(0, 259));
    EXPECT_EQ(InputManager::instance()->recordMode, RECORD_ON);
    InputManager::instance()->recordMode = RECORD_OFF;
    EXPECT_EQ(std::string(app.getLevelName()), longName.substr(0, 259));
}

class CommandLineDeathTest : public CommandLine,
                             public testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(CommandLineDeathTest, EndsWithStatusOne)
{
    // The empty pattern accepts any message, so only the exit status counts.
    EXPECT_EXIT(parse(GetParam()), testing::ExitedWithCode(1), "");
}

// -nosoundx shows that a known switch must match to its end, and the third row that a valid word
// before or after does not rescue an unknown one.
INSTANTIATE_TEST_SUITE_P(Refused, CommandLineDeathTest,
                         testing::Values(std::vector<std::string>{"-nosoundx"},
                                         std::vector<std::string>{"-CINDRAL"},
                                         std::vector<std::string>{"levels/tower", "-bogus", "-nosound"},
                                         std::vector<std::string>{"-dumpversions", "-nosound"}));

} // namespace
