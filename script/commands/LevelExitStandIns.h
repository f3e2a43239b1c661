// STAND-INS for what the level exit and the checkpoint ask of work not built yet: the player
// character's biped control and the HUD's coin display. Each keeps its owner's interface with the simplest
// behaviour and, while the call log of app/FrameworkStandIns is on, notes the calls that leave no other
// trace; the owners' own work replaces each namespace here.
#pragma once

#include "core/Types.h"

// The player character's biped control.
namespace playerControlStub {
void requestStop(); // notes "player.requestStop"
void stopMoving();  // notes "player.stopMoving"
} // namespace playerControlStub

// The HUD's coin display, which counts up towards the coins collected.
namespace hudCoinsStub {
s32& coinCounter(); // 0 at start; tests set it
void resetCoinCounter();
} // namespace hudCoinsStub
