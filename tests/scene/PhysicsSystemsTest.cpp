/*
 * Builds small physics packfiles in memory and checks how a PhysicsWorld loads, shares, places,
 * restores and removes their systems. Many cases use one recipe of crate, lever and ball, and find
 * these as bodies 0, 1 and 2. The bytes reach the world straight from a buffer, through a resource
 * file whose load hook checks them first, or as the physics section of a node graph. A system is
 * then registered under an owner key, by which it is found and removed. The graph cases depend on
 * the current world, since a graph attaches its physics there.
 */
#include "physics/PhysicsWorld.h"
#include "tests/physics/PhysicsTestSupport.h"
#include "tests/physics/ScriptTables.h"
#include "tests/support/CaseNames.h"
#include "tests/support/NodeGraphs.h"
#include "tests/support/ResourceFiles.h"
#include "tests/support/TempDir.h"

#include "core/NameTable.h"
#include "core/ResourceFile.h"
#include "core/ResourceManager.h"
#include "scene/NodeGraphInstance.h"
#include "scene/nodes/BodyDriver.h"
#include "tools/resbuild/PhysicsPackfileWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using phys::MOTION_DYNAMIC;
using phys::MOTION_FIXED;
using phys::MOTION_KEYFRAMED;

// A crate with a sound material, a lever joined to it, and a fast ball.
resbuild::PhysicsPackfile propRecipe()
{
    resbuild::PhysicsPackfile recipe;
    // Crate and lever share this shape. With the ball's sphere the recipe holds two shapes, the
    // count that the bad index message reports.
    const std::uint32_t box = recipe.addBox(0.5f, 0.5f, 0.5f);
    // The name is the path of a node, by which a graph binds the body. The numbers after the
    // motion are the position (1, 2, 3) and the mass 4, which the placement and restore cases
    // expect back.
    const std::uint32_t crate = recipe.addBody("prop|crate", box, MOTION_DYNAMIC, 1, 2, 3, 4);
    recipe.addProperty(crate, PROPERTY_SOUND_MATERIAL, 3);
    // Mass 0 goes with the fixed motion. The restore case relies on it as a record that has no
    // mass to give back.
    recipe.addBody("prop|lever", box, MOTION_FIXED, 2, 2, 3, 0);
    // The name carries PHYSCC, which the crate's does not. Both are dynamic, yet in a continuous
    // world this one gets the continuous quality and the crate keeps the default.
    recipe.addBody("prop|ball PHYSCC", recipe.addSphere(0.1f), MOTION_DYNAMIC, 3, 2, 3, 1);
    recipe.addSystemOfAll("props");
    return recipe;
}

// Owns the bytes of one physics resource. The world writes its user tag into them and may find the
// system again through it, so a test keeps the object alive while it uses the record.
struct Packfile {
    explicit Packfile(const resbuild::PhysicsPackfile& recipe)
        : bytes(resbuild::writePhysicsResource(recipe).bytes())
    {}
    // Points into bytes, so the pointer holds as long as the vector is not resized.
    PhysicsPackfileResource* record() { return reinterpret_cast<PhysicsPackfileResource*>(bytes.data()); }
    u32 userTag() const
    {
        // The record takes 8 bytes, its size and offset words, and the tag lies 8 bytes into the
        // packfile behind it, so bytes 16 to 19 are read. They are copied out because the buffer
        // is plain bytes, not a u32.
        u32 tag;
        std::memcpy(&tag, bytes.data() + 8 + 8, 4);
        return tag;
    }
    std::vector<unsigned char> bytes;
};

// Gives each test a fresh world and makes it the current one. The destructor's body runs before
// the members go, so the current pointer is cleared first and does not outlast the world.
struct Registry : testing::Test {
    Registry() : world(new PhysicsWorld) { setCurrentPhysicsWorld(world.get()); }
    ~Registry() override { setCurrentPhysicsWorld(nullptr); }
    std::unique_ptr<PhysicsWorld> world;
};

