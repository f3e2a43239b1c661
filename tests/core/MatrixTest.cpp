/*
 * Tests the vector and 4x4 matrix functions under the row-vector convention: a point multiplies
 * from the left, so the translation sits in row 3 and the left factor of a product acts first.
 * Random tests each build their own seeded Draws, so a failing case number can be reproduced and
 * no test depends on another having run. Expected results are worked by hand or composed with
 * mat44Multiply and identity(), so a fault in the product shows up across many tests. A tolerance
 * of 0 marks results that must match exactly, such as copied components or an output that
 * overwrites its input.
 */
#include "core/Matrix.h"

#include "MathTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using mathtest::Draws;
using mathtest::matrixNear;
using mathtest::vecNear;

Matrix44 identity()
{
    Matrix44 m;
    mat44Identity(m);
    return m;
}

// A well-conditioned general matrix: a rotation, a scale, a shear and a projective column.
Matrix44 generalMatrix(Draws& draws)
{
    Matrix44 m = draws.rigid(5.0f);
    // Row factors of at least 0.5 and a shear of at most 0.3 keep the 3x3 part invertible: the
    // shear cannot flatten an axis completely.
    mat44ScaleRows(m, draws.vec(0.5f, 2.0f));
    m.m[0][1] += draws.uniform(-0.3f, 0.3f);
    // A non-zero column 3 makes w depend on the point, so code that assumes an affine matrix would
    // give wrong results here.
    for (int r = 0; r < 3; ++r)
        m.m[r][3] = draws.uniform(-0.2f, 0.2f);
    m.m[3][3] = draws.uniform(0.8f, 1.2f);
    return m;
}

TEST(Vector, NormalizeLeavesOnlyExactZeroAlone)
{
    Vec3 zero = {0.0f, 0.0f, 0.0f};
    vec3Normalize(zero);
    EXPECT_TRUE(vecNear(zero, {0.0f, 0.0f, 0.0f}, 0.0f));
    // A 3-4-5 triangle: the length is 5, which gives 0.6 and 0.8.
    Vec3 v = {0.0f, 3.0f, 4.0f};
    vec3Normalize(v);
    EXPECT_TRUE(vecNear(v, {0.0f, 0.6f, 0.8f}, 1e-7f));
    // No epsilon: a tiny vector still becomes unit length.
    Vec3 tiny = {1e-18f, 0.0f, 0.0f};
    // The square of 1e-18 is 1e-36, still above the smallest normal float (about 1.2e-38), so the
    // length does not underflow to zero.
    vec3Normalize(tiny);
    EXPECT_FLOAT_EQ(tiny.x, 1.0f);
}

// One input and the exact cross product expected for it. The expected vector is not normalized:
// (3, 1, 2) gives (-2, 0, 3).
struct PerpendicularCase {
    Vec3 v;
    Vec3 expected;
};

class VectorPerpendicular : public testing::TestWithParam<PerpendicularCase> {};

TEST_P(VectorPerpendicular, CrossesWithTheSmallestAxis)
{
    Vec3 out;
    // For (3, 1, 2) the smallest component is y, and v x Y = (-z, 0, x) = (-2, 0, 3). Crossing
    // with an axis only moves and negates components, so both the result and the zero dot product
    // (-6 + 6) can be compared exactly.
    vec3Perpendicular(out, GetParam().v);
    EXPECT_TRUE(vecNear(out, GetParam().expected, 0.0f));
    EXPECT_EQ(vec3Dot(out, GetParam().v), 0.0f);
}

// Ties go to the later axis: X only when strictly smallest, Y only when strictly below Z.
INSTANTIATE_TEST_SUITE_P(
    Cases, VectorPerpendicular,
    testing::Values(PerpendicularCase{{0, 0, 0}, {0, 0, 0}}, PerpendicularCase{{3, 1, 2}, {-2, 0, 3}},
                    PerpendicularCase{{1, 1, 1}, {1, -1, 0}}, PerpendicularCase{{1, 5, 7}, {0, 7, -5}},
                    PerpendicularCase{{2, 2, 1}, {2, -2, 0}}, PerpendicularCase{{0, 0, 1}, {-1, 0, 0}}));

