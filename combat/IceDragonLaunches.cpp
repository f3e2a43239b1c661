// The launch records of the ice dragon's shots (falling ice, head shot, breath puff) and their
// hit callback. A builder starts from a record of zeros with scale 1 and aims at the player; the
// shots carry the attack they were launched with, and their hits are scaled by the current
// dragon's damage factor.
#include "body/BodyInstance.h"
#include "body/Critter.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatGlobals.h"
#include "combat/CombatTarget.h"
#include "combat/IceDragonControl.h"
#include "core/Heading.h"
#include "platform/os/Os.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

constexpr f32 kPi = 3.14159265358979f;
// Breath and head shot leave their marker tilted this far down about its own X axis.
constexpr f32 kShotTilt = 20.0f * kPi / 180.0f;

constexpr f32 kIceSpread = 1.5f; // the falling ice lands within half of it of the player
constexpr f32 kIceVelocity = -17.5f;
constexpr f32 kIceGravity = -17.0f;
constexpr f32 kIceRadius = 0.45f;
constexpr f32 kIceLifetime = 10.0f;

constexpr f32 kHeadShotLead = 1.5f; // ahead of the head along the body's forward axis
constexpr f32 kHeadShotReach = 8.0f;
constexpr f32 kHeadShotRadius = 0.45f;
constexpr f32 kHeadShotTime = 0.85f;       // seconds over the reach
constexpr f32 kHeadShotTimeLate = 0.675f;  // in the battle's third phase
constexpr f32 kHeadShotStageFactors[] = {1.0f, 1.05f, 1.1f, 1.15f, 1.2f}; // by the boss stage

constexpr f32 kBreathReach = 5.0f;
constexpr f32 kBreathSpeed = 5.0f * 1.25f;
constexpr f32 kBreathRadius = 0.5f;
constexpr f32 kBreathLifetime = 0.8f;

// Of the shot's velocity, the share a hit of the dragon's shots pushes with.
constexpr f32 kShotKnockbackShare = 0.085f;

ProjectileLaunch blankLaunch()
{
    ProjectileLaunch launch;
    launch.scale = 1.0f;
    return launch;
}

fw::GameObjectBase* playerObject()
{
    return combatGlobals().player.target();
}

ZUvoCritter* bodyOf(const IceDragonControl& dragon)
{
    if (fw::GameObjectBase* owner = dragon.ownerObject())
        if (ZUvoCritter* critter = owner->getCritter())
            return critter;
    return dragon.character;
}

} // namespace

void IceDragonControl::markerPlacement(const ZUvoCritter& body, const char* name, Vec3& position, Quat& orientation)
{
    ZUvoCritter::getCharacterMarkerPosition(position, body, name, nullptr);
    orientation = body.getOrientation();
    for (BodyInstanceNode* node = body.first(); node; node = body.nextOf(node)) {
        BodyInstance& instance = node->instance;
        if (!instance.resource || instance.boneCount() <= 0)
            continue;
        if (const MarkerState* marker = instance.findMarker(name)) {
            const PoseSample& s = marker->current;
            const Quat local = {s[POSE_ROTATION], s[POSE_ROTATION + 1], s[POSE_ROTATION + 2], s[POSE_ROTATION + 3]};
            if (quatIsFinite(local) && local.x * local.x + local.y * local.y + local.z * local.z + local.w * local.w > 0.0f)
                quatMultiply(orientation, local, orientation);
        }
        break;
    }
}

Quat IceDragonControl::tiltedDown(const Quat& q)
{
    Vec3 axis;
    quatAxisX(axis, q);
    axis = axis * -1.0f;
    const f32 lengthSq = vec3LengthSq(axis);
    if (lengthSq * kShotTilt < FLT_MIN)
        return q;
    axis = axis * (1.0f / std::sqrt(lengthSq));
    const f32 s = std::sin(kShotTilt * 0.5f);
    const Quat tilt = {axis.x * s, axis.y * s, axis.z * s, std::cos(kShotTilt * 0.5f)};
    Quat out;
    quatMultiply(out, q, tilt);
    return out;
}

namespace {

// The damage factor of the dragon's hits; 1 when the dragon is gone.
f32 dragonDamageScale()
{
    return IceDragonControl::current ? IceDragonControl::current->attackDamageScale() : 1.0f;
}

// A target of the shot's own firer, or one that answers as invulnerable (a boss part), takes
// nothing; neither does one that already holds the shot's hit id (one breath, one hit).
bool dragonShotAdmits(const ProjectileView& shot, CombatTarget& target)
{
    if (shot.firer && target.getOwner() == shot.firer)
        return false;
    if (target.isBossPart())
        return false;
    return shot.hitId == 0 || target.current.hitId != shot.hitId;
}

void completeDragonShotHit(HitRecord& record, const ProjectileView& shot)
{
    if (shot.hitId != 0)
        record.hitId = shot.hitId;
    record.dizzy = 1.0f;
    record.damage = s32(shot.attack->damage * dragonDamageScale());
    const Vec3 push = vec3Normalized(Vec3{-shot.velocity.x, -shot.velocity.y, 0.0f});
    record.facing[0] = push.x;
    record.facing[1] = push.y;
    record.ranged = 1;
    record.rangedKind = 0;
}

} // namespace

