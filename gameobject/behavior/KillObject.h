// Behaviour 21 of placed game objects: once its delay has passed, queues its object for deletion
// by the game-object manager and ends.
#pragma once

#include "core/RTTI.h"
#include "gameobject/behavior/Behavior.h"

class KillObject final : public zuvo::ZUvoGameObjectBehavior {
public:
    static constexpr s32 kBehaviorId = 21;

    // Value: the delay in seconds; 0 when missing or not a number.
    KillObject(BehaviorCommand& command, zuvo::ZUvoGameObject* object);

    const char* getName() const override { return "KillObject"; }
    const fw::RTTI& getClassRecord() const override { return classRecord(); }
    static const fw::RTTI& classRecord(); // "KillObject", child of "zuvo::ZUvoGameObjectBehavior"
    void update(f32 elapsed) override;

    f32 delay = 0.0f;
};
