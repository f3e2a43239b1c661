/*
 * Steps one level toward a target once per tick. setParameters stores the values and queues the
 * task; run moves the level by the elapsed audio clock time, writes it to both buses with opposite
 * signs and queues itself again. The task goes idle once the target is 0 and the level is back at
 * 0.
 */
#include "audio/DuckingTask.h"

#include "audio/AudioClock.h"

DuckingTask::DuckingTask(Scheduler* taskScheduler)
    : Task(taskScheduler, SCHED_BEFORE_CRITTER), watchedBus(AudioBus::get(BUS_DIALOG)),
      lastStamp(audioClockNow())
{
    masterContribution.attach(AudioBus::root());
    dialogContribution.attach(watchedBus);
}

DuckingTask::~DuckingTask()
{
    dialogContribution.detach();
    masterContribution.detach();
}

DuckingTask& DuckingTask::instance()
{
    static DuckingTask task(Scheduler::instance());
    return task;
}

void DuckingTask::setParameters(f32 newTarget, f32 newFallRate, f32 newRiseRate)
{
    target = newTarget;
    fallRate = newFallRate;
    riseRate = newRiseRate;
    // A zero target needs no start: while the level is off 0, run keeps the task queued.
    if (target == 0.0f || isQueued())
        return;
    // Without a new stamp the first step would span the idle time.
    lastStamp = audioClockNow();
    if (!scheduler)
        return;
    scheduleAt(scheduler->isAhead(scheduler->currentTick, SCHED_BEFORE_CRITTER) ? scheduler->currentTick
                                                                                : scheduler->currentTick + 1);
}

void DuckingTask::run()
{
    const f32 effective = watchedBus->playingCount != 0 ? target : 0.0f;
    const f32 current = masterContribution.volume;
    const f32 dt = f32(audioSecondsSince(&lastStamp));
    lastStamp = audioClockNow();
    if (current != effective) {
        f32 next;
        if (effective < current) {
            // At -200 dB per second, 0.016 s moves 0 to -3.2 dB; the clamp below lands exactly on
            // effective.
            next = current + dt * fallRate;
            if (next <= effective)
                next = effective;
        } else {
            next = current + dt * riseRate;
            if (next >= effective)
                next = effective;
        }
        masterContribution.setVolume(next);
        dialogContribution.setVolume(-next);
        if (next != effective) {
            scheduleAt(scheduler->currentTick + 1);
            return;
        }
    }
    if (target != 0.0f)
        scheduleAt(scheduler->currentTick + 1);
}

void setGlobalDucking(f32 target, f32 fallRate, f32 riseRate)
{
    DuckingTask::instance().setParameters(target, fallRate, riseRate);
}
