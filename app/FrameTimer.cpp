/*
 * Turns counter readings into a step count for each pass and moves the step clock by it. A pass
 * adds the time since the last one to the carry, rounds the total to whole steps and keeps the
 * difference. The statistics stand apart and take steps and rate from their caller.
 */
#include "app/FrameTimer.h"

#include "app/FrameworkOptions.h"
#include "core/StepClock.h"
#include "platform/os/Os.h"
#include "render/Frame.h"

#include <cmath>

FrameTiming g_frameTiming;
FrameStatistics g_frameStatistics;

void FrameStatistics::record(s32 steps, f32 rate)
{
    framesPerSecond = rate / f32(steps);
    // The test comes before the countdown, so after 600 warm-up frames the 601st record is the
    // first that can lower the minimum.
    if (framesPerSecond < minFramesPerSecond && warmUpFrames <= 0)
        minFramesPerSecond = framesPerSecond;
    sumFramesPerSecond += framesPerSecond;
    ++frameCount;
    if (warmUpFrames > 0)
        --warmUpFrames;
}

void FrameStatistics::reset()
{
    minFramesPerSecond = 60.0f;
    warmUpFrames = 600;
}

FrameTimer::FrameTimer() : FrameTimer(os::performanceCounter, os::performanceFrequency, os::sleepMilliseconds)
{}

FrameTimer::FrameTimer(CounterSource counter, CounterSource frequency, SleepFunction sleep)
    : counter(counter), frequency(frequency), sleep(sleep)
{}

f32 FrameTimer::elapsedSince(s64 now) const
{
    return f32(f64(now - lastCount) / f64(frequency()));
}

s32 FrameTimer::next(f32 period, bool movieMode, bool capFrameRate)
{
    if (movieMode)
        return 1;
    s64 now = counter();
    // The first call measures from itself: uncapped, it sees 0 seconds, returns 1 step and leaves
    // a carry of -period.
    if (!started) {
        started = true;
        lastCount = now;
    }
    f32 elapsed = elapsedSince(now);
    if (capFrameRate) {
        while (elapsed < period) {
            sleep(1);
            now = counter();
            elapsed = elapsedSince(now);
        }
    }

    const f32 total = carry + elapsed;
    // Nearest whole step, ties to even; a long stall is not caught up beyond five steps.
    const f32 ratio = total / period;
    s32 steps = ratio >= f32(kMaxFrameSteps) ? kMaxFrameSteps : s32(std::nearbyint(ratio));
    if (steps < 1)
        steps = 1;

    // From a carry of 0, 2.4 periods give 2 steps and carry 0.4; 0.3 periods still give 1 step and
    // carry -0.7. A stall of 8 periods gives 5 steps, and the 3 left over are cut to 1.
    carry = total - f32(steps) * period;
    if (carry < -period)
        carry = -period;
    else if (carry > period)
        carry = period;
    lastCount = now;
    return steps;
}

FrameTimer& processFrameTimer()
{
    static FrameTimer timer;
    return timer;
}

s32 frameTimer()
{
    StepClock& clock = stepClock();
    const FrameworkOptions& options = frameworkOptions();
    // On fixed steps every pass is one step, and neither waits for nor measures real time.
    const s32 steps = clock.fixedSteps()
                          ? 1
                          : processFrameTimer().next(gfx::getFramePeriod(), options.movieMode->value != 0,
                                                     options.capFrameRate->value != 0);
    clock.advance(steps, gfx::getFrameRate());
    return steps;
}
