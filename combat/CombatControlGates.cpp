// The state gates of the fighting control: pure queries over the control's state, its custom
// move, the character's attacker object and the character's data. Every gate but isAttacking
// answers true in free cancel before looking at anything else.
#include "combat/CombatControl.h"

#include "body/Critter.h"
#include "combat/AttackerObject.h"
#include "combat/CharacterComboSet.h"
#include "combat/CharacterCustomStates.h"
#include "combat/CharacterData.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatButtonState.h"
#include "core/Quat.h"
#include "physics/PhysicsWorld.h"

namespace {

// A lockout of exactly this size or smaller counts as run out, so a rounding remainder does not
// refuse an attack.
constexpr f32 kActionDelayLimit = 0.0001f;
constexpr f32 kJumpWait = 1.5f;     // seconds in a blocking jump entry before another jump
constexpr f32 kBackdashRoom = 1.0f; // probe length behind the character
constexpr f32 kHalfSqrt2 = 0.7071f;
constexpr s32 kGuardAction = 21;

// Character data attribute bits.
constexpr u32 kMayBackdash = 1u << 2;
constexpr u32 kMovesWhileGuarding = 1u << 8;

// Hit types the gates test.
constexpr int kCarryAttack = 4;
constexpr int kCarryMoves = 16;
constexpr int kCancellableStrike = 17;
constexpr int kDistanceLimited = 42;
constexpr int kBurstable = 44;

// Custom move kinds and the prerequisite of the strong move in progress that pins it.
constexpr u32 kCustomSidekick = 1;
// setSpeciesHooks installs the super jump and the leap attack under this same number, so
// isAttacking counts both as attacks.
constexpr u32 kCustomSpecial = 2;
constexpr u32 kCustomGuard = 3;
constexpr int kPrereqUnbreakable = 26;

bool inRange(s32 state, s32 lo, s32 hi)
{
    return state >= lo && state <= hi;
}

// Every bit in the mask must be set. A fighter without character data has no attributes, so the
// answer is no.
bool hasAttributes(const CombatFighterView& fighter, u32 bits)
{
    return fighter.data && (fighter.data->attributes & bits) == bits;
}

const CombatAttackData* attackOf(const AttackerObject* attacker)
{
    return attacker ? attacker->attack : nullptr;
}

// Without an attacker object the phase reads 0, which matches neither the wind-up (1) nor the
// recovery (3) that the gates compare against.
s32 phaseOf(const AttackerObject* attacker)
{
    return attacker ? attacker->phase : 0;
}

bool attackHas(const AttackerObject* attacker, int hitType)
{
    const CombatAttackData* attack = attackOf(attacker);
    return attack && attack->hasHitType(hitType);
}

// Recovering (phase 3) or the attack has struck.
bool pastTheStrike(const AttackerObject* attacker)
{
    return attacker && (attacker->phase == 3 || attacker->hitFrames != 0);
}

// The strong move the attacker's move set is in; null when there is none.
const SpecialMove* strongMoveInProgress(const AttackerObject* attacker)
{
    if (!attacker)
        return nullptr;
    const CharacterComboSet& set = attacker->moveSet;
    const s32 index = set.currentMove;
    // The index is checked against the list before use: -1, or 3 in a list of three, gives null
    // instead of reading outside it.
    if (index < 0 || std::size_t(index) >= set.strongMoves.size())
        return nullptr;
    return set.strongMoves[std::size_t(index)].move;
}

bool strongMoveIsUnbreakable(const AttackerObject* attacker)
{
    const SpecialMove* move = strongMoveInProgress(attacker);
    // The shift binds tighter than the mask, so this isolates bit 26. checkSpecialMovePrereqs
    // reads the same bit as "only in the air", so the strong moves that pin their fighter are the
    // ones begun in the air.
    return move && (move->prereqs >> kPrereqUnbreakable & 1u);
}

// The guard rule of canMove: walking in guard needs the attribute, then no machine or a guard
// machine in its stance.
bool mayMoveGuarding(const CombatControl& control)
{
    if (!hasAttributes(control.fighterView(), kMovesWhileGuarding))
        return false;
    const CustomMove& move = control.customMove;
    // A guarding character without its own machine has the guard kind but no function, and passes
    // on the first half. With a machine, its attack, special and counter phases hold the fighter
    // in place.
    return !move.function || (move.kind == kCustomGuard && move.subState == GS_NEUTRAL);
}

// The shared rule of isInterruptible and canGuard: a mana move, or a strong move that pins its
// fighter, holds on; an attack or strong move lets go in its wind-up; standing, guarding and a
// guard machine let go at once.
bool freeOfItsMove(const CombatControl& control)
{
    const s32 s = control.getEffectiveState();
    if (attackOf(control.ownerAttacker())) {
        if (s == CS_MANA)
            return false;
        if (s == CS_STRONG && strongMoveIsUnbreakable(control.ownerAttacker()))
            return false;
    }
    // For example, a strong move in phase 1 lets go here, but with bit 26 set it was already
    // refused above; in phase 2 or 3 neither lets go.
    if (s == CS_ATTACK || s == CS_STRONG)
        return phaseOf(control.ownerAttacker()) == 1;
    return s == CS_GROUND || s == CS_GUARD ||
           (s == CS_CUSTOMSTATE && control.customMove.kind == kCustomGuard);
}

bool floatAsleep(const CombatControl& control)
{
    return control.customMove.function && control.customMove.function == customStateFloatAsleep;
}

bool rayHitsWorld(const Vec3& from, const Vec3& to)
{
    // Without a physics world nothing counts as hit, so the backdash probes find the way clear.
    const PhysicsWorld* world = currentPhysicsWorld();
    RayHit hit;
    return world && world->castRay(from, to, kWorldProbeFilter, nullptr, hit);
}

} // namespace

