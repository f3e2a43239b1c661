// STAND-INS for the parts of the game the actor commands drive that later issues build, each
// carrying only what the commands call of it:
// - the ice-dragon boss's control (roar, look around, turn to a point, activate) and the current
//   one: the boss issue replaces IceDragonControl and currentIceDragonControl with the real ones;
// - the actor's head-look switch, reached through the game object's answer for the Actor kind:
//   the world-object issue's Actor class replaces the view.
// No object of the game answers that kind yet, so the view answers none today.
#pragma once

#include "core/Types.h"
#include "core/Vector.h"

namespace fw {
class GameObjectBase;
}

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

namespace actorViewStandIns {

// What an actor answers for GameObjectKind::Actor.
class ActorView {
public:
    virtual ~ActorView() = default;
    virtual void switchHeadLookOff() = 0; // clears the head-look controller's on flag
};

ActorView* actorView(fw::GameObjectBase* object); // null for an object that is not an actor

} // namespace actorViewStandIns
