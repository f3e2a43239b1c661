#include "gameobject/behavior/DelayedAnimPlay.h"

#include "gameobject/behavior/BehaviorCommand.h"

PooledBehaviorFactory<BEHDelayed_AnimPlay> BEHDelayed_AnimPlay::pool("BEHDelayed_AnimPlay", 2);

BEHDelayed_AnimPlay::BEHDelayed_AnimPlay(fw::GameObjectBase* owner, BehaviorCommand& command)
    : ObjectBehavior(command, owner)
{
    (void)command;
}

void BEHDelayed_AnimPlay::update(f32)
{
    finish();
}
