// STAND-IN for the physics world's handling of node graphs, until the game physics world offers
// it: the three calls a graph makes (attach the bodies of its physics section after a build, the
// graph-removal callback and the removal of its bodies when it is cleared). Unset hooks do
// nothing. PhysicsWorld::attachGraph and PhysicsWorld::removeBodies replace this header.
#pragma once

#include "core/Types.h"

class NodeGraph;

struct NodeGraphPhysicsStub {
    void (*attachGraph)(NodeGraph& graph, const u8* physicsSection) = nullptr;
    void (*graphRemoved)(NodeGraph& graph) = nullptr;
    void (*removeBodies)(NodeGraph& graph) = nullptr;
};

NodeGraphPhysicsStub& nodeGraphPhysics();
