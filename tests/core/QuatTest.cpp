/*
 * Checks the quaternion functions against matrices, axis-angle forms and a separately written
 * rotation. Components are x, y, z, w, rotation matrices act on row vectors, and a product applies
 * its first operand first. A quaternion and its negative are the same rotation, so some tests
 * accept either sign, while others compare components because the sign is part of the result. A
 * tolerance of 0 marks results that must be exact.
 */
#include "core/Quat.h"

#include "MathTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

namespace {

using mathtest::Draws;
using mathtest::matrix33Near;
using mathtest::quatNear;
using mathtest::sameRotation;
using mathtest::vecNear;

const f32 kPi = f32(M_PI);

// Builds the expected values for most tests. The axis may have any length other than zero, and the
// angle is halved because a quaternion acts twice in a rotation.
Quat axisAngle(const Vec3& axis, f32 angle)
{
    const Vec3 n = vec3Normalized(axis);
    const f32 s = std::sin(angle * 0.5f);
    return {n.x * s, n.y * s, n.z * s, std::cos(angle * 0.5f)};
}

Vec3 rotated(const Quat& q, const Vec3& v)
{
    Vec3 out;
    quatRotateVector(out, q, v);
    return out;
}

// q v q* in Hamilton notation, written out independently of the matrix path.
Vec3 hamiltonRotate(const Quat& q, const Vec3& v)
{
    const Vec3 u = {q.x, q.y, q.z};
    // For a unit quaternion the product q v q* expands to v + w t + u x t, where t = 2 (u x v), so
    // no matrix is needed.
    const Vec3 t = vec3Cross(u, v) * 2.0f;
    return v + t * q.w + vec3Cross(u, t);
}

TEST(Quat, MatrixAgreesWithAxisAngleAndHamiltonRotation)
{
    Draws draws(21);
    for (int i = 0; i < 100; ++i) {
        const Vec3 axis = draws.vec(-1.0f, 1.0f);
        const f32 angle = draws.uniform(-3.0f, 3.0f);
        const Quat q = axisAngle(axis, angle);
        Matrix44 fromQuat, fromAxis;
        mat44FromQuat(fromQuat, q);
        mat44FromAxisAngle(fromAxis, axis, angle);
        ASSERT_TRUE(matrix33Near(fromQuat, fromAxis, 1e-5f));
        const Vec3 v = draws.vec(-2.0f, 2.0f);
        ASSERT_TRUE(vecNear(rotated(q, v), hamiltonRotate(q, v), 1e-5f));
    }
}

TEST(Quat, MatrixRoundTrip)
{
    Draws draws(22);
    for (int i = 0; i < 500; ++i) {
        const Quat q = draws.unitQuat();
        Matrix44 m;
        // The translation is there to show that reading the rotation back ignores it.
        mat44FromQuatTranslation(m, {1.0f, 2.0f, 3.0f}, q);
        Quat back;
        quatFromMatrix(back, m);
        // The matrix does not record the sign of q, so either sign is a right answer.
        ASSERT_TRUE(sameRotation(back, q, 1e-5f)) << "case " << i;
        // All rows get the same factor here; unequal factors are tested with
        // getObjectOrientationQuat at the end.
        mat44ScaleRows(m, {2.5f, 2.5f, 2.5f});
        quatFromScaledMatrix(back, m);
        ASSERT_TRUE(sameRotation(back, q, 1e-5f)) << "scaled case " << i;
    }
}

TEST(Quat, FromMatrixSpecialCases)
{
    Matrix44 m;
    mat44Identity(m);
    Quat q;
    quatFromMatrix(q, m);
    EXPECT_TRUE(quatNear(q, {0.0f, 0.0f, 0.0f, 1.0f}, 0.0f));
    // Half a turn about X: trace -1, the diagonal path with i = 0.
    mat44FromDiagonal(m, 1.0f, -1.0f, -1.0f, 1.0f);
    quatFromMatrix(q, m);
    EXPECT_TRUE(quatNear(q, {1.0f, 0.0f, 0.0f, 0.0f}, 0.0f));
    // Half a turn about Z also has trace -1, but now the third diagonal element is the largest, so
    // z must carry the whole result. A formula dividing by w would fail, as w is 0.
    mat44FromDiagonal(m, -1.0f, -1.0f, 1.0f, 1.0f);
    quatFromMatrix(q, m);
    EXPECT_TRUE(quatNear(q, {0.0f, 0.0f, 1.0f, 0.0f}, 0.0f));
}

TEST(Quat, AxesAreTheMatrixRows)
{
    Draws draws(23);
    const Quat q = draws.unitQuat();
    Matrix44 m;
    mat44FromQuat(m, q);
    Vec3 x, y, z, axis1;
    quatAxisX(x, q);
    quatAxisY(y, q);
    quatAxisZ(z, q);
    quatAxis(axis1, 1, q);
    // The axis functions must give the very same floats as the matrix rows, so a caller may swap
    // one for the other.
    EXPECT_TRUE(vecNear(x, m.row(0), 0.0f));
    EXPECT_TRUE(vecNear(y, m.row(1), 0.0f));
    EXPECT_TRUE(vecNear(z, m.row(2), 0.0f));
    EXPECT_TRUE(vecNear(axis1, y, 0.0f));
    // Rotating the unit Y vector gives row 1, which is what makes the rows the rotated axes.
    EXPECT_TRUE(vecNear(rotated(q, {0.0f, 1.0f, 0.0f}), y, 1e-6f));
}

TEST(Quat, MultiplyAppliesFirstThenSecond)
{
    Draws draws(24);
    for (int i = 0; i < 50; ++i) {
        const Quat a = draws.unitQuat(), b = draws.unitQuat();
        const Vec3 v = draws.vec(-1.0f, 1.0f);
        Quat ab;
        quatMultiply(ab, a, b);
        // Rotating by ab equals rotating by a and then by b. In Hamilton notation this is the
        // product b a, so the arguments read in the order of application, as with the matrices
        // below.
        ASSERT_TRUE(vecNear(rotated(ab, v), rotated(b, rotated(a, v)), 1e-5f));
        Matrix44 ma, mb, mab, product;
        mat44FromQuat(ma, a);
        mat44FromQuat(mb, b);
        mat44FromQuat(mab, ab);
        mat44Multiply(product, ma, mb);
        ASSERT_TRUE(matrix33Near(mab, product, 1e-5f));
        // The output is also the first input. Writing a component before all inputs were read
        // would spoil the result.
        Quat inPlace = a;
        quatMultiply(inPlace, inPlace, b);
        ASSERT_TRUE(quatNear(inPlace, ab, 0.0f));
        // quatPrepend puts a in front of the rotation already held, so a is applied first.
        Quat prepended = b;
        quatPrepend(prepended, a);
        ASSERT_TRUE(quatNear(prepended, ab, 0.0f));
    }
}

TEST(Quat, DifferenceComposesBackToTarget)
{
    Draws draws(25);
    for (int i = 0; i < 50; ++i) {
        const Quat from = draws.unitQuat(), to = draws.unitQuat();
        Quat d, back;
        quatDifference(d, from, to);
        quatMultiply(back, from, d);
        // Signs are compared too: the difference must lead to this very quaternion, not just to
        // the same rotation.
        ASSERT_TRUE(quatNear(back, to, 1e-5f));
    }
    // A non-unit from is divided by its squared length.
    const Quat from = {0.0f, 0.0f, 0.0f, 2.0f};
    Quat d;
    quatDifference(d, from, {0.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_TRUE(quatNear(d, {0.0f, 0.0f, 0.0f, 0.5f}, 0.0f));
    // The angle is not folded to the shorter way round: w is cos(0.75 pi), which is negative, and
    // the answer stays 1.5 pi.
    EXPECT_NEAR(quatAngleBetween(kQuatIdentity, axisAngle({0, 0, 1}, 1.5f * kPi)), 1.5f * kPi, 1e-5f);
}

TEST(Quat, SlerpEdgeCases)
{
    const Quat q = axisAngle({1.0f, 2.0f, 3.0f}, 0.8f);
    const Quat minusQ = {-q.x, -q.y, -q.z, -q.w};
    Quat out;
    // Opposite signs of one rotation: the shorter arc has no angle, so the target comes back as is.
    quatSlerp(out, q, minusQ, 0.3f);
    EXPECT_TRUE(quatNear(out, minusQ, 0.0f));
    // A dot of 0.9999999 is below the sine threshold: q1 exactly, even at t = 0.
    const Quat a = {0.0f, 0.0f, 0.0f, 1.0f};
    const f32 d = 0.9999999f;
    const Quat b = {std::sqrt(1.0f - d * d), 0.0f, 0.0f, d};
    quatSlerp(out, a, b, 0.0f);
    EXPECT_TRUE(quatNear(out, b, 0.0f));
    // A negative dot at t = 0 gives -q0.
    const Quat far = axisAngle({0.0f, 1.0f, 0.0f}, 2.5f);
    const Quat farNegated = {-far.x, -far.y, -far.z, -far.w};
    quatSlerp(out, q, farNegated, 0.0f);
    // Makes sure the dot is negative as the case needs. It is then the start that changes sign and
    // not the target, so t = 0 returns the same rotation as q with all components negated.
    ASSERT_LT(q.x * farNegated.x + q.y * farNegated.y + q.z * farNegated.z + q.w * farNegated.w, 0.0f);
    EXPECT_TRUE(quatNear(out, minusQ, 1e-6f));
}

TEST(Quat, SlerpMovesAtConstantAngularSpeed)
{
    const Vec3 axis = {0.0f, 0.0f, 1.0f};
    // The angles 0.2 and 1.4 lie 1.2 apart on one axis, so t = 0.25 must give 0.2 + 0.3 = 0.5.
    const Quat q0 = axisAngle(axis, 0.2f), q1 = axisAngle(axis, 1.4f);
    for (f32 t : {0.0f, 0.25f, 0.5f, 0.9f, 1.0f}) {
        Quat out;
        quatSlerp(out, q0, q1, t);
        EXPECT_TRUE(quatNear(out, axisAngle(axis, 0.2f + 1.2f * t), 1e-6f)) << t;
    }
}

TEST(Quat, NlerpNormalisesWithNonNegativeW)
{
    Quat out;
    // A plain blend halfway between these two is all zeros and has no length to divide by.
    // Bringing the signs into line first avoids that.
    quatNlerp(out, {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, -1.0f}, 0.5f);
    EXPECT_TRUE(quatNear(out, {0.0f, 0.0f, 0.0f, 1.0f}, 0.0f));
    const Quat q0 = axisAngle({1, 0, 0}, 0.5f), q1 = axisAngle({0, 1, 0}, -2.0f);
    quatNlerp(out, q0, q1, 0.3f);
    EXPECT_NEAR(out.x * out.x + out.y * out.y + out.z * out.z + out.w * out.w, 1.0f, 1e-6f);
    EXPECT_GE(out.w, 0.0f);
}

TEST(Quat, ScaleAngleWrapsToTheShorterTurn)
{
    const Vec3 z = {0.0f, 0.0f, 1.0f};
    Quat out;
    // Even a factor of 1 changes the form: w is negative for 1.5 pi, so the turn is taken the
    // other way, as -0.5 pi.
    quatScaleAngle(out, axisAngle(z, 1.5f * kPi), 1.0f);
    EXPECT_TRUE(quatNear(out, axisAngle(z, -0.5f * kPi), 1e-5f));
    // The identity has no axis to scale about, and must come back exactly instead of dividing by a
    // zero sine.
    quatScaleAngle(out, kQuatIdentity, 0.7f);
    EXPECT_TRUE(quatNear(out, kQuatIdentity, 0.0f));
    quatScaleAngle(out, axisAngle(z, 1.0f), 0.25f);
    EXPECT_TRUE(quatNear(out, axisAngle(z, 0.25f), 1e-5f));
}

TEST(Quat, SwingTwistLerpEndsOnItsInputs)
{
    Draws draws(26);
    for (int i = 0; i < 50; ++i) {
        const Quat q0 = draws.unitQuat(), q1 = draws.unitQuat();
        const Vec3 v = vec3Normalized(draws.vec(-1.0f, 1.0f));
        Quat out;
        // Only the two ends are checked, for the general form and the fixed-axis forms. The path
        // between them is left open, and either sign is accepted.
        quatSwingTwistLerp(out, q0, q1, 0.0f, v);
        ASSERT_TRUE(sameRotation(out, q0, 1e-4f)) << i;
        quatSwingTwistLerp(out, q0, q1, 1.0f, v);
        ASSERT_TRUE(sameRotation(out, q1, 1e-4f)) << i;
        quatSwingTwistLerpX(out, q0, q1, 1.0f);
        ASSERT_TRUE(sameRotation(out, q1, 1e-4f)) << i;
        quatSwingTwistLerpAxis(out, q0, q1, 0.0f, 2);
        ASSERT_TRUE(sameRotation(out, q0, 1e-4f)) << i;
        quatSwingTwistLerpAxis(out, q0, q1, 1.0f, 2);
        ASSERT_TRUE(sameRotation(out, q1, 1e-4f)) << i;
    }
}

TEST(Quat, ShortestArcTakesOneDirectionOntoAnother)
{
    Draws draws(27);
    for (int i = 0; i < 50; ++i) {
        const Vec3 a = vec3Normalized(draws.vec(-1.0f, 1.0f)), b = vec3Normalized(draws.vec(-1.0f, 1.0f));
        Quat arc;
        quatShortestArc(arc, a, b);
        // Checks the effect of the arc, not its components, so any rotation taking a onto b would
        // pass.
        ASSERT_TRUE(vecNear(rotated(arc, a), b, 1e-5f));
    }
    Quat half;
    // Opposite directions have a zero cross product and no single axis between them. The function
    // settles on half a turn about -Y, which also maps Z to -Z.
    quatShortestArc(half, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, -1.0f});
    EXPECT_TRUE(quatNear(half, {0.0f, -1.0f, 0.0f, 0.0f}, 0.0f));
}

TEST(Quat, AxisAngleExtraction)
{
    Vec3 axis;
    f32 angle = 99.0f;
    // The axis (0, 3, 4) has length 5, so the unit axis returned is (0, 0.6, 0.8).
    quatToAxisAngle(axis, angle, axisAngle({0.0f, 3.0f, 4.0f}, 1.2f));
    EXPECT_TRUE(vecNear(axis, {0.0f, 0.6f, 0.8f}, 1e-6f));
    EXPECT_NEAR(angle, 1.2f, 1e-6f);
    quatToAxisAngle(axis, angle, kQuatIdentity);
    // With no rotation any axis would do; Y is the fixed choice, so the axis stays a unit vector.
    EXPECT_TRUE(vecNear(axis, {0.0f, 1.0f, 0.0f}, 0.0f));
    EXPECT_EQ(angle, 0.0f);
}

TEST(Quat, ClampAngleKeepsAxisAndUnitLength)
{
    const Vec3 axis = {1.0f, 1.0f, 0.0f};
    Quat q = axisAngle(axis, 1.5f);
    quatClampAngle(q, 0.5f);
    EXPECT_TRUE(quatNear(q, axisAngle(axis, 0.5f), 1e-6f));
    Quat within = axisAngle(axis, 0.3f);
    quatClampAngle(within, 0.5f);
    // An angle within the limit must leave the quaternion bit for bit as it was, hence the
    // tolerance of 0.
    EXPECT_TRUE(quatNear(within, axisAngle(axis, 0.3f), 0.0f));
    Quat negated = axisAngle(axis, 0.3f);
    negated = {-negated.x, -negated.y, -negated.z, -negated.w};
    // With w negative, the same small turn looks like one of 2 pi - 0.3. The sign has to be turned
    // round before the limit is compared, or the turn would be clamped.
    quatClampAngle(negated, 0.5f);
    EXPECT_TRUE(quatNear(negated, axisAngle(axis, 0.3f), 0.0f));
}

// Unpacks the 32-bit form independently of the packer, for the round trip.
Quat decompress(CompressedQuat packed)
{
    // The top two bits tell which component was left out. The other three follow in x, y, z, w
    // order, ten bits each, from the highest bits down.
    const int dropped = int(packed >> 30);
    Quat q;
    int shift = 20;
    for (int i = 0; i < 4; ++i) {
        if (i == dropped) {
            // The stored fields are ratios to the dropped component, so it stands as 1 until the
            // length is restored below. If it was negative, the result is -q, the same rotation.
            q[i] = 1.0f;
            continue;
        }
        // Fields run from 0 to 1022 with 511 for zero, which gives ratios from -1 to 1.
        q[i] = (f32((packed >> shift) & 0x3FF) - 511.0f) / 511.0f;
        shift -= 10;
    }
    const f32 k = 1.0f / std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return {q.x * k, q.y * k, q.z * k, q.w * k};
}

TEST(Quat, Compress32)
{
    // In the identity w is dropped, index 3, and the three zero ratios are each stored as 511.
    EXPECT_EQ(quatCompress32(kQuatIdentity), (3u << 30) | (511u << 20) | (511u << 10) | 511u);
    // y dominates: dropped index 1; x/y = -0.5 -> -255.5 -> -256 (ties to even), z/y = 0.25 -> 128 (127.75).
    const Quat q = {-0.4f, 0.8f, 0.2f, 0.4f};
    const CompressedQuat packed = quatCompress32(q);
    EXPECT_EQ(packed >> 30, 1u);
    EXPECT_EQ((packed >> 20) & 0x3FF, 511u - 256u);
    EXPECT_EQ((packed >> 10) & 0x3FF, 511u + 128u);
    EXPECT_EQ(packed & 0x3FF, 511u + 256u); // w/y = 0.5 -> 255.5 -> 256
    Draws draws(28);
    for (int i = 0; i < 200; ++i) {
        const Quat r = draws.unitQuat();
        // Rounding moves a ratio by up to half a step, about 0.001, so three of them together stay
        // within the tolerance.
        ASSERT_TRUE(sameRotation(decompress(quatCompress32(r)), r, 3e-3f)) << i;
    }
}

TEST(Quat, FastAcos)
{
    EXPECT_EQ(fastAcos(1.0f), 0.0f);
    // Arguments above 1, which rounding can produce in a dot product, are treated as 1 instead of
    // giving NaN.
    EXPECT_EQ(fastAcos(2.0f), 0.0f);
    // Compares the bits, so the result must be exactly the float nearest to pi.
    EXPECT_EQ(std::bit_cast<u32>(fastAcos(-1.0f)), std::bit_cast<u32>(3.14159274f));
    EXPECT_NEAR(fastAcos(0.5f), std::acos(0.5), 1e-7);
    EXPECT_NEAR(fastAcos(0.0f), M_PI / 2, 1e-7);
    for (f32 x = -0.999f; x < 0.999f; x += 0.0137f)
        ASSERT_NEAR(fastAcos(x), std::acos(f64(x)), 2e-6) << x;
}

TEST(Quat, ObjectOrientationIgnoresScale)
{
    const Quat q = axisAngle({0.2f, -1.0f, 0.5f}, 2.2f);
    Matrix44 world;
    mat44FromQuatTranslation(world, {4.0f, 5.0f, 6.0f}, q);
    // Each row has its own factor, so one common scale could not undo it: every row has to be
    // normalised separately.
    mat44ScaleRows(world, {3.0f, 0.5f, 2.0f});
    Quat out;
    getObjectOrientationQuat(out, world);
    EXPECT_TRUE(sameRotation(out, q, 1e-5f));
}

} // namespace
