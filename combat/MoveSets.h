// The owner's move sets as the fighting control steps through them: the basic combos (current
// combo and a step cursor per combo) and the special, strong and mana moves (one current move
// index, a step cursor per move), each step an attack name with the body's animation slot.
#pragma once

#include "combat/AttackerObject.h"
#include "combat/CharacterComboSet.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatControl.h"
#include "core/Types.h"

namespace movesets {

// Combo modes (set types) the control reads.
constexpr s32 kAirSet = 4;
constexpr s32 kUnchainedSet = 5;
// The cross-fade of a step played in a move.
constexpr f32 kBlendTime = 0.2f;

// The attack (may be null) carries the hit type.
inline bool has(const CombatAttackData* attack, int hitType)
{
    return attack && attack->hasHitType(hitType);
}

// The current combo's entry; null without an attacker or outside the list.
CharacterComboSet::ComboEntry* currentCombo(AttackerObject* attacker);
// The current move of the kind's list (10, 11, 36); null when there is none.
CharacterComboSet::MoveEntry* currentMove(AttackerObject* attacker, s32 kind);
CharacterComboSet::MoveEntry* moveAt(AttackerObject* attacker, const MoveRef& move);
// The step of a combo or move; null outside.
const AttackRef* comboStep(const CharacterComboSet::ComboEntry* combo, s32 step);
const AttackRef* moveStep(const CharacterComboSet::MoveEntry* move, s32 step);
// The attack data of a step name for the owner's character key and "texgroup".
const CombatAttackData* stepAttack(const CombatControl& control, const AttackRef& step);
// An animation slot of the body's own (below 1: the step has none).
inline bool hasSlot(const AttackRef& step)
{
    return step.animIndex >= 1;
}
// The combo bookkeeping before a step of the current combo plays: the combo it links into, at
// that step, becomes the queued linked move.
void bookkeepCombo(AttackerObject* attacker, s32 step);

} // namespace movesets
