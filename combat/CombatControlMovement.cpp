// The fighting control's stick movement: the driver hands it the stick each frame, on the ground
// (moveOnGround: the speed fraction, the facing and the skid of a sharp turn) or in the air
// (steerInAir: the air speed fraction and direction, and the steering of the sleeping float);
// the backdash launch; and the locomotion animation slots the walk and run code asks for.
#include "combat/CombatControl.h"

#include "body/CharacterKind.h"
#include "body/Critter.h"
#include "combat/AttackerObject.h"
#include "combat/CharacterCustomStates.h"
#include "combat/CharacterData.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatAttackProperties.h"
#include "combat/CombatGlobals.h"
#include "combat/CombatMaths.h"
#include "combat/CombatOwner.h"
#include "core/Heading.h"
#include "core/Quat.h"
#include "physics/PhysicsFrame.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr f32 kPi = 3.14159265358979f;
// A turn sharper than this skids. The margin keeps a turn of exactly 15 degrees, which the arc
// cosine may answer a rounding above, from skidding.
constexpr f32 kSkidAngle = 15.0f * kPi / 180.0f + 1e-5f;
constexpr f32 kSkidSide = 0.01f; // |side| within this: straight back
constexpr f32 kStickAtRestSq = 0.01f;
constexpr f32 kBlendTime = 0.2f;
constexpr u32 kBlendLoop = 2;

constexpr f32 kMinAirLimit = 0.001f;
constexpr f32 kMinAirSpeedSq = 0.001f;
constexpr f32 kBlockedRatio = 0.75f; // slower than this share of the air limit: held back
constexpr f32 kBlockedFall = 10.0f;  // per second
constexpr f32 kAirRise = 6.667f;     // per second
constexpr f32 kAirFall = 20.0f;      // per second
constexpr f32 kSpeedDeadZone = 0.01f;

constexpr f32 kBackdashLift = 0.5f;
constexpr f32 kBackdashSpeed = 5.5f;
constexpr f32 kBackdashGravity = -13.0f;
constexpr f32 kBackdashTime = 0.15f; // seconds
constexpr u32 kBackdashSteps = KM_COLLIDE | KM_GROUND | KM_BOUNCE | KM_WIDE;

constexpr f32 kPushRun = 0.2f;
constexpr u32 kGuardRunAttribute = 1u << 8;
constexpr int kCarryAttack = 4;
constexpr int kPickUpCarry = 16;
constexpr s32 kCarryAnimProperty = 4;

bool hitStopRuns()
{
    return combatGlobals().hitStopAttack != nullptr;
}

Vec3 normalizedOrZero(const Vec3& v)
{
    const f32 length = vec3Length(v);
    return length > 0.0f ? v * (1.0f / length) : v;
}

Vec3 axisOf(const ZUvoCritter* character, int axis)
{
    Vec3 out{0.0f, axis == 1 ? 1.0f : 0.0f, 0.0f};
    if (axis == 0)
        out = {1.0f, 0.0f, 0.0f};
    if (character)
        quatAxis(out, axis, character->getOrientation());
    return out;
}

// The skid slot for a turn to a direction on the side (its dot with the right axis), or 0.
s32 skidSlot(f32 side)
{
    if (side < -kSkidSide)
        return ANIM_SKID_LEFT;
    if (side > kSkidSide)
        return ANIM_SKID_RIGHT;
    return ANIM_SKID;
}

// The slot of a pick-up carry's own run: property 4 of the attack names its animation; -1 when
// the body lacks it, 0 when the attack names none.
s32 carryRunAnim(const ZUvoCritter* character, const CombatAttackData* attack)
{
    const CombatAttackProperties* property = findAttackProperties(*attack, kCarryAnimProperty);
    const TextPairPayload* names = property ? property->as<TextPairPayload>() : nullptr;
    if (!names || names->first.empty() || !character)
        return 0;
    return static_cast<const Critter*>(character)->findAnimIndex(names->first.c_str());
}

} // namespace

void CombatControl::moveOnGround(const f32* stickMagnitude, const Vec3& direction, bool smooth)
{
    const f32 stick = *stickMagnitude;
    if (stick != 0.0f && isFreeCancel())
        requestIdleState();
    f32 target = stick;
    if (ownerIsPlayer() && character && character->species) {
        const f32 turn = character->species->turnSpeed;
        const f32 scale = hitStopRuns() ? 1.0f : timeScaleForPlayer(this);
        turnRate = turn * scale;
        target = stick * scale;
    }

    // The turn is measured on the unit direction, whatever the stick's length.
    const Vec3 d = normalizedOrZero(direction);
    const f32 side = vec3Dot(d, axisOf(character, 0));
    const f32 angle = vec3LengthSq(d) > 0.0f ? clampedAcos(vec3Dot(d, axisOf(character, 1))) : 0.0f;
    if (speed != 0.0f && angle > kSkidAngle && getEffectiveState() == CS_GROUND) {
        const s32 slot = skidSlot(side);
        if (character && currentAnim() != slot)
            playAnim(slot, kBlendLoop, kBlendTime, 0.0f);
        locomotionLocked = true;
    } else {
        locomotionLocked = false;
    }

    setMoveSpeed(target, smooth);

    const bool free = canAttack();
    if (vec3LengthSq(direction) < kStickAtRestSq) {
        if (free)
            markFacingReached();
    } else if (free) {
        setMoveDirection(direction);
        setAirDirection(direction);
    }
}

