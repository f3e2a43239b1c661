// The fighting control's attack entries and move playback: the attack button's combo steps (and
// the queued linked combo its release lets go), the strong and mana entries that the move selector
// picks a move for, the troll-power activation a mana move may carry, the playback of one step,
// the named special start, and the turn toward the attack target.
#include "combat/CombatControl.h"

#include "body/Critter.h"
#include "combat/AttackerObject.h"
#include "combat/CharacterComboSet.h"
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
#include "combat/MoveSelector.h"
#include "combat/MoveSets.h"
#include "combat/SpinTracker.h"

#include <cmath>
#include <cstring>

namespace {

// enterAttack acts on these two triggers and drops other values. The charged entries instead treat
// 60 as "no hit type filter" and hand any other trigger to the move selector as the hit type to
// look for.
constexpr s32 kButtonPress = 60;
constexpr s32 kLinkedRelease = 32;

// Hit types the entries read.
constexpr int kCarryMove = 4;
constexpr int kChargedRelease = 19;
constexpr int kTrollPower = 21;
constexpr int kShotMove = 22;
constexpr int kHeldCharge = 24;
constexpr int kAirMove = 26;
constexpr int kWaveMove = 35;
constexpr int kSwoop = 38;

// Character-data attribute 5: the character's attack button runs its own custom move.
constexpr u32 kOwnAttackMove = 1u << 5;
constexpr u32 kGnomeJumpKind = 1;
constexpr const char kGnomeName[] = "gnome";

constexpr f32 kAirBlendTime = 0.135f;
constexpr s32 kCameraRequest = 8;
constexpr f32 kCloseUpStrength = 1.0f;
constexpr f32 kCloseUpLength = 0.55f;

const CombatTuning& tuning()
{
    return combatGlobals().tuning;
}

// The first value of the attack's property of the type; null without one.
const f32* firstValue(const CombatAttackData* attack, s32 type)
{
    // Null at each stage (no attack, no such property, no values in it) comes out as null, so
    // callers test the pointer once before they read the number.
    const CombatAttackProperties* property = attack ? findAttackProperties(*attack, type) : nullptr;
    const ValuesPayload* values = property ? property->as<ValuesPayload>() : nullptr;
    return values ? &values->values[0] : nullptr;
}

// The cost of a troll-power level (the first value of its "troll_power_levels" entry).
f32 levelCost(const std::vector<TrollPowerLevel>& levels, u32 level)
{
    // The index is not checked here. Both uses in activateTrollPower test the level against
    // levels.size() first, and a new caller has to do the same.
    return f32(levels[level].count);
}

// Part units do not count towards a cost: 2.9 dust gives 2. Without an owner the answer is 0,
// which affords only what is free.
s32 wholeDust(const CombatOwner* owner)
{
    return owner ? s32(std::floor(owner->fairyDust())) : 0;
}

} // namespace

