/*
 * Works out the size a trigger was placed at, and finds the player's Combat by searching a manager
 * group anew on each call.
 */
#include "world/triggers/PlacedTrigger.h"

#include "combat/Combat.h"
#include "gameobject/GameObjTempl.h"
#include "gameobject/GameObjectManager.h"

namespace {

constexpr s32 kFightingCharacterGroup = 12;

Vec3 rowLengths(const Matrix44& matrix)
{
    // Lengths carry no sign, so a mirrored axis such as (0, -2, 0) gives 2.
    return {vec3Length(matrix.row(0)), vec3Length(matrix.row(1)), vec3Length(matrix.row(2))};
}

} // namespace

Vec3 placementScale(const fw::GameObjectInitData& record)
{
    if (record.definition && record.definition->worldMatrix)
        return rowLengths(*record.definition->worldMatrix);
    // A definition without a matrix also gets here, so a template outranks the record's own scale.
    if (record.objectTemplate)
        return rowLengths(record.objectTemplate->placement);
    return record.scale;
}

Combat* findPlayerCharacter()
{
    GameObjectManager::ObjectList group;
    if (!GameObjectManager::instance().copyGroup(kFightingCharacterGroup, group))
        return nullptr;
    for (fw::GameObjectBase* object : group) {
        Combat* character = Combat::of(object);
        if (character && character->controlMode() == kControlModePlayer)
            return character;
    }
    return nullptr;
}
