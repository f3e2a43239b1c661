/*
 * Keeps each character's combat values in a map keyed by its game object's id, while creating,
 * replacing and killing the player is passed on to combatStub. A switch also stores the old player
 * in a weak reference. Reset drops that reference together with the records.
 */
#include "script/commands/PlayerCommandStandIns.h"

#include "app/level/PlayerCharacterStandIns.h"
#include "gameobject/ComplexObject.h"

#include <map>

namespace {

std::map<s32, combatCharacterStub::CombatCharacterStub>& records()
{
    static std::map<s32, combatCharacterStub::CombatCharacterStub> byId;
    return byId;
}

} // namespace

namespace combatCharacterStub {

// Indexing the map creates a record with default values for an id not seen before. The reference
// stays valid while other records are added, until reset.
CombatCharacterStub& character(const fw::GameObjectBase& object)
{
    return records()[fw::GameObjectBase::idOf(&object)];
}

void reset()
{
    records().clear();
    discardedBody().reset();
}

WeakObjectRef<fw::GameObjectBase>& discardedBody()
{
    static WeakObjectRef<fw::GameObjectBase> body;
    return body;
}

ComplexObject* setupCharacter(const char* kind, const Vec3& position, const Quat& rotation)
{
    const f32 place[3] = {position.x, position.y, position.z};
    const f32 facing[4] = {rotation.x, rotation.y, rotation.z, rotation.w};
    return combatStub::createCharacter(kind, place, facing);
}

// The previous player is read before the slot is overwritten. When the same character is made
// player again, the discarded body stays as it was.
void becomePlayer(ComplexObject& newPlayer)
{
    ComplexObject* previous = combatStub::playerObject();
    if (previous && previous != &newPlayer) {
        discardedBody().set(previous);
        // The new player takes the player's slot.
        if (previous->isPlayerCharacter())
            previous->unmakePlayer();
    }
    combatStub::setPlayerObject(&newPlayer);
    CombatCharacterStub& record = character(newPlayer);
    record.controlMode = kControlModePlayer;
    record.playerState = 1;
    record.discarded = 0;
}

void releaseAttached(fw::GameObjectBase& object)
{
    ++character(object).attachedReleases;
}

void setControlMode(fw::GameObjectBase& object, s32 mode)
{
    character(object).controlMode = mode;
}

void setLinkMode(fw::GameObjectBase& object, s32 mode)
{
    character(object).linkMode = mode;
}

void startRagdoll(fw::GameObjectBase& object, f32 seconds)
{
    character(object).ragdollTime = seconds;
}

void killPlayer()
{
    combatStub::player().dead = true;
}

} // namespace combatCharacterStub
