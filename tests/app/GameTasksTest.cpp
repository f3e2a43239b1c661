/*
 * Exercises scheduler-driven game tasks and the helpers around them: delayed sounds, owner
 * dismissal, pad rumble, profiling group names and the periodic camera refresh. The task tests
 * build a local Scheduler, queue a task on it and advance the clock with run, then read the
 * outcome from the scheduler's lists, a script variable or pad state. Several tests also change
 * process-wide state such as the game scheduler, demo mode, a debug option or the game instance,
 * and put it back or clear it before ending so that later tests are unaffected.
 */
#include "app/GameTasks.h"
#include "app/FrameworkOptions.h"
#include "app/World.h"
#include "app/level/LevelFlow.h"
#include "app/save/MemcardManager.h"
#include "camera/adapter/CameramanCamera.h"
#include "core/GameSchedulers.h"
#include "gameobject/Cameraman.h"
#include "input/InputManager.h"
#include "scene/CameraStack.h"
#include "scene/CameraThing.h"
#include "script/ScriptState.h"
#include "tests/support/Scripts.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(SchedulerGroupName, SetsTheProfilingSection)
{
    fw::schedulerGroupName(9);
    EXPECT_STREQ(fw::currentProfileSectionName(), "SCHED_FX");
    fw::schedulerGroupName(3);
    EXPECT_STREQ(fw::currentProfileSectionName(), "Unknown Group");
    fw::schedulerGroupName(20);
    EXPECT_STREQ(fw::currentProfileSectionName(), "Unknown Group");
    // A negative group means that no group is running, so the name becomes null, whereas unnamed
    // indices such as 3 and 20 still give a printable string.
    fw::schedulerGroupName(-1);
    EXPECT_EQ(fw::currentProfileSectionName(), nullptr);
}

TEST(SchedulerGroupName, NamesEveryGroupOfATick)
{
    Scheduler scheduler;
    scheduler.groupCallback = fw::schedulerGroupName;
    struct Probe : Task {
        using Task::Task;
        void run() override { seen = fw::currentProfileSectionName(); }
        const char* seen = nullptr;
    };
    Probe particles(&scheduler, SCHED_PARTICLES);
    // The run must reach past the scheduled tick: with the task due at current + 1, a target of
    // current + 2 includes it.
    particles.scheduleAt(scheduler.currentTick + 1);
    scheduler.run(scheduler.currentTick + 2, 1.0f);
    EXPECT_STREQ(particles.seen, "SCHED_PARTICLES");
    EXPECT_EQ(fw::currentProfileSectionName(), nullptr) << "the end of the tick clears it";
}

TEST(DelayedSoundTask, LongDelayWaitsInTheOverflow)
{
    Scheduler scheduler;
    const Vec3 position = {1.0f, 2.0f, 3.0f};
    auto* task =
        new DelayedSoundTask(&scheduler, nullptr, 0, 70, 1.0f, 10.0f, {0.0f, 0.0f}, {0.5f, 0.5f}, position);
    EXPECT_TRUE(taskListContains(&scheduler.overflow, task));
    EXPECT_EQ(task->group(), SCHED_FREE);
    // The target tick itself is not run, so advancing by 70 leaves a task with a delay of 70
    // waiting, and one more tick releases it.
    scheduler.run(scheduler.currentTick + 70, 1.0f);
    EXPECT_TRUE(task->isQueued()) << "69 ticks later it still waits";
    scheduler.run(scheduler.currentTick + 1, 1.0f);
    // The task has deleted itself by now, so the check reads the scheduler's lists and must not
    // touch the task pointer.
    EXPECT_TRUE(scheduler.overflow.empty() && scheduler.groups[SCHED_FREE].empty())
        << "it ran (no sound system: no voice) and deleted itself";
}

TEST(DelayedSoundTask, DrawsInHundredths)
{
    EXPECT_FLOAT_EQ(DelayedSoundTask::drawHundredths({0.5f, 0.5f}), 0.5f) << "an empty range draws nothing";
    for (int i = 0; i < 200; ++i) {
        const f32 v = DelayedSoundTask::drawHundredths({0.2f, 0.3f});
        // The lower bound gets a small tolerance for float rounding; the upper bound is exclusive,
        // so 0.3 itself is never drawn.
        ASSERT_GE(v, 0.2f - 1e-6f);
        ASSERT_LT(v, 0.3f);
        ASSERT_NEAR(v * 100.0f, std::round(v * 100.0f), 1e-3f);
    }
}

TEST(DismissOwnerTask, WithoutAVoiceContinuesOnItsFirstRun)
{
    // The owner's dismissal and the launch's level-list lookup (made for a demo profile) note
    // themselves in the order they run.
    createScriptState();
    runScript(g_luaState, "order = ''\n"
                          "g_dismissInfo = { dismissOwner = function(now) order = order .. 'dismiss(' .. "
                          "tostring(now) .. ') ' end }\n"
                          "function levelList_getData_FromLevelFile() order = order .. 'launch' end");
    Profile& profile = currentProfile();
    const u8 demo = profile.demoMode;
    profile.demoMode = 1;
    Scheduler scheduler;
    // Must be set before the task is built, since the constructor is given no scheduler and queues
    // itself on this global one.
    gameScheduler = &scheduler;
    auto* task = new DismissOwnerTask(nullptr);
    EXPECT_EQ(task->group(), SCHED_BEFORE_CRITTER);
    EXPECT_EQ(task->scheduler, &scheduler);
    scheduler.run(scheduler.currentTick + 2, 1.0f);
    // With no voice to wait for, a single run does both steps, dismissal first and launch second.
    EXPECT_EQ(scriptGlobal(g_luaState, "order"), "dismiss(false) launch");
    profile.demoMode = demo;
    gameScheduler = nullptr;
    LevelFlow::instance().reset();
    closeScriptState();
}

