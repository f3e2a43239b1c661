// The game's handle on one rigid body, and the body driver: the handle a platform node owns, whose
// task keeps the node's transform and the body in step every fixed update. A keyframed body
// follows the transform (the node graph animates it); a dynamic body leads it (the physics moves
// it); a fixed body moves neither.
//
// A keyframed body's driver runs in group 0 of the physics world's simulation scheduler, before
// the world's step; a dynamic body's driver runs on the sync scheduler, before the game scheduler.
// A driver moves itself between the two on the run after its body's motion type changed.
#pragma once

#include "core/Matrix.h"
#include "core/Scheduler.h"
#include "core/Types.h"
#include "platform/physics/PhysicsTypes.h"

namespace phys {
class RigidBody;
}

class DagNode;
class PhysicsWorld;
class TransformNode;

class RigidBodyHandle {
public:
    RigidBodyHandle() = default;
    virtual ~RigidBodyHandle(); // drops the body reference
    RigidBodyHandle(const RigidBodyHandle&) = delete;
    RigidBodyHandle& operator=(const RigidBodyHandle&) = delete;

    // Holds a reference to the new body (null: none) and drops the old one.
    virtual void setRigidBody(phys::RigidBody* body);
    virtual void onContact(void*) {}
    // Each of these activates the body first; nothing without a body.
    virtual void setLinearVelocity(const Vec3& velocity);
    // The force over dt seconds, as the impulse force * dt.
    virtual void applyForce(f32 dt, const Vec3& force);
    virtual void getPosition(Vec3& out) const; // (0, 0, 0) without a body
    virtual bool isBodyDriver() const { return false; }

    phys::RigidBody* rigidBody() const { return body.get(); }

protected:
    phys::Ref<phys::RigidBody> body;
};

class BodyDriver final : public RigidBodyHandle, public Task {
public:
    // Made by PhysicsWorld::createBodyDriver; the node owns it.
    BodyDriver(PhysicsWorld& world, DagNode& node);
    ~BodyDriver() override; // leaves its scheduler

    bool isBodyDriver() const override { return true; }
    void run() override;

    DagNode& node;            // the platform node it was made for; not owned
    TransformNode* transform; // the transform the node hangs from, or null; not owned
    PhysicsWorld& world;      // not owned; outlives the driver's runs

private:
    void followTransform(); // keyframed: the body heads for the transform's pose
    void leadTransform();   // dynamic: the transform takes the body's pose
    const Matrix44& parentInverse(const Matrix44& parentWorld);

    Matrix44 cachedParentWorld; // the parent matrix cachedInverse belongs to
    Matrix44 cachedInverse;
    bool inverseValid = false;
};
