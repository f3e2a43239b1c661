// Rigid bodies: a shape with mass, placement, velocities and a motion type, built from a
// construction record that the body can also give back (the state a snapshot keeps). Bodies made
// fixed or keyframed keep the dynamic motion they had, so they can be made dynamic again.
#pragma once

#include "platform/physics/Collectors.h"
#include "platform/physics/Collidable.h"

class btRigidBody;
class btCompoundShape;

namespace phys {

class RigidBody;

// Motion types, by the numbers resource data and game code use.
enum MotionType : std::int32_t {
    MOTION_INVALID = 0,
    MOTION_DYNAMIC = 1,
    MOTION_SPHERE_INERTIA = 2,
    MOTION_BOX_INERTIA = 4,
    MOTION_KEYFRAMED = 6, // moved by its velocities, unmoved by contacts
    MOTION_FIXED = 7,
    MOTION_THIN_BOX_INERTIA = 8,
};

inline bool isValidMotionType(std::int32_t type)
{
    switch (type) {
    case MOTION_DYNAMIC:
    case MOTION_SPHERE_INERTIA:
    case MOTION_BOX_INERTIA:
    case MOTION_KEYFRAMED:
    case MOTION_FIXED:
    case MOTION_THIN_BOX_INERTIA:
        return true;
    default:
        return false;
    }
}
// Every valid type but keyframed and fixed.
inline bool isDynamicMotionType(std::int32_t type)
{
    return isValidMotionType(type) && type != MOTION_KEYFRAMED && type != MOTION_FIXED;
}

// Collidable quality: QUALITY_CONTINUOUS asks for continuous collision detection of a fast
// dynamic body, honoured in worlds created with continuous simulation. Any other value is
// ordinary discrete collision.
enum QualityType : std::int32_t {
    QUALITY_DEFAULT = 0,
    QUALITY_CONTINUOUS = 6,
};

struct RigidBodyInfo {
    Shape* shape = nullptr; // the body takes its own reference
    Vec3 position;
    Quat rotation;
    Vec3 linearVelocity;
    Vec3 angularVelocity;
    Vec3 centerOfMass; // local
    float mass = 1.0f;
    float linearDamping = 0.0f;
    float angularDamping = 0.05f;
    float friction = 0.5f;
    float restitution = 0.4f;
    float maxLinearVelocity = 200.0f;  // m/s
    float maxAngularVelocity = 200.0f; // rad/s
    std::int32_t motionType = MOTION_DYNAMIC;
    std::int32_t qualityType = QUALITY_DEFAULT;
    std::uint32_t collisionFilterInfo = 0;
};

enum ContactPointStatus : std::int32_t {
    CONTACT_POINT_ACCEPT = 0,
    CONTACT_POINT_REJECT = 1,
};

// A contact between two bodies as the step reports it.
struct ContactPointEvent {
    RigidBody* bodyA;
    RigidBody* bodyB;
    ContactPoint point; // separatingNormal points from B towards A; its w the signed distance
    std::int32_t status = CONTACT_POINT_ACCEPT; // a listener of a new point may reject it
};

// Told of the contacts of the bodies it is attached to. Every new contact point is added and,
// unless a listener rejected it, confirmed as the step finds it, before the solver, so the bodies
// still move as they met. A rejected point is dropped before the solver; while the bodies still
// touch the next step finds it again, as a new point. After the step each touching pair is
// processed every (delay + 1)th step (RigidBody::setProcessContactCallbackDelay), and removed
// once when the two stop touching.
// Listeners must not add bodies to or remove them from the world while they are told.
class CollisionListener {
public:
    virtual ~CollisionListener() = default;
    virtual void contactPointAdded(ContactPointEvent&) {}
    virtual void contactPointConfirmed(const ContactPointEvent&) {}
    virtual void contactPointRemoved(RigidBody& bodyA, RigidBody& bodyB) = 0;
    virtual void contactProcess(RigidBody& bodyA, RigidBody& bodyB) = 0;
};

// Told when a body joins or leaves a world, gets a new shape, or is destroyed.
class EntityListener {
public:
    virtual ~EntityListener() = default;
    virtual void entityAdded(RigidBody&) {}
    virtual void entityRemoved(RigidBody&) {}
    // By default a body in a world is reported removed and then added.
    virtual void entityShapeSet(RigidBody& body);
    virtual void entityDeleted(RigidBody&) {}
};

class RigidBody : public Collidable {
public:
    // Null when the record has no shape or an invalid motion type.
    static RigidBody* create(const RigidBodyInfo& info);
    // A new body sharing this one's shape, with its state, name, filter word and properties; in
    // no world and with no listeners.
    RigidBody* clone() const;
    void getInfo(RigidBodyInfo& out) const; // the current state as a construction record

