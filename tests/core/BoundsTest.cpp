/*
 * Checks axis-aligned boxes, oriented boxes and quantised 16-bit boxes: overlap, containment,
 * transforms, closest points, segments, spheres and random points. Fast tests are compared over
 * many drawn shapes with slower references that project corners or clip against slabs in double
 * precision. Hand-worked cases then pin down what random shapes rarely hit, such as touching
 * faces, parallel axes, NaN and empty boxes. Random point tests swap in a generator with known
 * words, so that the order and number of draws can be checked too.
 */
#include "core/Bounds.h"

#include "core/Random.h"

#include "MathTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using mathtest::Draws;
using mathtest::vecNear;

// Half sizes start at 0.1, which keeps min below max on each axis so that no flat or empty box is
// drawn.
Aabb randomBox(Draws& draws, f32 reach, f32 size)
{
    const Vec3 c = draws.vec(-reach, reach);
    const Vec3 h = draws.vec(0.1f, size);
    return {c - h, c + h};
}

Obb randomObb(Draws& draws, f32 reach, f32 size)
{
    Obb obb;
    obb.frame = draws.rigid(reach);
    obb.halfExtents = draws.vec(0.1f, size);
    return obb;
}

// Brute-force references in double precision.

struct Interval {
    double lo, hi;
};

// Gives the range that the box's eight corners cover along the axis. The axis need not have unit
// length, as both boxes are scaled alike when their ranges are compared.
Interval projectCorners(const Obb& obb, const double axis[3])
{
    // Starts inverted so that the first corner sets both ends.
    Interval iv = {1e300, -1e300};
    for (int n = 0; n < 8; ++n) {
        Vec3 corner;
        obbCorner(corner, n, obb);
        const double d = corner.x * axis[0] + corner.y * axis[1] + corner.z * axis[2];
        iv.lo = std::min(iv.lo, d);
        iv.hi = std::max(iv.hi, d);
    }
    return iv;
}

// Separating axes by explicit corner projection: the three face normals of each box and the
// nine cross products, without any of the shortcuts of the code under test.
bool obbOverlapReference(const Obb& a, const Obb& b)
{
    // Three face normals from each box and nine edge cross products.
    double axes[15][3];
    int count = 0;
    for (const Obb* box : {&a, &b})
        for (int i = 0; i < 3; ++i) {
            const Vec3 v = box->axis(i);
            axes[count][0] = v.x;
            axes[count][1] = v.y;
            axes[count][2] = v.z;
            ++count;
        }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Parallel edges give a zero vector. Both ranges then shrink to the point 0 and
            // overlap, so such an axis can't report a false separation.
            const Vec3 c = vec3Cross(a.axis(i), b.axis(j));
            axes[count][0] = c.x;
            axes[count][1] = c.y;
            axes[count][2] = c.z;
            ++count;
        }
    for (const auto& axis : axes) {
        const Interval ia = projectCorners(a, axis), ib = projectCorners(b, axis);
        // A strict comparison counts boxes that just touch as overlapping. One axis with a gap is
        // enough to prove them apart.
        if (ia.hi < ib.lo || ib.hi < ia.lo)
            return false;
    }
    return true;
}

// Slab clipping of p0 + s (p1 - p0), s in [0, 1], against the box given in local coordinates.
bool segmentBoxReference(const Vec3& p0, const Vec3& p1, const Vec3& lo, const Vec3& hi)
{
    // The part of the segment still inside the slabs handled so far; it begins as the whole
    // segment.
    double s0 = 0.0, s1 = 1.0;
    for (int i = 0; i < 3; ++i) {
        const double d = double(p1[i]) - p0[i];
        // With no movement on this axis the division below is impossible. The segment is then
        // inside this slab for its whole length or not at all.
        if (std::fabs(d) < 1e-12) {
            if (p0[i] < lo[i] || p0[i] > hi[i])
                return false;
            continue;
        }
        double ta = (lo[i] - p0[i]) / d, tb = (hi[i] - p0[i]) / d;
        // A segment running towards lower coordinates meets the high face first.
        if (ta > tb)
            std::swap(ta, tb);
        s0 = std::max(s0, ta);
        s1 = std::min(s1, tb);
        // The segment left one slab before it entered another. Equality is kept, so touching a
        // corner or an edge still counts.
        if (s0 > s1)
            return false;
    }
    return true;
}