TEST_F(Registry, PackfileIsLoadedOnceAndCachedInItsUserTag)
{
    Packfile packfile(propRecipe());
    EXPECT_EQ(packfile.userTag(), 0u);
    phys::PhysicsSystem* system = world->getPhysicsSystem(packfile.record());
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->rigidBodies().size(), 3u);
    EXPECT_NE(packfile.userTag(), 0u);
    // The same pointer comes back, so the second call finds the first load through the tag instead
    // of building the bodies again.
    EXPECT_EQ(world->getPhysicsSystem(packfile.record()), system);
}

TEST_F(Registry, AForeignUserTagIsNoCache)
{
    Packfile packfile(propRecipe());
    const u32 stale = 7;
    // Overwrites the word that userTag() reads. A value that is not 0 but belongs to no loaded
    // system must lead to a normal load, not be taken for a cached one.
    std::memcpy(packfile.bytes.data() + 16, &stale, 4);
    phys::PhysicsSystem* system = world->getPhysicsSystem(packfile.record());
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->rigidBodies().size(), 3u);
}

TEST_F(Registry, NoPackfileOrNoContentsGiveNoSystem)
{
    EXPECT_EQ(world->getPhysicsSystem(nullptr), nullptr);
    // Size 0 and offset 1: a record that is there but has no packfile behind it.
    PhysicsPackfileResource none{0, 1};
    EXPECT_EQ(world->getPhysicsSystem(&none), nullptr);
    resbuild::PhysicsPackfile empty = propRecipe();
    // The bodies and shapes stay. A packfile without a system that gathers them still gives
    // nothing.
    empty.systems.clear();
    Packfile noSystem(empty);
    EXPECT_EQ(world->getPhysicsSystem(noSystem.record()), nullptr);
}

TEST(RegistryDeathTest, MalformedPackfileIsFatal)
{
    resbuild::PhysicsPackfile recipe = propRecipe();
    // The recipe has shapes 0 and 1, so 40 points past them. The writer stores the index as given,
    // and the fault shows when the world loads the packfile.
    recipe.bodies[0].shape = 40;
    Packfile packfile(recipe);
    std::unique_ptr<PhysicsWorld> world(new PhysicsWorld);
    // The call runs in a child process that must end with code 3 and print the message, so this
    // process and its world carry on unharmed.
    EXPECT_EXIT(world->getPhysicsSystem(packfile.record()), testing::ExitedWithCode(3),
                "PhysicsWorld::getPhysicsSystem - bad physics packfile: shape index 40 of 2");
}

// Words of an "hkx " resource its load hook holds the file to: the record's size and offset, and
// the packfile's user tag, 0 as stored. Each case puts one word into propRecipe's resource in the
// built file; a resource of 4 bytes is cut short of its record.
struct PackfileDamage {
    const char* name;
    u32 field; // byte offset in the resource
    u32 value;
    // The end of the expected message; the file's name and "physics packfile: " come before it.
    const char* reason;
};

// Each value gets past the checks that would give another reason. A size of 16 still lies inside
// the resource, so it fails on the header's length, and an offset of 6 stays in range but is no
// multiple of 4. The last case sets the same word that Packfile::userTag() reads.
const PackfileDamage kPackfileDamages[] = {
    {"size past the resource", 0, 0x10000, "the packfile lies outside the resource"},
    {"size below the header", 0, 16, "the packfile is shorter than its header"},
    {"offset past the resource", 4, 0x100000, "the packfile lies outside the resource"},
    {"offset into the record", 4, u32(-4), "the packfile lies outside the resource"},
    {"offset misaligned", 4, 6, "the packfile does not start on a 4-byte boundary"},
    {"user tag set", 8 + 8, 1, "the packfile's user tag is not 0"},
};

