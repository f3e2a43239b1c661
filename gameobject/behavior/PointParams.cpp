/*
 * Turns the values of a walker's command into a target point and a speed. A script table as the
 * first value supplies both; otherwise the point is tried as a vector, then as a locator name,
 * then as a node value, and the optional speed is read after it. Each try relies on the one before
 * having refused the value, so the kind of the value picks the branch.
 */
#include "gameobject/behavior/PointParams.h"

#include "core/String.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "scene/LevelGraphLookup.h"
#include "scene/Node.h"
#include "scene/nodes/TransformNode.h"
#include "script/LuaRef.h"

#include <algorithm>
#include <string>

namespace {

constexpr f32 kDefaultSpeed = 1.0f;

// A node value's place: its transform's world translation, else its locator's world position.
bool nodePosition(Node* node, Vec3& out)
{
    if (!node)
        return false;
    if (TransformNode* transform = node->asTransform()) {
        out = transform->group.worldMatrix.row(3);
        return true;
    }
    if (Locator* locator = node->asLocator()) {
        locator->getWorldPosition(out);
        return true;
    }
    return false;
}

} // namespace

PointRead readPoint(BehaviorCommand& command, Vec3& out)
{
    f32 vector[3];
    if (command.readVector(vector)) {
        out = {vector[0], vector[1], vector[2]};
        return PointRead::kRead;
    }
    std::string name;
    if (command.readString(name)) {
        if (const Locator* locator = findLocatorNode(nullptr, name.c_str())) {
            locator->getWorldPosition(out);
            return PointRead::kRead;
        }
        FixedString<128> warning;
        warning.format("Locator Node %s not found", name.c_str());
        return PointRead::kNotFound;
    }
    Node* node = nullptr;
    // A node value that is null, or has neither transform nor locator, counts as not found rather
    // than as none, because the command's value has been used up by then.
    if (command.readNode(node))
        return nodePosition(node, out) ? PointRead::kRead : PointRead::kNotFound;
    return PointRead::kNone;
}

f32 readPositionalSpeed(BehaviorCommand& command)
{
    f32 speed = kDefaultSpeed;
    if (command.readFloat(speed))
        speed = std::max(speed, 0.0f);
    return speed;
}

void readPointTable(const LuaRef& table, Vec3& target, f32& speed)
{
    const f32 origin[3] = {0.0f, 0.0f, 0.0f};
    f32 vector[3];
    table.getVector3("targetVector", vector, origin);
    target = {vector[0], vector[1], vector[2]};
    speed = table.getFloat("speed", kDefaultSpeed);
}

bool readPointCommand(BehaviorCommand& command, Vec3& target, f32& speed)
{
    LuaRef table;
    if (command.peekTag() == kParamTable && command.readTable(table)) {
        readPointTable(table, target, speed);
        return true;
    }
    // Only kNotFound fails here. With kNone the target keeps what the caller put in it, and a
    // speed is still looked for.
    if (readPoint(command, target) == PointRead::kNotFound)
        return false;
    speed = readPositionalSpeed(command);
    return true;
}