// Projects the offset from the centre onto the axes, which must be unit length and perpendicular.
// In these coordinates the box runs from -halfExtents to +halfExtents.
Vec3 toLocal(const Obb& obb, const Vec3& p)
{
    const Vec3 d = p - obb.centre();
    return {vec3Dot(d, obb.axis(0)), vec3Dot(d, obb.axis(1)), vec3Dot(d, obb.axis(2))};
}

TEST(Aabb, OverlapIsInclusiveAndFalseOnNaN)
{
    const Aabb a = {{0, 0, 0}, {1, 1, 1}};
    EXPECT_TRUE(aabbOverlap(a, {{1, 0, 0}, {2, 1, 1}})); // sharing a face
    EXPECT_FALSE(aabbOverlap(a, {{1.0001f, 0, 0}, {2, 1, 1}}));
    // Comparisons with NaN are false, so a test that looked for a gap and found none would wrongly
    // report an overlap.
    EXPECT_FALSE(aabbOverlap(a, {{std::numeric_limits<f32>::quiet_NaN(), 0, 0}, {2, 1, 1}}));
    EXPECT_TRUE(aabbContainsBox({{0, 0, 0}, {1, 1, 1}}, {{0, 0, 0}, {1, 1, 1}}));
    EXPECT_FALSE(aabbContainsBox({{-1, 0, 0}, {1, 1, 1}}, a));
    EXPECT_TRUE(aabbContains({1, 0.5f, 0}, a));
    EXPECT_FALSE(aabbContains({1, 0.5f, -0.01f}, a));
}

TEST(Aabb, UnionExtendAndEmpty)
{
    const Aabb box = {{-1, 2, -3}, {4, 5, 6}};
    Aabb out;
    // The empty box is neutral in a union, which lets it serve as the starting value when points
    // are gathered below.
    aabbUnion(out, box, kEmptyAabb);
    EXPECT_TRUE(vecNear(out.min, box.min, 0.0f));
    EXPECT_TRUE(vecNear(out.max, box.max, 0.0f));
    Aabb grown = kEmptyAabb;
    aabbExtend(grown, {1, 2, 3});
    aabbExtend(grown, {-1, 5, 0});
    EXPECT_TRUE(vecNear(grown.min, {-1, 2, 0}, 0.0f));
    EXPECT_TRUE(vecNear(grown.max, {1, 5, 3}, 0.0f));
    // The output is also an input here, so the function must cope with both being the same box.
    aabbUnion(grown, grown, box);
    EXPECT_TRUE(vecNear(grown.min, {-1, 2, -3}, 0.0f));
    // Scales about the origin, not about the box's centre: the x maximum goes from 4 to 8, where
    // scaling about the centre would give 6.5.
    aabbScale(grown, 2.0f);
    EXPECT_TRUE(vecNear(grown.max, {8, 10, 12}, 0.0f));
}

TEST(Aabb, CornersAndCentre)
{
    const Aabb box = {{0, 0, 0}, {1, 2, 3}};
    // The order walks round the low z face and then round the high one. It isn't a binary count:
    // corner 2 is {1, 2, 0} and corner 3 is {0, 2, 0}.
    const Vec3 expected[8] = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {0, 2, 0},
                              {0, 0, 3}, {1, 0, 3}, {1, 2, 3}, {0, 2, 3}};
    for (int n = 0; n < 8; ++n) {
        Vec3 corner;
        aabbCorner(corner, n, box);
        EXPECT_TRUE(vecNear(corner, expected[n], 0.0f)) << n;
    }
    // An index outside 0 to 7 yields the centre and must not read past a table of corners.
    for (int outside : {8, -1, 100}) {
        Vec3 centre;
        aabbCorner(centre, outside, box);
        EXPECT_TRUE(vecNear(centre, {0.5f, 1.0f, 1.5f}, 0.0f));
    }
}

