/*
 * Checks the arithmetic behind carrying and throwing: whether a candidate is within catching
 * reach, how spin sets play rate and grab level, which way to face, where a thrown prop is aimed
 * and how fast it leaves. The functions are called directly with plain values, without a world or
 * a fixture. Aim and launch belong together, as the chosen point and its character flag are what
 * propThrowVelocity takes. Z is up, and the forward axis is +Y.
 */
#include "combat/CombatCarry.h"

#include "core/Quat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct ReachCase {
    const char* what;
    Vec3 candidate;
    f32 heightOffset;
    bool caught;
};

// Reach 1, feather 0.5, distance 0.5: 2 across, 1.5 up or down; the boundaries are inside.
const ReachCase kReachCases[] = {
    {"at the horizontal boundary", {2.0f, 0.0f, 0.0f}, 0.0f, true},
    {"just past it", {2.001f, 0.0f, 0.0f}, 0.0f, false},
    {"behind, at the boundary", {0.0f, -2.0f, 0.0f}, 0.0f, true},
    {"at the vertical boundary", {0.0f, 0.0f, 1.5f}, 0.0f, true},
    {"below, at the boundary", {0.0f, 0.0f, -1.5f}, 0.0f, true},
    {"just above it", {0.0f, 0.0f, 1.501f}, 0.0f, false},
    {"lifted to the boundary by the height offset", {0.0f, 0.0f, 1.0f}, 0.5f, true},
    {"lifted past it", {0.0f, 0.0f, 1.0f}, 0.625f, false},
    {"far and high", {2.0f, 0.0f, 1.5f}, 0.0f, true},
};

class CatchReach : public testing::TestWithParam<ReachCase> {};

// Across and up are tested separately, so (2, 0, 1.5) is caught although it is 2.5 away in a
// straight line. The height offset is added to the candidate's height first: 1 + 0.5 just reaches
// 1.5, while 1 + 0.625 is past it. These values are exact in binary, so the boundary checks don't
// depend on rounding.
TEST_P(CatchReach, BoundariesCountAsInside)
{
    const ReachCase& c = GetParam();
    EXPECT_EQ(catchWithinReach({0.0f, 0.0f, 0.0f}, c.candidate, c.heightOffset, 1.0f, 0.5f, 0.5f), c.caught)
        << c.what;
}

// Each row of the table runs as a test of its own.
INSTANTIATE_TEST_SUITE_P(Candidates, CatchReach, testing::ValuesIn(kReachCases));

// The rate runs linearly from 1 to 3 with the flag set and from 0.25 to 1 without it. The grab
// level is 1 + 4 x fraction, rounded to nearest: 0.65 gives 3.6 and so 4.
TEST(CombatCarry, SpinRateAndGrabLevelFollowTheSpinFraction)
{
    EXPECT_FLOAT_EQ(spinPlayRate(1.0f, true), 3.0f);
    EXPECT_FLOAT_EQ(spinPlayRate(0.0f, true), 1.0f);
    EXPECT_FLOAT_EQ(spinPlayRate(0.5f, true), 2.0f);
    EXPECT_FLOAT_EQ(spinPlayRate(0.0f, false), 0.25f);
    EXPECT_FLOAT_EQ(spinPlayRate(1.0f, false), 1.0f);

    EXPECT_EQ(spinGrabLevel(0.0f), 1);
    EXPECT_EQ(spinGrabLevel(1.0f), 5);
    EXPECT_EQ(spinGrabLevel(0.6f), 3); // 3.4 rounds down
    EXPECT_EQ(spinGrabLevel(0.65f), 4);
}

TEST(CombatCarry, YawFacingTurnsTheForwardAxisOntoTheDirection)
{
    // The second direction points straight backwards, a half turn, and also has a height that the
    // yaw must ignore.
    for (const Vec3 d : {Vec3{1.0f, 0.0f, 0.0f}, Vec3{0.0f, -3.0f, 2.0f}, Vec3{-1.0f, 1.0f, 0.0f}}) {
        Quat q;
        ASSERT_TRUE(yawFacing(d, q));
        Vec3 forward;
        quatAxisY(forward, q);
        const Vec3 want = horizontalUnit(d);
        EXPECT_NEAR(forward.x, want.x, 1e-5f);
        EXPECT_NEAR(forward.y, want.y, 1e-5f);
        EXPECT_NEAR(forward.z, 0.0f, 1e-5f);
    }
    // A vertical direction has no heading, so the call reports false and leaves the output as it
    // was. horizontalUnit gives zeros for the same input instead of dividing by a zero length.
    Quat untouched = {0.0f, 0.0f, 0.0f, 1.0f};
    EXPECT_FALSE(yawFacing({0.0f, 0.0f, 5.0f}, untouched));
    EXPECT_EQ(untouched.w, 1.0f);
    const Vec3 none = horizontalUnit({0.0f, 0.0f, 2.0f});
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.y, 0.0f);
    EXPECT_FALSE(std::isnan(none.z));
}

struct AimCase {
    const char* what;
    std::vector<PropThrowCandidate> candidates;
    Vec3 aim;
    bool character;
};

