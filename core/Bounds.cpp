/*
 * Answers overlap, containment and distance questions for bounding volumes, and also builds,
 * transforms and samples them. Several queries are reduced to a simpler one: a float box tested
 * against an oriented box is first turned into an oriented box by obbFromAabb and handed to
 * obbOverlap, and the pair tests against a segment or an oriented box widen each 16-bit child to
 * floats and reuse the float tests. The separating-axis tests return false at the first axis that
 * shows a gap, with the box axes tried before the cross products. Only the random points depend on
 * state outside their arguments.
 */
#include "core/Bounds.h"

#include "core/Random.h"

#include <algorithm>
#include <cmath>

namespace {

// The single-precision epsilon, added to the segment's extents for the cross-product axes.
constexpr f32 kFloatEpsilon = 1.1920929e-07f;
// Any |R(i, j)| above this makes two box axes parallel enough that their cross products say nothing.
constexpr f32 kParallelCosine = 0.99999899f;

Vec3 vmin(const Vec3& a, const Vec3& b)
{
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}
Vec3 vmax(const Vec3& a, const Vec3& b)
{
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}
Vec3 vabs(const Vec3& v)
{
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

// The integers are converted without scaling, so whatever is tested against a child box must
// already be in the same integer units. A float holds every s16 exactly.
Aabb childBox(const QBoxPair& pair, int child)
{
    const s16* lo = child == 0 ? pair.min0 : pair.min1;
    const s16* hi = child == 0 ? pair.max0 : pair.max1;
    return {{f32(lo[0]), f32(lo[1]), f32(lo[2])}, {f32(hi[0]), f32(hi[1]), f32(hi[2])}};
}

} // namespace

// aabbCorner and obbCorner both read this table, so an index names the same corner of a box and of
// the oriented box obbFromAabb makes from it.
const f32 boxCornerSigns[8][3] = {
    {-1.0f, -1.0f, -1.0f}, {1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, -1.0f}, {-1.0f, 1.0f, -1.0f},
    {-1.0f, -1.0f, 1.0f},  {1.0f, -1.0f, 1.0f},  {1.0f, 1.0f, 1.0f},  {-1.0f, 1.0f, 1.0f},
};

void aabbUnion(Aabb& out, const Aabb& a, const Aabb& b)
{
    const Aabb r = {vmin(a.min, b.min), vmax(a.max, b.max)};
    out = r;
}

void aabbExtend(Aabb& box, const Vec3& p)
{
    // The box goes first on purpose: std::min and std::max return their first argument when the
    // comparison is false, so a NaN coordinate in p leaves that side of the box as it was.
    box.max = vmax(box.max, p);
    box.min = vmin(box.min, p);
}

void aabbScale(Aabb& box, f32 k)
{
    // The corners are not exchanged, so a negative k leaves min above max.
    box.min = box.min * k;
    box.max = box.max * k;
}

void aabbClosestPoint(Vec3& out, const Aabb& box, const Vec3& p)
{
    for (int i = 0; i < 3; ++i) {
        f32 v = p[i];
        if (v < box.min[i])
            v = box.min[i];
        // This second test sees the value already raised to min, which is why an inverted axis
        // ends at max: with min 5, max 2 and p 3, v becomes 5 and then 2.
        if (v > box.max[i])
            v = box.max[i];
        out[i] = v;
    }
}

f32 aabbDistance(const Aabb& box, const Vec3& p)
{
    Vec3 q;
    aabbClosestPoint(q, box, p);
    return vec3Length(p - q);
}

bool aabbOverlap(const Aabb& a, const Aabb& b)
{
    for (int i = 0; i < 3; ++i)
        if (!(b.min[i] <= a.max[i] && a.min[i] <= b.max[i]))
            return false;
    return true;
}

bool aabbContainsBox(const Aabb& a, const Aabb& b)
{
    // Written as a negated pass, the condition also rejects NaN; direct < and > failure tests
    // would let it through.
    for (int i = 0; i < 3; ++i)
        if (!(a.min[i] >= b.min[i] && a.max[i] <= b.max[i]))
            return false;
    return true;
}

bool aabbContains(const Vec3& p, const Aabb& box)
{
    for (int i = 0; i < 3; ++i)
        if (!(box.min[i] <= p[i] && p[i] <= box.max[i]))
            return false;
    return true;
}

void aabbCorner(Vec3& out, int corner, const Aabb& box)
{
    if (corner < 0 || corner > 7) {
        out = (box.min + box.max) * 0.5f;
        return;
    }
    for (int i = 0; i < 3; ++i)
        out[i] = boxCornerSigns[corner][i] < 0.0f ? box.min[i] : box.max[i];
}

void aabbTransform(Aabb& out, const Aabb& box, const Matrix44& m)
{
    // This also catches kEmptyAabb, whose extents would overflow to minus infinity in the
    // subtractions below.
    if (!(box.min.x <= box.max.x)) {
        out = kEmptyAabb;
        return;
    }
    Vec3 p0;
    transformPoint3(p0, m, box.min);
    const Vec3 ex = m.row(0) * (box.max.x - box.min.x);
    const Vec3 ey = m.row(1) * (box.max.y - box.min.y);
    const Vec3 ez = m.row(2) * (box.max.z - box.min.z);
    // The bounds grow from one corner to an edge, a face and then the solid, each step uniting
    // them with a copy shifted along the next edge. With p0 at the origin, ex (0, 2, 0), ey (-1,
    // 0, 0) and ez zero, they become y 0..2 at x 0, then x -1..0 with y 0..2. One transformed
    // point and three scaled rows thus stand in for eight transformed corners.
    Aabb r = {p0, p0};
    aabbExtend(r, p0 + ex);
    aabbUnion(r, r, {r.min + ey, r.max + ey});
    aabbUnion(r, r, {r.min + ez, r.max + ez});
    out = r;
}

void aabbRandomPoint(Vec3& out, const Aabb& box)
{
    // The draw order is part of the result: reordering these lines would hand the same random
    // sequence to different axes.
    out.z = randomRange(box.min.z, box.max.z);
    out.y = randomRange(box.min.y, box.max.y);
    out.x = randomRange(box.min.x, box.max.x);
}

bool aabbSphereClosest(Vec3* closest, const Vec3& centre, const Aabb& box, f32 radius)
{
    Vec3 q;
    aabbClosestPoint(q, box, centre);
    // Squared lengths are compared to spare a square root. On a miss, closest stays untouched.
    if (radius * radius < vec3LengthSq(centre - q))
        return false;
    if (closest)
        *closest = q;
    return true;
}

bool aabbSphereOverlap(const Sphere& sphere, const Aabb& box)
{
    // Sums the squared overshoot per axis. For a box of 0..1 on each axis and centre (2, 3, 0.5)
    // the sum is 1 + 4 + 0 = 5, so radius 2 misses (4) and radius 2.5 reaches (6.25).
    f32 dist2 = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const f32 c = sphere.centre[i];
        if (c < box.min[i])
            dist2 += (c - box.min[i]) * (c - box.min[i]);
        else if (c > box.max[i])
            dist2 += (c - box.max[i]) * (c - box.max[i]);
    }
    return sphere.radius * sphere.radius >= dist2;
}

