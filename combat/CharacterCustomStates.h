// The character-specific custom states: functions the fighting control runs every frame in place
// of its state records while it is in CS_CUSTOMSTATE (guard machines, the sidekick's and the
// sleeper's states, the jump and leap moves), and the sidekick's special-move starter. Each
// answers true when it is finished; the control then ends the custom move. Interrupted, a
// function gets one last call with interrupted set and a frame time of 0.
#pragma once

#include "combat/CombatControl.h"

class AttackerObject;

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
