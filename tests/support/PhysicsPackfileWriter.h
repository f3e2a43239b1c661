// Builds physics packfiles in memory for tests, in the layout platform/physics/Packfile.h
// documents: tables of records filled by the helpers below, written in one block.
#pragma once

#include "platform/physics/Packfile.h"

#include <string>
#include <vector>

struct PackfileSpec {
    std::vector<phys::SystemRecord> systems;
    std::vector<phys::ShapeRecord> shapes;
    std::vector<phys::BodyRecord> bodies;
    std::vector<phys::ConstraintRecord> constraints;
    std::vector<phys::PhantomRecord> phantoms;
    std::vector<phys::PropertyRecord> properties;
    std::string strings;

    std::uint32_t addString(const char* text); // its offset in the string area
    std::uint32_t addBox(float hx, float hy, float hz);
    std::uint32_t addSphere(float radius);
    std::uint32_t addCapsule(float z, float radius); // from (0, 0, +z) to (0, 0, -z)
    // A body at (x, y, z), unrotated; returns its index in the body table.
    std::uint32_t addBody(const char* name, std::uint32_t shape, std::uint32_t motion, float x, float y,
                          float z, float mass = 1.0f);
    void addProperty(std::uint32_t body, std::uint32_t key, std::uint64_t value); // to the body just added
    std::uint32_t addConstraint(std::uint32_t kind, std::uint32_t bodyA, std::uint32_t bodyB);
    // One system over every body, constraint and phantom added so far.
    void addSystemOfAll(const char* name);
};

// The packfile's bytes. Empty constraint, phantom and property tables are written as -1 (none).
std::vector<unsigned char> writePackfile(const PackfileSpec& spec);

// The "hkx " resource record: {u32 size, s32 offset from the offset field} followed by the packfile.
std::vector<unsigned char> writePackfileResource(const PackfileSpec& spec);
