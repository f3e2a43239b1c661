// STAND-INS for what the level lifecycle and the game application ask of work not built yet: the
// level record's node-graph definition, game objects and behaviour factories, the user interface's
// scene cell and the physics contact listeners. Each keeps its
// owner's interface with the "nothing there" answer and notes its call in the framework's stand-in
// log (standin::note), so tests can check the order. The owners' own work replaces this pair.
#pragma once

#include "core/Quat.h"
#include "core/String.h"
#include "core/Types.h"

namespace fw {
class GameObjectBase;
}
class NodeGraph;
struct NodeGraphResource;

// Game objects, behaviours and their factories.
namespace objectStub {
// The per-level reset of the game-object database: nothing to reset until the world objects'
// type table, which registers every world-object type name with its id, builds that database.
void resetPerLevelState();
} // namespace objectStub

// The user interface: the menu screens.
namespace uiGameStub {
void destroyMenuScreens();
} // namespace uiGameStub

// The physics world's entity-removal hook, which takes a leaving body out of the level trigger
// objects' lists: nothing to install until the level's trigger objects land.
namespace physicsGameStub {
void installEntityRemovalHook();
} // namespace physicsGameStub
