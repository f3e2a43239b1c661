// The attacker's side effects: the launcher, the shot's hit, the move's cost, the property-40
// effects at the start and end of an attack, the status-attack icon's test and holding a caught
// target at the carry marker.
#include "body/AnimTrack.h"
#include "body/BodyInstance.h"
#include "body/CharacterKind.h"
#include "body/Critter.h"
#include "combat/ApplyAttack.h"
#include "combat/AttackEffects.h"
#include "combat/AttackerObject.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatAttackProperties.h"
#include "combat/CombatGlobals.h"
#include "combat/CombatTarget.h"
#include "combat/CombatWorld.h"
#include "combat/HitEffects.h"
#include "gameobject/ZUvoGameObject.h"

#include <cmath>

namespace {

constexpr int kShot = 22;
constexpr int kCorwyShot = 36;
constexpr int kEffects = 40;

// Property-40 locations handled at the start and the end of an attack.
constexpr s32 kLocFirstWeight = 7;
constexpr s32 kLocStartEffects = 8;
constexpr s32 kLocSecondWeight = 9;
constexpr s32 kLocStatusIcon = 10;
constexpr s32 kStatusFlagLingers = 4;
constexpr f32 kStatusLingerTime = 0.5f;
constexpr s32 kStatusAttackIcon = 9;

// Gives null for a null attack, for one without hit type 40 and for one without the property, so
// callers need to test just the result.
const EffectListPayload* effectListOf(const CombatAttackData* attack)
{
    if (!attack || !attack->hasHitType(kEffects))
        return nullptr;
    const CombatAttackProperties* properties = findAttackProperties(*attack, kEffects);
    return properties ? properties->as<EffectListPayload>() : nullptr;
}

Quat orientationOf(fw::GameObjectBase* object)
{
    return object ? object->getOrientation() : Quat{0.0f, 0.0f, 0.0f, 1.0f};
}

void setEffectWeight(Critter* character, int which, f32 weight)
{
    if (character)
        character->params[which] = weight;
}

} // namespace

// Builds the launch from the owner's place and orientation. An owner at (2, 3, 0) with identity
// orientation gets the aim point (2, 8, 0). A null owner counts as standing at the origin with
// identity orientation.
void defaultLauncher(ProjectileLaunch& launch, fw::GameObjectBase* owner)
{
    launch = ProjectileLaunch();
    const Quat q = orientationOf(owner);
    launch.position = combat::positionOf(owner);
    // Forward and up in equal parts, and not normalised: the direction's length is about 1.41.
    quatRotateVector(launch.direction, q, {0.0f, 1.0f, 1.0f});
    launch.orientation = q;
    launch.gravity = {0.0f, 1.0f, -9.8f};
    Vec3 forward;
    quatAxisY(forward, q);
    launch.aimPoint = launch.position + forward * 5.0f;
    launch.values[kLaunchValueRadius] = 0.1f;
    launch.values[kLaunchValueFlightTime] = 0.5f;
    launch.values[kLaunchValueLifetime] = 10.0f;
    launch.onHit = projectileHit;
    launch.scale = 1.0f;
}

bool projectileHit(fw::GameObjectBase* projectile, CombatTarget* target)
{
    // Sets the attacker lookup alone; the other members keep the rule's defaults.
    ProjectileHitRule rule;
    rule.attackerOf = combat::attackerOf;
    return deliverProjectileHit(projectile, target, rule);
}

