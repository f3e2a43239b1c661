// The schedulers' group naming for the profiler, and the game's small pieces of timed work: a sound
// played after a delay, the wait for a voice line before a level launch goes on, the per-player
// rumble ramps and the performance-log tick of the frame update.
#pragma once

#include "core/Scheduler.h"
#include "core/Types.h"
#include "core/Vector.h"
#include "input/PadState.h"

class SoundVoice;
struct SoundDefinition;

namespace fw {

// The application and game schedulers' per-group callback: makes the group's name (or none for
// -1, the end of a tick) the current profiling section, making sure the profiler exists.
void schedulerGroupName(s32 group);
// The section name the last callback set; null when none.
const char* currentProfileSectionName();

} // namespace fw

// Plays a sound once after a delay, with its volume and pitch drawn from ranges; deletes itself
// after its run. Group 0.
class DelayedSoundTask final : public Task {
public:
    struct Range {
        f32 minimum;
        f32 maximum;
    };

    // delayTicks 0: later in this tick when group 0 is still to come, else the next tick.
    // pitch in semitones, volume 0..1.
    DelayedSoundTask(Scheduler* scheduler, const SoundDefinition* sound, u32 flags, u32 delayTicks,
                     f32 distanceA, f32 distanceB, Range pitch, Range volume, const Vec3& position);

    void run() override;

    // Drawn in hundredths: lo + r with r uniform in [0, (max - min) * 100), both truncated.
    static f32 drawHundredths(Range range);

    const SoundDefinition* sound; // the 'wave' resource; not owned
    u32 flags;                    // voice flags; 0x20: the two distances are set on the voice
    Range volume;
    Range pitch;
    f32 distances[2];
    Vec3 position;
};

// Waits for a voice line to end, then dismisses its owner through the script and continues the
// level launch. Group 5 of the game scheduler.
class DismissOwnerTask final : public Task {
public:
    explicit DismissOwnerTask(SoundVoice* voice); // null: continues on its first run
    void run() override;

    SoundVoice* voice; // released once the line has ended
};

// A player's rumble: full strength for holdTime, then a linear fade over fadeTime. The combat code
// writes these directly.
struct RumbleRamp {
    f32 left = 0.0f; // motor strengths 0..1
    f32 right = 0.0f;
    f32 holdTime = 0.0f; // seconds; -1 when over
    f32 fadeTime = 0.0f; // seconds; -1 when over
    f32 timer = 0.0f;

    // One tick of dt seconds; writes the motor strengths of this tick (0, 0 when over).
    void step(f32 dt, f32* outLeft, f32* outRight);
};

// Turns the five players' ramps into pad rumble levels every tick of the frame scheduler. Group 2;
// the game's start-up makes one for the whole run.
class RumbleTask final : public Task {
public:
    RumbleTask(); // on the process-wide scheduler
    explicit RumbleTask(Scheduler* scheduler);
    void run() override;

    RumbleRamp ramps[kPlayerSlots];
};

// The game's one rumble task; null before the start-up makes it and after the application ends.
RumbleTask* gameRumbleTask();
// Starts the player's ramp (0..4) on the game's rumble task; nothing without the task.
void startRumbleRamp(s32 player, f32 left, f32 right, f32 holdTime, f32 fadeTime);

// Called by the frame update: while "diagnostics/log performance data" is on, every half second
// the current camera's transform is read and set again.
void performanceTick(f32 dt);
