// Writes "hkx " resources: physics systems in the packfile layout that platform/physics/Packfile.h
// documents, behind the resource record {u32 size, s32 offset from the offset field}. Tests build
// packfiles with PhysicsPackfile; manifests give them as entries of type "hkx ":
//   { name = "levels/yard/physics", type = "hkx ", systems = { { name = "yard", bodies = {
//       { name = "floor", box = {30, 30, 0.5}, motion = "fixed", position = {0, 0, -0.5}, material = 2 },
//       { name = "crate", sphere = 0.5, position = {0, 0, 3}, mass = 5, friction = 0.4 },
//     }, constraints = { { kind = "hinge", bodyA = 1, bodyB = 2, axisA = {0, 0, 1}, limits = {-1, 1} } },
//     phantoms = { { name = "gate", box = {1, 1, 2}, position = {4, 0, 1} } } } } }
// Shapes: box = half extents, sphere = radius, capsule = { a = {...}, b = {...}, radius = r }.
// Motions: "dynamic" (the default), "box", "thinbox", "keyframed", "fixed". Bodies may also give
// rotation {x, y, z, w}, velocity, spin, centerOfMass, linearDamping, angularDamping, restitution,
// maxLinearVelocity, maxAngularVelocity, quality, filter (the collision filter word), material (the
// sound material, property 5) and properties {[key] = value}. Constraint kinds: "ball", "hinge",
// "ragdoll"; their bodies count from 1 within the system.
#pragma once

#include "platform/physics/Packfile.h"
#include "tools/resbuild/ResourceFileWriter.h"

#include <string>
#include <vector>

struct lua_State;

namespace resbuild {

struct PhysicsPackfile {
    std::vector<phys::SystemRecord> systems;
    std::vector<phys::ShapeRecord> shapes;
    std::vector<phys::BodyRecord> bodies;
    std::vector<phys::ConstraintRecord> constraints;
    std::vector<phys::PhantomRecord> phantoms;
    std::vector<phys::PropertyRecord> properties;
    std::string strings;

    u32 addString(const char* text); // its offset in the string area
    u32 addBox(f32 hx, f32 hy, f32 hz);
    u32 addSphere(f32 radius);
    u32 addCapsule(f32 z, f32 radius); // from (0, 0, +z) to (0, 0, -z)
    // A body at (x, y, z), unrotated, with the layer's usual material values; returns its index.
    u32 addBody(const char* name, u32 shape, u32 motion, f32 x, f32 y, f32 z, f32 mass = 1.0f);
    void addProperty(u32 body, u32 key, u64 value); // the body's properties must be added together
    u32 addConstraint(u32 kind, u32 bodyA, u32 bodyB);
    // One system over every body, constraint and phantom added since the last system.
    void addSystemOfAll(const char* name);
};

// The packfile's bytes. Empty constraint, phantom and property tables are written as -1 (none).
std::vector<u8> writePhysicsPackfile(const PhysicsPackfile& packfile);
// The resource: the record, then the packfile.
ResourceData writePhysicsResource(const PhysicsPackfile& packfile);

// One system of a manifest, the table at stack index system with its `bodies`, `constraints` and
// `phantoms` lists, added to out under name; false with a message for a bad entry.
bool readPhysicsSystem(lua_State* L, int system, const char* name, PhysicsPackfile& out, std::string& error);

// The manifest's writer of "hkx " entries.
bool writePhysicsEntry(lua_State* L, int entry, const std::string& folder, ResourceData& out,
                       std::string& error);

} // namespace resbuild
