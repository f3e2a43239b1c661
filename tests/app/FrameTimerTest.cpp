#include "app/FrameTimer.h"

#include "tests/app/FakeClock.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A counter the test moves by hand, on a period of 1/64 s: every time in the tests is a binary
// fraction, so ties between step counts are exact ties. 64,000 counts a second, 1000 a period.
constexpr s64 kFrequency = 64000;
constexpr s64 kPeriodCounts = kFrequency / 64;
constexpr f32 kPeriod = 1.0f / 64.0f;

class FrameTimerTest : public testing::Test {
protected:
    void SetUp() override
    {
        fakeclock::reset(kFrequency);
        timer.next(kPeriod, false, false); // the first call only starts the clock
        timer.carry = 0.0f;
    }

    // One pass that took `periods` periods of real time.
    s32 pass(f64 periods, bool cap = false)
    {
        fakeclock::now += s64(std::llround(periods * f64(kPeriodCounts)));
        return timer.next(kPeriod, false, cap);
    }

    FrameTimer timer{fakeclock::counter, fakeclock::frequency, fakeclock::sleep};
};

struct StepCase {
    f64 periods; // real time of the pass
    s32 steps;   // fixed steps it runs
    f32 carry;   // in periods, afterwards
};

// Nearest whole step, ties to even; the carry is what is left, never beyond one period.
const StepCase kStepCases[] = {
    {1.0, 1, 0.0f}, {2.5, 2, 0.5f},  {3.5, 4, -0.5f}, {1.6, 2, -0.4f}, {0.2, 1, -0.8f},
    {4.4, 4, 0.4f}, {60.0, 5, 1.0f}, {6.0, 5, 1.0f},  {5.4, 5, 0.4f},
};

class FrameTimerSteps : public FrameTimerTest, public testing::WithParamInterface<StepCase> {};

TEST_P(FrameTimerSteps, RoundsToNearestStepAndCarriesTheRest)
{
    const StepCase& c = GetParam();
    EXPECT_EQ(pass(c.periods), c.steps) << c.periods << " periods";
    EXPECT_NEAR(timer.carry / kPeriod, c.carry, 1e-3) << c.periods << " periods";
}

INSTANTIATE_TEST_SUITE_P(Passes, FrameTimerSteps, testing::ValuesIn(kStepCases));

TEST_F(FrameTimerTest, DebtStopsAtOnePeriod)
{
    // Passes far shorter than a period still run a step each: the game runs ahead of real time
    // until the carry's floor stops the debt.
    EXPECT_EQ(pass(0.1), 1);
    EXPECT_EQ(pass(0.1), 1);
    EXPECT_NEAR(timer.carry, -kPeriod, 1e-7);
    EXPECT_EQ(pass(0.1), 1);
    EXPECT_NEAR(timer.carry, -kPeriod, 1e-7);
}

TEST_F(FrameTimerTest, CarryEvensOutOverPasses)
{
    // 1.5 periods a pass: 2 and 1 steps alternate, 3 steps per 3 periods.
    int total = 0;
    for (int i = 0; i < 10; ++i)
        total += pass(1.5);
    EXPECT_EQ(total, 15);
}

TEST_F(FrameTimerTest, MovieModeRunsOneStepWithoutMeasuring)
{
    const s64 before = timer.lastCount;
    fakeclock::now += 10 * kPeriodCounts;
    EXPECT_EQ(timer.next(kPeriod, true, true), 1);
    EXPECT_EQ(timer.lastCount, before);
    EXPECT_EQ(fakeclock::naps, 0);
    // The time that passed in movie mode is still owed to the next measured pass.
    EXPECT_EQ(timer.next(kPeriod, false, false), 5);
}

TEST_F(FrameTimerTest, CapSleepsUntilAPeriodHasPassed)
{
    EXPECT_EQ(pass(0.25, true), 1);
    // A period is 15.625 ms: a quarter of it has passed, so 12 naps of 1 ms finish it.
    EXPECT_EQ(fakeclock::naps, 12);
    EXPECT_GE(timer.carry, 0.0f);

    fakeclock::naps = 0;
    EXPECT_EQ(pass(2.0, true), 2);
    EXPECT_EQ(fakeclock::naps, 0) << "a pass longer than a period does not sleep";
}

TEST(FrameStatistics, TracksTheMinimumOnlyAfterWarmUp)
{
    FrameStatistics stats;
    stats.record(1, 60.0f);
    EXPECT_FLOAT_EQ(stats.framesPerSecond, 60.0f);
    stats.record(2, 60.0f);
    EXPECT_FLOAT_EQ(stats.framesPerSecond, 30.0f);
    EXPECT_FLOAT_EQ(stats.minFramesPerSecond, 60.0f) << "still warming up";

    for (int i = 0; i < 598; ++i)
        stats.record(1, 60.0f);
    EXPECT_EQ(stats.warmUpFrames, 0);
    stats.record(5, 60.0f);
    EXPECT_FLOAT_EQ(stats.minFramesPerSecond, 12.0f);
    EXPECT_EQ(stats.frameCount, 601);

    stats.reset();
    EXPECT_FLOAT_EQ(stats.minFramesPerSecond, 60.0f);
    stats.record(3, 60.0f);
    EXPECT_FLOAT_EQ(stats.minFramesPerSecond, 60.0f) << "a reset starts a new warm-up";
    EXPECT_EQ(stats.frameCount, 602);
}

} // namespace
