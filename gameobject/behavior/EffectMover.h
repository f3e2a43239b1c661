// What the effect mover (behaviour 62) moves: the face an effect object or a breakable prop
// answers, so that the behaviour needs neither class. Position alone goes through the object's own
// setPosition; this face carries the rest: the whole placement, the uniform scale, the keyframed
// switch of the effect's physics bodies, the node that defined the object and the nodes of its
// effect graph.
#pragma once

#include "core/Quat.h"
#include "core/Types.h"
#include "core/Vector.h"

class Node;
struct ObjectDefinitionNode;

namespace fw {
class GameObjectBase;
}
namespace zym {
class Cell;
}

class EffectMover {
public:
    virtual ~EffectMover() = default;

    // Position, rotation and the cell to search from (null: the object's current one).
    virtual void setPlacement(const Vec3& position, const Quat& rotation, zym::Cell* cell) = 0;
    virtual f32 getScale() const = 0;
    virtual void setScale(f32 scale) = 0;
    // Switches the physics bodies of the object's effect to keyframed motion, so that they follow
    // the moves; an object whose effect has none is left as it is.
    virtual void setEffectPhysicsKeyframed() = 0;
    // The scene node that defined the object; null for objects without one (only the animated
    // effect object keeps it). A reset moves back to its placement.
    virtual const ObjectDefinitionNode* getSourceNode() const = 0;
    // The node of that name in the object's effect graph; null without an effect or without it.
    virtual Node* findEffectNode(const char* name) = 0;
};

// The object's mover when it is an effect object or a breakable prop (GameObject's
// getEffectMover); null for every other object and for null.
EffectMover* effectMoverOf(fw::GameObjectBase* object);
