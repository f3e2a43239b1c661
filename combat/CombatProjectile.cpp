// The fighter's shots: its launcher aims an arc at the brain's target, leading a moving target by
// the arc's flight time and missing by a random amount that grows with the distance; its hit
// callback applies the shot's attack to the target it touches.
#include "ai/stats/AIStats.h"
#include "body/CharacterKind.h"
#include "combat/Combat.h"
#include "combat/CombatBrainFace.h"
#include "combat/IceDragonControl.h"
#include "core/Random.h"
#include "gameobject/GameObject.h"
#include "physics/PhysicsFrame.h"

#include <algorithm>
#include <cmath>

namespace {

// The arc's flight time by the distance fraction (fifths of the full distance).
constexpr f32 kFlightTimes[] = {0.1f, 0.2f, 0.3f, 0.5f, 0.65f, 0.7f};
constexpr f32 kShortestFraction = 0.1f;
constexpr f32 kLaunchRadius = 0.2f;
constexpr f32 kLaunchLifetime = 10.0f;
constexpr f32 kGravity = 9.8f;
// Without a target in front the shot is lobbed this far ahead, taking this long.
constexpr f32 kLobDistance = 5.0f;
constexpr f32 kLobTime = 0.5f;
// The vertical share of a target's velocity that the lead follows.
constexpr f32 kVerticalLead = 0.1f;
constexpr f32 kShotKnockback = 0.085f;
constexpr f32 kTwoPi = 6.2831853f;

// The fighting character's attacker part of the firing object; null for any other firer.
AttackerObject* fighterAttackerOf(fw::GameObjectBase* firer)
{
    Combat* fighter = Combat::of(firer);
    return fighter ? static_cast<AttackerObject*>(fighter) : nullptr;
}

Quat orientationOf(fw::GameObjectBase* object)
{
    return object ? object->getOrientation() : kQuatIdentity;
}

const PhysicsFrame* physicsFrameOf(fw::GameObjectBase* object)
{
    auto* gameObject = dynamic_cast<GameObject*>(object);
    ZUvoCritter* critter = gameObject ? gameObject->getCritter() : nullptr;
    return critter ? critter->getPhysicsFrame() : nullptr;
}

f32 speciesScaleOf(fw::GameObjectBase* object)
{
    auto* gameObject = dynamic_cast<GameObject*>(object);
    ZUvoCritter* critter = gameObject ? gameObject->getCritter() : nullptr;
    return critter && critter->species ? critter->species->scale : 1.0f;
}

} // namespace

void Combat::launchProjectile(ProjectileLaunch& out, fw::GameObjectBase* gameObject)
{
    const ProjectileLaunchRecord record = fillLaunchRecord(gameObject);
    out = ProjectileLaunch();
    out.position = record.origin;
    out.direction = record.velocity;
    out.orientation = record.orientation;
    out.gravity = record.gravity;
    out.aimPoint = record.targetPoint;
    out.values[kLaunchValueRadius] = record.spread;
    out.values[kLaunchValueFlightTime] = record.flightTime;
    out.values[kLaunchValueLifetime] = record.range;
    out.flags = record.flags;
    out.onHit = record.onHit;
    out.scale = record.scale;
}

ProjectileLaunchRecord Combat::fillLaunchRecord(fw::GameObjectBase* gameObject)
{
    ProjectileLaunchRecord record;
    record.spread = kLaunchRadius;
    record.range = kLaunchLifetime;
    record.scale = 1.0f;
    record.onHit = projectileHit;

    Combat* self = Combat::of(gameObject);
    fw::GameObjectBase* target = self && self->brain ? self->brain->target() : nullptr;
    const Vec3 origin = combat::positionOf(gameObject);
    const Quat orientation = orientationOf(gameObject);
    const Vec3 toTarget = target && gameObject ? combat::positionOf(target) - origin : Vec3{0.0f, 0.0f, 0.0f};
    Vec3 forward;
    quatAxisY(forward, orientation);
    const f32 distance = vec3Length(toTarget);

    record.origin = origin;
    record.orientation = orientation;
    if (target && distance > 0.0f && vec3Dot(toTarget, forward) > 0.0f) {
        const f32 full = AIGeneralSettings::instance().rangedAttackAccuracyRangeDistance;
        // No full distance set: every target counts as far away.
        const f32 x = full > 0.0f ? std::min(distance / full, 1.0f) : 1.0f;
        const f32 t = flightTime(x);
        record.targetPoint = leadAimPoint(target, t, x);
        record.velocity = record.targetPoint - origin;
        record.gravity = {0.0f, 0.0f, -kGravity};
        record.flightTime = t;
        return record;
    }
    quatRotateVector(record.velocity, orientation, {0.0f, 1.0f, 1.0f});
    record.gravity = {0.0f, 1.0f, -kGravity};
    record.targetPoint = origin + forward * kLobDistance;
    record.flightTime = kLobTime;
    return record;
}

bool Combat::projectileHit(fw::GameObjectBase* projectile, CombatTarget* target)
{
    ProjectileHitRule rule;
    rule.attackerOf = fighterAttackerOf;
    rule.applyAttack = true;
    rule.knockbackScale = kShotKnockback;
    if (!deliverProjectileHit(projectile, target, rule))
        return false;
    // A hit delivered while the dragon is in one of its flagged attack states raises that flag.
    if (IceDragonControl* dragon = target ? IceDragonControl::current : nullptr)
        if (s32* flag = dragon->hitFlagFor(dragon->state))
            *flag = 1;
    return true;
}

f32 Combat::flightTime(f32 x)
{
    constexpr s32 last = s32(sizeof kFlightTimes / sizeof kFlightTimes[0]) - 1;
    const f32 base = x > kShortestFraction ? x : kShortestFraction;
    const s32 i = std::clamp(s32(x * 10.0f * 0.5f), 0, last);
    return base * kFlightTimes[i];
}

Vec3 Combat::leadAimPoint(fw::GameObjectBase* target, f32 lead, f32 spread)
{
    const AIGeneralSettings& settings = AIGeneralSettings::instance();
    Vec3 p = combat::positionOf(target);
    if (settings.rangedAttackUseVelocityPrediction)
        if (const PhysicsFrame* frame = physicsFrameOf(target)) {
            const Vec3 v = frame->velocity;
            p = p + Vec3{v.x, v.y, v.z * kVerticalLead} * lead;
        }
    const f32 angle = randomFloat(kTwoPi);
    const f32 r = randomFloat(settings.rangedAttackAccuracyRange * speciesScaleOf(target) * spread);
    p.x += std::cos(angle) * r;
    p.y += std::sin(angle) * r;
    return p;
}
