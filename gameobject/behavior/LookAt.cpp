/*
 * Does nothing to its owner and ends on its first update.
 */
#include "gameobject/behavior/LookAt.h"

#include "gameobject/behavior/BehaviorCommand.h"

LookAt::LookAt(fw::GameObjectBase* owner, BehaviorCommand& command) : ObjectBehavior(command, owner)
{
    (void)command;
}

void LookAt::update(f32)
{
    finish();
}
