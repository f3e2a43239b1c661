// The fighting control's life and movement: construction, attachment, the per-frame movement step,
// the locomotion speed and its animation, playing animations, the small state requests and the
// owner's parts. The state table, setState and tick are in CombatControlStates.cpp.
#include "combat/CombatControl.h"

#include "audio/SoundVoices.h"
#include "body/CharacterKind.h"
#include "body/Critter.h"
#include "combat/AttackerObject.h"
#include "combat/CharacterComboSet.h"
#include "combat/CharacterData.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatGlobals.h"
#include "combat/CombatHitList.h"
#include "combat/CombatMaths.h"
#include "combat/CombatOwner.h"
#include "combat/CombatTarget.h"
#include "combat/IceDragonControl.h"
#include "control/ControlFactory.h"
#include "core/Quat.h"
#include "core/Random.h"
#include "physics/PhysicsFrame.h"

#include <cmath>
#include <cstring>
#include <new>

namespace {

// Registered before the entry point, as every control's record is.
[[maybe_unused]] const fw::RTTI& registered = CombatControl::classRecord();

// Floor for the fade in playAnim, so a blend time of 0 or less never reaches setFadeTime as such.
constexpr f32 kMinBlendTime = 1.0f / 4096.0f;
// Rates for the smooth path of setMoveSpeed: going from 0 to 1 takes 0.4 s, coming back from 1 to
// 0 about 0.07 s.
constexpr f32 kSpeedRise = 2.5f;  // per second, smooth
constexpr f32 kSpeedFall = 15.0f; // per second, smooth
constexpr f32 kSpeedDeadZone = 0.01f;
constexpr f32 kPushRampSlow = 0.2f;
constexpr f32 kPushSlowFactor = 0.3f;
// Squared horizontal length, so a direction shorter than 0.1 does not turn the character.
constexpr f32 kTurnThresholdSq = 0.01f;
constexpr f32 kIdleTimerBase = 1.5f;
// Bit of idleMode tested by reset: when clear, the idle comes from idleList; when set, from
// getIdleAnim.
constexpr u32 kIdleFromAnim = 1;
constexpr u32 kIdleNext = 4;
constexpr int kCarryAttack = 4;
constexpr int kCarryMoves = 16;
constexpr int kSpinLikeBlend = 12;

const char kMaidenKey[] = "maiden";

bool hitStopRuns()
{
    return combatGlobals().hitStopAttack != nullptr;
}

bool attackHas(const CombatAttackData* attack, int hitType)
{
    return attack && attack->hasHitType(hitType);
}

// Unchecked downcast: a character given to this control has to be a Critter. Null stays null.
Critter* bodyOf(ZUvoCritter* character)
{
    return static_cast<Critter*>(character);
}

// The animation slot of the running step of the owner's current special move: the step whose attack
// is the current one; -1 when there is none.
s32 currentSpecialStepAnim(const AttackerObject* attacker)
{
    if (!attacker || !attacker->attack)
        return -1;
    const CharacterComboSet& set = attacker->moveSet;
    const s32 index = set.currentMove;
    if (index < 0 || std::size_t(index) >= set.specialMoves.size() ||
        !set.specialMoves[std::size_t(index)].move)
        return -1;
    // Steps are matched by attack name, so when two steps share an attack the first one's slot is
    // returned.
    for (const AttackRef& step : set.specialMoves[std::size_t(index)].move->attacks)
        if (step.name == attacker->attack->name)
            return step.animIndex;
    return -1;
}

ZUvoCritterControl* createCombatControl()
{
    return new CombatControl;
}

} // namespace

CombatControl::CombatControl() : hitList(std::make_unique<CombatHitList>())
{
    setState(CS_GROUND, false, 0);
    endMove(0);
}

CombatControl::~CombatControl()
{
    // The voice is stopped while the pointer is still held; after release it must not be touched,
    // hence the null.
    if (idleVoice) {
        idleVoice->stop();
        idleVoice->release();
        idleVoice = nullptr;
    }
}

