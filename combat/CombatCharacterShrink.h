// A behaviour that shrinks a fighting character for a while: its body's scale eases down to a
// target scale over 0.3 s, stays there for a hold time and eases back to full size over 0.3 s,
// with the transformation effect "fx/fx_witch_xform" at the start and at the end of the hold.
// The fighting character starts it for behaviour id 64 with the hold time and the target scale.
#pragma once

#include "core/RTTI.h"
#include "core/Types.h"
#include "gameobject/behavior/Behavior.h"

class CombatControl;

class CombatCharacterShrink : public GameObjectBehavior {
public:
    static constexpr s32 kBehaviorId = 64;
    static constexpr f32 kEaseTime = 0.3f;
    static constexpr const char* kEffectName = "fx/fx_witch_xform";

    // Reads up to two floats in order, the hold time and the target scale; a value of another
    // type ends the reading, and what is not read stays 0.
    CombatCharacterShrink(BehaviorCommand& command, GameObject* target);
    const fw::RTTI& getClassRecord() const override { return classRecord(); }
    static const fw::RTTI& classRecord(); // "CombatCharacterShrink" under "GameObjectBehavior"
    const char* getName() const override { return "CombatCharacterShrink"; }

    void onFirstUpdate() override; // phase 0, the anchor height, the first effect
    void update(f32 elapsed) override;

    f32 holdTime = 0.0f;
    f32 targetScale = 0.0f;
    f32 phaseTimer = 0.0f;
    s32 phase = 0; // 0 shrinking, 1 holding, 2 growing back
    f32 anchorHeight = 0.0f;

private:
    void spawnEffect();
    void writeScale(f32 value);
};

namespace combat {

// The fighting character's control on the object: its combat control when its owner answers a
// fighting character; null otherwise.
CombatControl* fightingControlOf(fw::GameObjectBase* object);

// Enters the create functions of the fighting character's behaviours in the behaviour registry.
void registerCombatBehaviors();

} // namespace combat
