// The fighting control's state machine: the state table (records, stored state, enter action),
// the exit actions, setState, enterState and tick. Handlers are stored member functions in the
// records, so tick calls them without a switch. Every change re-reads the records: exit actions,
// enter actions, handlers and custom state functions may change the state again.
#include "combat/CombatControl.h"

#include "audio/SoundVoices.h"
#include "body/CharacterKind.h"
#include "body/Critter.h"
#include "combat/AttackerObject.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatGlobals.h"
#include "combat/CombatHost.h"
#include "combat/CombatMaths.h"
#include "combat/CombatOwner.h"
#include "combat/CombatTarget.h"
#include "combat/CombatWorld.h"
#include "physics/PhysicsFrame.h"

#include <array>

namespace {

using EnterFn = void (*)(CombatControl& control);

// A requested id is not always the id that remains. The entry pushes `first`, then `second`, so
// `first` runs earlier in each tick and its id is at the front of the records, where previousState
// and a free cancel look. CS_AIRATTACK, for example, leaves the records CS_AIR and CS_ATTACK and
// the state CS_AIR.
struct StateRow {
    CombatStateHandler first = nullptr; // null: the state pushes no record
    s32 firstId = CS_NONE;
    CombatStateHandler second = nullptr;
    s32 secondId = CS_NONE;
    s32 stored = CS_NONE; // what `state` holds after the entry
    EnterFn enter = nullptr;
};

// The table is indexed by state id and filled without a bounds check, so CS_HITSTOPCOL has to
// remain the highest id that gets a row.
constexpr s32 kStateCount = CS_HITSTOPCOL + 1;
constexpr s32 kButtonPress = 60;

// Hit types the exits test.
constexpr int kCarryAttack = 4;
constexpr int kSpecialChain = 10;
constexpr int kStrongChain = 11;
constexpr int kCarryPickUp = 16;
constexpr int kCarryPickUpAlt = 17;
constexpr int kAirMove = 26;
constexpr int kManaChain = 36;

constexpr f32 kCarryLostHalf = 0.5f;
constexpr f32 kAttackLockoutLimit = 0.0001f;
constexpr f32 kJumpMagnetBrake = 0.25f;

bool hitStopRuns()
{
    return combatGlobals().hitStopAttack != nullptr;
}

// Both ends are included. The callers pass state ids, so the numeric order of the CS_ values
// matters: an id inserted between two bounds joins that range.
bool within(s32 id, s32 lo, s32 hi)
{
    return id >= lo && id <= hi;
}

using C = CombatControl;

// Built at the first call and constant afterwards. Ids that get no row keep a null `first`, which
// is how rowOf recognises the gaps.
const std::array<StateRow, kStateCount>& stateTable()
{
    static const std::array<StateRow, kStateCount> table = [] {
        std::array<StateRow, kStateCount> t{};
        auto row = [&t](s32 id, CombatStateHandler first, s32 firstId, CombatStateHandler second,
                        s32 secondId, s32 stored, EnterFn enter) {
            t[std::size_t(id)] = {first, firstId, second, secondId, stored, enter};
        };
        row(CS_NONE, nullptr, 0, nullptr, 0, CS_NONE, nullptr);
        row(CS_GROUND, &C::updateGround, CS_GROUND, nullptr, 0, CS_GROUND, [](C& c) { c.enterGround(); });
        row(CS_JUMP, &C::updateAir, CS_AIR, &C::updateJump, CS_JUMP, CS_AIR, [](C& c) { c.tryJump(); });
        row(CS_AIR, &C::updateAir, CS_AIR, nullptr, 0, CS_AIR, [](C& c) { c.enterAir(); });
        row(CS_LANDING, &C::updateLanding, CS_LANDING, nullptr, 0, CS_LANDING,
            [](C& c) { c.enterLanding(); });
        row(CS_MOVETRANS, &C::updateMoveTrans, CS_MOVETRANS, nullptr, 0, CS_MOVETRANS,
            [](C& c) { c.enterMoveTrans(); });
        row(CS_CUSTOMANIM, &C::updateCustomAnim, CS_CUSTOMANIM, nullptr, 0, CS_CUSTOMANIM, nullptr);
        row(CS_BACKDASH, &C::updateBackdash, CS_BACKDASH, nullptr, 0, CS_AIR,
            [](C& c) { c.enterBackdash(); });
        row(CS_ATTACK, &C::updateAttack, CS_ATTACK, nullptr, 0, CS_ATTACK,
            [](C& c) { c.enterAttack(kButtonPress); });
        // The stored state is CS_AIR, so `state` alone cannot tell an air attack from a plain
        // fall; the CS_ATTACK record can. Leaving runs the exits of both records, the air one
        // first.
        row(CS_AIRATTACK, &C::updateAir, CS_AIR, &C::updateAttack, CS_ATTACK, CS_AIR,
            [](C& c) { c.enterAttack(kButtonPress); });
        row(CS_AIRSTRONG, &C::updateAir, CS_AIR, &C::updateStrong, CS_STRONG, CS_AIR,
            [](C& c) { c.enterStrong(kButtonPress); });
        row(CS_AIRSPECIAL, &C::updateAir, CS_AIR, &C::updateSpecial, CS_SPECIAL, CS_AIR,
            [](C& c) { c.processAttackInput(kButtonPress); });
        row(CS_AIRMANA, &C::updateAir, CS_AIR, &C::updateMana, CS_MANA, CS_AIR,
            [](C& c) { c.enterMana(kButtonPress); });
        row(CS_SPECIAL, &C::updateSpecial, CS_SPECIAL, nullptr, 0, CS_SPECIAL,
            [](C& c) { c.processAttackInput(kButtonPress); });
        row(CS_STRONG, &C::updateStrong, CS_STRONG, nullptr, 0, CS_STRONG,
            [](C& c) { c.enterStrong(kButtonPress); });
        row(CS_MANA, &C::updateMana, CS_MANA, nullptr, 0, CS_MANA, [](C& c) { c.enterMana(kButtonPress); });
        row(CS_DOWN, &C::updateDown, CS_DOWN, nullptr, 0, CS_DOWN, [](C& c) { c.enterDown(); });
        row(CS_WAKEUP, &C::updateWakeup, CS_WAKEUP, nullptr, 0, CS_WAKEUP, [](C& c) { c.enterWakeup(); });
        row(CS_GUARD, &C::updateGuard, CS_GUARD, nullptr, 0, CS_GUARD, [](C& c) { c.enterGuard(); });
        row(CS_GUARDBREAK, &C::updateHit, CS_GUARDBREAK, nullptr, 0, CS_GUARDBREAK,
            [](C& c) { c.enterGuardBreak(); });
        row(CS_HIT, &C::updateHit, CS_HIT, nullptr, 0, CS_HIT, [](C& c) { c.enterHitReaction(); });
        row(CS_AIRHIT, &C::updateAirHit, CS_AIRHIT, nullptr, 0, CS_AIRHIT, [](C& c) { c.enterAirHit(); });
        row(CS_FLOAT, &C::updateAirHit, CS_AIRHIT, &C::updateFloat, CS_FLOAT, CS_AIRHIT,
            [](C& c) { c.enterFloat(); });
        // A juggle leaves the same records and stored state as a float. After the entry nothing
        // holds CS_JUGGLE, so later tests have to look for CS_AIRHIT or CS_FLOAT.
        row(CS_JUGGLE, &C::updateAirHit, CS_AIRHIT, &C::updateFloat, CS_FLOAT, CS_AIRHIT,
            [](C& c) { c.enterJuggle(); });
        row(CS_THROW, &C::updateThrow, CS_THROW, nullptr, 0, CS_THROW, [](C& c) { c.enterThrow(); });
        row(CS_DIZZY, &C::updateDizzy, CS_DIZZY, nullptr, 0, CS_DIZZY, [](C& c) { c.enterDizzy(); });
        row(CS_DEAD, &C::updateDead, CS_DEAD, nullptr, 0, CS_DEAD, [](C& c) { c.enterDead(0, 0); });
        row(CS_SPAWN, &C::updateSpawn, CS_SPAWN, nullptr, 0, CS_SPAWN, [](C& c) { c.enterSpawn(); });
        row(CS_CHARMED, nullptr, 0, nullptr, 0, CS_CHARMED, nullptr);
        row(CS_SLEEP, &C::updateSleep, CS_SLEEP, nullptr, 0, CS_SLEEP, [](C& c) { c.enterSleep(); });
        // CS_FREECANCEL's record wraps the state held before the change (enterState fills its id).
        row(CS_FREECANCEL, &C::updateFreeCancel, CS_NONE, nullptr, 0, CS_FREECANCEL, nullptr);
        row(CS_CUSTOMSTATE, &C::updateGround, CS_CUSTOMSTATE, nullptr, 0, CS_CUSTOMSTATE,
            [](C& c) { c.enterCustomState(); });
        row(CS_HITSTOPCOL, nullptr, 0, nullptr, 0, CS_HITSTOPCOL, nullptr);
        return t;
    }();
    return table;
}

const StateRow* rowOf(s32 id)
{
    if (id < 0 || id >= kStateCount)
        return nullptr;
    const StateRow& row = stateTable()[std::size_t(id)];
    // Ids without a row (the gaps) store nothing but `state`.
    if (!row.first && id != CS_NONE && id != CS_CHARMED && id != CS_HITSTOPCOL)
        return nullptr;
    return &row;
}

bool hasHitType(const CombatAttackData* attack, int bit)
{
    return attack && attack->hasHitType(bit);
}

} // namespace

