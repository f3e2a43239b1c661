// Ending a carry: the carried character or prop is placed at the carrier's carry point and either
// dropped on a short arc (the carrier was struck) or thrown at the best target ahead. A character
// flies through its own CS_FLOAT state, striking what it meets; a prop gets its physics back and
// an impulse.
#include "combat/CombatControl.h"

#include "body/BodyInstance.h"
#include "body/CharacterKind.h"
#include "body/Critter.h"
#include "combat/AttackerObject.h"
#include "combat/CharacterData.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatAttackProperties.h"
#include "combat/CombatCarry.h"
#include "combat/CombatGlobals.h"
#include "combat/CombatKnockback.h"
#include "combat/CombatOwner.h"
#include "combat/CombatTarget.h"
#include "combat/CombatTargeting.h"
#include "combat/CombatWorld.h"
#include "combat/KnockbackMover.h"
#include "core/Quat.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/ZUvoLocation.h"
#include "physics/PhysicsWorld.h"

#include <cmath>
#include <vector>

namespace {

constexpr s32 kLaunchProperty = 6;
constexpr s32 kCarryProperty = 4;
constexpr s32 kThrowLaunch = 6;
constexpr f32 kDropImpulse = 25.0f;
constexpr f32 kWallGap = 0.1f;
constexpr f32 kFlightRadiusScale = 1.5f;
constexpr f32 kFlightBounce = 0.15f;
constexpr f32 kTurnedMarker = 0.001f; // radians: a carry marker turned less holds no rotation
constexpr f32 kClearance = 0.5f;
constexpr f32 kSpin = 0.015f;
// The groups a thrown prop looks for targets in: the world's throw targets, then the fighters.
constexpr s32 kThrowTargetGroup = 22;
constexpr s32 kCombatCharacterGroup = 12;
constexpr s32 kComputerControl = 3;
// A carrier going into one of these states was struck out of its carry: it drops what it holds.
constexpr s32 kFirstInterruptState = 20;
constexpr s32 kLastInterruptState = 35;

// Where a carried object goes and how it is held there.
struct Carrier {
    fw::GameObjectBase* object = nullptr;
    AttackerObject* attacker = nullptr;
    Critter* body = nullptr; // null for a carrier without one
    Vec3 position = {0.0f, 0.0f, 0.0f};
    Quat orientation = {0.0f, 0.0f, 0.0f, 1.0f};
};

Quat orientationOf(fw::GameObjectBase* object)
{
    return object ? object->getOrientation() : Quat{0.0f, 0.0f, 0.0f, 1.0f};
}

// A character is placed through its body (its physics frame follows); a prop through the world.
void placeObject(fw::GameObjectBase* object, const Vec3& position, const Quat& orientation)
{
    if (ZUvoCritter* body = object->getCritter())
        body->setOrigin(position, orientation);
    else
        combatWorld::setPropTransform(object, position, orientation);
}

void faceAway(fw::GameObjectBase* object, const Vec3& direction)
{
    Quat q;
    if (yawFacing(-direction, q))
        placeObject(object, combat::positionOf(object), q);
}

Vec3 forwardOf(const Quat& q)
{
    Vec3 forward;
    quatAxisY(forward, q);
    return forward;
}

// A world-geometry ray (no phantoms, so neither the carrier nor the carried one stops it).
bool castWorldRay(const Vec3& from, const Vec3& to, Vec3& hitPoint)
{
    PhysicsWorld* world = currentPhysicsWorld();
    RayHit hit;
    if (!world || !world->castRay(from, to, kWorldProbeFilter, nullptr, hit))
        return false;
    hitPoint = hit.point;
    return true;
}

// The angle of the rotation q (radians, 0 to pi); 0 for a zero quaternion.
f32 rotationAngle(const Quat& q)
{
    const f32 length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return length > 0.0f ? 2.0f * std::acos(std::fmin(std::fabs(q.w / length), 1.0f)) : 0.0f;
}

// The carried object at the carrier's carry point: the "m_carry" marker's place lifted by the
// carrier's anchor height, or short of a wall between the carrier and that point.
void placeAtCarryPoint(const Carrier& carrier, fw::GameObjectBase* carried, bool drop)
{
    Quat reference = orientationOf(carried);
    Vec3 anchor = carrier.body ? carrier.body->getPosition() : carrier.position;
    const MarkerState* marker = carrier.attacker ? carrier.attacker->carryMarker : nullptr;
    f32 anchorZ = 0.0f;
    if (carrier.body) {
        const Quat bodyOrientation = carrier.body->getOrientation();
        anchorZ = carrier.body->species ? carrier.body->species->anchorZ : 0.0f;
        if (marker) {
            const PoseSample& m = marker->current;
            const Quat rotation = {m[POSE_ROTATION], m[POSE_ROTATION + 1], m[POSE_ROTATION + 2],
                                   m[POSE_ROTATION + 3]};
            if (drop && rotationAngle(rotation) > kTurnedMarker)
                quatMultiply(reference, bodyOrientation, rotation);
            Vec3 offset;
            quatRotateVector(offset, bodyOrientation,
                             {m[POSE_TRANSLATION], m[POSE_TRANSLATION + 1], m[POSE_TRANSLATION + 2]});
            anchor = anchor + offset;
        }
    }
    Vec3 up;
    quatAxisZ(up, reference);
    Vec3 point = anchor - up * anchorZ;
    point.z += anchorZ;
    Vec3 wall;
    const Vec3 from = {carrier.position.x, carrier.position.y, point.z};
    if (castWorldRay(from, point, wall))
        point = wall + forwardOf(orientationOf(carried)) * kWallGap;
    placeObject(carried, point, orientationOf(carried));
}

// The flight of a carried object from where it was placed: a ballistic arc of level levels of the
// launch record, along dir; the launch fields of the carried hit take it.
void launchCarried(HitRecord& current, fw::GameObjectBase* carried, const Carrier& carrier,
                   const CombatAttackProperties* launch, s32 level, const Vec3& dir)
{
    const ThrowCarriedPayload* p = launch ? launch->as<ThrowCarriedPayload>() : nullptr;
    // Without a launch record the object keeps still: no flight, and a float without its record
    // starts no mover.
    Vec3 velocity = {0.0f, 0.0f, 0.0f};
    if (p) {
        const f32 time = f32(level) * p->timePerLvl;
        const Vec3 destination = carrier.position + dir * (f32(level) * p->distPerLvl);
        velocity = launchVelocity(combat::positionOf(carried), destination, dir, time, p->gravity);
    }
    current.knockback[0] = velocity.x;
    current.knockback[1] = velocity.y;
    current.knockback[2] = velocity.z;
    current.knockbackType = p ? u32(kLaunchProperty) : 0u;
    current.knockbackData = p ? launch : nullptr;
}

Vec3 knockbackOf(const HitRecord& record)
{
    return {record.knockback[0], record.knockback[1], record.knockback[2]};
}

// The candidates of a thrown prop: the world's throw targets, then the computer's fighters.
std::vector<PropThrowCandidate> propThrowCandidates(fw::GameObjectBase* carried)
{
    std::vector<PropThrowCandidate> out;
    GameObjectManager::ObjectList members;
    if (GameObjectManager::instance().copyGroup(kThrowTargetGroup, members))
        for (fw::GameObjectBase* object : members)
            if (object != carried && combatWorld::isThrowTarget(object))
                out.push_back({combat::positionOf(object), false});
    members.clear();
    if (GameObjectManager::instance().copyGroup(kCombatCharacterGroup, members))
        for (fw::GameObjectBase* object : members) {
            const CombatControl* control = combat::combatControlOf(object);
            const CombatOwner* fighter = control ? control->owner : nullptr;
            if (fighter && fighter->isFightingCharacter() && fighter->controlMode() == kComputerControl)
                out.push_back({combat::positionOf(object), true});
        }
    return out;
}

Quat halfTurned(const Quat& q)
{
    Quat out;
    quatMultiply(out, q, Quat{0.0f, 0.0f, 1.0f, 0.0f});
    return out;
}

// The throw's direction: toward the auto-target ahead when it stands in the carrier's wedge (the
// carrier turns to it), else the launch record's direction turned by the carrier; horizontal.
Vec3 aimThrow(Carrier& carrier, const ThrowReading& k, f32 reach)
{
    Vec3 dir;
    quatRotateVector(dir, carrier.orientation, k.direction);
    if (!carrier.attacker)
        return horizontalUnit(dir);
    AttackerObject& attacker = *carrier.attacker;
    CombatTarget* target = findAutoTarget(forwardOf(carrier.orientation) * reach, combatGlobals().tuning,
                                          attacker, carrier.position, 0.0f);
    const Vec3 at = target ? combat::positionOf(target->getOwner()) : Vec3{};
    Quat facing;
    if (target && attacker.isInAttackWedge(&attacker.wedge, at) && yawFacing(at - carrier.position, facing)) {
        if (carrier.body)
            carrier.body->setOrigin(carrier.body->getPosition(), facing);
        carrier.orientation = facing;
        dir = forwardOf(facing);
    }
    return horizontalUnit(dir);
}

// A thrown character flies wider and bounces a little, and strikes with the carry's follow-up
// attack what it meets.
void flyThrown(CombatControl& thrown, const Carrier& carrier, const CombatAttackData* carry)
{
    const f32 radius = thrown.character ? thrown.character->getRadius() : 0.0f;
    thrown.mover.radius = radius * kFlightRadiusScale;
    thrown.mover.bounceFactor = kFlightBounce;
    CombatControl* thrower = combat::combatControlOf(carrier.object);
    const CombatAttackData* attack =
        carrier.attacker && carrier.attacker->attack ? carrier.attacker->attack : carry;
    const CombatAttackProperties* carryKeys =
        attack ? findAttackProperties(*attack, kCarryProperty) : nullptr;
    const TextPairPayload* names = carryKeys ? carryKeys->as<TextPairPayload>() : nullptr;
    const CombatAttackData* strike = nullptr;
    if (names && !names->second.empty()) {
        const CharacterData* data = thrower && thrower->owner ? thrower->owner->characterData() : nullptr;
        s32 texgroup = data ? data->texgroup : 0;
        strike =
            findAttackData(carrier.attacker->characterKey.c_str(), names->second.c_str(), nullptr, texgroup);
    }
    thrown.startThrownHits(thrower, strike);
}

void throwProp(HitRecord& current, fw::GameObjectBase* prop, const Carrier& carrier)
{
    const Vec3 forward = forwardOf(carrier.body ? carrier.body->getOrientation() : carrier.orientation);
    const PropThrowAim aim = choosePropThrowAim(carrier.position, forward, propThrowCandidates(prop));
    const Vec3 at = combat::positionOf(prop);
    Vec3 wall;
    if (castWorldRay(at - forward * kClearance, at + forward * kClearance + Vec3{0.0f, 0.0f, kClearance},
                     wall))
        combatWorld::setPropTransform(prop, wall - forward * kClearance, prop->getOrientation());
    combatWorld::setObjectPhysicsInWorld(prop, true, true);
    const Vec3 spin = {crtRandomRange(-kSpin, kSpin), crtRandomRange(-kSpin, kSpin),
                       crtRandomRange(-kSpin, kSpin)};
    const Vec3 from = carrier.body ? carrier.body->getPosition() : carrier.position;
    const Vec3 velocity = propThrowVelocity(from, aim);
    f32 mass = 0.0f;
    const f32 factor = propImpulseScale(vec3Length(knockbackOf(current))) *
                       propMassFactor(combatWorld::propFirstBodyMass(prop, mass) ? &mass : nullptr);
    combatWorld::applyPropImpulse(prop, velocity * factor, spin);
}

} // namespace

