/*
 * Checks what happens between choosing a level and its launch: match settings worked out from
 * place and difficulty, a spoken line that holds the launch back, and script functions for timers,
 * saves and state changes. The code under test works on process-wide state, such as the current
 * profile, the smash record and the level flow, so many tests put changed values back at their
 * end. A timer takes two steps: its wait ends on a thread or on the step clock, and
 * runFinishedFunctionTimers then makes the call.
 */
#include "app/level/LevelLaunch.h"
#include "app/GameFlow.h"
#include "app/GameFlowCalls.h"
#include "app/level/FunctionTimer.h"
#include "app/level/LevelFlow.h"
#include "app/save/MemcardManager.h"
#include "app/states/LoadingState.h"
#include "app/states/MenuState.h"
#include "app/states/State_Movie.h"
#include "audio/SoundDefinition.h"
#include "audio/SoundSystem.h"
#include "audio/SoundVoices.h"
#include "core/GameSchedulers.h"
#include "core/ResourceManager.h"
#include "core/Scheduler.h"
#include "core/StepClock.h"
#include "script/ScriptCall.h"
#include "script/ScriptState.h"
#include "world/smash/SmashRecord.h"
#include "tests/support/ResourceFiles.h"
#include "tests/support/Scripts.h"
#include "tests/support/TempDir.h"
#include "tools/resbuild/ResourceFileWriter.h"
#include "tools/resbuild/SoundResourceWriter.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <thread>