// Returns true when there is no target or the hit was delivered. It returns false, without
// building a record, when the target cannot be targeted, the projectile gives no view or no
// attack, or the rule refuses the pair.
bool deliverProjectileHit(fw::GameObjectBase* projectile, CombatTarget* target, const ProjectileHitRule& rule)
{
    if (!target)
        return true;
    if (!target->isTargetable())
        return false;
    ProjectileView shot;
    if (!combatWorld::viewProjectile(projectile, shot) || !shot.attack)
        return false;
    if (rule.admits && !rule.admits(shot, *target))
        return false;
    HitRecord record;
    // Taken after the checks, so a refused hit uses up no id.
    record.hitId = nextHitId();
    record.attacker = rule.attackerOf ? rule.attackerOf(shot.firer) : nullptr;
    record.target = target;
    const Vec3 at = combat::positionOf(target->getOwner());
    Vec3 facing = shot.position - at;
    // Flattened before normalising, so the facing is a horizontal unit direction from the target
    // to the shot. A shot at (3, 4, 2) and a target at the origin give (0.6, 0.8).
    facing.z = 0.0f;
    facing = vec3Normalized(facing);
    record.facing[0] = facing.x;
    record.facing[1] = facing.y;
    const Vec3 knockback = shot.velocity * rule.knockbackScale;
    // Copies the vector as three floats in a row, which relies on x, y and z lying side by side in
    // Vec3.
    std::copy(&knockback.x, &knockback.x + 3, record.knockback);
    std::copy(&shot.position.x, &shot.position.x + 3, record.hitPoint);
    const Vec3 direction = vec3Normalized(at - shot.position);
    std::copy(&direction.x, &direction.x + 3, record.hitDirection);
    record.attack = shot.attack;
    record.ranged = 1;
    record.rangedKind = 0;
    // applyAttack needs the attack, attacker, target, hit id, point and direction already in the
    // record, and it may replace the knockback and facing worked out above. Moving it up would
    // undo that.
    if (rule.applyAttack)
        applyAttack(combatGlobals().tuning, record, nullptr, *target, nullptr);
    if (rule.complete)
        rule.complete(record, shot);
    target->deliverHit(record);
    return true;
}

void AttackerObject::chooseLauncher()
{
    // Both hit types are required: an attack with hit type 22 alone keeps whatever launcher was
    // set before.
    if (!attack || !attack->hasHitType(kShot) || !attack->hasHitType(kCorwyShot))
        return;
    if (characterKey == "corwy" && combatWorld::hooks().corwyLauncher)
        launcher = combatWorld::hooks().corwyLauncher;
}

void AttackerObject::startPropertyEffects(const CombatAttackData& started)
{
    const EffectListPayload* list = effectListOf(&started);
    if (!list)
        return;
    for (const EffectListPayload::Entry& entry : list->entries) {
        switch (entry.loc) {
        case kLocFirstWeight:
            setEffectWeight(character, 0, 1.0f);
            break;
        case kLocStartEffects:
            // This call walks the whole list itself, so one location-8 entry brings out the
            // effects of the other entries too, not just its own.
            spawnAttackEffects(started, track.markerPos, owner.target());
            break;
        case kLocSecondWeight:
            setEffectWeight(character, 1, 1.0f);
            break;
        case kLocStatusIcon:
            showStatusIcon(kStatusAttackIcon, attackStatusOver, owner.target(), nullptr, false);
            break;
        default:
            break;
        }
    }
}

// Takes back the weights startPropertyEffects raised. It finds them through the current attack's
// list, so it has to run before attack is cleared or replaced.
void AttackerObject::endPropertyEffects()
{
    const EffectListPayload* list = effectListOf(attack);
    if (!list)
        return;
    for (const EffectListPayload::Entry& entry : list->entries) {
        if (entry.loc == kLocFirstWeight)
            setEffectWeight(character, 0, 0.0f);
        else if (entry.loc == kLocSecondWeight)
            setEffectWeight(character, 1, 0.0f);
    }
}

