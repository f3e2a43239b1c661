// What the game asks of its current player character: the fighting character in player control
// (Combat::findPlayerCombat), its species, whether it lives and where it stands.
#pragma once

#include "core/Quat.h"
#include "core/Vector.h"

class Combat;

namespace playerCharacter {

// The player's fighting character; null while the game has none.
Combat* current();
// The player's species name: its body's species, else its character name; "" without a player.
const char* speciesName();
// A player exists and its combat target is not dead.
bool alive();
// The player's body position and orientation; false without a player or without a body.
bool pose(Vec3& position, Quat& orientation);
// The species of the player's body zooms the camera aim down by half the zoom-in amount.
bool zoomsDownShift();

} // namespace playerCharacter
