// The level's object placements: the cell spawn volumes the level places first, and the default
// create function of a placement, which finds the object's type, frame and cell.
#pragma once

#include "scene/CellLookup.h"

#include <string>

namespace zym {
class World;
}
namespace fw {
class GameObjectBase;
}
class GameObjTempl;
class GameObjTemplMgr;

// One volume per "cell_spawn_indicator" template whose "cellName" names a static cell of the
// world, in the template manager's order; marks the volumes built. Returns true.
bool buildCellSpawnVolumes(zym::CellSpawnVolumes& volumes, const GameObjTemplMgr& templates,
                           const zym::World& world);

// The type id of a type name, exact only; a name that is no type is taken as a property set and
// its "goParent" tried instead, at most parentSteps times. name ends as the name that gave the id.
// -1 when no type is reached.
s32 typeIdAlongParents(std::string& name, int parentSteps);

// Creates the game object of a level placement (a template's type, frame and properties): its type from the
// type name or, failing that, along the property sets it derives from; its scale and rotation from the axis
// rows; its cell from the "cell" property or, failing that, from the position. The object goes to the
// game-object manager; null when no type is reached or the factory makes none.
fw::GameObjectBase* createFromPlacement(const GameObjTempl& placement);
