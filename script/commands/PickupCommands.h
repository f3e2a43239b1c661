// The pickup commands ("cPickup_" + item, declared in ScriptCommands.h): what the level's pickups
// call through their script callbacks when they are about to appear and when the player takes
// them. They take positional arguments: argument 1 is the pickup object's name. Coins and dinars
// pay into the profile's money, food heals and gives fairy dust, treasure advances the level's
// achievements, and the parchment and the chalices are recorded in the profile once; taken again
// in a later visit they turn into fairy dust. A taken template is marked collected so that its
// pickup does not appear again while the level's templates live.
#pragma once

#include "core/Quat.h"
#include "core/Types.h"
#include "core/Vector.h"

#include <vector>

namespace zym {
class Cell;
}
class ZUvoGameObjectGenProps;

// What a coin and a dinar are worth; the coins "cSpawn_Coins" scatters are worth the same.
constexpr u32 kCoinValue = 3;
constexpr u32 kDinarValue = 10;

// A template's pickup state once its pickup is taken; any other value lets the pickup appear.
constexpr s32 kPickupCollected = -1;

// Fairy-dust pickups that replace a parchment or chalice already in the profile.
constexpr int kFairyDustForFoundTreasure = 3;
