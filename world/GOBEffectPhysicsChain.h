// The effect_physics_chain object (type 31): a placed effect whose graph brings a chain of bodies held by constraints, re-anchored where it stands.
#pragma once

#include "world/GOBEffect.h"

class GOBEffectPhysicsChain : public GOBEffect {
public:
    static constexpr s32 kTypeId = 31;

    static fw::GameObjectBase* create(const fw::GameObjectInitData* record);
    explicit GOBEffectPhysicsChain(const ZUvoGameObjectInit& init);

    const char* getTypeName() const override { return "GOBEffectPhysicsChain"; }
};
