/*
 * Converts quaternions to and from matrices, blends them, limits their angle and packs them into
 * 32 bits. Most functions work on half angles: w is the cosine of half the turn and the vector
 * part has the length of its sine, which holds only for unit input. Since q and -q are the same
 * rotation, several functions flip signs to get the shorter way round or a w that is not negative.
 * The swing-and-twist variants differ only in how they find their two directions, then share one
 * helper.
 */
#include "core/Quat.h"

#include <cmath>

namespace {

constexpr f32 kPi = 3.14159274f;
constexpr f32 kHalfPi = 1.57079637f;
constexpr f32 kQuarterPi = 0.785398185f;
constexpr f32 kSmallestNormal = 1.17549435e-38f;
// Coefficients c0 .. c7 of the arc tangent polynomial behind fastAcos.
constexpr f32 kAcosPoly[8] = {0.999999344f,  -0.333298564f, 0.199465364f,  -0.139085338f,
                              0.0964200422f, -0.055909887f, 0.0218612291f, -0.00405405788f};

// Normalised because quatShortestArc needs unit directions, and a quaternion slightly off unit
// length would stretch the result.
Vec3 directionUnder(const Quat& q, const Vec3& v)
{
    Vec3 out;
    quatRotateVector(out, q, v);
    return vec3Normalized(out);
}

Vec3 axisUnder(const Quat& q, int axis)
{
    Vec3 out;
    quatAxis(out, axis, q);
    return vec3Normalized(out);
}

// Steps shared by the swing-and-twist variants once both directions are known.
void swingTwistLerp(Quat& out, const Quat& q0, const Quat& q1, f32 t, const Vec3& a, const Vec3& b)
{
    Quat arc;
    quatShortestArc(arc, a, b);
    Quat swung;
    quatMultiply(swung, arc, q0);
    Quat twist;
    // The twist is defined as whatever still separates swung from q1, so at t = 1 the product
    // comes back to q1's rotation. At t = 0 both scaled parts are the identity and q0 remains.
    quatDifference(twist, swung, q1);
    Quat swing;
    quatScaleAngle(swing, arc, t);
    quatScaleAngle(twist, twist, t);
    Quat rest;
    quatMultiply(rest, q0, twist);
    quatMultiply(out, swing, rest);
}

} // namespace

// Row r is quatAxis(r, q), written out: the placement of every moving effect and body builds one.
void quatToMatrix33(Matrix44& m, const Quat& q)
{
    const f32 x = q.x;
    const f32 y = q.y;
    const f32 z = q.z;
    const f32 w = q.w;
    m.m[0][0] = 1.0f - 2.0f * (z * z + y * y);
    m.m[0][1] = 2.0f * (z * w + y * x);
    m.m[0][2] = 2.0f * (z * x - y * w);
    m.m[1][0] = 2.0f * (x * y - z * w);
    m.m[1][1] = 1.0f - 2.0f * (x * x + z * z);
    m.m[1][2] = 2.0f * (x * w + z * y);
    m.m[2][0] = 2.0f * (y * w + x * z);
    m.m[2][1] = 2.0f * (y * z - x * w);
    m.m[2][2] = 1.0f - 2.0f * (y * y + x * x);
}

void mat44FromQuat(Matrix44& out, const Quat& q)
{
    mat44FromQuatTranslation(out, {0.0f, 0.0f, 0.0f}, q);
}

void mat44FromQuatTranslation(Matrix44& out, const Vec3& t, const Quat& q)
{
    // Must come first: quatToMatrix33 fills nine elements only and leaves the translation and the
    // rest of the matrix as set here.
    mat44FromTranslation(out, t);
    quatToMatrix33(out, q);
}

void quatFromScaledMatrix(Quat& out, const Matrix44& m)
{
    // One scale, measured on row 0, serves all three rows, so a non-uniform scale does not give a
    // proper rotation; getObjectOrientationQuat handles that case.
    quatFromMatrixScaled(out, m, 1.0f / vec3Length(m.row(0)));
}

void quatAxisX(Vec3& out, const Quat& q)
{
    quatAxis(out, 0, q);
}
void quatAxisY(Vec3& out, const Quat& q)
{
    quatAxis(out, 1, q);
}
void quatAxisZ(Vec3& out, const Quat& q)
{
    quatAxis(out, 2, q);
}

void quatAxis(Vec3& out, int axis, const Quat& q)
{
    const int i = axis;
    // Cyclic indices make one formula serve all three rows: axis 2 uses j = 0 and k = 1.
    const int j = kQuatNextAxis1[i];
    const int k = kQuatNextAxis2[i];
    out[i] = 1.0f - 2.0f * (q[k] * q[k] + q[j] * q[j]);
    out[j] = 2.0f * (q[k] * q.w + q[j] * q[i]);
    out[k] = 2.0f * (q[k] * q[i] - q[j] * q.w);
}

