/*
 * Checks the ease curves, the float, vector and quaternion tweens that run on them, and a speed
 * helper. Starting a tween takes its present value as the origin and stores target, duration and
 * curve. Each update adds its time as a share of the duration to the progress, then eases the
 * value between the two ends. At full progress the value becomes the target itself, whatever the
 * curve gives.
 */
#include "core/Tween.h"

#include "MathTestSupport.h"

#include <gtest/gtest.h>

#include <bit>

namespace {

using mathtest::quatNear;
using mathtest::vecNear;

struct EaseCase {
    s32 curve;
    f32 t;
    f32 expected;
};

class EaseCurves : public testing::TestWithParam<EaseCase> {};

TEST_P(EaseCurves, Value)
{
    EXPECT_FLOAT_EQ(easeCurve(GetParam().curve, GetParam().t), GetParam().expected);
}

// Ease-in is t squared and ease-out its mirror: 1 - 0.5 * 0.5 = 0.75. Ease-in-out joins two
// halves: 2 * 0.25 * 0.25 = 0.125, and 1 - 2 * 0.25 * 0.25 = 0.875 at 0.75. A curve number outside
// the known ones answers 0.
INSTANTIATE_TEST_SUITE_P(Table, EaseCurves,
                         testing::Values(EaseCase{EASE_LINEAR, 0.3f, 0.3f}, EaseCase{EASE_IN, 0.5f, 0.25f},
                                         EaseCase{EASE_OUT, 0.5f, 0.75f},
                                         EaseCase{EASE_IN_OUT, 0.25f, 0.125f},
                                         EaseCase{EASE_IN_OUT, 0.5f, 0.5f},
                                         EaseCase{EASE_IN_OUT, 0.75f, 0.875f},
                                         EaseCase{EASE_LINEAR, 1.5f, 1.5f}, // not clamped
                                         EaseCase{4, 0.5f, 0.0f}, EaseCase{-1, 0.9f, 0.0f}));

TEST(Tween, EndsOnTheTargetBitForBit)
{
    FloatTween tween = {};
    tween.value = 0.1f;
    Tween::startFloat(tween, 0.7f, 1.0f, EASE_IN_OUT);
    for (int i = 0; i < 9; ++i) {
        Tween::updateFloat(tween, 0.1f);
        // Nine steps reach about 0.9 of the way, so the target must not show yet.
        ASSERT_LT(tween.value, 0.7f);
    }
    for (int i = 0; i < 3; ++i) // 0.1 added ten times falls short of 1.0 in floats: keep going
        Tween::updateFloat(tween, 0.1f);
    // Compared as bits because from + (to - from) can round to a neighbour of the target.
    EXPECT_EQ(std::bit_cast<u32>(tween.value), std::bit_cast<u32>(0.7f));
    EXPECT_EQ(tween.timing.progress, 1.0f);
}

TEST(Tween, EasesBetweenFromAndTo)
{
    FloatTween tween = {};
    tween.value = 2.0f;
    Tween::startFloat(tween, 6.0f, 2.0f, EASE_IN);
    Tween::updateFloat(tween, 0.5f);
    EXPECT_FLOAT_EQ(tween.timing.progress, 0.25f);
    // 0.5 of 2 seconds is progress 0.25, squared 0.0625, so the value is 2.25. One more second
    // makes 0.75, squared 0.5625, and 4.25.
    EXPECT_FLOAT_EQ(tween.value, 2.0f + 4.0f * 0.0625f);
    Tween::updateFloat(tween, 1.0f);
    EXPECT_FLOAT_EQ(tween.value, 2.0f + 4.0f * 0.5625f);
}

TEST(Tween, ZeroDurationJumpsAtOnce)
{
    FloatTween tween = {};
    // The start call itself lands on the target and sets the progress to 1; no update is needed,
    // and a later one leaves the value alone.
    Tween::startFloat(tween, 3.0f, 0.0f, EASE_LINEAR);
    EXPECT_EQ(tween.value, 3.0f);
    EXPECT_EQ(tween.timing.progress, 1.0f);
    Tween::updateFloat(tween, 0.016f);
    EXPECT_EQ(tween.value, 3.0f);
}

TEST(Tween, UnknownCurveHoldsTheStartUntilTheEnd)
{
    FloatTween tween = {};
    tween.value = 1.0f;
    // Curve 9 is unknown and eases to 0, which holds the value at its origin. Three steps make
    // 0.9; the fourth passes 1, where the curve no longer matters.
    Tween::startFloat(tween, 5.0f, 1.0f, 9);
    for (int i = 0; i < 3; ++i) {
        Tween::updateFloat(tween, 0.3f);
        EXPECT_EQ(tween.value, 1.0f);
    }
    Tween::updateFloat(tween, 0.3f);
    EXPECT_EQ(tween.value, 5.0f);
}

TEST(Tween, RestartContinuesFromTheCurrentValue)
{
    FloatTween tween = {};
    Tween::startFloat(tween, 10.0f, 1.0f, EASE_LINEAR);
    Tween::updateFloat(tween, 0.5f);
    ASSERT_FLOAT_EQ(tween.value, 5.0f);
    // The second start begins at 5, where the first tween stood, so half way to 0 is 2.5 and there
    // is no jump.
    Tween::startFloat(tween, 0.0f, 1.0f, EASE_LINEAR);
    EXPECT_EQ(tween.from, 5.0f);
    Tween::updateFloat(tween, 0.5f);
    EXPECT_FLOAT_EQ(tween.value, 2.5f);
}

TEST(Tween, VectorPerComponent)
{
    VecTween tween;
    Tween::init(tween);
    EXPECT_TRUE(vecNear(tween.value, {0, 0, 0}, 0.0f));
    tween.value = {1, 2, 3};
    Tween::startVec(tween, {3, 2, -1}, 4.0f, EASE_OUT);
    Tween::updateVec(tween, 2.0f);
    // Half the duration eased out is 0.75: x goes from 1 to 2.5, y has no way to go, and z falls
    // from 3 to 0.
    EXPECT_TRUE(vecNear(tween.value, {1 + 2 * 0.75f, 2, 3 - 4 * 0.75f}, 1e-6f));
    Tween::updateVec(tween, 2.0f);
    EXPECT_TRUE(vecNear(tween.value, {3, 2, -1}, 0.0f));
}

TEST(Tween, QuaternionFollowsTheSlerp)
{
    QuatTween tween;
    Tween::reset(tween);
    EXPECT_TRUE(quatNear(tween.value, kQuatIdentity, 0.0f));
    // A quaternion holds the sine and cosine of half the angle, so this is a turn of 1.2 radians
    // about z. A quarter of it has the half angle 0.15.
    const Quat to = {0.0f, 0.0f, std::sin(0.6f), std::cos(0.6f)};
    Tween::startQuat(tween, to, 1.0f, EASE_LINEAR);
    Tween::update(tween, 0.25f);
    Quat expected;
    quatSlerp(expected, kQuatIdentity, to, 0.25f);
    // Zero tolerance: the tween must give exactly what quatSlerp gives for the same share.
    EXPECT_TRUE(quatNear(tween.value, expected, 0.0f));
    EXPECT_TRUE(quatNear(tween.value, {0.0f, 0.0f, std::sin(0.15f), std::cos(0.15f)}, 1e-6f));
    Tween::update(tween, 1.0f);
    EXPECT_TRUE(quatNear(tween.value, to, 0.0f));
}

TEST(Tween, InitAndSetFloat)
{
    FloatTween tween;
    Tween::initFloat(tween);
    EXPECT_EQ(tween.value, 0.0f);
    EXPECT_EQ(tween.to, 0.0f);
    // Setting a value puts both ends on it and clears the duration, so a later update cannot pull
    // it away.
    Tween::setFloat(tween, 4.0f);
    EXPECT_EQ(tween.from, 4.0f);
    EXPECT_EQ(tween.to, 4.0f);
    EXPECT_EQ(tween.timing.progressEnd, 0.0f);
    Tween::updateFloat(tween, 0.1f); // no duration: at its end, on the value it was set to
    EXPECT_EQ(tween.value, 4.0f);
}

TEST(Tween, LinearTweenStart)
{
    LinearTween tween;
    LinearTween::clear(tween);
    tween.value = 2.0f;
    LinearTween::start(tween, 5.0f, 3.0f);
    // The start stores the way to go, 5 - 2 = 3, and leaves the value alone. With no duration it
    // jumps to the target instead.
    EXPECT_EQ(tween.delta, 3.0f);
    EXPECT_EQ(tween.value, 2.0f);
    LinearTween::start(tween, 1.0f, 0.0f);
    EXPECT_EQ(tween.value, 1.0f);
}

TEST(Tween, ApproachAndIntegrate)
{
    f32 v = 0.0f;
    // The speed rises by 4 a second towards 10, and the result is the distance covered: one second
    // from 0 to 4 averages 2.
    EXPECT_FLOAT_EQ(approachAndIntegrate(&v, 10.0f, 1.0f, 4.0f), 2.0f);
    EXPECT_EQ(v, 4.0f);
    v = 0.0f;
    // The speed reaches 10 after 2.5 seconds, covering 12.5; the other 2.5 seconds at 10 add 25.
    EXPECT_FLOAT_EQ(approachAndIntegrate(&v, 10.0f, 5.0f, 4.0f), 37.5f);
    EXPECT_EQ(v, 10.0f);
    EXPECT_FLOAT_EQ(approachAndIntegrate(&v, 10.0f, 2.0f, 4.0f), 20.0f); // already there
    v = 10.0f;
    // Slowing works the same way: from 10 to 6 in one second averages 8.
    EXPECT_FLOAT_EQ(approachAndIntegrate(&v, 0.0f, 1.0f, 4.0f), 8.0f);
    EXPECT_EQ(v, 6.0f);
}

} // namespace