bool aabbSegmentOverlap(const Aabb& box, const Vec3& p0, const Vec3& p1)
{
    const Vec3 c = (box.min + box.max) * 0.5f;
    const Vec3 e = box.max - c;
    const Vec3 mid = (p0 + p1) * 0.5f;
    // From here both shapes are a centre plus half extents: m joins the two centres and w is half
    // the segment. That symmetry lets one absolute comparison cover both sides of an axis.
    const Vec3 m = mid - c;
    const Vec3 w = p1 - mid;
    Vec3 ad = vabs(w);
    for (int i = 0; i < 3; ++i)
        if (std::fabs(m[i]) > e[i] + ad[i])
            return false;
    // When the segment runs along a box axis, their cross product vanishes and both sides of the
    // tests below can be almost zero. The padding keeps rounding noise from being taken for a gap
    // there.
    ad = ad + Vec3{kFloatEpsilon, kFloatEpsilon, kFloatEpsilon};
    if (std::fabs(m.y * w.z - m.z * w.y) > e.y * ad.z + e.z * ad.y)
        return false;
    if (std::fabs(m.z * w.x - m.x * w.z) > e.x * ad.z + e.z * ad.x)
        return false;
    // For a box of -1..1 and the segment (3, 0, 0) to (0, 3, 0), m is (1.5, 1.5, 0) and w is
    // (-1.5, 1.5, 0). The box axes find no gap (1.5 against 2.5), but here 4.5 exceeds about 3, so
    // the segment passes outside the edge.
    if (std::fabs(m.x * w.y - m.y * w.x) > e.x * ad.y + e.y * ad.x)
        return false;
    return true;
}

