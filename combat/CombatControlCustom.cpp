// The fighting control's custom moves and the states that steer the body by hand: installing the
// character-specific custom state functions (guard machines, the jump and leap moves, the
// sleeping float), leaving a guard, a special, strong or mana move from neutral, the burst out of
// an attack's recovery, and the handlers of the backdash, air-hit, float, throw, dizzy and
// hit-stop collision states with the ground snap several of them share.
#include "combat/CombatControl.h"

#include "body/CharacterKind.h"
#include "body/Critter.h"
#include "combat/AttackerObject.h"
#include "combat/CharacterCustomStates.h"
#include "combat/CharacterData.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatAttackProperties.h"
#include "combat/CombatButtonState.h"
#include "combat/CombatGlobals.h"
#include "combat/CombatHost.h"
#include "combat/CombatMaths.h"
#include "combat/CombatOwner.h"
#include "combat/CombatTarget.h"
#include "combat/CombatTargeting.h"
#include "combat/CombatWorld.h"
#include "core/Quat.h"
#include "physics/PhysicsFrame.h"
#include "physics/PhysicsWorld.h"
#include "platform/physics/World.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// setSpeciesHooks requests.
constexpr s32 kRequestGuard = 1;
constexpr s32 kRequestJumpMove = 2;
constexpr s32 kRequestFloat = 3;

// Custom move kinds.
constexpr u32 kKindJumpMove = 2;
constexpr u32 kKindGuard = 3;
constexpr u32 kKindFloat = 4;

// Character data attribute bits.
constexpr u32 kHasGuardMachine = 1u << 3;
constexpr u32 kDizzyEndsAtOnce = 1u << 9;

// Hit types.
constexpr int kKnockDown = 2;
constexpr int kCarryAttack = 4;
constexpr int kCarryMoves = 16;
constexpr int kLeapTargets = 18;

// doSpecialInput kinds.
constexpr s32 kSpecialKind = 10;
constexpr s32 kStrongKind = 11;
constexpr s32 kManaKind = 36;

// A carried target thrown as its carrier is hit, by a button press.
constexpr s32 kThrowCarrierHit = 25;
constexpr s32 kThrowByPress = 60;

constexpr s32 kRecoveryPhase = 3;
constexpr f32 kBurstCost = 16.0f;  // whole fairy dust needed
constexpr f32 kBurstPrice = 16.5f; // what a burst takes
constexpr u32 kRefusedBurstFrames = 6;
constexpr const char* kBurstEffect = "fx/fx_burst";
constexpr f32 kBurstEffectTime = 1.0f;

constexpr f32 kBlendTime = 0.2f;
constexpr s32 kAnimDizzy = 20;       // "bp_idle_stun"
constexpr s32 kAnimHeavyRecoil = 56; // "bp_recoil_02"
constexpr f32 kDashFlagTime = 0.5f;  // seconds the dash flag stays up
constexpr f32 kBackdashMinAir = 0.05f;
constexpr f32 kBackdashLanding = 0.1f; // below: it never really left the ground
constexpr f32 kAirHitMinAir = 0.15f;
constexpr s32 kJuggleLevel = 5;
constexpr f32 kHitStopRadiusScale = 1.5f;

// The ground snap: five rays from just above the body to far below it, fanned out sideways.
constexpr f32 kSnapLift = 0.1f;
constexpr f32 kSnapDepth = 1000.0f;
constexpr f32 kSnapFan = 500.0f;
constexpr f32 kSnapReachMargin = 0.125f;
constexpr f32 kSnapMaxDistanceSq = 1000.0f;
const f32 kSnapOffsets[5][2] = {{0, 0}, {kSnapFan, 0}, {-kSnapFan, 0}, {0, kSnapFan}, {0, -kSnapFan}};

// The guard machines by the character data's name or the character's own key. A witch starts
// with its first frame (it shows its shield then).
struct GuardMachine {
    const char* dataName; // null: not chosen by data name
    const char* key;      // null: not chosen by character key
    CustomStateFn function;
    bool firstFrame;
};
const GuardMachine kGuardMachines[] = {
    {"evil_knight", "pirate_03", guardStateMiniBoss, false},
    {"corwy", nullptr, guardStateCounter, false},
    {nullptr, "witch_05", guardStateWitch, true},
    {"prince_aldric", nullptr, guardStateAttacker, false},
};

