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

ActorView* actorView(fw::GameObjectBase* object)
{
    return static_cast<ActorView*>(GameObject::kindOf(object, GameObjectKind::Actor));
}

} // namespace actorViewStandIns
