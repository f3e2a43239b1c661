/*
 * Moves the level in colour[3] toward 0 or 1, one step per scheduler tick, and derives the drawn
 * alpha and the volume from it. Every start passes through begin, which unlinks the task, so a new
 * fade replaces a running one.
 */
#include "app/ScreenFader.h"

ScreenFader::ScreenFader(Scheduler* scheduler) : Task(scheduler, SCHED_FX) {}

void ScreenFader::begin(f32 targetLevel, f32 time, const f32 newColour[4], bool volume, bool show)
{
    target = targetLevel;
    for (int i = 0; i < 4; ++i) {
        colour[i] = newColour[i];
    }
    fadeTime = time;
    fadeVolume = volume;
    showColour = show;
    unlink();
}

void ScreenFader::fadeIn(f32 time, const f32 newColour[4], bool volume, bool show)
{
    // begin copies the caller's alpha into colour[3], so the starting level has to be written
    // after it.
    begin(0.0f, time, newColour, volume, show);
    if (time > 0.0f) {
        colour[3] = 1.0f;
        direction = -1.0f;
        if (scheduler) {
            scheduleAt(scheduler->currentTick);
        }
    } else {
        colour[3] = 0.0f;
    }
}

void ScreenFader::fadeOut(f32 time, const f32 newColour[4], bool volume, bool show)
{
    begin(1.0f, time, newColour, volume, show);
    if (time > 0.0f) {
        colour[3] = 0.0f;
        direction = 1.0f;
        if (scheduler) {
            scheduleAt(scheduler->currentTick);
        }
    } else {
        colour[3] = 1.0f;
    }
}

void ScreenFader::hold(const f32 newColour[4])
{
    // The target is the given alpha itself, so isDone holds at once and no run is queued.
    begin(newColour[3], 0.0f, newColour, false, true);
    direction = 0.0f;
}

void ScreenFader::getColour(f32 out[4]) const
{
    out[0] = colour[0];
    out[1] = colour[1];
    out[2] = colour[2];
    out[3] = showColour ? colour[3] : 0.0f;
}

f32 ScreenFader::getVolume() const
{
    // Level 0.25 gives -25, a covered screen -100.
    return fadeVolume ? colour[3] * -100.0f : 0.0f;
}

void ScreenFader::run()
{
    // A scheduler whose owner has not set its rate yet makes the step infinite: the fade ends at
    // once at its target rather than never.
    f32 step = direction / (fadeTime * scheduler->tickRate);
    // A half-second fade-out at 60 ticks per second adds 1/30 per run.
    f32 level = colour[3] + step;
    if (!(level > 0.0f)) {
        level = 0.0f;
    } else if (level > 1.0f) {
        level = 1.0f;
    }
    colour[3] = level;
    // The clamp lands on exactly 0 or 1, which is why an exact comparison can end the fade.
    if (level == target) {
        unlink();
    } else {
        scheduleAt(scheduler->currentTick + 1);
    }
}
