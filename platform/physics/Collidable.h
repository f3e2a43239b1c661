// What a world holds and queries find: rigid bodies and phantoms share a shape, a placement, a
// collision filter word, a name and a property list. The filter word holds the collision layer in
// its low 5 bits and the system group in its top 16 bits (GroupFilter).
#pragma once

#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/Shape.h"

#include <string>

class btCollisionObject;

namespace phys {

class World;
class RigidBody;
class Phantom;

// Numbered as the broad phase reports them to ray-cast collectors.
enum CollidableType : std::int32_t {
    COLLIDABLE_RIGID_BODY = 1,
    COLLIDABLE_PHANTOM = 2,
};

class Collidable : public Referenced {
public:
    CollidableType type() const { return collidableType; }
    RigidBody* asRigidBody();
    const RigidBody* asRigidBody() const;
    Phantom* asPhantom();
    const Phantom* asPhantom() const;

    const Shape& shape() const { return *collisionShape; }
    Transform transform() const;
    Vec3 position() const;

    std::uint32_t collisionFilterInfo() const { return filterInfo; }
    // In a world, the object's pairs are filtered again.
    void setCollisionFilterInfo(std::uint32_t info);

    const std::string& name() const { return objectName; }
    void setName(const char* name) { objectName = name ? name : ""; }

    bool hasProperty(std::uint32_t key) const { return propertyList.hasProperty(key); }
    std::uint64_t getProperty(std::uint32_t key) const { return propertyList.getProperty(key); }
    void addProperty(std::uint32_t key, std::uint64_t value) { propertyList.addProperty(key, value); }
    void editProperty(std::uint32_t key, std::uint64_t value) { propertyList.editProperty(key, value); }
    void removeProperty(std::uint32_t key) { propertyList.removeProperty(key); }
    const PropertyList& properties() const { return propertyList; }

    World* world() const { return inWorld; } // null while in none

    // 1, 2, ... in the order collidables are made in the process: what orders bodies wherever
    // their order reaches a contact, a sound or a picture, the same on every run.
    std::uint32_t serial() const { return serialNumber; }

protected:
    Collidable(CollidableType type, Shape* shape);
    ~Collidable() override;

    friend struct Bridge;
    friend class World;

    CollidableType collidableType;
    std::uint32_t serialNumber;
    Shape* collisionShape;               // one reference held
    btCollisionObject* object = nullptr; // the backend object, made by the subclass
    World* inWorld = nullptr;            // not owned; the world holds a reference to this
    std::uint32_t filterInfo = 0;
    Vec3 originOffset; // where the backend object's origin sits in ours (a body's centre of mass)
    std::string objectName;
    PropertyList propertyList;
};

// Orders collidables by serial, for maps and sets walked where the order shows.
struct BySerial {
    bool operator()(const Collidable* a, const Collidable* b) const { return a->serial() < b->serial(); }
};

} // namespace phys