bool aabbObbOverlap(const Aabb& box, const Obb& obb)
{
    Obb boxObb;
    // max comes before min in this call; swapping them would keep the centre but negate the half
    // extents.
    obbFromAabb(boxObb, box.max, box.min);
    return obbOverlap(boxObb, obb);
}

void obbFromAabb(Obb& out, const Vec3& max, const Vec3& min)
{
    mat44FromTranslation(out.frame, (max + min) * 0.5f);
    out.halfExtents = (max - min) * 0.5f;
}

void obbFromSegment(Obb& out, const Vec3& p0, const Vec3& p1, f32 radius, f32 depth)
{
    const Vec3 along = p1 - p0;
    const Vec3 centre = p0 + along * 0.5f;
    const f32 length = vec3Length(along);
    const Vec3 y = vec3Normalized(along);
    // The reference must not be parallel to the segment, or the cross product that gives x would
    // vanish. World Z serves until the segment is steep, then world Y takes over.
    const Vec3 reference = std::fabs(y.z) > 0.9f ? Vec3{0.0f, 1.0f, 0.0f} : Vec3{0.0f, 0.0f, 1.0f};
    const Vec3 x = vec3Normalized(vec3Cross(reference, y));
    // x and y are perpendicular unit vectors, so this product already has unit length. A segment
    // along +X gives x (0, 1, 0) and z (0, 0, -1).
    const Vec3 z = vec3Cross(x, y);
    Matrix44::setRows(out.frame, {x.x, x.y, x.z, 0.0f}, {y.x, y.y, y.z, 0.0f}, {z.x, z.y, z.z, 0.0f},
                      {centre.x, centre.y, centre.z, 1.0f});
    out.halfExtents = {radius, length * 0.5f, depth == -1.0f ? radius : depth};
}

bool obbContainsPoint(const Obb& obb, const Vec3& p)
{
    const Vec3 d = p - obb.centre();
    // The dot products are distances along the axes only because the frame's axes have unit
    // length.
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(vec3Dot(d, obb.axis(i))) <= obb.halfExtents[i]))
            return false;
    return true;
}

void obbCorner(Vec3& out, int corner, const Obb& obb)
{
    // The index goes straight into the table, so it must be 0..7; the centre fallback of
    // aabbCorner does not apply here.
    const f32* s = boxCornerSigns[corner];
    const Vec3& h = obb.halfExtents;
    out = obb.centre() + obb.axis(0) * (s[0] * h.x) + obb.axis(1) * (s[1] * h.y) + obb.axis(2) * (s[2] * h.z);
}

