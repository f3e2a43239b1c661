// Mixing one second of audio with 64 playing 3D voices on OpenAL Soft's loopback device, with the
// game's per-tick work between the blocks (the voice update, the sound-system task), against the
// wall-clock second it stands for: the real-time limit. A ratio below 1 keeps up with playback.
#include "audio/SoundDefinition.h"
#include "audio/SoundSystem.h"
#include "audio/SoundVoices.h"
#include "bench/CounterReporter.h"
#include "bench/RatioSummary.h"
#include "bench/RunBenchmarks.h"
#include "core/Scheduler.h"
#include "tools/resbuild/SoundResourceWriter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kVoices = 64;
constexpr int kTicksPerSecond = 60;
constexpr int kFramesPerTick = sound::kLoopbackRate / kTicksPerSecond;

void mixOneSecond(benchmark::State& state)
{
    SoundSystem::setDeviceKind(sound::DEVICE_LOOPBACK);
    SoundSystem::init();
    if (!SoundSystem::system()) {
        state.SkipWithError("the loopback device did not open");
        return;
    }
    SoundVoices::createPool();
    Scheduler::instance()->secondsPerTick = 1.0f / kTicksPerSecond;
    SoundSystem::setListener(Vec3{0, 0, 0}, kQuatIdentity, Vec3{0, 0, 0});

    // Four pitches of a two-second tone, looping, on a ring of places around the listener.
    std::vector<std::vector<u8>> definitions;
    for (int i = 0; i < 4; ++i)
        definitions.push_back(
            resbuild::writeSoundDefinition(resbuild::sineTone(2.0f, 220.0f * f32(i + 1), 0.1f, 22050))
                .bytes());
    for (int i = 0; i < kVoices; ++i) {
        const f32 angle = f32(i) * 6.2831853f / kVoices;
        const Vec3 place{8.0f * std::cos(angle), 8.0f * std::sin(angle), 0.0f};
        SoundVoice* voice = SoundVoices::startAt(nullptr, soundDefinition(definitions[size_t(i % 4)].data()),
                                                 kVoiceFlagLooping | kVoiceFlag3D, place, 0.0f);
        if (!voice) {
            state.SkipWithError("a voice did not start");
            return;
        }
        voice->setMaxDistance(50.0f);
    }
    // The starts are spread over the first updates (at most 20 begin in one).
    for (int i = 0; i < 5; ++i)
        tickInstance();

    std::vector<f32> block(size_t(kFramesPerTick) * 2);
    for (auto _ : state) {
        for (int t = 0; t < kTicksPerSecond; ++t) {
            tickInstance();
            SoundSystem::renderSamples(block.data(), kFramesPerTick);
        }
        benchmark::DoNotOptimize(block.data());
    }
    state.counters["seconds_per_second"] = perIteration(state);
    state.counters["channels"] = SoundSystem::system()->channelsPlaying();
    SoundVoices::destroyAll();
    SoundSystem::shutdown();
}

} // namespace

BENCHMARK(mixOneSecond)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    CounterReporter reporter("seconds_per_second");
    if (!runBenchmarks(argc, argv, reporter))
        return 1;
    const double mix = reporter.value("mixOneSecond");
    if (mix > 0)
        std::printf(
            "sound mix, %d 3D voices: %.1f ms per second of audio, ratio to the real-time limit %.3f\n",
            kVoices, mix * 1e3, mix / 1.0);
    if (mix > 0)
        reportRatio("sound mix, 64 3D voices, against real time", mix / 1.0, 1.0);
    return 0;
}