namespace movesets {

// The result points into the attacker's own combo list, so callers can write its step through it.
// It follows set.currentCombo at the time of the call: after that index changes, call again to get
// the new combo.
CharacterComboSet::ComboEntry* currentCombo(AttackerObject* attacker)
{
    if (!attacker)
        return nullptr;
    CharacterComboSet& set = attacker->moveSet;
    const s32 k = set.currentCombo;
    return k >= 0 && std::size_t(k) < set.combos.size() ? &set.combos[std::size_t(k)] : nullptr;
}

// Only move.kind and move.set are used; move.step is left to moveStep. The const is cast away
// because callers write the entry's value, which holds the step the move has reached.
CharacterComboSet::MoveEntry* moveAt(AttackerObject* attacker, const MoveRef& move)
{
    const auto* list = attacker ? movesOfKind(attacker->moveSet, move.kind) : nullptr;
    if (!list || move.set < 0 || std::size_t(move.set) >= list->size())
        return nullptr;
    return const_cast<CharacterComboSet::MoveEntry*>(&(*list)[std::size_t(move.set)]);
}

CharacterComboSet::MoveEntry* currentMove(AttackerObject* attacker, s32 kind)
{
    return attacker ? moveAt(attacker, {attacker->moveSet.currentMove, 0, kind}) : nullptr;
}

// A null combo, missing combo data, a negative step and a step past the end all give null, so
// callers can pass a raw step without checking it first.
const AttackRef* comboStep(const CharacterComboSet::ComboEntry* combo, s32 step)
{
    if (!combo || !combo->combo || step < 0 || std::size_t(step) >= combo->combo->strings.size())
        return nullptr;
    return &combo->combo->strings[std::size_t(step)];
}

const AttackRef* moveStep(const CharacterComboSet::MoveEntry* move, s32 step)
{
    if (!move || !move->move || step < 0 || std::size_t(step) >= move->move->attacks.size())
        return nullptr;
    return &move->move->attacks[std::size_t(step)];
}

// The data is looked up by the step's name under the attacker's character key, with texgroup 0
// when there is no character data. The callers allow for a null result.
const CombatAttackData* stepAttack(const CombatControl& control, const AttackRef& step)
{
    const AttackerObject* attacker = control.ownerAttacker();
    const CharacterData* data = control.owner ? control.owner->characterData() : nullptr;
    const s32 texgroup = data ? data->texgroup : 0;
    const char* key = attacker ? attacker->characterKey.c_str() : "";
    return findAttackData(key, step.name.c_str(), nullptr, texgroup);
}

// Works on the current combo, so set.currentCombo must already name the combo being started when
// this is called.
void bookkeepCombo(AttackerObject* attacker, s32 step)
{
    if (const CharacterComboSet::ComboEntry* combo = currentCombo(attacker); combo && combo->combo)
        startLinkedCombo(attacker->moveSet, *combo->combo, step);
}

} // namespace movesets

using namespace movesets;

void CombatControl::showPlayerGauge() const
{
    if (owner && owner->isPlayer())
        combatHost::startDustHighlight();
}

