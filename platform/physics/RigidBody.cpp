/*
 * Wraps a Bullet rigid body so that callers place it by its own origin while Bullet works from the
 * centre of mass. Construction and changes of shape, centre of mass or motion type store the new
 * value first, then run applyMotion, which derives Bullet's mass, inertia and flags from the
 * stored fields and ends in applyQuality. For a body in a world, such a change also has its
 * collision filtering updated. Listeners are raw pointers that the body does not own, so they must
 * be detached before they die.
 */
#include "platform/physics/RigidBody.h"

#include "platform/physics/Bridge.h"

#include <algorithm>

namespace phys {

namespace {

// Our damping is a decay rate per second; the backend's is the fraction lost per second.
float backendDamping(float rate)
{
    // Bullet scales velocity by (1 - damping)^dt, so this value gives exactly e^(-rate * dt): a
    // rate of 0.05 becomes about 0.0488. Zero and negative rates mean no damping.
    return rate > 0 ? 1.0f - std::exp(-rate) : 0.0f;
}

// For a box this is the smallest half extent, not the full thickness; other kinds answer with
// their radius.
float thinnestSize(const Shape& shape)
{
    const Vec3 e = shape.halfExtents();
    return shape.kind() == SHAPE_BOX ? std::min({e.x, e.y, e.z}) : shape.radius();
}

} // namespace

void EntityListener::entityShapeSet(RigidBody& body)
{
    if (!body.world())
        return;
    entityRemoved(body);
    entityAdded(body);
}

RigidBody* RigidBody::create(const RigidBodyInfo& info)
{
    if (!info.shape || !isValidMotionType(info.motionType))
        return nullptr;
    return new RigidBody(info);
}

// The order matters: the centre of mass must be known before the placement is set, and applyMotion
// clears the velocities of a fixed body, so velocities come last and only for bodies that move.
RigidBody::RigidBody(const RigidBodyInfo& info) : Collidable(COLLIDABLE_RIGID_BODY, info.shape)
{
    btRigidBody::btRigidBodyConstructionInfo construction(0, nullptr, Bridge::shape(*info.shape));
    body = new btRigidBody(construction);
    // Cast to the base first, because a void pointer has to be read back as the same type it was
    // stored from.
    body->setUserPointer(static_cast<Collidable*>(this));
    object = body;
    filterInfo = info.collisionFilterInfo;
    bodyMass = info.mass > 0 ? info.mass : 0.0f;
    motion = MotionType(info.motionType);
    dynamicMotion = isDynamicMotionType(motion) ? motion : MOTION_INVALID;
    quality = info.qualityType;
    massCenter = info.centerOfMass;
    rebuildCenterOfMass();
    setTransform({info.rotation, info.position});
    applyMotion();
    setLinearDamping(info.linearDamping);
    setAngularDamping(info.angularDamping);
    setFriction(info.friction);
    setRestitution(info.restitution);
    maxLinear = info.maxLinearVelocity;
    maxAngular = info.maxAngularVelocity;
    if (isDynamicMotionType(motion) || motion == MOTION_KEYFRAMED) {
        body->setLinearVelocity(toBullet(info.linearVelocity));
        body->setAngularVelocity(toBullet(info.angularVelocity));
    }
}

// Listeners are told while the Bullet body still exists, so they can still query it. The loop runs
// over a copy because a listener may detach itself during the call. The compound goes after the
// body that points at it.
RigidBody::~RigidBody()
{
    const std::vector<EntityListener*> told = lifeListeners;
    for (EntityListener* listener : told)
        listener->entityDeleted(*this);
    delete body;
    delete offsetShape;
}

RigidBody* RigidBody::clone() const
{
    RigidBodyInfo info;
    getInfo(info);
    RigidBody* copy = new RigidBody(info);
    // The construction record holds only the current motion, so a keyframed copy would otherwise
    // forget which dynamic motion it can return to.
    copy->dynamicMotion = dynamicMotion;
    copy->objectName = objectName;
    copy->propertyList = propertyList;
    copy->processDelay = processDelay;
    return copy;
}

void RigidBody::getInfo(RigidBodyInfo& out) const
{
    const Transform placement = transform();
    // No reference is added for the caller; the pointer is good only as long as something else
    // holds the shape.
    out.shape = collisionShape;
    out.position = placement.translation;
    out.rotation = placement.rotation;
    out.linearVelocity = linearVelocity();
    out.angularVelocity = angularVelocity();
    out.centerOfMass = massCenter;
    // The raw mass, so that 0 for "none given" survives a round trip through the record.
    out.mass = bodyMass;
    out.linearDamping = dampingLinear;
    out.angularDamping = dampingAngular;
    out.friction = friction();
    out.restitution = restitution();
    out.maxLinearVelocity = maxLinear;
    out.maxAngularVelocity = maxAngular;
    out.motionType = motion;
    out.qualityType = quality;
    out.collisionFilterInfo = filterInfo;
}

void RigidBody::setTransform(const Transform& placement)
{
    // Bullet's origin is the centre of mass, so the rotated local centre is added: with no
    // rotation, position (5, 0, 0) and centre (0, 0, 1) give (5, 0, 1).
    btTransform backendPlacement = toBullet(placement);
    backendPlacement.setOrigin(backendPlacement.getOrigin() +
                               backendPlacement.getBasis() * toBullet(massCenter));
    body->setWorldTransform(backendPlacement);
    // Keeps Bullet from interpolating from the old placement after a jump.
    body->setInterpolationWorldTransform(backendPlacement);
    if (inWorld)
        updateBroadPhaseBox(Bridge::backend(*inWorld), *body);
}

void RigidBody::setCenterOfMassLocal(Vec3 center)
{
    if (center == massCenter)
        return;
    // Read before the centre changes and put back afterwards, so the body stays where it is and
    // only Bullet's origin moves.
    const Transform placement = transform();
    massCenter = center;
    rebuildCenterOfMass();
    setTransform(placement);
    applyMotion();
    if (inWorld)
        inWorld->updateCollisionFilter(*this);
}

void RigidBody::setShape(Shape* shape)
{
    if (!shape || shape == collisionShape)
        return;
    // The new shape is held first, and the old one is released only after Bullet has been switched
    // away from it; the other order could leave Bullet with a freed shape.
    shape->addReference();
    Shape* old = collisionShape;
    collisionShape = shape;
    rebuildCenterOfMass();
    applyMotion();
    if (inWorld) {
        updateBroadPhaseBox(Bridge::backend(*inWorld), *body);
        inWorld->updateCollisionFilter(*this);
    }
    old->removeReference();
    const std::vector<EntityListener*> told = lifeListeners;
    for (EntityListener* listener : told)
        listener->entityShapeSet(*this);
}

// Bullet has no separate centre of mass offset, so the shape is shifted the opposite way inside a
// compound: a centre of (0, 0, 1) puts the child at (0, 0, -1). Must run after either the shape or
// the centre changes.
void RigidBody::rebuildCenterOfMass()
{
    originOffset = massCenter;
    if (massCenter == Vec3{}) {
        // The plain shape is set before the compound is deleted, so the body never points at freed
        // memory.
        body->setCollisionShape(Bridge::shape(*collisionShape));
        delete offsetShape;
        offsetShape = nullptr;
        return;
    }
    if (!offsetShape)
        offsetShape = new btCompoundShape(false, 1);
    while (offsetShape->getNumChildShapes() > 0)
        offsetShape->removeChildShapeByIndex(0);
    offsetShape->addChildShape(btTransform(btQuaternion::getIdentity(), -toBullet(massCenter)),
                               Bridge::shape(*collisionShape));
    body->setCollisionShape(offsetShape);
}

Vec3 RigidBody::centerOfMassWorld() const
{
    return fromBullet(body->getCenterOfMassPosition());
}

Vec3 RigidBody::linearVelocity() const
{
    return fromBullet(body->getLinearVelocity());
}

Vec3 RigidBody::angularVelocity() const
{
    return fromBullet(body->getAngularVelocity());
}

void RigidBody::setLinearVelocity(Vec3 velocity)
{
    if (motion != MOTION_FIXED)
        body->setLinearVelocity(toBullet(velocity));
}

void RigidBody::setAngularVelocity(Vec3 velocity)
{
    if (motion != MOTION_FIXED)
        body->setAngularVelocity(toBullet(velocity));
}

Vec3 RigidBody::pointVelocity(Vec3 worldPoint) const
{
    // Bullet expects the offset from the centre of mass in world axes. Spinning at (0, 0, 2)
    // rad/s, a point 3 m along x from the centre gains (0, 6, 0) m/s.
    return fromBullet(body->getVelocityInLocalPoint(toBullet(worldPoint) - body->getCenterOfMassPosition()));
}

void RigidBody::applyLinearImpulse(Vec3 impulse)
{
    if (!isDynamicMotionType(motion))
        return;
    // Woken first, since a sleeping body would not be moved by the new velocity.
    body->activate(true);
    body->applyCentralImpulse(toBullet(impulse));
}

void RigidBody::applyPointImpulse(Vec3 impulse, Vec3 worldPoint)
{
    if (!isDynamicMotionType(motion))
        return;
    body->activate(true);
    body->applyImpulse(toBullet(impulse), toBullet(worldPoint) - body->getCenterOfMassPosition());
}

void RigidBody::activate()
{
    body->activate(true);
}

bool RigidBody::isActive() const
{
    return body->isActive();
}

void RigidBody::setMotionType(MotionType type)
{
    if (type == motion || !isValidMotionType(type))
        return;
    // Remembered only for dynamic types, so passing through fixed or keyframed keeps the last
    // dynamic one.
    if (isDynamicMotionType(type))
        dynamicMotion = type;
    motion = type;
    applyMotion();
    activate();
    if (inWorld)
        inWorld->updateCollisionFilter(*this);
}

void RigidBody::applyMotion()
{
    // Only the static and keyframed bits are recomputed; others, such as the contact report flag,
    // must survive.
    int flags = body->getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (isDynamicMotionType(motion)) {
        const float moving = dynamicMass();
        body->setMassProps(moving, toBullet(collisionShape->inertia(moving)));
        // Set after setMassProps, which itself changes the static flag according to whether the
        // mass is zero.
        body->setCollisionFlags(flags);
        // Bullet's ordinary state setter refuses to leave DISABLE_DEACTIVATION, so the state is
        // forced; otherwise a formerly keyframed body could never sleep.
        if (body->getActivationState() == DISABLE_DEACTIVATION)
            body->forceActivationState(ACTIVE_TAG);
    } else {
        body->setMassProps(0, btVector3(0, 0, 0));
        if (motion == MOTION_FIXED) {
            flags |= btCollisionObject::CF_STATIC_OBJECT;
            body->setLinearVelocity(btVector3(0, 0, 0));
            body->setAngularVelocity(btVector3(0, 0, 0));
            if (body->getActivationState() == DISABLE_DEACTIVATION)
                body->forceActivationState(ACTIVE_TAG);
        } else {
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
            // A keyframed body is moved by its velocities and must not fall asleep between
            // updates.
            body->forceActivationState(DISABLE_DEACTIVATION);
        }
        body->setCollisionFlags(flags);
    }
    // The world-space inertia is cached, so it has to be refreshed from the new local values.
    body->updateInertiaTensor();
    applyQuality();
}

void RigidBody::setQualityType(std::int32_t type)
{
    quality = type;
    applyQuality();
}

void RigidBody::applyQuality()
{
    // Outside a world this is false, so the setting depends on membership as well as on quality
    // and motion.
    const bool continuous =
        quality == QUALITY_CONTINUOUS && isDynamicMotionType(motion) && inWorld && inWorld->continuous();
    const float size = thinnestSize(*collisionShape);
    // Zero turns continuous detection off. A box with half extents 0.5, 0.2 and 1 gets a threshold
    // of 0.2 and a swept radius of 0.18, which stays inside the box.
    body->setCcdMotionThreshold(continuous ? size : 0.0f);
    body->setCcdSweptSphereRadius(continuous ? size * 0.9f : 0.0f);
}

float RigidBody::inverseMass() const
{
    return isDynamicMotionType(motion) ? 1.0f / bodyMass : 0.0f;
}

void RigidBody::setMass(float mass)
{
    // Written as a negation so that NaN is rejected too. On a fixed or keyframed body the mass is
    // only stored, and takes effect once it becomes dynamic.
    if (!(mass > 0) || !std::isfinite(mass))
        return;
    bodyMass = mass;
    if (isDynamicMotionType(motion))
        applyMotion();
}

void RigidBody::setLinearDamping(float damping)
{
    dampingLinear = damping;
    // Bullet takes both dampings in one call, so the other is passed again from its stored rate.
    body->setDamping(backendDamping(dampingLinear), backendDamping(dampingAngular));
}

void RigidBody::setAngularDamping(float damping)
{
    dampingAngular = damping;
    body->setDamping(backendDamping(dampingLinear), backendDamping(dampingAngular));
}

float RigidBody::friction() const
{
    return float(body->getFriction());
}

float RigidBody::restitution() const
{
    return float(body->getRestitution());
}

void RigidBody::setFriction(float value)
{
    body->setFriction(value);
}

void RigidBody::setRestitution(float value)
{
    body->setRestitution(value);
}

void RigidBody::addCollisionListener(CollisionListener* listener)
{
    // A listener is kept once however often it is added, so a single removal detaches it.
    if (listener && !hasCollisionListener(listener))
        contactListeners.push_back(listener);
    updateContactReports();
}

void RigidBody::removeCollisionListener(CollisionListener* listener)
{
    contactListeners.erase(std::remove(contactListeners.begin(), contactListeners.end(), listener),
                           contactListeners.end());
    updateContactReports();
}

void RigidBody::updateContactReports()
{
    // The backend reports the contact points of flagged bodies as it finds them.
    const int flag = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    body->setCollisionFlags(contactListeners.empty() ? body->getCollisionFlags() & ~flag
                                                     : body->getCollisionFlags() | flag);
}

bool RigidBody::hasCollisionListener(const CollisionListener* listener) const
{
    return std::find(contactListeners.begin(), contactListeners.end(), listener) != contactListeners.end();
}

void RigidBody::addEntityListener(EntityListener* listener)
{
    if (listener && std::find(lifeListeners.begin(), lifeListeners.end(), listener) == lifeListeners.end())
        lifeListeners.push_back(listener);
}

void RigidBody::removeEntityListener(EntityListener* listener)
{
    lifeListeners.erase(std::remove(lifeListeners.begin(), lifeListeners.end(), listener),
                        lifeListeners.end());
}

void applyHardKeyframe(RigidBody& body, Vec3 targetPosition, Quat targetRotation, float invDeltaTime)
{
    // Velocities act at the centre of mass, so the target is converted to where that centre must
    // end up. At invDeltaTime 60, a gap of 0.1 m gives 6 m/s.
    const Vec3 targetCenter = targetPosition + rotate(targetRotation, body.centerOfMassLocal());
    body.setLinearVelocity((targetCenter - body.centerOfMassWorld()) * invDeltaTime);
    Quat delta = multiply(targetRotation, conjugate(body.rotation()));
    // A quaternion and its negative are the same rotation; a non-negative w picks the shorter way,
    // so 270 degrees one way becomes 90 the other.
    if (delta.w < 0)
        delta = {-delta.x, -delta.y, -delta.z, -delta.w};
    const Vec3 axis{delta.x, delta.y, delta.z};
    const float sine = length(axis);
    // A quarter turn has sine and w of 0.707, giving 1.571 rad, or about 94.2 rad/s at
    // invDeltaTime 60.
    const float angle = 2.0f * std::atan2(sine, delta.w);
    // Dividing by the sine normalizes the axis; near zero there is no usable axis, so the spin is
    // set to zero.
    body.setAngularVelocity(sine > 1e-9f ? axis * (angle / sine * invDeltaTime) : Vec3{});
    body.activate();
}

} // namespace phys
