// STAND-INS for what the states of the road into a level (initial, intro, save-data, loading,
// game play) and the level flow ask of work not built yet: the interface's widget scale, the HUDs,
// the named generators and the castle-smash game. Each
// keeps its owner's interface with the "none" answer (no player, no HUD drawn) and, while the call
// log of app/FrameworkStandIns is on, notes the call so tests can check the order. The owners' own
// work replaces each namespace here with the real calls.
#pragma once

#include "app/GameValues.h"
#include "core/String.h"
#include "core/Types.h"

#include <string>
#include <vector>

// The error-message task, until it lands.
namespace hudStubs {
bool errorMessageBusy(); // the error-message task shows a message; false
} // namespace hudStubs

// The named generators of the level graphs' "gameObject" nodes and the castle-smash mode's
// physics: nothing to spawn or switch until the world objects and the castle-smash physics land.
namespace levelObjectsFlowStub {
void runAutoSpawns(); // the named generators of the level graphs' "gameObject" nodes
void setCastleSmashPhysics(bool on);
} // namespace levelObjectsFlowStub
