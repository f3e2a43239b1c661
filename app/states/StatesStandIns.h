// STAND-INS for what the states of the road into a level (initial, intro, save-data, loading,
// game play) and the level flow ask of work not built yet: the named generators of the level
// graphs' "gameObject" nodes. Each keeps its owner's interface with the "none" answer (nothing
// spawned) and, while the call log of app/FrameworkStandIns is on, notes the call so tests can
// check the order. The owners' own work replaces each namespace here with the real calls.
#pragma once

#include "app/GameValues.h"
#include "core/String.h"
#include "core/Types.h"

#include <string>
#include <vector>

// The named generators of the level graphs' "gameObject" nodes: nothing to spawn until the world
// objects land.
namespace levelObjectsFlowStub {
void runAutoSpawns(); // the named generators of the level graphs' "gameObject" nodes
} // namespace levelObjectsFlowStub
