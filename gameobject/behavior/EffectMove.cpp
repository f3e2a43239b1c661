#include "gameobject/behavior/EffectMove.h"

#include "gameobject/behavior/BehaviorCommand.h"

BEHEffect_Move::BEHEffect_Move(fw::GameObjectBase* owner, BehaviorCommand& command)
    : ObjectBehavior(command, owner)
{}

void BEHEffect_Move::update(f32)
{
    finish();
}
