/*
 * Carries poses between a scene transform and a rigid body, one way or the other, in a task that
 * books its own next run. A run reads the body's motion type, moves the task to the matching
 * scheduler, then either keyframes the body from the transform's world matrix or writes the body's
 * pose into the transform's local matrix. The body reference is shared with the handle's own
 * calls, which set velocities and impulses directly.
 */
#include "scene/nodes/BodyDriver.h"

#include "core/Quat.h"
#include "physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "scene/Node.h"
#include "scene/nodes/TransformNode.h"

namespace {

phys::Vec3 toPhys(const Vec3& v)
{
    return {v.x, v.y, v.z};
}

phys::Quat toPhys(const Quat& q)
{
    return {q.x, q.y, q.z, q.w};
}

// The transform a dag node hangs from, or null when its parent group belongs to no transform.
TransformNode* parentTransform(DagNode& node)
{
    Node* parent = node.parentGroup ? node.parentGroup->getNode() : nullptr;
    return parent ? parent->asTransform() : nullptr;
}

} // namespace

RigidBodyHandle::~RigidBodyHandle() = default;

void RigidBodyHandle::setRigidBody(phys::RigidBody* newBody)
{
    body.set(newBody);
}

void RigidBodyHandle::setLinearVelocity(const Vec3& velocity)
{
    if (!body)
        return;
    body->activate();
    body->setLinearVelocity(toPhys(velocity));
}

void RigidBodyHandle::applyForce(f32 dt, const Vec3& force)
{
    if (!body)
        return;
    body->activate();
    // The force is turned into one impulse: 10 over a dt of 0.5 is applied as 5, so a lasting
    // force needs a call per step.
    body->applyLinearImpulse(toPhys(force * dt));
}

void RigidBodyHandle::getPosition(Vec3& out) const
{
    if (!body) {
        out = {0.0f, 0.0f, 0.0f};
        return;
    }
    const phys::Vec3 position = body->position();
    out = {position.x, position.y, position.z};
}

BodyDriver::BodyDriver(PhysicsWorld& physics, DagNode& platform)
    : Task(&physics.simulationScheduler, 0), node(platform), transform(parentTransform(platform)),
      world(physics)
{
    // run books only its successor, so the first run has to be booked here.
    scheduleAt(physics.simulationScheduler.nextTick);
}

BodyDriver::~BodyDriver()
{
    unlink();
}

void BodyDriver::run()
{
    phys::RigidBody* driven = body.get();
    // Without a body or a transform the run still reaches the scheduleAt below, so a body set
    // later is picked up by the next run.
    if (driven && transform) {
        const phys::MotionType type = driven->motionType();
        if (type == phys::MOTION_KEYFRAMED) {
            // The move comes before followTransform, which reads the tick rate of the scheduler
            // the driver is on.
            if (scheduler != &world.simulationScheduler)
                setScheduler(&world.simulationScheduler);
            followTransform();
        } else if (type != phys::MOTION_FIXED) {
            if (scheduler != &world.syncScheduler)
                setScheduler(&world.syncScheduler);
            leadTransform();
        }
    }
    // The next tick of whichever scheduler holds the driver now: inside its run that is the tick
    // after the current one, outside it the tick its next run processes.
    scheduleAt(scheduler->nextTick);
}

void BodyDriver::followTransform()
{
    Quat rotation;
    Vec3 position;
    // The keyframe takes a position and a rotation, so scale in the world matrix does not reach
    // the body.
    rigidPartOfMatrix(transform->group.worldMatrix, rotation, position);
    phys::applyHardKeyframe(*body.get(), toPhys(position), toPhys(rotation), scheduler->scaledTickRate);
}

void BodyDriver::leadTransform()
{
    const phys::Transform pose = body->transform();
    const Vec3 position = {pose.translation.x, pose.translation.y, pose.translation.z};
    const Quat rotation = {pose.rotation.x, pose.rotation.y, pose.rotation.z, pose.rotation.w};
    // Starts as the body's world pose and is brought into the parent's space below. With an
    // unrotated, unscaled parent at (10, 0, 0) and the body at (12, 0, 0), the transform gets (2,
    // 0, 0).
    Matrix44 local;
    mat44FromQuatTranslation(local, position, rotation);
    // The transform's own matrix is local to its parent, unless it is the world matrix itself.
    if (!transform->localIsWorld && transform->parentGroup)
        mat44Multiply(local, local, parentInverse(transform->parentGroup->worldMatrix));
    transform->setLocalMatrix(local);
}

const Matrix44& BodyDriver::parentInverse(const Matrix44& parentWorld)
{
    // The inverse is recomputed only when the parent matrix differs from the cached one.
    // inverseValid covers the first call, when neither cached matrix has been filled in.
    if (!inverseValid || !mat44Equal(cachedParentWorld, parentWorld)) {
        cachedParentWorld = parentWorld;
        Matrix44::invert(cachedInverse, parentWorld);
        inverseValid = true;
    }
    return cachedInverse;
}

BodyDriver* PhysicsWorld::createBodyDriver(DagNode& platform)
{
    return new BodyDriver(*this, platform);
}
