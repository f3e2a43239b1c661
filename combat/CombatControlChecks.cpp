// The checks the special-move selector and the fighting control make before a special move or a
// combo starts: the move's numbered prerequisites against a target, its buttons, whether the move
// of the current attack can reach a fitting target, and which combo to open with.
#include "combat/CombatControl.h"

#include "body/Critter.h"
#include "combat/AttackerObject.h"
#include "combat/CharacterComboSet.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatAttackProperties.h"
#include "combat/CombatButtonState.h"
#include "combat/CombatGlobals.h"
#include "combat/CombatTarget.h"
#include "combat/CombatTargeting.h"
#include "physics/PhysicsFrame.h"
#include "platform/os/Os.h"

#include <algorithm>
#include <cmath>

namespace {

// Prerequisite numbers of a special move.
constexpr int kPrereqGrounded = 0;      // the target's character stands on something
constexpr int kPrereqTargetAbove = 1;   // the target is at least a body radius higher
constexpr int kPrereqTargetDown = 2;    //
constexpr int kPrereqTargetDizzy = 13;  //
constexpr int kPrereqOnRelease = 20;    // fires when the trigger button is let go
constexpr int kPrereqInAir = 26;        // only in the air; every other move only on the ground
constexpr int kPrereqGuarding = 30;     //
constexpr int kPrereqGuardParam = 34;   // never met: see checkSpecialMovePrereqs
constexpr int kPrereqNever = 49;        //
constexpr int kPrereqTargetNotAir = 50; //

// Hit types of the move's attack.
constexpr int kHitVertical = 1;
constexpr int kHitCarry = 4;
constexpr int kHitTargetList = 14;
constexpr int kHitHoldLimit = 20;
constexpr int kHitBothExtras = 21;

constexpr f32 kReachSearchRadius = 25.0f;

// Combo modes.
constexpr s32 kComboLevelZero = 0;
constexpr s32 kComboAlways = 1;
constexpr s32 kComboLevelled = 2;
constexpr s32 kComboCarry = 3;
constexpr s32 kComboRandom = 6;

bool has(u64 set, int bit)
{
    return (set >> bit & 1u) != 0;
}

bool airborneState(s32 state)
{
    return state == CS_AIR || state == CS_AIRHIT;
}

Vec3 attackerPosition(const AttackerObject& attacker)
{
    return attacker.character ? attacker.character->position : combat::positionOf(attacker.getOwner());
}

f32 bodyRadius(const AttackerObject& attacker)
{
    return attacker.character ? attacker.character->getRadius() : 0.0f;
}

f32 heldTimeOf(s32 button)
{
    const ButtonRecord* record = combatButtonState().recordFor(u32(button));
    return record ? record->heldTime : 0.0f;
}

bool targetSupported(CombatTarget& target)
{
    const CombatControl* control = target.getCombatControl();
    if (!control || !control->character)
        return false;
    const PhysicsFrame* frame = control->character->getPhysicsFrame();
    return frame && frame->onGround;
}

// Held beyond its charge limit: a hold-limited move is only there until the button has been held
// "charge_time" x "maxchargelevel".
bool heldTooLong(const CombatAttackData& attack, s32 button)
{
    const CombatAttackProperties* limit = findAttackProperties(attack, kHitHoldLimit);
    const ValuesPayload* values = limit ? limit->as<ValuesPayload>() : nullptr;
    if (!values || values->values[0] <= 0.0f)
        return false;
    return heldTimeOf(button) >= combatGlobals().tuning.chargeTime * values->values[0];
}

bool listHolds(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The special move of any kind with a part of that attack's name.
const SpecialMove* moveWithPart(const CharacterComboSet& set, const char* attackName)
{
    for (s32 kind : {kMoveKindSpecial, kMoveKindStrong, kMoveKindMana}) {
        const FoundMove found = findMoveByAttackName(set, kind, attackName, true);
        if (found.entry)
            return found.entry->move;
    }
    return nullptr;
}

bool comboEligible(s32 mode, u32 level)
{
    switch (mode) {
    case kComboAlways:
    case kComboCarry:
        return true;
    case kComboLevelZero:
        return level == 0;
    case kComboLevelled:
        return level != 0;
    default:
        return false;
    }
}

} // namespace

bool CombatControl::checkSpecialMovePrereqs(const CombatControl* control, CombatTarget* target,
                                            const SpecialMove& move, const CombatAttackData* attack,
                                            AttackerObject* attacker, s32 targetState, s32 button)
{
    const u64 p = move.prereqs;
    if (attacker && target && attacker->team == target->team)
        return false;
    if (has(p, kPrereqNever))
        return false;
    const s32 own = control ? control->getEffectiveState() : s32(CS_NONE);
    if (has(p, kPrereqGuarding) && own != CS_GUARD)
        return false;
    if (has(p, kPrereqInAir) != (own == CS_AIR))
        return false;
    if (has(p, kPrereqTargetAbove)) {
        if (!target)
            return false;
        if (!airborneState(targetState)) {
            const f32 base = attacker ? attackerPosition(*attacker).z + bodyRadius(*attacker) : 0.0f;
            if (combat::positionOf(target->getOwner()).z < base)
                return false;
        }
    }
    if (has(p, kPrereqTargetNotAir) && airborneState(targetState))
        return false;
    if (has(p, kPrereqTargetDown) && (targetState != CS_DOWN || !target))
        return false;
    if (has(p, kPrereqTargetDizzy) && (!target || !target->isDizzy() || targetState == CS_DOWN))
        return false;
    if (has(p, kPrereqGrounded) && (!target || !targetSupported(*target)))
        return false;
    // Whatever the guarding target's custom-state parameter holds, the original answer was no:
    // a move that asks for it is never available.
    if (has(p, kPrereqGuardParam))
        return false;
    if (attack && attack->hasHitType(kHitBothExtras) &&
        !(heldTimeOf(CB_MANA) > 0.0f && heldTimeOf(CB_EXTRA) > 0.0f))
        return false;
    if (attack && attack->hasHitType(kHitHoldLimit) && heldTooLong(*attack, button))
        return false;
    return true;
}

bool CombatControl::checkSpecialMoveInputs(const SpecialMove& move, s32 button)
{
    if (has(move.prereqs, kPrereqOnRelease)) {
        // The first frame down arms the press; the move then fires on the release.
        if (hudButtonPressedOnce(button))
            return false;
        if (!padButtonReleased(button))
            return false;
    } else if (padButtonReleased(button)) {
        return false;
    }
    for (s32 input : move.inputs)
        if (!padButtonHeld(input))
            return false;
    return true;
}

bool CombatControl::canSpecialMoveReachTarget(const CombatAttackData* attack, AttackerObject& attacker)
{
    if (!attack)
        return false;
    const SpecialMove* move = moveWithPart(attacker.moveSet, attack->name.c_str());
    if (!move)
        return false;
    const bool vertical = attack->hasHitType(kHitVertical);
    CombatTarget* target = vertical ? attacker.findTargetAbove(combatGlobals().tuning.vertRadius)
                                    : attacker.findNearestTarget(kReachSearchRadius, true);
    if (!target)
        return false;
    const std::string& name = resolveLinkedCharacter(target->name);
    const f32 reach = bodyRadius(attacker) + attack->distance;
    if (attack->hasHitType(kHitTargetList))
        return listHolds(move->targets, name) || (!vertical && move->targets.empty());
    if (!attack->hasHitType(kHitCarry))
        return true;
    if (!target->isCatchable() || !listHolds(move->targets, name))
        return false;
    const Vec3 d = combat::positionOf(target->getOwner()) - attackerPosition(attacker);
    if (vertical)
        return std::abs(d.z) <= reach;
    return d.x * d.x + d.y * d.y <= reach * reach;
}

s32 CombatControl::chooseCombo(AttackerObject& attacker)
{
    const std::vector<CharacterComboSet::ComboEntry>& c = attacker.moveSet.combos;
    const s32 n = s32(c.size());
    if (n == 0)
        return -1;
    if (attacker.getCarried()) {
        for (s32 i = 0; i < n; ++i)
            if (c[std::size_t(i)].combo->mode == kComboCarry)
                return i;
    }
    const bool allRandom =
        std::all_of(c.begin(), c.end(), [](const auto& entry) { return entry.combo->mode == kComboRandom; });
    if (allRandom)
        return os::crtRand() % n;

    const u32 level = combat::getAttackLevel(&attacker);
    f32 longest = 0.0f;
    for (const auto& entry : c)
        longest = std::max(longest, entry.combo->range);
    CombatTarget* target = attacker.findNearestTarget(longest, false);

    s32 k = n - 1;
    while (k >= 0 && !comboEligible(c[std::size_t(k)].combo->mode, level))
        --k;
    if (k <= 0 || !target)
        return k;
    const Vec3 d = combat::positionOf(target->getOwner()) - attackerPosition(attacker);
    const f32 d2 = d.x * d.x + d.y * d.y;
    for (s32 j = k - 1; j >= 0; --j) {
        const ComboDef& combo = *c[std::size_t(j)].combo;
        if (!(d2 < combo.range * combo.range))
            return k;
        if (comboEligible(combo.mode, level))
            k = j;
    }
    return k;
}
