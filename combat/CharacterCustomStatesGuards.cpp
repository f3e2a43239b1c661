// The guard machines: the custom states in which some enemy fighters stand in a guard stance,
// absorb blows and strike back from it. Each runs once a frame in place of the control's state
// records while the guard is installed; the block handling and the attack inputs move its phase
// (the custom move's subState) from outside.
#include "combat/CharacterCustomStates.h"

#include "body/Critter.h"
#include "combat/AttackerObject.h"
#include "combat/CharacterComboSet.h"
#include "combat/CharacterCustomStatesSupport.h"
#include "combat/CharacterData.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatAttackProperties.h"
#include "combat/CombatButtonState.h"
#include "combat/CombatControl.h"
#include "combat/CombatHost.h"
#include "combat/CombatOwner.h"
#include "combat/CombatTarget.h"
#include "combat/HitEffects.h"
#include "core/DebugOption.h"
#include "core/Matrix.h"
#include "core/Random.h"
#include "render/DebugText.h"

#include <algorithm>

using namespace customstate;

namespace {

constexpr s32 kSlotCower = 21;       // "bp_idle_cower"
constexpr s32 kSlotBlock = 63;       // "bp_block"
constexpr s32 kSlotGuardIdle = 78;   // "mboss_bp_idle"
constexpr s32 kSlotGuardRecoil = 79; // "mboss_recoil"
// The counter guard's blocked phase asks for a slot no character has, so it never plays one.
constexpr s32 kSlotNone = -1;

constexpr u32 kAttributeWalkInGuard = 1u << 8;
constexpr u32 kKindGuard = 3;
constexpr s32 kCounterWindowProperty = 34;
constexpr s32 kHitTypeGrab = 4;

// Step 1 of every machine: the farewell call stops a running attack and ends the machine.
bool farewell(CombatControl* control, CustomMove* move)
{
    if (!move->interrupted)
        return false;
    stopAttack(control);
    return true;
}

// Step 2: the guard timer runs down to 0.
void runGuardTimer(CombatControl* control, f32 dt)
{
    if (CombatOwner* owner = control->owner)
        owner->setGuardTimer(std::max(0.0f, owner->guardTimer() - dt));
}

f32 guardTimeLeft(CombatControl* control)
{
    return control->owner ? control->owner->guardTimer() : 0.0f;
}

bool shieldIntact(CombatControl* control)
{
    return control->owner && control->owner->shieldIntact();
}

// The stance: false while it holds; true (with interrupted set) for a body without it.
bool holdStance(CombatControl* control, CustomMove* move, s32 slot)
{
    if (!hasSlot(control, slot)) {
        move->interrupted = 1;
        return true;
    }
    if (!isPlaying(control, slot))
        playSlot(control, slot, 2);
    return false;
}

// The blocked phase: the reaction plays once, then the stance returns.
void reactToBlock(CombatControl* control, CustomMove* move, s32 slot)
{
    if (!hasSlot(control, slot)) {
        move->subState = GS_NEUTRAL;
        return;
    }
    if (!isPlaying(control, slot)) {
        stopAttack(control);
        playSlot(control, slot, 5);
    } else if (animDone(control)) {
        move->subState = GS_NEUTRAL;
    }
}

// A strike that has started runs until its animation ends; answers whether one was running.
bool runStrike(CombatControl* control, CustomMove* move, const f32* dt)
{
    if (!attackRunning(control))
        return false;
    if (animDone(control)) {
        stopAttack(control);
        move->subState = GS_NEUTRAL;
    } else {
        advanceMove(control, dt);
    }
    return true;
}

// Starts the named attack of the character's key with its own animation; without attack data
// the guard returns to its stance.
void startStrike(CombatControl* control, CustomMove* move, const char* name)
{
    control->resetMotion();
    Critter* body = bodyOf(control);
    AttackerObject* attacker = attackerOf(control);
    const s32 group = textureGroupOf(control);
    const CombatAttackData* data = findAttackData(characterKeyOf(control), name, nullptr, group);
    if (!data || !body || !attacker) {
        move->subState = GS_NEUTRAL;
        return;
    }
    control->playAnim(body->findAnimIndex(name), 5, 0.2f, 0.0f);
    attacker->startAttack(name, data, -1, 0, body);
}

// With the combat data display on, the guard's phase is labelled over the character's head.
void showGuardLabel(CombatControl* control, const char* label)
{
    const DebugOption* option = findDebugOption("1combat/combat data");
    if (!option || option->value == 0 || !control->character)
        return;
    static const f32 kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    Matrix44 identity{};
    identity.m[0][0] = identity.m[1][1] = identity.m[2][2] = identity.m[3][3] = 1.0f;
    const Vec3 at = control->character->getPosition();
    const f32 overHead[3] = {at.x, at.y, at.z + 2.0f};
    queueDebugText3D(identity, overHead, label, kWhite);
}

bool walksInGuard(CombatControl* control)
{
    const CharacterData* data = characterDataOf(control);
    if (control->speed == 0.0f || !data || !(data->attributes & kAttributeWalkInGuard))
        return false;
    showGuardLabel(control, "Guard Move");
    return true;
}

// The mini-boss and the prince share their stance and their blocked phase.
bool miniBossNeutral(CombatControl* control, CustomMove* move)
{
    if (walksInGuard(control))
        return false;
    return holdStance(control, move, kSlotGuardIdle);
}

void miniBossAttack(CombatControl* control, CustomMove* move, const f32* dt)
{
    const bool allowed = combatHost::difficulty() > 1 || guardTimeLeft(control) <= 0.0f;
    if (!allowed) {
        stopAttack(control);
        move->subState = GS_GUARDED;
        showGuardLabel(control, "Attack + Guard");
        return;
    }
    if (!runStrike(control, move, dt))
        startStrike(control, move, "mboss_attack");
}

const char* princeAttackName()
{
    const f32 r = randomRange(0.0f, 1.0f);
    return r < 0.4f ? "attack_1" : r < 0.8f ? "attack_2" : "attack_3";
}

// Without its shield the prince cowers once, then leaves its guard.
void princeCower(CombatControl* control, CustomMove* move)
{
    if (control->getEffectiveState() != CS_CUSTOMANIM) {
        control->setCustomState(nullptr, kSlotCower, 4, 1.0f, 0.0f);
        return;
    }
    if (animDone(control)) {
        move->subState = GS_NEUTRAL;
        control->startCustomState(nullptr);
    }
}

void princeAttack(CombatControl* control, CustomMove* move, const f32* dt)
{
    if (guardTimeLeft(control) > 0.0f) {
        stopAttack(control);
        move->subState = GS_GUARDED;
        showGuardLabel(control, "Attack + Guard");
        return;
    }
    if (runStrike(control, move, dt))
        return;
    control->resetMotion();
    const char* name = princeAttackName();
    if (shieldIntact(control))
        startStrike(control, move, name);
    else
        princeCower(control, move);
}

// The witch's next attack from its list; none chosen leaves the stance.
void witchStrike(CombatControl* control, CustomMove* move)
{
    AttackerObject* attacker = attackerOf(control);
    const s32 chosen = attacker ? CombatControl::chooseCombo(*attacker) : -1;
    if (chosen < 0) {
        move->subState = GS_NEUTRAL;
        return;
    }
    control->resetMotion();
    attacker->moveSet.currentCombo = chosen;
    control->playComboMove(attacker->moveSet.combos[std::size_t(chosen)].step);
}

// The counter move's entry in the combo tables (the remembered attack data is the counter's).
bool findCounterMove(CombatControl* control, ComboCursor& out)
{
    const CombatAttackData* counter = control->thrownAttack;
    return counter && findComboStep(control, counter->name.c_str(), out);
}

// The counter window stays open for the first value of the counter move's property 34.
bool counterWindowOpen(CombatControl* control, const f32* dt)
{
    control->stateTime += *dt;
    ComboCursor cursor;
    if (!findCounterMove(control, cursor))
        return false;
    const CombatAttackProperties* window =
        findAttackProperties(*control->thrownAttack, kCounterWindowProperty);
    const ValuesPayload* values = window ? window->as<ValuesPayload>() : nullptr;
    return !values || control->stateTime < values->values[0];
}

// The counter strikes: the found entry becomes the current combo from its start, the guard ends
// and the move runs as a special.
bool counterStrike(CombatControl* control, CustomMove* move)
{
    ComboCursor cursor;
    if (!findCounterMove(control, cursor)) {
        move->subState = GS_NEUTRAL;
        return false;
    }
    control->resetMotion();
    cursor.step = 0;
    makeCurrentCombo(control, cursor);
    fw::GameObjectBase* target = control->thrownLink.target();
    const CombatAttackData* counter = control->thrownAttack;
    control->endMove(0);
    if (counter->hasHitType(kHitTypeGrab)) {
        CombatTarget* victim = combatTargetOf(target);
        if (!victim)
            return true;
        control->grabTarget(counter, victim, nextHitId());
    } else {
        playComboStep(control, cursor, 5, 0.2f);
    }
    control->setState(CS_SPECIAL, false, 0);
    return false;
}

// The mini-boss and the prince guards after their own first steps. The prince's blocked phase
// shows its stance while the shield holds, and it strikes by its own rules.
bool runBossGuard(const f32* dt, CombatControl* control, CustomMove* move, bool prince)
{
    runGuardTimer(control, *dt);
    switch (move->subState) {
    case GS_NEUTRAL:
        return miniBossNeutral(control, move);
    case GS_GUARDED:
        reactToBlock(control, move, prince && shieldIntact(control) ? kSlotGuardIdle : kSlotGuardRecoil);
        return false;
    case GS_ATTACK:
        if (prince)
            princeAttack(control, move, dt);
        else
            miniBossAttack(control, move, dt);
        return false;
    default:
        move->subState = GS_NEUTRAL;
        return false;
    }
}

} // namespace