TEST(Aabb, TransformBoundsTheTransformedCorners)
{
    Draws draws(31);
    for (int i = 0; i < 200; ++i) {
        const Aabb box = randomBox(draws, 5.0f, 3.0f);
        Matrix44 m = draws.rigid(10.0f);
        // A negative factor swaps which corner gives the minimum, so a transform that moved just
        // min and max would fail.
        mat44ScaleRows(m, draws.vec(-2.0f, 2.0f)); // mirrored and squashed axes too
        Aabb out;
        aabbTransform(out, box, m);
        // The tightest box round the eight moved corners is the reference.
        Aabb expected = kEmptyAabb;
        for (int n = 0; n < 8; ++n) {
            Vec3 corner, moved;
            aabbCorner(corner, n, box);
            transformPoint3(moved, m, corner);
            aabbExtend(expected, moved);
        }
        ASSERT_TRUE(vecNear(out.min, expected.min, 1e-4f)) << i;
        ASSERT_TRUE(vecNear(out.max, expected.max, 1e-4f)) << i;
    }
}

TEST(Aabb, TransformCases)
{
    Matrix44 m;
    mat44FromAxisAngle(m, {0, 0, 1}, f32(M_PI / 4));
    Aabb out;
    aabbTransform(out, {{-1, -1, -1}, {1, 1, 1}}, m);
    // Turned by 45 degrees, the corner (1, 1) lands on an axis at a distance of √2. The z range
    // doesn't change.
    EXPECT_TRUE(vecNear(out.min, {-1.4142135f, -1.4142135f, -1}, 1e-5f));
    EXPECT_TRUE(vecNear(out.max, {1.4142135f, 1.4142135f, 1}, 1e-5f));
    // Only x is tested for an inverted box.
    aabbTransform(out, {{2, -1, -1}, {1, 1, 1}}, m);
    EXPECT_TRUE(vecNear(out.min, kEmptyAabb.min, 0.0f));
    EXPECT_TRUE(vecNear(out.max, kEmptyAabb.max, 0.0f));
}

TEST(Aabb, ClosestPointDistanceAndSpheres)
{
    const Aabb box = {{0, 0, 0}, {2, 2, 2}};
    Vec3 q;
    aabbClosestPoint(q, box, {3, 1, -4});
    EXPECT_TRUE(vecNear(q, {2, 1, 0}, 0.0f));
    // The point clamps to (2, 1, 0), leaving offsets of 1, 0 and -4, and 1 + 16 = 17.
    EXPECT_FLOAT_EQ(aabbDistance(box, {3, 1, -4}), std::sqrt(17.0f));
    EXPECT_EQ(aabbDistance(box, {1, 1, 1}), 0.0f);

    Vec3 closest = {9, 9, 9};
    EXPECT_TRUE(aabbSphereClosest(&closest, {1, 0.5f, 1.5f}, box, 0.1f));
    EXPECT_TRUE(vecNear(closest, {1, 0.5f, 1.5f}, 0.0f)); // inside: the centre itself
    closest = {9, 9, 9};
    // The gap is 5 - 2 = 3, just over the radius. A miss must leave the caller's point untouched,
    // as the next check shows.
    EXPECT_FALSE(aabbSphereClosest(&closest, {5, 1, 1}, box, 2.9f));
    EXPECT_TRUE(vecNear(closest, {9, 9, 9}, 0.0f));
    EXPECT_TRUE(aabbSphereClosest(nullptr, {5, 1, 1}, box, 3.0f)); // touching

    Draws draws(32);
    for (int i = 0; i < 300; ++i) {
        const Aabb b = randomBox(draws, 3.0f, 2.0f);
        const Sphere s = {draws.vec(-5.0f, 5.0f), draws.uniform(0.1f, 3.0f)};
        const f32 d = aabbDistance(b, s.centre);
        // This close to touching, rounding decides the answer and the two methods may fairly
        // differ.
        if (std::fabs(d - s.radius) < 1e-4f)
            continue;
        ASSERT_EQ(aabbSphereOverlap(s, b), d < s.radius) << i;
        ASSERT_EQ(aabbSphereClosest(nullptr, s.centre, b, s.radius), d < s.radius) << i;
    }
}

