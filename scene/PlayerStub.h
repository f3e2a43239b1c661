// STAND-IN for the game instance's current player character, until the game's player exists: the
// position and orientation the player-relative frames of transform nodes read. Nothing is there
// until someone says so, which is what those frames do without a player. The game instance's
// player replaces this header.
#pragma once

#include "core/Quat.h"

struct PlayerStub {
    bool present = false;
    Vec3 position = {0.0f, 0.0f, 0.0f};
    Quat orientation = kQuatIdentity;
};

PlayerStub& playerStub();
