// Wall-clock measurement on the operating system's high-resolution counter. Counter values are
// unsigned 64-bit counts; the frequency is asked again on every conversion, never cached. Every
// function here is safe on any thread.
#pragma once

#include "core/Types.h"

u64 performanceCounter();
u64 performanceFrequency(); // counts per second
f64 performanceFrequencyF64();

// The processor's time-stamp counter (the performance counter where the processor has none).
void readCycleCounter(u64* destination);

f64 ticksToSeconds(u64 ticks);
// (now - *start) / frequency, the difference taken unsigned: a start in the future gives a very
// large number, not a negative one.
f64 secondsSince(const u64* start);
