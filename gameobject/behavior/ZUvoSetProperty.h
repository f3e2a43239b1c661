// Behaviour 29 of placed game objects: sends its object a property-setting message.
#pragma once

#include "core/RTTI.h"
#include "gameobject/behavior/Behavior.h"

class ZUvoSetProperty final : public zuvo::ZUvoGameObjectBehavior {
public:
    static constexpr s32 kBehaviorId = 29;

    ZUvoSetProperty(BehaviorCommand& command, zuvo::ZUvoGameObject* object);

    const char* getName() const override { return "ZUvoSetProperty"; }
    const fw::RTTI& getClassRecord() const override { return classRecord(); }
    static const fw::RTTI& classRecord(); // "ZUvoSetProperty", child of "zuvo::ZUvoGameObjectBehavior"
    int tick() override;
};