// Builds propRecipe's resource into a file, lets damage change the resource's bytes there, and
// expects the load of that file, as "bad.res", to end with the hook's reason.
template <typename Damage> void expectDamagedPropsRefused(Damage damage, const char* reason)
{
    resbuild::ResourceFileWriter writer;
    writer.add("props/physics", makeResourceTag("hkx "), resbuild::writePhysicsResource(propRecipe()));
    resbuild::ResourceFileLayout layout;
    // Building also fills in the layout, which is needed to find the resource in the finished
    // bytes.
    std::vector<u8> file = writer.build(&layout);
    // The file holds one resource, so entry 0 is the one to damage. Its offset counts from the
    // start of the main part, not of the file.
    damage(file.data() + layout.mainOffset + layout.resourceOffsets[0]);
    writeResourceBytes("bad.res", file);
    EXPECT_EXIT(loadResourceFile("bad.res", 0, true, nullptr), testing::ExitedWithCode(3),
                std::string("load of \"bad.res\" failed: physics packfile: ") + reason);
}

class PackfileResourceDeathTest : public testing::TestWithParam<PackfileDamage> {};

TEST_P(PackfileResourceDeathTest, EndsTheLoadNamingTheFile)
{
    TempDir folder;
    const PackfileDamage& damage = GetParam();
    expectDamagedPropsRefused(
        [&damage](u8* resource) { std::memcpy(resource + damage.field, &damage.value, 4); }, damage.reason);
}

INSTANTIATE_TEST_SUITE_P(Words, PackfileResourceDeathTest, testing::ValuesIn(kPackfileDamages),
                         caseNameOf<PackfileDamage>);

TEST(PackfileResourceDeathTest, ARecordCutShortEndsTheLoad)
{
    TempDir folder;
    resbuild::ResourceData cut;
    // One word where the record needs two. The table above cannot express this, since its cases
    // change a word and leave the length alone.
    cut.appendU32(0);
    resbuild::ResourceFileWriter writer;
    writer.add("props/physics", makeResourceTag("hkx "), cut);
    writeResourceFile("bad.res", writer);
    EXPECT_EXIT(loadResourceFile("bad.res", 0, true, nullptr), testing::ExitedWithCode(3),
                "load of \"bad.res\" failed: physics packfile: shorter than its record");
}

TEST_F(Registry, LoadedPackfileResourcesGiveTheirSystems)
{
    TempDir folder;
    resbuild::ResourceData none;
    // Size 0 and offset 1 again, this time through the load hook: an empty record must load
    // without an error and give no system later.
    none.appendU32(0);
    none.appendU32(1);
    resbuild::ResourceFileWriter writer;
    writer.add("props/physics", makeResourceTag("hkx "), resbuild::writePhysicsResource(propRecipe()));
    writer.add("props/none", makeResourceTag("hkx "), none);
    writeResourceFile("props.res", writer);
    ResourceFile* file = loadResourceFile("props.res", 0, true, nullptr);
    ASSERT_EQ(file->state(), RESOURCE_FILE_LOADED);
    // Looked up in this file's own directory, so the test does not depend on what else is loaded.
    const ResourceDirectoryEntry* props = ResourceDirectory::find(file->directory(), "props/physics");
    const ResourceDirectoryEntry* empty = ResourceDirectory::find(file->directory(), "props/none");
    ASSERT_TRUE(props && empty);
    phys::PhysicsSystem* system =
        world->getPhysicsSystem(reinterpret_cast<PhysicsPackfileResource*>(props->data.get()));
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->rigidBodies().size(), 3u);
    EXPECT_EQ(world->getPhysicsSystem(reinterpret_cast<PhysicsPackfileResource*>(empty->data.get())),
              nullptr);
    file->release();
}

// The "hkx " load hook: a record's packfile must lie inside its resource and load, or the file's
// load ends naming it (a level start would otherwise be the first to read it).
struct BadPackfile {
    const char* name;
    void (*damage)(PhysicsPackfileResource& record); // in the built file
    const char* reason;
};

