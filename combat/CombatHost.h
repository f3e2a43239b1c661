// What the combat code reads of the application above it, through answers the game's start-up
// installs. Unset, each row gives the answer of a fresh profile.
#pragma once

#include "core/Types.h"

namespace combatHost {

// The saved profile's damage scale for the difficulty (1 when unset).
using DifficultyScaleFn = f32 (*)();
void setDifficultyScale(DifficultyScaleFn fn);
DifficultyScaleFn difficultyScaleQuery();
f32 difficultyScale();

} // namespace combatHost