// ---- queries ----

s32 CombatControl::getEffectiveState() const
{
    // In a free cancel the front record carries the id of the state it wrapped, so a CS_STRONG
    // cancelled this way still reports CS_STRONG here while `state` says CS_FREECANCEL.
    if (state != CS_FREECANCEL)
        return state;
    return records.empty() ? s32(CS_NONE) : records.front().id;
}

bool CombatControl::isFreeCancel() const
{
    return state == CS_FREECANCEL || findStateRecord(CS_FREECANCEL) != nullptr;
}

const CombatStateRecord* CombatControl::findStateRecord(s32 id) const
{
    for (const CombatStateRecord& record : records)
        if (record.id == id)
            return &record;
    return nullptr;
}

// The pointer leads into the records vector, so it must not be kept across a state change or an
// added record. Where several records share an id, the first is returned.
CombatStateRecord* CombatControl::findStateRecord(s32 id)
{
    for (CombatStateRecord& record : records)
        if (record.id == id)
            return &record;
    return nullptr;
}

// ---- the state change ----

void CombatControl::setState(s32 newState, bool runEnter, s32 delayFrames)
{
    // 1. A delayed request with its enter action waits for tick.
    if (delayFrames != 0 && runEnter) {
        // There is one slot: a later delayed request replaces an earlier one, while an immediate
        // change leaves it waiting and it still acts when its count ends. With runEnter false the
        // delay is ignored and the change happens at once.
        pendingState = newState;
        pendingDelay = u32(delayFrames);
        return;
    }
    // 2.
    stateChanged = true;
    cancelAllowed = false;
    // Read before the exits and the clearing. For a state with two records this is the first one's
    // id, so leaving an air attack gives CS_AIR.
    previousState = !records.empty() ? records.front().id : (state == CS_FREECANCEL ? s32(CS_NONE) : state);
    // 3.
    if (newState == CS_JUMP && ownerIsPlayer())
        combatWorld::jumpMagnetSelectForJump(owner->gameObject());
    // 4. The exits; the count is re-read every step, and two of them may end the change here.
    for (std::size_t i = 0; i < records.size(); ++i)
        if (runExit(records[i].id, newState))
            return;
    // 5. A custom move that the new state interrupts gets its last call.
    if (customStateFn && within(newState, CS_DOWN, CS_SLEEP) && newState != CS_GUARD) {
        // The last call gets a time step of zero and the interrupted mark. Its result is ignored,
        // unlike in tick, because the move ends here whatever it answers.
        const f32 none = 0.0f;
        customMove.interrupted = 1;
        customStateFn(&none, this, &customMove);
        endMove(0);
    }
    // 6. The records that survive every change.
    CombatStateRecord kept[2];
    // Copies are taken because the clearing below destroys the originals. Two slots are enough,
    // one for each id looked up.
    std::size_t keptCount = 0;
    if (const CombatStateRecord* charmed = findStateRecord(CS_CHARMED))
        kept[keptCount++] = *charmed;
    if (const CombatStateRecord* hitStop = findStateRecord(CS_HITSTOPCOL))
        kept[keptCount++] = *hitStop;
    records.clear();
    // 7.
    if (newState != CS_FREECANCEL)
        state = newState;
    // 8. Death completion: the kept records go with the character.
    if (combat::ownerIsDead(owner) && deathState != 0 && newState == deathState && newState != CS_DEAD) {
        // The change stops here with `state` already set to the awaited id, but with no record
        // pushed and no enter action run. A character launched to its death has deathState
        // CS_DOWN, so its change to CS_DOWN ends at this call.
        combat::ownerDeathCall(owner);
        return;
    }
    // 9. Dizzy redirect of a computer character.
    if (redirectsToDizzy(newState)) {
        f32 dizzyTime = combatGlobals().tuning.baseDizzyTime;
        bool setTime = true;
        if (owner->hasCustomDizzy()) {
            // Without this property the owner's dizzy time is left as it was; the tuning default
            // is for owners that have no custom dizzy.
            const f32* property = owner->aiProperty(45);
            setTime = property != nullptr;
            if (property)
                dizzyTime = *property;
        }
        if (setTime)
            owner->setDizzyTime(dizzyTime);
        // CS_DIZZY has to stay outside the ranges redirectsToDizzy tests, or this call would
        // recurse without end. The records are already empty, so no exit runs a second time.
        setState(CS_DIZZY, true, 0);
        records.insert(records.end(), kept, kept + keptCount);
        return;
    }
    // 10.
    enterState(newState, runEnter);
    // The kept records go behind those of the new state, so that the front record, which stands
    // for the current state, is the state's own wherever the state pushes one.
    records.insert(records.end(), kept, kept + keptCount);
    // 11. An attack state without an attack falls back to idle.
    if (within(newState, CS_ATTACK, CS_MANA) && !ownerAttack())
        requestIdleState();
}

