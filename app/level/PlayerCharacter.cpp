/*
 * Each query looks the player's Combat up afresh through current(), so no pointer is kept between
 * calls, and every step from player to body to species is tested for null before it is followed.
 */
#include "app/level/PlayerCharacter.h"

#include "body/CharacterKind.h"
#include "body/Critter.h"
#include "combat/Combat.h"
#include "combat/CombatKind.h"

namespace playerCharacter {

Combat* current()
{
    return Combat::findPlayerCombat();
}

const char* speciesName()
{
    const Combat* player = current();
    if (!player)
        return "";
    const ZUvoCritter* body = player->getCritter();
    const char* name = body && body->species ? body->species->name : nullptr;
    // An empty species name counts as missing, so the character name is returned in its place.
    if (name && *name)
        return name;
    return player->characterName;
}

bool alive()
{
    Combat* player = current();
    return player && !player->CombatTarget::isDead();
}

bool pose(Vec3& position, Quat& orientation)
{
    const Combat* player = current();
    const ZUvoCritter* body = player ? player->getCritter() : nullptr;
    // On failure both outputs keep the caller's values.
    if (!body)
        return false;
    position = body->getPosition();
    orientation = body->getOrientation();
    return true;
}

bool zoomsDownShift()
{
    const Combat* player = current();
    const ZUvoCritter* body = player ? player->getCritter() : nullptr;
    const Species* species = body ? Species::of(body->species) : nullptr;
    return species && species->zoomInDownShift;
}

} // namespace playerCharacter