void CombatControl::enterAttack(s32 trigger)
{
    // This comes before every check, so the player's gauge is shown even for a press or release
    // that is then refused.
    showPlayerGauge();
    AttackerObject* attacker = ownerAttacker();
    const s32 phase = attacker ? attacker->phase : 0;
    const bool confirmed = attacker && attacker->hitFrames != 0;

    // A release counts only in phase 0 or 3. In the other phases it is dropped, not remembered for
    // later.
    if (trigger == kLinkedRelease) {
        if (!attacker || (phase != 3 && phase != 0))
            return;
        // A copy, so the index and step used below stay fixed whatever the calls in between do to
        // the move set.
        const CharacterComboSet::LinkedCombo linked = attacker->moveSet.linkedCombo;
        const AttackRef* step =
            linked.combo ? comboStep(&attacker->moveSet.combos[std::size_t(linked.index)], linked.step)
                         : nullptr;
        if (!step)
            return;
        const CombatAttackData* attack = stepAttack(*this, *step);
        // A charged step needs a hold of at least chargeTime times its factor. With chargeTime 0.5
        // and factor 2.0, a hold of 0.9 returns here and leaves the running move alone, while 1.0
        // goes on. A step without that hit type or without a value has no minimum.
        if (const f32* factor = has(attack, kChargedRelease) ? firstValue(attack, kChargedRelease) : nullptr)
            if (combatButtonState().attack.heldTime < tuning().chargeTime * *factor)
                return;
        resetMotion();
        // The combo being left is rewound while currentCombo still finds it. If the linked combo
        // is the same one, the assignment of linked.step below overrides the 0.
        if (CharacterComboSet::ComboEntry* current = currentCombo(attacker))
            current->step = 0;
        specialQueued = 0;
        attacker->moveSet.currentCombo = linked.index;
        currentCombo(attacker)->step = linked.step;
        playComboMove(linked.step);
        // The move is already playing, so the enter action is skipped. Playback has to come first:
        // playComboMove picks its blend from cancelAllowed, which every state change clears.
        setState(CS_ATTACK, false, 0);
        return;
    }
    if (trigger != kButtonPress)
        return;

    // In a free cancel this is the id of the wrapped state, so a press while an attack is wrapped
    // still takes the CS_ATTACK branch. That is why the combo start below asks isFreeCancel
    // separately.
    const s32 now = getEffectiveState();
    if (now == CS_ATTACK) {
        // A press during an attack starts nothing itself; it is stored in specialQueued. Phases 0
        // to 2 accept it freely, any other phase only after a hit has been confirmed or when the
        // move may be cancelled.
        if (confirmed || cancelAllowed || phase == 0 || phase == 1 || phase == 2)
            specialQueued = 1;
        return;
    }
    // The character's own ground action is asked first, and when it answers true it has used up
    // the press, so no combo starts.
    if (now == CS_GROUND && owner && owner->characterGroundAction())
        return;
    // The running guard function gets the press as a sub-state and acts on it in its own time. In
    // a guard without such a function the press has no effect.
    if (now == CS_GUARD) {
        if (customStateFn)
            customMove.subState = GS_ATTACK;
        return;
    }
    const CharacterData* data = owner ? owner->characterData() : nullptr;
    // The attribute ends the press here in every case, so a character that has it does not reach
    // the combo code below.
    if (data && (data->attributes & kOwnAttackMove)) {
        if (data->name == kGnomeName) {
            // The move is replaced whole, so no parameter, sub-state or interrupted flag of an
            // earlier custom move reaches the new function. firstFrame tells the function that
            // this is its first run.
            customMove = CustomMove{};
            customMove.kind = kGnomeJumpKind;
            customMove.firstFrame = 1;
            customMove.function = customStateGnomeJump;
            customStateFn = customStateGnomeJump;
        }
        return;
    }
    if (phase != 0 || !attacker)
        return;
    CharacterComboSet& set = attacker->moveSet;
    if ((now == CS_GROUND || isFreeCancel()) && !set.combos.empty()) {
        const s32 start = chooseCombo(*attacker);
        if (start < 0)
            return; // no combo fits the attacker's level
        resetMotion();
        // Rewinding the combo being left makes it open from its start next time. Leaving combo 0
        // at step 2 for combo 1 sets combo 0 back to step 0, and the step read below is then combo
        // 1's own.
        if (CharacterComboSet::ComboEntry* current = currentCombo(attacker))
            current->step = 0;
        specialQueued = 0;
        set.currentCombo = start;
        const s32 step = currentCombo(attacker)->step;
        bookkeepCombo(attacker, step);
        playComboMove(step);
        setState(CS_ATTACK, false, 0);
    } else if (now == CS_AIR) {
        // Every air set in turn: with several, the last one is the one that runs.
        for (std::size_t k = 0; k < set.combos.size(); ++k) {
            if (!set.combos[k].combo || set.combos[k].combo->mode != kAirSet)
                continue;
            if (CharacterComboSet::ComboEntry* current = currentCombo(attacker))
                current->step = 0;
            specialQueued = 0;
            set.currentCombo = s32(k);
            playComboMove(set.combos[k].step);
            setState(CS_AIRATTACK, false, 0);
        }
    }
}

