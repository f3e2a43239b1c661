// Behaviour 29 of placed game objects: sends its object the property-setting message for the named
// property, whose handler reads the new value from the same command, and ends at once.
#pragma once

#include "core/RTTI.h"
#include "gameobject/behavior/Behavior.h"

class ZUvoSetProperty final : public zuvo::ZUvoGameObjectBehavior {
public:
    static constexpr s32 kBehaviorId = 29;

    // Values: the property name, then its new value. Without a name first nothing is sent.
    ZUvoSetProperty(BehaviorCommand& command, zuvo::ZUvoGameObject* object);

    const char* getName() const override { return "ZUvoSetProperty"; }
    const fw::RTTI& getClassRecord() const override { return classRecord(); }
    static const fw::RTTI& classRecord(); // "ZUvoSetProperty", child of "zuvo::ZUvoGameObjectBehavior"
};
