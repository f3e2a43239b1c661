// Cost of one empty pass of the frame loop (timer, statistics, the frame, application and game
// schedulers ticking, the three update hooks and the render hook, with no game running) against
// the floor: the least any pass must do. That is the same three scheduler ticks, and also what no
// pass can leave out even with nothing to show: the frame timer (how many steps this pass runs),
// one look at the window's events and the quit signal, and the device's frame begun and ended.
// Three bare ticks alone would be a floor no frame could reach, since they draw no frame and
// poll no input.
#include "app/Application.h"
#include "app/FrameTimer.h"
#include "app/FrameworkOptions.h"
#include "core/GameSchedulers.h"
#include "core/Scheduler.h"
#include "render/Frame.h"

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

void framePassFloor(benchmark::State& state)
{
    frameworkOptions().capFrameRate->setValue(0);
    Scheduler application;
    Scheduler game;
    Scheduler& frame = *Scheduler::instance();
    for (auto _ : state) {
        benchmark::DoNotOptimize(frameTimer());
        tickOnce(frame);
        benchmark::DoNotOptimize(gfx::quitRequested());
        tickOnce(application);
        tickOnce(game);
        gfx::beginFrame();
        gfx::endFrame();
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(emptyFrame);
BENCHMARK(framePassFloor);

int main(int argc, char** argv)
{
    TimeReporter reporter;
    if (!reporter.runAll(argc, argv))
        return 1;
    const double frame = reporter.secondsPerIteration("emptyFrame");
    const double floor = reporter.secondsPerIteration("framePassFloor");
    if (frame > 0 && floor > 0)
        std::printf("empty frame: %8.1f ns per pass, floor (three ticks, timer, event look, frame begun and "
                    "ended) %6.1f ns, "
                    "ratio to floor %6.2f\n",
                    frame * 1e9, floor * 1e9, frame / floor);
    if (frame > 0 && floor > 0)
        reportRatio("empty frame pass, against its least work", frame / floor, 2.0);
    return 0;
}