const fw::RTTI& CombatControl::classRecord()
{
    // Built on the first call, so the namespace-scope reference above can ask for it during static
    // initialisation, whatever order the source files initialise in.
    static const fw::RTTI record("CombatControl", "ZUvoBipedControl");
    return record;
}

void registerCombatControlType()
{
    registerControlFactory("CombatControl", createCombatControl);
}

// ---- the owner's parts ----

AttackerObject* CombatControl::ownerAttacker() const
{
    return owner ? owner->attacker() : nullptr;
}

const CombatAttackData* CombatControl::ownerAttack() const
{
    const AttackerObject* attacker = ownerAttacker();
    return attacker ? attacker->attack : nullptr;
}

CombatTarget* CombatControl::ownerTarget() const
{
    return owner ? owner->combatTarget() : nullptr;
}

bool CombatControl::ownerIsPlayer() const
{
    return owner && owner->isPlayer();
}

CombatFighterView CombatControl::fighterView() const
{
    CombatFighterView view;
    if (!owner)
        return view;
    view.bound = owner->isBound();
    view.noJumpStatus = owner->keyedStatus(59);
    view.hasJumpEntry = owner->jumpEntry(view.jumpMode);
    view.juggle = owner->juggleFlag();
    view.shrinking = owner->isShrinking();
    view.data = owner->characterData();
    return view;
}

// A missing character or physics frame counts as unsupported, which makes returnToNeutral and
// endMove choose CS_AIR.
bool CombatControl::isSupported() const
{
    const PhysicsFrame* frame = character ? character->getPhysicsFrame() : nullptr;
    return frame && frame->onGround != 0;
}

// ---- life ----

void CombatControl::attach(ZUvoCritter* critter)
{
    // Stored before the null test, so attaching null detaches the character while the turn rate
    // and idle settings keep their last values.
    character = critter;
    if (!critter)
        return;
    if (critter->species)
        turnRate = critter->species->turnSpeed;
    // Emptied first so that a second attach does not add the same slots again. The loop relies on
    // the four fidget slots being consecutive.
    idleVariants.clear();
    for (s32 slot = ANIM_FIDGET_1; slot <= ANIM_FIDGET_4; ++slot)
        if (critter->hasAnim(slot))
            idleVariants.push_back(slot);
    idleVariantIndex = 0;
    idleTimer = kIdleTimerBase + randomFloat(1.0f);
    // The owner has to be set before attach, or this idle list is not installed. The mode value 4
    // has bit 1 clear, so reset reads its idle from the list.
    if (owner && std::strcmp(owner->baseCharacterKey(), kMaidenKey) == 0) {
        idleMode = kIdleNext;
        idleList = {{ANIM_IDLE, 2.0f, true, ""},
                    {ANIM_FALLING_ASLEEP, 0.0f, false, "loc/eng/sounds/sleb_faint01"},
                    {ANIM_IDLE_2, 0.0f, true, "loc/eng/sounds/sleb_snore01"}};
    }
}

void CombatControl::stop()
{
    strafing = false;
    speed = 0.0f;
    reset();
}

// Calls enterGround only when channel 0 plays something other than the wanted idle, so repeated
// stops do not restart it. With idleMode 4 and idleIndex 1, the wanted one is ANIM_FALLING_ASLEEP;
// an index outside the list falls back to getIdleAnim.
void CombatControl::reset()
{
    s32 idle = getIdleAnim();
    if (!(idleMode & kIdleFromAnim) && idleIndex >= 0 && std::size_t(idleIndex) < idleList.size())
        idle = idleList[std::size_t(idleIndex)].anim;
    if (character && currentAnim() != idle)
        enterGround();
}

// While the current attack has both carry hit types, the running special step's animation stands
// in for the idle, so reset does not take it for a foreign animation.
int CombatControl::getIdleAnim() const
{
    const CombatAttackData* attack = ownerAttack();
    if (attackHas(attack, kCarryAttack) && attackHas(attack, kCarryMoves))
        if (const s32 slot = currentSpecialStepAnim(ownerAttacker()); slot >= 0)
            return slot;
    return ANIM_IDLE;
}

