/*
 * Computes the push or throw a hit gives, from the distance between attacker and target, and
 * writes it into the hit record. Both entry points look up their attack property, interpolate a
 * level and a direction by distance, and fill the record for the struck target. They then copy
 * that record, overwrite the copy for each splash pair with a usable target, and deliver it;
 * delivering the struck target's own record is left to the caller. Throws get their velocity from
 * launchVelocity, which solves for a flight of given duration.
 */
#include "combat/CombatKnockback.h"

#include "combat/CombatAttackData.h"
#include "combat/CombatAttackProperties.h"
#include "combat/CombatGlobals.h"
#include "combat/CombatMaths.h"
#include "gameobject/GameObjectBase.h"

#include <algorithm>
#include <cmath>

namespace {

// Distance knockback strengths are the "launch_lvl" entries, after the five "lvl" ones.
constexpr int kLaunchStrengthBase = 5;

// A zero vector comes back unchanged instead of being divided by its length, so callers get no
// push rather than NaN.
Vec3 unitOrZero(const Vec3& v)
{
    const f32 length = vec3Length(v);
    return length != 0.0f ? v * (1.0f / length) : v;
}

f32 launchStrength(s32 level)
{
    // The interpolation keeps levels within 1..5.
    const s32 clamped = std::clamp(level, 1, 5);
    // Level 1 reads entry 5 and level 5 entry 9; a level of 7 is clamped and also reads entry 9.
    return pushbackStrengthTable[kLaunchStrengthBase + clamped - 1];
}

bool positionOf(CombatTarget* target, Vec3& out)
{
    // Fails for a null target as well as for one without an owner, leaving out untouched.
    fw::GameObjectBase* owner = target ? target->getOwner() : nullptr;
    if (!owner)
        return false;
    owner->getPosition(out);
    return true;
}

Vec3 horizontal(const Vec3& v)
{
    return {v.x, v.y, 0.0f};
}

void setKnockback(HitRecord& record, const Vec3& knockback)
{
    record.knockback[0] = knockback.x;
    record.knockback[1] = knockback.y;
    record.knockback[2] = knockback.z;
    // The facing points against the push and keeps its length: a knockback of (3, 4, 0) gives (-3,
    // -4).
    record.facing[0] = -knockback.x;
    record.facing[1] = -knockback.y;
}

// The splash target of a pair, or null for an index outside the list.
CombatTarget* splashTargetOf(const std::vector<CombatTarget*>& targets, const SplashPair& pair)
{
    return pair.index < targets.size() ? targets[pair.index] : nullptr;
}

} // namespace

void applyDistanceKnockback(const KnockbackSource& attacker, HitRecord& record, const Vec3& targetPosition,
                            const std::vector<CombatTarget*>& splashTargets,
                            const std::vector<SplashPair>& splashPairs)
{
    if (!record.attack)
        return;
    const CombatAttackProperties* property = findAttackProperties(*record.attack, 3);
    const ThrowKeysPayload* keys = property ? property->as<ThrowKeysPayload>() : nullptr;
    if (!keys)
        return;
    record.knockbackType = 3;
    record.knockbackData = property;

    const Vec3 offset = targetPosition - attacker.position;
    // The body radius is taken off so that distance counts from the attacker's edge: 5 away with
    // radius 1 reads as 4. Inside the radius the value is negative.
    const ThrowReading k = interpolateByDistance(*keys, vec3Length(offset) - attacker.bodyRadius);
    Vec3 direction;
    // Hit type 25 aims the push along the line from attacker to target; without it the push
    // follows the way the attacker is oriented.
    if (record.attack->hasHitType(25))
        direction = rotateByYawPitch(k.direction, headingOf(offset), 0.0f);
    else
        quatRotateVector(direction, attacker.orientation, k.direction);
    setKnockback(record, unitOrZero(direction) * launchStrength(k.level));
    record.attackLevel = k.level;

    // Copied only after the record is filled, so splash hits inherit the attack, knockback type
    // and property. The loop reuses this one copy and replaces knockback, facing, level and
    // target.
    HitRecord splash = record;
    for (const SplashPair& pair : splashPairs) {
        CombatTarget* target = splashTargetOf(splashTargets, pair);
        Vec3 p;
        if (!positionOf(target, p))
            continue;
        const Vec3 e = p - targetPosition;
        const ThrowReading ks = interpolateByDistance(*keys, vec3Length(e) - attacker.bodyRadius);
        f32 yaw = 0.0f;
        f32 pitch = 0.0f;
        yawPitchOf(e, yaw, pitch); // a coincident target takes yaw and pitch 0
        setKnockback(splash,
                     unitOrZero(rotateByYawPitch(ks.direction, yaw, pitch)) * launchStrength(ks.level));
        splash.attackLevel = ks.level;
        splash.target = target;
        target->deliverHit(splash);
    }
}

