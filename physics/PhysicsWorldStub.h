// Stand-in for the game's physics world, until the physics subsystem is built: created in a block
// the game instance provides and asked for ray casts, which hit nothing here. The physics world
// replaces this header; its users then name PhysicsWorld.
#pragma once

#include "core/Types.h"

struct Vec3;

struct RayHitStub {
    f32 fraction = 1.0f;
};

class PhysicsWorldStub {
public:
    static constexpr u32 kBlockSize = 144;

    // Builds the world in a zero-filled block of kBlockSize bytes.
    static PhysicsWorldStub* create(void* block);
    // Ends the world built in its block; the block's owner frees it.
    static void destroy(PhysicsWorldStub* world);

    bool castRay(const Vec3& from, const Vec3& to, u32 collisionFilter, const void* ignoredBody,
                 RayHitStub* hit);

    u32 rayCasts = 0; // how many rays were cast, for tests
};
