#include "world/PlacedEffectSpawn.h"

#include "gameobject/GameObjectFactory.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/ZUvoGameObject.h"
#include "scene/CellLookup.h"

fw::GameObjectBase* spawnPlacedEffect(s32 typeId, const char* definitionName, const Vec3& position,
                                      const Quat& rotation, f32 scale, zym::Cell*& cell)
{
    cell = zym::findCellAt(position);
    fw::GameObjectInitData record;
    record.typeId = typeId;
    record.secondId = -1;
    record.position = position;
    record.orientation = rotation;
    record.scale = {scale, scale, scale};
    record.cell = cell;
    fw::GameObjectBase* made =
        GameObjectFactory::createWithAttributes(&record, &GameObjectManager::instance(), nullptr);
    if (made && made->isZUvoObject())
        static_cast<zuvo::ZUvoGameObject*>(made)->buildProperties(nullptr, definitionName, nullptr);
    return made;
}
