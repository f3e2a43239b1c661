/*
 * Solves each test as a quadratic in time or a small linear system, and reduces moving pairs to
 * one relative motion. The sphere-triangle sweep combines the others: it tries an overlap at the
 * start, then the face, then the vertices and edges, which share one shrinking time limit. Many
 * comparisons are written negated so that a NaN counts as a miss. Outputs are written once a hit
 * is certain, which callers rely on when they pass their own result through.
 */
#include "core/Intersect.h"

#include <cmath>

namespace {

constexpr f32 kMinDirectionSq = 1e-6f;   // 2 (D · D) below this: no ray
constexpr f32 kMinDeterminant = 1e-6f;   // the triangle test's parallel and back-face floor
constexpr f32 kMinSegmentLength = 1e-5f; // sphereSegmentHit's floor under |delta|
constexpr f32 kCoincidentSq = 1e-5f;     // centres this close get the up normal
constexpr f32 kContactSlack = 1e-6f;     // sweepSphereTriangle's margin on the radius

// The regions of the closest-point search come in mirror pairs: swapping s with t, a with c and
// d with e turns the edge V0-V1 into the edge V0-V2. Each helper is written for one side and
// called with the arguments swapped for the other.

// The nearest point of the edge from V0 along the first weight u (the other weight w is 0).
void onEdgeFromV0(f32& u, f32& w, f32 uu, f32 ud)
{
    w = 0.0f;
    // Minimises uu u² + 2 ud u over 0..1. With uu = 4, ud = -1 gives 0.25, while ud = -6 would
    // give 1.5 and is clamped to 1.
    u = ud >= 0.0f ? 0.0f : (-ud >= uu ? 1.0f : -ud / uu);
}

// Beyond the far edge next to the corner where w = 1: along the far edge, or down the edge w.
void nearCorner(f32& u, f32& w, f32 uu, f32 uw, f32 ww, f32 ud, f32 wd)
{
    const f32 t0 = uw + ud;
    const f32 t1 = ww + wd;
    // t0 and t1 are half the slopes of the squared distance along u and w at the corner. When t1
    // is larger, moving from the corner along the far edge brings the point closer.
    if (t1 > t0) {
        const f32 numer = t1 - t0;
        const f32 denom = uu - 2.0f * uw + ww;
        u = numer >= denom ? 1.0f : numer / denom;
        w = 1.0f - u;
    } else {
        u = 0.0f;
        // At t1 <= 0 the distance still falls, or is level, at w = 1, so the corner is nearest; at
        // wd >= 0 it already rises from V0.
        w = t1 <= 0.0f ? 1.0f : (wd >= 0.0f ? 0.0f : -wd / ww);
    }
}

// The closest point's (s, t) by the region of (s, t) that the unconstrained minimum falls in.
void closestOnTriangle(f32& s, f32& t, f32 a, f32 b, f32 c, f32 d, f32 e, f32 det)
{
    const bool sNeg = std::signbit(s);
    const bool tNeg = std::signbit(t);
    // A sum equal to det counts as beyond, so the division by det below is reached only when det
    // is above zero. A degenerate triangle with s, t and det all 0 therefore goes to the edge
    // code.
    const bool beyond = !std::signbit(s + t - det);
    if (!sNeg && !tNeg && !beyond) {
        s /= det;
        t /= det;
    } else if (!sNeg && !tNeg) {
        // Minimises along the edge V1-V2, where s + t = 1; numer <= 0 means the nearest point is
        // V2, and denom is that edge's squared length.
        const f32 numer = c + e - b - d;
        if (numer <= 0.0f) {
            s = 0.0f;
            t = 1.0f;
        } else {
            const f32 denom = a - 2.0f * b + c;
            s = numer >= denom ? 1.0f : numer / denom;
            t = 1.0f - s;
        }
    } else if (sNeg && beyond) {
        nearCorner(s, t, a, b, c, d, e);
    } else if (sNeg && !tNeg) {
        onEdgeFromV0(t, s, c, e);
    } else if (!sNeg && !beyond) {
        onEdgeFromV0(s, t, a, d);
    } else if (!sNeg) {
        nearCorner(t, s, c, b, a, e, d);
    } else if (d < 0.0f) {
        // Here the minimum lies past the corner V0. A negative d means that going toward V1 gets
        // closer; otherwise the nearest point is on the edge V0-V2 or is V0 itself.
        onEdgeFromV0(s, t, a, d);
    } else {
        onEdgeFromV0(t, s, c, e);
    }
}

// The earlier root of a t² + 2 b t + c = 0 given its discriminant, in the form that does not
// cancel for the sign of b.
f32 earlierRoot(f32 a, f32 b, f32 c, f32 disc)
{
    // For a = 1, b = -3, c = 5 the discriminant is 4 and the result 5 / (2 + 3) = 1, the smaller
    // of the roots 1 and 5. The direct form would subtract nearly equal numbers when c is small.
    return b >= 0.0f ? (-b - std::sqrt(disc)) / a : c / (std::sqrt(disc) - b);
}

// The earliest vertex or edge contact so far. The sweeps below replace it only when they find a
// time under the limit, which they lower to match; point lies on the triangle, not at the sphere's
// centre.
struct FeatureHit {
    bool found = false;
    f32 time = 0.0f;
    Vec3 point{};
    Vec3 normal{};
};

// Swaps the roles: the vertex becomes a sphere of radius r and the moving centre a ray from z
// along v.
void sweepVertex(FeatureHit& hit, f32& limit, const Vec3& vertex, const Vec3& z, const Vec3& v, f32 r)
{
    const Vec3 w = z - vertex;
    const f32 a = vec3Dot(v, v);
    const f32 b = vec3Dot(w, v);
    const f32 c = vec3Dot(w, w) - r * r;
    const f32 disc = b * b - a * c;
    // A path that only grazes gives 0 and is no contact. A zero v also gives 0 and leaves here,
    // before anything is divided by a.
    if (!(disc > 0.0f))
        return;
    const f32 t = earlierRoot(a, b, c, disc);
    // The strict comparison keeps the feature found first when two are met at the same time.
    if (!(t >= 0.0f && t < limit))
        return;
    limit = t;
    hit = {true, t, vertex, vec3Normalized(w + v * t)};
}

// Meets the centre's path with an endless cylinder of radius r round the edge, then keeps only
// contacts between the edge's ends. The whole equation is multiplied by ee, which saves dividing
// by the edge's squared length until a root is accepted.
void sweepEdge(FeatureHit& hit, f32& limit, const Vec3& start, const Vec3& edge, const Vec3& z, const Vec3& v,
               f32 r)
{
    const Vec3 w = z - start;
    const f32 ee = vec3Dot(edge, edge);
    const f32 ev = vec3Dot(edge, v);
    const f32 ew = vec3Dot(edge, w);
    const f32 a = ee * vec3Dot(v, v) - ev * ev;
    // Zero when the motion runs along the edge or the edge has no length; the vertex sweeps cover
    // the ends.
    if (a == 0.0f)
        return;
    const f32 b = 2.0f * ee * vec3Dot(w, v) - 2.0f * ew * ev;
    const f32 cq = ee * (vec3Dot(w, w) - r * r) - ew * ew;
    const f32 disc = b * b - 4.0f * a * cq;
    if (!(disc > 0.0f))
        return;
    // The earlier root of a t² + b t + cq = 0, in the halved form.
    const f32 t = earlierRoot(a, b * 0.5f, cq, disc * 0.25f);
    if (!(t >= 0.0f && t < limit))
        return;
    const f32 u = (t * ev + ew) / ee;
    // Both ends are left out because the vertex sweeps handle them.
    if (!(u > 0.0f && u < 1.0f))
        return;
    limit = t;
    hit = {true, t, start + edge * u, vec3Normalized(w + v * t - edge * u)};
}

} // namespace

