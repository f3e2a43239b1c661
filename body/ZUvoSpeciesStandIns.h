// STAND-IN for the species record ZUvoSpecies until the characters issue builds the species
// reader and its registry: the fields that the animated thing, the complex object and the physics
// read, with their script keys' defaults, filled by hand by their creators and tests.
#pragma once

#include "core/Types.h"

class ZUvoSpecies {
public:
    static constexpr int kNameCapacity = 80;

    void setName(const char* text);         // cut to 79 characters; null: empty
    void setResourceName(const char* text); // the same

    char name[kNameCapacity] = {};
    char resourceName[kNameCapacity] = {};
    f32 anchorZ = 0.0f;
    f32 collisionAspectRatio = 1.0f;
    bool useSkeletonCollision = false;
    f32 baseCollisionRadius = 0.5f;
    f32 boundRadius = 1.0f;
    f32 shadowSize = 0.0f;
    f32 clipPlaneOffset = 0.0f;
    f32 farClip = 1000.0f;
    f32 lodThreshold[4] = {10.0f, 20.0f, 30.0f, 40.0f};
    f32 shadowFadeStart = 0.0f;
    f32 shadowFadeEnd = 0.0f;
    bool doNotUseNavmesh = false;
};
