/*
 * Fixes the axis conventions of the heading functions: forward is +Y, up is +Z, heading grows from
 * +Y toward -X, and pitch is positive toward +Z, all in radians. Orientations are built from
 * angles, directions or axis pairs, then judged mainly by where forwardOf and upOf say those axes
 * went. This avoids depending on the sign of a quaternion, since q and -q are the same rotation.
 * The random cases use fixed seeds and so repeat from run to run.
 */
#include "core/Heading.h"

#include "MathTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using mathtest::Draws;
using mathtest::quatNear;
using mathtest::vecNear;

const f32 kPi = f32(M_PI);

Vec3 forwardOf(const Quat& q)
{
    Vec3 out;
    quatAxisY(out, q);
    return out;
}

Vec3 upOf(const Quat& q)
{
    Vec3 out;
    quatAxisZ(out, q);
    return out;
}

struct HeadingCase {
    Vec3 v;
    f32 heading;
};

class HeadingOfVector : public testing::TestWithParam<HeadingCase> {};

TEST_P(HeadingOfVector, MeasuredFromYTowardMinusX)
{
    // Height does not count: (-1, 1, 7) has the same heading as (-1, 1, 0), a quarter of pi.
    EXPECT_FLOAT_EQ(vec3Heading(GetParam().v), GetParam().heading);
}

// (0, -1, 0) gives -pi: its x component, negated, is -0.
INSTANTIATE_TEST_SUITE_P(Cases, HeadingOfVector,
                         testing::Values(HeadingCase{{0, 1, 0}, 0.0f}, HeadingCase{{-1, 0, 0}, kPi / 2},
                                         HeadingCase{{1, 0, 0}, -kPi / 2}, HeadingCase{{0, -1, 0}, -kPi},
                                         HeadingCase{{-1, 1, 7}, kPi / 4}));

TEST(Heading, Pitch)
{
    // Pitch compares z with the length of the horizontal part, here 1 against 1. A vertical vector
    // has no horizontal part and must still give a quarter turn.
    EXPECT_FLOAT_EQ(vec3Pitch({0, 1, 1}), kPi / 4);
    EXPECT_FLOAT_EQ(vec3Pitch({0, 0, -2}), -kPi / 2);
    EXPECT_FLOAT_EQ(vec3Pitch({3, 4, 0}), 0.0f);
}

TEST(Heading, HeadingPitchRollOrder)
{
    Draws draws(41);
    for (int i = 0; i < 100; ++i) {
        // Pitch stays inside pi/2, about 1.571, so cos(p) is positive and the forward axis keeps a
        // horizontal part to read the heading from. Headings within 3 also stay clear of the wrap
        // at pi.
        const f32 h = draws.uniform(-3.0f, 3.0f), p = draws.uniform(-1.5f, 1.5f),
                  r = draws.uniform(-3.0f, 3.0f);
        Quat q;
        quatFromHeadingPitchRoll(q, h, p, r);
        // Roll does not appear because it turns about the forward axis itself. With h = pi/2 and p
        // = 0 this gives (-1, 0, 0), matching the heading cases above.
        const Vec3 expected = {-std::sin(h) * std::cos(p), std::cos(h) * std::cos(p), std::sin(p)};
        ASSERT_TRUE(vecNear(forwardOf(q), expected, 1e-5f));
        ASSERT_NEAR(quatHeading(q), h, 1e-4f);
        ASSERT_NEAR(quatPitch(q), p, 1e-4f);
    }
    Quat rollOnly;
    quatFromHeadingPitchRoll(rollOnly, 0.0f, 0.0f, 0.6f);
    // A rotation of 0.6 about Y stores the sine and cosine of the half angle, 0.3.
    EXPECT_TRUE(quatNear(rollOnly, {0.0f, std::sin(0.3f), 0.0f, std::cos(0.3f)}, 1e-7f));
}

