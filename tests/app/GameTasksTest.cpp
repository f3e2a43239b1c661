#include "app/GameTasks.h"
#include "app/FrameworkStandIns.h"
#include "core/GameSchedulers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

TEST(SchedulerGroupName, SetsTheProfilingSection)
{
    fw::schedulerGroupName(9);
    EXPECT_STREQ(fw::currentProfileSectionName(), "SCHED_FX");
    fw::schedulerGroupName(3);
    EXPECT_STREQ(fw::currentProfileSectionName(), "Unknown Group");
    fw::schedulerGroupName(20);
    EXPECT_STREQ(fw::currentProfileSectionName(), "Unknown Group");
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
    particles.scheduleAt(scheduler.currentTick + 1);
    scheduler.run(scheduler.currentTick + 2, 1.0f);
    EXPECT_STREQ(particles.seen, "SCHED_PARTICLES");
    EXPECT_EQ(fw::currentProfileSectionName(), nullptr) << "the end of the tick clears it";
}

int countCalls(const char* call)
{
    const auto& calls = standin::calls();
    return int(
        std::count_if(calls.begin(), calls.end(), [call](const char* c) { return std::string(c) == call; }));
}

TEST(DelayedSoundTask, LongDelayWaitsInTheOverflow)
{
    Scheduler scheduler;
    standin::setLogging(true);
    standin::clearCalls();
    const Vec3 position = {1.0f, 2.0f, 3.0f};
    auto* task =
        new DelayedSoundTask(&scheduler, nullptr, 0, 70, 1.0f, 10.0f, {0.0f, 0.0f}, {0.5f, 0.5f}, position);
    EXPECT_TRUE(taskListContains(&scheduler.overflow, task));
    EXPECT_EQ(task->group(), SCHED_FREE);
    scheduler.run(scheduler.currentTick + 70, 1.0f);
    EXPECT_EQ(countCalls("sound.startVoice"), 0) << "69 ticks later it still waits";
    scheduler.run(scheduler.currentTick + 1, 1.0f);
    EXPECT_EQ(countCalls("sound.startVoice"), 1);
    EXPECT_TRUE(scheduler.groups[SCHED_FREE].empty()) << "the task deleted itself";
    standin::setLogging(false);
}

TEST(DelayedSoundTask, DrawsInHundredths)
{
    EXPECT_FLOAT_EQ(DelayedSoundTask::drawHundredths({0.5f, 0.5f}), 0.5f) << "an empty range draws nothing";
    for (int i = 0; i < 200; ++i) {
        const f32 v = DelayedSoundTask::drawHundredths({0.2f, 0.3f});
        ASSERT_GE(v, 0.2f - 1e-6f);
        ASSERT_LT(v, 0.3f);
        ASSERT_NEAR(v * 100.0f, std::round(v * 100.0f), 1e-3f);
    }
}

TEST(DismissOwnerTask, WithoutAVoiceContinuesOnItsFirstRun)
{
    Scheduler scheduler;
    gameScheduler = &scheduler;
    standin::setLogging(true);
    standin::clearCalls();
    auto* task = new DismissOwnerTask(nullptr);
    EXPECT_EQ(task->group(), SCHED_BEFORE_CRITTER);
    EXPECT_EQ(task->scheduler, &scheduler);
    scheduler.run(scheduler.currentTick + 2, 1.0f);
    const auto& calls = standin::calls();
    ASSERT_GE(calls.size(), 2u) << "the launch itself may note more";
    EXPECT_STREQ(calls[0], "script.runScriptText");
    EXPECT_STREQ(calls[1], "launch.launchNextLevelFromMenu");
    standin::setLogging(false);
    gameScheduler = nullptr;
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
    EXPECT_EQ(ramp.holdTime, -1.0f);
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
    EXPECT_FLOAT_EQ(inputStub::padRumbleLevel(2), 0.9f);
    EXPECT_FLOAT_EQ(inputStub::padRumbleLevel(0), 0.0f);
    EXPECT_TRUE(task.isQueued()) << "it runs every tick";
}

} // namespace