// ---- movement ----

void CombatControl::update(f32 dt)
{
    // Kept in a member because setMoveSpeed smooths with it too; a call between two updates uses
    // the last update's time. The player's own time scale is left out during a hit stop.
    frameTime = ownerIsPlayer() && !hitStopRuns() ? dt * timeScaleForPlayer(this) : dt;
    updateCombat(&frameTime);
    // A rate asked for by moveTowardWithTurnRate holds until that turn is done; updateCombat
    // hands the species' speed back then.
    if (followTurnSpeed && facingReached && character && character->species)
        turnRate = character->species->turnSpeed;
}

void CombatControl::updateCombat(const f32* dt)
{
    // Leaving here keeps facingReached as it was, so a turn requested during a hit stop is carried
    // out once it ends.
    if (hitStopRuns() || !character || !character->species)
        return;
    const ZUvoSpecies& species = *character->species;
    const Quat before = character->getOrientation();
    Quat q = before;
    bool turned = false;
    // A request is used up by one update, whether or not the turn arrived, so a longer turn has to
    // be requested again each frame. A direction of (0.05, 0.05) gives 0.005, below the threshold:
    // the facing stays, but the request still counts as done.
    if (!facingReached) {
        facingReached = true;
        moveDirection.z = 0.0f;
        if (moveDirection.x * moveDirection.x + moveDirection.y * moveDirection.y > kTurnThresholdSq)
            q = turnToward(q, moveDirection, turnRate, *dt);
        turned = true;
    }
    PhysicsFrame* frame = character->getPhysicsFrame();
    if (speed != 0.0f && frame) {
        Vec3 velocity;
        // In the air the motion follows airDirection and ignores the facing.
        if (getEffectiveState() == CS_AIR) {
            velocity = airDirection * (speed * species.runSpeed);
        } else {
            // The axis comes from the orientation before this update's turn, so the path follows a
            // turn one update late. Strafing moves along local axis 0, everything else along axis
            // 1.
            Vec3 axis{};
            quatAxis(axis, strafing ? 0 : 1, before);
            velocity = axis * (species.runSpeed * speed);
            if (owner && owner->pushRamp() >= kPushRampSlow)
                velocity = velocity * kPushSlowFactor;
        }
        // The frame keeps its own fall: only the horizontal displacement is the control's.
        frame->moveBy2D(velocity.x * *dt, velocity.y * *dt, q);
    } else if (turned && frame) {
        // A standing character still has to hand its new orientation to the frame, with no
        // displacement.
        frame->moveBy2D(0.0f, 0.0f, q);
    }
    if (turned && facingReached && turnRate != species.turnSpeed)
        turnRate = species.turnSpeed;
}

