#include "core/Euler.h"

#include "MathTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

namespace {

using mathtest::Draws;
using mathtest::matrix33Near;
using mathtest::matrixNear;
using mathtest::quatNear;
using mathtest::sameRotation;
using mathtest::vecNear;

const f32 kPi = f32(M_PI);
const EulerOrder kOrders[] = {EULER_XYZ, EULER_YZX, EULER_ZXY, EULER_ZYX, EULER_YXZ, EULER_XZY};
// The axis turned first, second and third by each order, read from its name.
const int kAxesByName[6][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}, {1, 0, 2}, {0, 2, 1}};

Vec3 unitAxis(int i)
{
    return {i == 0 ? 1.0f : 0.0f, i == 1 ? 1.0f : 0.0f, i == 2 ? 1.0f : 0.0f};
}

// R_i · R_j · R_k from single-axis rotations, the first-named axis applied first.
Matrix44 referenceMatrix(const Vec3& angles, EulerOrder order)
{
    Matrix44 m;
    mat44Identity(m);
    for (int step = 0; step < 3; ++step) {
        const int axis = kAxesByName[order][step];
        mat44PostRotateAxisAngle(m, unitAxis(axis), angles[axis]);
    }
    return m;
}

Quat referenceQuat(const Vec3& angles, EulerOrder order)
{
    Quat q = kQuatIdentity;
    for (int step = 0; step < 3; ++step) {
        const int axis = kAxesByName[order][step];
        Quat single = {0.0f, 0.0f, 0.0f, std::cos(angles[axis] * 0.5f)};
        single[axis] = std::sin(angles[axis] * 0.5f);
        quatMultiply(q, q, single);
    }
    return q;
}

class EulerOrders : public testing::TestWithParam<EulerOrder> {};

TEST_P(EulerOrders, MatrixAndQuatMatchSingleAxisProducts)
{
    const EulerOrder order = GetParam();
    Draws draws(51 + order);
    for (int i = 0; i < 100; ++i) {
        const Vec3 a = draws.vec(-3.0f, 3.0f);
        Matrix44 m;
        matrix33FromEuler(m, a, order);
        ASSERT_TRUE(matrix33Near(m, referenceMatrix(a, order), 1e-5f)) << i;
        const Quat q = quatFromEuler(a, order);
        ASSERT_TRUE(quatNear(q, referenceQuat(a, order), 1e-6f)) << i;
        Matrix44 fromQuat;
        mat44FromQuat(fromQuat, q);
        ASSERT_TRUE(matrix33Near(fromQuat, m, 1e-5f)) << i;
    }
}

TEST_P(EulerOrders, RoundTripsThroughMatrixAndQuat)
{
    const EulerOrder order = GetParam();
    const Vec3 a = {0.3f, -0.7f, 1.1f};
    Matrix44 m;
    matrix33FromEuler(m, a, order);
    EXPECT_TRUE(vecNear(eulerFromMatrix(m, order), a, 1e-5f));
    EXPECT_TRUE(vecNear(eulerFromQuat(quatFromEuler(a, order), order), a, 1e-5f));
    Draws draws(61 + order);
    for (int i = 0; i < 200; ++i) {
        Vec3 b = draws.vec(-3.1f, 3.1f);
        b[kAxesByName[order][1]] = draws.uniform(-1.5f, 1.5f); // the middle angle away from the poles
        matrix33FromEuler(m, b, order);
        ASSERT_TRUE(vecNear(eulerFromMatrix(m, order), b, 2e-4f)) << i;
        ASSERT_TRUE(vecNear(eulerFromQuat(quatFromEuler(b, order), order), b, 2e-4f)) << i;
    }
}

