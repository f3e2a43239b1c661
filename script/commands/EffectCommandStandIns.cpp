#include "script/commands/EffectCommandStandIns.h"

#include "gameobject/GameObject.h"

namespace effectViewStandIns {

SmashableView* smashableView(fw::GameObjectBase* object)
{
    return static_cast<SmashableView*>(GameObject::kindOf(object, GameObjectKind::Smashable));
}

AnimatedEffectView* animatedEffectView(fw::GameObjectBase* object)
{
    return static_cast<AnimatedEffectView*>(GameObject::kindOf(object, GameObjectKind::EffectAnimated));
}

} // namespace effectViewStandIns