void CombatControl::throwCarried(CombatTarget* held, s32 carrierState, s32 throwKind)
{
    fw::GameObjectBase* carried = held ? held->getOwner() : nullptr;
    if (!carried)
        return;
    CombatControl* carriedControl = held->getCombatControl();
    Carrier carrier;
    carrier.attacker = held->current.attacker;
    carrier.object = carrier.attacker ? carrier.attacker->getOwner() : nullptr;
    if (carrier.object) {
        carrier.body = carrier.attacker->character;
        carrier.position = combat::positionOf(carrier.object);
        carrier.orientation = carrier.object->getOrientation();
        // The carry ends here: the carrier lets go, whatever happens to the object next.
        if (carrier.attacker->getCarried() == carried)
            carrier.attacker->carried.reset();
    }
    const CombatAttackData* carry = held->current.attack;
    const CombatAttackProperties* launch = carry ? findAttackProperties(*carry, kLaunchProperty) : nullptr;
    const ThrowCarriedPayload* keys = launch ? launch->as<ThrowCarriedPayload>() : nullptr;
    const bool interrupted = carrierState >= kFirstInterruptState && carrierState <= kLastInterruptState;
    bool flies = false;
    if (carrier.object && interrupted) {
        const s32 level = carry ? carry->atklvl : 0;
        const ThrowReading k = keys ? interpolateByLevel(*keys, level) : ThrowReading{};
        Vec3 turned;
        quatRotateVector(turned, carrier.orientation, k.direction);
        const Vec3 dir = horizontalUnit(turned);
        faceAway(carried, dir);
        placeAtCarryPoint(carrier, carried, true);
        launchCarried(held->current, carried, carrier, keys ? launch : nullptr, level, dir);
        flies = true;
        if (!carriedControl) {
            combatWorld::setObjectPhysicsInWorld(carried, true, true);
            combatWorld::applyPropImpulse(carried, knockbackOf(held->current) * kDropImpulse, Vec3{});
        }
    } else if (carrier.object && throwKind == kThrowLaunch) {
        const ThrowReading k = keys ? interpolateByLevel(*keys, held->current.attackLevel) : ThrowReading{};
        if (keys)
            held->current.attackLevel = k.level;
        const f32 reach = keys ? f32(k.level) * keys->distPerLvl : 0.0f;
        const Vec3 dir = aimThrow(carrier, k, reach);
        if (vec3LengthSq(knockbackOf(held->current)) != 0.0f)
            faceAway(carried, dir);
        else
            placeObject(carried, combat::positionOf(carried), halfTurned(carrier.orientation));
        placeAtCarryPoint(carrier, carried, false);
        launchCarried(held->current, carried, carrier, keys ? launch : nullptr, k.level, dir);
        flies = true;
        if (!carriedControl)
            throwProp(held->current, carried, carrier);
    }
    if (flies && carriedControl) {
        // Its CS_THROW ends now and puts it back at its saved position: that is the carry point.
        carriedControl->savedPosition = combat::positionOf(carried);
        carriedControl->setState(CS_FLOAT, true, 0);
        if (!interrupted)
            flyThrown(*carriedControl, carrier, carry);
    }
    if (held->isDead() && carriedControl)
        carriedControl->enterDead(0, CS_DOWN);
}
