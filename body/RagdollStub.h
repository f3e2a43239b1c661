// Stand-in for the ragdolls of bodies until the characters work builds them on the physics
// world: a body's instance asks for its ragdoll here and always takes the none path (no ragdoll
// system is made, null comes back). The physics ragdoll replaces this file and its callers call
// PhysicsWorld's own creation.
#pragma once

#include "physics/PhysicsWorld.h"

namespace ragdollStub {

// What a body instance holds and destroys through the deleting destructor.
class Ragdoll {
public:
    virtual ~Ragdoll() = default;
};

// The packfile record may be null (the body has none); owner is the registering instance.
Ragdoll* createRagdoll(PhysicsWorld* world, const void* packfileRecord, PhysicsOwnerKey owner);

} // namespace ragdollStub
