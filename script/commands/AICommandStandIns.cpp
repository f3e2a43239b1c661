/*
 * Keeps one list of views keyed by object id; addBreakableProp appends, breakablePropOf searches
 * from the front, and clear frees them all.
 */
#include "script/commands/AICommandStandIns.h"

#include "gameobject/GameObjectBase.h"

#include <memory>
#include <vector>

namespace aiStandIns {

namespace {

std::vector<std::unique_ptr<CombatStandIn>>& views()
{
    static std::vector<std::unique_ptr<CombatStandIn>> list;
    return list;
}

} // namespace

CombatStandIn* breakablePropOf(const fw::GameObjectBase* object)
{
    if (!object)
        return nullptr;
    for (const std::unique_ptr<CombatStandIn>& view : views())
        if (view->objectId == object->objectId)
            return view.get();
    return nullptr;
}

CombatStandIn& addBreakableProp(fw::GameObjectBase* object)
{
    // Each view has its own allocation, so the returned reference survives later growth of the
    // list, until clear.
    views().push_back(std::make_unique<CombatStandIn>());
    CombatStandIn& view = *views().back();
    view.objectId = fw::GameObjectBase::idOf(object);
    return view;
}

void clear()
{
    views().clear();
}

} // namespace aiStandIns