TEST(Aabb, SegmentOverlapAgainstSlabClipping)
{
    Draws draws(33);
    int hits = 0;
    for (int i = 0; i < 2000; ++i) {
        const Aabb box = randomBox(draws, 2.0f, 2.0f);
        const Vec3 p0 = draws.vec(-6.0f, 6.0f), p1 = draws.vec(-6.0f, 6.0f);
        const bool expected = segmentBoxReference(p0, p1, box.min, box.max);
        hits += expected;
        ASSERT_EQ(aabbSegmentOverlap(box, p0, p1), expected) << i;
    }
    EXPECT_GT(hits, 100); // both answers are exercised
    // Parallel to a face and lying on it: equality never separates.
    EXPECT_TRUE(aabbSegmentOverlap({{0, 0, 0}, {1, 1, 1}}, {-1, 0.5f, 1}, {2, 0.5f, 1}));
    // The same segment raised by 0.01 misses, so the inclusive test has no hidden margin.
    EXPECT_FALSE(aabbSegmentOverlap({{0, 0, 0}, {1, 1, 1}}, {-1, 0.5f, 1.01f}, {2, 0.5f, 1.01f}));
}

TEST(Obb, OverlapAgainstBruteForceSeparatingAxes)
{
    Draws draws(34);
    int hits = 0;
    for (int i = 0; i < 2000; ++i) {
        const Obb a = randomObb(draws, 3.0f, 2.0f), b = randomObb(draws, 3.0f, 2.0f);
        const bool expected = obbOverlapReference(a, b);
        hits += expected;
        ASSERT_EQ(obbOverlap(a, b), expected) << i;
    }
    // Limits on both sides make sure that hits and misses are each well represented. Otherwise a
    // function with a constant answer might nearly pass.
    EXPECT_GT(hits, 200);
    EXPECT_LT(hits, 1800);
}

TEST(Obb, NearParallelBoxesSkipTheCrossAxes)
{
    Obb a, b;
    obbFromAabb(a, {1, 2, 1}, {-1, -2, -1});
    b = a;
    // After a quarter turn the edges are parallel again, with half sizes of 2, 1 and 1 along world
    // x, y and z. The cross products of parallel edges are close to zero and can't be used to
    // separate.
    mat44PreRotateAxisAngle(b.frame, {0, 0, 1}, f32(M_PI / 2));
    EXPECT_TRUE(obbOverlap(a, b));
    // Row 3 holds the centre. Box a ends at y = 2 and b now covers 2.5 to 4.5, a gap of 0.5.
    b.frame.setRow(3, {0, 3.5f, 0});
    EXPECT_FALSE(obbOverlap(a, b)); // the face tests still separate
    const Aabb box = {{-1, -2, -1}, {1, 2, 1}};
    EXPECT_FALSE(aabbObbOverlap(box, b));
    // b now covers 1.5 to 3.5 and reaches into the other box.
    b.frame.setRow(3, {0, 2.5f, 0});
    EXPECT_TRUE(aabbObbOverlap(box, b));
}

TEST(Obb, SegmentOverlapAgainstSlabClipping)
{
    Draws draws(35);
    int hits = 0;
    for (int i = 0; i < 2000; ++i) {
        const Obb obb = randomObb(draws, 2.0f, 2.0f);
        const Vec3 p0 = draws.vec(-6.0f, 6.0f), p1 = draws.vec(-6.0f, 6.0f);
        const Vec3& h = obb.halfExtents;
        // In the box's own coordinates the oriented case becomes an axis-aligned one, so the same
        // slab reference serves both.
        const bool expected = segmentBoxReference(toLocal(obb, p0), toLocal(obb, p1), -h, h);
        hits += expected;
        // Takes the start and the difference to the end, whereas the reference takes both end
        // points.
        ASSERT_EQ(obbSegmentOverlap(p0, p1 - p0, obb.centre(), h, obb.axis(0), obb.axis(1), obb.axis(2)),
                  expected)
            << i;
    }
    EXPECT_GT(hits, 100);
}

