/*
 * Reads ticks from the installed source, or from the step clock when none is set, and converts
 * differences to seconds.
 */
#include "audio/AudioClock.h"

#include "core/StepClock.h"
#include "core/Timer.h"

namespace {

AudioClockSource clockSource = nullptr;

} // namespace

u64 audioClockNow()
{
    return clockSource ? clockSource() : stepClockNow();
}

f64 audioSecondsSince(const u64* stamp)
{
    return ticksToSeconds(audioClockNow() - *stamp);
}

void setAudioClockSource(AudioClockSource source)
{
    clockSource = source;
}
