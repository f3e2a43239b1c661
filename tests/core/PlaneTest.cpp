/*
 * Checks plane construction, segment and plane intersections, and box tests for single planes and
 * plane sets. A plane is a normal and an offset d, with the value dot(normal, p) + d positive in
 * front. Random tests compare the quick box answers with brute force over eight corners, while
 * fixed cases pin down what happens exactly on a boundary. Each random test seeds its own Draws,
 * so its cases do not depend on the other tests.
 */
#include "core/Plane.h"

#include "MathTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using mathtest::Draws;
using mathtest::vecNear;

Plane randomPlane(Draws& draws)
{
    // The normal has unit length, so plane values are true distances and one tolerance suits every
    // plane.
    const Vec3 n = vec3Normalized(draws.vec(-1.0f, 1.0f));
    return {n, draws.uniform(-2.0f, 2.0f)};
}

Aabb randomBox(Draws& draws)
{
    // Half extents are drawn from a positive range, which keeps the least corner below the
    // greatest on each axis.
    const Vec3 c = draws.vec(-3.0f, 3.0f), h = draws.vec(0.1f, 1.5f);
    return {c - h, c + h};
}

// The least and greatest plane value over the eight corners, by brute force.
void cornerValues(const Plane& plane, const Aabb& box, f32& lo, f32& hi)
{
    // The start values lie far beyond what the small random boxes can give, so the first corner
    // replaces both.
    lo = 1e30f;
    hi = -1e30f;
    for (int n = 0; n < 8; ++n) {
        Vec3 c;
        aabbCorner(c, n, box);
        const f32 v = planeValue(plane, c);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
}

TEST(Plane, FromPointsRunsCounterClockwiseSeenFromTheFront)
{
    // The edges (1,0,0) and (0,1,0) have the cross product (0,0,1), and d is minus the dot of that
    // normal with a point, here -1.
    const Plane p = planeFromPoints({0, 0, 1}, {1, 0, 1}, {0, 1, 1});
    EXPECT_TRUE(vecNear(p.normal, {0, 0, 1}, 0.0f));
    EXPECT_EQ(p.d, -1.0f);
    // Points on one line have no normal. The result is an all-zero plane, not a division by zero
    // length, so a caller can recognise it.
    const Plane collinear = planeFromPoints({0, 0, 0}, {1, 1, 1}, {2, 2, 2});
    EXPECT_TRUE(vecNear(collinear.normal, {0, 0, 0}, 0.0f));
    EXPECT_EQ(collinear.d, 0.0f);
}

TEST(Plane, SegmentCrossingAndClamp)
{
    const Plane p = {{0, 0, 1}, -2.0f}; // z = 2
    // The plane values at the ends are -2 and 6, so the crossing lies at 2 / 8 = 0.25 of the way.
    EXPECT_FLOAT_EQ(planeSegmentParam(p, {0, 0, 0}, {0, 0, 8}), 0.25f);
    EXPECT_TRUE(vecNear(planeSegmentPoint(p, {1, 1, 0}, {3, -1, 4}), {2, 0, 2}, 1e-6f));
    // A point behind the plane moves along the normal onto it; one on the plane or in front stays
    // where it is.
    EXPECT_TRUE(vecNear(planeClampPointToFront(p, {5, 6, -1}), {5, 6, 2}, 0.0f));
    EXPECT_TRUE(vecNear(planeClampPointToFront(p, {5, 6, 2}), {5, 6, 2}, 0.0f));
    EXPECT_TRUE(vecNear(planeClampPointToFront(p, {5, 6, 3}), {5, 6, 3}, 0.0f));
}

TEST(Plane, IntersectPlaneGivesALineOnBoth)
{
    Draws draws(81);
    for (int i = 0; i < 100; ++i) {
        const Plane p = randomPlane(draws), q = randomPlane(draws);
        Vec3 point, direction;
        if (!planeIntersectPlane(p, q, point, direction))
            continue;
        // Nearly parallel planes meet far away, where single precision is coarse.
        const f32 tolerance = 1e-5f * (1.0f + vec3Length(point)) / vec3Length(direction);
        for (f32 s : {0.0f, 1.0f, -3.0f}) {
            // Several points are tried along the line, since one point on both planes would say
            // nothing about the direction. The error grows with the distance along it, hence the
            // factor 1 + |s|.
            const Vec3 x = point + direction * s;
            ASSERT_NEAR(planeValue(p, x), 0.0f, tolerance * (1.0f + std::fabs(s)));
            ASSERT_NEAR(planeValue(q, x), 0.0f, tolerance * (1.0f + std::fabs(s)));
        }
        // The point of the line nearest the origin.
        ASSERT_NEAR(vec3Dot(point, direction), 0.0f, tolerance * vec3Length(point));
    }
    Vec3 point = {7, 7, 7}, direction = {8, 8, 8};
    // Parallel planes report failure and leave both outputs as they were, which the preset 7s and
    // 8s show.
    EXPECT_FALSE(planeIntersectPlane({{0, 0, 1}, 1.0f}, {{0, 0, 1}, -3.0f}, point, direction));
    EXPECT_TRUE(vecNear(point, {7, 7, 7}, 0.0f));
    EXPECT_TRUE(vecNear(direction, {8, 8, 8}, 0.0f));
}

TEST(Plane, BoxTestsAgainstTheCorners)
{
    Draws draws(82);
    for (int i = 0; i < 500; ++i) {
        const Plane p = randomPlane(draws);
        const Aabb box = randomBox(draws);
        f32 lo, hi;
        cornerValues(p, box, lo, hi);
        // The least distance is signed: it is negative as soon as one corner lies behind the
        // plane.
        ASSERT_NEAR(planeBoxMinDistance(p, box), lo, 1e-5f);
        // Both comparisons are strict, so a box that only touches the plane counts as crossing and
        // gives 0.
        const f32 expected = hi < 0.0f ? -1.0f : (lo > 0.0f ? 1.0f : 0.0f);
        ASSERT_EQ(planeClassifyBox(p, box), expected) << i;
    }
    // Touching from the front is not wholly in front.
    EXPECT_EQ(planeClassifyBox({{0, 0, 1}, 0.0f}, {{0, 0, 0}, {1, 1, 1}}), 0.0f);
    EXPECT_EQ(planeClassifyBox({{0, 0, 1}, 0.0f}, {{0, 0, 0.5f}, {1, 1, 1}}), 1.0f);
    EXPECT_EQ(planeClassifyBox({{0, 0, 1}, 0.0f}, {{0, 0, -2}, {1, 1, -1}}), -1.0f);
}

TEST(PlaneSet, EmptySetHoldsEverything)
{
    // With no planes there is no condition to fail, so both questions are answered with true.
    PlaneSet set = {};
    const Aabb box = {{-100, 5, 5}, {-99, 6, 6}};
    EXPECT_TRUE(set.overlapsBox(box));
    EXPECT_TRUE(set.containsBox(box));
}

TEST(PlaneSet, FrustumAgainstBruteForce)
{
    // A cube-shaped "frustum" of six inward planes around the origin.
    PlaneSet set = {};
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3& n : normals)
        set.planes[set.count++] = {n, 2.0f};
    // The random boxes are put to the copy, so assign must carry over the planes as well as the
    // count.
    PlaneSet copy;
    copy.assign(set);
    EXPECT_EQ(copy.count, 6);
    Draws draws(83);
    for (int i = 0; i < 500; ++i) {
        const Aabb box = randomBox(draws);
        bool anyCornerInside = false, allCornersInside = true;
        for (int n = 0; n < 8; ++n) {
            Vec3 c;
            // A corner is inside when no plane has it behind; a value of exactly 0 still counts as
            // inside.
            aabbCorner(c, n, box);
            bool inside = true;
            for (int k = 0; k < set.count; ++k)
                inside = inside && planeValue(set.planes[k], c) >= 0.0f;
            anyCornerInside = anyCornerInside || inside;
            allCornersInside = allCornersInside && inside;
        }
        ASSERT_EQ(copy.containsBox(box), allCornersInside) << i;
        // The test goes one way only: a corner inside proves an overlap, but in general a box can
        // overlap a volume without having a corner in it.
        if (anyCornerInside) {
            ASSERT_TRUE(copy.overlapsBox(box)) << i;
        }
        // For axis-aligned planes the conservative test is exact.
        const Aabb cube = {{-2, -2, -2}, {2, 2, 2}};
        ASSERT_EQ(copy.overlapsBox(box), aabbOverlap(box, cube)) << i;
    }
    // On the boundary: a positive corner on a plane still overlaps, a negative corner on every
    // plane is still contained.
    EXPECT_TRUE(set.overlapsBox({{2, 0, 0}, {3, 1, 1}}));
    EXPECT_TRUE(set.containsBox({{-2, -2, -2}, {2, 2, 2}}));
    // The plane facing -x gives 2 - 2.01 = -0.01 even at the box's nearest corner, so the whole
    // box is behind it.
    EXPECT_FALSE(set.overlapsBox({{2.01f, 0, 0}, {3, 1, 1}}));
}

} // namespace
