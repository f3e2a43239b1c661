#include "gameobject/behavior/WarpTo.h"

#include "gameobject/behavior/BehaviorCommand.h"

PooledBehaviorFactory<WarpTo> WarpTo::pool("WarpTo", 4);

WarpTo::WarpTo(fw::GameObjectBase* owner, BehaviorCommand& command) : ObjectBehavior(command, owner)
{
    (void)command;
}

void WarpTo::update(f32)
{
    finish();
}
