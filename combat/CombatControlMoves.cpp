// The fighting control's attack handlers: the combo step that follows a queued press, the strong
// and mana moves that climb while their button is held and chain or end when a step is over, the
// mana move's ragdoll finisher, the landing part of an air move, and the end of a move: its
// recovery ("whiff") animation and what becomes of a carried object, possibly ending the level.
#include "combat/CombatControl.h"

#include "body/Critter.h"
#include "body/Ragdoll.h"
#include "combat/AttackerObject.h"
#include "combat/CharacterComboSet.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatAttackProperties.h"
#include "combat/CombatButtonState.h"
#include "combat/CombatGlobals.h"
#include "combat/CombatMaths.h"
#include "combat/CombatOwner.h"
#include "combat/CombatTarget.h"
#include "combat/MoveSets.h"
#include "combat/SpinTracker.h"
#include "gameobject/GameObjectManager.h"
#include "input/PadState.h"
#include "physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "script/LevelScriptManager.h"
#include "script/ScriptState.h"

using namespace movesets;

namespace {

// Hit types the handlers read.
constexpr int kThrowKindThree = 3;
constexpr int kCarryMove = 4;
constexpr int kThrowKindSix = 6;
constexpr int kSpecialStep = 10;
constexpr int kStrongStep = 11;
constexpr int kCarriedTakesHit = 13;
constexpr int kChainsOn = 15;
constexpr int kTrollPower = 21;
constexpr int kHeldCharge = 24;
constexpr int kAirMove = 26;
constexpr int kManaStep = 36;
constexpr int kRagdollFinisher = 41;
constexpr int kCompletesLevel = 56;

constexpr s32 kStrongButton = 4;
constexpr s32 kCarryEndState = 16;
constexpr s32 kNoThrowKind = 60;

Critter* bodyOf(ZUvoCritter* character)
{
    return static_cast<Critter*>(character);
}

bool animRunning(const ZUvoCritter* character)
{
    return character && !character->isAnimDone(0);
}

bool channelLoops(const ZUvoCritter* character)
{
    return character && (bodyOf(const_cast<ZUvoCritter*>(character))->getChannelFlags(0, 0) & PLAY_LOOP);
}

// The first player newly pressed any button: its press is consumed.
bool anyButtonPressedOnce()
{
    for (int slot = 0; slot < kPadSlots; ++slot)
        if (hudButtonPressedOnce(slot))
            return true;
    return false;
}

// Every rigid body of the ragdoll carries the owner, so what a flying body touches takes the
// owner's current attack.
void tagRagdollBodies(Ragdoll& ragdoll, fw::GameObjectBase* owner)
{
    if (!ragdoll.owner)
        return;
    const auto value = std::uint64_t(reinterpret_cast<std::uintptr_t>(owner));
    for (int bone = 0; bone < ragdoll.owner->boneCount(); ++bone) {
        phys::RigidBody* body = ragdoll.bodyOfBone(bone);
        if (!body)
            continue;
        if (body->hasProperty(PROPERTY_CONTACT_ATTACKER))
            body->editProperty(PROPERTY_CONTACT_ATTACKER, value);
        else
            body->addProperty(PROPERTY_CONTACT_ATTACKER, value);
    }
}

// The step kind of a landing attack: strong, special or mana, tested in that order; 0 a combo.
s32 chainKindOf(const CombatAttackData* attack)
{
    if (has(attack, kStrongStep))
        return kMoveKindStrong;
    if (has(attack, kSpecialStep))
        return kMoveKindSpecial;
    if (has(attack, kManaStep))
        return kMoveKindMana;
    return 0;
}

} // namespace

bool CombatControl::advanceCombo(s32& step)
{
    CharacterComboSet::ComboEntry* combo = currentCombo(ownerAttacker());
    if (!comboStep(combo, combo ? combo->step + 1 : -1))
        return false;
    step = ++combo->step;
    return true;
}

bool CombatControl::advanceChain(s32 kind, MoveRef& next)
{
    CharacterComboSet::MoveEntry* move = currentMove(ownerAttacker(), kind);
    if (!moveStep(move, move ? move->value + 1 : -1))
        return false;
    next = {ownerAttacker()->moveSet.currentMove, ++move->value, kind};
    return true;
}

