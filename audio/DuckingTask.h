// Ducking: while dialogue plays, the rest of the mix is lowered and brought back afterwards. One
// task of group 5 on the process-wide scheduler moves a level (dB) toward a target at a fixed rate
// per second of real time and applies it as two opposite contributions: the level on the master
// bus, which every sound passes through, and minus the level on the dialog bus, so that dialogue
// keeps its loudness. The target counts only while a sound is active on the dialog bus.
#pragma once

#include "audio/AudioBus.h"
#include "core/Scheduler.h"
#include "core/Types.h"

class DuckingTask final : public Task {
public:
    // On the scheduler in group 5, not queued; the bus tree is made when it does not exist.
    explicit DuckingTask(Scheduler* scheduler);
    // The contributions leave their buses (the dialog one first), then the task its list.
    ~DuckingTask() override;

    // The process-wide instance, on the process-wide scheduler.
    static DuckingTask& instance();

    // Stores the three values; a non-zero target starts an idle task as early as its scheduler
    // allows (this tick when group 5 is still to come), stamping the clock first.
    void setParameters(f32 newTarget, f32 newFallRate, f32 newRiseRate);
    f32 level() const { return masterContribution.volume; }

    void run() override;
    void cancel() override {}

    f32 target = 0.0f;      // dB while the dialog bus has an active sound
    f32 fallRate = -200.0f; // dB per second, used on the way down
    f32 riseRate = 20.0f;   // dB per second, used on the way up
    AudioBus* watchedBus;   // the dialog bus; not owned
    AudioBusContribution masterContribution;
    AudioBusContribution dialogContribution;
    u64 lastStamp; // audio clock of the last step or start
};

// setParameters on the process-wide instance.
void setGlobalDucking(f32 target, f32 fallRate, f32 riseRate);
