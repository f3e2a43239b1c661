/*
 * Creates placed effect objects from a record built in code and reports where they stand. The rope
 * and magnet constructors skip their setup for such a record, as it names no definition or
 * template, so the caller runs init afterwards with the returned cell. Properties are built before
 * that because init reads them.
 */
#include "world/PlacedEffectSpawn.h"

#include "gameobject/GameObjectFactory.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/ZUvoGameObject.h"
#include "gameobject/ZUvoLocation.h"
#include "scene/CellLookup.h"
#include "scene/EffectHandle.h"
#include "scene/SceneContext.h"

fw::GameObjectBase* spawnPlacedEffect(s32 typeId, const char* definitionName, const Vec3& position,
                                      const Quat& rotation, f32 scale, zym::Cell*& cell)
{
    // Written before creation, so the caller gets the cell even when null is returned.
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

CellIdList locationCells(const zuvo::ZUvoGameObject& object)
{
    const zym::Cell* cell = object.location ? object.location->getCell() : nullptr;
    const SceneContext* context = sceneContext();
    // A missing location, cell or scene context all end in kNoCellId.
    return cellListOf(cell && context ? context->getCellId(cell) : kNoCellId);
}

void writePlacement(const fw::GameObjectBase& object, f32 out[7])
{
    Vec3 at;
    object.getPosition(at);
    const Quat turn = object.getOrientation();
    const f32 transform[7] = {at.x, at.y, at.z, turn.x, turn.y, turn.z, turn.w};
    for (int i = 0; i < 7; ++i)
        out[i] = transform[i];
}
