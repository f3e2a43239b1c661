#include "gameobject/behavior/MoveToPointWithoutWalking.h"

#include "gameobject/behavior/BehaviorCommand.h"

PooledBehaviorFactory<MoveToPointWithoutWalking> MoveToPointWithoutWalking::pool("MoveToPointWithoutWalking",
                                                                                 4);

MoveToPointWithoutWalking::MoveToPointWithoutWalking(fw::GameObjectBase* owner, BehaviorCommand& command)
    : ObjectBehavior(command, owner)
{
    (void)command;
}

void MoveToPointWithoutWalking::update(f32)
{
    finish();
}