// invert(out, m) must give the inverse of reference (m itself, or m without what invert may not
// read), and the same when out is m.
template <typename Invert>
testing::AssertionResult invertsTo(Invert invert, const Matrix44& m, const Matrix44& reference, f32 tolerance)
{
    Matrix44 inverse;
    invert(inverse, m);
    Matrix44 product;
    // The inverse is multiplied by reference rather than by m, so the caller can pass an m holding
    // values that the inversion has to ignore.
    mat44Multiply(product, inverse, reference);
    const testing::AssertionResult isInverse = matrixNear(product, identity(), tolerance);
    if (!isInverse)
        return isInverse;
    // Input and output are the same object here. An inversion that wrote elements before it had
    // read all it needs would differ from the separate result, hence the tolerance of 0.
    Matrix44 inPlace = m;
    invert(inPlace, inPlace);
    return matrixNear(inPlace, inverse, 0.0f);
}

TEST(Matrix, GeneralInverseTimesMatrixIsIdentity)
{
    Draws draws(11);
    for (int i = 0; i < 200; ++i) {
        const Matrix44 m = generalMatrix(draws);
        // The assertion ends the test at the first bad case, and the index tells how many draws
        // lead up to it.
        ASSERT_TRUE(invertsTo(Matrix44::invert, m, m, 2e-4f)) << "case " << i;
    }
}

TEST(Matrix, AffineInverseIgnoresColumnThree)
{
    Draws draws(12);
    for (int i = 0; i < 200; ++i) {
        Matrix44 m = draws.rigid(10.0f);
        mat44ScaleRows(m, draws.vec(0.5f, 3.0f));
        // The copy has to be taken before column 3 is overwritten, because it serves as the
        // reference that the inverse must undo.
        const Matrix44 clean = m;
        for (int r = 0; r < 4; ++r)
            m.m[r][3] = 7.0f + f32(r); // garbage the affine inverse must never read
        Matrix44 inverse;
        Matrix34::invert(inverse, m);
        // Column 3 of the result must be written outright as 0, 0, 0, 1. Copying it from the input
        // would carry the 7, 8, 9, 10 over.
        EXPECT_EQ(inverse.m[0][3], 0.0f);
        EXPECT_EQ(inverse.m[1][3], 0.0f);
        EXPECT_EQ(inverse.m[2][3], 0.0f);
        EXPECT_EQ(inverse.m[3][3], 1.0f);
        ASSERT_TRUE(invertsTo(Matrix34::invert, m, clean, 2e-5f)) << "case " << i;
    }
}

TEST(Matrix, RigidInverseUndoesAndRoundTrips)
{
    Draws draws(13);
    for (int i = 0; i < 100; ++i) {
        const Matrix44 m = draws.rigid(20.0f);
        // mat44InvertRigid works in place, so m is copied first and stays available for both
        // comparisons.
        Matrix44 inverse = m;
        mat44InvertRigid(inverse);
        Matrix44 product;
        mat44Multiply(product, m, inverse);
        ASSERT_TRUE(matrixNear(product, identity(), 1e-5f));
        mat44InvertRigid(inverse);
        ASSERT_TRUE(matrixNear(inverse, m, 1e-4f)); // translations reach 20 units
    }
}

TEST(Matrix, MultiplyAppliesFirstThenSecondAndMayWriteAnInput)
{
    Draws draws(14);
    const Matrix44 a = generalMatrix(draws);
    const Matrix44 b = generalMatrix(draws);
    Matrix44 ab;
    mat44Multiply(ab, a, b);
    const Vec3 p = {1.5f, -2.0f, 0.25f};
    Vec4 viaA, viaAB, viaBoth;
    // The intermediate result stays a Vec4: a has a projective column, so w is not 1 after it, and
    // b must receive that w for the two paths to agree.
    transformPoint(viaA, a, p);
    transformVec4(viaBoth, b, viaA);
    transformPoint(viaAB, ab, p);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(viaAB[i], viaBoth[i], 1e-4f);
    // The output is first the left and then the right input. Each way must equal the separate
    // product exactly, which fails if a row or column is overwritten while still needed.
    Matrix44 intoA = a;
    mat44Multiply(intoA, intoA, b);
    EXPECT_TRUE(matrixNear(intoA, ab, 0.0f));
    Matrix44 intoB = b;
    mat44Multiply(intoB, a, intoB);
    EXPECT_TRUE(matrixNear(intoB, ab, 0.0f));
}

