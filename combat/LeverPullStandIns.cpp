/*
 * Keeps one shared set of function pointers, created on the first hooks() call, and forwards a
 * trigger call only when both the trigger and its pointer are set.
 */
#include "combat/LeverPullStandIns.h"

namespace leverPullStandIns {

Hooks& hooks()
{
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

} // namespace leverPullStandIns
