// STAND-IN for what node graphs read of the game's viewers, until the camera stack and the player
// character exist: the top camera of the game's camera stack (position, orientation and the
// distance scale "lod" nodes multiply by) and the current player character. Nothing is there
// until someone says so, which is what the frame builders and lods do without a game instance.
// The camera stack and the game instance's player replace this header.
#pragma once

#include "core/Quat.h"

struct ViewerStub {
    bool hasCamera = false;
    Vec3 cameraPosition = {0.0f, 0.0f, 0.0f};
    Quat cameraOrientation = kQuatIdentity;
    f32 cameraDistanceScale = 1.0f;
    bool hasPlayer = false;
    Vec3 playerPosition = {0.0f, 0.0f, 0.0f};
    Quat playerOrientation = kQuatIdentity;
};

ViewerStub& viewerStub();
