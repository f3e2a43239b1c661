// STAND-INS for the hooks of app/GameHostHooks whose owners are not built yet.
#pragma once

#include "core/Types.h"

// ---- the level goals that count hits of hit-type flag 23 (LevelGoals::countFlaggedHit), until the
// level goals exist: a count of the level's flagged hits ----
namespace levelGoalsStub {
u32& flaggedHits(); // 0 at start; tests reset it
void countFlaggedHit();
} // namespace levelGoalsStub