TEST_P(EulerOrders, AnglesFromAnyRotationRebuildIt)
{
    const EulerOrder order = GetParam();
    const int i = kAxesByName[order][0], j = kAxesByName[order][1], k = kAxesByName[order][2];
    Draws draws(71 + order);
    for (int n = 0; n < 300; ++n) {
        const Quat q = draws.unitQuat();
        const Vec3 a = eulerFromQuat(q, order);
        Matrix44 m;
        mat44FromQuat(m, q);
        // Past the pole limit the first angle is folded into the last: close, not exact.
        const f32 tolerance = std::fabs(m.m[i][k]) > 0.9999f ? 2e-2f : 2e-4f;
        ASSERT_TRUE(sameRotation(quatFromEuler(a, order), q, tolerance)) << n;
        // The matrix path recognises only exact poles: near one its first and last angles are
        // read from rounding noise.
        if (std::fabs(m.m[i][k]) > 0.999f)
            continue;
        const Vec3 b = eulerFromMatrix(m, order);
        Matrix44 rebuilt;
        matrix33FromEuler(rebuilt, b, order);
        ASSERT_TRUE(matrix33Near(rebuilt, m, 2e-4f)) << n;
        ASSERT_TRUE(eulerNearlyEqual(a, b, order, 2e-3f)) << n;
    }
    // On the poles the quaternion path folds the first angle into the last, and the comparison
    // knows that only their sum or difference matters there.
    for (f32 pole : {0.5f * kPi, -0.5f * kPi}) {
        Vec3 a;
        a[i] = 0.4f;
        a[j] = pole;
        a[k] = -1.1f;
        const Quat q = quatFromEuler(a, order);
        const Vec3 back = eulerFromQuat(q, order);
        EXPECT_EQ(back[i], 0.0f);
        // asin near 1 turns the rounding of t into about 3e-4 of middle angle.
        EXPECT_TRUE(sameRotation(quatFromEuler(back, order), q, 1e-3f));
        EXPECT_TRUE(eulerNearlyEqual(a, back, order, 1e-3f));
        Vec3 other = a;
        other[k] += 0.5f;
        EXPECT_FALSE(eulerNearlyEqual(other, back, order, 1e-3f));
    }
}

TEST_P(EulerOrders, AlternateAndClosestDescribeTheSameRotation)
{
    const EulerOrder order = GetParam();
    const Vec3 a = {0.4f, -1.0f, 2.0f};
    const Vec3 b = eulerAlternate(a, order);
    Matrix44 ma, mb;
    matrix33FromEuler(ma, a, order);
    matrix33FromEuler(mb, b, order);
    EXPECT_TRUE(matrix33Near(ma, mb, 1e-5f));
    EXPECT_TRUE(eulerNearlyEqual(a, b, order, 1e-4f));
    const Vec3 reference = {10.0f, -7.0f, 3.0f};
    const Vec3 c = eulerClosestTo(a, reference, order);
    for (int n = 0; n < 3; ++n) {
        EXPECT_GE(c[n], reference[n] - kPi - 1e-5f);
        EXPECT_LT(c[n], reference[n] + kPi + 1e-5f);
    }
    Matrix44 mc;
    matrix33FromEuler(mc, c, order);
    EXPECT_TRUE(matrix33Near(ma, mc, 1e-4f));
}

TEST_P(EulerOrders, PairHoldsTheInverseAndFullFormsClearTheRest)
{
    const EulerOrder order = GetParam();
    const Vec3 a = {0.5f, 0.25f, -2.0f};
    Matrix44 pair[2];
    for (Matrix44& m : pair)
        for (auto& row : m.m)
            for (f32& e : row)
                e = 9.0f; // stale contents
    matrixPairFromEuler(pair, a, order);
    Matrix44 product, identity;
    mat44Multiply(product, pair[0], pair[1]);
    mat44Identity(identity);
    EXPECT_TRUE(matrixNear(product, identity, 1e-6f));
    Matrix44 full;
    for (auto& row : full.m)
        for (f32& e : row)
            e = 9.0f;
    matrixFromEuler(full, a, order);
    EXPECT_TRUE(matrixNear(full, pair[0], 0.0f));
    EXPECT_TRUE(vecNear(full.row(3), {0, 0, 0}, 0.0f));
    EXPECT_EQ(full.m[0][3], 0.0f);
    EXPECT_EQ(full.m[3][3], 1.0f);
    Matrix44 rotationOnly = full;
    rotationPairFromEuler(pair, a, order);
    EXPECT_TRUE(matrix33Near(pair[0], rotationOnly, 0.0f));
}

INSTANTIATE_TEST_SUITE_P(All, EulerOrders, testing::ValuesIn(kOrders));

TEST(Euler, IdentityCases)
{
    EXPECT_TRUE(quatNear(quatFromEuler({0.3f, 0.2f, 0.1f}, EulerOrder(6)), kQuatIdentity, 0.0f));
    EXPECT_TRUE(quatNear(quatFromEuler({0.3f, 0.2f, 0.1f}, EulerOrder(-1)), kQuatIdentity, 0.0f));
    for (EulerOrder order : kOrders) {
        EXPECT_TRUE(quatNear(quatFromEuler({0, 0, 0}, order), kQuatIdentity, 0.0f));
        Matrix44 m, identity;
        mat44Identity(identity);
        matrixFromEuler(m, {0, 0, 0}, order);
        EXPECT_TRUE(mat44Equal(m, identity));
    }
}