void obbRandomPoint(Vec3& out, const Obb& obb)
{
    const Vec3& h = obb.halfExtents;
    const f32 z = randomRange(-h.z, h.z);
    const f32 y = randomRange(-h.y, h.y);
    const f32 x = randomRange(-h.x, h.x);
    out = obb.axis(0) * x + obb.axis(1) * y + obb.axis(2) * z + obb.centre();
}

bool obbOverlap(const Obb& a, const Obb& b)
{
    const Vec3 t = a.centre() - b.centre();
    const Vec3& ha = a.halfExtents;
    const Vec3& hb = b.halfExtents;
    f32 r[3][3];
    f32 abs[3][3];
    bool parallel = false;
    // r[i][j] is the cosine between axis i of a and axis j of b. Once column j is filled, axis j
    // of b can be tested at once, possibly sparing the rest of the matrix; the axes of a need
    // whole rows and wait for the next loop.
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            const f32* ai = a.frame.m[i];
            const f32* bj = b.frame.m[j];
            r[i][j] = ai[0] * bj[0] + ai[1] * bj[1] + ai[2] * bj[2] + ai[3] * bj[3];
            abs[i][j] = std::fabs(r[i][j]);
            if (abs[i][j] > kParallelCosine)
                parallel = true;
        }
        const f32 extent = ha.x * abs[0][j] + ha.y * abs[1][j] + ha.z * abs[2][j] + hb[j];
        if (std::fabs(vec3Dot(t, b.axis(j))) > extent)
            return false;
    }
    f32 ta[3];
    for (int i = 0; i < 3; ++i) {
        ta[i] = vec3Dot(t, a.axis(i));
        if (std::fabs(ta[i]) > ha[i] + hb.x * abs[i][0] + hb.y * abs[i][1] + hb.z * abs[i][2])
            return false;
    }
    // The cross product of two parallel axes is almost zero, so comparing along it would only
    // weigh rounding errors. The six face axes already tested decide the answer.
    if (parallel)
        return true;
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3;
        const int i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3;
            const int j2 = (j + 2) % 3;
            // The axis is the cross product of axis i of a and axis j of b, never built
            // explicitly: for i 0 and j 0 the distance along it is ta[2] * r[1][0] - ta[1] *
            // r[2][0]. It is not normalized, but both sides carry the same scale, so the
            // comparison holds.
            const f32 projection = ta[i2] * r[i1][j] - ta[i1] * r[i2][j];
            const f32 extent =
                ha[i1] * abs[i2][j] + ha[i2] * abs[i1][j] + hb[j1] * abs[i][j2] + hb[j2] * abs[i][j1];
            if (std::fabs(projection) > extent)
                return false;
        }
    }
    return true;
}

bool obbSegmentOverlap(const Vec3& start, const Vec3& delta, const Vec3& centre, const Vec3& halfExtents,
                       const Vec3& axisX, const Vec3& axisY, const Vec3& axisZ)
{
    // The method is that of aabbSegmentOverlap, with dot products on the given axes replacing
    // plain components. The axes must be perpendicular and of unit length.
    const Vec3 axes[3] = {axisX, axisY, axisZ};
    const Vec3 w = delta * 0.5f;
    const Vec3 m = start + w - centre;
    f32 wa[3];
    for (int i = 0; i < 3; ++i) {
        wa[i] = std::fabs(vec3Dot(w, axes[i]));
        if (std::fabs(vec3Dot(m, axes[i])) > wa[i] + halfExtents[i])
            return false;
    }
    // By the triple product, dotting this vector with a box axis measures m along the cross
    // product of that axis and w, so one cross product serves all three tests.
    const Vec3 c = vec3Cross(w, m);
    const Vec3& h = halfExtents;
    if (std::fabs(vec3Dot(c, axisX)) > h.y * wa[2] + h.z * wa[1])
        return false;
    if (std::fabs(vec3Dot(c, axisY)) > h.z * wa[0] + h.x * wa[2])
        return false;
    if (std::fabs(vec3Dot(c, axisZ)) > h.y * wa[0] + h.x * wa[1])
        return false;
    return true;
}

