/*
 * Checks small motion helpers: moving a value towards a target by a fixed step or by a fraction of
 * the gap, launch velocities for ballistic arcs, and a fade that rises, holds and falls. The
 * approach functions change their first argument in place, so repeated calls continue from the
 * last result.
 */
#include "core/Approach.h"

#include "MathTestSupport.h"

#include <gtest/gtest.h>

namespace {

using mathtest::vecNear;

TEST(Approach, StepsWithoutPassingTheTarget)
{
    f32 v = 0.0f;
    for (f32 expected : {0.3f, 0.6f, 0.9f}) {
        approach(v, 1.0f, 0.3f);
        EXPECT_NEAR(v, expected, 1e-6f);
    }
    // A full step would reach 1.2. The clamp must land on the target exactly, hence EXPECT_EQ here
    // and a tolerance for the rounded steps above.
    approach(v, 1.0f, 0.3f);
    EXPECT_EQ(v, 1.0f);
    approach(v, 1.0f, 0.3f);
    EXPECT_EQ(v, 1.0f);
    for (f32 expected : {0.7f, 0.4f, 0.1f, 0.0f}) {
        approach(v, 0.0f, 0.3f);
        EXPECT_NEAR(v, expected, 1e-6f);
    }
    EXPECT_EQ(v, 0.0f);
    Vec3 p = {0, 5, -1};
    // Each component steps by itself: x rises, y is already there, z rises from -1 to -0.5.
    approach3(p, {1, 5, 1}, 0.5f);
    EXPECT_TRUE(vecNear(p, {0.5f, 5, -0.5f}, 0.0f));
}

TEST(Approach, FractionClampsAtTheTarget)
{
    f32 v = 0.0f;
    approachFraction(v, 10.0f, 0.5f);
    EXPECT_EQ(v, 5.0f);
    approachFraction(v, 10.0f, 0.5f);
    EXPECT_EQ(v, 7.5f);
    v = 0.0f;
    approachFraction(v, 10.0f, 2.0f);
    EXPECT_EQ(v, 10.0f);
    v = 10.0f;
    // Three times the gap of -20 would end at -50, so the clamp has to work downwards too.
    approachFraction(v, -10.0f, 3.0f);
    EXPECT_EQ(v, -10.0f);
    Vec3 p = {0, 4, 8};
    approachFraction3(p, {4, 4, 0}, 0.25f);
    EXPECT_TRUE(vecNear(p, {1, 4, 6}, 0.0f));
}

TEST(Approach, BallisticForTimeLandsOnTheTarget)
{
    const Vec3 start = {1, 2, 3}, target = {-4, 6, -2};
    const f32 g = -9.8f, time = 1.7f;
    Vec3 v;
    ballisticVelocityForTime(v, start, target, time, g);
    // Puts the velocity back into start + v t + g t² / 2, where gravity acts on z alone.
    const Vec3 landed = start + v * time + Vec3{0, 0, 0.5f * g * time * time};
    EXPECT_TRUE(vecNear(landed, target, 1e-4f));
    // A zero time is floored, giving a huge but finite velocity.
    ballisticVelocityForTime(v, start, target, 0.0f, g);
    EXPECT_NEAR(v.x, -5.0f / 0.0001f, 1.0f);
}

TEST(Approach, BallisticForSpeed)
{
    Vec3 v;
    ballisticVelocityForSpeed(v, {0, 0, 0}, {20, 0, 0}, 10.0f, -10.0f);
    EXPECT_TRUE(vecNear(v, {10, 0, 10}, 1e-5f)); // up 1 s to 5 m, down 1 s
    ballisticVelocityForSpeed(v, {0, 0, 5}, {0, 0, 0}, 3.0f, -10.0f);
    EXPECT_TRUE(vecNear(v, {0, 0, 3}, 0.0f)); // straight below: no horizontal speed
    // No gravity is replaced by a weak downward pull: tUp = 1000 s.
    ballisticVelocityForSpeed(v, {0, 0, 0}, {2000, 0, 0}, 1.0f, 0.0f);
    // Rising for 1000 s and falling for as long makes 2000 s, and 2000 units in that time is a
    // speed of 1.
    EXPECT_NEAR(v.x, 1.0f, 1e-3f);
    EXPECT_EQ(v.z, 1.0f);
}

struct FadeCase {
    f32 t;
    f32 expected;
};

class FadeEnvelope : public testing::TestWithParam<FadeCase> {};

TEST_P(FadeEnvelope, Trapezoid)
{
    // Rises over 0 to 1, holds 1 until 2 and falls to 0 at 3, so t = 2.5 gives 0.5.
    EXPECT_FLOAT_EQ(fadeEnvelope(GetParam().t, 0.0f, 1.0f, 2.0f, 3.0f), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Times, FadeEnvelope,
                         testing::Values(FadeCase{-1.0f, 0.0f}, FadeCase{0.5f, 0.5f}, FadeCase{1.0f, 1.0f},
                                         FadeCase{1.5f, 1.0f}, FadeCase{2.5f, 0.5f}, FadeCase{3.0f, 0.0f},
                                         FadeCase{4.0f, 0.0f}));

TEST(Approach, FadeWithEqualTimesSteps)
{
    // A rise of zero length is already complete at its own time, and a fall of zero length is
    // already over.
    EXPECT_EQ(fadeEnvelope(0.0f, 0.0f, 0.0f, 2.0f, 3.0f), 1.0f);
    EXPECT_EQ(fadeEnvelope(1.9f, 0.0f, 0.0f, 2.0f, 3.0f), 1.0f);
    EXPECT_EQ(fadeEnvelope(2.0f, 0.0f, 0.0f, 2.0f, 2.0f), 0.0f);
    // With the rise's end and both fall times equal to t, a division by the fall's length would be
    // 0 / 0.
    EXPECT_TRUE(std::isfinite(fadeEnvelope(2.0f, 0.0f, 2.0f, 2.0f, 2.0f)));
}

} // namespace
