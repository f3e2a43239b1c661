// Which special, strong or mana move a fighter performs when its button is pressed (or the AI asks
// for one), and against which target: every move of the kind is tried against every target near
// the attacker and against no target, filtered by buttons, prerequisites, meters and the move's own
// mechanic; one of the candidates of the highest priority is drawn at random.
#pragma once

#include "core/Types.h"

class AttackerObject;
class CombatTarget;
struct CombatAttackData;
struct CombatGlobals;

// No hit-type filter.
constexpr s32 kNoHitTypeFilter = 60;

// kind: 10 special, 11 strong, 36 mana; any other kind chooses nothing. filter: a hit-type bit the
// move's first attack must carry, or kNoHitTypeFilter. forcedTarget, when given, is the only target
// tried besides none. part: which part of the move is examined and answered. The answer is the
// chosen move's attack name at that part (owned by the move set), or null when no move fits; the
// outputs are written only when a move is chosen (outData and outMoveIndex may be null), the move
// index counting in the kind's full list even with a filter.
const char* selectSpecialMove(CombatGlobals& globals, const CombatAttackData** outData, s32* outMoveIndex,
                              CombatTarget** outTarget, s32 kind, AttackerObject& attacker, s32 filter,
                              CombatTarget* forcedTarget, s32 part);