// Tells whether a dizzy computer character is sent to CS_DIZZY instead of moving or attacking.
// Reactions outside the two ranges go through. exitDizzy asks the same question, so both see the
// same outcome for a given state.
bool CombatControl::redirectsToDizzy(s32 newState) const
{
    if (!(within(newState, CS_GROUND, CS_BACKDASH) || within(newState, CS_ATTACK, CS_MANA)))
        return false;
    return owner && combat::ownerIsDizzy(owner) && !owner->isPlayer();
}

void CombatControl::enterState(s32 newState, bool runEnter)
{
    const StateRow* row = rowOf(newState);
    if (!row)
        return;
    // For a free cancel `state` still holds the old id, because setState skips its assignment for
    // CS_FREECANCEL. Setting it any earlier would lose the id that the record has to wrap.
    if (row->first)
        records.emplace_back(newState == CS_FREECANCEL ? state : row->firstId, row->first);
    if (row->second)
        records.emplace_back(row->secondId, row->second);
    // The stored state is written before the enter action runs, since that action may call
    // setState itself. enterDown, for example, sends a heavy character on to CS_GROUND, and a
    // later write would undo that.
    state = row->stored;
    if (runEnter && row->enter)
        row->enter(*this);
}

// Passing false for runEnter prevents endless recursion, as the table's enter action for CS_SPAWN
// is this method. The inner change clears the record just pushed and pushes it again, so one
// remains.
void CombatControl::enterSpawn()
{
    setState(CS_SPAWN, false, 0);
}

