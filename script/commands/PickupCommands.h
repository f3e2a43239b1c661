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
#include "script/PuzzlePickupCounter.h"
#include "ui/HudStandIns.h"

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

// The meter kinds of playerMetersStub::add.
constexpr s32 kPlayerStatFairyDust = 0;
constexpr s32 kPlayerStatSecondMeter = 1;

// --- STAND-INS --------------------------------------------------------------------------------
// What the pickup commands ask of work not built yet: the player's meters and the level
// statistics' parchment flag (the fairy-dust pickup's spawn is world/WorldObjectStandIns.h's, the
// HUD's fairy-dust highlight and puzzle-pickup counter ui/HudStandIns.h's). Each keeps its owner's interface
// with the simplest behaviour; the owners' own work replaces each namespace here.

class Combat;

// PlayerMeters::add of the world props, on the player's dust pouch: only while the pouch collects
// dust (its third word). Kind 0 adds fairy dust, at most the count of the fairy-dust level
// table's last entry (no limit while the table is empty), and starts the HUD's fairy-dust
// highlight; kind 1 adds to the special meter, at most 1. Other kinds do nothing.
namespace playerMetersStub {
void add(Combat& player, s32 kind, f32 amount);
} // namespace playerMetersStub