// From the origin facing +Y.
const AimCase kAimCases[] = {
    {"none: 7.5 ahead, 0.2 up", {}, {0.0f, 7.5f, 0.2f}, false},
    {"beyond 16", {{{0.0f, 16.5f, 0.0f}, true}}, {0.0f, 7.5f, 0.2f}, false},
    {"near and wide (cosine 0.3)", {{{4.77f, 1.5f, 0.0f}, true}}, {4.77f, 1.5f, 0.0f}, true},
    {"near and too wide (cosine 0.2)", {{{4.9f, 1.0f, 0.0f}, true}}, {0.0f, 7.5f, 0.2f}, false},
    {"far outside the narrow cone", {{{7.0f, 7.0f, 0.0f}, false}}, {0.0f, 7.5f, 0.2f}, false},
    {"at the carrier itself", {{{0.0f, 0.0f, 0.0f}, true}}, {0.0f, 7.5f, 0.2f}, false},
    {"the nearer of two ahead",
     {{{0.0f, 10.0f, 0.0f}, true}, {{0.0f, 3.0f, 0.0f}, false}},
     {0.0f, 3.0f, 0.0f},
     false},
    {"a tie goes to the later",
     {{{1.0f, 5.0f, 0.0f}, false}, {{-1.0f, 5.0f, 0.0f}, true}},
     {-1.0f, 5.0f, 0.0f},
     true},
};

class PropAim : public testing::TestWithParam<AimCase> {};

// Near candidates get a wide cone: (4.77, 1.5) is about 5 away with cosine 0.3 and is taken, while
// 0.2 is refused. Farther out the cone narrows, so (7, 7), 9.9 away with cosine 0.71, is refused
// too. If no candidate is left, the aim is the fixed point ahead, with character false. A
// candidate at the carrier has no direction and must be skipped.
TEST_P(PropAim, PicksTheBestCandidateAhead)
{
    const AimCase& c = GetParam();
    const PropThrowAim aim = choosePropThrowAim({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, c.candidates);
    EXPECT_FLOAT_EQ(aim.point.x, c.aim.x) << c.what;
    EXPECT_FLOAT_EQ(aim.point.y, c.aim.y) << c.what;
    EXPECT_FLOAT_EQ(aim.point.z, c.aim.z) << c.what;
    EXPECT_EQ(aim.character, c.character) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Candidates, PropAim, testing::ValuesIn(kAimCases));

TEST(CombatCarry, PropLaunchSpeedIsClampedNotNormalised)
{
    const Vec3 from = {0.0f, 0.0f, 0.0f};
    // An ordinary throw 8 ahead: the arc is long enough, its length ends in [10, 11].
    const Vec3 far = propThrowVelocity(from, {{0.0f, 8.0f, 0.0f}, false});
    // The small margin allows for float rounding at both limits.
    EXPECT_GE(vec3Length(far), 10.0f - 1e-4f);
    EXPECT_LE(vec3Length(far), 11.0f + 1e-4f);
    EXPECT_GT(far.y, 0.0f);
    EXPECT_GT(far.z, 0.0f);
    // Straight at the carrier's feet: the arc is (0, 0, 0.6), shorter than 1, so it is scaled by
    // 10 (0.6 + 6.15 x 0.125 lies below 10), not brought to length 10.
    const Vec3 up = propThrowVelocity(from, {{0.0f, 0.0f, 0.0f}, false});
    EXPECT_NEAR(up.x, 0.0f, 1e-5f);
    EXPECT_NEAR(up.y, 0.0f, 1e-5f);
    // The arc's 0.6 times the lower limit 10 gives 6, which shows that the limit applies to the
    // factor and not to the final speed.
    EXPECT_NEAR(up.z, 6.0f, 1e-4f);
}

TEST(CombatCarry, PropThrownAtACloseCharacterStartsDownward)
{
    const Vec3 from = {0.0f, 0.0f, 0.0f};
    // Both throws go to the same point, so the character flag alone turns the start downward. The
    // speed must stay within the same limits either way.
    const Vec3 atCharacter = propThrowVelocity(from, {{0.0f, 3.0f, 0.0f}, true});
    const Vec3 atTarget = propThrowVelocity(from, {{0.0f, 3.0f, 0.0f}, false});
    EXPECT_LT(atCharacter.z, 0.0f);
    EXPECT_GT(atTarget.z, 0.0f);
    EXPECT_GE(vec3Length(atCharacter), 10.0f - 1e-4f);
    EXPECT_LE(vec3Length(atCharacter), 11.0f + 1e-4f);
    // At 4 the character no longer counts as close.
    EXPECT_GT(propThrowVelocity(from, {{0.0f, 4.0f, 0.0f}, true}).z, 0.0f);
}

// The impulse scale is 2.5 times the input held between 25 and 26: 10.2 gives 25.5, and 100 stops
// at 26. The mass factor is the mass over 30 with the mass capped at 50, so 15 gives 0.5 and 80
// counts as 50; a null mass leaves the impulse unchanged.
TEST(CombatCarry, PropImpulseFactors)
{
    EXPECT_FLOAT_EQ(propImpulseScale(0.0f), 25.0f);
    EXPECT_FLOAT_EQ(propImpulseScale(10.2f), 25.5f);
    EXPECT_FLOAT_EQ(propImpulseScale(100.0f), 26.0f);
    const f32 light = 15.0f;
    const f32 heavy = 80.0f;
    EXPECT_FLOAT_EQ(propMassFactor(nullptr), 1.0f);
    EXPECT_FLOAT_EQ(propMassFactor(&light), 0.5f);
    EXPECT_FLOAT_EQ(propMassFactor(&heavy), 50.0f / 30.0f);
}

} // namespace