void CombatControl::enterCustomState()
{
    setState(CS_CUSTOMSTATE, false, 0);
}

// ---- the exits ----

bool CombatControl::runExit(s32 id, s32 newState)
{
    // Chosen by record id, so a state with two records gets two exits. True means that
    // landingCancel has already completed another change, and setState must then leave the records
    // alone.
    switch (id) {
    case CS_GROUND:
        // The pointer is cleared after the release, so a later exit from CS_GROUND does not
        // release the same voice twice.
        if (idleVoice) {
            if (idleVoice->isPlaying())
                idleVoice->stop();
            idleVoice->release();
            idleVoice = nullptr;
        }
        return false;
    case CS_JUMP:
        if (ownerIsPlayer()) {
            // The current magnet target has to be asked for before it is cleared. With one, a
            // speed of 8 drops to 2; without one the speed is unchanged.
            if (combatWorld::jumpMagnetHasCurrent())
                speed *= kJumpMagnetBrake;
            combatWorld::jumpMagnetClearCurrent();
        }
        return false;
    case CS_AIR:
    case CS_AIRHIT:
        restoreGravity();
        // The CS_AIR record comes before the attack record, so the landing cancel still finds the
        // running attack. If it declines, the attack record's own exit follows and ends the
        // attack.
        return newState == CS_LANDING && landingCancel();
    case CS_CUSTOMANIM:
        if (owner)
            owner->setDashFlag(false);
        return false;
    case CS_BACKDASH:
        if (owner)
            owner->setDashFlag(false);
        if (mover.active)
            mover.stop(character);
        return false;
    case CS_ATTACK:
    case CS_SPECIAL:
    case CS_STRONG:
    case CS_MANA:
        // One attack may lead into another, or into a custom state, without a reset, so chained
        // moves keep their attack data. Leaving for anything else ends it.
        if (!within(newState, CS_ATTACK, CS_MANA) && newState != CS_CUSTOMSTATE)
            endAttack();
        return false;
    case CS_FLOAT:
        // A float hit on a body already floating leaves the mover running; startAirMover stops it
        // when the new hit brings its own launch. A juggle is not exempt and stops it here.
        if (newState != CS_FLOAT && mover.active)
            mover.stop(character);
        return false;
    case CS_THROW:
        exitThrow();
        return false;
    case CS_DEAD:
        if (owner) {
            owner->resetProxyHitStopFlags();
            owner->resetProxyAttackFlags();
        }
        exitDizzy(newState);
        return false;
    case CS_DIZZY:
        exitDizzy(newState);
        return false;
    case CS_SPAWN:
        if (character)
            character->alpha = 1.0f;
        return false;
    default:
        return false;
    }
}