namespace {

struct CastleCase {
    const char* path;
    u32 difficulty;
    bool fixedNormal;
    s32 castleStyle;
    s32 timeLimit;
    s32 countLimit;
};

// Known values: prison 160 s and 8 targets at normal, 25 s fewer per step of difficulty above it.
const CastleCase kCastleCases[] = {
    {"levels/castle_attack/prison", 4, false, 1, 110, 9},
    {"levels/castle_attack/keep", 0, false, 0, 155, 3},
    {"levels/castle_attack/keep", 2, false, 0, 105, 4},
    {"levels/castle_attack/prison", 1, false, 1, 185, 6},
    {"levels/castle_attack/prison", 4, true, 1, 160, 8}, // fixed normal: difficulty counts as 2
};

class CastleAttackMatch : public testing::TestWithParam<CastleCase> {};

TEST_P(CastleAttackMatch, SetUpFollowsPlaceAndDifficulty)
{
    const CastleCase& c = GetParam();
    // setupCastleAttackMatch gets only the path and takes the difficulty from this shared profile,
    // so both fields must be set before the call. The prison at difficulty 4 is two steps above
    // normal, 160 - 2 * 25 = 110 seconds; at difficulty 1 it is one step below, 160 + 25 = 185.
    Profile& profile = currentProfile();
    profile.difficulty = c.difficulty;
    profile.fixedNormalDifficulty = c.fixedNormal;
    setupCastleAttackMatch(c.path);
    const smash::SmashRecord& setup = smash::smashRecord();
    EXPECT_EQ(setup.castleType[0], u32(c.castleStyle));
    EXPECT_EQ(setup.castleType[1], u32(c.castleStyle));
    EXPECT_EQ(setup.timeLimit, u32(c.timeLimit));
    EXPECT_EQ(setup.targetTowers, u32(c.countLimit));
    EXPECT_EQ(setup.gameType, 2u);
    EXPECT_EQ(setup.rounds, 1u);
    EXPECT_EQ(setup.character[0], 0u);
    EXPECT_EQ(setup.character[1], 1u);
    profile.difficulty = 1;
    profile.fixedNormalDifficulty = 0;
}

INSTANTIATE_TEST_SUITE_P(Levels, CastleAttackMatch, testing::ValuesIn(kCastleCases));

TEST(LevelLaunch, VoiceLineByQuarter)
{
    EXPECT_STREQ(launchVoiceLine(0.0f), "loc/eng/sounds/cha_menu_dialogue_4");
    EXPECT_STREQ(launchVoiceLine(0.25f), "loc/eng/sounds/pvk_menu_dialogue_7");
    EXPECT_STREQ(launchVoiceLine(0.7499f), "loc/eng/sounds/brl_menu_dialogue_12");
    EXPECT_STREQ(launchVoiceLine(0.75f), "loc/eng/sounds/vsk_menu_dialogue_16");
}

// The launch line: the fourth effects bus falls silent, the line speaks on the interface bus, and
// the launch goes on only once the line has been spoken.
TEST(LevelLaunch, TheVoiceLineSilencesTheFourthEffectsBusAndTheLaunchWaitsForIt)
{
    TempDir dir;
    SoundSystem::setDeviceKind(sound::DEVICE_LOOPBACK);
    SoundSystem::init();
    ASSERT_NE(SoundSystem::system(), nullptr) << "the loopback device did not open";
    resbuild::ResourceFileWriter writer;
    // The launch chooses its line by itself, so the group must hold all four; these values take
    // one from each quarter.
    for (f32 r : {0.0f, 0.25f, 0.5f, 0.75f})
        writer.add(launchVoiceLine(r), kSoundDefinitionTag,
                   resbuild::writeSoundDefinition(resbuild::sineTone(0.5f, 440.0f, 0.5f, 22050)));
    writeResourceFile("lines.res", writer);
    ResourceGroup* group = createResourceGroup(1 << 20, 16);
    group->load("lines.res", false, true);
    Scheduler scheduler;
    gameScheduler = &scheduler;
    // The owner's dismissal and the launch's level-list lookup (made for a demo profile) note
    // themselves in the order they run.
    createScriptState();
    // Each function appends its own word, so the text tells both that it ran and when: "dismiss "
    // with its blank and then "launch" make "dismiss launch".
    runScript(g_luaState, "order = ''\n"
                          "g_dismissInfo = { dismissOwner = function() order = order .. 'dismiss ' end }\n"
                          "function levelList_getData_FromLevelFile() order = order .. 'launch' end");
    Profile& profile = currentProfile();
    const u8 demo = profile.demoMode;
    profile.demoMode = 1;

    launchWithVoiceLine();
    EXPECT_FLOAT_EQ(SoundVoices::globalLink().child(BUS_SPECIAL_EFFECTS).volume, -100.0f);
    EXPECT_FLOAT_EQ(SoundVoices::globalLink().child(BUS_INTERFACE).volume, 0.0f);
    EXPECT_TRUE(singlePlayerLaunching);
    ASSERT_EQ(SoundVoices::activeCount(), 1);
    SoundVoice* voice = SoundVoices::firstActive();
    EXPECT_EQ(voice->bus, AudioBus::get(BUS_INTERFACE));
    EXPECT_TRUE(voice->isPlaying());
    // Two ticks are enough for the launch to come through, as the same two ticks after stop()
    // show. The empty text therefore means that the playing voice holds it back.
    scheduler.run(scheduler.currentTick + 2, 1.0f);
    EXPECT_EQ(scriptGlobal(g_luaState, "order"), "") << "the launch waits while the line plays";
    voice->stop();
    scheduler.run(scheduler.currentTick + 2, 1.0f);
    EXPECT_EQ(scriptGlobal(g_luaState, "order"), "dismiss launch");

    profile.demoMode = demo;
    closeScriptState();
    gameScheduler = nullptr;
    LevelFlow::instance().reset();
    singlePlayerLaunching = false;
    SoundVoices::globalLink().child(BUS_SPECIAL_EFFECTS).setVolume(0.0f);
    // The voices go before the group that holds their sound definitions, and the sound system they
    // play on goes last.
    SoundVoices::destroyAll();
    group->unloadAll();
    destroyResourceGroup(group);
    SoundSystem::shutdown();
}

TEST(LevelLaunch, PuppetShowGoesToTheMovieEvenDuringALevel)
{
    LevelFlow& flow = LevelFlow::instance();
    flow.reset();
    flow.active = true;
    setNextLevelPath("movies/puppetshows/intro");
    launchNextLevelSinglePlayer();
    EXPECT_STREQ(movieName(), "movies/puppetshows/intro");
    setNextLevelPath("levels/castle_attack/prison");
    // Zero marks the record as untouched: a castle attack launch writes 2 here, as the last launch
    // does once the flow is no longer active.
    smash::smashRecord().gameType = 0;
    launchNextLevelSinglePlayer();
    EXPECT_EQ(smash::smashRecord().gameType, 0u) << "no level launch while a level flow is active";
    flow.active = false;
    launchNextLevelSinglePlayer();
    EXPECT_EQ(smash::smashRecord().gameType, 2u);
    EXPECT_TRUE(flow.smashMode);
    EXPECT_EQ(flow.phase, LEVEL_PHASE_LOADING);
    flow.reset();
}

// Script-side tests: a state with the launch, timer and game-flow globals.
class LaunchScripts : public testing::Test {
protected:
    void SetUp() override
    {
        createScriptState();
        L = g_luaState;
        registerLevelLaunchScripts(L);
        registerGameFlowScripts(L);
        setTimerSleep([](u32) {});
    }
    void TearDown() override
    {
        // The threads must have ended before the finished timers are taken, or a late one could
        // add its entry afterwards and reach the next test.
        waitForTimerThreads();
        takeFinishedTimers();
        setTimerSleep(nullptr);
        closeScriptState();
    }
    // ASSERT_TRUE returns from this helper only, so after a failing script the test body still
    // goes on with its next line.
    void run(const char* text) { ASSERT_TRUE(runScriptText(text)) << lastScriptWarning(); }
    double number(const char* name) { return scriptNumber(L, name); }

