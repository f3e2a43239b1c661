// The creation record a game object is made from: the type to make, where it stands, its scale,
// the cell it starts in, what defines its properties (a definition node, an object template) and
// its name.
#pragma once

#include "core/Matrix.h"
#include "core/Quat.h"
#include "core/Types.h"
#include "core/Vector.h"

#include <map>
#include <string>
#include <vector>

namespace zym {
class Cell;
}
class GameObjTempl;   // the object templates of the level
class GameObjectNode; // the level graph's "gameObject" node

// What a definition node holds for the objects it places: its attribute block (the node keeps the
// bytes). An attribute block starts with a 16-bit count.
struct ObjectDefinitionNode {
    const u8* attributeBlock = nullptr;
    u32 attributeBlockSize = 0;
    const char* name = nullptr; // the node's name, for diagnostics; may be null
    // The placing node's world matrix (row vectors: the axis rows carry the scale, the last row
    // the position); null when the node has none. Not owned.
    const Matrix44* worldMatrix = nullptr;
};

namespace fw {

struct GameObjectInitData {
    static constexpr int kNameCapacity = 128;

    GameObjectInitData() = default;
    GameObjectInitData(const GameObjectInitData& other) { *this = other; }
    // Every field; the name cut to 127 characters and always terminated.
    GameObjectInitData& operator=(const GameObjectInitData& other);
    void setName(const char* text); // null: empty
    // String parameters (scripts' extra texts), kept in the order added; a name given again keeps
    // its place and takes the new value.
    void addStringParameter(const char* key, const char* value);
    const char* findStringParameter(const char* key) const; // null when absent

    s32 typeId = -1;
    s32 secondId = -1;
    Vec3 position{};
    Quat orientation = kQuatIdentity;
    Vec3 scale{1.0f, 1.0f, 1.0f};
    zym::Cell* cell = nullptr;                        // not owned
    const ObjectDefinitionNode* definition = nullptr; // not owned
    GameObjTempl* objectTemplate = nullptr;           // not owned
    // The level graph node that placed the object, which definition describes for the moment of
    // creation only; null for objects no node placed (templates, spawns). Not owned.
    GameObjectNode* placingNode = nullptr;
    char name[kNameCapacity] = {};
    u32 trailingWord = 0;
    std::vector<std::string> parameterNames;
    std::map<std::string, std::string> parameters;
};

} // namespace fw