void CombatControl::setMoveSpeed(f32 target, bool smooth)
{
    // A target of 0 passes even when canMove refuses, so a character that may not move can still
    // be stopped.
    if (hitStopRuns() || speedLocked || (target != 0.0f && !canMove()))
        return;
    // The ice dragon's wing blast holds back whoever walks against it.
    if (dragonBattleActive)
        target *= IceDragonControl::wingBlastSpeedScale(character);
    // The limits keep speed from overshooting the target. With a frame time of 0.02 s and speed
    // 0.5, a target of 1 gives 0.55 and a target of 0 gives 0.2.
    if (smooth) {
        if (target > speed)
            speed = std::fmin(target, speed + kSpeedRise * frameTime);
        else if (target < speed)
            speed = std::fmax(target, speed - kSpeedFall * frameTime);
    } else {
        speed = target;
    }
    // Snapped to exactly 0 because updateCombat and the idle branch below compare with 0.
    if (std::fabs(speed) <= kSpeedDeadZone)
        speed = 0.0f;
    strafing = false;
    if (!character)
        return;
    // A character off the ground that cannot fly keeps the new speed, but its animation is left
    // alone.
    if (!isSupported() && owner && !owner->flies())
        return;
    const ZUvoSpecies* species = character->species;
    const f32 base = combatGlobals().tuning.animBaseSpeed;
    if (speed > 0.0f) {
        const f32 w = getWalkFraction();
        const bool walking = speed < w;
        const int gait = walking ? getWalkAnim() : getRunAnim();
        const int other = walking ? getRunAnim() : getWalkAnim();
        // The lock holds back only the animation; the speed is already stored and still moves the
        // character.
        if (locomotionLocked)
            return;
        Critter* body = bodyOf(character);
        // Between walk and run the normalised time is carried over so the stride does not jump. It
        // has to be read before playAnimIndex replaces the animation on channel 0.
        const bool keepPhase = other != gait && currentAnim() == other;
        const f32 phase = keepPhase ? body->getNormalizedTime(0, 0) : 0.0f;
        body->playAnimIndex(gait, PLAY_LOOP, nullptr, 0);
        if (keepPhase)
            body->setNormalizedTime(0, 0, phase);
        f32 rate = 0.0f;
        if (walking) {
            // Walking is scaled by the share of the walk range: speed 0.2 with a walk fraction of
            // 0.4 plays at half the full walk rate. Running uses the speed directly, so speed 1
            // gives the full run rate.
            const f32 walkScale =
                owner && owner->isFightingCharacter() ? 1.0f : (species ? species->walkAnimSpeed : 1.0f);
            rate = (w != 0.0f ? speed / w : 0.0f) * walkScale * base;
        } else {
            rate = (species ? species->runAnimSpeed : 1.0f) * speed * base;
        }
        body->setChannelSpeed(0, 0, rate);
        return;
    }
    if (speed < 0.0f)
        return;
    const s32 s = getEffectiveState();
    if (s == CS_GROUND) {
        // A running fidget is left to play on; stop would go through reset, which sees a non-idle
        // animation and calls enterGround.
        const bool fidgeting = idleVariantIndex >= 0 && std::size_t(idleVariantIndex) < idleVariants.size() &&
                               currentAnim() == idleVariants[std::size_t(idleVariantIndex)];
        if (!fidgeting)
            stop();
    } else if (s == CS_SPECIAL) {
        const CombatAttackData* attack = ownerAttack();
        // Standing still in a carrying special that cannot be cancelled goes back to the step's
        // own animation, started only if it is not already playing.
        if (attackHas(attack, kCarryMoves) && !cancelAllowed) {
            strafing = false;
            speed = 0.0f;
            const s32 step = currentSpecialStepAnim(ownerAttacker());
            if (step >= 0 && currentAnim() != step)
                playAnim(step, attackHas(attack, kSpinLikeBlend) ? 2u : 4u, 0.2f, 0.0f);
        }
    }
}

// Returns false and leaves the current animation alone when the character lacks the slot.
bool CombatControl::playAnim(s32 anim, u32 blend, f32 blendTime, f32 playSpeed)
{
    if (!character || !character->hasAnim(anim))
        return false;
    Critter* body = bodyOf(character);
    body->playAnimIndex(anim, blend, nullptr, 0);
    if (!(blend & PLAY_IMMEDIATE))
        body->setFadeTime(std::fmax(blendTime, kMinBlendTime));
    // A playSpeed of 0 means normal speed, so it cannot be used to freeze an animation.
    f32 rate = combatGlobals().tuning.animBaseSpeed * (playSpeed != 0.0f ? playSpeed : 1.0f);
    if (ownerIsPlayer() && !hitStopRuns())
        rate *= animTimeScaleForPlayer(this);
    body->setChannelSpeed(0, 0, rate);
    return true;
}

void CombatControl::setAirDirection(const Vec3& direction)
{
    // The height counts in the length: (3, 0, 4) becomes (0.6, 0, 0.8), and updateCombat uses only
    // x and y, leaving 0.6 of the speed horizontally. A zero vector is stored unchanged to avoid
    // dividing by 0.
    const f32 length =
        std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    airDirection = length > 0.0f ? direction * (1.0f / length) : direction;
}