bool CombatControl::startRecovery()
{
    const CombatAttackData* attack = ownerAttack();
    if (cancelAllowed || !attack || attack->whiff.empty() || !character)
        return true;
    const s32 slot = bodyOf(character)->findAnimIndex(attack->whiff.c_str());
    if (slot < 1 || !playAnim(slot, 5, kBlendTime, 0.0f))
        return true; // nothing to play: the move ends at once
    cancelAllowed = true;
    ownerAttacker()->reset();
    return false;
}

bool CombatControl::finishMove()
{
    if (!startRecovery())
        return false;
    const CombatAttackData* attack = ownerAttack();
    fw::GameObjectBase* held = owner ? owner->heldObject() : nullptr;
    if (CombatTarget* target = combatTargetOf(held); target && attack) {
        if (attack->hasHitType(kCarriedTakesHit)) {
            HitRecord hit = makeHitRecord(*attack, ownerAttacker(), target);
            target->onHitApplied(&hit);
        }
        if (attack->hasHitType(kCarryMove) && target->getCombatState() == CS_THROW) {
            const s32 kind = attack->hasHitType(kThrowKindSix)     ? kThrowKindSix
                             : attack->hasHitType(kThrowKindThree) ? kThrowKindThree
                                                                   : kNoThrowKind;
            throwCarried(target, kCarryEndState, kind);
        }
    }
    if (has(attack, kCompletesLevel)) {
        // The carried object may be gone already; the level completes all the same.
        if (fw::GameObjectBase* object = owner ? owner->heldObject() : nullptr)
            GameObjectManager::instance().deleteObject(object);
        runLevelScript(g_luaState, "onLevelComplete");
    }
    return true;
}

namespace {

// The next step of the current combo after a queued press; at the combo's end the recovery, then
// the idle state.
void playNextComboStep(CombatControl& c)
{
    s32 step = 0;
    if (c.advanceCombo(step)) {
        bookkeepCombo(c.ownerAttacker(), step);
        c.playComboMove(step);
        c.cancelAllowed = false;
    } else if (c.startRecovery()) {
        c.requestIdleState();
    }
}

} // namespace

void CombatControl::updateAttack(const f32* dt, CombatStateRecord* self)
{
    (void)self;
    const CharacterComboSet::ComboEntry* combo = currentCombo(ownerAttacker());
    const bool chains = !combo || !combo->combo || combo->combo->mode != kUnchainedSet;
    if (animRunning(character)) {
        if (!cancelAllowed) {
            if (AttackerObject* attacker = ownerAttacker())
                attacker->update(*dt);
            applyAnchorMotion(dt);
        } else if (specialQueued && chains) {
            specialQueued = 0;
            playNextComboStep(*this);
        } else {
            applyAnchorMotion(dt);
        }
        return;
    }
    if (specialQueued && chains) {
        specialQueued = 0;
        playNextComboStep(*this);
    } else if (startRecovery()) {
        requestIdleState();
    }
}

