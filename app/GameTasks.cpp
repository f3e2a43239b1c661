/*
 * Gives the profiler its section names and runs small timed jobs on the schedulers. Each task
 * queues itself in its constructor; the sound and dismiss tasks delete themselves when finished,
 * so they must be made with new, while the rumble task queues itself again every tick. Rumble goes
 * from startRumbleRamp into a player's ramp, which the task steps before it writes the pad. The
 * performance tick is not a task: its caller drives it with the frame's dt.
 */
#include "app/GameTasks.h"

#include "app/Application.h"
#include "app/FrameworkOptions.h"
#include "app/World.h"
#include "app/level/LevelLaunch.h"
#include "audio/SoundVoices.h"
#include "camera/adapter/CameramanCamera.h"
#include "core/Profiler.h"
#include "core/Random.h"
#include "gameobject/Cameraman.h"
#include "input/InputManager.h"
#include "script/ScriptCall.h"

#include <algorithm>

namespace fw {

namespace {
const char* profileSectionName = nullptr;
} // namespace

void schedulerGroupName(s32 group)
{
    profiler();
    profileSectionName = group < 0 ? nullptr : ::schedulerGroupName(group);
}

const char* currentProfileSectionName()
{
    return profileSectionName;
}

} // namespace fw

namespace {

// A delay of 0 takes the next opportunity; otherwise the wheel or, from 64 ticks on, the overflow.
void queueAfter(Task& task, u32 delayTicks)
{
    if (delayTicks == 0)
        task.scheduleNow();
    else
        task.scheduleAt(task.scheduler->currentTick + delayTicks);
}

void queueNextTick(Task& task)
{
    task.scheduleAt(task.scheduler->currentTick + 1);
}

} // namespace

DelayedSoundTask::DelayedSoundTask(Scheduler* scheduler, const SoundDefinition* sound, u32 flags,
                                   u32 delayTicks, f32 distanceA, f32 distanceB, Range pitch, Range volume,
                                   const Vec3& position)
    : Task(scheduler, SCHED_FREE), sound(sound), flags(flags), volume(volume),
      pitch(pitch), distances{distanceA, distanceB}, position(position)
{
    queueAfter(*this, delayTicks);
}

f32 DelayedSoundTask::drawHundredths(Range range)
{
    // For 0.5 to 1.0, lo is 50 and span is 50, so r is 0 to 49 and the result runs from 0.50 to
    // 0.99; the maximum itself is not drawn. An empty or reversed range gives its minimum, cut to
    // hundredths.
    const s32 lo = s32(range.minimum * 100.0f);
    const s32 span = s32((range.maximum - range.minimum) * 100.0f);
    const s32 r = span > 0 ? s32(randomInt(u32(span))) : 0;
    return f32(lo + r) / 100.0f;
}

void DelayedSoundTask::run()
{
    const f32 voiceVolume = drawHundredths(volume);
    // Semitones become octaves: a draw of -12 gives -1.
    const f32 octaves = drawHundredths(pitch) / 12.0f;
    // Looping is masked off because the task keeps no pointer to the voice, so nothing here could
    // stop it later. Without a voice the sound is dropped and the task still ends.
    if (SoundVoice* voice = SoundVoices::start(nullptr, sound, flags & ~kVoiceFlagLooping)) {
        if (voice->is3D())
            voice->setPosition(position);
        // Handed over: it plays once on its own and goes back to the pool when it has ended.
        voice->play(0.0f);
        voice->release();
        voice->setPitch(octaves);
        voice->setVolume(voiceVolume);
        if (flags & kVoiceFlag3D) {
            voice->setMinDistance(distances[0]);
            voice->setMaxDistance(distances[1]);
        }
    }
    delete this;
}

namespace {

// The game scheduler, else the game context's; the frame scheduler when the game runs neither,
// so that the task still runs rather than waiting forever.
Scheduler* dismissScheduler()
{
    if (Scheduler* game = fw::currentGameScheduler())
        return game;
    return Scheduler::instance();
}

} // namespace