bool CombatControl::aimIfCanAttack(const Vec3& direction)
{
    if (!canAttack())
        return false;
    setMoveDirection(direction);
    return true;
}

bool CombatControl::steerTowardIfFree(const Vec3& point, f32 turnRate)
{
    if (!canAttack())
        return false;
    moveTowardWithTurnRate(point, turnRate);
    return true;
}

bool CombatControl::tryJumpIfAllowed()
{
    return canJump() && tryJump();
}

void CombatControl::resetMotion()
{
    halt();
    // Drops a pending turn, which the next updateCombat would otherwise still carry out.
    markFacingReached();
    if (character)
        if (PhysicsFrame* frame = character->getPhysicsFrame())
            frame->moveBy2D(0.0f, 0.0f, character->getOrientation());
    if (owner)
        owner->resetMotion();
}

// ---- small requests ----

void CombatControl::requestIdleState()
{
    const bool inAir = !records.empty() && records.front().id == CS_AIR;
    setState(inAir ? CS_AIR : CS_GROUND, true, 0);
}

void CombatControl::returnToNeutral()
{
    if (getEffectiveState() == CS_GROUND)
        return;
    releaseHeldOnInterrupt();
    // The custom function gets one last call with zero time and interrupted set. This must come
    // before endMove, which clears both the function and its data.
    if (customStateFn) {
        const f32 none = 0.0f;
        customMove.interrupted = 1;
        customStateFn(&none, this, &customMove);
    }
    endMove(0);
    setState(isSupported() ? CS_GROUND : CS_AIR, true, 0);
}

void CombatControl::endMove(s32 nextState)
{
    customStateFn = nullptr;
    customMove = CustomMove{};
    if (AttackerObject* attacker = ownerAttacker(); attacker && attacker->attack)
        attacker->reset();
    if (mover.active)
        mover.stop(character);
    // A custom state is left for ground or air unless the next state lies from CS_DOWN to
    // CS_SLEEP. The test depends on the order of those enumerators.
    if (state == CS_CUSTOMSTATE && !(nextState >= CS_DOWN && nextState <= CS_SLEEP))
        setState(isSupported() ? CS_GROUND : CS_AIR, true, 0);
}

bool CombatControl::setCustomState(CustomAnimFn fn, s32 anim, u32 blend, f32 playSpeed, f32 normalisedStart,
                                   f32 blendTime)
{
    customAnimFn = fn;
    const bool played = playAnim(anim, blend, blendTime, playSpeed);
    // A successful playAnim proves that character is not null. The state below is entered even
    // when the animation is missing, so the caller has to act on a false result.
    if (played)
        bodyOf(character)->setNormalizedTime(0, 0, normalisedStart);
    setState(CS_CUSTOMANIM, true, 0);
    return played;
}

bool CombatControl::setCustomState(CustomAnimFn fn, const char* animName, u32 blend, f32 playSpeed,
                                   f32 normalisedStart, f32 blendTime)
{
    const s32 anim = character && animName ? bodyOf(character)->findAnimIndex(animName) : -1;
    return setCustomState(fn, anim, blend, playSpeed, normalisedStart, blendTime);
}

void CombatControl::startCustomState(CustomStateFn fn)
{
    setState(CS_CUSTOMSTATE, false, 0);
    // Installed after setState, since an endMove during the state change would wipe both fields.
    customStateFn = fn;
    customMove.function = fn;
}

void CombatControl::requestGround()
{
    // Ignored while a custom state function is installed; returnToNeutral is the way to interrupt
    // one.
    if (!customStateFn)
        setState(CS_GROUND, true, 0);
}

void CombatControl::requestGroundWhenAnimDone()
{
    if (character && character->isAnimDone(0))
        setState(CS_GROUND, true, 0);
}

bool CombatControl::leaveMoveTrans()
{
    if (getEffectiveState() != CS_MOVETRANS)
        return false;
    setState(CS_GROUND, true, 0);
    return true;
}

