/*
 * Checks the object that holds a running game's parts: deletion of dead instances, release of
 * resource memory, lookups by name and cell id, teleports, ray casts and ownership of the help
 * text. Instances join its list through the scene context, and a release of a memory area has to
 * wait until the instances using that area are purged. Several tests lend it pointers to local
 * objects and take them back before the test ends, because the fixture deletes it later, in
 * TearDown.
 */
#include "app/World.h"

#include "app/ScreenFader.h"
#include "core/Scheduler.h"
#include "core/Vector.h"
#include "scene/NodeGraphInstance.h"
#include "scene/Thing.h"
#include "scene/nodes/LevelNodes.h"
#include "tests/support/NodeGraphs.h"
#include "tools/resbuild/LevelWriter.h"
#include "ui/text/TextBoxManager.h"

#include "tools/resbuild/PhysicsPackfileWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

using fw::World;

// An unbuilt instance that claims a resource at that address and records its destruction in a
// shared log.
class LoggedInstance : public NodeGraphInstance {
public:
    LoggedInstance(std::string* log, const char* name, const void* definition)
        : NodeGraphInstance(nullptr), log(log), name(name)
    {
        // The tests pass addresses in or around the fixture's area, and the release calls use this
        // address to decide whether the instance belongs to a handle.
        resource = static_cast<NodeGraphResource*>(const_cast<void*>(definition));
    }
    // Names are appended on destruction, so the log shows both which instances went and in what
    // order.
    ~LoggedInstance() override { *log += name; }

    std::string* log;
    const char* name;
};

// A thing that logs its deletion and can queue another one from its destructor. The follower is
// not owned here; once queued, it is deleted by the World's next purge.
class LoggedThing : public zym::Thing {
public:
    LoggedThing(std::string* log, const char* name, World* world = nullptr, zym::Thing* follower = nullptr)
        : zym::Thing(nullptr), log(log), name(name), world(world), follower(follower)
    {}
    // Asks for a further deferred delete while being deleted.
    ~LoggedThing() override
    {
        *log += name;
        // This adds to the World's list while a purge is deleting from it, so the purge has to
        // cope with the list growing under it.
        if (world && follower)
            world->deferredDeletes.push_back(follower);
    }

    std::string* log;
    const char* name;
    World* world;
    zym::Thing* follower;
};

class WorldTest : public testing::Test {
protected:
    // Member initialisers run before this body, so the World already exists when it becomes the
    // scene context.
    WorldTest() { setSceneContext(world.get()); } // instances join the World's list
    // Whatever a test left listed is deleted with the World, with the test's log still alive.
    void TearDown() override { world.reset(); }

    LoggedInstance* addInstance(const char* name, const void* definition)
    {
        return new LoggedInstance(&log, name, definition);
    }

    std::string log;
    std::unique_ptr<World> world = std::make_unique<World>();
    // The memory the release handles cover: offsets 0 to 63 are inside and 64 is the first one
    // outside.
    alignas(16) u8 area[64] = {};
};

TEST_F(WorldTest, StartsWithItsOwnPartsAndTheDefaultAllocators)
{
    EXPECT_NE(world->physicsWorld, nullptr);
    ASSERT_NE(world->levelRequest, nullptr);
    EXPECT_EQ(world->levelRequest->flag, 0);
    EXPECT_EQ(world->levelRequest->levelChange, nullptr);
    EXPECT_EQ(world->allocators[0], &defaultHeapAllocators[0]);
    EXPECT_EQ(world->allocators[1], &defaultHeapAllocators[1]);
    EXPECT_TRUE(world->levelName.empty());
    EXPECT_TRUE(world->isLinked()); // a global release observer
    EXPECT_EQ(world->link.next, &world->link);
}

TEST_F(WorldTest, PurgeDeletesDeadInstancesInOrderAndKeepsTheLiveOnes)
{
    LoggedInstance* i1 = addInstance("1", area);
    LoggedInstance* i2 = addInstance("2", area);
    LoggedInstance* i3 = addInstance("3", area);
    LoggedInstance* i4 = addInstance("4", area);
    // The flag only marks an instance as dead; it stays listed until the purge deletes it.
    i1->flags |= NodeGraph::kUnloadRequested;
    i3->flags |= NodeGraph::kUnloadRequested;
    world->purgeDeadObjects();
    EXPECT_EQ(log, "13");
    ASSERT_EQ(world->dynamicInstances.size(), 2u);
    EXPECT_EQ(world->dynamicInstances[0], i2);
    EXPECT_EQ(world->dynamicInstances[1], i4);
}

