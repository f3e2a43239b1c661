// Basic effect objects for tests: the combat code's effect hooks and type 14 installed as the
// game's start-up installs them, and the live basic effects in the order they were spawned.
#pragma once

#include "gameobject/GameObjectFactory.h"
#include "gameobject/GameObjectManager.h"
#include "world/CombatWorldHooks.h"
#include "world/EffectBasic.h"

#include <vector>

namespace effecttest {

inline void useBasicEffects()
{
    installEffectHooks();
    GameObjectFactory::registerType(EffectBasic::kTypeId, EffectBasic::create);
}

// The manager's basic-effect group; objects queued for deletion have left it.
inline std::vector<EffectBasic*> liveBasicEffects()
{
    GameObjectManager::ObjectList group;
    GameObjectManager::instance().copyGroup(EffectBasic::kGroup, group);
    std::vector<EffectBasic*> effects;
    for (fw::GameObjectBase* object : group)
        if (EffectBasic* effect = EffectBasic::of(object))
            effects.push_back(effect);
    return effects;
}

} // namespace effecttest
