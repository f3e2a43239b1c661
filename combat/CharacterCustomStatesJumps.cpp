// The moves that throw a character along a computed path instead of letting its physics frame
// carry it: the gnome's jump attack, the super jump and the leap attack onto a target, each driving
// the control's first knockback mover and putting the character where the mover is every frame;
// and the player's flail while the ice-dragon boss blows.
#include "combat/CharacterCustomStates.h"

#include "body/Critter.h"
#include "combat/AttackerObject.h"
#include "combat/CharacterCustomStatesSupport.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatAttackProperties.h"
#include "combat/CombatControl.h"
#include "combat/CombatKnockback.h"
#include "combat/CombatMaths.h"
#include "combat/CombatTarget.h"
#include "combat/CombatTargeting.h"
#include "combat/IceDragonControl.h"
#include "physics/PhysicsFrame.h"
#include "script/ScriptCall.h"

#include <algorithm>
#include <cmath>

using namespace customstate;

namespace {

constexpr f32 kGnomeGravity = 12.0f;
constexpr f32 kGnomeSpeed = 4.0f;
constexpr f32 kSuperJumpGravity = 25.0f;
constexpr f32 kSuperJumpLift = 9.0f;
constexpr f32 kLeapGravity = 9.8f;
constexpr f32 kLeapUntargetedReach = 5.5f;
constexpr f32 kLeapUntargetedTime = 0.6f;

constexpr s32 kHitTypeChain = 15;
constexpr s32 kLeapRangeProperty = 18;
constexpr s32 kSlotFlail = 97; // "bp_flail"

// A distance below this would give the leap no flight time (log10 1 is 0), one above it an arc
// the leap was never tuned for.
constexpr f32 kLeapNearest = 1.05f;
constexpr f32 kLeapFarthest = 10.0f;
constexpr f32 kLeapTimeScale = 1.115f;

f32 leapFlightTime(f32 distance)
{
    return kLeapTimeScale * std::log10(std::clamp(distance, kLeapNearest, kLeapFarthest));
}

// Ends the move: the mover stops and the control returns to the air or the ground.
bool endJumpMove(CombatControl* control)
{
    stopMover(control);
    control->requestIdleState();
    return true;
}

bool landed(const KnockbackMover& mover)
{
    return (mover.onGround && mover.velocity.z <= 0.0f) || mover.wallContact;
}

Vec3 forwardOf(CombatControl* control)
{
    Vec3 f;
    quatAxisY(f, orientationOf(control));
    return f;
}

// The mover of a super jump or leap: collide and ground steps probing five ways.
void startFlightMover(CombatControl* control, f32 gravity)
{
    KnockbackMover& mover = control->mover;
    restartMover(control, KM_COLLIDE | KM_GROUND | KM_WIDE);
    mover.radius = collisionRadiusOf(control);
    mover.acceleration = {0.0f, 0.0f, -gravity};
    mover.bounceFactor = 0.0f;
}

// The wind-up's chain into the flight: the next combo entry plays with mode 2.
bool chainIntoFlight(CombatControl* control, CustomMove* move)
{
    ComboCursor cursor;
    if (!currentComboCursor(control, cursor) || !advanceComboCursor(control, cursor))
        return false;
    playComboStep(control, cursor, 2, 0.2f);
    move->subState = 1;
    return true;
}

// The finish step, then the end of the move when it says the move is over.
bool finishOrAdvance(CombatControl* control, const f32* dt)
{
    if (control->finishMove())
        return endJumpMove(control);
    advanceMove(control, dt);
    return false;
}

// Phases 1 (flight) and 2 (landing move) of the super jump and the leap.
bool flyAndLand(CombatControl* control, CustomMove* move, const f32* dt)
{
    KnockbackMover& mover = control->mover;
    // Landed, with the recovery of the move still playing: the stopped mover would carry on
    // falling, so the character stays where it landed.
    if (move->subState == 1 && !mover.active)
        return finishOrAdvance(control, dt);
    if (move->subState == 1) {
        f32 step = *dt;
        mover.update(step);
        placeAt(control, mover.position);
        if (!landed(mover)) {
            advanceMove(control, dt);
            return false;
        }
        stopMover(control);
        mover.velocity.z = 0.0f;
        control->snapToGround();
        ComboCursor cursor;
        if (currentComboCursor(control, cursor) && advanceComboCursor(control, cursor)) {
            playComboStep(control, cursor, 5, 0.2f);
            move->subState = 2;
            return false;
        }
        if (control->finishMove())
            return endJumpMove(control);
        return false;
    }
    if (move->subState == 2) {
        if (animDone(control))
            return endJumpMove(control);
        advanceMove(control, dt);
        return false;
    }
    return endJumpMove(control);
}

// The wind-up goes on into the flight: its attack chains by itself, or a press is queued.
bool chainsOn(CombatControl* control)
{
    const CombatAttackData* attack = control->ownerAttack();
    return (attack && attack->hasHitType(kHitTypeChain)) || control->specialQueued != 0;
}

// The leap's aim at its target: the flight time grows with the distance, clamped to the range in
// which the arc stays sensible.
void aimLeap(CombatControl* control, fw::GameObjectBase* target, const Vec3& up)
{
    const Vec3 from = positionOf(control);
    const Vec3 to = combat::positionOf(target);
    control->mover.velocity =
        launchVelocity(from, to, up, leapFlightTime(vec3Length(from - to)), kLeapGravity);
    const Vec3 d = to - from;
    if (d.x == 0.0f && d.y == 0.0f)
        return;
    const f32 yaw = headingOf(d);
    const Quat facing = {0.0f, 0.0f, std::sin(0.5f * yaw), std::cos(0.5f * yaw)};
    if (Critter* body = bodyOf(control))
        body->setOrigin(body->origin, facing);
}

Vec3 leapUp(CombatControl* control)
{
    const Vec3 f = forwardOf(control);
    return vec3Normalized({f.x, f.y, 1.0f});
}

// Whether the target stands within the attack's leap range (property 18: minimum, maximum).
bool targetInLeapRange(CombatControl* control, fw::GameObjectBase* target)
{
    const CombatAttackData* attack = control->ownerAttack();
    const CombatAttackProperties* range =
        attack ? findAttackProperties(*attack, kLeapRangeProperty) : nullptr;
    const ValuesPayload* values = range ? range->as<ValuesPayload>() : nullptr;
    if (!values)
        return true;
    Vec3 d = combat::positionOf(target) - positionOf(control);
    d.z = 0.0f;
    const f32 distance = vec3Length(d);
    return distance >= values->values[0] && distance <= values->values[1];
}

// The gnome's jump: forward and up, one hit id for the whole jump. The mover keeps its collide
// and ground steps, so that the jump can find the ground it lands on.
void startGnomeJump(CombatControl* control, CustomMove* move)
{
    KnockbackMover& mover = control->mover;
    restartMover(control, KM_COLLIDE | KM_GROUND);
    const Vec3 f = forwardOf(control);
    mover.velocity = {kGnomeSpeed * f.x, kGnomeSpeed * f.y, kGnomeSpeed * (f.z + 1.0f)};
    mover.acceleration = {0.0f, 0.0f, -kGnomeGravity};
    mover.radius = collisionRadiusOf(control);
    mover.bounceFactor = 0.5f;

    if (AttackerObject* attacker = attackerOf(control))
        attacker->hitId = nextHitId();
    control->savedPosition = positionOf(control);
    const s32 group = textureGroupOf(control);
    control->thrownAttack = findAttackData("gnome", "attack_1", nullptr, group);
    fw::GameObjectBase* self = ownerObjectOf(control);
    control->thrownLink.set(self);
    const ScriptArgument id = scriptNumberArgument(fw::GameObjectBase::idOf(self));
    callOptionalGlobal("gnomeJumpSFX", &id, 1);
    if (Critter* body = bodyOf(control))
        control->playAnim(body->findAnimIndex("attack_1"), 2, 0.2f, 0.0f);
    move->firstFrame = 0;
}

// Everything of another side that the jumping gnome touches takes its attack, once a jump.
void strikeAlongJump(CombatControl* control)
{
    const CombatAttackData* attack = control->thrownAttack;
    AttackerObject* attacker = attackerOf(control);
    if (!attack || !attacker)
        return;
    const Vec3 at = positionOf(control);
    control->savedPosition = at;
    CombatTargetList touched;
    gatherCombatTargetsAt(touched, at, collisionRadiusOf(control), false, kMaxGatheredTargets, true);
    for (CombatTarget* target : touched) {
        if (target->team == attacker->team || !target->isTargetable() ||
            target->current.hitId == attacker->hitId)
            continue;
        HitRecord record = makeHitRecord(*attack, attacker, target);
        record.hitId = attacker->hitId;
        Vec3 along = combat::positionOf(target->getOwner()) - at;
        along.z = 0.0f;
        if (along.x != 0.0f || along.y != 0.0f) {
            along = vec3Normalized(along);
            record.facing[0] = along.x;
            record.facing[1] = along.y;
        }
        target->deliverHit(record);
    }
}

} // namespace