bool guardStateMiniBoss(const f32* dt, CombatControl* control, CustomMove* move)
{
    if (farewell(control, move))
        return true;
    return runBossGuard(dt, control, move, false);
}

bool guardStateAttacker(const f32* dt, CombatControl* control, CustomMove* move)
{
    if (move->interrupted)
        combatButtonState().strong.heldTime = 0.0f;
    if (farewell(control, move))
        return true;
    if (control->getEffectiveState() == CS_DIZZY)
        return true;
    return runBossGuard(dt, control, move, true);
}

bool guardStateWitch(const f32* dt, CombatControl* control, CustomMove* move)
{
    if (farewell(control, move))
        return true;
    runGuardTimer(control, *dt);
    if (move->firstFrame) {
        move->subState = GS_NEUTRAL;
        if (control->owner && control->owner->witchShield())
            showStatusIcon(ICON_SHIELD, iconTests::shieldDown, ownerObjectOf(control), nullptr, false);
        move->firstFrame = 0;
    }
    switch (move->subState) {
    case GS_NEUTRAL:
        control->stateTime = 0.0f;
        if (control->speed == 0.0f)
            control->reset();
        return false;
    case GS_ATTACK:
        control->stateTime = 0.0f;
        if (!runStrike(control, move, dt))
            witchStrike(control, move);
        return false;
    default:
        move->subState = GS_NEUTRAL;
        return false;
    }
}