void CombatControl::leaveCustomAnim()
{
    if (getEffectiveState() == CS_CUSTOMANIM)
        setState(CS_GROUND, true, 0);
}

void CombatControl::setHitState()
{
    setState(CS_HIT, false, 0);
}

void CombatControl::setSpawnState()
{
    setState(CS_SPAWN, false, 0);
}

void CombatControl::requestMoveTrans()
{
    setState(CS_MOVETRANS, true, 0);
}

void CombatControl::enterMoveTrans()
{
    if (character)
        savedPosition = character->position;
}

// ---- the reaction filters ----

namespace {

const CombatControl* controlOfCandidate(fw::GameObjectBase* candidate)
{
    return combat::combatControlOf(candidate);
}

} // namespace

bool CombatControl::hasNoSleepRecord(fw::GameObjectBase* candidate)
{
    // A candidate without a combat control passes, here and in the three filters below.
    const CombatControl* control = controlOfCandidate(candidate);
    return !control || !control->findStateRecord(CS_SLEEP);
}

bool CombatControl::hasNoCharmedRecord(fw::GameObjectBase* candidate)
{
    const CombatControl* control = controlOfCandidate(candidate);
    return !control || !control->findStateRecord(CS_CHARMED);
}

bool CombatControl::isNotDown(fw::GameObjectBase* candidate)
{
    const CombatControl* control = controlOfCandidate(candidate);
    // Compares the current state itself, unlike the two filters above, which search the state
    // records.
    return !control || control->state != CS_DOWN;
}

bool CombatControl::isNotAirHit(fw::GameObjectBase* candidate)
{
    const CombatControl* control = controlOfCandidate(candidate);
    return !control || control->state != CS_AIRHIT;
}

namespace combat {

void releaseFrozenHold(fw::GameObjectBase* object, bool& raised)
{
    if (!raised)
        return;
    // Cleared before the lookup, so a second call does nothing even if the control is gone. The
    // hold is a count: with two holders, one release takes it from 2 to 1 and the fighter stays
    // frozen.
    raised = false;
    CombatControl* control = combatControlOf(object);
    if (control && control->frozen > 0)
        --control->frozen;
}

CombatControl* combatControlOf(fw::GameObjectBase* object)
{
    void* answer = nullptr;
    if (!object || !object->queryInterface(kInterfaceCombatControl, answer) || !answer)
        return nullptr;
    // Interface 10 answers a control whose class record is "CombatControl".
    return static_cast<CombatControl*>(static_cast<ZUvoCritterControl*>(answer));
}

// Answered from the fighter's attacker object: its enabled attack level, its current attack.
u32 attackLevelOf(const CombatControl* fighter)
{
    return fighter ? getAttackLevel(fighter->ownerAttacker()) : 0u;
}

const CombatAttackData* currentAttackOf(const CombatControl* fighter)
{
    return fighter ? fighter->ownerAttack() : nullptr;
}

} // namespace combat

fw::GameObjectBase* CombatOwner::heldObject()
{
    const AttackerObject* part = attacker();
    return part ? part->getCarried() : nullptr;
}

namespace combat {

AttackerObject* ownerAttacker(CombatOwner* owner)
{
    return owner ? owner->attacker() : nullptr;
}

const CombatAttackData* ownerAttack(CombatOwner* owner)
{
    const AttackerObject* attacker = ownerAttacker(owner);
    return attacker ? attacker->attack : nullptr;
}

bool ownerIsDead(CombatOwner* owner)
{
    // An owner without a combat target counts as not dead, and likewise as not dizzy below.
    CombatTarget* target = owner ? owner->combatTarget() : nullptr;
    return target && target->isDead();
}

bool ownerIsDizzy(CombatOwner* owner)
{
    CombatTarget* target = owner ? owner->combatTarget() : nullptr;
    return target && target->isDizzy();
}

void ownerDeathCall(CombatOwner* owner)
{
    if (CombatTarget* target = owner ? owner->combatTarget() : nullptr)
        target->onDeath(&target->current);
}

} // namespace combat
