/*
 * Joins pickups to group 13 when built and takes them out when destroyed, which the mote limit
 * relies on, and supplies the cell ids and blank spawn records used for motes and coins.
 */
#include "world/pickups/GOBPickup.h"

#include "gameobject/GameObjectManager.h"
#include "gameobject/ScriptNames.h"
#include "scene/CellIdList.h"
#include "scene/SceneContext.h"

GOBPickup::GOBPickup()
{
    if (!pendingDelete)
        GameObjectManager::instance().addToGroup(kGroup, this);
}

GOBPickup::~GOBPickup()
{
    GameObjectManager::instance().removeFromGroup(kGroup, this);
}

void* GOBPickup::asKind(GameObjectKind kind)
{
    return kind == GameObjectKind::Pickup ? this : nullptr;
}

GOBPickup* GOBPickup::of(fw::GameObjectBase* object)
{
    // The cast relies on asKind handing out a GOBPickup pointer as void*; an override returning
    // another type's address would break it.
    return static_cast<GOBPickup*>(GameObject::kindOf(object, GameObjectKind::Pickup));
}

u16 pickupCellId(const zym::Cell* cell)
{
    const SceneContext* context = sceneContext();
    return context && cell ? context->getCellId(cell) : kNoCellId;
}

namespace ObjectSpawnParams {

void init(fw::GameObjectInitData& record, const char* typeName)
{
    record = fw::GameObjectInitData();
    record.typeId = GameObjectTypeNames::idFromName(typeName);
}

} // namespace ObjectSpawnParams