bool raySphereIntersect(const Vec3& o, const Vec3& d, const Vec3& centre, f32 r, f32* t)
{
    const f32 a2 = 2.0f * vec3Dot(d, d);
    if (a2 < kMinDirectionSq)
        return false;
    const Vec3 w = o - centre;
    const f32 b = 2.0f * vec3Dot(w, d);
    // Since a2 is already twice D · D, the usual b² - 4ac turns into b² - 2 a2 c.
    const f32 disc = b * b - 2.0f * a2 * (vec3Dot(w, w) - r * r);
    if (disc < 0.0f)
        return false;
    if (t) {
        const f32 root = std::sqrt(disc);
        t[0] = (-b - root) / a2;
        t[1] = (root - b) / a2;
    }
    return true;
}

bool rayHitsSphere(const Vec3& o, const Vec3& d, const Vec3& centre, f32 r, f32* t)
{
    f32 both[2];
    if (!raySphereIntersect(o, d, centre, r, both))
        return false;
    // A negative first crossing means that the origin is inside or the sphere lies behind; in the
    // second case the other crossing is negative too and is refused next.
    const f32 hit = both[0] >= 0.0f ? both[0] : both[1];
    if (!(hit >= 0.0f))
        return false;
    if (t)
        *t = hit;
    return true;
}

