// STAND-IN for what the level exit and the checkpoint ask of work not built yet: the HUD's coin
// display, kept with its owner's interface and the simplest behaviour; the HUD's own work replaces
// it.
#pragma once

#include "core/Types.h"

// The HUD's coin display, which counts up towards the coins collected.
namespace hudCoinsStub {
s32& coinCounter(); // 0 at start; tests set it
void resetCoinCounter();
} // namespace hudCoinsStub