// The malformed case keeps the packfile inside the resource and on its boundary, so it gets past
// the hook's own checks. What fails is the loader's comparison with the packfile's size, now 4
// bytes short.
const BadPackfile kBadPackfiles[] = {
    {"past the resource", [](PhysicsPackfileResource& r) { r.size += 64; },
     "the packfile lies outside the resource"},
    {"before the record", [](PhysicsPackfileResource& r) { r.offset = -64; },
     "the packfile lies outside the resource"},
    {"off its 4-byte boundary",
     [](PhysicsPackfileResource& r) {
         r.offset += 2;
         // Moving the start by 2 alone would also move the end by 2, which could give the reason
         // for a packfile outside the resource. With 4 bytes less the end comes 2 bytes earlier
         // than before, leaving the boundary as the one fault.
         r.size -= 4;
     },
     "the packfile does not start on a 4-byte boundary"},
    {"malformed", [](PhysicsPackfileResource& r) { r.size -= 4; }, "bad packfile: packfile size"},
};

class PackfileLoadDeathTest : public testing::TestWithParam<BadPackfile> {};

TEST_P(PackfileLoadDeathTest, EndsTheLoadNamingTheFile)
{
    TempDir dir;
    const BadPackfile& bad = GetParam();
    expectDamagedPropsRefused(
        [&bad](u8* resource) {
            // The record is copied out, changed and copied back, so the case can use its fields
            // although the file is a plain byte buffer.
            PhysicsPackfileResource record;
            std::memcpy(&record, resource, sizeof record);
            bad.damage(record);
            std::memcpy(resource, &record, sizeof record);
        },
        bad.reason);
}

INSTANTIATE_TEST_SUITE_P(Records, PackfileLoadDeathTest, testing::ValuesIn(kBadPackfiles),
                         caseNameOf<BadPackfile>);

TEST_F(Registry, APackfileThatLoadedGivesItsSystemAtFirstUse)
{
    TempDir dir;
    resbuild::ResourceFileWriter writer;
    writer.add("props/physics", makeResourceTag("hkx "), resbuild::writePhysicsResource(propRecipe()));
    // An empty recipe goes through the writer here, where the case above wrote the two words by
    // hand. Both must load and give no system.
    writer.add("props/none", makeResourceTag("hkx "), resbuild::writePhysicsResource({}));
    writeResourceFile("props.res", writer);
    ResourceGroup* group = createResourceGroup(1 << 20, 4);
    ASSERT_NE(group->load("props.res", false, true), nullptr);
    // Found by name and tag among the loaded resources, not through the file's directory.
    auto* record = static_cast<PhysicsPackfileResource*>(
        ResourceManager::find("props/physics", makeResourceTag("hkx ")));
    ASSERT_NE(record, nullptr);
    phys::PhysicsSystem* system = world->getPhysicsSystem(record);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->rigidBodies().size(), 3u);
    EXPECT_EQ(world->getPhysicsSystem(static_cast<PhysicsPackfileResource*>(
                  ResourceManager::find("props/none", makeResourceTag("hkx ")))),
              nullptr);
    world.reset(); // its cache points into the file
    destroyResourceGroup(group);
}

TEST_F(Registry, SecondOwnerGetsAClonePuttingItsBodiesBackToTheSameState)
{
    Packfile packfile(propRecipe());
    phys::PhysicsSystem* system = world->getPhysicsSystem(packfile.record());
    // The first owner gets the loaded system itself. The second, under key 20, must get bodies of
    // its own, because both would otherwise move the same ones.
    PhysicsSystemEntry* first = world->addSystem(system, 10, packfile.record(), nullptr, false, false, false);
    PhysicsSystemEntry* second =
        world->addSystem(system, 20, packfile.record(), nullptr, false, false, false);
    EXPECT_EQ(first->system, system);
    EXPECT_NE(second->system, system);
    // What both owners can share stays shared: the recorded start state and the shapes. The bodies
    // are what the clone has for itself.
    EXPECT_EQ(second->snapshot, first->snapshot);
    EXPECT_EQ(&second->system->rigidBodies()[0]->shape(), &system->rigidBodies()[0]->shape());

    phys::RigidBody& crate = *second->system->rigidBodies()[0];
    // Moves the clone's crate away from its recorded place (1, 2, 3) and sets it in motion, so
    // that the restore has both a position and a velocity to undo.
    crate.setTransform({{}, {9, 9, 9}});
    crate.setLinearVelocity({1, 1, 1});
    world->restoreSystemBodies(*second, nullptr);
    EXPECT_EQ(crate.position().x, 1.0f);
    EXPECT_EQ(crate.linearVelocity().x, 0.0f);
    // The packfile still leads to the system first loaded from it, not to the clone.
    EXPECT_EQ(world->findSystemByResource(packfile.record()), system);
}

