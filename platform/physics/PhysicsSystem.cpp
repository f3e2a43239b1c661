/*
 * Makes the backend joints that tie two bodies together, and groups bodies, constraints and
 * phantoms into a system that can be cloned. Constraint pivots are given in each body's own space
 * but the backend measures from the centre of mass, so each pivot is shifted by centerOfMassLocal
 * on its way in. The constraint's info is kept in step with its joint, which lets clone rebuild
 * the joint between copied bodies. A constraint holds references to its two bodies, and a system
 * to everything added to it.
 */
#include "platform/physics/PhysicsSystem.h"

#include "platform/physics/Bridge.h"

#include <algorithm>

namespace phys {

namespace {

// A frame at a body's pivot whose x axis is the twist axis, relative to the body's centre of mass.
btTransform jointFrame(const RigidBody& body, Vec3 pivot, Vec3 axis)
{
    const btVector3 x = toBullet(normalized(axis));
    btVector3 y, z;
    // Fills y and z with unit vectors square to x and to each other, so one axis is enough to make
    // a frame. The matrix constructor takes rows, hence the order below, which puts x, y and z in
    // the columns.
    btPlaneSpace1(x, y, z);
    btMatrix3x3 basis(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
    return btTransform(basis, toBullet(pivot - body.centerOfMassLocal()));
}

// Guards normalized(): the length must exceed 1e-6. A NaN fails as well, because the comparison is
// then false.
bool usableAxis(Vec3 axis)
{
    return lengthSquared(axis) > 1e-12f;
}

} // namespace

// Refuses bad input before anything is built, so the constructor can take its info as given and
// its default case can only be a ragdoll. A ball and socket has no use for axes and passes with
// zero ones.
Constraint* Constraint::create(const ConstraintInfo& info)
{
    if (!info.bodyA || !info.bodyB || info.bodyA == info.bodyB)
        return nullptr;
    if (info.kind != CONSTRAINT_BALL_AND_SOCKET && info.kind != CONSTRAINT_HINGE &&
        info.kind != CONSTRAINT_RAGDOLL)
        return nullptr;
    if (info.kind != CONSTRAINT_BALL_AND_SOCKET && (!usableAxis(info.axisA) || !usableAxis(info.axisB)))
        return nullptr;
    return new Constraint(info);
}

Constraint::Constraint(const ConstraintInfo& info) : constraintInfo(info)
{
    // The backend joint keeps plain references to both bodies, so they must live as long as it
    // does.
    info.bodyA->addReference();
    info.bodyB->addReference();
    btRigidBody& a = *Bridge::body(*info.bodyA);
    btRigidBody& b = *Bridge::body(*info.bodyB);
    // With a centre of mass at (0, 1, 0), a pivot at (0, 3, 0) becomes (0, 2, 0).
    const btVector3 pivotA = toBullet(info.pivotA - info.bodyA->centerOfMassLocal());
    const btVector3 pivotB = toBullet(info.pivotB - info.bodyB->centerOfMassLocal());
    switch (info.kind) {
    case CONSTRAINT_BALL_AND_SOCKET:
        joint = new btPoint2PointConstraint(a, b, pivotA, pivotB);
        break;
    case CONSTRAINT_HINGE: {
        auto* hinge = new btHingeConstraint(a, b, pivotA, pivotB, toBullet(normalized(info.axisA)),
                                            toBullet(normalized(info.axisB)));
        // Equal or reversed limits set no limit at all, so a hinge with 0 and 0 turns freely and
        // is not locked.
        if (info.limits[0] < info.limits[1])
            hinge->setLimit(info.limits[0], info.limits[1]);
        joint = hinge;
        break;
    }
    default: {
        auto* cone = new btConeTwistConstraint(a, b, jointFrame(*info.bodyA, info.pivotA, info.axisA),
                                               jointFrame(*info.bodyB, info.pivotB, info.axisB));
        // The backend takes two swing spans and then the twist span, the twist being about the x
        // axis of jointFrame.
        cone->setLimit(info.limits[0], info.limits[1], info.limits[2]);
        joint = cone;
        break;
    }
    }
}

// Re-seats an existing joint at a world pivot and, for a hinge, a world axis, as seen from bodies
// placed at the given transforms; the bodies themselves are neither asked nor moved. Returns false
// for a ragdoll or an unusable hinge axis, with joint and info unchanged.
bool Constraint::setInWorldSpace(const Transform& transformA, const Transform& transformB, Vec3 pivot,
                                 Vec3 axis)
{
    const std::int32_t kind = constraintInfo.kind;
    if (kind != CONSTRAINT_BALL_AND_SOCKET && (kind != CONSTRAINT_HINGE || !usableAxis(axis)))
        return false;
    RigidBody& a = *constraintInfo.bodyA;
    RigidBody& b = *constraintInfo.bodyB;
    // For an unrotated body at (10, 0, 0), a world pivot of (12, 0, 0) is stored as (2, 0, 0).
    constraintInfo.pivotA = inverseTransformPoint(transformA, pivot);
    constraintInfo.pivotB = inverseTransformPoint(transformB, pivot);
    const btVector3 pivotA = toBullet(constraintInfo.pivotA - a.centerOfMassLocal());
    const btVector3 pivotB = toBullet(constraintInfo.pivotB - b.centerOfMassLocal());
    if (kind == CONSTRAINT_BALL_AND_SOCKET) {
        auto* ball = static_cast<btPoint2PointConstraint*>(joint);
        ball->setPivotA(pivotA);
        ball->setPivotB(pivotB);
        return true;
    }
    // The conjugate undoes a rotation only for a unit quaternion, so both transforms must carry
    // unit rotations.
    constraintInfo.axisA = rotate(conjugate(transformA.rotation), normalized(axis));
    constraintInfo.axisB = rotate(conjugate(transformB.rotation), normalized(axis));
    // One world frame at the pivot, its z the axis, seen from each body: the hinge stands at angle
    // 0 where the bodies are, and its limits count from there.
    const btVector3 z = toBullet(normalized(axis));
    btVector3 x, y;
    btPlaneSpace1(z, x, y);
    const btMatrix3x3 world(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
    const btTransform frameA(btMatrix3x3(toBullet(transformA.rotation)).transpose() * world, pivotA);
    const btTransform frameB(btMatrix3x3(toBullet(transformB.rotation)).transpose() * world, pivotB);
    static_cast<btHingeConstraint*>(joint)->setFrames(frameA, frameB);
    return true;
}

Constraint::~Constraint()
{
    // The joint goes first, since releasing the bodies may destroy what it refers to.
    delete joint;
    constraintInfo.bodyA->removeReference();
    constraintInfo.bodyB->removeReference();
}

PhysicsSystem::~PhysicsSystem()
{
    for (Constraint* constraint : joints)
        constraint->removeReference();
    for (Phantom* phantom : phantomList)
        phantom->removeReference();
    for (RigidBody* body : bodies)
        body->removeReference();
}

// Takes a reference of its own, so a caller holding the creation reference still has to drop it.
// Duplicates are not filtered: a body added twice has two entries and two references, and the
// destructor releases both.
void PhysicsSystem::addRigidBody(RigidBody* body)
{
    if (!body)
        return;
    body->addReference();
    bodies.push_back(body);
}

void PhysicsSystem::addConstraint(Constraint* constraint)
{
    if (!constraint)
        return;
    constraint->addReference();
    joints.push_back(constraint);
}

void PhysicsSystem::addPhantom(Phantom* phantom)
{
    if (!phantom)
        return;
    phantom->addReference();
    phantomList.push_back(phantom);
}

// Bodies are copied first because the constraints need their twins. The copy is returned with a
// reference for the caller.
PhysicsSystem* PhysicsSystem::clone() const
{
    PhysicsSystem* copy = create();
    copy->systemName = systemName;
    copy->isActive = isActive;
    for (const RigidBody* body : bodies) {
        RigidBody* twin = body->clone();
        copy->addRigidBody(twin);
        twin->removeReference();
    }
    // Twins sit at the same index as their originals. A body that is not in this system gives
    // null, create() then refuses the info, and that constraint is left out of the copy.
    auto twinOf = [&](const RigidBody* body) {
        const auto it = std::find(bodies.begin(), bodies.end(), body);
        return it == bodies.end() ? nullptr : copy->bodies[it - bodies.begin()];
    };
    for (const Constraint* constraint : joints) {
        // Holds the pivots and axes of the last setInWorldSpace, if there was one, so the twin
        // starts from those.
        ConstraintInfo info = constraint->info();
        info.bodyA = twinOf(info.bodyA);
        info.bodyB = twinOf(info.bodyB);
        if (Constraint* twin = Constraint::create(info)) {
            copy->addConstraint(twin);
            twin->removeReference();
        }
    }
    for (const Phantom* phantom : phantomList) {
        // The twin shares the shape instead of copying it; the const_cast is needed because the
        // new phantom takes a reference on it. Overlap listeners are not carried over.
        Phantom* twin = Phantom::create(const_cast<Shape*>(&phantom->shape()), phantom->transform(),
                                        phantom->collisionFilterInfo());
        twin->setName(phantom->name().c_str());
        for (const Property& property : phantom->properties().all())
            twin->addProperty(property.key, property.value);
        copy->addPhantom(twin);
        twin->removeReference();
    }
    return copy;
}

} // namespace phys
