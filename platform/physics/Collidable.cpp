/*
 * Ties a collidable to its counted shape and its Bullet object, and runs closest-point and ray
 * queries on Bullet's narrow phase. Placements read from the Bullet object are shifted back by
 * originOffset, while both queries hand Bullet's own placements to it unshifted. Query results
 * come back as world-space vectors, and an output is written only when the query answers true.
 */
#include "platform/physics/Collidable.h"

#include "platform/physics/Bridge.h"

#include <atomic>

namespace phys {

namespace {
// Pre-incremented, so the first serial number is 1; atomic, so collidables made on different
// threads get different numbers until 32 bits wrap.
std::atomic<std::uint32_t> madeCollidables{0};
} // namespace

Collidable::Collidable(CollidableType type, Shape* shape)
    : collidableType(type), serialNumber(++madeCollidables), collisionShape(shape)
{
    // The shape must not be null. This reference lasts until the destructor gives it back.
    collisionShape->addReference();
}

Collidable::~Collidable()
{
    collisionShape->removeReference();
}

RigidBody* Collidable::asRigidBody()
{
    // The cast is unchecked and trusts the type tag, so only a RigidBody may be constructed with
    // COLLIDABLE_RIGID_BODY.
    return collidableType == COLLIDABLE_RIGID_BODY ? static_cast<RigidBody*>(this) : nullptr;
}

const RigidBody* Collidable::asRigidBody() const
{
    return collidableType == COLLIDABLE_RIGID_BODY ? static_cast<const RigidBody*>(this) : nullptr;
}

Phantom* Collidable::asPhantom()
{
    return collidableType == COLLIDABLE_PHANTOM ? static_cast<Phantom*>(this) : nullptr;
}

const Phantom* Collidable::asPhantom() const
{
    return collidableType == COLLIDABLE_PHANTOM ? static_cast<const Phantom*>(this) : nullptr;
}

Transform Collidable::transform() const
{
    const btTransform& placement = object->getWorldTransform();
    Transform result = fromBullet(placement);
    // The offset is in local axes and must be rotated first. With the object at (5, 0, 0) turned
    // 90 degrees about z and an offset of (1, 0, 0), the rotated offset is (0, 1, 0) and the
    // result (5, -1, 0).
    result.translation = result.translation - rotate(result.rotation, originOffset);
    return result;
}

Vec3 Collidable::position() const
{
    return transform().translation;
}

void Collidable::setCollisionFilterInfo(std::uint32_t info)
{
    // Stored first, because the world is handed the collidable and not the value. Outside a world,
    // storing is all that happens.
    filterInfo = info;
    if (inWorld)
        inWorld->updateCollisionFilter(*this);
}

bool convexClosestPoints(const Shape& a, const btTransform& placementA, const Shape& b,
                         const btTransform& placementB, ContactPoint& out)
{
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver penetration;
    // GJK measures separated shapes; the penetration solver takes over when they overlap, giving a
    // negative distance.
    btGjkPairDetector detector(Bridge::shape(a), Bridge::shape(b), &simplex, &penetration);
    btDiscreteCollisionDetectorInterface::ClosestPointInput input;
    input.m_transformA = placementA;
    input.m_transformB = placementB;
    btPointCollector result;
    detector.getClosestPoints(input, result, nullptr);
    // A near-zero normal cannot be normalized, so it counts as no result.
    if (!result.m_hasResult || result.m_normalOnBInWorld.length2() < 1e-12f)
        return false;
    const btVector3 normal = result.m_normalOnBInWorld.normalized();
    out.position = withW(fromBullet(result.m_pointInWorld), 0);
    out.separatingNormal = withW(fromBullet(normal), float(result.m_distance));
    return true;
}

namespace {

// Keeps the one hit nearer than what the output already holds.
struct NearerRayHit : btCollisionWorld::RayResultCallback {
    explicit NearerRayHit(float limit) { m_closestHitFraction = limit; }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
    {
        if (result.m_hitFraction >= m_closestHitFraction)
            return m_closestHitFraction;
        m_closestHitFraction = result.m_hitFraction;
        m_collisionObject = result.m_collisionObject;
        normal = normalInWorldSpace
                     ? result.m_hitNormalLocal
                     : m_collisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        return m_closestHitFraction;
    }
    btVector3 normal{0, 0, 0};
};

} // namespace

bool castRayAgainst(const Collidable& collidable, Vec3 from, Vec3 to, RayCastOutput& output)
{
    if (from == to)
        return false;
    // Starting from the caller's fraction lets one output serve many collidables: with 0.4 held, a
    // hit at 0.6 or exactly 0.4 is refused.
    NearerRayHit hit(output.hitFraction);
    const btTransform start(btQuaternion::getIdentity(), toBullet(from));
    const btTransform end(btQuaternion::getIdentity(), toBullet(to));
    btCollisionWorld::rayTestSingle(start, end, Bridge::object(collidable),
                                    Bridge::object(collidable)->getCollisionShape(),
                                    Bridge::object(collidable)->getWorldTransform(), hit);
    // Tests whether an object was recorded, so the starting fraction alone never passes for a hit.
    if (!hit.hasHit())
        return false;
    output.hitFraction = float(hit.m_closestHitFraction);
    output.normal = normalized(fromBullet(hit.normal));
    output.rootCollidable = &collidable;
    return true;
}

} // namespace phys
