// What the lever pull, the chest and the push ask of the world objects above the combat code: the
// trigger button's fire, reset, first parameter and prompt (world/triggers/GOBTriggerButton.h
// answers them) and the coin pickups a chest throws out (world/pickups/PickupHooks.h installs
// spawnPickupObject's). The game's start-up installs both. Unset, each call does
// nothing.
#pragma once

#include "core/Quat.h"
#include "core/Types.h"
#include "core/Vector.h"
#include "gameobject/GameObjectBase.h"

namespace zym {
class Cell;
}

namespace triggerButtonHooks {

struct Hooks {
    // The trigger's fire operation: its "onTriggered" callback and the reset timer.
    void (*fireTrigger)(fw::GameObjectBase* trigger) = nullptr;
    // The trigger's "onReset" callback: it can be used again.
    void (*resetTrigger)(fw::GameObjectBase* trigger) = nullptr;
    // The trigger's first parameter value.
    void (*setTriggerFirstParam)(fw::GameObjectBase* trigger, f32 value) = nullptr;
    // The trigger's button prompt for this frame, with its two flags.
    void (*showTriggerPrompt)(fw::GameObjectBase* trigger, bool first, bool second) = nullptr;
    // A coin pickup of that value and effect thrown from the place along the velocity.
    void (*spawnCoin)(const Vec3& position, const Quat& rotation, const Vec3& velocity, zym::Cell* cell,
                      u32 coinValue, const char* effectName) = nullptr;
};

Hooks& hooks();

void fireTrigger(fw::GameObjectBase* trigger); // nothing for a null trigger
void resetTrigger(fw::GameObjectBase* trigger);
void setTriggerFirstParam(fw::GameObjectBase* trigger, f32 value);
void showTriggerPrompt(fw::GameObjectBase* trigger, bool first, bool second);
void spawnCoin(const Vec3& position, const Quat& rotation, const Vec3& velocity, zym::Cell* cell,
               u32 coinValue, const char* effectName);

} // namespace triggerButtonHooks