namespace {

// One row per kind lets a single body serve both entries: kind picks the move list and the charge
// timers, and the two states say where the move leads from the ground and from the air.
struct ChargedKind {
    s32 kind;
    s32 state;    // the ground state of the move
    s32 airState; // its air variant
};
constexpr ChargedKind kStrongKind = {kMoveKindStrong, CS_STRONG, CS_AIRSTRONG};
constexpr ChargedKind kManaKind = {kMoveKindMana, CS_MANA, CS_AIRMANA};

// Whether the strong (mana) entry may start a move from the state it is in.
bool entryAllowed(const CombatControl& control, const ChargedKind& k, s32 now, s32 phase, bool confirmed,
                  bool hasAttack)
{
    // Mana ranks above strong: it may break into CS_STRONG and may leave CS_GUARD, which strong
    // cannot do on the strength of the state alone.
    const bool mana = k.kind == kMoveKindMana;
    if (now == CS_GROUND && phase == 0)
        return true;
    if (now == CS_ATTACK && (phase == 3 || confirmed))
        return true;
    if (mana && now == CS_STRONG && (phase == 3 || confirmed))
        return true;
    if (now == CS_AIR) {
        if (hasAttack ? (phase == 3 || (mana && confirmed)) : phase == 0)
            return true;
    }
    // A confirmed hit lets strong in from whatever state got this far. In CS_AIR with an attack in
    // phase 2 and hitFrames at 3, the air test above fails for strong, but this one admits it.
    if (!mana && confirmed)
        return true;
    if (mana && now == CS_GUARD)
        return true;
    return control.isFreeCancel();
}

// The shared body of the strong and mana entries. The trigger 60 asks for the fighter's own
// sets; 19 and 24 (the charged presses) for the moves whose first step carries that hit type.
void enterChargedMove(CombatControl& c, const ChargedKind& k, s32 trigger)
{
    const s32 now = c.getEffectiveState();
    // A repeated request during the move's ground state is ignored. The state is the effective
    // one, so a free cancel that wraps this state is refused here too.
    if (now == k.state)
        return;
    if (now == CS_GROUND && c.owner && c.owner->characterGroundAction())
        return;
    AttackerObject* attacker = c.ownerAttacker();
    if (!attacker)
        return;
    const s32 phase = attacker->phase;
    const bool confirmed = attacker->hitFrames != 0;
    if (!entryAllowed(c, k, now, phase, confirmed, attacker->attack != nullptr))
        return;
    const auto* sets = movesOfKind(attacker->moveSet, k.kind);
    if (!sets || sets->empty())
        return;
    const CombatAttackData* matched = nullptr;
    s32 chosen = -1;
    CombatTarget* target = nullptr;
    const s32 filter = trigger == kButtonPress ? kNoHitTypeFilter : trigger;
    // When no move fits, the entry ends before the running attack is dropped, so a refused request
    // does not interrupt it.
    if (!selectSpecialMove(combatGlobals(), &matched, &chosen, &target, k.kind, *attacker, filter, nullptr,
                           0))
        return;
    // A mana shot or wave is refused while the attacker's projectile link still has a target,
    // which keeps a second one from starting over the first.
    if (k.kind == kMoveKindMana && (has(matched, kShotMove) || has(matched, kWaveMove)) &&
        attacker->projectile.target())
        return;

    c.specialQueued = 0;
    bool immediate = false;
    const bool cancels = now == CS_ATTACK || (k.kind == kMoveKindMana && now == CS_STRONG);
    if (cancels) {
        // Our reset clears the phase, so it is read before the drop: a move cancelled while it
        // strikes hands over without a cross-fade.
        immediate = attacker->phase == 2;
        attacker->startInActive = 1;
        attacker->reset();
    }
    c.stateTime = 0.0f;
    startMoveTracking();
    // From the air the motion is left alone, so the character keeps its flight; elsewhere it is
    // stopped before the move begins.
    if (now != CS_AIR)
        c.resetMotion();

    attacker->moveSet.currentMove = chosen;
    CharacterComboSet::MoveEntry* move = moveAt(attacker, {chosen, 0, k.kind});
    if (!move)
        return;
    // value is the entry's step cursor. It may still hold the step an earlier use reached, so it
    // goes back to 0 to match the first step played below.
    move->value = 0;
    const AttackRef* first = moveStep(move, 0);
    const CombatAttackData* attack = first ? stepAttack(c, *first) : nullptr;
    // A charge is timed from the start of this move, so whatever an earlier hold left in the
    // kind's two timers is cleared.
    if (has(attack, kChargedRelease) || has(attack, kHeldCharge)) {
        f32* timers = chargeTimersOf(k.kind);
        timers[0] = timers[1] = 0.0f;
    }
    const MoveRef ref = {chosen, 0, k.kind};
    // Adding 1 turns an even blend mode into the odd one after it, 4 into 5 or 2 into 3, and only
    // even modes set a cross-fade time. A move cancelled in phase 2 therefore cuts straight to the
    // new animation.
    const u32 fade = immediate ? 1u : 0u;
    // The air variant needs both CS_AIR and a first step with the air hit type. A move without
    // that type goes to the ground state even when it is started in the air.
    if (now == CS_AIR && has(attack, kAirMove)) {
        c.playMoveAnim(ref, 4 + fade, kAirBlendTime);
        c.setState(k.airState, false, 0);
    } else {
        // A held charge with a single step has no next animation to go to, so it uses blend mode
        // 2, the looping one. With more steps it uses 4. A found attack implies that move->move is
        // set, so its size can be read.
        const bool loopingHold = has(attack, kHeldCharge) && move->move->attacks.size() == 1;
        c.playMoveAnim(ref, (loopingHold ? 2u : 4u) + fade, kBlendTime);
        c.setState(k.state, false, 0);
    }
    // This has to follow setState: a state change clears the records, and the walk record that the
    // activation appends would be lost with them.
    if (k.kind == kMoveKindMana && has(attack, kTrollPower))
        c.activateTrollPower();
}

} // namespace

