#include "core/StepClock.h"
#include "core/Timer.h"

#include <gtest/gtest.h>

namespace {

TEST(StepClock, OnFixedStepsOnlyTheStepsMoveIt)
{
    StepClock clock;
    clock.setFixedSteps(true);
    const u64 start = clock.now();
    EXPECT_EQ(clock.now(), start) << "the counter runs on; the clock does not";
    clock.advance(1, 60.0f);
    EXPECT_EQ(clock.now() - start, performanceFrequency() / 60);
    EXPECT_DOUBLE_EQ(clock.seconds(), f64(performanceFrequency() / 60) / performanceFrequencyF64())
        << "seconds count from the switch";
}

struct StepsCase {
    f32 rate;
    s32 stepsPerPass;
    s32 passes;
    f64 seconds; // exactly what the steps make
};

// Steps that do not divide the counter's frequency: their parts of a count add up, so whole
// seconds of steps are whole seconds of counts, one pass or many.
const StepsCase kStepsCases[] = {
    {60.0f, 1, 300, 5.0}, {60.0f, 3, 100, 5.0}, {50.0f, 1, 250, 5.0},
    {30.0f, 1, 45, 1.5},  {60.0f, 7, 60, 7.0},  {59.94f, 1, 60, 1.0}, // a rate near 60 counts as 60
};

class StepClockSteps : public testing::TestWithParam<StepsCase> {};

TEST_P(StepClockSteps, WholeSecondsOfStepsAreWholeSecondsOfCounts)
{
    StepClock clock;
    clock.setFixedSteps(true);
    const u64 start = clock.now();
    for (s32 pass = 0; pass < GetParam().passes; ++pass)
        clock.advance(GetParam().stepsPerPass, GetParam().rate);
    EXPECT_EQ(clock.now() - start, u64(GetParam().seconds * performanceFrequencyF64()));
    EXPECT_DOUBLE_EQ(clock.secondsSince(&start), GetParam().seconds);
}

INSTANTIATE_TEST_SUITE_P(Rates, StepClockSteps, testing::ValuesIn(kStepsCases));

TEST(StepClock, OffFixedStepsItIsTheCounterAndStepsAreIgnored)
{
    StepClock clock;
    const u64 before = performanceCounter();
    clock.advance(600, 60.0f);
    const u64 reading = clock.now();
    EXPECT_GE(reading, before);
    EXPECT_LT(reading - before, performanceFrequency() * 5) << "ten seconds of steps were not counted";
}

// A stamp taken before the switch stays in the past: the fixed clock goes on from the counter.
TEST(StepClock, SwitchingGoesOnFromTheCounter)
{
    StepClock clock;
    const u64 stamp = clock.now();
    clock.setFixedSteps(true);
    EXPECT_LT(clock.secondsSince(&stamp), 5.0);
    clock.advance(120, 60.0f);
    EXPECT_GE(clock.secondsSince(&stamp), 2.0);
    EXPECT_LT(clock.secondsSince(&stamp), 7.0);

    clock.setFixedSteps(false);
    EXPECT_FALSE(clock.fixedSteps());
    EXPECT_LT(clock.secondsSince(&stamp), 5.0) << "off again, it reads the counter";
}

TEST(StepClock, NoStepsAndNoRateAddNothing)
{
    StepClock clock;
    clock.setFixedSteps(true);
    const u64 start = clock.now();
    clock.advance(0, 60.0f);
    clock.advance(-3, 60.0f);
    clock.advance(5, 0.0f);
    EXPECT_EQ(clock.now(), start);
}

} // namespace
