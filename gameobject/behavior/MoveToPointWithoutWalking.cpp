#include "gameobject/behavior/MoveToPointWithoutWalking.h"

#include "body/Critter.h"
#include "core/Matrix.h"
#include "core/String.h"
#include "gameobject/GameObjectBase.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "gameobject/behavior/PointParams.h"
#include "physics/PhysicsFrame.h"
#include "scene/LevelGraphLookup.h"
#include "scene/Node.h"
#include "scene/nodes/TransformNode.h"

#include <cmath>
#include <string>

namespace {

// A transform node's place: its local translation carried through its parent's world matrix.
Vec3 nodePlace(const TransformNode& transform)
{
    Matrix44 parent;
    transform.getParentMatrix(parent);
    const Vec3 local = transform.localMatrix.row(3);
    Vec3 out;
    transformPoint3(out, parent, local);
    return out;
}

} // namespace

PooledBehaviorFactory<MoveToPointWithoutWalking> MoveToPointWithoutWalking::pool("MoveToPointWithoutWalking",
                                                                                 4);

MoveToPointWithoutWalking::MoveToPointWithoutWalking(fw::GameObjectBase* owner, BehaviorCommand& command)
    : ObjectBehavior(command, owner)
{
    target = {};
    if (!readTarget(command)) {
        finish();
        return;
    }
    speed = readPositionalSpeed(command);
    if (!owner || !owner->getCritter()) {
        finish();
        return;
    }
    Vec3 position;
    owner->getPosition(position);
    startOffset = target - position;
    direction = startOffset;
    const f32 length =
        std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    if (length > 0.0f)
        direction = direction * (1.0f / length);
}

bool MoveToPointWithoutWalking::readTarget(BehaviorCommand& command)
{
    FixedString<128> warning;
    f32 vector[3];
    if (command.readVector(vector)) {
        target = {vector[0], vector[1], vector[2]};
        return true;
    }
    Node* node = nullptr;
    std::string name;
    if (command.readNode(node)) {
        name = node ? node->getName() : "";
    } else if (command.readString(name)) {
        node = findNamedNode(nullptr, name.c_str());
        if (!node) {
            warning.format("%s: Node %s not found", getName(), name.c_str());
            return false;
        }
    } else {
        warning.format("%s: Missing point param", getName());
        return true;
    }
    TransformNode* transform = node ? node->asTransform() : nullptr;
    if (!transform) {
        warning.format("%s: Node %s is not a tranform node", getName(), name.c_str());
        return false;
    }
    target = nodePlace(*transform);
    return true;
}

void MoveToPointWithoutWalking::update(f32 elapsed)
{
    fw::GameObjectBase* owner = object.target();
    ZUvoCritter* character = owner ? owner->getCritter() : nullptr;
    if (!character) {
        finish();
        return;
    }
    Vec3 position;
    owner->getPosition(position);
    // Across the vertical plane through the point, square to the way it set off. A point straight
    // above or below gives no such plane: the horizontal plane through it is crossed instead, so
    // that the slide does not carry the character on past it for ever. Starting on the point
    // there is nothing to cross, and nothing to do.
    const bool vertical = startOffset.x == 0.0f && startOffset.y == 0.0f;
    if (vertical && startOffset.z == 0.0f) {
        finish();
        return;
    }
    const f32 ahead = vertical
                          ? (target.z - position.z) * startOffset.z
                          : (target.x - position.x) * startOffset.x + (target.y - position.y) * startOffset.y;
    if (ahead < 0.0f) {
        finish();
        return;
    }
    const Vec3 next = position + direction * (speed * elapsed);
    const Quat orientation = owner->getOrientation();
    if (PhysicsFrame* frame = character->getPhysicsFrame())
        frame->moveTo(next, orientation);
    else
        character->setOrigin(next, orientation);
}
