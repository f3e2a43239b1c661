/*
 * Turns positions, distances and spin fractions into the numbers that a catch, a carry or a throw
 * needs, and keeps no state between calls. A throw takes two steps: choosePropThrowAim scores the
 * candidates into one aim point, and propThrowVelocity turns that point into a launch velocity,
 * where the aim's character flag selects the close-range case.
 */
#include "combat/CombatCarry.h"

#include "core/Approach.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr f32 kCarrySpinFull = 3.0f;
constexpr f32 kCarrySpinNone = 1.0f;
constexpr f32 kEmptySpinFull = 1.0f;
constexpr f32 kEmptySpinNone = 0.25f;

constexpr f32 kDefaultAimDistance = 7.5f;
constexpr f32 kDefaultAimRise = 0.2f;
constexpr f32 kFarthestSq = 256.0f; // 16 units
constexpr f32 kNearSq = 36.0f;      // 6 units: the wide cone applies inside
constexpr f32 kNearCone = 0.25f;
constexpr f32 kFarCone = 0.8f;
constexpr f32 kScoreReach = 16.0f;
constexpr f32 kPropGravity = -3.75f;
constexpr f32 kCloseCharacter = 4.0f;
constexpr f32 kCloseDrop = -0.5f;

} // namespace

Vec3 horizontalUnit(const Vec3& v)
{
    return vec3Normalized({v.x, v.y, 0.0f});
}

bool yawFacing(const Vec3& direction, Quat& out)
{
    if (direction.x == 0.0f && direction.y == 0.0f)
        return false;
    // Heading zero is +Y, hence the swapped arguments: direction (1, 0) gives atan2(-1, 0), a turn
    // of -90 degrees. The quaternion needs half the angle.
    const f32 half = 0.5f * std::atan2(-direction.x, direction.y);
    out = {0.0f, 0.0f, std::sin(half), std::cos(half)};
    return true;
}

bool catchWithinReach(const Vec3& catcher, const Vec3& candidate, f32 heightOffset, f32 reach, f32 feather,
                      f32 distance)
{
    const f32 dx = candidate.x - catcher.x;
    const f32 dy = candidate.y - catcher.y;
    const f32 across = reach + feather + distance;
    const f32 dz = std::fabs(candidate.z - catcher.z) + heightOffset;
    return dx * dx + dy * dy <= across * across && dz <= reach + feather;
}

f32 spinPlayRate(f32 fraction, bool carrying)
{
    return carrying ? kCarrySpinFull * fraction + kCarrySpinNone * (1.0f - fraction)
                    : kEmptySpinFull * fraction + kEmptySpinNone * (1.0f - fraction);
}

s32 spinGrabLevel(f32 fraction)
{
    // Rounds to the nearest level: a fraction of 0.1 gives 1.4 and so 1, 0.5 gives 3.
    return s32(std::lround(1.0f + 4.0f * fraction));
}
PropThrowAim choosePropThrowAim(const Vec3& from, const Vec3& forward,
                                const std::vector<PropThrowCandidate>& candidates)
{
    PropThrowAim aim;
    aim.point = from + forward * kDefaultAimDistance;
    aim.point.z += kDefaultAimRise;
    bool found = false;
    f32 best = 0.0f;
    for (const PropThrowCandidate& c : candidates) {
        const Vec3 offset = c.position - from;
        const f32 distanceSq = vec3LengthSq(offset);
        if (distanceSq > kFarthestSq)
            continue;
        const f32 s = vec3Dot(vec3Normalized(offset), forward);
        if (s < (distanceSq < kNearSq ? kNearCone : kFarCone))
            continue;
        // Nearness outweighs alignment: dead ahead at 10 units scores 3 + 6 = 9, while a cosine of
        // 0.9 at 6 units scores 2.43 + 10 = 12.43.
        const f32 score = 3.0f * s * s + std::max(0.0f, kScoreReach - std::sqrt(distanceSq));
        if (!found || score >= best) {
            found = true;
            best = score;
            aim.point = c.position;
            aim.character = c.character;
        }
    }
    return aim;
}

Vec3 propThrowVelocity(const Vec3& from, const PropThrowAim& aim)
{
    const f32 dx = aim.point.x - from.x;
    const f32 dy = aim.point.y - from.y;
    const f32 d = std::sqrt(dx * dx + dy * dy);
    // A target level with the carrier or below it still counts as 0.125. For the default aim (7.5
    // ahead, 0.2 up) h is 0.4, k is 0.9 and vz is min(3.0, 0.52) + 0.9 = 1.42.
    const f32 h = std::clamp(2.0f * (aim.point.z - from.z), 0.125f, 2.0f);
    const f32 k = std::clamp(0.45f * d, 0.6f, 0.9f);
    const f32 vz = std::min(0.4f * d, 1.3f * h) + k;
    Vec3 v;
    ballisticVelocityForSpeed(v, from, aim.point, vz, kPropGravity);
    if (d < kCloseCharacter && aim.character)
        v.z = kCloseDrop;
    const f32 length = vec3Length(v);
    const f32 speed = std::clamp(length + std::max(0.0f, 6.15f * h), 10.0f, 11.0f);
    // The floor of 1 avoids a division by zero for an arc without length.
    return v * (speed / std::max(length, 1.0f));
}

f32 propImpulseScale(f32 knockbackLength)
{
    // The factor varies only for lengths between 10 and 10.4; the clamp fixes it elsewhere.
    return std::clamp(2.5f * knockbackLength, 25.0f, 26.0f);
}

f32 propMassFactor(const f32* firstBodyMass)
{
    return firstBodyMass ? std::min(*firstBodyMass, 50.0f) / 30.0f : 1.0f;
}
