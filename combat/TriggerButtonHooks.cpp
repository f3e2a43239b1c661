/*
 * Forwards each request to a function pointer in one shared table, and drops it when that pointer
 * is unset or the trigger is null.
 */
#include "combat/TriggerButtonHooks.h"

namespace triggerButtonHooks {

Hooks& hooks()
{
    // Created on the first call, so hooks can be installed during start-up whatever the
    // initialisation order.
    static Hooks installed;
    return installed;
}

void fireTrigger(fw::GameObjectBase* trigger)
{
    if (trigger && hooks().fireTrigger)
        hooks().fireTrigger(trigger);
}

void resetTrigger(fw::GameObjectBase* trigger)
{
    if (trigger && hooks().resetTrigger)
        hooks().resetTrigger(trigger);
}

void setTriggerFirstParam(fw::GameObjectBase* trigger, f32 value)
{
    if (trigger && hooks().setTriggerFirstParam)
        hooks().setTriggerFirstParam(trigger, value);
}

void showTriggerPrompt(fw::GameObjectBase* trigger, bool first, bool second)
{
    if (trigger && hooks().showTriggerPrompt)
        hooks().showTriggerPrompt(trigger, first, second);
}

void spawnCoin(const Vec3& position, const Quat& rotation, const Vec3& velocity, zym::Cell* cell,
               u32 coinValue, const char* effectName)
{
    // No trigger takes part here, so only the hook is checked; a null cell or name reaches it
    // unchanged.
    if (hooks().spawnCoin)
        hooks().spawnCoin(position, rotation, velocity, cell, coinValue, effectName);
}

} // namespace triggerButtonHooks
