// The "platform" node: a solid, movable piece of a node graph (a lift, a bridge, a pushable block)
// that follows its parent transform. Its body comes from the graph's physics section, bound to the
// node's body driver when the graph's system is registered: a keyframed body follows the
// transform, a dynamic one leads it.
#pragma once

#include "scene/Node.h"

class BodyDriver;

class PlatformNode : public DagNode {
public:
    ~PlatformNode() override; // destroys the driver

    // Hangs the node under its parent and, while the game has a physics world, makes its driver.
    bool init(NodeBuildContext& context) override;
    void evaluate(u32) override {}
    Node* asPlatform() override { return this; }
    RigidBodyHandle* rigidBodyHandle() override;

    BodyDriver* driver = nullptr; // owned; null without a physics world
};
