#include "gameobject/behavior/KillObject.h"

KillObject::KillObject(BehaviorCommand& command, zuvo::ZUvoGameObject* object)
    : ZUvoGameObjectBehavior(command, object)
{}

const fw::RTTI& KillObject::classRecord()
{
    static const fw::RTTI record("KillObject", "zuvo::ZUvoGameObjectBehavior");
    return record;
}

int KillObject::tick()
{
    finish();
    return state;
}