TEST(Obb, ContainsPointAndCorners)
{
    Draws draws(36);
    const Obb obb = randomObb(draws, 2.0f, 2.0f);
    for (int n = 0; n < 8; ++n) {
        Vec3 corner;
        obbCorner(corner, n, obb);
        const Vec3 local = toLocal(obb, corner);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(local[i], boxCornerSigns[n][i] * obb.halfExtents[i], 1e-5f);
        // Moving the corner slightly along its diagonal avoids asking about a point exactly on the
        // surface, where rounding would decide.
        EXPECT_FALSE(obbContainsPoint(obb, obb.centre() + (corner - obb.centre()) * 1.001f));
        EXPECT_TRUE(obbContainsPoint(obb, obb.centre() + (corner - obb.centre()) * 0.999f));
    }
}

TEST(Obb, RandomPointsLieInside)
{
    Draws draws(37);
    const Obb obb = randomObb(draws, 2.0f, 2.0f);
    const Aabb box = randomBox(draws, 2.0f, 2.0f);
    for (int i = 0; i < 100; ++i) {
        Vec3 p;
        obbRandomPoint(p, obb);
        const Vec3 local = toLocal(obb, p);
        for (int k = 0; k < 3; ++k)
            ASSERT_LE(std::fabs(local[k]), obb.halfExtents[k] + 1e-5f);
        // No rotation is involved here, so the point is checked without the slack given to the
        // oriented box.
        aabbRandomPoint(p, box);
        ASSERT_TRUE(aabbContains(p, box));
    }
}

// Installs a generator built from fixed words for the test's life.
class FixedRandom {
public:
    // The generator is declared before previous and so is fully built when its address is
    // installed.
    FixedRandom() : generator(words()), previous(setGlobalRandom(&generator)) {}
    // Must run before the generator goes away, or the global pointer would be left dangling.
    ~FixedRandom() { setGlobalRandom(previous); }
    // A copy would put the previous generator back when destroyed, while the first object is still
    // meant to be active.
    FixedRandom(const FixedRandom&) = delete;
    FixedRandom& operator=(const FixedRandom&) = delete;

    // Refills the table with the same values on each call, so generators built from it start in
    // the same state. The unsigned product wraps, which is well defined.
    static const u32* words()
    {
        static u32 table[Random::kWords];
        for (int i = 0; i < Random::kWords; ++i)
            table[i] = 0x9E3779B9u * u32(i + 1);
        return table;
    }

private:
    Random generator;
    Random* previous;
};

TEST(Bounds, RandomPointsDrawZThenYThenX)
{
    const Aabb box = {{0, 10, 100}, {1, 20, 300}};
    // Starts from the same words as the installed generator and so predicts each number it will
    // hand out.
    Random reference(FixedRandom::words());
    // Maps a 32-bit draw to [a, b]. Dividing by 2^32 in double precision keeps all bits of the
    // draw until the final rounding to f32.
    const auto draw = [&](f32 a, f32 b) { return a + (b - a) * f32(f64(reference.next()) * 0x1p-32); };
    {
        FixedRandom fixed;
        Vec3 p;
        aabbRandomPoint(p, box);
        // Declarators are evaluated from left to right, so this line consumes the draws as z, y,
        // x. Reordering them would pair the numbers with the wrong axes.
        const f32 z = draw(100, 300), y = draw(10, 20), x = draw(0, 1);
        EXPECT_TRUE(vecNear(p, {x, y, z}, 1e-4f));
        Obb obb;
        obbFromAabb(obb, box.max, box.min);
        obbRandomPoint(p, obb);
        // The oriented box draws offsets from its centre within ± the half sizes, here 0.5, 5 and
        // 100. Its axes are the world axes, so adding the centre is enough.
        const f32 oz = draw(-100, 100), oy = draw(-5, 5), ox = draw(-0.5f, 0.5f);
        EXPECT_TRUE(vecNear(p, Vec3{ox, oy, oz} + obb.centre(), 1e-4f));
        // Exactly three draws each: the shared generator is where the reference is.
        EXPECT_EQ(randomU32(), reference.next());
    }
}

