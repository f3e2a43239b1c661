// Stand-ins for the parts of the game-object framework that the cell lookup uses, until the
// framework is built: the level object registry and its definitions and the factory's create with
// attributes. Each keeps the interface the framework will have and the simplest behaviour it
// gives; the framework's level object registry, GameObjectInitData and GameObjectFactory replace
// this header.
#pragma once

#include "core/Quat.h"
#include "core/Types.h"

#include <string>
#include <vector>

namespace zym {
class Cell;
}
namespace fw {
class GameObjectBase;
}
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

// The creation record of a game object.
struct GameObjectInitData {
    s32 typeId;
    s32 objectId; // -1 for a new object
    Vec3 position;
    Quat orientation;
    Vec3 scale;
    zym::Cell* cell; // not owned; null for none
    const char* name;
};

namespace GameObjectFactoryStub {

using CreateHook = fw::GameObjectBase* (*)(const GameObjectInitData& data);
// Without a hook nothing is created and the answer is null.
void setCreateHook(CreateHook hook);
CreateHook getCreateHook();
fw::GameObjectBase* createWithAttributes(const GameObjectInitData& data);

} // namespace GameObjectFactoryStub
