// The wall clock of the sound code: voice fades, the ducking task and the music fades and pauses
// run on real time (the step clock: the performance counter, or the frame loop's fixed steps in a
// headless run), not on game time. Tests put a clock of their own in its place, so that time moves
// with their ticks.
#pragma once

#include "core/Types.h"

using AudioClockSource = u64 (*)(); // counts of performanceFrequency() per second

u64 audioClockNow();
// Seconds from *stamp to now, the difference taken unsigned as secondsSince does.
f64 audioSecondsSince(const u64* stamp);
// Null restores the step clock.
void setAudioClockSource(AudioClockSource source);
