/*
 * Settles box tests by evaluating one corner per plane, and solves the plane equation for segments
 * and for pairs of planes. The signs of the normal pick the corner furthest along it or furthest
 * against it, and planeValue of that corner answers for the whole box. The set tests stop at the
 * first plane that fails, so a set with count 0 passes any box.
 */
#include "core/Plane.h"

namespace {

// The plane's float epsilon: below it two normals count as parallel.
constexpr f32 kParallelDeterminant = 1.1920929e-7f;

// The corner of box with the greatest plane value.
Vec3 positiveCorner(const Vec3& n, const Aabb& box)
{
    // Normal (1, -1, 0) and a box from (0, 0, 0) to (2, 3, 4) give (2, 0, 4); a zero component
    // adds nothing to the value, so either side would do there.
    Vec3 c;
    for (int i = 0; i < 3; ++i)
        c[i] = n[i] >= 0.0f ? box.max[i] : box.min[i];
    return c;
}

// The corner of box with the least plane value.
Vec3 negativeCorner(const Vec3& n, const Aabb& box)
{
    Vec3 c;
    for (int i = 0; i < 3; ++i)
        c[i] = n[i] > 0.0f ? box.min[i] : box.max[i];
    return c;
}

} // namespace

void PlaneSet::assign(const PlaneSet& other)
{
    *this = other;
}

bool PlaneSet::overlapsBox(const Aabb& box) const
{
    for (int i = 0; i < count; ++i)
        if (planeValue(planes[i], positiveCorner(planes[i].normal, box)) < 0.0f)
            return false;
    return true;
}

bool PlaneSet::containsBox(const Aabb& box) const
{
    for (int i = 0; i < count; ++i)
        if (planeValue(planes[i], negativeCorner(planes[i].normal, box)) < 0.0f)
            return false;
    return true;
}

f32 planeSegmentParam(const Plane& plane, const Vec3& a, const Vec3& b)
{
    // Solves n · (a + t (b - a)) + d = 0 for t. With normal (0, 1, 0), d = -2 and heights 0 and 8,
    // t is 2 / 8 = 0.25. It is not clamped: a crossing beyond either end gives t below 0 or above
    // 1.
    const f32 na = vec3Dot(plane.normal, a);
    return (-plane.d - na) / (vec3Dot(plane.normal, b) - na);
}

Vec3 planeSegmentPoint(const Plane& plane, const Vec3& a, const Vec3& b)
{
    return a + (b - a) * planeSegmentParam(plane, a, b);
}

bool planeIntersectPlane(const Plane& p, const Plane& q, Vec3& point, Vec3& direction)
{
    const f32 a = vec3Dot(p.normal, p.normal);
    const f32 b = vec3Dot(q.normal, q.normal);
    const f32 c = vec3Dot(p.normal, q.normal);
    // The squared length of the normals' cross product, which for unit normals is the squared sine
    // of their angle. The negated test below also turns away NaN.
    const f32 det = a * b - c * c;
    if (!(det > kParallelDeterminant))
        return false;
    // The point is built from the two normals alone, so it is square to the line and hence nearest
    // the origin. Planes x = 2 and y = 3 (d of -2 and -3) give kp = 2, kq = 3.
    const f32 kp = (c * q.d - b * p.d) / det;
    const f32 kq = (c * p.d - a * q.d) / det;
    point = p.normal * kp + q.normal * kq;
    direction = vec3Cross(p.normal, q.normal);
    return true;
}

Vec3 planeClampPointToFront(const Plane& plane, const Vec3& point)
{
    // The step back along the normal lands on the plane only when the normal has unit length.
    const f32 value = planeValue(plane, point);
    return value >= 0.0f ? point : point - plane.normal * value;
}

Plane planeFromPoints(const Vec3& p0, const Vec3& p1, const Vec3& p2)
{
    const Vec3 n = vec3Normalized(vec3Cross(p1 - p0, p2 - p0));
    return {n, -vec3Dot(n, p0)};
}

f32 planeClassifyBox(const Plane& plane, const Aabb& box)
{
    if (planeValue(plane, positiveCorner(plane.normal, box)) < 0.0f)
        return -1.0f;
    if (planeValue(plane, negativeCorner(plane.normal, box)) > 0.0f)
        return 1.0f;
    return 0.0f;
}

f32 planeBoxMinDistance(const Plane& plane, const Aabb& box)
{
    return planeValue(plane, negativeCorner(plane.normal, box));
}
