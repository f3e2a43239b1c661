// STAND-IN until the combat character exists (`Combat` and the combat system's discarded body):
// what the player commands ask of them; the character's fighting control is already the real one,
// reached through interface 10. Each
// character's combat values are a record kept by its game object's id; the player itself, its
// body and its stats are combatStub's and playerStatsStub's. The combat character and the effect
// objects replace this pair, and their callers then use the real operations.
#pragma once

#include "core/Quat.h"
#include "core/Types.h"
#include "core/Vector.h"
#include "gameobject/GameObjectBase.h"

#include <string>
#include <vector>

class ComplexObject;
namespace zym {
class Cell;
}

namespace combatCharacterStub {

// Combat::setControlMode's modes.
constexpr s32 kControlModeNone = 0;
constexpr s32 kControlModePlayer = 1;

struct CombatCharacterStub {
    u8 discarded = 0;
    u8 playerState = 0; // the player-state flag
    s32 controlMode = kControlModeNone;
    s32 linkMode = 0;
    s32 attachedReleases = 0; // Combat::releaseAttached calls
    s32 playerReferencesCleared = 0;
    f32 ragdollTime = -1.0f; // of the last Combat::startRagdoll; -1 none
};

// The record of the object, made on first use; reset forgets every record and the discarded body.
CombatCharacterStub& character(const fw::GameObjectBase& object);
void reset();

// The character that last stopped being the player through a switch; forgets a destroyed one.
WeakObjectRef<fw::GameObjectBase>& discardedBody();

// Combat::setupCharacter: a new character of that kind at the place (its cell found from the
// position); null when there is no such kind.
ComplexObject* setupCharacter(const char* kind, const Vec3& position, const Quat& rotation);
// Combat::becomePlayer: the character takes player control and the player-state flag; the
// previous player, when another, leaves the player's slot and becomes the discarded body.
void becomePlayer(ComplexObject& character);
void releaseAttached(fw::GameObjectBase& character);
void setControlMode(fw::GameObjectBase& character, s32 mode);
void setLinkMode(fw::GameObjectBase& character, s32 mode);
void startRagdoll(fw::GameObjectBase& character, f32 seconds);
// The combat-target death operation of the player, without a hit record.
void killPlayer();

} // namespace combatCharacterStub