bool named(const char* text, const char* name)
{
    return text && name && std::strcmp(text, name) == 0;
}

bool attackHas(const CombatAttackData* attack, int hitType)
{
    return attack && attack->hasHitType(hitType);
}

bool hitStopRuns()
{
    return combatGlobals().hitStopAttack != nullptr;
}

// The body's position becomes p, the physics frame's with it; the orientation stays.
void placeBody(ZUvoCritter* body, const Vec3& p)
{
    if (!body)
        return;
    const Quat q = body->getOrientation();
    if (PhysicsFrame* frame = body->getPhysicsFrame())
        frame->setTransform(p, q, nullptr);
    else
        body->setPositionOrientation(p, q);
}

// The body turns about Z to face along d (horizontal part only, not zero).
void faceAlong(ZUvoCritter* body, const Vec3& d)
{
    const f32 half = headingOf(d) * 0.5f;
    const Quat q = {0.0f, 0.0f, std::sin(half), std::cos(half)};
    body->setOrientation(q);
    if (PhysicsFrame* frame = body->getPhysicsFrame())
        frame->setOrientation(q);
}

// The level's box: the physics world is made to hold the level's bodies. False without a world.
bool levelBounds(Vec3& low, Vec3& high)
{
    const PhysicsWorld* world = currentPhysicsWorld();
    const phys::World* kit = world ? world->kitWorld() : nullptr;
    if (!kit)
        return false;
    const phys::Aabb& box = kit->broadPhaseAabb();
    low = {box.min.x, box.min.y, box.min.z};
    high = {box.max.x, box.max.y, box.max.z};
    return true;
}

Vec3 clampInto(const Vec3& p, const Vec3& low, const Vec3& high)
{
    return {std::clamp(p.x, low.x, high.x), std::clamp(p.y, low.y, high.y), std::clamp(p.z, low.z, high.z)};
}

} // namespace

// ---- custom moves ----

void CombatControl::giveCustomMoveLastCall()
{
    if (!customStateFn)
        return;
    const f32 none = 0.0f;
    customMove.interrupted = 1;
    customStateFn(&none, this, &customMove);
}

void CombatControl::installCustomMove(CustomStateFn fn, u32 kind, bool firstFrame)
{
    startCustomState(fn);
    customMove = CustomMove{};
    customMove.function = fn;
    customMove.kind = kind;
    customMove.firstFrame = firstFrame ? 1 : 0;
}

void CombatControl::setSpeciesHooks(s32 request)
{
    const CharacterData* data = owner ? owner->characterData() : nullptr;
    switch (request) {
    case kRequestFloat:
        if (!data || data->name != "maiden" || customStateFn == customStateFloatAsleep)
            return;
        // Whatever ran before ends first, so that its mover and attack do not outlive it.
        if (customStateFn) {
            giveCustomMoveLastCall();
            endMove(0);
        }
        installCustomMove(customStateFloatAsleep, kKindFloat, true);
        return;
    case kRequestJumpMove: {
        const CombatAttackData* attack = ownerAttack();
        if (customStateFn || !attack)
            return;
        if (attack->name == "superjump_antic") {
            installCustomMove(customStateSuperJump, kKindJumpMove, true);
            return;
        }
        if (attack->name != "attack_leap_antic" || !attack->hasHitType(kLeapTargets))
            return;
        installCustomMove(customStateLeapAttack, kKindJumpMove, true);
        if (ownerIsPlayer())
            linkLeapTarget(*attack);
        return;
    }
    case kRequestGuard:
        // A backdash keeps the air state with its own record: the record says it dashes.
        if (customStateFn || getEffectiveState() == CS_BACKDASH || findStateRecord(CS_BACKDASH) || !data ||
            !(data->attributes & kHasGuardMachine))
            return;
        for (const GuardMachine& machine : kGuardMachines) {
            if (named(data->name.c_str(), machine.dataName) || named(owner->characterKey(), machine.key)) {
                installCustomMove(machine.function, kKindGuard, machine.firstFrame);
                return;
            }
        }
        // A guarding character without a machine of its own still counts as guarding.
        customMove.kind = kKindGuard;
        return;
    default:
        return;
    }
}

