#include "platform/physics/Action.h"

namespace phys {

Action::Action(RigidBody* entity)
{
    body.set(entity);
}

ForceAction* ForceAction::create(RigidBody* body, Vec3 force)
{
    return body ? new ForceAction(body, force) : nullptr;
}

void ForceAction::applyAction(float dt)
{
    RigidBody* target = entity();
    if (target && target->inverseMass() > 0)
        target->applyLinearImpulse(force * dt);
}

} // namespace phys
