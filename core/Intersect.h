// Closed-form tests between rays, moving spheres, cylinders and triangles, in single precision
// and without allocation. Rays are O + t D with D of any length, t in units of D. A triangle is
// three consecutive points V0, V1, V2 whose front is the side their normal
// (V1 - V0) × (V2 - V0) faces. An operation that answers false writes none of its outputs.
#pragma once

#include "core/Vector.h"

struct SweepContact {
    Vec3 point;
    Vec3 normal; // unit, from the obstacle toward the moving (or first) sphere
    f32 time;    // in units of the motion, 0 at its start
    f32 depth;   // penetration when already overlapping at the start, else 0
};

// Both crossings t[0] <= t[1] (a graze gives two equal ones); a zero direction answers false.
bool raySphereIntersect(const Vec3& o, const Vec3& d, const Vec3& centre, f32 r, f32* t);
// The first crossing at or ahead of the origin: the exit when the origin is inside.
bool rayHitsSphere(const Vec3& o, const Vec3& d, const Vec3& centre, f32 r, f32* t);
// Whether the segment origin .. origin + delta enters the sphere.
bool sphereSegmentHit(const Vec3& origin, const Vec3& delta, const Vec3& centre, f32 r);
// The crossings t[2] of the infinite cylinder round the axis k + s a, and their axial positions
// h[2] (0 at k, 1 at k + a). A ray parallel to the axis answers false.
bool rayInfiniteCylinder(const Vec3& k, const Vec3& a, const Vec3& o, const Vec3& d, f32 r, f32* t, f32* h);
// The entry into the finite body between k and k + a, ahead of the origin.
bool rayCylinderBody(const Vec3& k, const Vec3& a, const Vec3& o, const Vec3& d, f32 r, f32* t, f32* h);
// One-sided: rays meeting the back or running nearly parallel miss; edges count as hits. t is
// not tested, so a hit behind the origin comes back with a negative t. uv gets the barycentric
// weights of V1 and V2.
bool rayTriangleIntersect(const Vec3 triangle[3], const Vec3& o, const Vec3& d, f32* t, f32 uv[2]);
// The squared distance from p to the triangle; st, when given, receives the closest point as
// V0 + s (V1 - V0) + t (V2 - V0).
f32 pointTriangleDistanceSq(const Vec3 triangle[3], const Vec3& p, f32 st[2]);

// Whether spheres moving from a0 to a1 and from b0 to b1 over one step come closer than the sum
// of their radii at some time in [0, 1].
bool movingSpheresTouch(const Vec3& a0, const Vec3& a1, const Vec3& b0, const Vec3& b1, f32 radiusA,
                        f32 radiusB);
// The first contact of sphere A with sphere B within the step (exactly at its end does not
// count), or their overlap at its start when they are not already moving apart.
bool sweepSphereSphere(const Vec3& a0, const Vec3& a1, const Vec3& b0, const Vec3& b1, f32 radiusA,
                       f32 radiusB, SweepContact& contact);
// The first contact, at a time below timeLimit, of a sphere of radius r moving from z to z + v
// toward the front of the triangle; a sphere already touching it at the start gives time 0.
bool sweepSphereTriangle(const Vec3 triangle[3], const Vec3& z, const Vec3& v, f32 r, f32 timeLimit,
                         SweepContact& contact);