TEST_F(Registry, PlacementMovesAndTurnsTheBodiesAndIgnoresScale)
{
    Packfile packfile(propRecipe());
    Matrix44 placement;
    // A quarter turn about z, scaled by 2, then moved by (10, 0, 0).
    mat44Identity(placement);
    // The rows are the images of the axes: x goes to y and y to -x, both at length 2. Row 2 keeps
    // length 1, so a scale that slipped through would show in x and y but not in z.
    placement.setRow(0, {0, 2, 0});
    placement.setRow(1, {-2, 0, 0});
    placement.setRow(3, {10, 0, 0});
    PhysicsSystemEntry* entry = world->addSystem(world->getPhysicsSystem(packfile.record()), 1,
                                                 packfile.record(), &placement, true, false, false);
    const phys::Vec3 crate = entry->system->rigidBodies()[0]->position();
    // With the scale left in, x would be 10 - 4 = 6 instead of 8.
    EXPECT_NEAR(crate.x, 10 - 2, 1e-5f); // (1, 2, 3) turned to (-2, 1, 3)
    EXPECT_NEAR(crate.y, 1, 1e-5f);
    EXPECT_NEAR(crate.z, 3, 1e-5f);
    // The z part of a quarter turn's quaternion is the sine of 45 degrees.
    EXPECT_NEAR(entry->system->rigidBodies()[0]->rotation().z, 0.7071068f, 1e-5f);
}

TEST_F(Registry, RemovingAKeyRemovesEveryEntryAndLeavesOthers)
{
    Packfile packfile(propRecipe());
    phys::PhysicsSystem* system = world->getPhysicsSystem(packfile.record());
    // Three entries under one key from one packfile: the loaded system first, then clones of it.
    for (int i = 0; i < 3; ++i)
        world->addSystem(system, 5, packfile.record(), nullptr, false, false, false);
    world->addSystem(system, 6, packfile.record(), nullptr, false, false, false);
    EXPECT_EQ(world->findSystem(5)->system, system); // the first registered
    world->removeSystems(5, true);
    EXPECT_EQ(world->findSystem(5), nullptr);
    EXPECT_NE(world->findSystem(6), nullptr);
    // The index keeps what the entry under key 6 still needs, although three entries of the same
    // packfile have gone.
    EXPECT_EQ(world->resourceIndex.size(), 1u);
    world->removeSystems(99, true); // no entry: nothing
}

