// The effect_console object (type 30): a placed effect that only plays its effect.
#pragma once

#include "world/GOBEffect.h"

class GOBEffectConsole : public GOBEffect {
public:
    static constexpr s32 kTypeId = 30;

    static fw::GameObjectBase* create(const fw::GameObjectInitData* record);
    explicit GOBEffectConsole(const ZUvoGameObjectInit& init);

    const char* getTypeName() const override { return "GOBEffectConsole"; }
};