    lua_State* L = nullptr;
};

TEST_F(LaunchScripts, TwoTimersWithinTheWaitBothCallTheSecondName)
{
    // One slot holds the name to call. The second request writes 'B' over 'A', so both waits end
    // in a call of B: b = 2, a = 0.
    run("a, b = 0, 0 function A() a = a + 1 end function B() b = b + 1 end");
    run("setNextFuncTimer(2, 'A') setNextFuncTimer(2, 'B')");
    waitForTimerThreads();
    EXPECT_EQ(number("b"), 0) << "nothing is called off the main thread";
    runFinishedFunctionTimers();
    EXPECT_EQ(number("a"), 0);
    EXPECT_EQ(number("b"), 2) << "both waits end in a call, neither is lost";
    runFinishedFunctionTimers();
    EXPECT_EQ(number("b"), 2);
}

TEST_F(LaunchScripts, TimerWaitsWholeSecondsOnItsThread)
{
    static int sleeps;
    sleeps = 0;
    // Adds 1 for a sleep of exactly 1000 ms and 100 for any other length, so one long sleep could
    // not pass for three short ones. The 3.9 seconds are cut to 3 whole ones, which gives three
    // sleeps.
    setTimerSleep([](u32 milliseconds) { sleeps += milliseconds == 1000 ? 1 : 100; });
    run("n = 0 function F() n = n + 1 end setNextFuncTimer(3.9, 'F')");
    waitForTimerThreads();
    EXPECT_EQ(sleeps, 3);
    run("setNextFuncTimer(0, 'F')");
    waitForTimerThreads();
    EXPECT_EQ(sleeps, 3);
    runFinishedFunctionTimers();
    EXPECT_EQ(number("n"), 2);
    run("setNextFuncTimer(1, 'notAFunction')");
    waitForTimerThreads();
    runFinishedFunctionTimers(); // skipped silently
}

// A headless run: on the step clock's fixed steps a timer ends on the frame that completes its
// seconds of steps, in every run; no thread waits, so the real sleep is never asked for.
TEST_F(LaunchScripts, OnFixedStepsTimersEndAfterTheirSecondsOfSteps)
{
    static int sleeps;
    sleeps = 0;
    setTimerSleep([](u32) { ++sleeps; });
    StepClock& clock = stepClock();
    clock.setFixedSteps(true);
    run("n, m = 0, 0 function F() n = n + 1 end function G() m = m + 1 end");
    run("setNextFuncTimer(3, 'F')");
    for (int frame = 0; frame < 179; ++frame) {
        // One step at 60 steps a second. Three seconds are 3 * 60 = 180 steps, so the loop stops
        // one short of the end.
        clock.advance(1, 60.0f);
        runFinishedFunctionTimers();
    }
    EXPECT_EQ(number("n"), 0) << "179 frames are less than three seconds";
    clock.advance(1, 60.0f);
    runFinishedFunctionTimers();
    EXPECT_EQ(number("n"), 1) << "the 180th ends it";
    runFinishedFunctionTimers();
    EXPECT_EQ(number("n"), 1) << "once";

    // Two waits under way call the slot's last name, each when its own seconds are over.
    run("setNextFuncTimer(2, 'F') setNextFuncTimer(1, 'G')");
    // The one-second wait ends after 60 steps, the two-second wait after 120. Both call G, so m
    // goes to 1 and then 2, while n keeps its 1 from above.
    clock.advance(60, 60.0f);
    runFinishedFunctionTimers();
    EXPECT_EQ(number("m"), 1);
    clock.advance(60, 60.0f);
    runFinishedFunctionTimers();
    EXPECT_EQ(number("m"), 2);
    EXPECT_EQ(number("n"), 1);
    run("setNextFuncTimer(0, 'G')");
    runFinishedFunctionTimers();
    EXPECT_EQ(number("m"), 3) << "no seconds: the next frame calls it";
    EXPECT_EQ(sleeps, 0);
    clock.setFixedSteps(false);
}

// Seconds beyond the integers wait for as long as a timer can, never less: none of them ends
// within an hour of steps, and not-a-number and minus infinity wait no seconds.
TEST_F(LaunchScripts, TimerSecondsBeyondTheIntegersSaturate)
{
    StepClock& clock = stepClock();
    clock.setFixedSteps(true);
    run("n = 0 function F() n = n + 1 end");
    // 2^31 is 2147483648, one more than the largest signed 32-bit integer, so even the smallest of
    // these values does not fit. Each is given 60 * 3600 = 216000 steps, one hour.
    for (const char* seconds : {"1e38", "math.huge", "2^31"}) {
        run((std::string("setNextFuncTimer(") + seconds + ", 'F')").c_str());
        clock.advance(60 * 3600, 60.0f);
        runFinishedFunctionTimers();
        EXPECT_EQ(number("n"), 0) << seconds;
    }
    run("setNextFuncTimer(0/0, 'F') setNextFuncTimer(-math.huge, 'F')");
    clock.advance(1, 60.0f);
    // The three long waits are still under way, so both calls come from the two timers just
    // started.
    runFinishedFunctionTimers();
    EXPECT_EQ(number("n"), 2);
    clock.setFixedSteps(false);
}

TEST_F(LaunchScripts, AutoLoadOnlyBeforeAnyProfileAndSaveOnlyAfter)
{
    GameFlow flow;
    flow.init();
    g_gameFlow = &flow;
    Profile& profile = currentProfile();
    profile.version = kProfileNeverLoaded;
    run("autoSaveMemStick() autoLoadMemStick()");
    EXPECT_EQ(flow.hasPendingTransitions(), true);
    profile.version = 3;
    // A fresh flow has nothing pending, so a transition left in the first one cannot be mistaken
    // for the work of the calls below.
    GameFlow second;
    second.init();
    g_gameFlow = &second;
    run("autoLoadMemStick()");
    EXPECT_FALSE(second.hasPendingTransitions());
    MemcardManager::instance().profileDirty = 0;
    run("autoSaveGameWinPC()");
    EXPECT_EQ(MemcardManager::instance().profileDirty, 1);
    EXPECT_TRUE(second.hasPendingTransitions());
    MemcardManager::instance().profileDirty = 0;
    profile.version = kProfileNeverLoaded;
    g_gameFlow = nullptr;
}

TEST_F(LaunchScripts, CallsOfGlobalsByName)
{
    run("function take(v) got = v end");
    // The argument is 2^31: handed on as a signed 32-bit value it would arrive as -2147483648.
    callLuaFunction("take", 2147483648u);
    EXPECT_EQ(number("got"), 2147483648.0) << "the value is unsigned";
    callLuaGlobal("missingGlobal");
    run("notAFunction = 3");
    callLuaGlobal("notAFunction");
    // A global that is missing or is no function is passed over, and the Lua stack stays as empty
    // as before.
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LaunchScripts, ChangeGameStateUsesTheLastArgument)
{
    struct Plain : zuvo::ZUvoGameState {};
    GameFlow flow;
    flow.init();
    for (const char* name : {"bottom", "first", "second"})
        flow.registerState(name, new Plain);
    flow.update(0.0f);
    g_gameFlow = &flow;
    // The calls only queue a change, which the next update carries out. Of two names the last one
    // counts, and calls without a name queue nothing.
    run("change_gameState('first', 'second') change_gameState() change_gameState(true)");
    flow.update(0.0f);
    EXPECT_STREQ(flow.topName(), "second");
    EXPECT_FALSE(flow.hasPendingTransitions()) << "no name, no change";
    g_gameFlow = nullptr;
}

using LaunchScriptsDeathTest = LaunchScripts;

// GoogleTest runs suites whose names end in DeathTest ahead of the others, hence the fixture's
// second name: the child process starts before other tests have had timer threads running.
TEST_F(LaunchScriptsDeathTest, ScriptErrorInACalledGlobalIsFatal)
{
    run("function broken() error('hook failed') end");
    EXPECT_EXIT(callLuaGlobal("broken"), testing::ExitedWithCode(3), "hook failed");
}

} // namespace
