/*
 * Steps values towards a target without passing it, solves launch velocities under constant
 * gravity and shapes a four-point fade. No state is kept between calls.
 */
#include "core/Approach.h"

#include <cmath>

namespace {

constexpr f32 kMinFlightTime = 0.0001f;
constexpr f32 kWeakestGravity = -0.001f;
constexpr f32 kMinTotalTime = 0.01f;
constexpr f32 kMinHorizontalDistance = 0.00001f;
constexpr f32 kMinFadeSpan = 0.000001f;

} // namespace

void approach(f32& value, f32 target, f32 step)
{
    if (value < target) {
        value += step;
        if (value > target)
            value = target;
    } else if (value > target) {
        value -= step;
        if (value < target)
            value = target;
    }
}

void approach3(Vec3& value, const Vec3& target, f32 step)
{
    for (int i = 0; i < 3; ++i)
        approach(value[i], target[i], step);
}

// Covers the share k of the remaining gap: from 0 to 8 with k 0.25 gives 2, then 3.5. A k above 1
// lands on the target.
void approachFraction(f32& value, f32 target, f32 k)
{
    if (value < target) {
        value += (target - value) * k;
        if (value > target)
            value = target;
    } else if (value > target) {
        value += (target - value) * k;
        if (value < target)
            value = target;
    }
}

void approachFraction3(Vec3& value, const Vec3& target, f32 k)
{
    for (int i = 0; i < 3; ++i)
        approachFraction(value[i], target[i], k);
}

void ballisticVelocityForTime(Vec3& out, const Vec3& start, const Vec3& target, f32 time, f32 gravity)
{
    const f32 t = time > kMinFlightTime ? time : kMinFlightTime;
    out.x = (target.x - start.x) / t;
    out.y = (target.y - start.y) / t;
    // Solves dz = v * t + gravity * t * t / 2 for v, with gravity negative for down: level ground,
    // t 2 and gravity -10 give 10.
    out.z = ((target.z - start.z) - 0.5f * gravity * t * t) / t;
}

void ballisticVelocityForSpeed(Vec3& out, const Vec3& start, const Vec3& target, f32 verticalSpeed,
                               f32 gravity)
{
    // Zero, positive or NaN gravity becomes -0.001, so the divisions below stay defined.
    const f32 g = gravity <= kWeakestGravity ? gravity : kWeakestGravity;
    const f32 tUp = -verticalSpeed / g;
    const f32 apexZ = start.z + verticalSpeed * tUp / 2.0f;
    // With speed 10, gravity -10 and a level target, rise and fall take 1 each. fabs keeps the
    // root real when the target is above the apex.
    const f32 tDown = std::sqrt(std::fabs(2.0f * (target.z - apexZ) / g));
    f32 total = tUp + tDown;
    const f32 dx = target.x - start.x;
    const f32 dy = target.y - start.y;
    const f32 dist = std::sqrt(dx * dx + dy * dy);
    const f32 k = dist > kMinHorizontalDistance ? 1.0f / dist : 100000.0f;
    // The negated test also catches a NaN total.
    if (!(total >= kMinTotalTime))
        total = kMinTotalTime;
    out = {dx * k * dist / total, dy * k * dist / total, verticalSpeed};
}

f32 fadeEnvelope(f32 t, f32 t0, f32 t1, f32 t2, f32 t3)
{
    if (t < t0)
        return 0.0f;
    if (t < t1) {
        const f32 span = t1 - t0;
        return (t - t0) / (span < kMinFadeSpan ? kMinFadeSpan : span);
    }
    if (t < t2)
        return 1.0f;
    if (t < t3) {
        // With t2 3 and t3 5, t 4 gives 0.5.
        const f32 span = t3 - t2;
        return 1.0f - (t - t2) / (span < kMinFadeSpan ? kMinFadeSpan : span);
    }
    return 0.0f;
}
