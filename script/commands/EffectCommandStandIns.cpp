#include "script/commands/EffectCommandStandIns.h"

#include "gameobject/GameObject.h"
#include "script/commands/ActorCommandStandIns.h"

namespace effectViewStandIns {

SmashableView* smashableView(fw::GameObjectBase* object)
{
    return static_cast<SmashableView*>(actorViewStandIns::kindOf(object, GameObjectKind::Smashable));
}

} // namespace effectViewStandIns
