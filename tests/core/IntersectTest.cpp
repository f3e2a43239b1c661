/*
 * Checks the ray, closest-point and sweep routines against answers found another way: random cases
 * go to slow double-precision references, chosen ones to values worked out by hand. A reference
 * test draws its inputs, computes the result with the D3 helpers and compares. Where a yes-or-no
 * answer is compared with such a reference, cases close to the threshold are skipped, since single
 * and double precision may fall on different sides of it. The hand-made triangle cases share
 * kFlat, whose heights and edge weights can be read straight from the coordinates.
 */
#include "core/Intersect.h"

#include "MathTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using mathtest::Draws;
using mathtest::vecNear;

// Double-precision helpers for the brute-force references.
struct D3 {
    double x, y, z;
};

D3 d3(const Vec3& v)
{
    return {v.x, v.y, v.z};
}
D3 operator+(D3 a, D3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
D3 operator-(D3 a, D3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
D3 operator*(D3 a, double k)
{
    return {a.x * k, a.y * k, a.z * k};
}
double dot(D3 a, D3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
D3 cross(D3 a, D3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double length(D3 a)
{
    return std::sqrt(dot(a, a));
}

D3 closestOnSegment(D3 p, D3 a, D3 b)
{
    const D3 ab = b - a;
    // s is the fraction of the way from a to b, and the clamp turns points beyond an end into that
    // end. The ends must differ, or this is 0 / 0.
    const double s = std::clamp(dot(p - a, ab) / dot(ab, ab), 0.0, 1.0);
    return a + ab * s;
}

// The closest point of the triangle: the projection when it falls inside, else the nearest of the
// three edges.
D3 closestOnTriangle(const Vec3 tri[3], D3 p)
{
    const D3 a = d3(tri[0]), b = d3(tri[1]), c = d3(tri[2]);
    const D3 n = cross(b - a, c - a);
    // n is not unit length, so the division by dot(n, n) makes up for both of its uses here.
    const D3 q = p - n * (dot(p - a, n) / dot(n, n));
    // Each cross product points along n when q is on the inner side of that edge. Reversing the
    // winding flips n as well, so either order works, and a point on an edge counts as inside.
    const bool inside = dot(cross(b - a, q - a), n) >= 0 && dot(cross(c - b, q - b), n) >= 0 &&
                        dot(cross(a - c, q - c), n) >= 0;
    if (inside)
        return q;
    D3 best = closestOnSegment(p, a, b);
    for (const D3& candidate : {closestOnSegment(p, b, c), closestOnSegment(p, c, a)})
        if (length(candidate - p) < length(best - p))
            best = candidate;
    return best;
}

double triangleDistance(const Vec3 tri[3], D3 p)
{
    return length(closestOnTriangle(tri, p) - p);
}

struct Triangle {
    Vec3 v[3];
};

Triangle randomTriangle(Draws& draws)
{
    Triangle t;
    // The cross product's length is twice the area, so slivers under 0.25 are drawn again. The
    // references divide by edge and normal lengths and need them well above zero.
    do {
        for (Vec3& v : t.v)
            v = draws.vec(-2.0f, 2.0f);
    } while (vec3Length(vec3Cross(t.v[1] - t.v[0], t.v[2] - t.v[0])) < 0.5f);
    return t;
}

const Vec3 kFlat[3] = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}}; // in z = 0, front side +z

TEST(RayTriangle, AgainstPlaneAndBarycentricReference)
{
    Draws draws(91);
    int hits = 0, checked = 0;
    for (int i = 0; i < 3000; ++i) {
        const Triangle tri = randomTriangle(draws);
        // Aimed near the triangle, either way along the line, so hits and misses both occur.
        const Vec3 o = draws.vec(-4.0f, 4.0f);
        // Weights from -0.3 to 1.3 put the aim inside the triangle or somewhat outside it.
        const Vec3 aim = tri.v[0] + (tri.v[1] - tri.v[0]) * draws.uniform(-0.3f, 1.3f) +
                         (tri.v[2] - tri.v[0]) * draws.uniform(-0.3f, 1.3f);
        // The line passes the aim at t = 1 / factor: 0.5 gives t = 2, and -0.5 gives t = -2, which
        // still has to be reported as a hit.
        const Vec3 d = (aim - o) * draws.uniform(-1.5f, 1.5f);
        const D3 a = d3(tri.v[0]), e1 = d3(tri.v[1]) - a, e2 = d3(tri.v[2]) - a;
        const D3 n = cross(e1, e2);
        const double facing = -dot(d3(d), n); // the Moller-Trumbore determinant
        // Drops rays too near the 1e-6 facing limit. It also keeps dot(n, d) away from zero for
        // the division below.
        if (std::fabs(facing - 1e-6) < 1e-3)
            continue;
        const double t = dot(n, a - d3(o)) / dot(n, d3(d));
        const D3 rel = d3(o) + d3(d) * t - a;
        // Barycentric weights of the crossing point by the two-by-two normal equations.
        const double e11 = dot(e1, e1), e12 = dot(e1, e2), e22 = dot(e2, e2);
        // Solves rel = u * e1 + v * e2. With e1 = (4,0,0), e2 = (0,4,0) and rel = (1,1,0), r1 = r2
        // = 4 and det = 256, so u = v = 64 / 256 = 0.25.
        const double r1 = dot(rel, e1), r2 = dot(rel, e2), det = e11 * e22 - e12 * e12;
        const double u = (r1 * e22 - r2 * e12) / det, v = (r2 * e11 - r1 * e12) / det;
        // A weight near zero means a crossing almost on an edge, where rounding decides the
        // answer.
        if (std::min({std::fabs(u), std::fabs(v), std::fabs(1.0 - u - v)}) < 1e-4)
            continue;
        ++checked;
        const bool expected = facing > 1e-6 && u >= 0 && v >= 0 && u + v <= 1;
        f32 gotT = 0.0f, uv[2] = {0, 0};
        ASSERT_EQ(rayTriangleIntersect(tri.v, o, d, &gotT, uv), expected) << i;
        if (expected) {
            ++hits;
            ASSERT_NEAR(gotT, t, 1e-3 * (1 + std::fabs(t)));
            ASSERT_NEAR(uv[0], u, 1e-3);
            ASSERT_NEAR(uv[1], v, 1e-3);
        }
    }
    // Guards against a test that passes because nearly everything was skipped or missed.
    EXPECT_GT(checked, 2000);
    EXPECT_GT(hits, 200);
}

TEST(RayTriangle, OneSidedEdgesIncludedBehindReported)
{
    f32 t = 99.0f, uv[2] = {9, 9};
    // The direction runs along the front normal, so the facing term is negative. A refusal must
    // leave t at its starting value.
    EXPECT_FALSE(rayTriangleIntersect(kFlat, {1, 1, -1}, {0, 0, 1}, &t, uv)); // from behind
    EXPECT_EQ(t, 99.0f);
    EXPECT_TRUE(rayTriangleIntersect(kFlat, {0, 0, 1}, {0, 0, -1}, &t, uv)); // through V0
    EXPECT_EQ(uv[0], 0.0f);
    EXPECT_EQ(uv[1], 0.0f);
    EXPECT_FLOAT_EQ(t, 1.0f);
    // At (2,2) both weights are 0.5 and their sum is exactly 1, which still counts. The weights
    // output may be null.
    EXPECT_TRUE(rayTriangleIntersect(kFlat, {2, 2, 1}, {0, 0, -2}, &t, nullptr));  // on the long edge
    // From z = -3 going down, the plane is reached at t = -3. Callers that want only hits ahead
    // must test the sign themselves.
    EXPECT_TRUE(rayTriangleIntersect(kFlat, {1, 1, -3}, {0, 0, -1}, &t, nullptr)); // behind the origin
    EXPECT_FLOAT_EQ(t, -3.0f);
    EXPECT_FALSE(rayTriangleIntersect(kFlat, {1, 1, 1}, {1, 0, 0}, nullptr, nullptr)); // parallel
}

TEST(PointTriangle, AgainstClosestPointReference)
{
    Draws draws(92);
    for (int i = 0; i < 3000; ++i) {
        const Triangle tri = randomTriangle(draws);
        const Vec3 p = draws.vec(-5.0f, 5.0f);
        f32 st[2];
        const f32 distSq = pointTriangleDistanceSq(tri.v, p, st);
        const double expected = triangleDistance(tri.v, d3(p));
        ASSERT_NEAR(std::sqrt(distSq), expected, 1e-3 * (1 + expected)) << i;
        // Rebuilds the closest point from the two edge weights. A triangle has just one point
        // closest to p, so it must match the reference whichever face, edge or corner it lies on.
        const Vec3 q = tri.v[0] + (tri.v[1] - tri.v[0]) * st[0] + (tri.v[2] - tri.v[0]) * st[1];
        const D3 ref = closestOnTriangle(tri.v, d3(p));
        ASSERT_NEAR(q.x, ref.x, 2e-3) << i;
        ASSERT_NEAR(q.y, ref.y, 2e-3) << i;
        ASSERT_NEAR(q.z, ref.z, 2e-3) << i;
        ASSERT_GE(st[0], 0.0f);
        ASSERT_GE(st[1], 0.0f);
        ASSERT_LE(st[0] + st[1], 1.0f + 1e-5f);
    }
}

TEST(PointTriangle, VerticesAndHeight)
{
    f32 st[2];
    const f32 expected[3][2] = {{0, 0}, {1, 0}, {0, 1}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pointTriangleDistanceSq(kFlat, kFlat[i], st), 0.0f);
        EXPECT_EQ(st[0], expected[i][0]);
        EXPECT_EQ(st[1], expected[i][1]);
    }
    // The foot of the height is (1,1,0), a quarter along each edge of length 4, and 3 squared is
    // 9.
    EXPECT_FLOAT_EQ(pointTriangleDistanceSq(kFlat, {1, 1, 3}, st), 9.0f);
    EXPECT_FLOAT_EQ(st[0], 0.25f);
    EXPECT_FLOAT_EQ(st[1], 0.25f);
    // Nearest is the corner at the origin: 9 + 16 = 25.
    EXPECT_FLOAT_EQ(pointTriangleDistanceSq(kFlat, {-3, -4, 0}, nullptr), 25.0f);
}

TEST(RaySphere, Cases)
{
    f32 t[2] = {9, 9};
    EXPECT_FALSE(raySphereIntersect({0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 1.0f, t)); // zero direction, inside
    EXPECT_EQ(t[0], 9.0f);
    // The line touches the sphere only at (0,0,1), so both roots are 5, and a double root is a
    // hit.
    EXPECT_TRUE(raySphereIntersect({0, -5, 1}, {0, 1, 0}, {0, 0, 0}, 1.0f, t)); // grazing
    EXPECT_EQ(t[0], 5.0f);
    EXPECT_EQ(t[1], 5.0f);
    // t counts in lengths of the direction: y = -5 + 2t meets -1 at t = 2 and 1 at t = 3.
    EXPECT_TRUE(raySphereIntersect({0, -5, 0}, {0, 2, 0}, {0, 0, 0}, 1.0f, t));
    EXPECT_FLOAT_EQ(t[0], 2.0f);
    EXPECT_FLOAT_EQ(t[1], 3.0f);
    f32 hit = 9.0f;
    // The roots are -1.5 and 0.5; the entry lies behind, so the exit is returned.
    EXPECT_TRUE(rayHitsSphere({0, 0.5f, 0}, {0, 1, 0}, {0, 0, 0}, 1.0f, &hit)); // from inside: the exit
    EXPECT_FLOAT_EQ(hit, 0.5f);
    hit = 9.0f;
    EXPECT_FALSE(rayHitsSphere({0, 5, 0}, {0, 1, 0}, {0, 0, 0}, 1.0f, &hit)); // behind the origin
    EXPECT_EQ(hit, 9.0f);
    EXPECT_TRUE(rayHitsSphere({0, -5, 0}, {0, 1, 0}, {0, 0, 0}, 1.0f, nullptr));
    // The second argument is a displacement, not an end point: -5 + 4.5 ends inside the sphere,
    // while -5 + 3.5 stops at -1.5, short of it.
    EXPECT_TRUE(sphereSegmentHit({0, -5, 0}, {0, 4.5f, 0}, {0, 0, 0}, 1.0f));
    EXPECT_FALSE(sphereSegmentHit({0, -5, 0}, {0, 3.5f, 0}, {0, 0, 0}, 1.0f));
    EXPECT_FALSE(sphereSegmentHit({0, -5, 0}, {0, 0, 0}, {0, 0, 0}, 1.0f));
}

TEST(RayCylinder, CrossingsLieOnTheSurface)
{
    Draws draws(93);
    int hits = 0;
    for (int i = 0; i < 500; ++i) {
        const Vec3 k = draws.vec(-2.0f, 2.0f), a = draws.vec(-2.0f, 2.0f);
        const Vec3 o = draws.vec(-4.0f, 4.0f), d = draws.vec(-1.0f, 1.0f);
        const f32 r = draws.uniform(0.2f, 2.0f);
        f32 t[2], h[2];
        if (!rayInfiniteCylinder(k, a, o, d, r, t, h))
            continue;
        ++hits;
        ASSERT_LE(t[0], t[1]);
        for (int n = 0; n < 2; ++n) {
            const D3 p = d3(o) + d3(d) * t[n];
            const D3 axis = d3(a);
            const D3 w = p - d3(k);
            // The height is a fraction of the axis vector, not a length: 1 means one whole vector
            // from k.
            const double along = dot(w, axis) / dot(axis, axis);
            ASSERT_NEAR(length(w - axis * along), r, 2e-3 * (1 + std::fabs(t[n])));
            ASSERT_NEAR(h[n], along, 2e-3 * (1 + std::fabs(t[n])));
        }
    }
    EXPECT_GT(hits, 50);
    // A ray parallel to the axis never crosses the side, even when it starts inside.
    EXPECT_FALSE(rayInfiniteCylinder({0, 0, 0}, {0, 0, 1}, {0.5f, 0, 0}, {0, 0, 3}, 1.0f, nullptr, nullptr));
}

TEST(RayCylinder, BodyNeedsAnEntryAheadAndBetweenTheEnds)
{
    // The axis runs from z = 0 to z = 2, so a hit at z = 1 has height 0.5. The side facing the ray
    // is at x = -1, two units from x = -3.
    const Vec3 k = {0, 0, 0}, a = {0, 0, 2};
    f32 t = 9.0f, h = 9.0f;
    EXPECT_TRUE(rayCylinderBody(k, a, {-3, 0, 1}, {1, 0, 0}, 1.0f, &t, &h));
    EXPECT_FLOAT_EQ(t, 2.0f);
    EXPECT_FLOAT_EQ(h, 0.5f);
    t = 9.0f;
    EXPECT_FALSE(rayCylinderBody(k, a, {-3, 0, 3}, {1, 0, 0}, 1.0f, &t, &h)); // above the top
    // From the axis the entry is at t = -1. Unlike rayHitsSphere, the exit is not offered instead.
    EXPECT_FALSE(rayCylinderBody(k, a, {0, 0, 1}, {1, 0, 0}, 1.0f, &t, &h));  // inside: entry behind
    EXPECT_EQ(t, 9.0f);
}

TEST(MovingSpheres, TouchAgainstClosestApproach)
{
    Draws draws(94);
    int touching = 0;
    for (int i = 0; i < 3000; ++i) {
        const Vec3 a0 = draws.vec(-5, 5), a1 = draws.vec(-5, 5), b0 = draws.vec(-5, 5), b1 = draws.vec(-5, 5);
        const f32 ra = draws.uniform(0.1f, 1.5f), rb = draws.uniform(0.1f, 1.5f);
        // Holds A still: p is the starting offset of B and v its motion relative to A, so the
        // closest approach is that of a point to a segment.
        const D3 p = d3(b0) - d3(a0), v = (d3(b1) - d3(b0)) - (d3(a1) - d3(a0));
        const double s = std::clamp(-dot(p, v) / dot(v, v), 0.0, 1.0);
        const double closest = length(p + v * s);
        if (std::fabs(closest - (ra + rb)) < 1e-3)
            continue;
        const bool expected = closest < ra + rb;
        touching += expected;
        ASSERT_EQ(movingSpheresTouch(a0, a1, b0, b1, ra, rb), expected) << i;
    }
    EXPECT_GT(touching, 200);
    // The centres stay 1 apart and the radii sum to 1.2, so they touch throughout; in the next
    // case they stay 2 apart.
    EXPECT_TRUE(
        movingSpheresTouch({0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}, 0.6f, 0.6f)); // no relative motion
    EXPECT_FALSE(movingSpheresTouch({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, 0.6f, 0.6f));
}

TEST(SweepSphereSphere, FirstContactWithinTheStep)
{
    SweepContact c;
    ASSERT_TRUE(sweepSphereSphere({0, 0, 0}, {9, 0, 0}, {10, 0, 0}, {10, 0, 0}, 1.0f, 1.0f, c));
    // Contact comes when the centres are 2 apart, so A has gone 8 of its 9 units.
    EXPECT_FLOAT_EQ(c.time, 8.0f / 9.0f);
    EXPECT_TRUE(vecNear(c.normal, {-1, 0, 0}, 1e-6f)); // from B toward A
    EXPECT_TRUE(vecNear(c.point, {9, 0, 0}, 1e-5f));
    EXPECT_EQ(c.depth, 0.0f);
    // Touching exactly at the end of the step is no contact.
    EXPECT_FALSE(sweepSphereSphere({0, 0, 0}, {8, 0, 0}, {10, 0, 0}, {10, 0, 0}, 1.0f, 1.0f, c));
    // Both moving: B comes toward A.
    ASSERT_TRUE(sweepSphereSphere({0, 0, 0}, {2, 0, 0}, {10, 0, 0}, {4, 0, 0}, 1.0f, 2.0f, c));
    // The gap of 10 closes by 2 + 6 = 8 per step and contact needs 3, hence 7/8. A is then at 1.75
    // and its surface 1 further.
    EXPECT_FLOAT_EQ(c.time, 7.0f / 8.0f);
    EXPECT_TRUE(vecNear(c.point, {1.75f + 1.0f, 0, 0}, 1e-5f));
}

TEST(SweepSphereSphere, OverlapAtTheStart)
{
    SweepContact c;
    ASSERT_TRUE(sweepSphereSphere({0, 0, 0}, {1, 0, 0}, {1.5f, 0, 0}, {1.5f, 0, 0}, 1.0f, 1.0f, c));
    EXPECT_EQ(c.time, 0.0f);
    EXPECT_FLOAT_EQ(c.depth, 0.5f);
    EXPECT_TRUE(vecNear(c.normal, {-1, 0, 0}, 1e-6f));
    // The surfaces reach x = 1 and x = 0.5, and the contact point lies midway between them.
    EXPECT_TRUE(vecNear(c.point, {0.75f, 0, 0}, 1e-6f));
    ASSERT_TRUE(sweepSphereSphere({2, 2, 2}, {3, 2, 2}, {2, 2, 2}, {2, 2, 2}, 1.0f, 1.0f, c));
    // Coincident centres give no direction, so a fixed +z is expected, exactly.
    EXPECT_TRUE(vecNear(c.normal, {0, 0, 1}, 0.0f)); // coincident centres
    EXPECT_FLOAT_EQ(c.depth, 2.0f);
    // Overlapping but moving apart: no contact.
    EXPECT_FALSE(sweepSphereSphere({0, 0, 0}, {-1, 0, 0}, {1.5f, 0, 0}, {1.5f, 0, 0}, 1.0f, 1.0f, c));
}

// One sweep against kFlat: a sphere of radius r starts at z and moves by v. Times are fractions of
// v, and limit is the latest time accepted.
struct SweepCase {
    const char* name;
    Vec3 z, v;
    f32 r, limit;
    bool hit;
    f32 time;
    Vec3 point, normal;
};

class SweepSphereTriangle : public testing::TestWithParam<SweepCase> {};

TEST_P(SweepSphereTriangle, Features)
{
    const SweepCase& k = GetParam();
    // Filled with 9 so that a miss can be seen to leave the time alone.
    SweepContact c = {{9, 9, 9}, {9, 9, 9}, 9.0f, 9.0f};
    ASSERT_EQ(sweepSphereTriangle(kFlat, k.z, k.v, k.r, k.limit, c), k.hit);
    if (!k.hit) {
        EXPECT_EQ(c.time, 9.0f);
        return;
    }
    EXPECT_NEAR(c.time, k.time, 1e-5f);
    EXPECT_TRUE(vecNear(c.point, k.point, 1e-5f));
    EXPECT_TRUE(vecNear(c.normal, k.normal, 1e-5f));
    EXPECT_EQ(c.depth, 0.0f);
}

// The sphere passes the corner 0.2 off in both x and y, so at contact its centre is sqrt(0.25 -
// 0.08) = sqrt(0.17) high, having fallen from 3 at 4 per step.
const f32 kVertexTime = (3.0f - std::sqrt(0.17f)) / 4.0f;

// The face is met at height 0.5, so (3 - 0.5) / 4 = 0.625. For the edge the centre is 0.3 outside,
// so the height is sqrt(0.25 - 0.09) = 0.4, the time 0.65 and the normal (0, -0.3, 0.4) / 0.5.
// "movingAway" starts out overlapping and is still no contact, and "stopsShort" ends at z = 1,
// above the reach of the radius. The lambda turns the case names into test names, so they must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, SweepSphereTriangle,
    testing::Values(
        SweepCase{"face", {1, 1, 3}, {0, 0, -4}, 0.5f, 1.0f, true, 0.625f, {1, 1, 0}, {0, 0, 1}},
        SweepCase{"faceBeyondLimit", {1, 1, 3}, {0, 0, -4}, 0.5f, 0.5f, false, 0, {}, {}},
        SweepCase{"edge", {2, -0.3f, 3}, {0, 0, -4}, 0.5f, 1.0f, true, 0.65f, {2, 0, 0}, {0, -0.6f, 0.8f}},
        SweepCase{"vertex",
                  {-0.2f, -0.2f, 3},
                  {0, 0, -4},
                  0.5f,
                  1.0f,
                  true,
                  kVertexTime,
                  {0, 0, 0},
                  vec3Normalized({-0.2f, -0.2f, std::sqrt(0.17f)})},
        SweepCase{"miss", {5, 5, 3}, {0, 0, -4}, 0.5f, 1.0f, false, 0, {}, {}},
        SweepCase{"movingAway", {1, 1, 0.3f}, {0, 0, 1}, 0.5f, 1.0f, false, 0, {}, {}},
        SweepCase{"fromBehind", {1, 1, -3}, {0, 0, 4}, 0.5f, 1.0f, false, 0, {}, {}},
        SweepCase{"pointRay", {1, 1, 3}, {0, 0, -4}, 0.0f, 1.0f, true, 0.75f, {1, 1, 0}, {0, 0, 1}},
        SweepCase{"stopsShort", {1, 1, 3}, {0, 0, -2}, 0.5f, 1.0f, false, 0, {}, {}}),
    [](const testing::TestParamInfo<SweepCase>& info) { return std::string(info.param.name); });

TEST(SweepSphereTriangleStart, OverlapReportsDepthAtTimeZero)
{
    SweepContact c;
    ASSERT_TRUE(sweepSphereTriangle(kFlat, {1, 1, 0.3f}, {0, 0, -1}, 0.5f, 1.0f, c));
    EXPECT_EQ(c.time, 0.0f);
    // The centre is 0.3 above the face with radius 0.5, leaving 0.2 of overlap.
    EXPECT_NEAR(c.depth, 0.2f, 1e-5f);
    EXPECT_TRUE(vecNear(c.point, {1, 1, 0}, 1e-6f));
    EXPECT_TRUE(vecNear(c.normal, {0, 0, 1}, 1e-6f));
}

TEST(SweepSphereTriangleStart, AgainstTimeSteppedDistance)
{
    Draws draws(95);
    int hits = 0, checked = 0;
    for (int i = 0; i < 600; ++i) {
        const Triangle tri = randomTriangle(draws);
        const Vec3 n = vec3Normalized(vec3Cross(tri.v[1] - tri.v[0], tri.v[2] - tri.v[0]));
        const f32 r = draws.uniform(0.1f, 1.0f);
        const Vec3 centroid = (tri.v[0] + tri.v[1] + tri.v[2]) * (1.0f / 3.0f);
        const Vec3 z = centroid + draws.vec(-2.0f, 2.0f) + n * (r + draws.uniform(0.2f, 2.0f));
        Vec3 v = draws.vec(-3.0f, 3.0f) - n * draws.uniform(0.5f, 4.0f);
        // Keeps only spheres that start clear of the front side and move toward it. The random
        // offset in z can undo the push along n, so this has to be checked afterwards.
        if (vec3Dot(v, n) >= -0.05f || vec3Dot(z - tri.v[0], n) < r + 0.05f ||
            triangleDistance(tri.v, d3(z)) < r + 0.05)
            continue;
        // The first time the distance drops below r, by stepping and then bisection.
        constexpr int kSteps = 2000;
        // first stays at -1 when no step comes closer than r, and that is what a miss looks like
        // below.
        double closest = 1e30, first = -1.0;
        for (int s = 0; s <= kSteps; ++s) {
            const double t = double(s) / kSteps;
            const double dist = triangleDistance(tri.v, d3(z) + d3(v) * t);
            closest = std::min(closest, dist);
            if (first < 0 && dist < r) {
                // s is at least 1 here, because the filter above leaves the distance at s = 0
                // greater than r. Each halving keeps lo outside and hi inside contact.
                double lo = double(s - 1) / kSteps, hi = t;
                for (int b = 0; b < 40; ++b) {
                    const double mid = (lo + hi) / 2;
                    (triangleDistance(tri.v, d3(z) + d3(v) * mid) < r ? hi : lo) = mid;
                }
                first = hi;
            }
        }
        if (std::fabs(closest - r) < 2e-3 || std::fabs(first - 1.0) < 1e-3)
            continue; // grazing or touching at the very end: too close to call in floats
        ++checked;
        SweepContact c;
        const bool hit = sweepSphereTriangle(tri.v, z, v, r, 1.0f, c);
        ASSERT_EQ(hit, first >= 0.0) << i;
        if (hit) {
            ++hits;
            ASSERT_NEAR(c.time, first, 1e-3) << i;
            const D3 centre = d3(z) + d3(v) * double(c.time);
            // Besides the time, the contact point must be one radius from the moved centre and on
            // the triangle, and the normal must oppose the motion.
            ASSERT_NEAR(length(centre - d3(c.point)), r, 2e-3) << i;
            ASSERT_NEAR(triangleDistance(tri.v, d3(c.point)), 0.0, 1e-3) << i;
            ASSERT_LT(vec3Dot(c.normal, v), 0.0f) << i;
        }
    }
    EXPECT_GT(checked, 200);
    EXPECT_GT(hits, 50);
}

} // namespace