void CombatControl::linkLeapTarget(const CombatAttackData& attack)
{
    thrownLink.reset();
    const CombatAttackProperties* reach = findAttackProperties(attack, kLeapTargets);
    const auto* values = reach ? reach->as<ValuesPayload>() : nullptr;
    AttackerObject* attacker = ownerAttacker();
    if (!values || !attacker || !character)
        return;
    Vec3 forward;
    quatAxisY(forward, character->getOrientation());
    CombatTarget* target =
        findAutoTarget(forward, combatGlobals().tuning, *attacker, character->position, values->values[1]);
    if (target)
        thrownLink.set(target->getOwner());
}

bool CombatControl::leaveGuard()
{
    const s32 s = getEffectiveState();
    if (s != CS_GUARD && !(s == CS_CUSTOMSTATE && customMove.kind == kKindGuard))
        return false;
    if (owner && owner->guardTimer() > 0.0f)
        return false;
    if (customStateFn) {
        const u32 phase = customMove.subState;
        if (phase == GS_ATTACK || phase == GS_SPECIAL || phase == GS_COUNTER)
            return false;
        giveCustomMoveLastCall();
        endMove(0);
    }
    setState(CS_GROUND, true, 0);
    return true;
}

void CombatControl::doSpecialInput(s32 kind, s32 request)
{
    if (getEffectiveState() == CS_DEAD || deathDelay > 0 || deathState != 0 || !hasMovesOfKind(kind))
        return;
    const CombatAttackData* attack = ownerAttack();
    if (owner && attackHas(attack, kCarryAttack) && attackHas(attack, kCarryMoves))
        if (CombatTarget* held = combatTargetOf(owner->heldObject()))
            throwCarried(held, kThrowCarrierHit, kThrowByPress);
    returnToNeutral();
    switch (kind) {
    case kSpecialKind:
        processAttackInput(request);
        break;
    case kStrongKind:
        enterStrong(request);
        break;
    case kManaKind:
        enterMana(request);
        break;
    default:
        break;
    }
}

bool CombatControl::burstCancel(s32 frameLimit)
{
    const AttackerObject* attacker = ownerAttacker();
    const CombatAttackData* attack = ownerAttack();
    const bool allowed = owner && isAttacking() && attacker && attacker->phase == kRecoveryPhase &&
                         attacker->frames < frameLimit && std::floor(owner->fairyDust()) >= kBurstCost;
    if (!allowed) {
        if (attack)
            combatButtonState().queue(reinterpret_cast<std::uintptr_t>(attack), kRefusedBurstFrames);
        return false;
    }
    owner->setFairyDust(std::max(0.0f, owner->fairyDust() - kBurstPrice));
    setState(CS_GROUND, true, 0);
    if (playAnim(getIdleAnim(), PLAY_IMMEDIATE | PLAY_LOOP, kBlendTime, 0.0f))
        static_cast<Critter*>(character)->setNormalizedTime(0, 0, 1.0f);
    if (character) {
        const Vec3 at = character->position + Vec3{0.0f, 0.0f, character->getAnchorZ()};
        combatWorld::spawnBasicEffect(kBurstEffect, character->getCurrentCell(), at, kQuatIdentity,
                                      kBurstEffectTime, kBurstEffectTime, 1.0f);
    }
    return true;
}

