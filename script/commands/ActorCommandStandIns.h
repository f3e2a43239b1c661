// STAND-IN for the part of the game the actor commands drive that a later issue builds, carrying
// only what the commands call of it: the ice-dragon boss's control (roar, look around, turn to a
// point, activate) and the current one. The boss issue replaces IceDragonControl and
// currentIceDragonControl with the real ones.
#pragma once

#include "core/Types.h"
#include "core/Vector.h"

class IceDragonControl {
public:
    virtual ~IceDragonControl() = default;
    virtual void roar(bool fallingIcicles) = 0;
    virtual void lookSee() = 0;
    virtual void turnToPoint(const Vec3& point) = 0;
    // The boss loads its attack data, becomes a combat target and shows its health meter.
    virtual void activate() = 0;
};

// The control of the boss in the level; null when there is none (the boss sets it).
IceDragonControl* currentIceDragonControl();
void setCurrentIceDragonControl(IceDragonControl* control); // not owned; null: none