TEST(Obb, FromSegment)
{
    Obb obb;
    obbFromSegment(obb, {1, 1, 0}, {1, 1, 4}, 0.5f, -1.0f); // vertical: world Y is the reference
    EXPECT_TRUE(vecNear(obb.axis(1), {0, 0, 1}, 0.0f));
    EXPECT_TRUE(vecNear(obb.axis(0), {1, 0, 0}, 0.0f)); // cross(world Y, along)
    EXPECT_TRUE(vecNear(obb.axis(2), {0, -1, 0}, 0.0f));
    // Axis 1 runs along the segment with half its length, 4 / 2 = 2. The negative last argument
    // makes the third half size take the value of the first, 0.5.
    EXPECT_TRUE(vecNear(obb.halfExtents, {0.5f, 2.0f, 0.5f}, 0.0f));
    EXPECT_TRUE(vecNear(obb.centre(), {1, 1, 2}, 0.0f));
    EXPECT_EQ(obb.frame.m[3][3], 1.0f);

    // The length is 5, so the half size along the segment is 2.5. A last argument of 0.25 is used
    // as given.
    obbFromSegment(obb, {0, 0, 0}, {3, 4, 0}, 1.0f, 0.25f);
    EXPECT_TRUE(vecNear(obb.axis(1), {0.6f, 0.8f, 0}, 1e-6f));
    EXPECT_TRUE(vecNear(obb.axis(0), {-0.8f, 0.6f, 0}, 1e-6f)); // cross(world Z, along)
    EXPECT_TRUE(vecNear(obb.axis(2), {0, 0, -1}, 1e-6f));
    EXPECT_TRUE(vecNear(obb.halfExtents, {1.0f, 2.5f, 0.25f}, 0.0f));
    // Near the far end and just within the thin side, where 0.2 is below 0.25; the next point, at
    // 0.3, is outside.
    EXPECT_TRUE(obbContainsPoint(obb, {2.9f, 3.9f, 0.2f}));
    EXPECT_FALSE(obbContainsPoint(obb, {2.9f, 3.9f, 0.3f}));
}

TEST(Obb, SphereContactAlongTheCentreLine)
{
    const Vec3 x = {1, 0, 0}, y = {0, 1, 0}, z = {0, 0, 1}, h = {1, 2, 3};
    Vec3 contact = {9, 9, 9};
    f32 depth = 9.0f;
    // With both centres equal there is no line between them to give a direction, yet the overlap
    // is still reported.
    EXPECT_TRUE(obbSphereContact({0, 0, 0}, 1.0f, {0, 0, 0}, h, x, y, z, &contact, &depth));
    EXPECT_TRUE(vecNear(contact, {9, 9, 9}, 0.0f)); // coincident centres write nothing
    EXPECT_EQ(depth, 9.0f);
    // The box reaches 1 along x and the sphere 1 more, which falls short of the centre distance of
    // 2.5.
    EXPECT_FALSE(obbSphereContact({2.5f, 0, 0}, 1.0f, {0, 0, 0}, h, x, y, z, &contact, &depth));
    EXPECT_TRUE(obbSphereContact({1.5f, 0, 0}, 1.0f, {0, 0, 0}, h, x, y, z, &contact, &depth));
    // The two reaches add up to 2 and the centres are 1.5 apart.
    EXPECT_FLOAT_EQ(depth, 0.5f);
    EXPECT_TRUE(vecNear(contact, {1.25f, 0, 0}, 1e-6f)); // the middle of the overlap
    // Touching counts, as 2 + 0.5 equals the distance, and either output may be null.
    EXPECT_TRUE(obbSphereContact({0, 2.5f, 0}, 0.5f, {0, 0, 0}, h, x, y, z, nullptr, nullptr));
}