TEST(RumbleRamp, HoldsThenFadesOverItsFadeTime)
{
    // Binary fractions, so the timer lands on the hold and fade ends exactly.
    RumbleRamp ramp{1.0f, 0.5f, 0.125f, 0.25f, 0.0f};
    const f32 dt = 0.0625f;
    f32 left;
    f32 right;
    // Full strength until the timer passes the hold time (the tick that passes it included).
    for (int tick = 0; tick < 3; ++tick) {
        ramp.step(dt, &left, &right);
        EXPECT_FLOAT_EQ(left, 1.0f) << tick;
        EXPECT_FLOAT_EQ(right, 0.5f) << tick;
    }
    // The timer reads 0.0625, 0.125, then 0.1875; only the third exceeds the 0.125 hold, and -1
    // then marks the hold as finished.
    EXPECT_EQ(ramp.holdTime, -1.0f);
    // Fading counts from zero once the hold ends, so each step removes 0.0625 / 0.25, a quarter of
    // full strength, from both motors in proportion.
    const f32 fade[] = {0.75f, 0.5f, 0.25f};
    for (f32 expected : fade) {
        ramp.step(dt, &left, &right);
        EXPECT_NEAR(left, expected, 1e-5f);
        EXPECT_NEAR(right, expected * 0.5f, 1e-5f);
    }
    ramp.step(dt, &left, &right);
    EXPECT_EQ(left, 0.0f);
    EXPECT_EQ(ramp.fadeTime, -1.0f);
    ramp.step(dt, &left, &right);
    EXPECT_EQ(left, 0.0f);
}

TEST(RumbleTask, SetsEachPadToItsStrongerMotor)
{
    Scheduler scheduler;
    scheduler.secondsPerTick = 0.05f;
    RumbleTask task(&scheduler);
    EXPECT_EQ(task.group(), SCHED_LUA);
    task.ramps[2] = {0.3f, 0.9f, 1.0f, 1.0f, 0.0f};
    scheduler.run(scheduler.currentTick + 2, 1.0f);
    // The pad has one rumble value, so the larger of 0.3 and 0.9 wins; the one-second hold keeps
    // it unfaded here.
    EXPECT_FLOAT_EQ(InputManager::instance()->pad(2).rumble, 0.9f);
    EXPECT_FLOAT_EQ(InputManager::instance()->pad(0).rumble, 0.0f);
    EXPECT_TRUE(task.isQueued()) << "it runs every tick";
}

// The performance log's half-second beat places the top camera's scene object again at the
// camera's own eye and aim.
TEST(PerformanceTick, SetsTheTopCamerasTransformOnItAgain)
{
    fw::World world;
    CameraStack cameras;
    world.cameraStack = &cameras;
    fw::setGameInstance(&world);
    // Constructed after the game instance is set, because the camera becomes the top of that
    // world's stack.
    Cameraman camera;
    ASSERT_EQ(fw::topCamera(), &camera);
    const Quat aim = {0.0f, 0.0f, 1.0f, 0.0f};
    camera.getCamera()->setPlacement({1.0f, 2.0f, 3.0f}, aim, nullptr);
    zym::CameraThing& thing = camera.getAdapter()->sceneObject();
    thing.eyePosition = {7.0f, 8.0f, 9.0f}; // the eye moved without its scene object

    DebugOption& option = *frameworkOptions().logPerformanceData;
    const s32 saved = option.value;
    option.value = 0;
    performanceTick(1.0f);
    EXPECT_EQ(thing.position.x, 1.0f) << "nothing while the option is off";

    option.value = 1;
    performanceTick(1.0f); // past any time left of an earlier beat
    EXPECT_EQ(thing.position.x, 7.0f);
    EXPECT_EQ(thing.position.z, 9.0f);
    EXPECT_EQ(thing.orientation.z, 1.0f) << "the aim is kept";

    // Zero-length steps catch up with the beats owed, then wait; half a second brings the next.
    bool waited = false;
    for (int step = 0; step < 4 && !waited; ++step) {
        // Each step uses a different x, so a position left by an earlier step cannot pass for a
        // fresh update; a mismatch means no beat fired.
        thing.eyePosition = {f32(step), 0.0f, 0.0f};
        performanceTick(0.0f);
        waited = thing.position.x != f32(step);
    }
    ASSERT_TRUE(waited);
    performanceTick(0.5f);
    EXPECT_EQ(thing.position.x, thing.eyePosition.x);

    camera.deactivate();
    performanceTick(1.0f); // no camera: nothing
    option.value = saved;
    world.cameraStack = nullptr;
    fw::setGameInstance(nullptr);
}

} // namespace
