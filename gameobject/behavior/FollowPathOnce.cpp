#include "gameobject/behavior/FollowPathOnce.h"

#include "gameobject/behavior/BehaviorCommand.h"

PooledBehaviorFactory<FollowPathOnce> FollowPathOnce::pool("FollowPathOnce", 4);

FollowPathOnce::FollowPathOnce(fw::GameObjectBase* owner, BehaviorCommand& command)
    : ObjectBehavior(command, owner)
{
    (void)command;
}

void FollowPathOnce::update(f32)
{
    finish();
}