void applyLaunchKnockback(const KnockbackSource& attacker, const Vec3& targetPosition,
                          const std::vector<CombatTarget*>& splashTargets, HitRecord& record,
                          const std::vector<SplashPair>& splashPairs)
{
    if (!record.attack)
        return;
    const CombatAttackProperties* property = findAttackProperties(*record.attack, 6);
    const ThrowCarriedPayload* launch = property ? property->as<ThrowCarriedPayload>() : nullptr;
    if (!launch)
        return;
    // Set before the flight check, so a record that launches nothing still carries type 6 and its
    // property.
    record.knockbackType = 6;
    record.knockbackData = property;

    // Height is ignored here: a target on a ledge gets the same level as one below it at the same
    // ground distance.
    const Vec3 h = horizontal(targetPosition - attacker.position);
    const ThrowReading k = interpolateByDistance(*launch, vec3Length(h) - attacker.bodyRadius);
    const Vec3 towards = unitOrZero(h);
    const f32 flight = f32(k.level) * launch->timePerLvl;
    // No flight time, no flight: the record keeps the knockback it had.
    if (flight <= 0.0f)
        return;
    const Vec3 up = unitOrZero(rotateByYawPitch(k.direction, headingOf(towards), 0.0f));
    // The landing point is measured from the attacker, not from the target: level 3 with
    // distPerLvl 2 lands 6 away from the attacker.
    const Vec3 destination = attacker.position + towards * (f32(k.level) * launch->distPerLvl);
    const Vec3 velocity = launchVelocity(attacker.position, destination, up, flight, launch->gravity);
    record.knockback[0] = velocity.x;
    record.knockback[1] = velocity.y;
    record.knockback[2] = velocity.z;
    // Unlike setKnockback, this scales the facing to unit length: velocity (3, 4, 9) gives (-0.6,
    // -0.8), and a purely vertical throw gives zero.
    const f32 facingLength = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y);
    record.facing[0] = facingLength != 0.0f ? -velocity.x / facingLength : 0.0f;
    record.facing[1] = facingLength != 0.0f ? -velocity.y / facingLength : 0.0f;
    record.attackLevel = k.level;

    HitRecord splash = record;
    for (const SplashPair& pair : splashPairs) {
        CombatTarget* target = splashTargetOf(splashTargets, pair);
        Vec3 p;
        if (!positionOf(target, p))
            continue;
        const Vec3 hi = horizontal(p - targetPosition);
        const ThrowReading ki = interpolateByDistance(*launch, vec3Length(hi) - attacker.bodyRadius);
        const f32 flightI = f32(ki.level) * launch->timePerLvl;
        // Skips this pair only; a nearer or farther splash target may have a level with a flight
        // time.
        if (flightI <= 0.0f)
            continue;
        const Vec3 towardsI = unitOrZero(hi);
        const Vec3 upI = unitOrZero(rotateByYawPitch(ki.direction, headingOf(towardsI), 0.0f));
        // The arc is computed from the struck target's position, which is also where the splash
        // distance is measured from.
        const Vec3 destinationI = targetPosition + towardsI * (f32(ki.level) * launch->distPerLvl);
        setKnockback(splash, launchVelocity(targetPosition, destinationI, upI, flightI, launch->gravity));
        splash.attackLevel = ki.level;
        splash.target = target;
        target->deliverHit(splash);
    }
}

Vec3 launchVelocity(const Vec3& from, const Vec3& to, const Vec3& up, f32 t, f32 g)
{
    const Vec3 p = to - from;
    const f32 lengthSq = vec3LengthSq(p);
    // Projects up onto the path, guarding the division for a zero path. With path (6, 0, 0) and up
    // (0.6, 0, 0.8), along is (0.6, 0, 0) and across (0, 0, 0.8).
    const Vec3 along = lengthSq != 0.0f ? p * (vec3Dot(p, up) / lengthSq) : Vec3{0.0f, 0.0f, 0.0f};
    const Vec3 across = up - along;
    // Half of t times g is the speed that gravity cancels by mid-flight, bringing the body back to
    // the path at time t. With t 2 and g 10 the example rises at 10 and travels at 6 / 2 = 3,
    // giving (3, 0, 10). The travel direction comes from along, so up has to lean towards the
    // destination: perpendicular to the path it adds no forward speed.
    Vec3 result = unitOrZero(across) * (0.5f * t * g);
    if (t != 0.0f)
        result = result + unitOrZero(along) * (std::sqrt(lengthSq) / t);
    return result;
}
