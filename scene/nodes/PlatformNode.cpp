#include "scene/nodes/PlatformNode.h"

#include "physics/BodyDriver.h"
#include "physics/PhysicsWorld.h"

PlatformNode::~PlatformNode()
{
    delete driver;
}

bool PlatformNode::init(NodeBuildContext& context)
{
    if (!DagNode::init(context))
        return false;
    if (PhysicsWorld* world = currentPhysicsWorld())
        driver = world->createBodyDriver(*this);
    return true;
}

RigidBodyHandle* PlatformNode::rigidBodyHandle()
{
    return driver;
}
