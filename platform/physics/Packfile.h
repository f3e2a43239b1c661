// Physics packfiles: our binary layout for the physics systems of levels, world objects, node
// graphs and ragdolls (the content of "hkx " resources), and its loader. The loader checks every
// offset, count, index and number against the packfile's bytes before it uses them and builds the
// first system; the bytes are only read, except for the user-tag word, which the game uses as the
// cache of the loaded system.
//
// Layout. Little-endian; every offset counts from the packfile's first byte and is a multiple of 4.
//
//   PackfileHeader, 64 bytes:
//     0x00 magic "bphy"              0x04 version 1
//     0x08 userTag, 0 as stored      0x0C reserved
//     0x10 size of the packfile      0x14 size of the string area
//     0x18 systems    0x1C shapes    0x20 bodies    0x24 strings   (the four contents words)
//     0x28 constraints               0x2C phantoms  0x30 properties
//     0x34..0x3F reserved
//   The four contents words locate the system, shape and body tables and the string area; -1 in any
//   of them means the packfile holds no contents. The other three tables are optional (-1: none).
//
//   A table is a TableHeader {count, recordSize} followed by count records of recordSize bytes;
//   recordSize must equal the size of the record the loader knows.
//
//   SystemRecord (32):     name, firstBody, bodyCount, firstConstraint, constraintCount,
//                          firstPhantom, phantomCount, flags (bit 0: active)
//   ShapeRecord (32):      kind (1 box, 2 capsule, 3 sphere), radius (the convex radius of a box),
//                          a[3] (box half extents; capsule vertex A), b[3] (capsule vertex B)
//   BodyRecord (120):      name, shape, motion type, quality type, position[3], rotation[4]
//                          (x, y, z, w), linear velocity[3], angular velocity[3], centre of
//                          mass[3], mass, linear damping, angular damping, friction, restitution,
//                          max linear velocity, max angular velocity, collision filter word,
//                          firstProperty, propertyCount
//   ConstraintRecord (80): kind (1 ball and socket, 2 hinge, 3 ragdoll), body A, body B (indices
//                          within the system), reserved, pivotA[3], pivotB[3], axisA[3],
//                          axisB[3], limits[4]
//   PhantomRecord (48):    name, shape, collision filter word, firstProperty, propertyCount,
//                          position[3], rotation[4]
//   PropertyRecord (16):   key, reserved, value low word, value high word
//
//   A name is an offset into the string area to a terminated string, or 0xFFFFFFFF for none.
//   Body, constraint and phantom ranges of a system must lie within their tables; a body's
//   properties within the property table.
#pragma once

#include "platform/physics/PhysicsSystem.h"

#include <cstddef>
#include <cstdint>

namespace phys {

constexpr std::uint32_t kPackfileMagic = 0x79687062; // "bphy" in memory order
constexpr std::uint32_t kPackfileVersion = 1;
constexpr std::uint32_t kNoName = 0xFFFFFFFFu;
constexpr std::int32_t kNoTable = -1;

struct PackfileHeader {
    std::uint32_t magic;
    std::uint32_t version;
    std::uint32_t userTag;
    std::uint32_t reserved0;
    std::uint32_t size;
    std::uint32_t stringsSize;
    std::int32_t systemsOffset;
    std::int32_t shapesOffset;
    std::int32_t bodiesOffset;
    std::int32_t stringsOffset;
    std::int32_t constraintsOffset;
    std::int32_t phantomsOffset;
    std::int32_t propertiesOffset;
    std::uint32_t reserved1[3];
};
static_assert(sizeof(PackfileHeader) == 64);

struct TableHeader {
    std::uint32_t count;
    std::uint32_t recordSize;
};
static_assert(sizeof(TableHeader) == 8);

struct SystemRecord {
    std::uint32_t name;
    std::uint32_t firstBody;
    std::uint32_t bodyCount;
    std::uint32_t firstConstraint;
    std::uint32_t constraintCount;
    std::uint32_t firstPhantom;
    std::uint32_t phantomCount;
    std::uint32_t flags;
};
static_assert(sizeof(SystemRecord) == 32);

struct ShapeRecord {
    std::uint32_t kind;
    float radius;
    float a[3];
    float b[3];
};
static_assert(sizeof(ShapeRecord) == 32);

struct BodyRecord {
    std::uint32_t name;
    std::uint32_t shape;
    std::uint32_t motionType;
    std::int32_t qualityType;
    float position[3];
    float rotation[4];
    float linearVelocity[3];
    float angularVelocity[3];
    float centerOfMass[3];
    float mass;
    float linearDamping;
    float angularDamping;
    float friction;
    float restitution;
    float maxLinearVelocity;
    float maxAngularVelocity;
    std::uint32_t collisionFilterInfo;
    std::uint32_t firstProperty;
    std::uint32_t propertyCount;
};
static_assert(sizeof(BodyRecord) == 120);

struct ConstraintRecord {
    std::uint32_t kind;
    std::uint32_t bodyA;
    std::uint32_t bodyB;
    std::uint32_t reserved;
    float pivotA[3];
    float pivotB[3];
    float axisA[3];
    float axisB[3];
    float limits[4];
};
static_assert(sizeof(ConstraintRecord) == 80);

struct PhantomRecord {
    std::uint32_t name;
    std::uint32_t shape;
    std::uint32_t collisionFilterInfo;
    std::uint32_t firstProperty;
    std::uint32_t propertyCount;
    float position[3];
    float rotation[4];
};
static_assert(sizeof(PhantomRecord) == 48);

struct PropertyRecord {
    std::uint32_t key;
    std::uint32_t reserved;
    std::uint32_t valueLow;
    std::uint32_t valueHigh;
};
static_assert(sizeof(PropertyRecord) == 16);

enum PackfileStatus {
    PACKFILE_LOADED,
    PACKFILE_NO_CONTENTS, // a contents word is -1
    PACKFILE_NO_SYSTEM,   // the system table is empty
    PACKFILE_MALFORMED,   // see problem
};

struct PackfileLoad {
    PackfileStatus status = PACKFILE_MALFORMED;
    PhysicsSystem* system = nullptr; // the first system, with the caller's reference; else null
    char problem[128] = {};          // what was wrong, for PACKFILE_MALFORMED
};

// size: the bytes available at data. Reads only.
PackfileLoad loadPackfile(const void* data, std::size_t size);

} // namespace phys
