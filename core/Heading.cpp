/*
 * Measures angles by rotating an axis out of the quaternion and taking its arctangent or arcsine,
 * and builds orientations from half-angle quaternions. In each product here the left factor is the
 * turn applied first, so swapping arguments changes the result.
 */
#include "core/Heading.h"

#include <cmath>

f32 vec3Heading(const Vec3& v)
{
    return std::atan2(-v.x, v.y);
}

f32 vec3Pitch(const Vec3& v)
{
    return std::asin(v.z / vec3Length(v));
}

f32 quatHeading(const Quat& q)
{
    Vec3 forward;
    quatAxisY(forward, q);
    return vec3Heading(forward);
}

f32 quatPitch(const Quat& q)
{
    Vec3 forward;
    quatAxisY(forward, q);
    return vec3Pitch(forward);
}

f32 quatHeadingOfZ(const Quat& q)
{
    Vec3 up;
    quatAxisZ(up, q);
    return std::atan2(-up.x, up.z);
}

void quatFromHeadingPitchRoll(Quat& out, f32 heading, f32 pitch, f32 roll)
{
    const Quat qz = {0.0f, 0.0f, std::sin(heading * 0.5f), std::cos(heading * 0.5f)};
    const Quat qx = {std::sin(pitch * 0.5f), 0.0f, 0.0f, std::cos(pitch * 0.5f)};
    const Quat qy = {0.0f, std::sin(roll * 0.5f), 0.0f, std::cos(roll * 0.5f)};
    Quat pitched;
    quatMultiply(pitched, qx, qz);
    quatMultiply(out, qy, pitched);
}

void quatFromDirection(Quat& out, const Vec3& direction, f32 roll)
{
    quatFromHeadingPitchRoll(out, vec3Heading(direction), vec3Pitch(direction), roll);
}

void quatAlignUp(Quat& out, const Quat& q, const Vec3& up)
{
    Vec3 a;
    quatAxisZ(a, q);
    vec3Normalize(a);
    Quat arc;
    quatShortestArc(arc, a, vec3Normalized(up));
    quatMultiply(out, q, arc);
}

void quatFromForwardUp(Quat& out, const Vec3& forward, const Vec3& up)
{
    // Removes the part of up that lies along forward, so that aligning to u need not tilt the
    // forward axis. Up (0, 0, 1) with forward (0, 1, 1) gives (0, -0.5, 0.5).
    const Vec3 u = up - forward * (vec3Dot(up, forward) / vec3Dot(forward, forward));
    Quat facing;
    quatFromDirection(facing, forward, 0.0f);
    quatAlignUp(out, facing, u);
}
