// The first half of spawning a placed effect object without a level node: the creation record
// the animated and console effects share, the object made from it and its properties.
#pragma once

#include "core/Quat.h"
#include "core/Types.h"
#include "core/Vector.h"

namespace fw {
class GameObjectBase;
}
namespace zym {
class Cell;
}

// The factory's object of the type (object id -1, the scale on all three axes, the cell that
// holds the position, no definition, node or template), handed to the manager, with property
// sets built from the definition name; null when the factory makes none. cell receives the cell
// the caller initialises the object with.
fw::GameObjectBase* spawnPlacedEffect(s32 typeId, const char* definitionName, const Vec3& position,
                                      const Quat& rotation, f32 scale, zym::Cell*& cell);