bool CombatControl::isAttacking() const
{
    // While a custom function is installed its kind decides alone and the state below is not
    // consulted. A guard machine in its neutral stance or a sleeping float is therefore not
    // attacking.
    if (customMove.function) {
        const u32 kind = customMove.kind;
        if (kind == kCustomSidekick || kind == kCustomSpecial)
            return true;
        const u32 sub = customMove.subState;
        return kind == kCustomGuard && (sub == GS_ATTACK || sub == GS_SPECIAL || sub == GS_COUNTER);
    }
    // The range tests rely on the order of the state enumerators; a state inserted between these
    // two would count as attacking.
    return inRange(state, CS_ATTACK, CS_MANA);
}

bool CombatControl::canAcceptAttack(s32 actionId) const
{
    if (isFreeCancel())
        return true;
    if (attackLockout > kActionDelayLimit || fighterView().bound)
        return false;
    const s32 s = getEffectiveState();
    // A plain guard takes only action 21, while a guard run by a machine takes any action.
    if (s == CS_GUARD)
        return customMove.function || actionId == kGuardAction;
    if (s == CS_CUSTOMSTATE)
        return customMove.kind == kCustomGuard;
    return inRange(s, CS_GROUND, CS_BACKDASH) || inRange(s, CS_ATTACK, CS_MANA);
}

bool CombatControl::canJump() const
{
    if (isFreeCancel())
        return true;
    const CombatFighterView view = fighterView();
    if (view.noJumpStatus != 0)
        return false;
    // This wait comes before the jump cancel, so a cancel cannot shorten it. With jump mode 2, a
    // groundTime of 1.2 refuses and 1.5 passes; modes 1 and 3 do not wait. The air-hit and float
    // updates set groundTime back to zero.
    if (view.hasJumpEntry && view.jumpMode != 1 && view.jumpMode != 3 && groundTime < kJumpWait)
        return false;
    // This must precede the attack test below, which would otherwise refuse a jump out of an
    // attack that has already struck.
    if (canJumpCancel())
        return true;
    if (attackOf(ownerAttacker()))
        return false;
    const s32 s = getEffectiveState();
    return inRange(s, CS_GROUND, CS_BACKDASH) && s != CS_LANDING;
}

bool CombatControl::canBackdash() const
{
    if (isFreeCancel())
        return true;
    const CharacterData* data = fighterView().data;
    // Missing data does not forbid the backdash; only data without the attribute does.
    if (data && !(data->attributes & kMayBackdash))
        return false;
    if (character) {
        Quat orientation;
        character->getOrientation(orientation);
        Vec3 forward;
        quatAxisY(forward, orientation);
        const Vec3 back = {-forward.x, -forward.y, -forward.z};
        const Vec3 up = {0.0f, 0.0f, 1.0f};
        const Vec3 from = character->position;
        // One probe runs straight back, the other back and up at 45 degrees. For an upright body
        // back + up is about 1.414 long, and 0.7071 brings it to the same length of 1 as the
        // first.
        if (rayHitsWorld(from, from + back * kBackdashRoom) ||
            rayHitsWorld(from, from + (back + up) * (kHalfSqrt2 * kBackdashRoom)))
            return false;
    }
    const s32 s = getEffectiveState();
    return s == CS_GUARD || (s == CS_CUSTOMSTATE && customMove.kind == kCustomGuard);
}

