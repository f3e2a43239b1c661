#include "gameobject/behavior/PlayDialog.h"

#include "gameobject/behavior/BehaviorCommand.h"

PooledBehaviorFactory<PlayDialog> PlayDialog::pool("PlayDialog", 4);

PlayDialog::PlayDialog(fw::GameObjectBase* owner, BehaviorCommand& command) : ObjectBehavior(command, owner)
{
    (void)command;
}

void PlayDialog::update(f32)
{
    finish();
}
