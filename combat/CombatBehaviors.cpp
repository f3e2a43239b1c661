// The create functions of the fighting character's behaviours, by behaviour id.
#include "combat/CombatCharacterShrink.h"
#include "gameobject/GameObject.h"
#include "gameobject/behavior/BehaviorFactory.h"

namespace {

BehaviorBase* createShrink(fw::GameObjectBase* object, BehaviorCommand& command)
{
    GameObject* owner = dynamic_cast<GameObject*>(object);
    return owner ? new CombatCharacterShrink(command, owner) : nullptr;
}

} // namespace

namespace combat {

void registerCombatBehaviors()
{
    BehaviorCreateRegistry& registry = BehaviorFactory::registry();
    registry.registerCreate(CombatCharacterShrink::kBehaviorId, createShrink);
}

} // namespace combat
