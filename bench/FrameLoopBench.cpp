// Cost of one empty pass of the frame loop (timer, statistics, the frame, application and game
// schedulers ticking, the three update hooks and the render hook, with no game running) against
// the floor: the same three scheduler ticks and nothing else.
#include "app/Application.h"
#include "app/FrameworkOptions.h"
#include "core/GameSchedulers.h"
#include "core/Scheduler.h"

#include "TimeReporter.h"
#include "bench/RatioSummary.h"

#include <benchmark/benchmark.h>

#include <cstdio>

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

} // namespace

BENCHMARK(emptyFrame);
BENCHMARK(threeTicks);

int main(int argc, char** argv)
{
    TimeReporter reporter;
    if (!reporter.runAll(argc, argv))
        return 1;
    const double frame = reporter.secondsPerIteration("emptyFrame");
    const double floor = reporter.secondsPerIteration("threeTicks");
    if (frame > 0 && floor > 0)
        std::printf(
            "empty frame: %8.1f ns per pass, floor (three scheduler ticks) %6.1f ns, ratio to floor %6.2f\n",
            frame * 1e9, floor * 1e9, frame / floor);
    if (frame > 0 && floor > 0)
        reportRatio("empty frame pass, against three scheduler ticks", frame / floor, 2.0);
    benchmark::Shutdown();
    return 0;
}
