/*
 * Writes small physics packfiles with the resource builder's writer and loads them back with
 * loadPackfile. One recipe, crateDesc, feeds all the tests: unchanged it must load with its
 * contents intact, and with a table or its systems taken out it must give the matching status. The
 * table of bad cases damages it in one way at a time, either in the recipe before writing or in
 * the bytes after, and expects a refusal that carries a reason and no system.
 */
#include "platform/physics/Packfile.h"

#include "tools/resbuild/PhysicsPackfileWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

using namespace phys;

namespace {

// A crate on a floor joined to a lever, one phantom, and a sound material on the crate.
resbuild::PhysicsPackfile crateDesc()
{
    // The bad cases address these records by index, so the order of the calls matters: shape 0 is
    // the box and 1 the sphere; body 0 is the floor, 1 the crate and 2 the unnamed one. Adding a
    // record means checking the out-of-range numbers below, such as bodyB = 3.
    resbuild::PhysicsPackfile recipe;
    const std::uint32_t floor = recipe.addBox(5, 5, 0.5f);
    const std::uint32_t ball = recipe.addSphere(0.25f);
    recipe.addBody("floor", floor, MOTION_FIXED, 0, 0, -0.5f, 0);
    const std::uint32_t crate = recipe.addBody("room|crate", ball, MOTION_DYNAMIC, 0, 0, 1, 4);
    recipe.addProperty(crate, 5, 3);
    // A null name is allowed and loads as an empty string.
    recipe.addBody(nullptr, ball, MOTION_BOX_INERTIA, 1, 0, 1, 2);
    recipe.addConstraint(CONSTRAINT_BALL_AND_SOCKET, 1, 2);
    PhantomRecord phantom{};
    phantom.name = recipe.addString("sensor");
    phantom.shape = floor;
    // The record starts zeroed, and an all-zero quaternion is no rotation; w = 1 makes it the
    // identity.
    phantom.rotation[3] = 1;
    recipe.phantoms.push_back(phantom);
    // Comes last, when the bodies, the constraint and the phantom are all there to be taken in.
    // Its name is also the last string added, which the unterminated name case needs.
    recipe.addSystemOfAll("crates");
    return recipe;
}

TEST(PhysicsPackfile, LoadsTheFirstSystemWithEverythingInIt)
{
    const std::vector<unsigned char> bytes = resbuild::writePhysicsPackfile(crateDesc());
    PackfileLoad load = loadPackfile(bytes.data(), bytes.size());
    // Has to stop the test on failure, since the system is dereferenced next.
    ASSERT_EQ(load.status, PACKFILE_LOADED) << load.problem;
    PhysicsSystem& system = *load.system;
    EXPECT_EQ(system.name(), "crates");
    ASSERT_EQ(system.rigidBodies().size(), 3u);
    const RigidBody& crate = *system.rigidBodies()[1];
    EXPECT_EQ(crate.name(), "room|crate");
    EXPECT_EQ(crate.getProperty(5), 3u);
    // Exact comparison is fine here: 4 and 1 are held exactly in a float, so the file should give
    // them back unchanged.
    EXPECT_EQ(crate.mass(), 4.0f);
    EXPECT_EQ(crate.position().z, 1.0f);
    EXPECT_EQ(crate.shape().kind(), SHAPE_SPHERE);
    EXPECT_EQ(system.rigidBodies()[0]->motionType(), MOTION_FIXED);
    EXPECT_EQ(system.rigidBodies()[2]->name(), "");
    ASSERT_EQ(system.constraints().size(), 1u);
    EXPECT_EQ(system.constraints()[0]->bodyA(), system.rigidBodies()[1]);
    ASSERT_EQ(system.phantoms().size(), 1u);
    EXPECT_EQ(system.phantoms()[0]->name(), "sensor");
    // The loaded system comes with a reference that the caller drops, after the last look at its
    // bodies.
    system.removeReference();
}

TEST(PhysicsPackfile, MissingContentsAndEmptySystemTablesAreNoSystem)
{
    std::vector<unsigned char> bytes = resbuild::writePhysicsPackfile(crateDesc());
    const std::int32_t none = kNoTable;
    // Marks the body table as absent rather than giving it a bad place, so the answer is
    // PACKFILE_NO_CONTENTS and not PACKFILE_MALFORMED.
    std::memcpy(bytes.data() + offsetof(PackfileHeader, bodiesOffset), &none, 4);
    EXPECT_EQ(loadPackfile(bytes.data(), bytes.size()).status, PACKFILE_NO_CONTENTS);

    resbuild::PhysicsPackfile empty = crateDesc();
    // The bodies and shapes stay in the file; only the list of systems is empty, which has a
    // status of its own.
    empty.systems.clear();
    const std::vector<unsigned char> noSystem = resbuild::writePhysicsPackfile(empty);
    const PackfileLoad load = loadPackfile(noSystem.data(), noSystem.size());
    EXPECT_EQ(load.status, PACKFILE_NO_SYSTEM);
    EXPECT_EQ(load.system, nullptr);
}

// One way to spoil the file. Faults in a record's values go through editDesc, so the writer lays
// them out like good ones; faults in offsets, counts and sizes that the writer works out go
// through editBytes.
struct BadCase {
    const char* name;
    std::function<void(resbuild::PhysicsPackfile&)> editDesc;   // before writing, or null
    std::function<void(std::vector<unsigned char>&)> editBytes; // after writing, or null
};

// Callers name T to fix how many bytes are written. The offset is not checked, so it must leave
// room for T inside bytes.
template <typename T> void poke(std::vector<unsigned char>& bytes, std::size_t offset, T value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// Reads back an offset the writer chose, so that a case can find a table without knowing the
// layout: the word at the body table's start is its count, and the next one its record size.
std::int32_t headerWord(const std::vector<unsigned char>& bytes, std::size_t offset)
{
    std::int32_t value;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// Several cases aim at 32-bit overflow. firstProperty 0xFFFFFFFF plus the crate's one property
// wraps to 0, and firstBody 0xFFFFFFFE plus three bodies wraps to 1, so a check on the plain sum
// would let both through. A count of 0x40000000 times a record size divisible by 4 also wraps to
// 0. Others sit just past the edge: bodyB = 3 with three bodies, shape 2 with two shapes.
const BadCase kBadCases[] = {
    {"truncated header", nullptr, [](auto& b) { b.resize(20); }},
    {"wrong magic", nullptr, [](auto& b) { poke<std::uint32_t>(b, 0, 0x12345678); }},
    {"size beyond the bytes", nullptr,
     [](auto& b) { poke<std::uint32_t>(b, 0x10, std::uint32_t(b.size() + 4)); }},
    {"body table past the end", nullptr,
     [](auto& b) { poke<std::int32_t>(b, 0x20, std::int32_t(b.size())); }},
    {"table inside the header", nullptr, [](auto& b) { poke<std::int32_t>(b, 0x1C, 16); }},
    {"unaligned table", nullptr, [](auto& b) { poke<std::int32_t>(b, 0x20, headerWord(b, 0x20) + 2); }},
    {"negative table offset", nullptr, [](auto& b) { poke<std::int32_t>(b, 0x28, -8); }},
    {"huge body count", nullptr,
     [](auto& b) { poke<std::uint32_t>(b, std::size_t(headerWord(b, 0x20)), 0x40000000u); }},
    {"record size differs", nullptr,
     [](auto& b) { poke<std::uint32_t>(b, std::size_t(headerWord(b, 0x20)) + 4, 100); }},
    {"strings past the end", nullptr, [](auto& b) { poke<std::uint32_t>(b, 0x14, 0x7FFFFFFF); }},
    {"shape index out of range", [](resbuild::PhysicsPackfile& s) { s.bodies[1].shape = 9; }, nullptr},
    {"name outside the strings", [](resbuild::PhysicsPackfile& s) { s.bodies[0].name = 5000; }, nullptr},
    {"unterminated name",
     [](resbuild::PhysicsPackfile& s) {
         // Takes away the terminator of the last string.
         s.strings.pop_back();
         s.strings.append("xyz"); // the last name now runs to the end of the area
     },
     nullptr},
    {"non-finite position", [](resbuild::PhysicsPackfile& s) { s.bodies[1].position[2] = NAN; }, nullptr},
    {"infinite damping", [](resbuild::PhysicsPackfile& s) { s.bodies[1].linearDamping = INFINITY; }, nullptr},
    {"zero rotation", [](resbuild::PhysicsPackfile& s) { s.bodies[1].rotation[3] = 0; }, nullptr},
    {"unknown motion type", [](resbuild::PhysicsPackfile& s) { s.bodies[1].motionType = 3; }, nullptr},
    {"zero-sized shape", [](resbuild::PhysicsPackfile& s) { s.shapes[1].radius = 0; }, nullptr},
    {"unknown shape kind", [](resbuild::PhysicsPackfile& s) { s.shapes[0].kind = 9; }, nullptr},
    {"constraint body out of the system", [](resbuild::PhysicsPackfile& s) { s.constraints[0].bodyB = 3; },
     nullptr},
    {"constraint joins a body to itself", [](resbuild::PhysicsPackfile& s) { s.constraints[0].bodyB = 1; },
     nullptr},
    {"constraint of unknown kind", [](resbuild::PhysicsPackfile& s) { s.constraints[0].kind = 7; }, nullptr},
    {"properties outside their table", [](resbuild::PhysicsPackfile& s) { s.bodies[1].propertyCount = 2; },
     nullptr},
    {"property range wraps", [](resbuild::PhysicsPackfile& s) { s.bodies[1].firstProperty = 0xFFFFFFFFu; },
     nullptr},
    {"system bodies outside the table", [](resbuild::PhysicsPackfile& s) { s.systems[0].bodyCount = 4; },
     nullptr},
    {"system range wraps", [](resbuild::PhysicsPackfile& s) { s.systems[0].firstBody = 0xFFFFFFFEu; },
     nullptr},
    {"phantom shape out of range", [](resbuild::PhysicsPackfile& s) { s.phantoms[0].shape = 2; }, nullptr},
    {"second system out of range",
     [](resbuild::PhysicsPackfile& s) {
         // Only the first system is loaded, and it stays valid here, so the refusal shows that the
         // later ones are checked too.
         s.systems.push_back(s.systems[0]);
         // With one phantom in the table, a range of one starting at 1 ends past it.
         s.systems[1].firstPhantom = 1;
     },
     nullptr},
};

class PhysicsPackfileBad : public testing::TestWithParam<BadCase> {};

TEST_P(PhysicsPackfileBad, IsRefusedWithAReason)
{
    // Built afresh for each case, so no damage carries over to the next.
    resbuild::PhysicsPackfile recipe = crateDesc();
    if (GetParam().editDesc)
        GetParam().editDesc(recipe);
    std::vector<unsigned char> bytes = resbuild::writePhysicsPackfile(recipe);
    if (GetParam().editBytes)
        GetParam().editBytes(bytes);
    const PackfileLoad load = loadPackfile(bytes.data(), bytes.size());
    EXPECT_EQ(load.status, PACKFILE_MALFORMED) << GetParam().name;
    EXPECT_EQ(load.system, nullptr);
    // The reason is read through its first character, so it must be a real string, not null, on a
    // refusal.
    EXPECT_NE(load.problem[0], '\0') << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Cases, PhysicsPackfileBad, testing::ValuesIn(kBadCases));

} // namespace