// Puts back the species' own coefficient, whatever was set during the flight. Without a species
// there is no value to restore and the frame is left as it is.
void CombatControl::restoreGravity()
{
    if (!character || !character->species)
        return;
    if (PhysicsFrame* frame = character->getPhysicsFrame())
        frame->settings.gravityCoefficient = character->species->physics.gravityCoefficient;
}

// Turns a landing into the next attack when the air move allows it. The first chain type found, in
// table order, decides: if its chain cannot advance, the landing goes on and neither the other
// chains nor the combo are tried. The combo step is for attacks with none of the three types.
bool CombatControl::landingCancel()
{
    const CombatAttackData* attack = ownerAttack();
    if (!hasHitType(attack, kAirMove))
        return false;
    struct Chain {
        int hitType;
        s32 kind;
        s32 state;
    };
    static const Chain chains[] = {
        {kStrongChain, 11, CS_STRONG}, {kSpecialChain, 10, CS_SPECIAL}, {kManaChain, 36, CS_MANA}};
    for (const Chain& chain : chains) {
        if (!hasHitType(attack, chain.hitType))
            continue;
        MoveRef next;
        if (!advanceChain(chain.kind, next))
            return false;
        resetMotion();
        playMoveAnim(next, 5, 0.2f);
        // The move is already chosen and playing, so the enter action, which would handle a button
        // press, is skipped. This inner setState runs the exits again, but with an attack state as
        // target, so it neither comes back here nor ends the attack.
        setState(chain.state, false, 0);
        return true;
    }
    s32 step = 0;
    if (!advanceCombo(step))
        return false;
    resetMotion();
    playComboMove(step);
    setState(CS_ATTACK, false, 0);
    return true;
}

void CombatControl::endAttack()
{
    if (owner)
        owner->resetProxyAttackFlags();
    const CombatAttackData* attack = ownerAttack();
    if (hasHitType(attack, kCarryAttack) && owner) {
        fw::GameObjectBase* held = owner->heldObject();
        CombatTarget* heldTarget = combatTargetOf(held);
        const CombatControl* heldControl = combat::combatControlOf(held);
        // A held character that has left CS_THROW is already doing something else and is not
        // thrown again. A target without a fighting control counts as loose.
        const bool loose = !heldControl || heldControl->getEffectiveState() == CS_THROW;
        const f32 done = character ? static_cast<Critter*>(character)->getNormalizedTime(0, 0) : 0.0f;
        // The carry move must have reached its middle: at 0.49 of the animation nothing is thrown,
        // at 0.5 the target is. Without a character the progress is 0, so there is no throw.
        if (heldTarget && loose && done >= kCarryLostHalf) {
            const u32 hit = nextHitId();
            const s32 noGroup = 0;
            // Without the generic "lostcarry" move the target is only thrown.
            if (const CombatAttackData* lost = findAttackData("generic", "lostcarry", nullptr, noGroup))
                grabTarget(lost, heldTarget, hit);
            throwCarried(heldTarget, CS_HIT, kButtonPress);
        }
    }
    if (mover.active)
        mover.stop(character);
    // Comes after the carry handling, which depends on the attack still being there.
    if (AttackerObject* attacker = ownerAttacker())
        attacker->reset();
}

