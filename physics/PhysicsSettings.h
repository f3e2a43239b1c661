// The physics tuning from the scripts' global table "physicsSettings": the world and dynamics
// settings the physics world reads once when it is built, the character settings each physics
// frame reads when it makes its proxy, and the physics debug options.
#pragma once

#include "core/DebugOption.h"
#include "core/Vector.h"

// "physicsSettings.worldSettings" and "physicsSettings.dynamicsSettings".
struct PhysicsWorldSettings {
    Vec3 aabbGuardband = {5.0f, 5.0f, 100.0f}; // metres added around the level's bounds
    f32 minimumDT = 0.0f;                      // seconds
    f32 maximumDT = 1.0f / 15.0f;              // seconds
    f32 maxDTScaleFactor = 2.0f;               // the most the step may change between two steps
    bool clampDT = true;                       // clamp to [minimumDT, maximumDT], else skip rules
    bool freezeNodegraphBodies = false;        // the level's static node-graph bodies become fixed
};

// "physicsSettings.characterSettings", with the defaults that apply when a key is missing. The two
// air frictions default to the ground ones just read.
struct PhysicsCharacterSettings {
    f32 staticFriction = 0.6f;
    f32 dynamicFriction = 1.0f;
    f32 staticFrictionAir = 0.6f;
    f32 dynamicFrictionAir = 1.0f;
    f32 velocityRestoreScaleGround = 0.7f;
    f32 velocityRestoreScaleAir = 0.99f;
    f32 maxSlopeAngle = 60.0f; // degrees
    f32 characterSeperationSpeed = 1.0f;
    f32 characterStrength = 500.0f;
};

// A missing script state, table or key, or a value of another kind, gives the default.
PhysicsWorldSettings readPhysicsWorldSettings();
PhysicsCharacterSettings readPhysicsCharacterSettings();

// "ragdoll/clamp ragdoll and rigid body velocities" (1, limit 2).
DebugOption* ragdollClampOption();
// The timing display switch (0, limit 2).
DebugOption* physicsTimersOption();
