#include "world/EffectBasic.h"

// Placeholder bodies: the short-lived effect is being written.

fw::GameObjectBase* EffectBasic::create(const fw::GameObjectInitData*) { return nullptr; }
EffectBasic* EffectBasic::spawn(const char*, zym::Cell*, const Vec3&, f32, f32, GraphOwner*, bool, const Quat&, f32)
{
    return nullptr;
}
void EffectBasic::killHeld(EffectBasic*& held) { held = nullptr; }
void* EffectBasic::asKind(GameObjectKind kind)
{
    return kind == GameObjectKind::EffectBasic ? this : GOBEffect::asKind(kind);
}
