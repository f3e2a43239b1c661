/*
 * Reads either the live performance counter or a count that moves only through advance; now adds
 * origin to that count, seconds leaves it out.
 */
#include "core/StepClock.h"

#include "core/Timer.h"

#include <cmath>

u64 StepClock::now() const
{
    return fixed ? origin + counted : performanceCounter();
}

f64 StepClock::secondsSince(const u64* start) const
{
    return ticksToSeconds(now() - *start);
}

f64 StepClock::seconds() const
{
    return ticksToSeconds(fixed ? counted : performanceCounter());
}

void StepClock::setFixedSteps(bool on)
{
    // Switching on an already fixed clock keeps its count.
    if (on && !fixed) {
        origin = performanceCounter();
        counted = 0;
        remainder = 0;
    }
    fixed = on;
}

void StepClock::advance(s32 steps, f32 rate)
{
    const long wholeRate = std::lround(rate);
    if (!fixed || steps <= 0 || wholeRate <= 0)
        return;
    // Exact in whole counts: 60 steps at 60 a second are one second of counts, never a count less.
    const u64 perSecond = u64(wholeRate);
    // At 10,000,000 counts a second and 60 steps, single steps add 166666, 166667 and 166667: the
    // carried remainder goes 40, 20, 0.
    const u64 numerator = remainder + u64(steps) * performanceFrequency();
    counted += numerator / perSecond;
    remainder = numerator % perSecond;
}

StepClock& stepClock()
{
    static StepClock clock;
    return clock;
}

u64 stepClockNow()
{
    return stepClock().now();
}

f64 stepClockSeconds()
{
    return stepClock().seconds();
}
