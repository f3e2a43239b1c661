// The effect_animated object (type 29): a looping placed effect whose graph's bodies hit the characters touching them.
#pragma once

#include "world/GOBEffect.h"

class GOBEffectAnimated : public GOBEffect {
public:
    static constexpr s32 kTypeId = 29;

    static fw::GameObjectBase* create(const fw::GameObjectInitData* record);
    explicit GOBEffectAnimated(const ZUvoGameObjectInit& init);

    const char* getTypeName() const override { return "GOBEffectAnimated"; }
    // A hit on the touching combat character, at most once a second, when hitDamage is not 0.
    void hitCharacter(fw::GameObjectBase* character);
};
