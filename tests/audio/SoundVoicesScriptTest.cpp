/*
 * Runs the sound functions that scripts call and checks their effect on voices, buses, ducking and
 * reverb. A test passes Lua text to run(), where an empty answer means no error, and then reads
 * results back through global() or turns a script's handle into its voice with voiceOf(). Voices
 * change state within the call, but they are heard, end and return to the pool only as ticks pass.
 * Hooks that a test installs in the host structures are shared state and have to be reset
 * afterwards.
 */
#include "audio/SoundVoicesScript.h"

#include "audio/AudioBus.h"
#include "audio/DuckingTask.h"
#include "audio/ReverbState.h"
#include "audio/SoundVoices.h"
#include "audio/ZUvoTask_CallInfScr_OnSoundDone.h"
#include "script/LuaVector.h"
#include "script/ScriptHost.h"
#include "tests/audio/AudioTestSupport.h"
#include "tests/script/ScriptFixture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <lua.hpp>

namespace {

class SoundScriptFunctions : public ScriptedAudioTest {
protected:
    // The base has to be set up first, as loading the bell relies on what it prepares. The bell
    // lasts half a second, which is 30 ticks.
    void SetUp() override
    {
        ScriptedAudioTest::SetUp();
        loadSounds("sounds.res", {{"sounds/bell", resbuild::sineTone(0.5f, 440, 0.5f, 22050)}});
    }
    void TearDown() override
    {
        // Drops the callbacks a test has installed, so that no later test calls into them.
        soundScriptHost() = SoundScriptHost{};
        ScriptedAudioTest::TearDown();
    }

    // Gives null once the handle in the global is out of date. The value is popped again, so the
    // Lua stack is left as it was.
    SoundVoice* voiceOf(const char* name)
    {
        lua_getfield(L, LUA_GLOBALSINDEX, name);
        SoundVoice* voice = soundVoiceArgument(L, -1);
        lua_pop(L, 1);
        return voice;
    }