bool customStateGnomeJump(const f32* dt, CombatControl* control, CustomMove* move)
{
    KnockbackMover& mover = control->mover;
    if (move->interrupted) {
        stopAttack(control);
        if (mover.active)
            stopMover(control);
        return true;
    }
    if (move->firstFrame || !mover.active) {
        startGnomeJump(control, move);
        return false;
    }
    if (mover.velocity.z < 0.0f && mover.onGround) {
        stopMover(control);
        mover.velocity.z = 0.0f;
        control->snapToGround();
        control->setState(CS_GROUND, true, 0);
        return true;
    }
    f32 step = *dt;
    mover.update(step);
    placeAt(control, mover.position);
    strikeAlongJump(control);
    return false;
}

bool customStateSuperJump(const f32* dt, CombatControl* control, CustomMove* move)
{
    if (move->interrupted) {
        stopAttack(control);
        return true;
    }
    if (!control->ownerAttack())
        return true;
    if (move->firstFrame) {
        startFlightMover(control, kSuperJumpGravity);
        control->mover.velocity = {0.0f, 0.0f, kSuperJumpLift};
        move->subState = 0;
        move->firstFrame = 0;
    }
    if (move->subState != 0)
        return flyAndLand(control, move, dt);
    if (!animDone(control)) {
        advanceMove(control, dt);
        return false;
    }
    control->resetMotion();
    if (chainsOn(control) && chainIntoFlight(control, move))
        return false;
    return finishOrAdvance(control, dt);
}

