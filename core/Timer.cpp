/*
 * Passes the operating system's counter and frequency through as unsigned values and turns counts
 * into seconds.
 */
#include "core/Timer.h"

#include "platform/os/Os.h"

u64 performanceCounter()
{
    return u64(os::performanceCounter());
}

u64 performanceFrequency()
{
    return u64(os::performanceFrequency());
}

f64 performanceFrequencyF64()
{
    return f64(performanceFrequency());
}

// On x86 these are processor ticks, not performanceFrequency units, so ticksToSeconds does not fit
// them.
void readCycleCounter(u64* destination)
{
#if defined(__x86_64__) || defined(__i386__)
    *destination = __builtin_ia32_rdtsc();
#else
    *destination = performanceCounter();
#endif
}

f64 ticksToSeconds(u64 ticks)
{
    return f64(ticks) / performanceFrequencyF64();
}

f64 secondsSince(const u64* start)
{
    return ticksToSeconds(performanceCounter() - *start);
}
