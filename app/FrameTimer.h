// The frame timer turns real time into whole fixed steps of the frame loop: 1 to 5 steps a pass,
// with the remainder carried (signed, at most one period either way) into the next pass. Beside it
// live the per-pass timing record other code reads and the frame-rate statistics.
#pragma once

#include "core/Types.h"

constexpr s32 kMaxFrameSteps = 5;

// Refreshed at the start of every pass.
struct FrameTiming {
    f32 rate = 60.0f;          // fixed steps per second
    f32 period = 1.0f / 60.0f; // seconds per fixed step
    bool inUpdate = false;     // true from the start of a pass until just before its render
};

extern FrameTiming g_frameTiming;

struct FrameStatistics {
    f32 framesPerSecond = 0.0f; // rate / steps of the current pass
    f32 minFramesPerSecond = 60.0f;
    s32 warmUpFrames = 600; // the minimum is tracked only once this reaches 0
    f32 sumFramesPerSecond = 0.0f;
    s32 frameCount = 0;

    void record(s32 steps, f32 rate);
    void reset(); // minimum 60, warm-up 600 again; the sum and count stay
};

extern FrameStatistics g_frameStatistics;

// The timer's counter and its sleep are parameters, so tests drive time without waiting.
class FrameTimer {
public:
    using CounterSource = s64 (*)();
    using SleepFunction = void (*)(int milliseconds);

    FrameTimer(); // the operating system's counter and sleep
    FrameTimer(CounterSource counter, CounterSource frequency, SleepFunction sleep);

    // Steps for this pass, 1..kMaxFrameSteps. movieMode answers 1 and touches nothing; capFrameRate
    // sleeps in 1 ms naps until at least one period has passed since the last call.
    s32 next(f32 period, bool movieMode, bool capFrameRate);

    s64 lastCount = 0;
    bool started = false;
    f32 carry = 0.0f; // seconds; -period .. +period

private:
    f32 elapsedSince(s64 now) const;

    CounterSource counter;
    CounterSource frequency;
    SleepFunction sleep;
};

// The process-wide timer on the fixed period, steered by "shell/movie mode" and "shell/cap frame
// rate at 50/60 fps". With the step clock on fixed steps (a headless run) every pass is one step;
// either way the step clock is moved by the pass's steps.
s32 frameTimer();
FrameTimer& processFrameTimer();
