// Volume triggers: a trigger's box, capsule or sphere as a phantom in the physics world that only
// player characters may overlap. Each poll tells the owning trigger whether some character
// penetrates the volume, and once when it has become empty.
#pragma once

#include "core/Matrix.h"
#include "platform/physics/Phantom.h"

class PhantomVolume;
class PhysicsCharacter;
class PhysicsWorld;

// What the trigger that owns a volume answers to its polls.
class PhantomVolumeUser {
public:
    virtual ~PhantomVolumeUser() = default;
    virtual void volumeOccupied(PhantomVolume& volume, PhysicsCharacter* character) = 0; // null: no character
    virtual void volumeEmptied(PhantomVolume& volume) = 0;
};

enum TriggerShapeKind : s32 {
    TRIGGER_SHAPE_NONE = 0,
    TRIGGER_SHAPE_BOX = 1,
    TRIGGER_SHAPE_CAPSULE = 2,
    TRIGGER_SHAPE_SPHERE = 3,
};

// Rows 0 to 2 of the matrix are the shape's axes scaled by its size, row 3 its position.
struct TriggerShapeDescription {
    s32 kind;
    const Matrix44* matrix;
    PhantomVolumeUser* user;
};

// The trigger objects' shape: the description, and the geometric answers that need no physics.
class TriggerShape {
public:
    TriggerShape();
    virtual ~TriggerShape() = default;
    TriggerShape(const TriggerShape&) = delete;
    TriggerShape& operator=(const TriggerShape&) = delete;

    virtual bool build(const TriggerShapeDescription& description); // stores it; true
    virtual bool hasPhysics() const { return false; }
    virtual void poll(f32 dt) { (void)dt; }
    // Whether the point lies in the shape: the box spans half of each axis length, the capsule's
    // and sphere's radius is the whole length of its axis.
    virtual bool containsPoint(const Vec3& point) const;
    virtual Vec3 getPosition() const { return matrix.row(3); }

    s32 kind;
    Matrix44 matrix;
    PhantomVolumeUser* user; // not owned: the trigger that owns this shape
};

class PhantomVolume : public TriggerShape {
public:
    explicit PhantomVolume(PhysicsWorld* world = nullptr); // null: the game's world
    ~PhantomVolume() override;

    // The phantom for the description, in the world; false without one (an unknown kind, or an
    // axis of length zero). A phantom built earlier leaves the world first.
    bool build(const TriggerShapeDescription& description) override;
    // Tells the user of the player character inside (the same one while it stays), at every poll
    // while there is one, and once when the volume has become empty.
    void poll(f32 dt) override;

    phys::Phantom* phantom = nullptr; // one reference held
    bool occupied = false;

private:
    void dropPhantom();
    const phys::Collidable* penetratingCharacter() const;

    const phys::Collidable* reported = nullptr; // the character the last poll reported, if any

    PhysicsWorld* physicsWorld; // not owned
};

// The trigger overlap filter (entry 0 of the physics listener table): only phantoms of animated
// characters whose owners occupy a player slot may overlap a volume.
class TriggerOverlapFilter : public phys::PhantomOverlapListener {
public:
    phys::OverlapAnswer collidableAdded(const phys::Phantom& phantom, const phys::Collidable& other) override;
};