TEST_F(WorldTest, DeleteRequestedDuringAPurgeWaitsForTheNext)
{
    auto* second = new LoggedThing(&log, "b");
    world->deferredDeletes.push_back(new LoggedThing(&log, "a", world.get(), second));
    // A null entry is allowed: the purge drops it without deleting anything, so the size below
    // counts only the follower.
    world->deferredDeletes.push_back(nullptr);
    world->purgeDeadObjects();
    EXPECT_EQ(log, "a");
    ASSERT_EQ(world->deferredDeletes.size(), 1u);
    world->purgeDeadObjects();
    EXPECT_EQ(log, "ab");
    EXPECT_TRUE(world->deferredDeletes.empty());
}

TEST_F(WorldTest, ReleaseWaitsUntilTheAreasInstancesAreGone)
{
    // Offset 8 shows that an instance belongs to the area by lying anywhere inside it, not just at
    // its start.
    LoggedInstance* running = addInstance("r", area + 8);
    ReleaseHandle handle;
    handle.init(area, sizeof area);

    // The call has a side effect: besides answering no, it asks the area's instances to end. It
    // keeps answering no until a purge has removed them from the list.
    EXPECT_FALSE(world->mayBeginRelease(handle));
    EXPECT_TRUE(running->isDead());               // asked to end; without a control node it stops at once
    EXPECT_FALSE(world->mayBeginRelease(handle)); // still listed
    EXPECT_EQ(log, "");
    world->purgeDeadObjects();
    EXPECT_TRUE(world->mayBeginRelease(handle));
    EXPECT_TRUE(world->mayFinishRelease(handle));
    EXPECT_EQ(log, "r");
}

TEST_F(WorldTest, AreaIsHalfOpen)
{
    // This address is one past the last byte of the area, so the instance must survive, while the
    // one at the first byte is ended.
    LoggedInstance* atEnd = addInstance("e", area + sizeof area);
    LoggedInstance* atStart = addInstance("s", area);
    ReleaseHandle handle;
    handle.init(area, sizeof area);
    EXPECT_FALSE(world->mayFinishRelease(handle));
    EXPECT_TRUE(atStart->isDead()); // forced
    EXPECT_FALSE(atEnd->isDead());
}

TEST_F(WorldTest, ReleasedAreaLosesItsInstancesAtOnce)
{
    addInstance("a", area);
    // Listed between the two that go, so the removal must carry on past a survivor and still reach
    // the second one.
    LoggedInstance* outside = addInstance("o", area + 100);
    addInstance("b", area + 4);
    ReleaseHandle handle;
    handle.init(area, sizeof area);
    // Unlike the two questions above, this deletes the instances itself, in list order and without
    // a purge.
    world->onReleased(handle);
    EXPECT_EQ(log, "ab");
    ASSERT_EQ(world->dynamicInstances.size(), 1u);
    EXPECT_EQ(world->dynamicInstances[0], outside);
}

TEST_F(WorldTest, ReleaseOfAHandleFinishesOnceTheInstanceEnded)
{
    LoggedInstance* running = addInstance("r", area);
    ReleaseHandle handle;
    handle.init(area, sizeof area);
    handle.makeLive();
    // False means the release is not finished yet. The World is never called directly for it here:
    // it takes part as a global release observer while the ticks drive the handle.
    EXPECT_FALSE(handle.requestRelease(kReleaseAsk));
    tickInstance();
    tickInstance();
    EXPECT_EQ(handle.state, kReleaseRequested); // held back by the World
    running->flags |= NodeGraph::kUnloadRequested;
    world->purgeDeadObjects();
    // The limit of three ticks makes a stuck release fail the check below instead of looping for
    // ever.
    for (int tick = 0; tick < 3 && handle.state != kReleased; ++tick)
        tickInstance();
    EXPECT_EQ(handle.state, kReleased);
}

// Wraps a list of nodes in a graph description and leaves its other fields at their defaults. The
// list is taken by value and moved, so callers can pass a temporary.
resbuild::NodeGraphDescription graphOf(std::vector<resbuild::NodeDescription> nodes)
{
    resbuild::NodeGraphDescription description;
    description.nodes = std::move(nodes);
    return description;
}