namespace {

// The charged hold of a strong or mana move (hit type 24): while the strong button is held the
// move climbs a step per charge period and stays on its last step; the release plays the step
// reached once. The record's first scratch word remembers the release.
void holdCharge(CombatControl& c, s32 kind, f32 dt, const CombatAttackData& attack, CombatStateRecord& self)
{
    AttackerObject* attacker = c.ownerAttacker();
    CharacterComboSet::MoveEntry* move = currentMove(attacker, kind);
    if (!move)
        return;
    const s32 set = attacker->moveSet.currentMove;
    if (padButtonHeld(kStrongButton)) {
        f32* timers = chargeTimersOf(kind);
        timers[0] += dt;
        const CombatAttackProperties* property = findAttackProperties(attack, kHeldCharge);
        const ValuesPayload* charge = property ? property->as<ValuesPayload>() : nullptr;
        // Without its charge record a hold has no period to climb by: it stays on its step.
        if (!charge)
            return;
        const f32 required = combatGlobals().tuning.chargeTime * charge->values[0];
        const s32 last = s32(move->move->attacks.size()) - 1;
        if (move->value < last && timers[0] >= required) {
            timers[0] = 0.0f;
            ++move->value;
            c.playMoveAnim({set, move->value, kind}, move->value == last ? 2u : 4u, kBlendTime);
        }
        return;
    }
    self.scratch1 = 1;
    const AttackRef* step = moveStep(move, move->value);
    if (!step || !hasSlot(*step) || !c.character)
        return;
    c.playAnim(step->animIndex, 5, kBlendTime, 0.0f);
    attacker->startAttack(step->name.c_str(), stepAttack(c, *step), -1, 0,
                          static_cast<Critter*>(c.character));
}

// The mana move's ragdoll finisher, once its step has ended; the frame ends with it.
void runRagdollFinisher(CombatControl& c, f32 dt)
{
    Ragdoll* ragdoll = c.character ? c.character->getPhysicsObject() : nullptr;
    if (!ragdoll) {
        // A body without a ragdoll cannot fly: the move simply ends.
        if (c.finishMove())
            c.requestIdleState();
        return;
    }
    if (ragdoll->currentState() != RAGDOLL_ACTIVE) {
        ragdoll->activate(nullptr);
        c.finisherTime = 0.0f;
        tagRagdollBodies(*ragdoll, c.owner ? c.owner->gameObject() : nullptr);
        if (c.owner)
            c.owner->clearContactAttackers();
        return;
    }
    c.finisherTime += dt;
    if (anyButtonPressedOnce() || c.finisherTime > combatGlobals().tuning.ragdollExpireTime) {
        if (c.finishMove()) {
            ragdoll->deactivate(true);
            c.requestIdleState();
        }
    }
}

// The step of a strong or mana move has ended: chain on, or end the move.
void stepEnded(CombatControl& c, s32 kind, f32 dt, const CombatAttackData* attack)
{
    AttackerObject* attacker = c.ownerAttacker();
    if (kind == kMoveKindMana) {
        if (attacker && combat::getAttackLevel(attacker) > 0 && has(attack, kTrollPower))
            attacker->refreshChain();
        if (has(attack, kRagdollFinisher) && !has(attack, kChainsOn) && !c.specialQueued) {
            runRagdollFinisher(c, dt);
            return;
        }
    }
    MoveRef next;
    if ((has(attack, kChainsOn) || c.specialQueued) && c.advanceChain(kind, next)) {
        c.resetMotion();
        const AttackRef* step = moveStep(moveAt(attacker, next), next.step);
        const CombatAttackData* nextAttack = step ? stepAttack(c, *step) : nullptr;
        fw::GameObjectBase* held = c.owner ? c.owner->heldObject() : nullptr;
        CombatTarget* heldTarget = combatTargetOf(held);
        if (heldTarget && has(nextAttack, kCarryMove))
            c.grabTarget(nextAttack, heldTarget, attacker->hitId);
        else
            c.playMoveAnim(next, 5, kBlendTime);
        return;
    }
    if (c.finishMove())
        c.requestIdleState();
}

// updateStrong and updateMana: the same handler over the kind's sets.
void updateChargedMove(CombatControl& c, s32 kind, f32 dt, CombatStateRecord* self)
{
    const CombatAttackData* attack = c.ownerAttack();
    if (has(attack, kHeldCharge) && self && !self->scratch1) {
        holdCharge(c, kind, dt, *attack, *self);
        if (c.stateChanged)
            return;
    } else if (!has(attack, kAirMove) && !channelLoops(c.character) && !animRunning(c.character)) {
        stepEnded(c, kind, dt, attack);
        return;
    }
    c.stateTime += dt;
    if (AttackerObject* attacker = c.ownerAttacker()) {
        attacker->update(dt);
        // A mana move pays its fairy cost once its attack has reached the active window.
        if (kind == kMoveKindMana && attacker->activated)
            attacker->spendMoveCost();
    }
    c.applyAnchorMotion(&dt);
}

} // namespace

void CombatControl::updateStrong(const f32* dt, CombatStateRecord* self)
{
    updateChargedMove(*this, kMoveKindStrong, *dt, self);
}

void CombatControl::updateMana(const f32* dt, CombatStateRecord* self)
{
    updateChargedMove(*this, kMoveKindMana, *dt, self);
}

void CombatControl::updateLanding(const f32* dt, CombatStateRecord* self)
{
    (void)self;
    stateTime -= *dt;
    const CombatAttackData* attack = ownerAttack();
    if (!attack) {
        if (stateTime <= 0.0f || !animRunning(character))
            setState(CS_GROUND, true, 0);
        return;
    }
    if (animRunning(character))
        return;
    const s32 kind = chainKindOf(attack);
    if (kind == 0) {
        s32 step = 0;
        if (advanceCombo(step))
            playComboMove(step);
        else if (startRecovery())
            requestIdleState();
        return;
    }
    MoveRef next;
    if (advanceChain(kind, next))
        playMoveAnim(next, 5, kBlendTime);
    else if (finishMove())
        setState(CS_GROUND, true, 0);
}
