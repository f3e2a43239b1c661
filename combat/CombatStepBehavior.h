// The fighting character's control driver (behaviour 44): every frame it asks its owner for the
// owner's CombatControl and runs the control's state-machine step with the frame time. Without a
// control it does nothing that frame.
#pragma once

#include "gameobject/behavior/Behavior.h"

class CombatStepBehavior final : public GameObjectBehavior {
public:
    static constexpr s32 kBehaviorId = 44;

    CombatStepBehavior(BehaviorCommand& command, GameObject* owner) : GameObjectBehavior(command, owner) {}
    const char* getName() const override { return "CombatStepBehavior"; }
    void update(f32 elapsed) override;
};
