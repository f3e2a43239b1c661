/*
 * Runs a DuckingTask on a scheduler of its own and a hand-moved clock, without a sound device, and
 * checks its level and the volumes it puts on the root and dialog buses. Dialog is imitated by
 * changing the dialog bus's playing count. Expected levels are rate times elapsed time, at 1/60 s
 * a tick.
 */
#include "audio/DuckingTask.h"

#include "audio/AudioBus.h"
#include "tests/audio/AudioTestSupport.h"

#include <gtest/gtest.h>

namespace {

class DuckingTaskTest : public testing::Test {
protected:
    void SetUp() override { useTestClock(true); }
    void TearDown() override
    {
        // The tests end with dialog still counted as playing, and the buses are process-wide, so
        // the counts would leak into the next test.
        AudioBus::get(BUS_DIALOG)->playingCount = 0;
        AudioBus::root()->playingCount = 0;
        useTestClock(false);
    }
    // One tick of the test's scheduler, 1/60 s of the clock before it.
    void tick(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            advanceTestClock(1.0 / 60.0);
            scheduler.run(scheduler.currentTick + 1, 1.0f);
        }
    }
    void dialogPlaying(bool on) { AudioBus::get(BUS_DIALOG)->addPlaying(on ? 1 : -1); }

    // Declared before the task, so it is built first and destroyed last: the task keeps its
    // address.
    Scheduler scheduler;
    DuckingTask ducking{&scheduler};
};

TEST_F(DuckingTaskTest, DucksToTheTargetWhileDialogPlaysAndComesBackAfter)
{
    dialogPlaying(true);
    ducking.setParameters(-10.0f, -40.0f, 20.0f);
    tick(14);
    // At -40 dB a second a tick takes 2/3 dB: 14 ticks give -9.33, and the fifteenth reaches -10.
    EXPECT_NEAR(ducking.level(), -10.0f * 14 / 15, 0.01f);
    tick(2);
    EXPECT_FLOAT_EQ(ducking.level(), -10.0f); // lands on the target, not past it
    EXPECT_FLOAT_EQ(AudioBus::root()->volume, -10.0f);
    // The dialog bus is raised by what the root loses, so dialog itself stays at 0 dB.
    EXPECT_FLOAT_EQ(AudioBus::get(BUS_DIALOG)->volume, 10.0f);
    EXPECT_FLOAT_EQ(AudioBus::effectiveVolume(AudioBus::get(BUS_DIALOG)), 0.0f);

    dialogPlaying(false);
    tick(30);
    EXPECT_NEAR(ducking.level(), 0.0f, 0.01f); // 20 dB a second for half a second
    EXPECT_TRUE(ducking.isQueued());           // still watching the dialog bus
    dialogPlaying(true);
    tick(3);
    EXPECT_LT(ducking.level(), -1.9f);
}

TEST_F(DuckingTaskTest, AZeroTargetBringsTheLevelBackAndGoesIdle)
{
    dialogPlaying(true);
    ducking.setParameters(-10.0f, -1000.0f, 20.0f);
    // At -1000 dB a second one tick could cover 16.7 dB, so the target is reached at once.
    tick(2);
    EXPECT_FLOAT_EQ(ducking.level(), -10.0f);
    ducking.setParameters(0.0f, -1000.0f, 20.0f);
    // 10 dB at 20 dB a second takes 30 ticks; one more absorbs rounding and lets the task go idle.
    tick(31);
    EXPECT_FLOAT_EQ(ducking.level(), 0.0f);
    EXPECT_FALSE(ducking.isQueued());
    ducking.setParameters(0.0f, -1000.0f, 20.0f);
    EXPECT_FALSE(ducking.isQueued());
}

TEST_F(DuckingTaskTest, ALongIdleTimeGivesNoLargeFirstStep)
{
    dialogPlaying(true);
    advanceTestClock(100.0);
    ducking.setParameters(-10.0f, -40.0f, 20.0f);
    tick();
    // One tick's step of 0.67 dB. Counting the 100 idle seconds would have landed on -10 straight
    // away.
    EXPECT_NEAR(ducking.level(), -40.0f / 60.0f, 0.01f);
}

// A task that sets the ducking parameters from its group, in the middle of a tick; the clock then
// moves on, so that a run later in the same tick takes a step.
class Setter final : public Task {
public:
    Setter(Scheduler* s, int group, DuckingTask* task) : Task(s, group), ducking(task) {}
    void run() override
    {
        ducking->setParameters(-10.0f, -40.0f, 20.0f);
        advanceTestClock(1.0 / 60.0);
    }
    DuckingTask* ducking;
};

TEST_F(DuckingTaskTest, ParametersSetBeforeGroupFiveRunInTheSameTick)
{
    dialogPlaying(true);
    Setter early(&scheduler, 3, &ducking);
    early.scheduleAt(scheduler.currentTick);
    tick();
    EXPECT_LT(ducking.level(), 0.0f);
}

TEST_F(DuckingTaskTest, ParametersSetAfterGroupFiveRunInTheNextTick)
{
    dialogPlaying(true);
    Setter late(&scheduler, 7, &ducking);
    late.scheduleAt(scheduler.currentTick);
    tick();
    // Group 7 runs after the ducking task's turn, so the first tick leaves the level untouched.
    EXPECT_FLOAT_EQ(ducking.level(), 0.0f);
    tick();
    EXPECT_LT(ducking.level(), 0.0f);
}

TEST_F(DuckingTaskTest, DestructionWithdrawsBothContributions)
{
    dialogPlaying(true);
    {
        DuckingTask other(&scheduler);
        other.setParameters(-6.0f, -1000.0f, 20.0f);
        tick();
        // The fixture's own task is idle and adds nothing, so the root shows this task's -6 alone.
        EXPECT_FLOAT_EQ(AudioBus::root()->volume, -6.0f);
    }
    EXPECT_FLOAT_EQ(AudioBus::root()->volume, 0.0f);
    EXPECT_FLOAT_EQ(AudioBus::get(BUS_DIALOG)->volume, 0.0f);
}

} // namespace