TEST(QBox, PairOverlapIsStrictAndContainmentInclusive)
{
    // Child 0 spans 0..10 and child 1 spans 5..20 on every axis.
    const QBoxPair pair = {{0, 0, 0}, {5, 5, 5}, {10, 10, 10}, {20, 20, 20}};
    // Bit 0 of the result stands for child 0 and bit 1 for child 1. This box meets child 0 only at
    // x = 10 and child 1 only at y = 5 and z = 5, and touching isn't enough here.
    EXPECT_EQ(qboxPairOverlap({{10, 0, 0, 0}, {12, 5, 5, 0}}, pair), 0); // only touches faces of both
    EXPECT_EQ(qboxPairOverlap({{4, 4, 4, 0}, {11, 11, 11, 0}}, pair), 3);
    EXPECT_EQ(qboxPairOverlap({{12, 12, 12, 0}, {13, 13, 13, 0}}, pair), 2);
    const s16 first[3] = {2, 2, 2};
    EXPECT_EQ(qboxPairContainsPoint(first, pair), 1);
    const s16 second[3] = {15, 15, 15};
    EXPECT_EQ(qboxPairContainsPoint(second, pair), 2);
    // On child 0's upper z face and on child 1's lower x and y faces. Unlike box overlap,
    // containment includes the faces.
    const s16 onCorners[3] = {5, 5, 10};
    EXPECT_EQ(qboxPairContainsPoint(onCorners, pair), 3);
    const s16 none[3] = {21, 0, 0};
    EXPECT_EQ(qboxPairContainsPoint(none, pair), 0);
}

TEST(QBox, PairSegmentAndObbUseTheFloatTests)
{
    const QBoxPair pair = {{0, 0, 0}, {5, 5, 5}, {10, 10, 10}, {20, 20, 20}};
    // Stops at x = 3, before child 1 begins at 5.
    EXPECT_EQ(qboxPairSegmentOverlap(pair, {-1, 2, 2}, {3, 2, 2}), 1);
    EXPECT_EQ(qboxPairSegmentOverlap(pair, {15, 15, -5}, {15, 15, 30}), 2);
    // Crosses both children in x and y but stays at z = -5, below them.
    EXPECT_EQ(qboxPairSegmentOverlap(pair, {7, 0, -5}, {0, 7, -5}), 0);
    Obb obb;
    obbFromAabb(obb, {8, 8, 8}, {6, 6, 6});
    // The range 6 to 8 lies within both children.
    EXPECT_EQ(qboxPairObbOverlap(pair, obb), 3);
    obbFromAabb(obb, {18, 18, 18}, {16, 16, 16});
    EXPECT_EQ(qboxPairObbOverlap(pair, obb), 2);
}

TEST(QBox, SeparationAndOutcodeBitsPerAxis)
{
    const QBox4 a = {{0, 0, 0, 0}, {10, 10, 10, 10}};
    EXPECT_EQ(qbox4Separation(a, {{5, 5, 5, 5}, {15, 15, 15, 15}}), 0);
    // The low four bits mark axes x, y, z and w where the first box lies below the second; the
    // high four mark those where it lies above.
    EXPECT_EQ(qbox4Separation(a, {{11, 0, 0, 0}, {12, 1, 1, 1}}), 0x01);
    // Below on z alone raises bit 2 only: bit 0 carries x alone.
    EXPECT_EQ(qbox4Separation(a, {{0, 0, 11, 0}, {1, 1, 12, 1}}), 0x04);
    // On w the second box starts at 20, above 10, which sets 0x08. On y it ends at -1, below 0,
    // which sets 0x20.
    EXPECT_EQ(qbox4Separation(a, {{0, -5, 0, 20}, {1, -1, 1, 30}}), 0x08 | 0x20);
    const s16 inside[4] = {1, 2, 3, 4};
    EXPECT_EQ(qbox4Outcode(inside, a), 0);
    const s16 outside[4] = {-1, 11, 5, -3};
    // The point follows the same layout: x and w are below the minimum, giving 0x01 and 0x08, and
    // y is above the maximum, giving 0x20. Inside on z, it adds nothing there.
    EXPECT_EQ(qbox4Outcode(outside, a), 0x01 | 0x20 | 0x08);
    const s16 zOnly[4] = {5, 5, -1, 5};
    EXPECT_EQ(qbox4Outcode(zOnly, a), 0x04);
}

} // namespace
