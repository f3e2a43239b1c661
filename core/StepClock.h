// The clock that the run's waits read: the legal screen's seconds, the sound code's fades and
// pauses, the movies' pace, the timed sound mix and the script function timer. Normally it is the
// performance counter. A headless run switches it to fixed steps: it then reads the fixed steps
// the frame loop has taken, so a wait of five seconds lasts five seconds of steps and a played-back
// recording meets the same frames on every run and every machine.
//
// Main thread only. Readings are in performance-counter units (performanceFrequency() a second).
#pragma once

#include "core/Types.h"

class StepClock {
public:
    u64 now() const;
    // (now - *start) in seconds, the difference taken unsigned as secondsSince does.
    f64 secondsSince(const u64* start) const;
    // Seconds from an origin of its own, for callers that subtract readings: on fixed steps the
    // origin is the switch, so that the readings, and what is rounded in their differences, are
    // the same in every run.
    f64 seconds() const;

    // On: the clock goes on from the counter's present reading and from then on moves only with
    // advance. Off: the counter again.
    void setFixedSteps(bool on);
    bool fixedSteps() const { return fixed; }

    // The frame loop, once a pass: steps fixed steps of 1 / rate seconds have passed (the rate is
    // taken to the nearest whole number of steps a second). Moves only a fixed-step clock.
    void advance(s32 steps, f32 rate);

private:
    bool fixed = false;
    u64 origin = 0;    // the counter's reading at the switch to fixed steps
    u64 counted = 0;   // counts the steps have added since; the fixed reading is origin + counted
    u64 remainder = 0; // what the steps add below one count, in 1 / rate counts
};

// The process-wide clock; the game's start-up fixes its steps in a headless run.
StepClock& stepClock();

// stepClock().now() and seconds(), for callers that keep a function pointer.
u64 stepClockNow();
f64 stepClockSeconds();
