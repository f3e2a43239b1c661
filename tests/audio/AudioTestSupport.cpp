/*
 * Runs the sound system on the loopback device under a clock that moves only when a test moves it,
 * so results do not depend on real time. A tick advances the clock, runs the scheduler, renders
 * that tick's frames and returns their level. SetUp installs the clock before the system starts,
 * and TearDown removes it last. The scripted fixture wraps a script state around this, opened
 * after the sound system and closed before it.
 */
#include "tests/audio/AudioTestSupport.h"

#include "audio/AudioBus.h"
#include "audio/AudioClock.h"
#include "audio/SoundSystem.h"
#include "audio/SoundVoices.h"
#include "core/ResourceManager.h"
#include "core/Scheduler.h"
#include "core/Timer.h"
#include "script/ScriptState.h"
#include "script/commands/GameScriptRegistrars.h"
#include "tests/script/ScriptFixture.h"
#include "tests/support/ResourceFiles.h"

#include <lua.hpp>

#include <cmath>

namespace {

// Shared by the whole process and not set back between tests, so time keeps rising from one test
// to the next.
u64 clockCounts = 1;

u64 testClock()
{
    return clockCounts;
}

} // namespace

f64 Levels::total() const
{
    // Adds the two sides as powers: 0.3 and 0.4 give 0.5.
    return std::hypot(left, right);
}

void advanceTestClock(f64 seconds)
{
    // Cut to whole counts. Seconds must not be negative, since the result is converted to an
    // unsigned value.
    clockCounts += u64(seconds * f64(performanceFrequency()));
}

void useTestClock(bool on)
{
    setAudioClockSource(on ? testClock : nullptr);
}

void LoopbackAudioTest::SetUp()
{
    useTestClock(true);
    Scheduler* frame = Scheduler::instance();
    // The two fields are reciprocals and have to be changed together.
    frame->secondsPerTick = 1.0f / kTicksPerSecond;
    frame->tickRate = f32(kTicksPerSecond);
    // The kind is chosen before init, which opens the device.
    SoundSystem::setDeviceKind(sound::DEVICE_LOOPBACK);
    SoundSystem::init();
    ASSERT_NE(SoundSystem::system(), nullptr) << "the loopback device did not open";
    SoundSystem::setListener(Vec3{0, 0, 0}, kQuatIdentity, Vec3{0, 0, 0});
    SoundVoices::createPool();
}

void LoopbackAudioTest::TearDown()
{
    SoundVoices::destroyAll();
    SoundSystem::shutdown();
    // The global link outlives the test, so a volume or pitch left in it would carry over into the
    // next one.
    for (AudioBusContribution& contribution : SoundVoices::globalLink().contributions) {
        contribution.setVolume(0.0f);
        contribution.setPitch(0.0f);
    }
    // The groups hold the sound data, so they are destroyed after the voices that play from it.
    for (ResourceGroup* group : groups)
        destroyResourceGroup(group);
    useTestClock(false);
}

Levels LoopbackAudioTest::tick()
{
    advanceTestClock(1.0 / kTicksPerSecond);
    tickInstance();
    // 800 stereo frames, 1600 samples, with even positions left and odd ones right.
    lastMix.assign(size_t(kFramesPerTick) * 2, 0.0f);
    SoundSystem::renderSamples(lastMix.data(), kFramesPerTick);
    Levels levels;
    for (int i = 0; i < kFramesPerTick; ++i) {
        levels.left += f64(lastMix[size_t(2 * i)]) * lastMix[size_t(2 * i)];
        levels.right += f64(lastMix[size_t(2 * i + 1)]) * lastMix[size_t(2 * i + 1)];
    }
    levels.left = std::sqrt(levels.left / kFramesPerTick);
    levels.right = std::sqrt(levels.right / kFramesPerTick);
    return levels;
}

Levels LoopbackAudioTest::ticks(int count)
{
    // Averages the squares, not the levels: ticks of 0 and 0.4 give 0.28, not 0.2. The count must
    // be at least 1, as the sums are divided by it.
    Levels sum;
    for (int i = 0; i < count; ++i) {
        const Levels l = tick();
        sum.left += l.left * l.left;
        sum.right += l.right * l.right;
    }
    sum.left = std::sqrt(sum.left / count);
    sum.right = std::sqrt(sum.right / count);
    return sum;
}

const SoundDefinition* LoopbackAudioTest::definition(const resbuild::PcmSamples& samples, u8 formatCode)
{
    // The bytes are stored before the definition is taken from them, and a deque leaves its
    // earlier elements in place as it grows.
    definitions.push_back(resbuild::writeSoundDefinition(samples, formatCode).bytes());
    return soundDefinition(definitions.back().data());
}

const SoundDefinition* LoopbackAudioTest::tone(f32 seconds, u32 channels)
{
    return definition(resbuild::sineTone(seconds, 440.0f, 0.5f, 22050, channels));
}

void LoopbackAudioTest::loadSounds(const std::string& file,
                                   const std::vector<std::pair<std::string, resbuild::PcmSamples>>& sounds)
{
    resbuild::ResourceFileWriter writer;
    for (const auto& [name, samples] : sounds)
        writer.add(name.c_str(), kSoundDefinitionTag, resbuild::writeSoundDefinition(samples));
    writeResourceFile(file, writer);
    // Recorded before loading, so TearDown destroys the group whatever the load does.
    groups.push_back(createResourceGroup(4 << 20, 16));
    groups.back()->load(file.c_str(), false, true);
}

void ScriptedAudioTest::SetUp()
{
    LoopbackAudioTest::SetUp();
    // Installed before the state is created, so that the new state gets the game's functions.
    installGameScriptRegistrars();
    createScriptState();
    L = g_luaState;
}

void ScriptedAudioTest::TearDown()
{
    closeScriptState();
    LoopbackAudioTest::TearDown();
}

std::string ScriptedAudioTest::run(const char* code)
{
    return runScript(L, code);
}

std::string ScriptedAudioTest::global(const char* name)
{
    return scriptGlobal(L, name);
}