bool customStateLeapAttack(const f32* dt, CombatControl* control, CustomMove* move)
{
    if (move->interrupted) {
        stopAttack(control);
        return true;
    }
    if (!control->ownerAttack())
        return true;
    fw::GameObjectBase* target = control->thrownLink.target();
    if (move->firstFrame) {
        const Vec3 up = leapUp(control);
        startFlightMover(control, kLeapGravity);
        if (target) {
            aimLeap(control, target, up);
        } else {
            const Vec3 from = positionOf(control);
            const Vec3 ahead = from + forwardOf(control) * kLeapUntargetedReach;
            control->mover.velocity = launchVelocity(from, ahead, up, kLeapUntargetedTime, kLeapGravity);
        }
        move->subState = 0;
        move->firstFrame = 0;
    }
    if (move->subState != 0)
        return flyAndLand(control, move, dt);
    if (target)
        aimLeap(control, target, leapUp(control));
    if (!animDone(control)) {
        advanceMove(control, dt);
        return false;
    }
    control->resetMotion();
    if (!chainsOn(control))
        return finishOrAdvance(control, dt);
    if (target && !targetInLeapRange(control, target))
        return endJumpMove(control);
    if (chainIntoFlight(control, move))
        return false;
    return finishOrAdvance(control, dt);
}

bool customStateFlail(const f32* dt, CombatControl* control, CustomMove* move)
{
    (void)dt;
    if (move->interrupted)
        return true;
    move->firstFrame = 0;
    const PhysicsFrame* frame = control->character ? control->character->getPhysicsFrame() : nullptr;
    if (move->subState == 0 && frame && frame->contactCount > 0) {
        if (!hasSlot(control, kSlotFlail))
            return true;
        control->resetMotion();
        playSlot(control, kSlotFlail, 2, 0.2f);
        move->subState = 1;
    }
    if (move->subState == 1) {
        const IceDragonControl* dragon = IceDragonControl::current;
        if (!dragon || dragon->state != IceDragonControl::kStateWingBlast || dragon->attackStage >= 2)
            move->subState = 2;
    }
    if (move->subState == 2) {
        move->interrupted = 1;
        return true;
    }
    return false;
}
