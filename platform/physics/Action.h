// Per-step actions: game code that acts on a body at every step of the world it is added to
// (a steady force, a wind), run in the order the actions were added, before the solver, so the
// step integrates what they applied.
#pragma once

#include "platform/physics/RigidBody.h"

namespace phys {

class World;

class Action : public Referenced {
public:
    RigidBody* entity() const { return body.get(); }
    World* world() const { return inWorld; } // null while in none

    // Once a step of dt seconds, while the action and its body are in the same world.
    virtual void applyAction(float dt) = 0;

protected:
    // Holds a reference to the body: it lives at least as long as the action.
    explicit Action(RigidBody* body);

private:
    friend class World;

    Ref<RigidBody> body;
    World* inWorld = nullptr;
};

// A steady force of the body's mass times an acceleration on its centre of mass, applied for each
// step's time: an upward one makes the body fall more slowly than gravity alone would.
class AccelerationAction final : public Action {
public:
    static AccelerationAction* create(RigidBody* body, Vec3 acceleration); // null for a null body
    void applyAction(float dt) override;

    Vec3 acceleration;

private:
    AccelerationAction(RigidBody* body, Vec3 acceleration) : Action(body), acceleration(acceleration) {}
};

} // namespace phys