bool sphereSegmentHit(const Vec3& origin, const Vec3& delta, const Vec3& centre, f32 r)
{
    const f32 length = vec3Length(delta);
    // Scaling to unit length makes t a distance that can be compared with length. From inside the
    // sphere t is the exit, so a segment that also ends inside answers false.
    const f32 k = 1.0f / (length > kMinSegmentLength ? length : kMinSegmentLength);
    f32 t;
    return rayHitsSphere(origin, delta * k, centre, r, &t) && t < length;
}

bool rayInfiniteCylinder(const Vec3& k, const Vec3& a, const Vec3& o, const Vec3& d, f32 r, f32* t, f32* h)
{
    // Dividing by the squared length makes a dot product with ah count in units of a: for a = (0,
    // 0, 4), a point 2 up the axis gets 0.5.
    const Vec3 ah = a * (1.0f / vec3Dot(a, a));
    const Vec3 w = o - k;
    const Vec3 wp = w - ah * vec3Dot(w, a);
    const Vec3 dp = d - ah * vec3Dot(d, a);
    const f32 qa = vec3Dot(dp, dp);
    const f32 qb = vec3Dot(wp, dp);
    const f32 disc = qb * qb - qa * (vec3Dot(wp, wp) - r * r);
    if (disc < 0.0f || qa == 0.0f)
        return false;
    const f32 root = std::sqrt(disc);
    const f32 t1 = (-qb - root) / qa;
    const f32 t2 = (root - qb) / qa;
    if (t) {
        t[0] = t1;
        t[1] = t2;
    }
    if (h) {
        h[0] = vec3Dot(w + d * t1, ah);
        h[1] = vec3Dot(w + d * t2, ah);
    }
    return true;
}

bool rayCylinderBody(const Vec3& k, const Vec3& a, const Vec3& o, const Vec3& d, f32 r, f32* t, f32* h)
{
    f32 ts[2];
    f32 hs[2];
    if (!rayInfiniteCylinder(k, a, o, d, r, ts, hs))
        return false;
    // Only an entry through the curved side counts; a ray that starts inside, or first crosses the
    // cylinder beyond either end, answers false.
    if (!(ts[0] >= 0.0f && hs[0] >= 0.0f && hs[0] <= 1.0f))
        return false;
    if (t)
        *t = ts[0];
    if (h)
        *h = hs[0];
    return true;
}

