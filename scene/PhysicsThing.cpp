#include "scene/PhysicsThing.h"

#include "render/MeshPart.h"

PhysicsThing::PhysicsThing(const PhysicsThingParams& params)
    : categoryMask(params.categoryMask), ownerLink(params.owner), allocator(params.allocator)
{
    mat44Identity(current);
    mat44Identity(previous);
    mat44Identity(currentInv);
    mat44Identity(previousInv);
}

PhysicsThing::~PhysicsThing() = default;

void PhysicsThing::registerCreator(s32, Creator) {}

PhysicsThing* PhysicsThing::create(const PhysicsThingParams&)
{
    return nullptr;
}

void PhysicsThing::destroy(PhysicsThing* thing)
{
    delete thing;
}

s32 PhysicsThing::ownerId() const
{
    return collision.ownerId;
}

void PhysicsThing::localToWorld(Vec3& out, const Vec3& point) const
{
    out = point;
}

void PhysicsThing::worldToLocal(Vec3& out, const Vec3& point) const
{
    out = point;
}

void PhysicsThing::getOrientation(Quat& out) const
{
    out = kQuatIdentity;
}

void PhysicsThing::getVelocity(Vec3& out) const
{
    out = {0.0f, 0.0f, 0.0f};
}

void PhysicsThing::getPointVelocity(Vec3& out, const Vec3&) const
{
    out = {0.0f, 0.0f, 0.0f};
}

bool PhysicsThing::isPhysical() const
{
    return true;
}

void* PhysicsThing::getOwnerObject() const
{
    return nullptr;
}

void PhysicsThing::notifyOwner(zym::ThingEvent&) {}

void PhysicsThing::attachToHost(PhysicsThingHost*) {}

void PhysicsThing::setPartFloatB(f32) {}

void PhysicsThing::gameInput(f32, f32, f32, f32) {}

void PhysicsThing::setCollisionInfo(const CollisionInfo& info)
{
    collision = info;
}

void PhysicsThing::getCollisionInfo(CollisionInfo& out) const
{
    out = collision;
}

bool PhysicsThing::anyPartFlagged() const
{
    return false;
}

void PhysicsThing::setTransform(const Matrix44& matrix)
{
    current = matrix;
}

const Matrix44& PhysicsThing::currentInverse() const
{
    return currentInv;
}

const Matrix44& PhysicsThing::previousInverse() const
{
    return previousInv;
}

void PhysicsThing::setCellIds(const CellIdList&) {}

void PhysicsThing::setPartFloatA(f32) {}

void PhysicsThing::setPartBaseValue(f32) {}

void PhysicsThing::remapParts(const std::map<const SurfaceShader*, SurfaceShader*>&) {}

Scheduler& PhysicsThing::clock() const
{
    return scheduler ? *scheduler : *Scheduler::instance();
}

void PhysicsThing::leaveHost() {}
