#include "script/commands/ActorCommandStandIns.h"

#include "gameobject/GameObject.h"

namespace {

IceDragonControl* currentControl = nullptr;

} // namespace

IceDragonControl* currentIceDragonControl()
{
    return currentControl;
}

void setCurrentIceDragonControl(IceDragonControl* control)
{
    currentControl = control;
}

namespace actorViewStandIns {

void* kindOf(fw::GameObjectBase* object, GameObjectKind kind)
{
    if (!object || !object->isZUvoObject())
        return nullptr;
    GameObject* game = static_cast<zuvo::ZUvoGameObject*>(object)->asGameObject();
    return game ? game->asKind(kind) : nullptr;
}

ActorView* actorView(fw::GameObjectBase* object)
{
    return static_cast<ActorView*>(kindOf(object, GameObjectKind::Actor));
}

} // namespace actorViewStandIns
