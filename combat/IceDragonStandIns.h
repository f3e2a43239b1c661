// STAND-IN until the ice-dragon boss control exists: what the player's flail reads of the boss
// battle, its current action and that action's stage. The boss control replaces it with its own
// fields (IceDragonControl's current action id and action stage); until then no battle runs unless
// a test sets one.
#pragma once

#include "core/Types.h"

namespace iceDragonStandIn {

struct BattleView {
    s32 actionId = 0;    // 8 while the boss blows
    s32 actionStage = 0; // 2 once the blow is ending
};

// The running battle, or null when no boss fight runs.
const BattleView* currentBattle();
// Null ends the battle; the view is not owned.
void setCurrentBattle(const BattleView* battle);

} // namespace iceDragonStandIn