TEST_F(Registry, FixedAndDynamicFollowTheStoredMotions)
{
    Packfile packfile(propRecipe());
    // The last argument fixes the bodies as they are added, so the crate starts fixed although it
    // is stored as dynamic.
    PhysicsSystemEntry* entry = world->addSystem(world->getPhysicsSystem(packfile.record()), 1,
                                                 packfile.record(), nullptr, false, false, true);
    const auto& bodies = entry->system->rigidBodies();
    EXPECT_EQ(bodies[0]->motionType(), MOTION_FIXED);
    // Passing false leaves the crate keyframed, not fixed. Neither state is the stored one, which
    // setSystemDynamic brings back.
    world->setSystemFixed(*entry->system, false);
    EXPECT_EQ(bodies[0]->motionType(), MOTION_KEYFRAMED);
    world->setSystemDynamic(*entry->system);
    EXPECT_EQ(bodies[0]->motionType(), MOTION_DYNAMIC);
    EXPECT_EQ(bodies[1]->motionType(), MOTION_KEYFRAMED); // authored fixed: no dynamic motion to return to
    // A thin box inertia comes back as box inertia, not as the motion the ball was stored with.
    bodies[2]->setMotionType(phys::MOTION_THIN_BOX_INERTIA);
    world->setSystemDynamic(*entry->system);
    EXPECT_EQ(bodies[2]->motionType(), phys::MOTION_BOX_INERTIA);

    world->setSystemProperty(*entry->system, 9, 77);
    // Setting the same key again must replace the value. The lever is checked because its recipe
    // gives it no property, so a count of 1 shows that no second record was added.
    world->setSystemProperty(*entry->system, 9, 78);
    EXPECT_EQ(bodies[1]->getProperty(9), 78u);
    EXPECT_EQ(bodies[1]->properties().all().size(), 1u);
}

TEST_F(Registry, RestoreKeepsTheMassWhereTheRecordHasNone)
{
    Packfile packfile(propRecipe());
    PhysicsSystemEntry* entry = world->addSystem(world->getPhysicsSystem(packfile.record()), 1,
                                                 packfile.record(), nullptr, false, false, false);
    phys::RigidBody& lever = *entry->system->rigidBodies()[1]; // recorded with mass 0
    phys::RigidBody& crate = *entry->system->rigidBodies()[0];
    // Both get a mass that differs from their record. The restore puts the crate back to 4, but a
    // recorded 0 is no mass to restore, so the lever keeps 12.
    lever.setMass(12);
    crate.setMass(12);
    world->restoreSystemBodies(*entry, nullptr);
    EXPECT_EQ(lever.mass(), 12.0f);
    EXPECT_EQ(crate.mass(), 4.0f);
}

TEST_F(Registry, MarkedBodiesGetContinuousQualityInContinuousWorldsOnly)
{
    for (int continuous = 0; continuous < 2; ++continuous) {
        std::unique_ptr<PhysicsWorld> physics(new PhysicsWorld);
        // Set before createWorld, so that the world is created with the request in place. Each
        // round uses a world of its own, not the fixture's.
        physics->continuousRequested = continuous;
        physics->createWorld({-10, -10, -10, 0}, {10, 10, 10, 0});
        Packfile packfile(propRecipe());
        PhysicsSystemEntry* entry = physics->addSystem(physics->getPhysicsSystem(packfile.record()), 1,
                                                       packfile.record(), nullptr, false, false, false);
        // The quality is checked after a restore, so it must also hold for bodies that have been
        // put back to their recorded state.
        physics->restoreSystemBodies(*entry, nullptr);
        const auto& bodies = entry->system->rigidBodies();
        EXPECT_EQ(bodies[2]->qualityType(), continuous ? phys::QUALITY_CONTINUOUS : phys::QUALITY_DEFAULT);
        EXPECT_EQ(bodies[0]->qualityType(), phys::QUALITY_DEFAULT);
    }
}

// The props under a transform "prop" that a second transform drives (so it counts as animated),
// with the crate's platform node hanging from it: "prop|crate" finds "prop".
resbuild::NodeGraphDescription propGraph()
{
    resbuild::NodeGraphDescription graph;
    graph.nodes.push_back(graphNode("transform", "driver"));
    graph.nodes.push_back(graphNode("transform", "prop"));
    resbuild::NodeDescription crate = graphNode("platform", "crate");
    // The parent makes the node's path "prop|crate", the name of the crate's body. The lever and
    // the ball have no node, so nothing in the graph can bind them.
    crate.parent = "prop";
    graph.nodes.push_back(crate);
    // Without this connection "prop" would not count as animated, and the crate below it would not
    // be made keyframed.
    graph.connections.push_back(wire("driver.translateZ", "prop.translateZ"));
    graph.physics = propRecipe();
    return graph;
}