void quatRotateVector(Vec3& out, const Quat& q, const Vec3& v)
{
    Matrix44 m;
    quatToMatrix33(m, q);
    rotateVector(out, m, v);
}

void quatPrepend(Quat& q, const Quat& r)
{
    // q can be both input and output because quatMultiply finishes its result in a local before
    // writing.
    quatMultiply(q, r, q);
}

void quatDifference(Quat& out, const Quat& from, const Quat& to)
{
    const f32 k = 1.0f / (from.x * from.x + from.y * from.y + from.z * from.z + from.w * from.w);
    // The conjugate divided by the squared length, which is the inverse at any length except zero.
    const Quat inverse = {-from.x * k, -from.y * k, -from.z * k, from.w * k};
    quatMultiply(out, inverse, to);
}

f32 quatAngleBetween(const Quat& from, const Quat& to)
{
    Quat d;
    quatDifference(d, from, to);
    // For to = -from, w is -1 and the answer is 2 pi, although both are the same rotation.
    return 2.0f * std::acos(d.w);
}

void quatSlerp(Quat& out, const Quat& q0, const Quat& q1, f32 t)
{
    Quat a = q0;
    f32 d = q0.x * q1.x + q0.y * q1.y + q0.z * q1.z + q0.w * q1.w;
    if (d < 0.0f) {
        d = -d;
        a = {-q0.x, -q0.y, -q0.z, -q0.w};
    }
    // Rounding can push the dot product of unit inputs past 1, where the square root and acos
    // would give NaN. Written negated, the test also catches a NaN dot product, which then ends in
    // the q1 branch.
    if (!(d < 1.0f))
        d = 1.0f;
    const f32 s = std::sqrt(1.0f - d * d);
    const f32 angle = std::acos(d);
    if (s < 0.001f) {
        out = q1;
        return;
    }
    // The weights divide by s, hence the early return for a small sine. Perpendicular inputs at t
    // = 0.5 have s = 1 and an angle of pi / 2, so both weights are 0.7071.
    const f32 k0 = std::sin((1.0f - t) * angle) / s;
    const f32 k1 = std::sin(t * angle) / s;
    out = {a.x * k0 + q1.x * k1, a.y * k0 + q1.y * k1, a.z * k0 + q1.z * k1, a.w * k0 + q1.w * k1};
}

void quatNlerp(Quat& out, const Quat& a, const Quat& b, f32 t)
{
    Quat e = b;
    if (a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w < 0.0f)
        e = {-b.x, -b.y, -b.z, -b.w};
    const Quat r = {a.x + (e.x - a.x) * t, a.y + (e.y - a.y) * t, a.z + (e.z - a.z) * t,
                    a.w + (e.w - a.w) * t};
    // With unit inputs and t in 0..1 the length cannot reach zero: after the flip the dot product
    // is at least 0, which keeps the squared length at 0.5 or more.
    f32 k = 1.0f / std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w);
    if (r.w < 0.0f)
        k = -k;
    out = {r.x * k, r.y * k, r.z * k, r.w * k};
}

void quatScaleAngle(Quat& out, const Quat& q, f32 t)
{
    // Wrapping before scaling takes the short way: a turn of 3 pi / 2 becomes -pi / 2, and t = 0.5
    // makes it -pi / 4.
    const f32 angle = wrapAngle(2.0f * fastAcos(q.w)) * t;
    const f32 s2 = q.x * q.x + q.y * q.y + q.z * q.z;
    // Catches a zero angle as well as a vanishing vector part, which has no axis and would divide
    // by zero below.
    if (std::fabs(s2 * angle) < kSmallestNormal) {
        out = kQuatIdentity;
        return;
    }
    const f32 h = angle * 0.5f;
    const f32 k = std::sin(h) / std::sqrt(s2);
    out = {q.x * k, q.y * k, q.z * k, std::cos(h)};
}

void quatShortestArc(Quat& out, const Vec3& a, const Vec3& b)
{
    // The halfway direction gives the half angle directly: for a = X and b = Y, h is (0.7071,
    // 0.7071, 0) and d is 0.7071, the cosine of 45 degrees.
    Vec3 h = a + b;
    vec3Normalize(h);
    const f32 d = vec3Dot(a, h);
    // Opposite directions add up to zero and leave no halfway direction, so a perpendicular one
    // stands in; d stays 0, which means half a turn.
    if (d == 0.0f) {
        vec3Perpendicular(h, a);
        vec3Normalize(h);
    }
    const Vec3 c = vec3Cross(a, h);
    out = {c.x, c.y, c.z, d};
}