TEST(Heading, FromDirectionFacesAlongIt)
{
    Draws draws(42);
    for (int i = 0; i < 100; ++i) {
        const Vec3 d = draws.vec(-2.0f, 2.0f);
        Quat q;
        quatFromDirection(q, d, draws.uniform(-1.0f, 1.0f));
        ASSERT_TRUE(vecNear(forwardOf(q), vec3Normalized(d), 1e-5f));
    }
    Quat q;
    quatFromDirection(q, {1, 0, 0}, 0.0f);
    EXPECT_TRUE(vecNear(forwardOf(q), {1, 0, 0}, 1e-6f));
    EXPECT_TRUE(vecNear(upOf(q), {0, 0, 1}, 1e-6f));
    // Straight up leaves the heading undetermined, yet forward must still land on +Z.
    quatFromDirection(q, {0, 0, 1}, 0.0f);
    EXPECT_TRUE(vecNear(forwardOf(q), {0, 0, 1}, 1e-6f));
    EXPECT_FLOAT_EQ(quatPitch(q), kPi / 2);
}

TEST(Heading, FromForwardUp)
{
    Quat q;
    quatFromForwardUp(q, {1, 0, 0}, {0, 0, 1});
    EXPECT_TRUE(vecNear(forwardOf(q), {1, 0, 0}, 1e-6f));
    EXPECT_TRUE(vecNear(upOf(q), {0, 0, 1}, 1e-6f));
    // The up vector need not be perpendicular to forward: taking its part along +Z out of (1, 0,
    // 1) leaves (1, 0, 0).
    quatFromForwardUp(q, {0, 0, 1}, {1, 0, 1});
    EXPECT_TRUE(vecNear(forwardOf(q), {0, 0, 1}, 1e-6f));
    EXPECT_TRUE(vecNear(upOf(q), {1, 0, 0}, 1e-6f));
    Draws draws(43);
    for (int i = 0; i < 100; ++i) {
        const Vec3 f = draws.vec(-1.0f, 1.0f), u = draws.vec(-1.0f, 1.0f);
        quatFromForwardUp(q, f, u);
        // f is not of unit length, so its share of u is divided by f·f before being removed.
        const Vec3 uPerp = vec3Normalized(u - f * (vec3Dot(u, f) / vec3Dot(f, f)));
        ASSERT_TRUE(vecNear(forwardOf(q), vec3Normalized(f), 1e-4f)) << i;
        ASSERT_TRUE(vecNear(upOf(q), uPerp, 1e-4f)) << i;
    }
}

TEST(Heading, AlignUpTurnsHalfWayRoundForAnOppositeUp)
{
    Quat q;
    // Opposite vectors have no unique shortest arc, as their cross product is zero. The expected
    // choice is a half turn about -Y, which leaves forward on +Y.
    quatAlignUp(q, kQuatIdentity, {0, 0, -1});
    EXPECT_TRUE(quatNear(q, {0, -1, 0, 0}, 0.0f));
    EXPECT_TRUE(vecNear(upOf(q), {0, 0, -1}, 1e-6f));
    // A tilted target: the up axis lands on it and the arc is applied after the orientation.
    Quat facing;
    quatFromHeadingPitchRoll(facing, 0.8f, 0.0f, 0.0f);
    quatAlignUp(q, facing, {0.0f, 1.0f, 1.0f});
    EXPECT_TRUE(vecNear(upOf(q), vec3Normalized({0, 1, 1}), 1e-6f));
}

TEST(Heading, HeadingOfTheUpAxis)
{
    Quat q;
    quatFromHeadingPitchRoll(q, 0.0f, 0.0f, 0.4f); // rolling about Y tips up toward +X
    // Up is now (sin 0.4, 0, cos 0.4). The expected result is the tilt, -0.4, whereas vec3Heading
    // would ignore z and give -pi/2 for that vector.
    EXPECT_NEAR(quatHeadingOfZ(q), -0.4f, 1e-6f);
    EXPECT_EQ(quatHeadingOfZ(kQuatIdentity), 0.0f);
}

} // namespace