void CombatControl::enterStrong(s32 trigger)
{
    showPlayerGauge();
    enterChargedMove(*this, kStrongKind, trigger);
}

void CombatControl::enterMana(s32 trigger)
{
    showPlayerGauge();
    enterChargedMove(*this, kManaKind, trigger);
}

// The count, the close-up and the HUD effect run first and do not depend on the dust: they happen
// even when no level can be paid for.
void CombatControl::activateTrollPower()
{
    combatHost::countTrollPower();
    combatHost::startCloseUp();
    combatHost::startTrollPowerHudEffect(kCloseUpStrength, kCloseUpLength);

    AttackerObject* attacker = ownerAttacker();
    if (attacker && owner) {
        const std::vector<TrollPowerLevel>& levels = combatGlobals().trollPowerLevels;
        const s32 dust = wholeDust(owner);
        // The meter is not spent inside the loop: the highest affordable level of a run is reached.
        for (u32 level = combat::getAttackLevel(attacker) + 1; level < levels.size(); ++level) {
            if (levelCost(levels, level) > f32(dust))
                break;
            attacker->attackLevel = level;
            attacker->chainTime = tuning().comboMaxTime;
        }
        if (!attacker->levelDisabled && attacker->attackLevel > 0 && attacker->attackLevel < levels.size()) {
            // Only the level reached is paid for, not those passed on the way. From level 0 with
            // 4.7 dust and costs of 1, 3 and 6 for levels 1 to 3, the loop stops at level 2 and 3
            // is taken, leaving 1.7. A level held already is charged even if the loop raised
            // nothing, so the result is kept from going below 0.
            owner->setFairyDust(
                std::fmax(owner->fairyDust() - levelCost(levels, attacker->attackLevel), 0.0f));
            if (CombatTarget* target = ownerTarget())
                target->hitPoints = target->maxHitPoints;
            attacker->chainSpare = 1; // the troll-power flag
        }
    }
    // The walk toward the camera's object; without one the character stays where it is.
    if (fw::GameObjectBase* object = combatHost::topStateObject(kCameraRequest)) {
        const Vec3 at = combat::positionOf(object);
        // The point is taken once, so the walk does not follow the object if it moves later.
        // Height is set to 0.
        movePoint = {at.x, at.y, 0.0f};
        // Appended behind the move's own record, so the first record, which the effective state
        // may be read from, stays the mana move's.
        records.push_back(CombatStateRecord(CS_NONE, &CombatControl::updateTrollPowerWalk));
    }
}

void CombatControl::updateTrollPowerWalk(const f32* frameTime, CombatStateRecord* self)
{
    (void)frameTime;
    (void)self;
    // The handler does not set remove, so the walk is ordered again each time the record runs,
    // until a state change clears the records.
    if (character)
        moveToward(movePoint);
}

// Plays a step of the current combo, so callers set currentCombo first. A step that is found also
// proves that the attacker is not null, which the startAttack call relies on.
void CombatControl::playComboMove(s32 step)
{
    AttackerObject* attacker = ownerAttacker();
    const AttackRef* ref = comboStep(currentCombo(attacker), step);
    if (!ref || !hasSlot(*ref) || !character)
        return;
    const CombatAttackData* attack = stepAttack(*this, *ref);
    // Mode 4 cross-fades from a move that may be cancelled and 5 cuts straight in; an air step
    // overrides both with 2. The final 0 given to playAnim means the base speed.
    u32 blend = cancelAllowed ? 4u : 5u;
    if (has(attack, kAirMove))
        blend = 2u;
    playAnim(ref->animIndex, blend, kBlendTime, 0.0f);
    attacker->startAttack(ref->name.c_str(), attack, -1, 0, static_cast<Critter*>(character));
    if (has(attack, kSwoop) && owner)
        owner->startSwoop(attack);
}

