// Inside the physics layer only: the Bullet side of its objects and the conversions between our
// types and Bullet's. No header outside platform/physics includes this one.
#pragma once

#include "platform/physics/CharacterProxy.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/World.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

namespace phys {

inline btVector3 toBullet(Vec3 v)
{
    return btVector3(v.x, v.y, v.z);
}
inline Vec3 fromBullet(const btVector3& v)
{
    return {float(v.x()), float(v.y()), float(v.z())};
}
inline btQuaternion toBullet(const Quat& q)
{
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Quat fromBullet(const btQuaternion& q)
{
    return {float(q.x()), float(q.y()), float(q.z()), float(q.w())};
}
inline btTransform toBullet(const Transform& t)
{
    return btTransform(toBullet(t.rotation), toBullet(t.translation));
}
inline Transform fromBullet(const btTransform& t)
{
    return {fromBullet(t.getRotation()), fromBullet(t.getOrigin())};
}
inline Vec3 xyz(Vec4 v)
{
    return {v.x, v.y, v.z};
}
inline Vec4 withW(Vec3 v, float w)
{
    return {v.x, v.y, v.z, w};
}

// Bullet asks before it pairs two broad-phase entries: phantoms keep their own overlaps, two
// unmoving bodies never meet, and the rest go by the world's group filter.
struct OverlapFilter : btOverlapFilterCallback {
    explicit OverlapFilter(const World& world) : world(world) {}
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;
    const World& world;
};

// Bullet's world, dropping the contact points that collision listeners rejected once the narrow
// phase has found them and before they join islands or reach the solver.
struct SteppedWorld : btDiscreteDynamicsWorld {
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

protected:
    void calculateSimulationIslands() override;
};

struct WorldBackend {
    explicit WorldBackend(const World& owner);

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    SteppedWorld world;
    OverlapFilter filter;
};

struct Bridge {
    static btConvexShape* shape(const Shape& shape) { return shape.shape; }
    static btCollisionObject* object(const Collidable& collidable) { return collidable.object; }
    static Collidable* collidable(const void* clientObject)
    {
        const auto* object = static_cast<const btCollisionObject*>(clientObject);
        return object ? static_cast<Collidable*>(object->getUserPointer()) : nullptr;
    }
    static WorldBackend& backend(const World& world) { return *world.backend; }
    static btRigidBody* body(const RigidBody& body) { return body.body; }
    static btTypedConstraint* joint(const Constraint& constraint) { return constraint.joint; }
};

// Brings a body's broad-phase box to where the body now is, as the backend's own update does.
void updateBroadPhaseBox(WorldBackend& backend, btRigidBody& body);

// Closest points of two convex shapes at their placements (GJK, and EPA when they penetrate):
// the point on b, the normal from b towards a and the signed distance. False when degenerate.
bool convexClosestPoints(const Shape& a, const btTransform& placementA, const Shape& b,
                         const btTransform& placementB, ContactPoint& out);

} // namespace phys