TEST(Matrix, RotationIsRightHandedForRowVectors)
{
    Matrix44 m;
    // The axis has length 2 on purpose: the rotation must depend on its direction only, or the
    // turned vector would not come out with length 1.
    mat44FromAxisAngle(m, {0.0f, 0.0f, 2.0f}, f32(M_PI / 2));
    Vec3 out;
    rotateVector(out, m, {1.0f, 0.0f, 0.0f});
    EXPECT_TRUE(vecNear(out, {0.0f, 1.0f, 0.0f}, 1e-6f)); // X turns toward Y about +Z
    mat44FromAxisAngle(m, {1.0f, 0.0f, 0.0f}, f32(M_PI / 2));
    rotateVector(out, m, {0.0f, 1.0f, 0.0f});
    EXPECT_TRUE(vecNear(out, {0.0f, 0.0f, 1.0f}, 1e-6f)); // Y turns toward Z about +X
}

TEST(Matrix, PostAndPreRotationOrder)
{
    Draws draws(15);
    const Matrix44 base = draws.rigid(3.0f);
    const Vec3 axis = {0.3f, -0.5f, 0.8f};
    Matrix44 r;
    mat44FromAxisAngle(r, axis, 0.7f);
    Matrix44 post = base, pre = base, expectedPost, expectedPre;
    // Post-rotation is base * r: it acts after base and therefore turns the translation row too.
    // Pre-rotation is r * base: it acts first and leaves row 3 as it was.
    mat44PostRotateAxisAngle(post, axis, 0.7f);
    mat44PreRotateAxisAngle(pre, axis, 0.7f);
    mat44Multiply(expectedPost, base, r);
    mat44Multiply(expectedPre, r, base);
    EXPECT_TRUE(matrixNear(post, expectedPost, 1e-6f));
    EXPECT_TRUE(matrixNear(pre, expectedPre, 1e-6f));
}

TEST(Matrix, InverseRotateUndoesRotate)
{
    Draws draws(16);
    const Matrix44 m = draws.rigid(1.0f);
    const Vec3 v = {0.2f, 3.0f, -1.0f};
    Vec3 turned, back;
    rotateVector(turned, m, v);
    // The matrix carries no scale, so turning by the transposed 3x3 part is enough to get v back.
    // The translation must not enter in either direction.
    inverseRotateVector(back, m, turned);
    EXPECT_TRUE(vecNear(back, v, 1e-5f));
}