bool CombatControl::canBurst() const
{
    if (isFreeCancel())
        return true;
    CombatButtonState& buttons = combatButtonState();
    // Holding the button after the strike refuses the burst, as does the mana button for a strong
    // move below.
    if (buttons.attack.heldTime > 0.0f && state == CS_ATTACK && pastTheStrike(ownerAttacker()))
        return false;
    if (buttons.mana.heldTime > 0.0f && state == CS_STRONG && pastTheStrike(ownerAttacker()))
        return false;
    const CombatAttackData* attack = attackOf(ownerAttacker());
    // burstCancel queues the attack's address when it refuses, and the same address is looked up
    // here, so the key must stay the same in both. The fairy dust is checked there, not here.
    return attack && attack->hasHitType(kBurstable) && buttons.isNotQueued(std::uintptr_t(attack));
}

bool CombatControl::canAttack() const
{
    if (isFreeCancel())
        return true;
    const s32 s = getEffectiveState();
    switch (s) {
    case CS_GROUND:
    case CS_AIR:
    case CS_GUARD:
        return true;
    case CS_ATTACK:
        return phaseOf(ownerAttacker()) == 1;
    case CS_SPECIAL:
    case CS_STRONG: {
        const CombatAttackData* attack = attackOf(ownerAttacker());
        if (!attack || cancelAllowed)
            return false;
        // The order matters: a carrying attack is judged by hit type 17 alone, whatever its phase.
        // A distance-limited one needs that type and phase 1, and the rest need only phase 1.
        if (attack->hasHitType(kCarryAttack))
            return attack->hasHitType(kCancellableStrike);
        if (attack->hasHitType(kDistanceLimited))
            return phaseOf(ownerAttacker()) == 1 && attack->hasHitType(kCancellableStrike);
        return phaseOf(ownerAttacker()) == 1;
    }
    case CS_CUSTOMSTATE:
        return floatAsleep(*this);
    default:
        return false;
    }
}

bool CombatControl::canMove() const
{
    if (isFreeCancel())
        return true;
    switch (getEffectiveState()) {
    case CS_GROUND:
    case CS_AIR:
    case CS_MOVETRANS:
        return true;
    case CS_SPECIAL:
        if (attackHas(ownerAttacker(), kCarryAttack) && attackHas(ownerAttacker(), kCarryMoves) &&
            !cancelAllowed)
            return true;
        // Any other special lets the body move only while a move-transition record runs alongside
        // it.
        return findStateRecord(CS_MOVETRANS) != nullptr;
    case CS_GUARD:
        return mayMoveGuarding(*this);
    case CS_CUSTOMSTATE:
        return floatAsleep(*this) || mayMoveGuarding(*this);
    default:
        return false;
    }
}

bool CombatControl::isInterruptible() const
{
    if (isFreeCancel())
        return true;
    if (fighterView().bound || isJugglable())
        return false;
    return freeOfItsMove(*this);
}

bool CombatControl::canGuard() const
{
    if (isFreeCancel())
        return true;
    // The airborne test has to stand here because the shared rule would let an attack in its
    // wind-up go even in mid-air.
    if (fighterView().shrinking || isAirborne())
        return false;
    return freeOfItsMove(*this);
}

bool CombatControl::canJumpCancel() const
{
    const s32 s = getEffectiveState();
    if ((s == CS_ATTACK || s == CS_STRONG) && pastTheStrike(ownerAttacker()))
        return true;
    // Outside a struck attack or strong move the flag decides, whatever the state.
    return cancelAllowed;
}

bool CombatControl::isJugglable() const
{
    const s32 s = getEffectiveState();
    if (s == CS_AIR || s == CS_AIRHIT)
        return true;
    if (floatFlag && !landingFlag)
        return true;
    // The juggle status counts only while the fighter could move or attack. Action 60 is not the
    // guard action, so a plain guard does not pass canAcceptAttack here.
    return fighterView().juggle && (canMove() || canAcceptAttack(60));
}