DismissOwnerTask::DismissOwnerTask(SoundVoice* voice)
    : Task(dismissScheduler(), SCHED_BEFORE_CRITTER), voice(voice)
{
    queueNextTick(*this);
}

void DismissOwnerTask::run()
{
    // Polled once per tick; the script and the launch wait until the voice stops.
    if (voice && voice->isPlaying()) {
        queueNextTick(*this);
        return;
    }
    if (voice) {
        voice->release();
        voice = nullptr;
    }
    // The owner is dismissed before the launch goes on, and both happen once, since the task is
    // deleted right after.
    runScriptText("g_dismissInfo.dismissOwner(false)");
    launchNextLevelFromMenu();
    delete this;
}

void RumbleRamp::step(f32 dt, f32* outLeft, f32* outRight)
{
    *outLeft = 0.0f;
    *outRight = 0.0f;
    // With a hold of 1, a fade of 2 and a dt of 0.5, the timer reaches 1.5 on the third tick,
    // which still gives full strength and loads the timer with 2. The next ticks give 0.75, 0.5
    // and 0.25 of it, then 0. Only this branch loads the timer for the fade.
    if (holdTime > 0.0f) {
        timer += dt;
        if (timer > holdTime) {
            holdTime = -1.0f;
            timer = fadeTime;
        }
        *outLeft = left;
        *outRight = right;
    } else if (fadeTime > 0.0f) {
        timer -= dt;
        if (timer > 0.0f) {
            *outLeft = left * timer / fadeTime;
            *outRight = right * timer / fadeTime;
        } else {
            fadeTime = -1.0f;
        }
    }
}

RumbleTask::RumbleTask() : RumbleTask(Scheduler::instance()) {}

RumbleTask::RumbleTask(Scheduler* scheduler) : Task(scheduler, SCHED_LUA)
{
    queueNextTick(*this);
}

void RumbleTask::run()
{
    const f32 dt = scheduler->secondsPerTick;
    for (int pad = 0; pad < kPlayerSlots; ++pad) {
        f32 left;
        f32 right;
        ramps[pad].step(dt, &left, &right);
        // The pad takes one level, so the stronger motor wins. It is written every tick, so a
        // finished ramp sets it to 0.
        InputManager::instance()->pad(pad).rumble = std::max(left, right);
    }
    queueNextTick(*this);
}

namespace {
f32 performanceTimer = 1.0f / 60.0f;

// The top camera's world transform, read and set again; a camera-man's goes through its camera.
// Nothing without a camera-man on top.
void reapplyCameraTransform()
{
    Cameraman* cameraman = Cameraman::fromCamera(fw::topCamera());
    CameramanCamera* camera = cameraman ? cameraman->getAdapter() : nullptr;
    if (!camera)
        return;
    Vec3 position;
    Quat orientation;
    camera->getPosition(position);
    camera->getOrientation(orientation);
    camera->setPositionAndOrientation(position, orientation);
}
} // namespace

void performanceTick(f32 dt)
{
    if (frameworkOptions().logPerformanceData->value == 0)
        return;
    performanceTimer -= dt;
    if (performanceTimer > 0.0f)
        return;
    // Adding keeps the overshoot: a timer at -0.02 restarts at 0.48, so the half-second pace does
    // not drift.
    performanceTimer += 0.5f;
    reapplyCameraTransform();
}

void startRumbleRamp(s32 player, f32 left, f32 right, f32 holdTime, f32 fadeTime)
{
    RumbleTask* task = gameRumbleTask();
    if (!task || player < 0 || player >= kPlayerSlots)
        return;
    RumbleRamp& ramp = task->ramps[player];
    ramp.left = left;
    ramp.right = right;
    ramp.holdTime = holdTime;
    ramp.fadeTime = fadeTime;
    // A new ramp replaces a running one, and its hold counts from 0.
    ramp.timer = 0.0f;
}
