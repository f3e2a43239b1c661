// Planes for culling and clipping, and the inward-facing plane sets (a view frustum, possibly
// narrowed by portals) that boxes are tested against.
#pragma once

#include "core/Bounds.h"

// The value of p is normal · p + d: 0 on the plane, positive on the front (inner) side. Normals
// are unit length wherever the value is used as a distance.
struct Plane {
    Vec3 normal;
    f32 d;
};

constexpr int kPlaneSetCapacity = 16;

// A point is inside when its value is at least 0 for every plane in use.
struct PlaneSet {
    Plane planes[kPlaneSetCapacity];
    s32 count; // planes in use, 0..16

    void assign(const PlaneSet& other); // all sixteen slots and the count
    // Conservative: false only when the box lies wholly behind one plane, so a box just outside
    // a corner of the frustum can pass.
    bool overlapsBox(const Aabb& box) const;
    bool containsBox(const Aabb& box) const; // wholly inside every plane
};

inline f32 planeValue(const Plane& plane, const Vec3& p)
{
    return vec3Dot(plane.normal, p) + plane.d;
}

// Where A + t (B - A) crosses the plane; no test for a segment parallel to it.
f32 planeSegmentParam(const Plane& plane, const Vec3& a, const Vec3& b);
Vec3 planeSegmentPoint(const Plane& plane, const Vec3& a, const Vec3& b);
// The line where two planes meet: its point nearest the origin and its direction (not
// normalised). Parallel planes answer false and write nothing.
bool planeIntersectPlane(const Plane& p, const Plane& q, Vec3& point, Vec3& direction);
Vec3 planeClampPointToFront(const Plane& plane, const Vec3& point);
// Unit normal; seen from the front P0, P1, P2 run counter-clockwise. Collinear points give a zero
// normal and d = 0.
Plane planeFromPoints(const Vec3& p0, const Vec3& p1, const Vec3& p2);
// -1 wholly behind, +1 wholly in front, 0 straddling or touching.
f32 planeClassifyBox(const Plane& plane, const Aabb& box);
// The value of the box's lowest corner.
f32 planeBoxMinDistance(const Plane& plane, const Aabb& box);
