#include "gameobject/behavior/ZUvoSetProperty.h"

ZUvoSetProperty::ZUvoSetProperty(BehaviorCommand& command, zuvo::ZUvoGameObject* object)
    : ZUvoGameObjectBehavior(command, object)
{}

const fw::RTTI& ZUvoSetProperty::classRecord()
{
    static const fw::RTTI record("ZUvoSetProperty", "zuvo::ZUvoGameObjectBehavior");
    return record;
}

int ZUvoSetProperty::tick()
{
    finish();
    return state;
}
