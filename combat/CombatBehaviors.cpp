// The create functions of the fighting character's behaviours (shrink, lever pull, freeze), by
// behaviour id.
#include "combat/CombatCharacterFreeze.h"
#include "combat/CombatCharacterShrink.h"
#include "combat/CombatLeverPull.h"
#include "gameobject/GameObject.h"
#include "gameobject/behavior/BehaviorFactory.h"

namespace {

// The cast gives null for an object that is not a GameObject, and then no behaviour is made.
// Otherwise the caller receives a new object through a raw pointer.
BehaviorBase* createShrink(fw::GameObjectBase* object, BehaviorCommand& command)
{
    GameObject* owner = dynamic_cast<GameObject*>(object);
    return owner ? new CombatCharacterShrink(command, owner) : nullptr;
}

BehaviorBase* createLeverPull(fw::GameObjectBase* object, BehaviorCommand& command)
{
    GameObject* owner = dynamic_cast<GameObject*>(object);
    return owner ? new CombatLeverPull(command, owner) : nullptr;
}

} // namespace

namespace combat {

// Must run before any of these ids is looked up in the registry. The freeze behaviour is
// registered through its own function, so its create function is not here.
void registerCombatBehaviors()
{
    BehaviorCreateRegistry& registry = BehaviorFactory::registry();
    registry.registerCreate(CombatCharacterShrink::kBehaviorId, createShrink);
    registry.registerCreate(CombatLeverPull::kBehaviorId, createLeverPull);
    registerCombatFreezeBehavior();
}

} // namespace combat