bool guardStateCounter(const f32* dt, CombatControl* control, CustomMove* move)
{
    if (farewell(control, move))
        return true;
    runGuardTimer(control, *dt);
    if (move->firstFrame) {
        const s32 group = textureGroupOf(control);
        control->thrownAttack = findAttackData("corwy", "attack_combo_a_01", "counter", group);
        move->firstFrame = 0;
    }
    switch (move->subState) {
    case GS_NEUTRAL:
        control->stateTime = 0.0f;
        return holdStance(control, move, kSlotBlock);
    case GS_GUARDED:
        control->stateTime = 0.0f;
        reactToBlock(control, move, kSlotNone);
        return false;
    case GS_ATTACK:
        move->subState = GS_NEUTRAL;
        return false;
    case GS_COUNTER:
        if (!counterWindowOpen(control, dt))
            move->subState = GS_NEUTRAL;
        return false;
    case GS_SPECIAL:
        return counterStrike(control, move);
    default:
        move->subState = GS_NEUTRAL;
        return false;
    }
}

namespace iconTests {

bool shieldDown(CombatIcon* icon)
{
    CombatControl* control = combat::combatControlOf(icon->iconOwner());
    CombatOwner* owner = control ? control->owner : nullptr;
    if (!owner || !owner->isFightingCharacter() || combat::ownerIsDead(owner) || !owner->hasShield())
        return true;
    return !(control->getEffectiveState() == CS_CUSTOMSTATE && control->customMove.kind == kKindGuard);
}

} // namespace iconTests