void CombatControl::snapToGround()
{
    const PhysicsWorld* world = currentPhysicsWorld();
    if (!world || !character)
        return;
    const Vec3 at = character->position;
    const f32 reach = character->getRadius() + kSnapReachMargin;
    const Vec3 from = at + Vec3{0.0f, 0.0f, kSnapLift};
    bool found = false;
    f32 groundZ = 0.0f;
    for (const auto& offset : kSnapOffsets) {
        const Vec3 to = at + Vec3{offset[0], offset[1], -kSnapDepth};
        RayHit hit;
        if (!world->castRay(from, to, kWorldProbeFilter, nullptr, hit))
            continue;
        const Vec3 d = hit.point - at;
        const f32 distanceSq = d.x * d.x + d.y * d.y + d.z * d.z;
        if (distanceSq <= reach * reach && distanceSq < kSnapMaxDistanceSq) {
            found = true;
            groundZ = hit.point.z;
        }
    }
    if (found)
        placeBody(character, {at.x, at.y, groundZ - character->getAnchorZ()});
}

bool CombatControl::showAnim(s32 anim, u32 blend)
{
    if (!character || !character->hasAnim(anim))
        return false;
    if (currentAnim() != anim)
        playAnim(anim, blend, kBlendTime, 0.0f);
    return true;
}

// ---- the hand-steered states ----

void CombatControl::updateBackdash(const f32* dt, CombatStateRecord* self)
{
    (void)self;
    stateTime += *dt;
    if (owner)
        owner->setDashFlag(stateTime < kDashFlagTime);
    if (!ownerAttack())
        showAnim(getBackdashAnim(), PLAY_IMMEDIATE | PLAY_RESTART);
    // A stopped mover would still coast along its velocity: the body stays where it stopped.
    if (mover.active) {
        f32 step = *dt;
        mover.update(step);
        placeBody(character, mover.position);
        if (mover.velocity.z <= 0.0f && mover.onGround) {
            mover.stop(character);
            mover.velocity.z = 0.0f;
            snapToGround();
        }
        if (mover.wallContact)
            mover.stop(character);
    }
    if (mover.active || airTime < kBackdashMinAir)
        return;
    if (owner)
        owner->setDashFlag(false);
    if (airTime < kBackdashLanding)
        setState(CS_GROUND, true, 0);
    else
        setState(mover.onGround ? CS_LANDING : CS_AIR, true, 0);
}

void CombatControl::updateAirHit(const f32* dt, CombatStateRecord* self)
{
    (void)dt;
    (void)self;
    if (!character)
        return;
    const PhysicsFrame* frame = character->getPhysicsFrame();
    const f32 rise = mover.active ? mover.velocity.z : (frame ? frame->velocity.z : 0.0f);
    const s32 fallUp = getFallUpAnim();
    const s32 fallDown = getFallDownAnim();
    const s32 wanted = rise > 0.0f ? fallUp : fallDown;
    if (character->hasAnim(wanted)) {
        const bool fromFallDown = rise > 0.0f && currentAnim() == fallDown;
        playAnim(wanted, fromFallDown ? (PLAY_IMMEDIATE | PLAY_LOOP) : PLAY_LOOP, kBlendTime, 0.0f);
    } else {
        showAnim(kAnimHeavyRecoil, PLAY_IMMEDIATE | PLAY_RESTART);
    }
    groundTime = 0.0f;
    const Vec3 flight = {mover.velocity.x, mover.velocity.y, 0.0f};
    if (mover.active && (flight.x != 0.0f || flight.y != 0.0f))
        faceAlong(character, flight * -1.0f);
    const bool landed = findStateRecord(CS_FLOAT) ? !mover.active : isSupported();
    if (landed && airTime >= kAirHitMinAir)
        setState(CS_DOWN, true, 0);
}

void CombatControl::updateFloat(const f32* dt, CombatStateRecord* self)
{
    (void)self;
    f32 step = *dt;
    if (mover.active)
        mover.update(step);
    stateTime += *dt;
    groundTime = 0.0f;
    const CombatTarget* target = ownerTarget();
    if (getEffectiveState() == CS_AIRHIT && (mover.status & KMS_BOUNCED) && target) {
        // A bounce ends the hit's own flight time: its level times its launch's time per level.
        stateTime = std::max(stateTime, launchFlightTime(target->current));
    }
    const bool groundedFalling = mover.velocity.z <= 0.0f && mover.onGround;
    if (groundedFalling) {
        if (mover.flags & KM_SNAP)
            placeBody(character, mover.position);
        mover.stop(character);
    }
    Vec3 low, high;
    const Vec3 clamped = levelBounds(low, high) ? clampInto(mover.position, low, high) : mover.position;
    if (groundedFalling) {
        mover.velocity.z = 0.0f;
        snapToGround();
        return;
    }
    mover.position = clamped;
    placeBody(character, mover.position);
}