// Charges the current move once per attack, with costPaid as the latch. True means this call
// settled the cost. A move index outside the list costs nothing but still counts as paid. A cost
// above the meter is not refused: with 3 on the meter and a cost of 5, the meter goes to -2, is
// raised to 0, and the result is true.
bool AttackerObject::spendMoveCost()
{
    fw::GameObjectBase* self = owner.target();
    f32* meter = combat::meterOf(self);
    if (costPaid || !combat::attackerOf(self) || !meter)
        return false;
    const auto& mana = moveSet.manaMoves;
    const s32 index = moveSet.currentMove;
    if (index >= 0 && std::size_t(index) < mana.size() && mana[std::size_t(index)].move)
        *meter -= f32(mana[std::size_t(index)].move->cost);
    if (*meter < 0.0f)
        *meter = 0.0f;
    costPaid = 1;
    return true;
}

// The icon's test: true once its owner has no attacker object or has moved on to another hit id.
// An entry with location 10 and flag 4 in the current attack's list holds that back while the
// fighter's time is below 0.5.
bool attackStatusOver(CombatIcon* icon)
{
    fw::GameObjectBase* owner = icon ? icon->iconOwner() : nullptr;
    const AttackerObject* fighter = combat::attackerOf(owner);
    if (!fighter)
        return true;
    if (fighter->hitId == statusIconHitId(icon))
        return false;
    if (const EffectListPayload* list = effectListOf(fighter->attack))
        for (const EffectListPayload::Entry& entry : list->entries)
            if (entry.loc == kLocStatusIcon && entry.flag == kStatusFlagLingers &&
                fighter->time < kStatusLingerTime)
                return false;
    return true;
}

void AttackerObject::holdAtCarryMarker(CombatTarget* target)
{
    fw::GameObjectBase* held = target ? target->getOwner() : nullptr;
    if (!held || !carryMarker || !character)
        return;
    const PoseSample& m = carryMarker->current;
    const Vec3 offset = {m[POSE_TRANSLATION], m[POSE_TRANSLATION + 1], m[POSE_TRANSLATION + 2]};
    // The length is squared, so an offset shorter than about 0.032 counts as no offset and the
    // held object stays where it is.
    if (vec3LengthSq(offset) <= 0.001f)
        return;
    Quat rotation = {m[POSE_ROTATION], m[POSE_ROTATION + 1], m[POSE_ROTATION + 2], m[POSE_ROTATION + 3]};
    const f32 length = std::sqrt(rotation.x * rotation.x + rotation.y * rotation.y + rotation.z * rotation.z +
                                 rotation.w * rotation.w);
    // The absolute value treats q and -q, which are the same rotation, alike. The cap at 1 keeps
    // rounding from handing acos a value outside its range, and a zero quaternion yields 1, which
    // means no rotation.
    const f32 w = length > 0.0f ? std::fmin(std::fabs(rotation.w / length), 1.0f) : 1.0f;
    Quat q;
    // Twice the arc cosine of w is the rotation's angle in radians. At 0.001 or less the marker
    // counts as unrotated and the held object keeps its own orientation.
    if (std::fabs(2.0f * std::acos(w)) > 0.001f)
        quatMultiply(q, character->getOrientation(), rotation);
    else
        q = held->getOrientation();
    Vec3 turned;
    quatRotateVector(turned, character->getOrientation(), offset);
    Vec3 at = character->getPosition() + turned;
    ZUvoCritter* heldBody = held->getCritter();
    if (!heldBody) {
        // A prop: its bodies go to the hold point, raised by the carrier's own anchor height.
        at.z += character->species ? character->species->anchorZ : 0.0f;
        combatWorld::setPropTransform(held, at, q);
        return;
    }
    const f32 anchorZ = heldBody->species ? heldBody->species->anchorZ : 0.0f;
    Vec3 up;
    quatAxisZ(up, q);
    // The anchor height is taken off along the body's own up axis and added back along world z. An
    // upright body is not shifted by this; one lying with its up axis at (1, 0, 0) and an anchor
    // of 1 moves by (-1, 0, 1).
    at = at - up * anchorZ;
    at.z += anchorZ;
    heldBody->setOrigin(at, q);
}