bool obbSphereContact(const Vec3& sphereCentre, f32 radius, const Vec3& boxCentre, const Vec3& halfExtents,
                      const Vec3& axisX, const Vec3& axisY, const Vec3& axisZ, Vec3* contact, f32* depth)
{
    const Vec3 d = sphereCentre - boxCentre;
    const f32 dist = vec3Length(d);
    // Coincident centres give no direction to measure along, and the division below would be by
    // zero.
    if (dist == 0.0f)
        return true;
    const Vec3 n = d * (1.0f / dist);
    // Half the box's width as projected on n. A positive gap proves the shapes apart, while a true
    // answer can also come from a sphere that passes close to the box without touching it.
    const f32 extent = halfExtents.x * std::fabs(vec3Dot(n, axisX)) +
                       halfExtents.y * std::fabs(vec3Dot(n, axisY)) +
                       halfExtents.z * std::fabs(vec3Dot(n, axisZ));
    const f32 gap = dist - (extent + radius);
    if (gap > 0.0f)
        return false;
    if (depth)
        *depth = -gap;
    if (contact)
        *contact = boxCentre + n * (extent - gap * 0.5f);
    return true;
}

// The fourth coordinate of box plays no part.
int qboxPairOverlap(const QBox4& box, const QBoxPair& pair)
{
    const s16* mins[2] = {pair.min0, pair.min1};
    const s16* maxs[2] = {pair.max0, pair.max1};
    int bits = 0;
    for (int child = 0; child < 2; ++child) {
        bool overlap = true;
        for (int i = 0; i < 3; ++i)
            overlap = overlap && box.min[i] < maxs[child][i] && mins[child][i] < box.max[i];
        bits |= overlap ? 1 << child : 0;
    }
    return bits;
}

int qboxPairContainsPoint(const s16 point[3], const QBoxPair& pair)
{
    const s16* mins[2] = {pair.min0, pair.min1};
    const s16* maxs[2] = {pair.max0, pair.max1};
    int bits = 0;
    for (int child = 0; child < 2; ++child) {
        bool inside = true;
        for (int i = 0; i < 3; ++i)
            inside = inside && mins[child][i] <= point[i] && point[i] <= maxs[child][i];
        bits |= inside ? 1 << child : 0;
    }
    return bits;
}

int qboxPairSegmentOverlap(const QBoxPair& pair, const Vec3& p0, const Vec3& p1)
{
    int bits = 0;
    for (int child = 0; child < 2; ++child)
        bits |= aabbSegmentOverlap(childBox(pair, child), p0, p1) ? 1 << child : 0;
    return bits;
}

int qboxPairObbOverlap(const QBoxPair& pair, const Obb& obb)
{
    int bits = 0;
    for (int child = 0; child < 2; ++child)
        bits |= aabbObbOverlap(childBox(pair, child), obb) ? 1 << child : 0;
    return bits;
}

// If a.max.x is 3 and b.min.x is 4, bit 0 is set; if b.max.z is also below a.min.z, bit 6 joins it
// and the result is 65. Touching sets no bit.
int qbox4Separation(const QBox4& a, const QBox4& b)
{
    int bits = 0;
    for (int i = 0; i < 4; ++i) {
        bits |= a.max[i] < b.min[i] ? 1 << i : 0;
        bits |= b.max[i] < a.min[i] ? 1 << (i + 4) : 0;
    }
    return bits;
}

// Two points whose codes share a bit lie beyond the same side of the box, so the segment between
// them misses it.
int qbox4Outcode(const s16 p[4], const QBox4& box)
{
    int bits = 0;
    for (int i = 0; i < 4; ++i) {
        bits |= p[i] < box.min[i] ? 1 << i : 0;
        bits |= p[i] > box.max[i] ? 1 << (i + 4) : 0;
    }
    return bits;
}
