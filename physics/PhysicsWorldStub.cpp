/*
 * Constructs the placeholder world inside the caller's block by placement new, so destroy runs
 * only the destructor and frees no memory.
 */
#include "physics/PhysicsWorldStub.h"

#include <new>

static_assert(sizeof(PhysicsWorldStub) <= PhysicsWorldStub::kBlockSize);

PhysicsWorldStub* PhysicsWorldStub::create(void* block)
{
    return new (block) PhysicsWorldStub;
}

void PhysicsWorldStub::destroy(PhysicsWorldStub* world)
{
    if (world)
        world->~PhysicsWorldStub();
}

bool PhysicsWorldStub::castRay(const Vec3&, const Vec3&, u32, const void*, RayHitStub*)
{
    ++rayCasts;
    return false;
}