void CombatControl::steerInAir(const f32* stickMagnitude, const Vec3& direction, bool smooth)
{
    const f32 stick = *stickMagnitude;
    if (stick != 0.0f && isFreeCancel())
        requestIdleState();
    if (findStateRecord(CS_BACKDASH) || previousState == CS_BACKDASH)
        return;
    const f32 target = stick * (ownerIsPlayer() ? timeScaleForPlayer(this) : 1.0f);
    // The air velocity is the air direction x the speed fraction x the species' run speed.
    const f32 airSpeed = character && character->species ? character->species->runSpeed : 0.0f;
    const f32 limit = std::max(airSpeed * speed, kMinAirLimit);
    const PhysicsFrame* frame = character ? character->getPhysicsFrame() : nullptr;
    const Vec3 moving = frame ? frame->getVelocity() : Vec3{0.0f, 0.0f, 0.0f};
    const f32 ratio =
        std::min(std::max(moving.x * moving.x + moving.y * moving.y, kMinAirSpeedSq) / (limit * limit), 1.0f);

    if (getEffectiveState() == CS_CUSTOMSTATE && customStateFn == customStateFloatAsleep) {
        // The float reads the stick from its move's sub-state word.
        std::memcpy(&customMove.subState, &target, sizeof target);
        if (vec3LengthSq(direction) >= kStickAtRestSq)
            quatFromDirection(mover.orientation, direction, 0.0f);
        return;
    }

    if (!smooth)
        speed = target;
    else if (ratio < kBlockedRatio)
        speed = std::max(0.0f, speed - frameTime * kBlockedFall);
    else if (target > speed)
        speed = std::min(target, speed + frameTime * kAirRise);
    else
        speed = std::max(target, speed - frameTime * kAirFall);
    if (std::fabs(speed) <= kSpeedDeadZone)
        speed = 0.0f;

    const bool free = canAttack();
    if (vec3LengthSq(direction) < kStickAtRestSq) {
        if (free)
            markFacingReached();
        return;
    }
    // Steering against the flight brakes it: a full reversal stops it, sideways halves it.
    const f32 along = vec3Dot(airDirection, normalizedOrZero(direction));
    speed *= std::clamp((along + 1.0f) * 0.5f, 0.0f, 1.0f);
    setAirDirection(direction);
    if (free)
        setMoveDirection(direction);
}

void CombatControl::enterBackdash()
{
    const CharacterData* data = owner ? owner->characterData() : nullptr;
    if (!data || !character)
        return;
    stateTime = 0.0f;
    jumpCount = data->jumpcount;
    resetMotion();
    if (customStateFn)
        endMove(0);
    // The state first: entered as the state's own enter action, the change runs the exit of the
    // dash's fresh record, which would stop the mover and clear the dash flag set below.
    setState(CS_BACKDASH, false, 0);
    // Started on the body, the mover holds the body's gravity off until it stops.
    mover.reset();
    mover.start(character, kBackdashSteps);
    const Vec3 back = normalizedOrZero(-axisOf(character, 1) + Vec3{0.0f, 0.0f, kBackdashLift});
    mover.velocity = back * kBackdashSpeed;
    mover.acceleration = {0.0f, 0.0f, kBackdashGravity};
    mover.radius = character->getRadius();
    mover.timeLimit = kBackdashTime;
    if (owner)
        owner->setDashFlag(true);
}

// The slot both gaits share while something special moves the character; 0 for none.
s32 CombatControl::specialGaitAnim() const
{
    const CombatAttackData* attack = ownerAttack();
    if (attack && attack->hasHitType(kCarryAttack) && attack->hasHitType(kPickUpCarry))
        if (const s32 slot = carryRunAnim(character, attack); slot != 0)
            return slot;
    const CharacterData* data = owner->characterData();
    if (!attack && data && (data->attributes & kGuardRunAttribute) && getEffectiveState() == CS_GUARD &&
        character && character->hasAnim(ANIM_GUARD_RUN))
        return ANIM_GUARD_RUN;
    if (owner->pushRamp() >= kPushRun)
        return ANIM_PUSH_RUN;
    return 0;
}

int CombatControl::getWalkAnim() const
{
    if (!owner)
        return ANIM_WALK;
    if (const s32 slot = specialGaitAnim(); slot != 0)
        return slot;
    // A fighting character never walks: it runs slower.
    return owner->isFightingCharacter() ? ANIM_RUN : ANIM_WALK;
}

int CombatControl::getRunAnim() const
{
    if (!owner)
        return ANIM_RUN;
    const s32 slot = specialGaitAnim();
    return slot != 0 ? slot : ANIM_RUN;
}