TEST_F(Registry, LevelGraphSystemDefinesTheWorldWithItsOwnMotions)
{
    BuiltGraph level(propGraph());
    ASSERT_TRUE(level.built);
    // The graph's address serves as the owner key, so the test can find an entry that it did not
    // add itself.
    PhysicsSystemEntry* entry = world->findSystem(PhysicsOwnerKey(&level.graph));
    ASSERT_NE(entry, nullptr) << "the build attached the graph's physics section";
    // No test code called createWorld, so the world exists because the level's system defined it.
    ASSERT_NE(world->kitWorld(), nullptr);
    EXPECT_EQ(entry->world, world->kitWorld());
    const auto& bodies = entry->system->rigidBodies();
    Node* crate = level["crate"];
    EXPECT_EQ(bodies[0]->collisionFilterInfo(), u32(kLayerStaticLevel));
    EXPECT_EQ(bodies[0]->motionType(), MOTION_KEYFRAMED) << "below an animated transform";
    // The property holds the node's address as a number. The node's handle on the next lines leads
    // back to the body, so the link is checked from both ends.
    EXPECT_EQ(bodies[0]->getProperty(PROPERTY_SCENE_OBJECT), u64(std::uintptr_t(crate)));
    ASSERT_NE(crate->rigidBodyHandle(), nullptr);
    EXPECT_EQ(crate->rigidBodyHandle()->rigidBody(), bodies[0]);
    EXPECT_EQ(bodies[1]->motionType(), MOTION_FIXED);
    EXPECT_FALSE(bodies[1]->hasProperty(PROPERTY_SCENE_OBJECT)) << "fixed for good: never bound";
    EXPECT_EQ(bodies[2]->motionType(), MOTION_DYNAMIC);
    EXPECT_FALSE(bodies[2]->hasProperty(PROPERTY_SCENE_OBJECT)) << "no node of its path";
    for (const phys::RigidBody* body : bodies)
        EXPECT_EQ(body->getProperty(PROPERTY_GRAPH_NODE), u64(std::uintptr_t(&level.graph)));
    EXPECT_FALSE(world->groupFilter()->isCollisionEnabled(kLayerConstrainedObject, kLayerConstrainedObject));

    // Clearing the graph takes its systems out, the bodies put back.
    level.graph.clear();
    EXPECT_EQ(world->findSystem(PhysicsOwnerKey(&level.graph)), nullptr);
    EXPECT_TRUE(world->systems.empty());
}

// The graph bound as an instance owned at (0, 0, 10), in an existing world: its system's bodies.
struct BoundInstance {
    BoundInstance(PhysicsWorld& world, const resbuild::NodeGraphDescription& description) : data(description)
    {
        // Created before the bind, so the instance's bodies join this world instead of defining
        // one as a level's do.
        world.createWorld({-50, -50, -50, 0}, {50, 50, 50, 0});
        installNodeTypes();
        EXPECT_EQ(data.error, "");
        Matrix44 owner;
        mat44FromTranslation(owner, {0, 0, 10});
        EXPECT_TRUE(instance.bind(data.resource(), CellIdList(), nullptr, defaultHeapAllocators[0], &owner));
        // Without an entry bodies stays empty, and the size checks in the tests report it.
        if (PhysicsSystemEntry* entry = world.findSystem(PhysicsOwnerKey(&instance)))
            bodies = entry->system->rigidBodies();
    }
    GraphResource data;
    NodeGraphInstance instance{nullptr};
    std::vector<phys::RigidBody*> bodies;
};

