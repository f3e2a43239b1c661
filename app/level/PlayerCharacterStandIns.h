// STAND-IN until the fighting character (the combat subsystem's player character and its
// CombatControl) exists: the player the level flow makes, removes and asks about, and the
// level's other fighters ("combat", type 15). Every one carries a real attacker object and
// combat target. The player is a
// complex object holding one critter of its species, made the player (player slot 0, the game
// object manager's player, the game instance's player words) and steered by the biped translator
// with player 1's left stick. Its control is a biped control that plays the standard "idle",
// "walk" and "run" animations. The record below keeps what the level flow and the script commands
// read of the player; tests may set its flags by hand. The fighting character replaces this pair.
#pragma once

#include "core/Quat.h"
#include "core/Types.h"
#include "core/Vector.h"

#include <string>

class ComplexObject;

namespace combatStub {

// The control type name the player's species gives as its "controlType".
constexpr const char* kPlayerControlType = "PlayerBipedControl";
// Enters kPlayerControlType in the control factory; the game's start-up calls it.
void registerPlayerControl();

// The object type of fighting characters, "combat".
constexpr s32 kCombatTypeId = 15;
// Enters kCombatTypeId in the object factory: a fighting character of the record's "character"
// property (its species), with an attacker object and a combat target, in group 9 on team 1 (the
// player's fighters are team 0). The game's start-up calls it.
void registerCombatType();

struct PlayerStub {
    bool exists = false;
    bool dead = false;
    bool linkedObjectFlag23 = false; // the object linked from the player carries flag 23
    bool zoomInDownShift = false;    // the species' zoom drop
    std::string species;
    // Where the player was made; player() brings them up to date from the character's body.
    f32 position[3] = {};
    f32 orientation[4] = {0, 0, 0, 1};
    s32 removals = 0; // behaviour 41 started, marked removed, effects released
};
PlayerStub& player();
// The player's game object; null when there is none, also while a player exists only as a
// record (no species of its name was declared).
ComplexObject* playerObject();
// The player character's body position and orientation; false without a player object.
bool playerPose(Vec3& position, Quat& orientation);

// Makes the player at the position (and the cell found there) with the orientation, removing
// any player first. Without a species of that name the record alone says a player exists.
void createPlayer(const char* species, const f32 position[3], const f32 orientation[4]);
// A character of that species at the position (and the cell found there) with the orientation,
// not the player; null without a species of that name.
ComplexObject* createCharacter(const char* species, const f32 position[3], const f32 orientation[4]);
// The object becomes the player (slot 0, the manager's player, the game instance's words); the
// object that was the player is left as it is. Null: no player object, and no player.
void setPlayerObject(ComplexObject* object);
// Unmakes the player (behaviour 41) and hands its object to the manager's deferred delete.
void removePlayer();
// The player's control stops (its idle) and then halts: the character stands where it is.
// Nothing without a player object.
void stopPlayerMoving();

} // namespace combatStub