void quatSwingTwistLerp(Quat& out, const Quat& q0, const Quat& q1, f32 t, const Vec3& v)
{
    swingTwistLerp(out, q0, q1, t, directionUnder(q0, v), directionUnder(q1, v));
}

void quatSwingTwistLerpX(Quat& out, const Quat& q0, const Quat& q1, f32 t)
{
    // Used without normalising, unlike the other two variants, so q0 and q1 must be unit length
    // here.
    Vec3 a, b;
    quatAxisX(a, q0);
    quatAxisX(b, q1);
    swingTwistLerp(out, q0, q1, t, a, b);
}

void quatSwingTwistLerpAxis(Quat& out, const Quat& q0, const Quat& q1, f32 t, int axis)
{
    swingTwistLerp(out, q0, q1, t, axisUnder(q0, axis), axisUnder(q1, axis));
}

void quatToAxisAngle(Vec3& axis, f32& angle, const Quat& q)
{
    const f32 half = std::acos(q.w);
    // Near zero the sine below would vanish and the axis is undefined.
    if (std::fabs(half) < 1e-5f) {
        axis = {0.0f, 1.0f, 0.0f};
        angle = 0.0f;
        return;
    }
    // The sine is the length of the vector part, so dividing by it gives a unit axis: (0, 0,
    // 0.7071, 0.7071) becomes the Z axis and pi / 2.
    const f32 k = 1.0f / std::sin(half);
    axis = {q.x * k, q.y * k, q.z * k};
    angle = 2.0f * half;
}

void quatClampAngle(Quat& q, f32 maxAngle)
{
    // Afterwards w is the cosine of a half angle of at most 90 degrees, so the comparison below
    // judges the shorter way round.
    if (q.w < 0.0f)
        q = {-q.x, -q.y, -q.z, -q.w};
    // Cosine falls as the angle grows, so c <= w means the turn is already within the limit. A
    // limit from pi to 2 pi gives c of about 0 or less and changes nothing.
    const f32 c = std::cos(maxAngle * 0.5f);
    if (c <= q.w)
        return;
    // Scales the vector part to the sine of the new half angle, which keeps unit length. A half
    // turn about X limited to pi / 2 becomes (0.7071, 0, 0, 0.7071).
    const f32 k = std::sqrt((1.0f - c * c) / (q.x * q.x + q.y * q.y + q.z * q.z));
    q = {q.x * k, q.y * k, q.z * k, c};
}

CompressedQuat quatCompress32(const Quat& q)
{
    // Dropping the largest component keeps the other ratios within -1..1, so the fields span
    // 0..1022 and fit 10 bits. Dividing by it also cancels the sign, so q and -q pack alike. On a
    // tie the earlier choice stays, starting from w. The identity gives 0xDFF7FDFF.
    int dropped = 3;
    for (int i = 0; i < 3; ++i)
        if (std::fabs(q[i]) > std::fabs(q[dropped]))
            dropped = i;
    CompressedQuat packed = u32(dropped) << 30;
    int shift = 20;
    for (int i = 0; i < 4; ++i) {
        if (i == dropped)
            continue;
        // Ties round to even, in single precision.
        const f32 field = std::nearbyint(q[i] / q[dropped] * 511.0f) + 511.0f;
        packed |= (u32(field) & 0x3FFu) << shift;
        shift -= 10;
    }
    return packed;
}

f32 fastAcos(f32 x)
{
    // The ends return early because the square root below would be 0 there.
    if (x >= 1.0f)
        return 0.0f;
    if (x <= -1.0f)
        return kPi;
    // r is the tangent of asin |x|, and u the tangent of that angle less pi / 4, which brings the
    // polynomial's argument into -1..1.
    const f32 r = std::fabs(x) / std::sqrt(1.0f - x * x);
    const f32 u = (r - 1.0f) / (r + 1.0f);
    const f32 u2 = u * u;
    f32 p = kAcosPoly[7];
    for (int i = 6; i >= 0; --i)
        p = p * u2 + kAcosPoly[i];
    const f32 sign = x < 0.0f ? -1.0f : 1.0f;
    // Adds the pi / 4 back to get asin |x|, restores the sign and subtracts from pi / 2. For x =
    // 0.5 the arc tangent is -pi / 12, the arc sine pi / 6 and the result pi / 3.
    return kHalfPi - sign * (kQuarterPi + u * p);
}

void getObjectOrientationQuat(Quat& out, const Matrix44& worldMatrix)
{
    Matrix44 m = worldMatrix;
    // Each row is divided by its own length, so different scales per axis are removed too. The
    // work is done on a copy, as the world matrix must stay as it is.
    for (int r = 0; r < 3; ++r)
        m.setRow(r, vec3Normalized(worldMatrix.row(r)));
    quatFromMatrix(out, m);
}
