// Stand-ins for the part of the game-object framework that the cell lookup uses, until the level
// loader is built: the level object registry and its definitions. They keep the interface the
// loader will have and the simplest behaviour it gives; the loader's level object registry
// replaces this header.
#pragma once

#include "core/Types.h"
#include "core/Vector.h"

#include <string>
#include <vector>

class ZUvoGameObjectGenProps;

// One placement of the level data.
struct LevelObjectDefStub {
    std::string typeName;
    Vec4 axes[3]; // rows x, y, z; the fourth float is not read here
    Vec3 position;
    const ZUvoGameObjectGenProps* properties; // not owned; may be null
};

// The level's definitions in the order the loader filled it.
struct LevelObjectRegistryStub {
    std::vector<LevelObjectDefStub> definitions;
};
