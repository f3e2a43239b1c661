/*
 * Turns a steady acceleration into one impulse per step: with mass 2, acceleration 3 and dt 0.5
 * the impulse is 3, a velocity change of 1.5.
 */
#include "platform/physics/Action.h"

namespace phys {

Action::Action(RigidBody* entity)
{
    body.set(entity);
}

AccelerationAction* AccelerationAction::create(RigidBody* body, Vec3 acceleration)
{
    return body ? new AccelerationAction(body, acceleration) : nullptr;
}

void AccelerationAction::applyAction(float dt)
{
    // Fixed and keyframed bodies take no impulse.
    RigidBody* target = entity();
    if (target && target->inverseMass() > 0)
        target->applyLinearImpulse(acceleration * (target->dynamicMass() * dt));
}

} // namespace phys
