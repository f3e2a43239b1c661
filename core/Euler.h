// Orientations authored as three angles, turned into quaternions and matrices and back. The
// angles sit in a Vec3 by axis (x about X, y about Y, z about Z) whatever the order; the order
// names which axis turns first, all about the fixed axes: M = R_i(a_i) · R_j(a_j) · R_k(a_k).
// Only the six orders below are valid, except where quatFromEuler says otherwise.
#pragma once

#include "core/Quat.h"

enum EulerOrder : int {
    EULER_XYZ = 0,
    EULER_YZX = 1,
    EULER_ZXY = 2,
    EULER_ZYX = 3,
    EULER_YXZ = 4,
    EULER_XZY = 5,
};

// Any order outside 0..5 gives the identity.
Quat quatFromEuler(const Vec3& angles, EulerOrder order);
void matrix33FromEuler(Matrix44& out, const Vec3& angles, EulerOrder order); // the 3x3 part only
// Full matrix: no translation, column 3 (0, 0, 0, 1).
void matrixFromEuler(Matrix44& out, const Vec3& angles, EulerOrder order);
// out[0] gets the rotation's 3x3 part and out[1] its transpose (the inverse rotation).
void rotationPairFromEuler(Matrix44 out[2], const Vec3& angles, EulerOrder order);
void matrixPairFromEuler(Matrix44 out[2], const Vec3& angles, EulerOrder order);

// The middle angle comes back in [-pi/2, pi/2], the others in [-pi, pi]. Near the pole (the middle
// angle beyond about 89.19 degrees) the first angle is 0 and the whole turn goes to the last.
Vec3 eulerFromQuat(const Quat& q, EulerOrder order);
Vec3 eulerFromMatrix(const Matrix44& m, EulerOrder order);
// The other angle triple of the same rotation.
Vec3 eulerAlternate(const Vec3& angles, EulerOrder order);
// The equivalent angles nearest reference, each within half a turn of it.
Vec3 eulerClosestTo(const Vec3& angles, const Vec3& reference, EulerOrder order);
// The largest wrapped difference of the three angles.
f32 eulerMaxAngleDifference(const Vec3& a, const Vec3& b);
// Whether two triples describe rotations within tolerance, allowing for the two triples of one
// rotation and for the gimbal-lock poles.
bool eulerNearlyEqual(const Vec3& a, const Vec3& b, EulerOrder order, f32 tolerance);
// True when the closest of the three components differs by at most tolerance.
bool vec3AnyAxisWithin(const Vec3& a, const Vec3& b, f32 tolerance);