    Vec3 position() const { return Collidable::position(); }
    Quat rotation() const { return transform().rotation; }
    void setTransform(const Transform& placement);
    Vec3 centerOfMassLocal() const { return massCenter; }
    void setCenterOfMassLocal(Vec3 center);
    Vec3 centerOfMassWorld() const;
    // Takes a reference to the new shape and lets the old one go; the mass stays and the inertia
    // follows the shape. In a world its pairs are found again, and its entity listeners are told.
    // Bodies that share the old shape keep it. Null or the same shape changes nothing.
    void setShape(Shape* shape);

    Vec3 linearVelocity() const;
    Vec3 angularVelocity() const;
    void setLinearVelocity(Vec3 velocity);
    void setAngularVelocity(Vec3 velocity);
    Vec3 pointVelocity(Vec3 worldPoint) const;
    void applyLinearImpulse(Vec3 impulse);
    void applyPointImpulse(Vec3 impulse, Vec3 worldPoint);

    void activate();
    bool isActive() const;

    MotionType motionType() const { return motion; }
    // Activates the body; in a world its pairs are filtered again.
    void setMotionType(MotionType type);
    // The dynamic motion a fixed or keyframed body returns to; MOTION_INVALID when it never had one.
    MotionType storedDynamicMotion() const { return dynamicMotion; }
    std::int32_t qualityType() const { return quality; } // kept across motion changes
    void setQualityType(std::int32_t type);

    float mass() const { return bodyMass; } // as given, whatever the motion; 0: none given
    float dynamicMass() const { return bodyMass > 0 ? bodyMass : 1.0f; } // what it weighs while dynamic
    float inverseMass() const;                                           // 0 for fixed and keyframed bodies
    void setMass(float mass);                                            // positive; others are ignored
    float linearDamping() const { return dampingLinear; }
    float angularDamping() const { return dampingAngular; }
    void setLinearDamping(float damping);
    void setAngularDamping(float damping);
    float friction() const;
    float restitution() const;
    void setFriction(float value);
    void setRestitution(float value);
    float maxLinearVelocity() const { return maxLinear; }
    float maxAngularVelocity() const { return maxAngular; }
    void setMaxLinearVelocity(float value) { maxLinear = value; }
    void setMaxAngularVelocity(float value) { maxAngular = value; }

    void addCollisionListener(CollisionListener* listener);
    void removeCollisionListener(CollisionListener* listener);
    bool hasCollisionListener(const CollisionListener* listener) const;
    const std::vector<CollisionListener*>& collisionListeners() const { return contactListeners; }
    void addEntityListener(EntityListener* listener);
    void removeEntityListener(EntityListener* listener);
    const std::vector<EntityListener*>& entityListeners() const { return lifeListeners; }
    // Steps left out between two contact-process reports.
    void setProcessContactCallbackDelay(std::uint16_t delay) { processDelay = delay; }
    std::uint16_t processContactCallbackDelay() const { return processDelay; }

private:
    RigidBody(const RigidBodyInfo& info);
    ~RigidBody() override;

    friend struct Bridge;
    friend class World;

    void applyMotion(); // the backend's flags and mass for the current motion
    void updateContactReports();
    void applyQuality(); // continuous collision when asked and allowed
    void rebuildCenterOfMass();

    btRigidBody* body = nullptr;
    btCompoundShape* offsetShape = nullptr; // only while the centre of mass is off the origin
    MotionType motion = MOTION_DYNAMIC;
    MotionType dynamicMotion = MOTION_INVALID;
    std::int32_t quality = QUALITY_DEFAULT;
    float bodyMass = 0.0f;
    float dampingLinear = 0.0f;
    float dampingAngular = 0.0f;
    float maxLinear = 200.0f;
    float maxAngular = 200.0f;
    Vec3 massCenter;
    std::uint16_t processDelay = 0;
    std::vector<CollisionListener*> contactListeners; // not owned
    std::vector<EntityListener*> lifeListeners;       // not owned
};

// Sets a keyframed body's velocities so that one step of dt = 1 / invDeltaTime brings it to the
// target placement.
void applyHardKeyframe(RigidBody& body, Vec3 targetPosition, Quat targetRotation, float invDeltaTime);

} // namespace phys
