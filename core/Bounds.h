// Bounding volumes: axis-aligned float boxes, spheres, oriented boxes and the 16-bit integer
// boxes of the spatial trees, with their overlap, containment and distance tests. Inverted boxes
// are not repaired: the tests simply answer by their comparisons.
#pragma once

#include "core/Matrix.h"

// A valid box has min <= max on each axis.
struct Aabb {
    Vec3 min;
    Vec3 max;
};

// Any union or extension replaces it.
constexpr Aabb kEmptyAabb = {{3.4028235e38f, 3.4028235e38f, 3.4028235e38f},
                             {-3.4028235e38f, -3.4028235e38f, -3.4028235e38f}};

struct Sphere {
    Vec3 centre;
    f32 radius;
};

// Frame rows 0..2 are the box's unit axes with a fourth float of 0 (the overlap test reads it);
// row 3 is the centre with a fourth float of 1. Half extents are along the frame's axes.
struct Obb {
    Matrix44 frame;
    Vec3 halfExtents;

    Vec3 axis(int i) const { return frame.row(i); }
    Vec3 centre() const { return frame.row(3); }
};

// x, y, z and a fourth coordinate.
struct QBox4 {
    s16 min[4];
    s16 max[4];
};

// Two child boxes interleaved: child 0 is (min0, max0), child 1 is (min1, max1).
struct QBoxPair {
    s16 min0[3];
    s16 min1[3];
    s16 max0[3];
    s16 max1[3];
};

// Corner n has the signs of x, y, z (-1 min side, +1 max side):
// 0 (-,-,-), 1 (+,-,-), 2 (+,+,-), 3 (-,+,-), 4 (-,-,+), 5 (+,-,+), 6 (+,+,+), 7 (-,+,+).
extern const f32 boxCornerSigns[8][3];

// Axis-aligned boxes.
void aabbUnion(Aabb& out, const Aabb& a, const Aabb& b); // out may be a or b
void aabbExtend(Aabb& box, const Vec3& p);
void aabbScale(Aabb& box, f32 k); // all six floats
// p clamped into the box per axis (an inverted axis yields max).
void aabbClosestPoint(Vec3& out, const Aabb& box, const Vec3& p);
f32 aabbDistance(const Aabb& box, const Vec3& p);   // 0 inside
bool aabbOverlap(const Aabb& a, const Aabb& b);     // inclusive; a NaN answers false
bool aabbContainsBox(const Aabb& a, const Aabb& b); // a inside b, inclusive
bool aabbContains(const Vec3& p, const Aabb& box);  // inclusive
// Corners 0..7 as numbered above; any other index gives the centre.
void aabbCorner(Vec3& out, int corner, const Aabb& box);
// The axis-aligned bounds of the eight transformed corners; an inverted (or NaN) x axis gives the
// empty box.
void aabbTransform(Aabb& out, const Aabb& box, const Matrix44& m);
// Draws z, then y, then x from the shared random generator.
void aabbRandomPoint(Vec3& out, const Aabb& box);
// True when the sphere reaches the box (touching counts); closest, when given, receives the
// closest point of the box to the centre.
bool aabbSphereClosest(Vec3* closest, const Vec3& centre, const Aabb& box, f32 radius);
bool aabbSphereOverlap(const Sphere& sphere, const Aabb& box);
// Separating-axis test of the segment p0..p1; equality never separates.
bool aabbSegmentOverlap(const Aabb& box, const Vec3& p0, const Vec3& p1);
bool aabbObbOverlap(const Aabb& box, const Obb& obb);

// Oriented boxes.
void obbFromAabb(Obb& out, const Vec3& max, const Vec3& min);
// A box around the segment p0..p1: its Y axis runs along the segment, half extents (radius,
// half length, depth); a depth of exactly -1 uses the radius again.
void obbFromSegment(Obb& out, const Vec3& p0, const Vec3& p1, f32 radius, f32 depth);
bool obbContainsPoint(const Obb& obb, const Vec3& p);  // inclusive
void obbCorner(Vec3& out, int corner, const Obb& obb); // corner 0..7
// Draws z, then y, then x from the shared random generator.
void obbRandomPoint(Vec3& out, const Obb& obb);
// Separating-axis test; near-parallel axes skip the nine cross axes.
bool obbOverlap(const Obb& a, const Obb& b);
// The segment start .. start + delta against a box given by loose vectors.
bool obbSegmentOverlap(const Vec3& start, const Vec3& delta, const Vec3& centre, const Vec3& halfExtents,
                       const Vec3& axisX, const Vec3& axisY, const Vec3& axisZ);
// Approximate: the box is taken as its extent along the line between the centres. Coincident
// centres answer true and write nothing; otherwise depth (>= 0) and the middle of the overlap
// along that line are written when asked for.
bool obbSphereContact(const Vec3& sphereCentre, f32 radius, const Vec3& boxCentre, const Vec3& halfExtents,
                      const Vec3& axisX, const Vec3& axisY, const Vec3& axisZ, Vec3* contact, f32* depth);

// 16-bit integer boxes. Results are bit sets: bit 0 child 0, bit 1 child 1.
int qboxPairOverlap(const QBox4& box, const QBoxPair& pair);         // strict: touching does not count
int qboxPairContainsPoint(const s16 point[3], const QBoxPair& pair); // inclusive
int qboxPairSegmentOverlap(const QBoxPair& pair, const Vec3& p0, const Vec3& p1);
int qboxPairObbOverlap(const QBoxPair& pair, const Obb& obb);
// Bits 0-3: a.max < b.min on x, y, z, w; bits 4-7: b.max < a.min. Zero: no separating axis.
int qbox4Separation(const QBox4& a, const QBox4& b);
// Bits 0-3: p < box.min on x, y, z, w; bits 4-7: p > box.max.
int qbox4Outcode(const s16 p[4], const QBox4& box);
