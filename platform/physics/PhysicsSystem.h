// Physics systems: the rigid bodies, constraints and phantoms of one asset, added to and removed
// from a world together, and cloned for a second user (new bodies that share the shapes).
#pragma once

#include "platform/physics/Phantom.h"
#include "platform/physics/RigidBody.h"

class btTypedConstraint;

namespace phys {

enum ConstraintKind : std::int32_t {
    CONSTRAINT_BALL_AND_SOCKET = 1, // pivots joined
    CONSTRAINT_HINGE = 2,           // about the axes; limits[0..1] the angle range (radians)
    CONSTRAINT_RAGDOLL = 3,         // twist axes; limits[0] cone, limits[1] plane, limits[2] twist
};

struct ConstraintInfo {
    std::int32_t kind = CONSTRAINT_BALL_AND_SOCKET;
    RigidBody* bodyA = nullptr; // the constraint takes a reference to each
    RigidBody* bodyB = nullptr;
    Vec3 pivotA; // in A's frame
    Vec3 pivotB; // in B's frame
    Vec3 axisA{1, 0, 0};
    Vec3 axisB{1, 0, 0};
    float limits[4] = {0, 0, 0, 0};
};

class Constraint : public Referenced {
public:
    // Null without two distinct bodies or with an unknown kind.
    static Constraint* create(const ConstraintInfo& info);
    const ConstraintInfo& info() const { return constraintInfo; }
    RigidBody* bodyA() const { return constraintInfo.bodyA; }
    RigidBody* bodyB() const { return constraintInfo.bodyB; }
    // Anchors a ball-and-socket or a hinge again at a pivot in world space, a hinge about an axis
    // in world space (a ball-and-socket ignores it), each body's frame read from the transform
    // given for it; a hinge keeps its limits. False, unchanged, for a ragdoll joint or a hinge
    // with a zero axis.
    bool setInWorldSpace(const Transform& transformA, const Transform& transformB, Vec3 pivot, Vec3 axis);

private:
    explicit Constraint(const ConstraintInfo& info);
    ~Constraint() override;

    friend struct Bridge;

    ConstraintInfo constraintInfo;
    btTypedConstraint* joint = nullptr;
};

class PhysicsSystem : public Referenced {
public:
    static PhysicsSystem* create() { return new PhysicsSystem; }

    // The system takes a reference to each part.
    void addRigidBody(RigidBody* body);
    void addConstraint(Constraint* constraint);
    void addPhantom(Phantom* phantom);

    const std::vector<RigidBody*>& rigidBodies() const { return bodies; }
    const std::vector<Constraint*>& constraints() const { return joints; }
    const std::vector<Phantom*>& phantoms() const { return phantomList; }

    // New bodies with this system's state and shared shapes, constraints between the new bodies,
    // new phantoms; name and active flag copied.
    PhysicsSystem* clone() const;

    const std::string& name() const { return systemName; }
    void setName(const char* name) { systemName = name ? name : ""; }
    bool active() const { return isActive; }
    void setActive(bool value) { isActive = value; }

private:
    PhysicsSystem() = default;
    ~PhysicsSystem() override;

    std::vector<RigidBody*> bodies;
    std::vector<Constraint*> joints;
    std::vector<Phantom*> phantomList;
    std::string systemName;
    bool isActive = true;
};

} // namespace phys
