#include "core/Vector.h"

#include <bit>
#include <cmath>

namespace {

// pi and 2 pi as the floats nearest them; the remainder of a turn is taken in double precision.
const f32 kPi = std::bit_cast<f32>(0x40490FDBu);
const f32 kTwoPi = std::bit_cast<f32>(0x40C90FDBu);

} // namespace

void vec3Normalize(Vec3& v)
{
    const f32 s = v.x * v.x + v.y * v.y + v.z * v.z;
    if (s == 0.0f)
        return;
    const f32 k = 1.0f / std::sqrt(s);
    v.x *= k;
    v.y *= k;
    v.z *= k;
}

void vec3Perpendicular(Vec3& out, const Vec3& v)
{
    const f32 ax = std::fabs(v.x);
    const f32 ay = std::fabs(v.y);
    const f32 az = std::fabs(v.z);
    if (ax < ay && ax < az)
        out = {0.0f, v.z, -v.y};
    else if (ax >= ay && ay < az)
        out = {-v.z, 0.0f, v.x};
    else
        out = {v.y, -v.x, 0.0f};
}

f32 wrapAngle(f32 a)
{
    f32 r = f32(std::fmod(f64(a + kPi), f64(kTwoPi)));
    if (r < 0.0f)
        r += kTwoPi;
    return r - kPi;
}