// A living character returns to savedPosition with its current orientation when the throw ends,
// unless the hit has one of the two pick-up types. A dead one stays where it is.
void CombatControl::exitThrow()
{
    if (owner && !combat::ownerIsDead(owner)) {
        const CombatTarget* target = owner->combatTarget();
        const CombatAttackData* hit = target ? target->current.attack : nullptr;
        if (!hasHitType(hit, kCarryPickUp) && !hasHitType(hit, kCarryPickUpAlt) && character)
            if (PhysicsFrame* frame = character->getPhysicsFrame())
                frame->teleport(savedPosition, character->getOrientation());
    }
    if (owner)
        owner->resetProxyAttackFlags();
}

void CombatControl::exitDizzy(s32 newState)
{
    // The stored hit survives when the character stays dizzy, including when the requested state
    // is about to be redirected to CS_DIZZY.
    if (newState == CS_DIZZY || redirectsToDizzy(newState))
        return;
    if (CombatTarget* target = ownerTarget())
        target->stored = HitRecord{};
}

// ---- the per-frame step ----

void CombatControl::tick(const f32* dt)
{
    // 1.
    if (frozen != 0)
        return;
    // 2. A delay of n frames acts in the n-th tick after the request.
    if (pendingDelay > 0 && pendingState != 0) {
        if (--pendingDelay == 0) {
            // Cleared after the change: a delayed request made by its enter action is dropped.
            setState(pendingState, true, 0);
            pendingState = 0;
            pendingDelay = 0;
            pendingArg = 0;
        }
    }
    // 3. The player's body runs at the player's time scale.
    if (ownerIsPlayer() && character)
        if (PhysicsFrame* frame = character->getPhysicsFrame()) {
            const f32 scale = hitStopRuns() ? 1.0f : timeScaleForPlayer(this);
            frame->timeScale = scale;
            // The two scales multiply to 1: a time scale of 0.5 gives a horizontal scale of 2. A
            // time scale of zero would divide by zero, so it gets 1.
            frame->horizontalScale = scale != 0.0f ? 1.0f / scale : 1.0f;
        }
    // 4.
    const s32 effective = getEffectiveState();
    if (effective == CS_AIR || effective == CS_AIRHIT)
        airTime += *dt;
    // 5.
    if (attackLockout > kAttackLockoutLimit) {
        // The last step may overshoot: 0.01 left and a step of 0.016 give -0.006, which becomes 0.
        attackLockout -= *dt;
        if (attackLockout <= 0.0f)
            attackLockout = 0.0f;
    }
    // 6.
    if (combat::ownerIsDead(owner) && deathDelay > 0)
        if (--deathDelay == 0)
            combat::ownerDeathCall(owner);
    // 7.
    stateChanged = false;
    // While a custom move runs, no record handler is called, so a charm's time stands still too.
    if (customStateFn) {
        if (customStateFn(dt, this, &customMove))
            endMove(0);
        return;
    }
    for (std::size_t i = 0; i < records.size();) {
        CombatStateRecord& record = records[i];
        if (record.handler)
            (this->*record.handler)(dt, &record);
        // A state change has replaced the records, so `record` and the index no longer mean
        // anything; the new handlers wait for the next tick.
        if (stateChanged)
            return;
        // Read through the index again, because a handler may have added a record and moved the
        // vector's storage. After an erase the next record sits at the same index, so `i` stays.
        if (records[i].remove)
            records.erase(records.begin() + std::ptrdiff_t(i));
        else
            ++i;
    }
}