// Plays exactly the step named in move and leaves the entry's cursor alone, so callers set value
// to the same step themselves.
void CombatControl::playMoveAnim(const MoveRef& move, u32 blend, f32 blendTime)
{
    AttackerObject* attacker = ownerAttacker();
    const AttackRef* ref = moveStep(moveAt(attacker, move), move.step);
    if (!ref || !hasSlot(*ref) || !character)
        return;
    playAnim(ref->animIndex, blend, blendTime, 0.0f);
    attacker->startAttack(ref->name.c_str(), nullptr, -1, 0, static_cast<Critter*>(character));
}

bool CombatControl::startComboMove(const char* typeName, const char* moveName)
{
    (void)typeName; // special sets are found by the name of their first step
    AttackerObject* attacker = ownerAttacker();
    if (!attacker || !moveName)
        return false;
    const FoundMove found = findMoveByAttackName(attacker->moveSet, kMoveKindSpecial, moveName, false);
    if (!found.entry)
        return false;
    attacker->moveSet.currentMove = found.move;
    CharacterComboSet::MoveEntry* move = moveAt(attacker, {found.move, 0, kMoveKindSpecial});
    // The cursor and the playback below both use found.part, so a later advance continues from the
    // step that was started, even when it is not the first.
    move->value = found.part;
    const AttackRef* step = moveStep(move, found.part);
    const CombatAttackData* attack = step ? stepAttack(*this, *step) : nullptr;
    if (!attack)
        return false;
    resetMotion();
    // For a carry move the selection is made and the motion stopped, but nothing is played and the
    // state stays as it is. The answer is still true.
    if (!has(attack, kCarryMove)) {
        playMoveAnim({found.move, found.part, kMoveKindSpecial}, 5, kBlendTime);
        setState(CS_SPECIAL, false, 0);
    }
    return true;
}

bool CombatControl::hasMovesOfKind(s32 kind) const
{
    AttackerObject* attacker = ownerAttacker();
    if (!attacker)
        return false;
    const auto* moves = movesOfKind(attacker->moveSet, kind);
    if (!moves)
        return false;
    // Other kinds only need a non-empty list. Mana also needs one move the player's fighter can
    // pay for, whichever control is asking: 2.9 dust counts as 2, so a cost of 3 does not qualify.
    // Without a player control only moves costing 0 or less do.
    if (kind != kMoveKindMana)
        return !moves->empty();
    fw::GameObjectBase* player = combatGlobals().player.target();
    const CombatControl* playerControl = combat::combatControlOf(player);
    const s32 dust = playerControl ? wholeDust(playerControl->owner) : 0;
    for (const CharacterComboSet::MoveEntry& entry : *moves)
        if (entry.move && entry.move->cost <= dust)
            return true;
    return false;
}

void CombatControl::faceAttackTarget(bool useStoredDirection)
{
    if (!character)
        return;
    Vec3 direction = {0.0f, 0.0f, 0.0f};
    // The direction is either the first stick sample kept by the spin tracker or the line to the
    // target found from the body's position and facing. Height is left out of both, since only the
    // yaw is changed.
    if (useStoredDirection) {
        const SpinTracker& t = spinTracker();
        direction = {t.stick[0][0], t.stick[0][1], 0.0f};
    } else if (AttackerObject* attacker = ownerAttacker()) {
        Vec3 facing;
        quatAxisY(facing, character->getOrientation());
        const Vec3 from = character->getPosition();
        if (CombatTarget* target = findAutoTarget(facing, tuning(), *attacker, from, 0.0f)) {
            const Vec3 to = combat::positionOf(target->getOwner());
            direction = {to.x - from.x, to.y - from.y, 0.0f};
        }
    }
    // A target at the character's own place gives no direction to turn to.
    const f32 length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    // With no target found the direction is still zero as well, so the character keeps its
    // heading, and the division below does not meet a zero length. A direction of (3, 4) has
    // length 5 and becomes (0.6, 0.8).
    if (length <= 0.0f)
        return;
    faceYaw(headingOf(direction * (1.0f / length)));
}
