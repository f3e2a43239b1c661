// The screen fader: fades the whole picture to a colour and back, and optionally the sound with
// it. There is one fader, made by the game's start-up on the frame scheduler and kept by the game
// instance; the level starts, the fade script functions and commands start fades, the render
// hooks draw its colour over the frame and the pre-update sets the master bus volume from it.
// The fade advances one step per tick of its scheduler, so on the frame scheduler it runs in real
// time, untouched by pauses and slow motion.
#pragma once

#include "core/Scheduler.h"
#include "core/Types.h"
#include "scene/Fader.h"

class ScreenFader final : public Fader, public Task {
public:
    // Group SCHED_FX, not queued, level 0 and every field clear.
    explicit ScreenFader(Scheduler* scheduler);

    void fadeIn(f32 time, const f32 colour[4], bool fadeVolume, bool showColour) override;
    void fadeOut(f32 time, const f32 colour[4], bool fadeVolume, bool showColour) override;
    void getColour(f32 out[4]) const override;
    f32 getVolume() const override;
    bool isDone() const override { return colour[3] == target; }
    void hold(const f32 colour[4]) override;

    // One step: the level moves by 1 / (fadeTime x the scheduler's ticks per second) toward the
    // target; the task queues itself for the next tick until the level is there.
    void run() override;

    f32 level() const { return colour[3]; }

    f32 target = 0.0f;    // 0 for a fade-in, 1 for a fade-out
    f32 direction = 0.0f; // -1 for a fade-in, +1 for a fade-out
    f32 fadeTime = 0.0f;  // seconds of the running fade
    bool fadeVolume = false;
    f32 colour[4] = {}; // r, g, b and the current level, 0 clear .. 1 covered
    bool showColour = false;

private:
    // Sets everything but the level and the direction, and takes the task off its list.
    void begin(f32 targetLevel, f32 time, const f32 newColour[4], bool volume, bool show);
};