TEST_F(WorldTest, TeleportNeedsAPlayerLocationOfThatName)
{
    // The gate has a valid name but the wrong kind of node, so the name alone must not be enough.
    // The height of 3 identifies the start node's placement later.
    BuiltGraph graph(graphOf(
        {graphNode("locator", "gate"), graphNode("playerLocation", "start", {{"localPositionY", 3.0f}})}));
    ASSERT_TRUE(graph.built);
    EXPECT_FALSE(world->teleportPlayerTo("start")); // no level graph
    world->levelGraph = &graph.graph;
    EXPECT_FALSE(world->teleportPlayerTo(nullptr));
    EXPECT_FALSE(world->teleportPlayerTo(""));
    EXPECT_FALSE(world->teleportPlayerTo("nowhere"));
    EXPECT_FALSE(world->teleportPlayerTo("gate"));
    EXPECT_EQ(world->levelRequest->playerPlacement, nullptr);
    EXPECT_TRUE(world->teleportPlayerTo("start"));
    // The request points at the shared warp target rather than at a placement of its own.
    ASSERT_EQ(world->levelRequest->playerPlacement, &levelWarpTarget())
        << "the warp waits for the next update";
    EXPECT_EQ(world->levelRequest->playerPlacement->position.y, 3.0f);
    // The graph is a local that is destroyed before TearDown deletes the World, so its pointer is
    // taken back here.
    world->levelGraph = nullptr;
    world->levelRequest->clear();
}

TEST_F(WorldTest, LookupsSearchTheLevelGraphBeforeTheInstances)
{
    BuiltGraph level(graphOf({graphNode("locator", "gate")}));
    // Both graphs hold a gate, which shows the search order; only this one holds a tower, which
    // shows that the search goes on when the level graph has no match.
    GraphResource dynamicData(graphOf({graphNode("locator", "gate"), graphNode("locator", "tower")}));
    ASSERT_TRUE(level.built && dynamicData.error.empty());
    // Construction adds the instance to the World's list through the scene context, so no further
    // call is needed before the lookups can find it.
    auto* dynamic = new NodeGraphInstance(nullptr);
    ASSERT_TRUE(
        dynamic->bind(dynamicData.resource(), CellIdList(), nullptr, defaultHeapAllocators[1], nullptr));
    Node* levelGate = level["gate"];
    Node* instanceGate = dynamic->findNodeByName("gate");
    EXPECT_EQ(world->findNode("gate"), instanceGate); // no level graph loaded
    world->levelGraph = &level.graph;
    EXPECT_EQ(world->findNode("gate"), levelGate);
    EXPECT_EQ(world->findLocator("tower"), dynamic->findNodeByName("tower")->asLocator());
    EXPECT_EQ(world->findNode("Gate"), nullptr); // names compare case-sensitively
    EXPECT_EQ(world->findNode(nullptr), nullptr);
    world->levelGraph = nullptr;
    delete dynamic; // before its resource goes
}

TEST_F(WorldTest, CellIdsCoverStaticThenDynamicCells)
{
    EXPECT_EQ(world->getCellById(0), nullptr); // no cell table yet
    EXPECT_EQ(world->getCellId(nullptr), fw::kNoCell);
    const resbuild::ResourceData level = resbuild::writeLevelCells(std::vector<resbuild::LevelCell>(10), {});
    // The words give the level data the alignment its records need. The division drops a
    // remainder, so the copy relies on the size being a multiple of 4.
    std::vector<u32> words(level.size() / 4);
    std::memcpy(words.data(), level.bytes().data(), level.size());
    zym::World table;
    table.init(reinterpret_cast<const zym::LevelDefinition*>(words.data()), 0);
    // Creation order fixes the ids: with ten static cells at 0 to 9, the first dynamic cell gets
    // 10 and the second 11.
    zym::Cell* first = table.getCellById(table.createDynamicCell());
    zym::Cell* second = table.getCellById(table.createDynamicCell());
    world->cellTable = &table;
    EXPECT_EQ(world->getCellById(fw::kNoCell), nullptr);
    EXPECT_EQ(world->getCellById(0), &table.staticCells[0]);
    EXPECT_EQ(world->getCellById(9), &table.staticCells[9]);
    EXPECT_EQ(world->getCellById(10), first);
    EXPECT_EQ(world->getCellById(11), second);
    EXPECT_EQ(world->getCellById(12), nullptr);
    // And back: the static record's index, the dynamic cell's slot after the statics.
    EXPECT_EQ(world->getCellId(&table.staticCells[9]), 9);
    EXPECT_EQ(world->getCellId(first), 10);
    EXPECT_EQ(world->getCellId(nullptr), fw::kNoCell);
    zym::Cell stray;
    // A cell that belongs to neither the static records nor the dynamic slots gets the no-cell id.
    EXPECT_EQ(world->getCellId(&stray), fw::kNoCell);
    world->cellTable = nullptr;
}

