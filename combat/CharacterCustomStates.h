// The character-specific custom states: functions the fighting control runs every frame in place
// of its state records while it is in CS_CUSTOMSTATE (guard machines, the sidekick's and the
// sleeper's states, the jump and leap moves), and the sidekick's special-move starter. Each
// answers true when it is finished; the control then ends the custom move. Interrupted, a
// function gets one last call with interrupted set and a frame time of 0.
#pragma once

#include "combat/CombatControl.h"

class AttackerObject;
class CombatIcon;

// Guard machines.
bool guardStateMiniBoss(const f32* dt, CombatControl* control, CustomMove* move);
bool guardStateAttacker(const f32* dt, CombatControl* control, CustomMove* move);
bool guardStateWitch(const f32* dt, CombatControl* control, CustomMove* move);
bool guardStateCounter(const f32* dt, CombatControl* control, CustomMove* move);

// True when a character-specific special started and the caller must not start its own move.
bool tryCharacterSpecial(AttackerObject* attacker);
bool customStateSleepySidekick(const f32* dt, CombatControl* control, CustomMove* move);
bool customStateFloatAsleep(const f32* dt, CombatControl* control, CustomMove* move);
bool customStateRagdoll(const f32* dt, CombatControl* control, CustomMove* move);

// Jump, leap and brace moves.
bool customStateGnomeJump(const f32* dt, CombatControl* control, CustomMove* move);
bool customStateSuperJump(const f32* dt, CombatControl* control, CustomMove* move);
bool customStateLeapAttack(const f32* dt, CombatControl* control, CustomMove* move);
bool customStateFlail(const f32* dt, CombatControl* control, CustomMove* move);

// The expiry tests of the icons these states show. Each answers true for an icon whose owner is gone
// or is no fighting character.
namespace iconTests {
// The ragdoll's timer has run out; never while the lead-in before the ragdoll still plays (its
// timer is held negative then).
bool ragdollOver(CombatIcon* icon);
// The owner is dead, has no shield, or its control runs no guard custom state.
bool shieldDown(CombatIcon* icon);
} // namespace iconTests
