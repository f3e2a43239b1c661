// Cost of one empty pass of the frame loop (timer, statistics, the frame, application and game
// schedulers ticking, the three update hooks and the render hook, with no game running) against
// the floor: the same three scheduler ticks and nothing else.
#include "app/Application.h"
#include "app/FrameworkOptions.h"
#include "core/GameSchedulers.h"
#include "core/Scheduler.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

void tickOnce(Scheduler& scheduler)
{
    scheduler.secondsPerTick = 1.0f / 60.0f;
    scheduler.tickRate = 60.0f;
    scheduler.run(scheduler.currentTick + 1, 1.0f);
}

void emptyFrame(benchmark::State& state)
{
    frameworkOptions().capFrameRate->setValue(0); // measure the loop, not its sleeps
    fw::Application app;
    g_app = &app;
    Scheduler game;
    gameScheduler = &game;
    for (auto _ : state)
        benchmark::DoNotOptimize(app.runFramePass());
    gameScheduler = nullptr;
    g_app = nullptr;
}

void threeTicks(benchmark::State& state)
{
    Scheduler application;
    Scheduler game;
    Scheduler& frame = *Scheduler::instance();
    for (auto _ : state) {
        tickOnce(frame);
        tickOnce(application);
        tickOnce(game);
        benchmark::ClobberMemory();
    }
}

// Prints as usual and keeps each benchmark's seconds per iteration for the ratio line.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred && run.iterations > 0)
                seconds[run.benchmark_name()] = run.GetAdjustedRealTime() / 1e9;
    }

    std::map<std::string, double> seconds;
};

} // namespace

BENCHMARK(emptyFrame);
BENCHMARK(threeTicks);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto frame = reporter.seconds.find("emptyFrame");
    const auto floor = reporter.seconds.find("threeTicks");
    if (frame != reporter.seconds.end() && floor != reporter.seconds.end() && floor->second > 0)
        std::printf(
            "empty frame: %8.1f ns per pass, floor (three scheduler ticks) %6.1f ns, ratio to floor %6.2f\n",
            frame->second * 1e9, floor->second * 1e9, frame->second / floor->second);
    benchmark::Shutdown();
    return 0;
}