TEST_F(Registry, GraphInstanceSystemIsPlacedFixedOnItsOwnLayer)
{
    BoundInstance bound(*world, propGraph());
    const auto& bodies = bound.bodies;
    ASSERT_EQ(bodies.size(), 3u);
    // The ball is dynamic in a level but fixed here. No node has its path, so no binding changes
    // that again.
    EXPECT_EQ(bodies[2]->motionType(), MOTION_FIXED);
    EXPECT_EQ(bodies[0]->motionType(), MOTION_KEYFRAMED) << "fixed, then bound below an animated transform";
    EXPECT_EQ(bodies[0]->collisionFilterInfo(), u32(kLayerObjectSystem));
    // The crate's own 3 plus the owner's 10.
    EXPECT_NEAR(bodies[0]->position().z, 13.0f, 1e-5f);
    EXPECT_EQ(world->kitWorld()->entities().size(), bodies.size()) << "added to the existing world";
}

// An effect's own data whose crate is keyframed: the instance's freeze fixes it, and binding
// it to its platform below the animated transform makes it keyframed again.
TEST_F(Registry, GraphInstanceKeyframedBodiesAreBoundToTheirPlatform)
{
    resbuild::NodeGraphDescription description = propGraph();
    resbuild::PhysicsPackfile recipe;
    // The same path as before, so the crate still finds its platform, but the stored motion is now
    // keyframed.
    recipe.addBody("prop|crate", recipe.addBox(0.5f, 0.5f, 0.5f), MOTION_KEYFRAMED, 1, 2, 3, 4);
    recipe.addBody("prop|lever", recipe.addBox(0.5f, 0.5f, 0.5f), MOTION_FIXED, 2, 2, 3, 0);
    recipe.addSystemOfAll("props");
    description.physics = recipe;
    BoundInstance bound(*world, description);
    const auto& bodies = bound.bodies;
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[0]->motionType(), MOTION_KEYFRAMED);
    ASSERT_TRUE(bodies[0]->hasProperty(PROPERTY_SCENE_OBJECT)) << "bound to the crate's platform";
    // The property stores the node as a number, so it is turned back into a pointer before the
    // node can be asked for its platform and its body.
    auto* crate = reinterpret_cast<DagNode*>(std::uintptr_t(bodies[0]->getProperty(PROPERTY_SCENE_OBJECT)));
    ASSERT_NE(crate->asPlatform(), nullptr);
    ASSERT_NE(crate->rigidBodyHandle(), nullptr);
    EXPECT_EQ(crate->rigidBodyHandle()->rigidBody(), bodies[0]);
    EXPECT_EQ(bodies[1]->motionType(), MOTION_FIXED);
    EXPECT_FALSE(bodies[1]->hasProperty(PROPERTY_SCENE_OBJECT)) << "authored fixed: never bound";
}

TEST_F(Registry, FrozenLevelBodiesAreFixed)
{
    // In place before the world below is made and the graph is built, so both run with the freeze
    // switched on.
    ScriptTables tables("physicsSettings = { dynamicsSettings = { freezeNodegraphBodies = true } }");
    std::unique_ptr<PhysicsWorld> frozen(new PhysicsWorld);
    // A graph attaches its physics to the current world, so the new one has to take the fixture's
    // place before the graph is built.
    setCurrentPhysicsWorld(frozen.get());
    {
        // The inner block destroys the graph while its world is still the current one and still
        // exists.
        BuiltGraph level(propGraph());
        PhysicsSystemEntry* entry = frozen->findSystem(PhysicsOwnerKey(&level.graph));
        ASSERT_NE(entry, nullptr);
        const auto& bodies = entry->system->rigidBodies();
        // The level case leaves this ball dynamic, so the setting alone makes the difference. The
        // freeze changes the motion and not the layer, which stays that of a static level.
        EXPECT_EQ(bodies[2]->motionType(), MOTION_FIXED);
        EXPECT_EQ(bodies[0]->motionType(), MOTION_KEYFRAMED) << "its animated transform still moves it";
        EXPECT_EQ(bodies[2]->collisionFilterInfo(), u32(kLayerStaticLevel));
    }
    // Hands the place back to the fixture's world before the frozen one is destroyed at the end of
    // the test.
    setCurrentPhysicsWorld(world.get());
}

} // namespace
