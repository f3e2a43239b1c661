// STAND-IN: the lever pull's calls into the trigger button. The trigger-button object of the world
// (its fire, reset and parameter operations) replaces these hooks once it is built. Unset, each
// call does nothing.
#pragma once

#include "core/Types.h"
#include "gameobject/GameObjectBase.h"

namespace leverPullStandIns {

struct Hooks {
    // The trigger's fire operation: its "onTriggered" callback and the reset timer.
    void (*fireTrigger)(fw::GameObjectBase* trigger) = nullptr;
    // The trigger's "onReset" callback: it can be used again.
    void (*resetTrigger)(fw::GameObjectBase* trigger) = nullptr;
    // The trigger's first parameter value.
    void (*setTriggerFirstParam)(fw::GameObjectBase* trigger, f32 value) = nullptr;
};

Hooks& hooks();

void fireTrigger(fw::GameObjectBase* trigger); // nothing for a null trigger
void resetTrigger(fw::GameObjectBase* trigger);
void setTriggerFirstParam(fw::GameObjectBase* trigger, f32 value);

} // namespace leverPullStandIns
