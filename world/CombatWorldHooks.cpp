#include "world/CombatWorldHooks.h"

#include "combat/CombatWorld.h"
#include "world/EffectBasic.h"

namespace {

// extra is the scale; the callers that have none to give pass 0, which would draw nothing.
// word (a follow source) is never given by the combat code.
void spawnBasicEffect(const char* name, zym::Cell* cell, const Vec3& position, const Quat& orientation,
                      f32 time, f32 fade, f32 extra, u32 word, bool followSelf)
{
    (void)word;
    EffectBasic::spawn(name, cell, position, time, fade, nullptr, followSelf, orientation,
                       extra > 0.0f ? extra : 1.0f);
}

// The effect object keeps to the followed object's placement; lifetime 0 or less: until stopped.
fw::GameObjectBase* spawnFollowingEffect(const char* name, zym::Cell* cell, const Vec3& position,
                                         const Quat& orientation, fw::GameObjectBase* follow, f32 lifetime)
{
    EffectBasic* effect = EffectBasic::spawn(name, cell, position, lifetime > 0.0f ? lifetime : 0.0f, 0.0f,
                                             nullptr, true, orientation, 1.0f);
    if (effect)
        effect->keepTo(follow);
    return effect;
}

void stopEffect(fw::GameObjectBase* object, f32 lifetime)
{
    if (EffectBasic* effect = EffectBasic::of(object))
        effect->stopAfter(lifetime);
}

void releaseEffect(fw::GameObjectBase* object)
{
    EffectBasic* effect = EffectBasic::of(object);
    if (!effect)
        return;
    effect->keepTo(nullptr);
    EffectBasic::killHeld(effect);
}

} // namespace

void installEffectHooks()
{
    combatWorld::Hooks& hooks = combatWorld::hooks();
    hooks.spawnBasicEffect = spawnBasicEffect;
    hooks.spawnFollowingEffect = spawnFollowingEffect;
    hooks.stopEffect = stopEffect;
    hooks.releaseEffect = releaseEffect;
}