TEST(Euler, PoleOfTheMatrix)
{
    // Order XYZ with a_y = pi/2, built so that M[1][2] and M[2][2] are exactly 0.
    const f32 c = std::cos(0.3f), s = std::sin(0.3f);
    Matrix44 m;
    Matrix44::setRows(m, {0, 0, -1, 0}, {-s, c, 0, 0}, {c, s, 0, 0}, {0, 0, 0, 1});
    const Vec3 a = eulerFromMatrix(m, EULER_XYZ);
    EXPECT_EQ(a.x, 0.0f);
    EXPECT_NEAR(a.y, kPi / 2, 1e-6f);
    Matrix44 rebuilt;
    matrix33FromEuler(rebuilt, a, EULER_XYZ);
    EXPECT_TRUE(matrix33Near(rebuilt, m, 1e-6f));
}

TEST(Euler, PoleThresholdOfTheQuat)
{
    // For order XYZ, t = 2 (x z - y w). With x = z = 0.25 and w = 0.5, y = -(t - 0.125) gives t
    // exactly (every step is exact in single precision); the branch test reads no other length.
    const f32 limit = std::bit_cast<f32>(0x3F7FF972u);
    const auto withT = [](f32 t) { return Quat{0.25f, -(t - 0.125f), 0.25f, 0.5f}; };
    const Quat atLimit = withT(limit);
    ASSERT_EQ(2.0f * (atLimit.x * atLimit.z - atLimit.y * atLimit.w), limit);
    EXPECT_NE(eulerFromQuat(atLimit, EULER_XYZ).x, 0.0f); // regular branch
    const Quat beyond = withT(std::nextafter(limit, 2.0f));
    EXPECT_EQ(eulerFromQuat(beyond, EULER_XYZ).x, 0.0f); // pole branch
}

TEST(Euler, WrapAngle)
{
    EXPECT_EQ(wrapAngle(kPi), -kPi);
    EXPECT_EQ(wrapAngle(-kPi), -kPi);
    EXPECT_NEAR(wrapAngle(3.0f * kPi + 0.5f), -kPi + 0.5f, 1e-5f);
    EXPECT_NEAR(wrapAngle(-0.25f), -0.25f, 1e-7f);
    EXPECT_EQ(eulerMaxAngleDifference({0, 0, 0}, {0, 0, 0}), 0.0f);
    EXPECT_NEAR(eulerMaxAngleDifference({0.1f, 3.0f, 0}, {-0.1f, -3.0f, 0.05f}), 2.0f * kPi - 6.0f, 1e-5f);
}

TEST(Euler, ClosestPrefersTheAlternateOnATie)
{
    // a = 0 has the alternate (-pi, -pi, -pi); from this reference both are exactly pi away.
    const Vec3 a = {0, 0, 0};
    const Vec3 reference = {kPi, 0, 0};
    const Vec3 b = eulerAlternate(a, EULER_XYZ);
    ASSERT_EQ(eulerMaxAngleDifference(reference, a), eulerMaxAngleDifference(reference, b));
    // The alternate, shifted into [reference - pi, reference + pi); a would give (0, 0, 0).
    EXPECT_TRUE(vecNear(eulerClosestTo(a, reference, EULER_XYZ), {kPi, -kPi, -kPi}, 0.0f));
    // Off the tie the nearer triple wins.
    EXPECT_TRUE(vecNear(eulerClosestTo({0.1f, 0, 0}, {0, 0, 0}, EULER_XYZ), {0.1f, 0, 0}, 1e-6f));
}

TEST(Euler, NearlyEqualAtThePoles)
{
    // On the a_y = -pi/2 pole of XYZ only a_x + a_z matters; on +pi/2 only a_x - a_z.
    EXPECT_TRUE(eulerNearlyEqual({0.2f, -kPi / 2, 0.3f}, {0.4f, -kPi / 2, 0.1f}, EULER_XYZ, 1e-4f));
    EXPECT_FALSE(eulerNearlyEqual({0.2f, -kPi / 2, 0.3f}, {0.4f, -kPi / 2, 0.3f}, EULER_XYZ, 1e-4f));
    EXPECT_TRUE(eulerNearlyEqual({0.2f, kPi / 2, 0.3f}, {0.4f, kPi / 2, 0.5f}, EULER_XYZ, 1e-4f));
    EXPECT_FALSE(eulerNearlyEqual({0.2f, 0.5f, 0.3f}, {0.2f, 0.5f, 0.31f}, EULER_XYZ, 1e-3f));
    EXPECT_TRUE(vec3AnyAxisWithin({0, 5, 9}, {1, 5.05f, -9}, 0.1f));
    EXPECT_FALSE(vec3AnyAxisWithin({0, 5, 9}, {1, 5.2f, -9}, 0.1f));
}

} // namespace