bool rayTriangleIntersect(const Vec3 triangle[3], const Vec3& o, const Vec3& d, f32* t, f32 uv[2])
{
    const Vec3 e1 = triangle[1] - triangle[0];
    const Vec3 e2 = triangle[2] - triangle[0];
    const Vec3 p = vec3Cross(d, e2);
    // Equals minus the dot product of d and the unnormalised front normal, so it is positive only
    // for rays going against the front. It grows with the length of d and the triangle's size, and
    // so does the margin over the floor.
    const f32 det = vec3Dot(e1, p);
    if (!(det > kMinDeterminant))
        return false;
    const Vec3 tv = o - triangle[0];
    const f32 u = vec3Dot(tv, p);
    // u and v are still multiplied by det here, so they are compared with det and the division is
    // left for real hits.
    if (u < 0.0f || u > det)
        return false;
    const Vec3 q = vec3Cross(tv, e1);
    const f32 v = vec3Dot(d, q);
    if (v < 0.0f || u + v > det)
        return false;
    const f32 inv = 1.0f / det;
    if (t)
        *t = vec3Dot(e2, q) * inv;
    if (uv) {
        uv[0] = u * inv;
        uv[1] = v * inv;
    }
    return true;
}

f32 pointTriangleDistanceSq(const Vec3 triangle[3], const Vec3& p, f32 st[2])
{
    const Vec3 e0 = triangle[1] - triangle[0];
    const Vec3 e1 = triangle[2] - triangle[0];
    const Vec3 dv = triangle[0] - p;
    const f32 a = vec3Dot(e0, e0);
    const f32 b = vec3Dot(e0, e1);
    const f32 c = vec3Dot(e1, e1);
    const f32 d = vec3Dot(e0, dv);
    const f32 e = vec3Dot(e1, dv);
    const f32 f = vec3Dot(dv, dv);
    // Never negative in exact arithmetic; the absolute value absorbs rounding on thin triangles.
    const f32 det = std::fabs(a * c - b * b);
    f32 s = b * e - c * d;
    f32 t = b * d - a * e;
    closestOnTriangle(s, t, a, b, c, d, e, det);
    if (st) {
        st[0] = s;
        st[1] = t;
    }
    // Rounding could take a distance near zero below it, and sweepSphereTriangle takes the square
    // root.
    return std::fabs(s * (a * s + b * t + 2.0f * d) + t * (b * s + c * t + 2.0f * e) + f);
}

bool movingSpheresTouch(const Vec3& a0, const Vec3& a1, const Vec3& b0, const Vec3& b1, f32 radiusA,
                        f32 radiusB)
{
    const Vec3 v = (b1 - b0) - (a1 - a0);
    const Vec3 p = b0 - a0;
    const f32 r = radiusA + radiusB;
    const f32 vv = vec3Dot(v, v);
    const f32 pp = vec3Dot(p, p);
    if (vv == 0.0f)
        return pp < r * r;
    const f32 b = vec3Dot(v, p);
    const f32 disc = b * b - vv * (pp - r * r);
    if (disc <= 0.0f)
        return false;
    const f32 root = std::sqrt(disc);
    // The roots bound the time the spheres overlap, which must meet [0, 1]. With p = (10, 0, 0), v
    // = (-10, 0, 0) and r = 2 they are 0.8 and 1.2, so the spheres touch.
    if ((-b - root) / vv > 1.0f)
        return false;
    if ((root - b) / vv < 0.0f)
        return false;
    return true;
}