ProjectileLaunch IceDragonControl::makeFallingIceLaunch() const
{
    ProjectileLaunch launch = blankLaunch();
    fw::GameObjectBase* player = playerObject();
    // Without a player (the roar launches none then) the ice falls around the dragon.
    const Vec3 around = combat::positionOf(player ? player : ownerObject());
    const f32 r1 = f32(os::crtRand()) * kIceSpread / f32(os::kCrtRandMax) - kIceSpread * 0.5f;
    const f32 r2 = f32(os::crtRand()) * kIceSpread / f32(os::kCrtRandMax) - kIceSpread * 0.5f;
    launch.position = around + Vec3{r1, r2, 0.0f};
    launch.direction = {0.0f, 0.0f, kIceVelocity};
    launch.gravity = {0.0f, 0.0f, kIceGravity};
    launch.aimPoint = around;
    launch.values[kLaunchValueRadius] = kIceRadius;
    launch.values[kLaunchValueLifetime] = kIceLifetime;
    launch.onHit = projectileHitDragonScaled;
    return launch;
}

ProjectileLaunch IceDragonControl::makeHeadShotLaunch(const IceDragonControl& dragon)
{
    ProjectileLaunch launch = blankLaunch();
    Vec3 head = {0.0f, 0.0f, 0.0f};
    Quat headOrientation = kQuatIdentity;
    Quat bodyOrientation = kQuatIdentity;
    if (const ZUvoCritter* body = bodyOf(dragon)) {
        markerPlacement(*body, "head", head, headOrientation);
        bodyOrientation = body->getOrientation();
    }
    Vec3 forward;
    quatAxisY(forward, bodyOrientation);
    const Vec3 start = head + forward * kHeadShotLead;

    const s32 stage = std::clamp(combatGlobals().bossStage, 0, 4);
    const f32 k = (dragon.phase == 2 ? kHeadShotTimeLate : kHeadShotTime) * kHeadShotStageFactors[stage];

    fw::GameObjectBase* player = playerObject();
    // Without a player, or with the player right at the start, the shot leaves along the head.
    Vec3 d = player ? combat::positionOf(player) - start : Vec3{0.0f, 0.0f, 0.0f};
    if (vec3LengthSq(d) > 0.0f)
        d = vec3Normalized(d);
    else
        quatAxisY(d, tiltedDown(headOrientation));
    Quat facing;
    quatFromDirection(facing, d, 0.0f);
    Vec3 facingForward;
    quatAxisY(facingForward, facing);

    launch.position = start;
    launch.direction = d * (kHeadShotReach / k);
    launch.orientation = facing;
    launch.aimPoint = player ? combat::positionOf(player) : start + facingForward * kHeadShotReach;
    launch.values[kLaunchValueRadius] = kHeadShotRadius;
    launch.values[kLaunchValueLifetime] = k;
    launch.flags = kLaunchUseVelocity;
    launch.onHit = projectileHitDragonScaled;
    return launch;
}

ProjectileLaunch IceDragonControl::makeBreathLaunch(const IceDragonControl& dragon)
{
    ProjectileLaunch launch = blankLaunch();
    Vec3 jaw = {0.0f, 0.0f, 0.0f};
    Quat jawOrientation = kQuatIdentity;
    if (const ZUvoCritter* body = bodyOf(dragon))
        markerPlacement(*body, "head_jaw", jaw, jawOrientation);
    const Quat q = tiltedDown(jawOrientation);
    Vec3 y;
    quatAxisY(y, q);
    launch.position = jaw + y;
    launch.direction = y * kBreathSpeed;
    launch.orientation = q;
    launch.aimPoint = launch.position + y * kBreathReach;
    launch.values[kLaunchValueRadius] = kBreathRadius;
    launch.values[kLaunchValueLifetime] = kBreathLifetime;
    launch.flags = kLaunchNoCollision | kLaunchUseVelocity;
    launch.onHit = projectileHitDragonScaled;
    return launch;
}

bool projectileHitDragonScaled(fw::GameObjectBase* projectile, CombatTarget* target)
{
    ProjectileHitRule rule;
    rule.attackerOf = combat::attackerOf;
    rule.knockbackScale = kShotKnockbackShare;
    rule.admits = dragonShotAdmits;
    rule.complete = completeDragonShotHit;
    return deliverProjectileHit(projectile, target, rule);
}
