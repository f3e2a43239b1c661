// Float 3- and 4-vectors and the small rules the whole maths library is written in. Vectors are
// plain data: a direction need not be unit length unless an operation says so. The world is
// right-handed with Z up and +Y forward; angles are radians unless a name says degrees.
#pragma once

#include "core/Types.h"

#include <cmath>

struct Vec3 {
    f32 x, y, z;

    // Component 0, 1 or 2; any other index reads z.
    f32& operator[](int i) { return i == 0 ? x : i == 1 ? y : z; }
    f32 operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }
};

struct Vec4 {
    f32 x, y, z, w;

    f32& operator[](int i) { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
    f32 operator[](int i) const { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
};

inline Vec3 operator+(const Vec3& a, const Vec3& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 operator-(const Vec3& a, const Vec3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 operator-(const Vec3& v)
{
    return {-v.x, -v.y, -v.z};
}
inline Vec3 operator*(const Vec3& v, f32 k)
{
    return {v.x * k, v.y * k, v.z * k};
}
inline Vec3 operator*(f32 k, const Vec3& v)
{
    return {v.x * k, v.y * k, v.z * k};
}

inline f32 vec3Dot(const Vec3& a, const Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline f32 vec4Dot(const Vec4& a, const Vec4& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

inline Vec3 vec3Cross(const Vec3& a, const Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline f32 vec3LengthSq(const Vec3& v)
{
    return vec3Dot(v, v);
}
inline f32 vec3Length(const Vec3& v)
{
    return std::sqrt(vec3LengthSq(v));
}

// No component is infinite or NaN.
inline bool vec3IsFinite(const Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Scales v to unit length. A squared length of exactly 0 leaves v unchanged; there is no epsilon,
// so a tiny vector still normalises.
void vec3Normalize(Vec3& v);
inline Vec3 vec3Normalized(Vec3 v)
{
    vec3Normalize(v);
    return v;
}

// A vector perpendicular to v, not normalised: v crossed with the world axis along which v is
// smallest (ties go to the later axis). The zero vector gives the zero vector.
void vec3Perpendicular(Vec3& out, const Vec3& v);

// The angle a moved into [-pi, pi) by whole turns: pi itself becomes -pi.
f32 wrapAngle(f32 a);
