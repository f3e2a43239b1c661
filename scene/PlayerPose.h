// Where the game's player character stands and which way it faces, for the scene code that
// follows it (the player-relative frames of transform nodes). The characters live above the
// scene, so the game's start-up points the query at its player; unset, there is no player.
#pragma once

#include "core/Quat.h"
#include "core/Vector.h"

// Fills the player's world position and orientation; false when there is no player.
using PlayerPoseQuery = bool (*)(Vec3& position, Quat& orientation);

void setPlayerPoseQuery(PlayerPoseQuery query); // null: no player
PlayerPoseQuery getPlayerPoseQuery();

// The player's pose; without a player (or a query) the origin and the identity, and false.
bool playerPose(Vec3& position, Quat& orientation);
