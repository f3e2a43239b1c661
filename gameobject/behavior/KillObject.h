// Behaviour 21 of placed game objects: removes its object from the game.
#pragma once

#include "core/RTTI.h"
#include "gameobject/behavior/Behavior.h"

class KillObject final : public zuvo::ZUvoGameObjectBehavior {
public:
    static constexpr s32 kBehaviorId = 21;

    KillObject(BehaviorCommand& command, zuvo::ZUvoGameObject* object);

    const char* getName() const override { return "KillObject"; }
    const fw::RTTI& getClassRecord() const override { return classRecord(); }
    static const fw::RTTI& classRecord(); // "KillObject", child of "zuvo::ZUvoGameObjectBehavior"
    int tick() override;
};
