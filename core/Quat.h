// Rotation quaternions for the orientations of objects, bones, cameras and effects. A quaternion
// and the Matrix44 built from it rotate a row vector the same way; quatMultiply(a, b) is a
// followed by b, the order of mat44Multiply. Inputs are taken as unit length unless a line says
// otherwise, and nothing is renormalised behind the caller's back.
#pragma once

#include "core/Matrix.h"

#include <cmath>

// Stored x, y, z, w: the vector part, then the scalar. A turn by a about unit axis n is
// (n sin(a/2), cos(a/2)); q and -q are the same rotation.
struct Quat {
    f32 x, y, z, w;

    f32& operator[](int i) { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
    f32 operator[](int i) const { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
};

constexpr Quat kQuatIdentity = {0.0f, 0.0f, 0.0f, 1.0f};

// No component is infinite or NaN.
inline bool quatIsFinite(const Quat& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// Bits 30-31: index of the dropped component (0 x .. 3 w). Bits 20-29, 10-19, 0-9: the other three
// in ascending index order, each divided by the dropped one, times 511, rounded, plus 511.
using CompressedQuat = u32;

// Writes the 3x3 part only; the other elements of m are kept.
void quatToMatrix33(Matrix44& m, const Quat& q);
void mat44FromQuat(Matrix44& out, const Quat& q);
void mat44FromQuatTranslation(Matrix44& out, const Vec3& t, const Quat& q);
// The two axes that follow axis i in cyclic order.
inline constexpr int kQuatNextAxis1[3] = {1, 2, 0};
inline constexpr int kQuatNextAxis2[3] = {2, 0, 1};

// The rotation of the 3x3 part times s, which unscales a part that carries the uniform scale 1 / s.
// Inline, as the placement of animated bodies turns every bone's matrix into one each tick.
inline void quatFromMatrixScaled(Quat& out, const Matrix44& m, f32 s)
{
    const f32 trace = (m.m[0][0] + m.m[1][1] + m.m[2][2]) * s;
    if (trace > 0.0f) {
        const f32 r = std::sqrt(trace + 1.0f);
        const f32 f = 0.5f * s / r;
        out = {(m.m[1][2] - m.m[2][1]) * f, (m.m[2][0] - m.m[0][2]) * f, (m.m[0][1] - m.m[1][0]) * f,
               0.5f * r};
        return;
    }
    int i = 0;
    if (m.m[1][1] > m.m[0][0])
        i = 1;
    if (m.m[2][2] > m.m[i][i])
        i = 2;
    const int j = kQuatNextAxis1[i];
    const int k = kQuatNextAxis2[i];
    const f32 r = std::sqrt((m.m[i][i] - m.m[j][j] - m.m[k][k]) * s + 1.0f);
    const f32 f = 0.5f * s / r;
    out[i] = 0.5f * r;
    out[j] = (m.m[i][j] + m.m[j][i]) * f;
    out[k] = (m.m[i][k] + m.m[k][i]) * f;
    out.w = (m.m[j][k] - m.m[k][j]) * f;
}
// The rotation of an unscaled 3x3 part.
inline void quatFromMatrix(Quat& out, const Matrix44& m)
{
    quatFromMatrixScaled(out, m, 1.0f);
}
// The same for a 3x3 part that carries a uniform scale (measured on row 0).
void quatFromScaledMatrix(Quat& out, const Matrix44& m);

// The rotated X, Y and Z axes: rows 0, 1 and 2 of the matrix of q.
void quatAxisX(Vec3& out, const Quat& q);
void quatAxisY(Vec3& out, const Quat& q);
void quatAxisZ(Vec3& out, const Quat& q);
void quatAxis(Vec3& out, int axis, const Quat& q); // axis 0..2
void quatRotateVector(Vec3& out, const Quat& q, const Vec3& v);

// a, then b; out may be a or b.
inline void quatMultiply(Quat& out, const Quat& a, const Quat& b)
{
    const Quat r = {
        a.w * b.x + a.x * b.w + a.z * b.y - a.y * b.z,
        a.w * b.y + a.y * b.w + a.x * b.z - a.z * b.x,
        a.w * b.z + a.z * b.w + a.y * b.x - a.x * b.y,
        a.w * b.w - (a.x * b.x + a.y * b.y + a.z * b.z),
    };
    out = r;
}
void quatPrepend(Quat& q, const Quat& r); // r first, then the old q
// d with quatMultiply(from, d) = to; from need not be unit length (it is divided by its square).
void quatDifference(Quat& out, const Quat& from, const Quat& to);
// 2 acos of the difference's w, 0 to 2 pi: no folding onto the shorter way round.
f32 quatAngleBetween(const Quat& from, const Quat& to);

// Takes the shorter arc by negating q0 when needed; nearly equal or opposite inputs (sine of the
// angle below 0.001) give q1 exactly, for any t. The result is not renormalised.
void quatSlerp(Quat& out, const Quat& q0, const Quat& q1, f32 t);
// Linear blend on the shorter arc, normalised, with w >= 0.
void quatNlerp(Quat& out, const Quat& a, const Quat& b, f32 t);
// Same axis, angle wrapped to [-pi, pi) and multiplied by t.
void quatScaleAngle(Quat& out, const Quat& q, f32 t);
// The rotation taking direction a onto direction b by the shortest arc; both unit length.
// Opposite directions turn half a turn about vec3Perpendicular(a).
void quatShortestArc(Quat& out, const Vec3& a, const Vec3& b);
// Interpolation split at a reference direction: the swing that carries the direction from its
// place under q0 to its place under q1, and the twist left over, each scaled by t.
void quatSwingTwistLerp(Quat& out, const Quat& q0, const Quat& q1, f32 t, const Vec3& v);
void quatSwingTwistLerpX(Quat& out, const Quat& q0, const Quat& q1, f32 t);
void quatSwingTwistLerpAxis(Quat& out, const Quat& q0, const Quat& q1, f32 t, int axis);

// A rotation of (almost) no angle gives axis (0, 1, 0) and angle 0.
void quatToAxisAngle(Vec3& axis, f32& angle, const Quat& q);
// Limits the rotation angle to maxAngle (radians), keeping the axis; w ends up >= 0.
void quatClampAngle(Quat& q, f32 maxAngle);
CompressedQuat quatCompress32(const Quat& q);

// Polynomial arc cosine, single precision; exactly 0 at 1 and the float pi at -1.
f32 fastAcos(f32 x);

// The unit rotation of an object's world matrix: its axis rows normalised, so a scaled object
// still gives a rotation.
void getObjectOrientationQuat(Quat& out, const Matrix44& worldMatrix);