TEST(Matrix, LookAtCases)
{
    Matrix44 m;
    mat44LookAt(m, {0.0f, 0.0f, 5.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    Matrix44 expected;
    // The view looks down -z. An eye at z = 5 facing the origin with Y up already has the world's
    // axes, so only the shift by -5 is left.
    mat44FromTranslation(expected, {0.0f, 0.0f, -5.0f});
    EXPECT_TRUE(matrixNear(m, expected, 1e-6f));

    // The eye on the target degenerates to zeros without failing.
    mat44LookAt(m, {1.0f, 2.0f, 3.0f}, {1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 1.0f});
    Matrix44 zeroView;
    // With no view direction the three axes are zero, and so is the translation derived from them.
    // Only the corner element stays 1.
    mat44FromDiagonal(zeroView, 0.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_TRUE(matrixNear(m, zeroView, 0.0f));

    // Up along the view direction: x and y vanish, z remains.
    mat44LookAt(m, {0.0f, 0.0f, 5.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    // Up parallel to the view direction has a zero cross product with it, so the side axis and the
    // up axis built from it are both zero.
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(m.m[r][0], 0.0f);
        EXPECT_EQ(m.m[r][1], 0.0f);
    }
    EXPECT_FLOAT_EQ(m.m[2][2], 1.0f);

    // A general view: the eye maps to the origin and the target onto -z.
    const Vec3 eye = {3.0f, -4.0f, 2.0f}, target = {-1.0f, 2.0f, 0.5f};
    mat44LookAt(m, eye, target, {0.0f, 0.0f, 1.0f});
    Vec3 e, t;
    transformPoint3(e, m, eye);
    transformPoint3(t, m, target);
    // The target lies straight ahead at its distance from the eye: the difference (4, -6, 1.5) has
    // length sqrt(54.25), about 7.37, so z is about -7.37.
    EXPECT_TRUE(vecNear(e, {0.0f, 0.0f, 0.0f}, 1e-5f));
    EXPECT_TRUE(vecNear(t, {0.0f, 0.0f, -vec3Length(eye - target)}, 1e-5f));
}

TEST(Matrix, PerspectiveDepthAndW)
{
    Matrix44 m;
    // The four edges are measured at distance 1, not on the near plane at 0.5: below, x = 1 at z =
    // -1 reaches x / w = 1.
    mat44PerspectiveOffCenter(m, -1.0f, 1.0f, -0.75f, 0.75f, 0.5f, 100.0f);
    Vec4 near, far;
    transformPoint(near, m, {0.2f, 0.1f, -0.5f});
    transformPoint(far, m, {3.0f, -2.0f, -100.0f});
    // w is the distance in front of the eye, -z. After the division depth runs from 0 at the near
    // plane to 1 at the far plane, not from -1.
    EXPECT_FLOAT_EQ(near.w, 0.5f);
    EXPECT_FLOAT_EQ(far.w, 100.0f);
    EXPECT_NEAR(near.z / near.w, 0.0f, 1e-6f);
    EXPECT_NEAR(far.z / far.w, 1.0f, 1e-6f);
    // The frustum edge at distance 1 lands on the clip edge.
    Vec4 edge;
    transformPoint(edge, m, {1.0f, 0.75f, -1.0f});
    EXPECT_FLOAT_EQ(edge.x / edge.w, 1.0f);
    EXPECT_FLOAT_EQ(edge.y / edge.w, 1.0f);
}

TEST(Matrix, PerspectiveFovKeepsTheNarrowerLimit)
{
    Matrix44 m;
    // Both limits of 90 degrees allow a half-extent of tan 45 = 1 at distance 1. With width /
    // height = 2, ty = 1 would need tx = 2, which is too wide, so tx = 1 and ty = 0.5. The matrix
    // holds the reciprocals.
    mat44PerspectiveFov(m, 90.0f, 90.0f, 2.0f, 1.0f, 10.0f);
    EXPECT_NEAR(m.m[0][0], 1.0f, 1e-6f); // tx = 1
    EXPECT_NEAR(m.m[1][1], 2.0f, 1e-6f); // ty = 0.5
    mat44PerspectiveFov(m, 90.0f, 90.0f, 0.5f, 1.0f, 10.0f);
    EXPECT_NEAR(m.m[0][0], 2.0f, 1e-6f); // tx = 0.5
    EXPECT_NEAR(m.m[1][1], 1.0f, 1e-6f); // ty = 1
}

TEST(Matrix, OrthographicDepth)
{
    Matrix44 m;
    mat44OrthoOffCenter(m, -2.0f, 6.0f, -1.0f, 3.0f, 1.0f, 11.0f);
    Vec3 p;
    // Depth increases along +z here, so z = 1 maps to 0 and z = 11 to 1, whereas the perspective
    // matrices take points at negative z.
    transformPoint3(p, m, {6.0f, -1.0f, 1.0f});
    EXPECT_TRUE(vecNear(p, {1.0f, -1.0f, 0.0f}, 1e-6f));
    transformPoint3(p, m, {-2.0f, 3.0f, 11.0f});
    EXPECT_TRUE(vecNear(p, {-1.0f, 1.0f, 1.0f}, 1e-6f));
    // Width 4 and height 2 are centred on the axis, so x = 2 and y = -1 are edges. Depth is (6 -
    // 1) / 10 = 0.5.
    mat44Ortho(m, 4.0f, 2.0f, 1.0f, 11.0f);
    transformPoint3(p, m, {2.0f, -1.0f, 6.0f});
    EXPECT_TRUE(vecNear(p, {1.0f, -1.0f, 0.5f}, 1e-6f));
}

TEST(Matrix, AngleScale2D)
{
    const f32 t[2] = {5.0f, -3.0f};
    Matrix44 m;
    mat44FromAngleScale2D(m, t, 2.0f, 0.0f);
    Matrix44 expected;
    // The scale applies to x and y alone; z keeps a factor of 1. At angle 0 the sine and cosine
    // are exact, so the matrices can be compared with mat44Equal.
    mat44FromDiagonal(expected, 2.0f, 2.0f, 1.0f, 1.0f);
    expected.m[3][0] = 5.0f;
    expected.m[3][1] = -3.0f;
    EXPECT_TRUE(mat44Equal(m, expected));
    mat44FromAngleScale2D(m, t, 3.0f, 90.0f);
    Vec3 p;
    transformPoint3(p, m, {1.0f, 0.0f, 0.0f});
    EXPECT_TRUE(vecNear(p, {5.0f, 0.0f, 0.0f}, 1e-5f)); // (1, 0) turned to (0, 3), then moved
}

TEST(Matrix, ReflectMirrorsAcrossThePlane)
{
    Matrix44 m;
    mat44Reflect(m, {0.0f, 0.0f, 1.0f, -1.0f}); // the plane z = 1
    Vec3 p;
    transformPoint3(p, m, {1.0f, 2.0f, 3.0f});
    // The point is 2 in front of z = 1, so it moves back by twice that: 3 - 4 = -1.
    EXPECT_TRUE(vecNear(p, {1.0f, 2.0f, -1.0f}, 0.0f));
    const f32 k = 1.0f / std::sqrt(3.0f);
    mat44Reflect(m, {k, k, k, -2.0f});
    Vec3 q;
    transformPoint3(q, m, {1.0f, 1.0f, 1.0f});
    transformPoint3(p, m, q);
    EXPECT_TRUE(vecNear(p, {1.0f, 1.0f, 1.0f}, 1e-5f)); // twice is the identity
    // The mirror image is as far behind the plane as the point is in front.
    const f32 before = k * 3.0f - 2.0f;
    // Before is sqrt(3) - 2, about -0.27, so this point starts behind the plane and its image lies
    // about 0.27 in front.
    const f32 after = k * (q.x + q.y + q.z) - 2.0f;
    EXPECT_NEAR(after, -before, 1e-5f);
}

TEST(Matrix, TransformPlaneFollowsThePoints)
{
    Draws draws(17);
    const Vec3 p0 = {1.0f, 0.0f, 2.0f}, p1 = {0.0f, 3.0f, 1.0f}, p2 = {-2.0f, 1.0f, 0.5f};
    const Vec3 n = vec3Normalized(vec3Cross(p1 - p0, p2 - p0));
    // The plane is stored so that its dot product with (p, 1) is zero for points on it, which
    // makes w = -n.p0.
    const Vec4 plane = {n.x, n.y, n.z, -vec3Dot(n, p0)};
    for (int i = 0; i < 20; ++i) {
        const Matrix44 m = draws.rigid(5.0f);
        Vec4 moved;
        transformPlane(moved, m, plane);
        // The fourth point is the midpoint of p0 and p1, which lies in the plane as well. Moved
        // points keep w = 1 because the matrix is rigid.
        for (const Vec3& p : {p0, p1, p2, p0 * 0.5f + p1 * 0.5f}) {
            Vec4 q;
            transformPoint(q, m, p);
            EXPECT_NEAR(vec4Dot(moved, q), 0.0f, 1e-5f);
        }
    }
}

TEST(Matrix, TransposeMovesTranslationAndRoundTripsExactly)
{
    Draws draws(18);
    Matrix44 m = draws.rigid(1.0f);
    m.setRow(3, {5.0f, 6.0f, 7.0f});
    const Matrix44 original = m;
    mat44Transpose(m);
    EXPECT_EQ(m.m[0][3], 5.0f);
    EXPECT_EQ(m.m[1][3], 6.0f);
    EXPECT_EQ(m.m[2][3], 7.0f);
    // These zeros are the old column 3 of the rigid matrix, which trades places with the
    // translation row.
    EXPECT_EQ(m.m[3][0], 0.0f);
    EXPECT_EQ(m.m[3][1], 0.0f);
    EXPECT_EQ(m.m[3][2], 0.0f);
    mat44Transpose(m);
    EXPECT_TRUE(mat44Equal(m, original));
}

TEST(Matrix, ScalingOperationsMatchDiagonalProducts)
{
    Draws draws(19);
    // Three different factors expose a mix-up of axes, and the negative one shows that signs are
    // kept.
    const Vec3 s = {2.0f, -0.5f, 3.0f};
    Matrix44 diag;
    mat44FromScale(diag, s.x, s.y, s.z);
    const Matrix44 m = draws.rigid(4.0f);

    Matrix44 columns = m, expected;
    // Scaling columns equals m * diag: the scale acts after m and therefore stretches the
    // translation too.
    mat44ScaleColumnsAffine(columns, s);
    mat44Multiply(expected, m, diag);
    EXPECT_TRUE(matrixNear(columns, expected, 1e-6f));

    Matrix44 rows = m;
    // Scaling rows equals diag * m: the scale acts on the point before m, so row 3 is untouched.
    mat44ScaleRows(rows, s);
    mat44Multiply(expected, diag, m);
    EXPECT_TRUE(matrixNear(rows, expected, 1e-6f));

    Matrix44 columnsOnly = m;
    mat44ScaleColumns(columnsOnly, s);
    EXPECT_TRUE(vecNear(columnsOnly.row(3), m.row(3), 0.0f)); // the translation stays

    Matrix44 uniform = m, affine = m;
    mat44Scale(uniform, 2.0f);
    // The affine form also doubles row 3, as a scale applied after the whole transform does;
    // mat44Scale leaves it alone.
    mat44ScaleAffine(affine, 2.0f);
    EXPECT_TRUE(vecNear(uniform.row(3), m.row(3), 0.0f));
    EXPECT_TRUE(vecNear(affine.row(3), m.row(3) * 2.0f, 0.0f));
    EXPECT_TRUE(vecNear(affine.row(1), m.row(1) * 2.0f, 0.0f));
}

TEST(Matrix, ObjectScaleIsTheAxisLengths)
{
    Draws draws(20);
    Matrix44 m = draws.rigid(2.0f);
    // Each row of a rotation has length 1, so after this its length is exactly the row's factor,
    // up to rounding.
    mat44ScaleRows(m, {2.0f, 0.5f, 3.0f});
    Vec3 scale;
    getObjectScale(scale, m);
    EXPECT_TRUE(vecNear(scale, {2.0f, 0.5f, 3.0f}, 1e-6f));
}

TEST(Matrix, EqualityAndTolerance)
{
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    Matrix44 a = identity(), b = identity();
    a.m[1][2] = 1.5f;
    b.m[1][2] = 1.0f;
    EXPECT_TRUE(mat44NearlyEqual(a, b, 0.5f)); // the difference is exactly the tolerance
    a.m[1][2] = 1.75f;
    EXPECT_FALSE(mat44NearlyEqual(a, b, 0.5f));
    // Both orders are tried because a test on the signed difference, without its magnitude, would
    // accept -0.75.
    EXPECT_FALSE(mat44NearlyEqual(b, a, 0.5f));
    a = identity();
    b = identity();
    a.m[2][0] = nan;
    EXPECT_TRUE(mat44NearlyEqual(a, b, 0.5f)); // a NaN difference is inside no bound and fails none
    EXPECT_FALSE(mat44Equal(a, b));
    // Equality compares values, not bytes or addresses, so a matrix holding a NaN is not even
    // equal to itself.
    EXPECT_FALSE(mat44Equal(a, a));
    Matrix44 copy;
    mat44Copy(copy, b);
    EXPECT_TRUE(mat44Equal(copy, b));
}

} // namespace
