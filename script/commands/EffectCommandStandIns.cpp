/*
 * Turns the pointer an object answers for the Smashable kind into the view's type.
 */
#include "script/commands/EffectCommandStandIns.h"

#include "gameobject/GameObject.h"

namespace effectViewStandIns {

SmashableView* smashableView(fw::GameObjectBase* object)
{
    return static_cast<SmashableView*>(GameObject::kindOf(object, GameObjectKind::Smashable));
}

} // namespace effectViewStandIns