void CombatControl::updateThrow(const f32* dt, CombatStateRecord* self)
{
    (void)self;
    applyAnchorMotion(dt);
    if (!character)
        return;
    const bool loops = (static_cast<Critter*>(character)->getChannelFlags(0, 0) & PLAY_LOOP) != 0;
    if (!loops && !character->isAnimDone(0))
        return;
    const CombatTarget* target = ownerTarget();
    const bool knockedDown = target && attackHas(target->current.attack, kKnockDown);
    if (combat::ownerIsDead(owner)) {
        setState(knockedDown ? CS_DOWN : CS_HIT, false, 0);
        combat::ownerDeathCall(owner);
        return;
    }
    setState(knockedDown ? CS_WAKEUP : CS_GROUND, true, 0);
}

void CombatControl::enterDizzy()
{
    resetMotion();
    stateTime = 0.0f;
    CombatTarget* target = ownerTarget();
    const CharacterData* data = owner ? owner->characterData() : nullptr;
    if (data && (data->attributes & kDizzyEndsAtOnce)) {
        if (target)
            target->dizzyMeter = 0.0f;
        setState(CS_GROUND, true, 0);
        return;
    }
    if (isAirborne()) {
        if (owner)
            owner->setAirJuggleCount(owner->airJuggleCount() + 1);
        if (target)
            target->current.attackLevel = kJuggleLevel;
        setState(CS_JUGGLE, true, 0);
        return;
    }
    const s32 anim = owner && owner->hasCustomDizzy() ? s32(getIdleAnim()) : kAnimDizzy;
    playAnim(anim, PLAY_IMMEDIATE | PLAY_LOOP, kBlendTime, 0.0f);
    setState(CS_DIZZY, false, 0);
}

void CombatControl::updateDizzy(const f32* dt, CombatStateRecord* self)
{
    (void)self;
    stateTime += *dt;
    if (owner && owner->hasBrain() && stateTime < owner->getDizzyTime())
        return;
    if (CombatTarget* target = ownerTarget())
        target->dizzyMeter = 0.0f;
    setState(CS_GROUND, true, 0);
}

void CombatControl::enterHitStopCollision()
{
    if (findStateRecord(CS_HITSTOPCOL) || mover.active)
        return;
    // A mover left running without its record (a death drops the record) gives the body back its
    // gravity before it starts again, or the restart would keep the suspended value.
    if (hitStopMover.active)
        hitStopMover.stop(character);
    hitStopMover.reset();
    hitStopMover.start(character, KM_COLLIDE | KM_GROUND);
    hitStopMover.velocity = {0.0f, 0.0f, 0.0f};
    hitStopMover.acceleration = {0.0f, 0.0f, 0.0f};
    if (character) {
        if (PhysicsFrame* frame = character->getPhysicsFrame())
            frame->velocity = {0.0f, 0.0f, 0.0f};
        hitStopMover.radius = character->getRadius() * kHitStopRadiusScale;
    }
    hitStopMover.bounceFactor = 0.0f;
    records.insert(records.begin(), CombatStateRecord(CS_HITSTOPCOL, &CombatControl::updateHitStopCollision));
}

void CombatControl::updateHitStopCollision(const f32* dt, CombatStateRecord* self)
{
    // The bodies' hit-stop flag is up from the hit stop's delay until the hit stop ends.
    if (!hitStopRuns()) {
        hitStopMover.stop(character);
        self->remove = true;
        return;
    }
    if (!hitStopMover.active) {
        self->remove = true;
        return;
    }
    f32 step = *dt * combatHost::gameSpeed();
    hitStopMover.update(step);
    placeBody(character, hitStopMover.position);
}
