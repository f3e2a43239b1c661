// STAND-IN for the node graphs' physics-object query, until the scene's node types that host
// physics objects land and answer it themselves: per node of an effect graph, the object the node
// hosts that holds an effect handle to a nested graph instance and a scene node with a transform.
// No built node type hosts such an object: the scene's one physics object, the platform node's
// PhysicsThing, holds no effect handle, and the "effect" node holds one but is no physics object.
// The scene's work that builds the node types hosting such objects replaces this file with a
// virtual query on them. Until then no node answers unless a query is set.
#pragma once

class EffectHandle;
class Node;
struct Matrix44;

namespace critterEffectStandIns {

struct HostedPhysicsObject {
    EffectHandle* effect = nullptr;      // the handle to the nested instance; not owned
    const Matrix44* transform = nullptr; // the scene node's transform; null when it has none
};

// True, with out filled, when the node hosts such an object.
using PhysicsObjectQuery = bool (*)(Node& node, HostedPhysicsObject& out);

void setPhysicsObjectQuery(PhysicsObjectQuery query); // null: no node answers
bool physicsObjectOf(Node& node, HostedPhysicsObject& out);

} // namespace critterEffectStandIns
