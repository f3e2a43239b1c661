/*
 * Feeds Lua tables to the physics entry writer and checks what comes out. One test loads the
 * written packfile back through the engine's own loader and compares the resulting system with the
 * table, so writer and loader have to agree on the format. A second test fills a packfile object
 * directly to check how systems divide up the bodies added so far. The parameterised test runs
 * faulty tables through the same writer and looks for a telling piece of text in the error.
 */
#include "tools/resbuild/PhysicsPackfileWriter.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>

namespace {

// Owns a Lua state whose stack holds the value returned by the chunk. Don't copy an Entry: both
// destructors would close the same state.
struct Entry {
    explicit Entry(const char* code) : L(luaL_newstate())
    {
        luaL_openlibs(L);
        // On success the chunk's returned table is the only thing on the stack, which is why
        // write() can name it by index 1. On failure the error text is on top instead.
        EXPECT_EQ(luaL_dostring(L, code), 0) << lua_tostring(L, -1);
    }
    ~Entry() { lua_close(L); }
    bool write(resbuild::ResourceData& out, std::string& error)
    {
        return resbuild::writePhysicsEntry(L, 1, "", out, error);
    }
    lua_State* L;
};

// Bodies are counted from 1 here, as Lua lists are, so the hinge's 2 and 3 mean the crate and the
// post.
const char* const kYard = R"(return { name = "yard/physics", type = "hkx ", systems = { { name = "yard",
    bodies = {
        { name = "floor", box = {30, 30, 0.5}, motion = "fixed", position = {0, 0, -0.5}, material = 2, mass = 0 },
        { name = "crate", sphere = 0.5, position = {0, 0, 3}, mass = 5, friction = 0.25, properties = { [9] = 4 } },
        { name = "post", capsule = { a = {0, 0, 1}, b = {0, 0, -1}, radius = 0.2 }, motion = "keyframed" },
    },
    constraints = { { kind = "hinge", bodyA = 2, bodyB = 3, axisA = {0, 0, 1}, axisB = {0, 0, 1}, limits = {-1, 1} } },
    phantoms = { { name = "gate", box = {1, 1, 2}, position = {4, 0, 1} } },
} } })";

TEST(PhysicsPackfileWriter, ManifestEntryLoadsAsTheSystemItDescribes)
{
    Entry entry(kYard);
    resbuild::ResourceData data;
    std::string error;
    ASSERT_TRUE(entry.write(data, error)) << error;
    // The record: the packfile's size, and its offset from the offset field.
    ASSERT_GE(data.size(), 8u);
    // The offset counts from its own field: 4 + 4 gives byte 8, where the packfile starts.
    EXPECT_EQ(data.u32At(4), 4u);
    EXPECT_EQ(data.u32At(0), data.size() - 8);

    phys::PackfileLoad load = phys::loadPackfile(data.bytes().data() + 8, data.u32At(0));
    ASSERT_EQ(load.status, phys::PACKFILE_LOADED) << load.problem;
    const phys::PhysicsSystem& system = *load.system;
    EXPECT_EQ(system.name(), "yard");
    ASSERT_EQ(system.rigidBodies().size(), 3u);
    const phys::RigidBody& floor = *system.rigidBodies()[0];
    EXPECT_EQ(floor.motionType(), phys::MOTION_FIXED);
    // The floor's `material = 2` arrives as property 5, whereas the crate's explicit `[9] = 4`
    // keeps its own key.
    EXPECT_EQ(floor.getProperty(5), 2u);
    EXPECT_EQ(floor.shape().halfExtents().x, 30.0f);
    const phys::RigidBody& crate = *system.rigidBodies()[1];
    EXPECT_EQ(crate.mass(), 5.0f);
    EXPECT_EQ(crate.friction(), 0.25f);
    EXPECT_EQ(crate.getProperty(9), 4u);
    EXPECT_EQ(crate.position().z, 3.0f);
    EXPECT_EQ(system.rigidBodies()[2]->shape().kind(), phys::SHAPE_CAPSULE);
    ASSERT_EQ(system.constraints().size(), 1u);
    // Compares pointers: `bodyA = 2` has to resolve to the very body at index 1, not to an equal
    // copy.
    EXPECT_EQ(system.constraints()[0]->bodyA(), system.rigidBodies()[1]);
    ASSERT_EQ(system.phantoms().size(), 1u);
    EXPECT_EQ(system.phantoms()[0]->position().x, 4.0f);
    // Given up last, because `system`, `floor` and `crate` all refer into the loaded system.
    load.system->removeReference();
}

TEST(PhysicsPackfileWriter, SecondSystemCountsItsPartsFromItsOwnStart)
{
    resbuild::PhysicsPackfile packfile;
    const u32 box = packfile.addBox(1, 1, 1);
    packfile.addBody("a", box, phys::MOTION_FIXED, 0, 0, 0);
    packfile.addSystemOfAll("first");
    packfile.addBody("b", box, phys::MOTION_FIXED, 0, 0, 0);
    packfile.addBody("c", box, phys::MOTION_FIXED, 0, 0, 0);
    packfile.addSystemOfAll("second");
    // Body 0 went to the first system, so the second starts at 1 and takes the two bodies added
    // since.
    EXPECT_EQ(packfile.systems[1].firstBody, 1u);
    EXPECT_EQ(packfile.systems[1].bodyCount, 2u);
}

struct BadEntry {
    const char* name;
    const char* code;
    // A part of the expected error, not its whole text.
    const char* message;
};

class PhysicsPackfileWriterBad : public testing::TestWithParam<BadEntry> {};

TEST_P(PhysicsPackfileWriterBad, SaysWhatIsWrong)
{
    // The chunk itself must run without error, or the constructor's check fails; what is wrong has
    // to lie in the table.
    Entry entry(GetParam().code);
    resbuild::ResourceData data;
    std::string error;
    EXPECT_FALSE(entry.write(data, error)) << GetParam().name;
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

// Tables are cut down to the one thing complained of. The `fly` body has a sphere so that a
// missing shape can't be the complaint, and the `weld` constraint names no bodies, so its unknown
// kind must be reported even so.
INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicsPackfileWriterBad,
    testing::Values(
        BadEntry{"no systems", "return { name = 'x', type = 'hkx ' }", "needs a `systems` list"},
        BadEntry{"no shape", "return { systems = { { bodies = { { name = 'a' } } } } }",
                 "needs a `box`, `sphere` or `capsule`"},
        BadEntry{"unknown motion", "return { systems = { { bodies = { { sphere = 1, motion = 'fly' } } } } }",
                 "unknown motion `fly`"},
        BadEntry{"constraint bodies from 0",
                 "return { systems = { { constraints = { { kind = 'ball', bodyA = 0, bodyB = 1 } } } } }",
                 "from 1"},
        BadEntry{"unknown joint", "return { systems = { { constraints = { { kind = 'weld' } } } } }",
                 "unknown constraint kind `weld`"}));

} // namespace
