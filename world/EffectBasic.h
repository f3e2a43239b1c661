// A one-off effect at a point for a limited time (type 14, no script name): it counts its life
// down, lets the effect play out its ending fade seconds before the end, then cuts it and asks
// for its own deferred delete. The effect may follow the object itself or another source.
#pragma once

#include "world/GOBEffect.h"

class EffectBasic : public GOBEffect {
public:
    static constexpr s32 kTypeId = 14;

    static fw::GameObjectBase* create(const fw::GameObjectInitData* record);
    // The new object, placed and playing; life 0: no limit; fade counts only when 0 < fade < life.
    // followSelf: the effect follows this object; else follow (may be null).
    static EffectBasic* spawn(const char* effectName, zym::Cell* cell, const Vec3& position, f32 life, f32 fade,
                              GraphOwner* follow, bool followSelf, const Quat& rotation, f32 scale);
    // Ends the held object at once and clears the pointer; nothing for null.
    static void killHeld(EffectBasic*& held);

    const char* getTypeName() const override { return "EffectBasic"; }
    void* asKind(GameObjectKind kind) override;

    bool alive = false;
    f32 parameter = 0.0f;
    f32 life = 0.0f;
    f32 fadeCountdown = 0.0f;
};
