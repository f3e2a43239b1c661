#include "gameobject/behavior/TurnToPoint.h"

#include "gameobject/behavior/BehaviorCommand.h"

PooledBehaviorFactory<TurnToPoint> TurnToPoint::pool("TurnToPoint", 4);

TurnToPoint::TurnToPoint(fw::GameObjectBase* owner, BehaviorCommand& command) : ObjectBehavior(command, owner)
{
    (void)command;
}

void TurnToPoint::update(f32)
{
    finish();
}