bool sweepSphereSphere(const Vec3& a0, const Vec3& a1, const Vec3& b0, const Vec3& b1, f32 radiusA,
                       f32 radiusB, SweepContact& contact)
{
    const Vec3 v = (a1 - a0) - (b1 - b0);
    const Vec3 p = a0 - b0;
    const f32 r = radiusA + radiusB;
    const f32 vv = vec3Dot(v, v);
    const f32 b = vec3Dot(p, v);
    const f32 pp = vec3Dot(p, p);
    // Overlapping spheres that are moving apart skip this block, and their earlier root is then
    // negative, so they report no contact.
    if (pp < r * r && b <= 0.0f) {
        contact.normal = pp <= kCoincidentSq ? Vec3{0.0f, 0.0f, 1.0f} : vec3Normalized(p);
        // Divides the line between the centres in the ratio of the radii.
        contact.point = a0 + (b0 - a0) * (radiusA / r);
        contact.time = 0.0f;
        contact.depth = r - std::sqrt(pp);
        return true;
    }
    const f32 disc = b * b - (pp - r * r) * vv;
    if (!(disc > 0.0f))
        return false;
    const f32 t = (-b - std::sqrt(disc)) / vv;
    if (!(t >= 0.0f && t < 1.0f))
        return false;
    const Vec3 at = a0 + (a1 - a0) * t;
    const Vec3 bt = b0 + (b1 - b0) * t;
    contact.normal = vec3Normalized(at - bt);
    contact.point = at + (bt - at) * (radiusA / r);
    contact.time = t;
    contact.depth = 0.0f;
    return true;
}

bool sweepSphereTriangle(const Vec3 triangle[3], const Vec3& z, const Vec3& v, f32 r, f32 timeLimit,
                         SweepContact& contact)
{
    const Vec3& v0 = triangle[0];
    const Vec3 n = vec3Normalized(vec3Cross(triangle[1] - v0, triangle[2] - triangle[1]));
    // Goes on only if the centre ends less than r in front of the plane and the motion runs
    // against the normal.
    if (!(vec3Dot(z + v - v0, n) < r && vec3Dot(v, n) < 0.0f))
        return false;
    f32 limit = timeLimit;
    f32 t;
    if (r == 0.0f) {
        if (limit == 0.0f || !rayTriangleIntersect(triangle, z, v, &t, nullptr) || !(t >= 0.0f && t < limit))
            return false;
        contact = {z + v * t, n, t, 0.0f};
        return true;
    }
    const f32 re = r + kContactSlack;
    if (vec3Dot(z - v0, n) < re) {
        f32 st[2];
        const f32 distSq = pointTriangleDistanceSq(triangle, z, st);
        if (distSq < re * re) {
            const Vec3 q = v0 + (triangle[1] - v0) * st[0] + (triangle[2] - v0) * st[1];
            const Vec3 w = z - q;
            // Already leaving the nearest point, so the touch is not reported and the sphere can
            // separate.
            if (vec3Dot(w, v) > 0.0f)
                return false;
            const f32 depth = re - std::sqrt(distSq);
            // A centre lying on the triangle has no direction to the nearest point, so the face
            // normal stands in.
            contact = {q, vec3Dot(w, w) <= 0.0f ? n : vec3Normalized(w), 0.0f, depth > 0.0f ? depth : 0.0f};
            return true;
        }
    }
    // This is the sphere's point nearest the plane. If it lands inside the triangle, no edge or
    // vertex can be met sooner, so the search ends there.
    const Vec3 face = z - n * r;
    if (limit != 0.0f && rayTriangleIntersect(triangle, face, v, &t, nullptr) && t >= 0.0f && t < limit) {
        contact = {face + v * t, n, t, 0.0f};
        return true;
    }
    FeatureHit hit;
    for (int i = 0; i < 3; ++i)
        sweepVertex(hit, limit, triangle[i], z, v, r);
    // Edges V0 to V2, V1 to V0 and V2 to V1.
    for (int i = 0; i < 3; ++i) {
        const Vec3& start = triangle[i];
        sweepEdge(hit, limit, start, triangle[(i + 2) % 3] - start, z, v, r);
    }
    if (!hit.found || vec3Dot(hit.normal, v) >= 0.0f)
        return false;
    contact = {hit.point, hit.normal, hit.time, 0.0f};
    return true;
}