    // As a member it exists before SetUp loads the sounds and goes only after TearDown has
    // finished.
    TempDir dir;
};

// The call has to store its result in the global "h", since the test reads the voice from there.
struct PlayCase {
    const char* what;
    const char* call;
    bool is3D;
    int bus;
};

// The second argument may be a bus name or a position, and a position may also follow the name. An
// unknown name or a number in the place of the bus is no error: the sound plays on the effects
// bus.
const PlayCase kPlayCases[] = {
    {"flat", "h = play_sound('sounds/bell')", false, BUS_EFFECTS},
    {"on_a_bus", "h = play_sound('sounds/bell', 'dialog')", false, BUS_DIALOG},
    {"placed_on_a_bus", "h = playSound('sounds/bell', 'dialog', vector)", true, BUS_DIALOG},
    {"placed", "h = play_sound('sounds/bell', vector)", true, BUS_EFFECTS},
    {"unknown_bus", "h = play_sound('sounds/bell', 'nowhere')", false, BUS_EFFECTS},
    {"number_as_bus", "h = play_sound('sounds/bell', 5)", false, BUS_EFFECTS},
};

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class SoundScriptPlay : public SoundScriptFunctions, public testing::WithParamInterface<PlayCase> {};

TEST_P(SoundScriptPlay, PlaysOnTheNamedBusInTwoOrThreeDimensions)
{
    LuaVector::push(L, 1.0f, 2.0f, 0.0f);
    lua_setfield(L, LUA_GLOBALSINDEX, "vector");
    ASSERT_EQ(run(GetParam().call), "");
    SoundVoice* voice = voiceOf("h");
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->is3D(), GetParam().is3D);
    EXPECT_EQ(voice->bus, AudioBus::get(GetParam().bus));
    EXPECT_FALSE(voice->isLooping());
    EXPECT_EQ(voice->state & VOICE_RELEASE, VOICE_RELEASE); // a one-shot goes back by itself
    if (GetParam().is3D) {
        // The script gave only a position, so these are the distances a placed sound gets by
        // default.
        EXPECT_FLOAT_EQ(voice->minDistance, 4.0f);
        EXPECT_FLOAT_EQ(voice->maxDistance, 10.0f);
        EXPECT_FLOAT_EQ(voice->position.y, 2.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Calls, SoundScriptPlay, testing::ValuesIn(kPlayCases), caseName<PlayCase>);

TEST_F(SoundScriptFunctions, AMissingSoundOrNoVoiceAnswersNil)
{
    // Setting h to 1 first shows that the nil comes from the call and not from a global that was
    // never set.
    ASSERT_EQ(run("h = 1 h = play_sound('sounds/none')"), "");
    EXPECT_EQ(global("h"), "nil");
    SoundVoices::setIgnoreNewSounds(true);
    ASSERT_EQ(run("h = 1 h = play_sound('sounds/bell')"), "");
    EXPECT_EQ(global("h"), "nil");
    SoundVoices::setIgnoreNewSounds(false);
}

// select('#') counts returned values and so tells no result (0) from a returned nil (1). The hook
// accepts x below 10, and the sound is placed at 50.
TEST_F(SoundScriptFunctions, ARefusedPlaceGivesNoResultAtAll)
{
    soundScriptHost().rangeAccepts = [](const Vec3& p) { return p.x < 10.0f; };
    LuaVector::push(L, 50.0f, 0.0f, 0.0f);
    lua_setfield(L, LUA_GLOBALSINDEX, "far");
    ASSERT_EQ(run("n = select('#', play_sound('sounds/bell', far))"), "");
    EXPECT_EQ(global("n"), "0");
    ASSERT_EQ(run("n = select('#', play_sound('sounds/bell'))"), ""); // 2D sounds are not asked
    EXPECT_EQ(global("n"), "1");
}

// The free count is taken before the loop starts, so finding it unchanged at the end proves that
// stop_sound also releases the voice and does not merely silence it.
TEST_F(SoundScriptFunctions, ALoopIsHeardUntilStopSoundGivesItBack)
{
    const int free = SoundVoices::freeCount();
    ASSERT_EQ(run("h = loop_sound('sounds/bell')"), "");
    ticks(3);
    EXPECT_GT(ticks(50).total(), 0.1); // still heard after the half-second sound's end
    ASSERT_EQ(run("p = is_sound_playing(h)"), "");
    EXPECT_EQ(global("p"), "true");
    ASSERT_EQ(run("stop_sound(h) p = isSoundPlaying(h)"), "");
    EXPECT_EQ(global("p"), "false");
    ticks(3);
    EXPECT_EQ(SoundVoices::freeCount(), free);
    EXPECT_LT(ticks(3).total(), 1e-4);
}

TEST_F(SoundScriptFunctions, AnOldHandleNeverControlsTheVoicesNextSound)
{
    ASSERT_EQ(run("old = play_sound('sounds/bell')"), "");
    SoundVoice* voice = voiceOf("old");
    ASSERT_NE(voice, nullptr);
    ticks(40); // the bell is over and its voice back in the pool
    EXPECT_EQ(voiceOf("old"), nullptr);
    // Take every voice again: the old one now plays someone else's loop.
    std::vector<SoundVoice*> voices;
    // Starting until the pool is empty is what guarantees that the voice behind the old handle is
    // among those handed out again.
    while (SoundVoice* v = SoundVoices::start(nullptr, tone(1.0f), kVoiceFlagLooping)) {
        v->playNow();
        voices.push_back(v);
    }
    // All three calls get a handle whose voice now belongs to another sound: the first two must do
    // nothing and the last must answer false.
    ASSERT_EQ(run("stop_sound(old) pauseSound(old) p = is_sound_playing(old)"), "");
    EXPECT_EQ(global("p"), "false");
    EXPECT_TRUE(voice->isPlaying());
    EXPECT_FALSE(voice->isPaused());
}

TEST_F(SoundScriptFunctions, VolumesAreSetAndReadByBusName)
{
    ASSERT_EQ(run("setVolume('music', -6) v = getVolume('music')"), "");
    EXPECT_EQ(global("v"), "-6");
    EXPECT_FLOAT_EQ(AudioBus::get(BUS_MUSIC)->volume, -6.0f);
    ASSERT_EQ(
        run("setVolume('unknown', -5) setVolume('gui', -2000) e = getVolume('sfx') g = getVolume('gui')"),
        "");
    EXPECT_EQ(global("e"), "-5");
    EXPECT_EQ(global("g"), "-1000");
}

TEST_F(SoundScriptFunctions, PauseResumeAndStopReachEveryVoice)
{
    ASSERT_EQ(run("a = loop_sound('sounds/bell') b = loop_sound('sounds/bell', 'music')"), "");
    tick();
    ASSERT_EQ(run("pauseAllSounds()"), "");
    EXPECT_TRUE(voiceOf("a")->isPaused());
    EXPECT_TRUE(voiceOf("b")->isPaused());
    // Resuming everything and then pausing only a shows that the single pause leaves b alone.
    ASSERT_EQ(run("resumeAllSounds() pauseSound(a)"), "");
    EXPECT_TRUE(voiceOf("a")->isPaused());
    EXPECT_FALSE(voiceOf("b")->isPaused());
    ASSERT_EQ(run("resumeSound(a) stopAllSounds()"), "");
    EXPECT_FALSE(voiceOf("a")->isPlaying());
    EXPECT_FALSE(voiceOf("b")->isPlaying());
    ASSERT_EQ(run("ignoreNewSounds(true)"), "");
    EXPECT_TRUE(SoundVoices::ignoringNewSounds());
    // The argument is taken by its truth in Lua, so nil switches the refusal off.
    ASSERT_EQ(run("ignoreNewSounds(nil)"), "");
    EXPECT_FALSE(SoundVoices::ignoringNewSounds());
}

TEST_F(SoundScriptFunctions, DuckingListenerAndReverbGoWhereTheyBelong)
{
    // Static, so that the lambda can hand out its address without a capture. The start value of 7
    // differs from both results, so each write can be seen.
    static u8 listenFlag = 7;
    soundScriptHost().cameraListenFlag = [] { return &listenFlag; };
    ASSERT_EQ(run("listen_from_camera()"), "");
    EXPECT_EQ(listenFlag, 1);
    ASSERT_EQ(run("listenFromTarget()"), "");
    EXPECT_EQ(listenFlag, 0);
    ASSERT_EQ(run("setDuckingParameters(-8, -50, 25)"), "");
    EXPECT_FLOAT_EQ(DuckingTask::instance().target, -8.0f);
    EXPECT_FLOAT_EQ(DuckingTask::instance().fallRate, -50.0f);
    EXPECT_FLOAT_EQ(DuckingTask::instance().riseRate, 25.0f);
    // Choosing 'none' leaves no valid reverb but still marks a change, so that the silence is
    // passed on like any other setting.
    ASSERT_EQ(run("set_ducking_parameters(0, -200, 20) enableCellBasedReverb(false) setReverb('none')"), "");
    EXPECT_FALSE(ReverbState::instance().isEnabled());
    EXPECT_EQ(ReverbState::instance().valid, 0);
    EXPECT_EQ(ReverbState::instance().changed, 1);
}

TEST_F(SoundScriptFunctions, TheSoundDoneTaskRunsItsScriptWhenTheVoiceHasEnded)
{
    scriptHost().gameScheduler = [] { return Scheduler::instance(); };
    scriptHost().applicationScheduler = [] { return Scheduler::instance(); };
    // The script appends each name, so a second run would show up as "afterBellafterBell".
    ASSERT_EQ(run("ran = '' function game_level_scriptManager_runScript(name) ran = ran .. name end"), "");
    const int free = SoundVoices::freeCount();
    SoundVoice* voice = SoundVoices::start(nullptr, tone(0.25f), 0);
    voice->playNow();
    new ZUvoTask_CallInfScr_OnSoundDone(voice, "afterBell");
    // The tone of 0.25 seconds lasts about 15 ticks: after 10 it still plays and the script has
    // not run, after 20 it has ended.
    ticks(10);
    EXPECT_EQ(global("ran"), "");
    ticks(10);
    EXPECT_EQ(global("ran"), "afterBell");
    tick();
    EXPECT_EQ(SoundVoices::freeCount(), free); // the task let the voice go
    // TearDown of this fixture resets only soundScriptHost(), so the scheduler hooks are cleared
    // here.
    scriptHost() = ScriptHost{};
}

// Names must match as a whole: "specialFX" begins like "special" but does not get index 4. Unknown
// names and null give 0, the effects bus.
TEST_F(SoundScriptFunctions, BusNamesOfTheScripts)
{
    EXPECT_EQ(busIndexFromName("sfx"), 0);
    EXPECT_EQ(busIndexFromName("special"), 4);
    EXPECT_EQ(busIndexFromName("gui"), 5);
    EXPECT_EQ(busIndexFromName("specialFX"), 0);
    EXPECT_EQ(busIndexFromName(nullptr), 0);
}

} // namespace
