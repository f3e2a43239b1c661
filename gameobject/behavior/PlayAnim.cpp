#include "gameobject/behavior/PlayAnim.h"

#include "gameobject/behavior/BehaviorCommand.h"

PooledBehaviorFactory<PlayAnim> PlayAnim::pool("PlayAnim", 8);

PlayAnim::PlayAnim(fw::GameObjectBase* owner, BehaviorCommand& command) : ObjectBehavior(command, owner)
{
    (void)command;
}

void PlayAnim::update(f32)
{
    finish();
}
