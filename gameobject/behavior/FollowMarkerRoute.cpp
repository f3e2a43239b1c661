#include "gameobject/behavior/FollowMarkerRoute.h"

#include "gameobject/behavior/BehaviorCommand.h"

PooledBehaviorFactory<BEHFollow_Marker_Group> BEHFollow_Marker_Group::pool("BEHFollow_Marker_Group", 6);

BEHFollow_Marker_Group::BEHFollow_Marker_Group(fw::GameObjectBase* owner, BehaviorCommand& command)
    : ObjectBehavior(command, owner)
{
    (void)command;
}

void BEHFollow_Marker_Group::update(f32)
{
    finish();
}