TEST_F(WorldTest, LevelNameKeeps79Characters)
{
    const std::string longName(100, 'x');
    world->setLevelName(longName.c_str());
    // The 100 characters given are cut to 79 rather than refused.
    EXPECT_EQ(world->levelName.length(), 79);
    world->levelRequest->flag = 1;
    fw::PlayerPlacement placement{};
    world->levelRequest->playerPlacement = &placement;
    world->levelRequest->clear();
    EXPECT_EQ(world->levelRequest->flag, 0);
    EXPECT_EQ(world->levelRequest->playerPlacement, nullptr);
}

TEST_F(WorldTest, RayCastsGoToThePhysicsWorld)
{
    EXPECT_EQ(currentPhysicsWorld(), world->physicsWorld);
    RayHit hit{};
    EXPECT_FALSE(
        world->castRay(Vec3{0, 0, 5}, Vec3{0, 0, -5}, kRayBodiesAndPhantoms, nullptr, &hit)); // no world yet

    resbuild::PhysicsPackfile recipe;
    // The box reaches 0.5 to each side of its centre at z = -0.5, which puts its top at z = 0,
    // where the ray from 5 down to -5 must hit.
    recipe.addBody("floor", recipe.addBox(30, 30, 0.5f), phys::MOTION_FIXED, 0, 0, -0.5f, 0);
    recipe.addSystemOfAll("level");
    std::vector<unsigned char> resource = resbuild::writePhysicsResource(recipe).bytes();
    auto* record = reinterpret_cast<PhysicsPackfileResource*>(resource.data());
    PhysicsSystemEntry* entry = world->physicsWorld->addSystem(world->physicsWorld->getPhysicsSystem(record),
                                                               1, record, nullptr, false, true, false);
    world->physicsWorld->addToWorld(*entry);
    ASSERT_TRUE(world->castRay(Vec3{0, 0, 5}, Vec3{0, 0, -5}, kRayBodiesAndPhantoms, nullptr, &hit));
    EXPECT_NEAR(hit.point.z, 0.0f, 1e-3f); // the floor's top
}

TEST_F(WorldTest, DestructorDeletesTheHelpTextBoxesAndTheirTask)
{
    Scheduler scheduler;
    world->helpTextBox = new TextBoxManager(&scheduler, nullptr);
    // A second pointer to the same manager, which the World must still delete only once.
    world->helpDisplay = world->helpTextBox;
    ASSERT_TRUE(world->helpTextBox->isQueued());
    // The World goes while the scheduler is still alive, because the manager's task has to take
    // itself out of that scheduler's queue.
    world.reset();
    // The manager's task left the scheduler with it: running the tick touches nothing freed.
    scheduler.run(scheduler.currentTick + 2, 1.0f);
    world = std::make_unique<World>();
    EXPECT_EQ(world->helpTextBox, nullptr);
}

TEST(WorldScreenFader, RunsOnTheSchedulerItWasMadeFor)
{
    Scheduler scheduler;
    scheduler.secondsPerTick = 0.25f;
    scheduler.tickRate = 4.0f;
    // The caller owns the fader. It is declared after the scheduler and so is destroyed first.
    std::unique_ptr<ScreenFader> fader(fw::createScreenFader(&scheduler));
    EXPECT_EQ(fader->scheduler, &scheduler);
    EXPECT_EQ(fader->group(), SCHED_FX);
    EXPECT_FALSE(fader->isQueued()) << "made idle";
    EXPECT_FLOAT_EQ(fader->level(), 0.0f);
    const f32 black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    fader->fadeOut(1.0f, black, false, true);
    // At 4 ticks per second the 1 s fade takes 4 ticks, so a target 3 ticks ahead falls within it.
    scheduler.run(scheduler.currentTick + 3, 1.0f);
    EXPECT_GT(fader->level(), 0.0f) << "its fade advances with this scheduler's ticks";
}

} // namespace
