/*
 * Checks that counter ticks become seconds and that a later cycle counter reading is never below
 * the one before it. Spans are unsigned, so a reversed one turns huge.
 */
#include "core/Timer.h"

#include <gtest/gtest.h>

namespace {

TEST(Timer, SecondsSinceAStoredCounterValue)
{
    const u64 oneSecondAgo = performanceCounter() - performanceFrequency();
    // The tolerance leaves 50 ms for the time between the two counter readings.
    EXPECT_NEAR(secondsSince(&oneSecondAgo), 1.0, 0.05);

    // A start in the future wraps to a huge span instead of going negative.
    const u64 future = performanceCounter() + performanceFrequency();
    EXPECT_GT(secondsSince(&future), 1e9);
}

TEST(Timer, TicksConvertAsUnsigned)
{
    EXPECT_DOUBLE_EQ(ticksToSeconds(performanceFrequency()), 1.0);
    EXPECT_DOUBLE_EQ(ticksToSeconds(0), 0.0);
    EXPECT_GT(ticksToSeconds(~u64(0)), 1e9);
    EXPECT_DOUBLE_EQ(performanceFrequencyF64(), double(performanceFrequency()));
}

TEST(Timer, CycleCounterMovesForward)
{
    u64 first = 0;
    u64 second = 0;
    readCycleCounter(&first);
    readCycleCounter(&second);
    EXPECT_NE(first, 0u);
    // Equal readings are allowed.
    EXPECT_GE(second, first);
}

} // namespace
