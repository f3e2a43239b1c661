// What the level flow does with the level's objects as a level starts, as the player dies and as
// the level's state is cleared: the species its templates need, the cell spawn volumes of its
// "cell_spawn_indicator" templates, and the deletion of the objects a death or a reset leaves.
#pragma once

#include "core/Quat.h"
#include "core/Types.h"
#include "core/Vector.h"

#include <string>
#include <vector>

class GameObjTemplMgr;
namespace fw {
class GameObjectBase;
}
namespace zym {
class Cell;
}

// One step of the species preload: a character resource to load (with the profile's costume)
// before its species is made, or a species made on its own.
struct SpeciesPreload {
    std::string name;
    bool loadResource = false;
};

// The preload steps of every template, in the manager's order: fighters ("combat..." and
// "enemy_pirate_boss") name their "character" and "spawnEffect", actors their "resourceName",
// carts their "modelRes" beside the cart's own species; a character brings the species its
// variants share.
std::vector<SpeciesPreload> speciesOfLevelObjects(const GameObjTemplMgr& templates);
// Loads and makes what speciesOfLevelObjects lists for the level's templates.
void preloadSpeciesOfLevelObjects();
// Loads "characters/<body>.res" into the permanent group, the body being the costume the profile
// dresses the character in (or its own); nothing when that body is loaded already or the file is
// missing.
void loadCharacterResource(const char* name);

// The game instance's spawn volumes, rebuilt from the level's templates; emptied at teardown.
void collectCellSpawnIndicators();
void clearCellSpawnIndicators();

// Deferred deletes of the objects in the manager's groups of level leftovers: after a death the
// coins of group 13 and the enemy carts of group 22, with groups 19 and 20 rearmed for the respawn; when the
// level state is cleared every object of groups 12, 13 and 22.
void cleanUpObjectsAfterDeath();
void deleteLevelObjects();
// Deferred deletes of the coins of group 13 (the pickups): a level starting or starting again
// begins without the coins thrown before.
void deleteLevelCoins();

// The combat characters of group 12 that are not dying.
s32 liveCombatCharacterCount();

// The level's camera object of that type name (exact) from the factory, at scale 1 in the level's
// first cell, marked as the level camera (flag 32); null when the type has no create function.
fw::GameObjectBase* createLevelCamera(const char* typeName);
constexpr int kLevelCameraFlag = 32;

// The late update of every object of group 8, over a copy of the group.
void runLateUpdates(f32 dt);

// Starts WarpTo (behaviour 10) on the player: position, orientation and cell (null: none).
void warpPlayer(const Vec3& position, const Quat& orientation, zym::Cell* cell);

// Object groups of the game-object manager that the level flow walks.
constexpr int kGroupLateUpdate = 8;
constexpr int kGroupCombatCharacters = 12;
constexpr int kGroupRemovedOnDeath = 13;
constexpr int kGroupRespawnFirst = 19;
constexpr int kGroupRespawnSecond = 20;
constexpr int kGroupRemovedAtTeardown = 22;
