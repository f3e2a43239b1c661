// Sound tests on OpenAL Soft's loopback device: a fixture that starts the sound system on the
// loopback output, moves a clock of its own with each tick of the process-wide scheduler (a tick
// is 1/60 s) and mixes the tick's samples, so that a test reads what was heard.
#pragma once

#include "audio/SoundDefinition.h"
#include "core/Types.h"
#include "tools/resbuild/SoundResourceWriter.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

class ResourceGroup;
struct lua_State;

constexpr int kTicksPerSecond = 60;
constexpr int kFramesPerTick = 48000 / kTicksPerSecond;

struct Levels {
    f64 left = 0.0; // root mean square of each side
    f64 right = 0.0;
    f64 total() const;
};

// Advances the audio clock by seconds (the fixture's ticks do this themselves).
void advanceTestClock(f64 seconds);
void useTestClock(bool on);

class LoopbackAudioTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // One scheduler tick after the clock moved 1/60 s, then the tick's samples are mixed.
    Levels tick();
    // count ticks; the levels over all of them.
    Levels ticks(int count);
    // Ticks until the predicate holds or limit ticks have run; the ticks run.
    template <typename Predicate> int tickUntil(Predicate done, int limit)
    {
        for (int i = 0; i < limit; ++i) {
            if (done())
                return i;
            tick();
        }
        return limit;
    }

    // A sound definition in memory, kept for the test's life.
    const SoundDefinition* definition(const resbuild::PcmSamples& samples, u8 formatCode = 0);
    // A looping-friendly half-scale 440 Hz tone of the given seconds, mono 16-bit at 22050 Hz.
    const SoundDefinition* tone(f32 seconds, u32 channels = 1);
    // Writes a ".res" of 'wave' resources and loads it into a group of its own.
    void loadSounds(const std::string& file,
                    const std::vector<std::pair<std::string, resbuild::PcmSamples>>& sounds);

    std::deque<std::vector<u8>> definitions;
    std::vector<ResourceGroup*> groups;
    std::vector<f32> lastMix; // the last tick's interleaved stereo samples
};

// The same with the game's script state, its sound and music functions registered.
class ScriptedAudioTest : public LoopbackAudioTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs a chunk; the error text when it fails, else "".
    std::string run(const char* code);
    // The global's value as text ("nil" when it has none; booleans as "true" and "false").
    std::string global(const char* name);

    lua_State* L = nullptr;
};
