/*
 * Exercises scene objects against a real box tree and real cells: linking, moving between cells,
 * destruction, update registration, and the sweep, ray and influence queries over the tree. The
 * fixture publishes a scene context whose world tree is its own, so objects made inside a test
 * enter that tree once they get a box. Small Thing subclasses give fixed answers to the queries
 * and record what they were asked, which lets a test check both the winner and the calls. The
 * context has to exist before the first object is made and has to outlive the last one.
 */
#include "scene/Thing.h"
#include "scene/NodeGraph.h"

#include "SceneFixtures.h"
#include "scene/ThingCategory.h"
#include "tests/scene/SceneContextScope.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using scenetest::box;
using scenetest::BoxThing;
using zym::Cell;
using zym::SweepHit;
using zym::Thing;

// A scene context whose world tree the scene objects enter.
class ThingTest : public testing::Test {
protected:
    void SetUp() override
    {
        scenetest::ensureScratchArea();
        scene = std::make_unique<scenetest::SceneContextScope>();
        // A Thing made without a tree of its own takes this one as its ownerTree, so it must be
        // set before a test constructs objects.
        scene->collisionTree = &tree;
    }
    // Ends the context while the tree it points to is still alive; its destructor also withdraws
    // it as the current scene context.
    void TearDown() override { scene.reset(); }

    AabbTree tree;
    std::unique_ptr<scenetest::SceneContextScope> scene;
};

// Counts its setCells calls.
class CountingThing : public Thing {
public:
    void setCells(Cell* oldCell, Cell* newCell) override
    {
        // Only records the call and joins no cell, so tests can pass bare Cell objects that were
        // never set up by a World.
        ++calls;
        lastOld = oldCell;
        lastNew = newCell;
    }
    int calls = 0;
    Cell* lastOld = nullptr;
    Cell* lastNew = nullptr;
};

// Answers a sweep with a fixed hit, an obstacle when asked.
class SweepTarget : public Thing {
public:
    // A negative fraction makes the object miss both sweeps and rays, though its box is still
    // found by the tree.
    SweepTarget(const Aabb& bounds, f32 fraction, bool obstacle, Vec3 velocity = {0, 0, 0})
        : fraction(fraction), velocity(velocity)
    {
        setBounds(bounds);
        if (obstacle)
            setCategories(kCategoryThing | kCategoryObstacle);
    }
    bool sweepTest(const zym::SweepQuery& query, SweepHit& hit) override
    {
        // Stored before the miss check, so a test can read the query even from an object that
        // reports no hit or loses to a nearer one.
        lastQuery = query;
        if (fraction < 0)
            return false;
        hit.fraction = fraction;
        hit.point = {fraction, 0, 0};
        return true;
    }
    void getVelocity(Vec3& out) const override { out = velocity; }
    bool rayTest(const zym::RayQuery&, zym::RayHit& hit) override
    {
        // The hit point is the centre of the box; for rays only the sign of fraction matters.
        hit.point = (box.min + box.max) * 0.5f;
        return fraction >= 0;
    }
    f32 fraction;
    Vec3 velocity;
    zym::SweepQuery lastQuery{};
};

TEST_F(ThingTest, StartsOwnedByTheWorldTreeAndLinksWithItsFirstBox)
{
    CountingThing thing;
    EXPECT_EQ(thing.ownerTree, &tree);
    EXPECT_FALSE(thing.isLinked());
    EXPECT_EQ(thing.categories, kCategoryThing);
    EXPECT_EQ(thing.group(), 0);
    EXPECT_EQ(thing.getCellId(), zym::kNoCell);
    thing.setBounds(box(0, 0, 0, 1, 1, 1));
    EXPECT_TRUE(thing.isLinked());
    ScratchArray<Thing*> found;
    EXPECT_EQ(zym::queryBox(tree, Vec3{0.5f, 0.5f, 0.5f}, 0.1f, found), 1u);
    EXPECT_EQ(found[0], &thing);
}

TEST_F(ThingTest, BaseAnswers)
{
    CountingThing thing;
    thing.setBounds(box(0, 2, 4, 2, 4, 6));
    Vec3 v;
    thing.getCenter(v);
    EXPECT_FLOAT_EQ(v.y, 3.0f);
    thing.position = {7, 8, 9};
    zym::Placement placement;
    thing.getPlacement(placement);
    EXPECT_FLOAT_EQ(placement.position.z, 9.0f);
    EXPECT_FLOAT_EQ(placement.orientation.w, 1.0f);
    EXPECT_EQ(thing.ownerId(), -2);
    EXPECT_FALSE(thing.isPhysical());
    EXPECT_EQ(thing.getRadius(), 0.0f);
}

TEST_F(ThingTest, MoveToTheCurrentCellOnlyStoresThePosition)
{
    Cell first;
    Cell second;
    CountingThing thing;
    // The thing starts in no cell, so this is a change of cell and calls setCells once; the second
    // moveTo names the same cell and must not call it again.
    thing.moveTo({1, 2, 3}, &first);
    EXPECT_EQ(thing.calls, 1);
    EXPECT_EQ(thing.lastNew, &first);
    thing.moveTo({4, 5, 6}, &first);
    EXPECT_EQ(thing.calls, 1);
    EXPECT_FLOAT_EQ(thing.position.x, 4.0f);
    thing.setCell(&second);
    EXPECT_EQ(thing.calls, 2);
    EXPECT_EQ(thing.lastOld, &first);
    EXPECT_FLOAT_EQ(thing.position.x, 4.0f); // setCell leaves the position
    // The recording override never entered the thing into a cell, so the pointer is dropped by
    // hand before the thing is destroyed.
    thing.currentCell = nullptr;
}

TEST_F(ThingTest, MovingAlongTracesThroughPortals)
{
    scenetest::LevelBlock level({{}, {}}, {scenetest::wallPortal(0, 5, 0, 1)});
    zym::World cells;
    cells.init(level.definition(), 0);
    BoxThing walker(box(4, 0, 0, 5, 1, 1));
    walker.moveTo({5, 0, 0}, cells.getCellById(0));
    EXPECT_TRUE(cells.getCellById(0)->contains(&walker));
    // The argument is a destination, not an offset: going from x = 5 to x = -3 crosses the portal
    // at x = 0, inside its half size of 5, and leads from cell 0 to cell 1. An offset of -3 would
    // stop at x = 2 and cross nothing.
    walker.moveAlong({-3, 0, 0});
    EXPECT_EQ(walker.getCellId(), 1);
    EXPECT_FALSE(cells.getCellById(0)->contains(&walker));
    EXPECT_TRUE(cells.getCellById(1)->contains(&walker));
    Cell* const* list = nullptr;
    ASSERT_EQ(walker.getCells(list), 1);
    EXPECT_EQ(list[0], cells.getCellById(1));
    // No level graph is set here, and without one the destructor does not take a drawn object out
    // of its cell, so the walker leaves explicitly.
    walker.setCell(nullptr);
    EXPECT_EQ(cells.getCellById(1)->memberCount, 0u);
}

TEST_F(ThingTest, DestroyingADrawnObjectLeavesItsCellOnlyWhileALevelIsLoaded)
{
    scenetest::LevelBlock level({{}}, {});
    zym::World cells;
    cells.init(level.definition(), 0);
    Cell* room = cells.getCellById(0);
    NodeGraph levelGraph(nullptr, SCHED_MAIN_NODEGRAPH);
    {
        BoxThing leaving(box(0, 0, 0, 1, 1, 1));
        leaving.setCell(room);
        // Set inside the block so that the object's destructor, run at the closing brace, finds a
        // level loaded and removes the object from the room.
        scene->levelGraph = &levelGraph;
    }
    EXPECT_EQ(room->memberCount, 0u);
    scene->levelGraph = nullptr;
    auto* staying = new BoxThing(box(0, 0, 0, 1, 1, 1));
    staying->setCell(room);
    delete staying;
    EXPECT_EQ(room->memberCount, 1u); // left untouched with no level; the cells' end lets the record go
}

TEST_F(ThingTest, DestructionLetsHandlesGoAndLeavesTheTree)
{
    WeakObjectRef<Thing> handle;
    {
        CountingThing thing;
        thing.setBounds(box(0, 0, 0, 1, 1, 1));
        handle.set(&thing);
        EXPECT_EQ(handle.target(), &thing);
    }
    EXPECT_TRUE(handle.isTargetGone());
    // An empty tree has its root pointing at its own sentinel.
    EXPECT_EQ(tree.root, &tree.sentinel);
}

TEST_F(ThingTest, RegistersForUpdateOnceAndLeavesTheListWhenDestroyed)
{
    CountingThing kept;
    kept.registerForUpdate();
    {
        CountingThing thing;
        thing.registerForUpdate();
        // A repeated registration adds no second entry: the list holds kept and thing once each,
        // in the order they registered, and the destructor of thing takes its entry out again.
        thing.registerForUpdate();
        EXPECT_EQ(scene->things, (std::vector<Thing*>{&kept, &thing}));
    }
    EXPECT_EQ(scene->things, std::vector<Thing*>{&kept});
}

TEST_F(ThingTest, SweepThatMissesLeavesTheHitUntouched)
{
    // The box lies on the path, so the object is asked and declines; the 42 set below shows that
    // hit is not written on a miss.
    SweepTarget wall(box(4, -1, -1, 5, 1, 1), -1, false);
    SweepHit hit{};
    hit.fraction = 42;
    EXPECT_FALSE(zym::sweepEllipsoid(tree, {0, 0, 0}, nullptr, {}, {10, 0, 0}, 0.5f, 1.0f, 0, 0, hit));
    EXPECT_EQ(hit.fraction, 42);
    // Nothing near the path at all.
    EXPECT_FALSE(zym::sweepEllipsoid(tree, {0, 50, 0}, nullptr, {}, {10, 50, 0}, 0.5f, 1.0f, 0, 0, hit));
}

TEST_F(ThingTest, SweepTakesTheFirstHitAndBreaksTiesByPriority)
{
    // Four boxes lie on the path. The fraction 0.8 loses to 0.4 outright, and among the three at
    // 0.4 the standing obstacle beats both the moving obstacle and the object that is no obstacle,
    // whatever order the tree gives them in.
    SweepTarget far(box(8, -1, -1, 9, 1, 1), 0.8f, false);
    SweepTarget movingObstacle(box(4, -1, -1, 5, 1, 1), 0.4f, true, {1, 0, 0});
    SweepTarget standingObstacle(box(4, -1, -1, 5, 1, 1), 0.4f, true);
    SweepTarget plain(box(4, -1, -1, 5, 1, 1), 0.4f, false);
    SweepHit hit{};
    ASSERT_TRUE(zym::sweepEllipsoid(tree, {0, 0, 0}, nullptr, {}, {10, 0, 0}, 0.5f, 2.0f, 7, 9, hit));
    EXPECT_EQ(hit.thing, &standingObstacle);
    EXPECT_FLOAT_EQ(hit.fraction, 0.4f);
    // The query the objects saw: an ellipsoid made a sphere by scaling z.
    EXPECT_FLOAT_EQ(far.lastQuery.radiusToHeight, 0.25f);
    // With radius 0.5 and height 2, the two scales are 0.5 / 2 = 0.25 and 2 / 0.5 = 4. The object
    // at 0.8 saw them although it did not win.
    EXPECT_FLOAT_EQ(far.lastQuery.heightToRadius, 4.0f);
    EXPECT_EQ(far.lastQuery.callerWord1, 9u);

    // Excluded objects are skipped; at equal priority the later candidate wins.
    Thing* excluded[] = {&standingObstacle, &movingObstacle};
    ASSERT_TRUE(zym::sweepEllipsoid(tree, {0, 0, 0}, nullptr, excluded, {10, 0, 0}, 0.5f, 2.0f, 0, 0, hit));
    EXPECT_EQ(hit.thing, &plain);
    // The twin ties with plain in both fraction and priority, so the winner depends on the order
    // in which the tree yields them. The test asks the tree for that order instead of assuming it.
    SweepTarget twin(box(4, -1, -1, 5, 1, 1), 0.4f, false);
    ScratchArray<Thing*> order;
    zym::queryBox(tree, box(4, -1, -1, 5, 1, 1), order);
    Thing* later = nullptr;
    for (u32 i = 0; i < order.size(); ++i)
        if (order[i] == &plain || order[i] == &twin)
            later = order[i];
    ASSERT_TRUE(zym::sweepEllipsoid(tree, {0, 0, 0}, &far, excluded, {10, 0, 0}, 0.5f, 2.0f, 0, 0, hit));
    EXPECT_EQ(hit.thing, later);
}

TEST_F(ThingTest, RayTakesTheHitNearestItsStart)
{
    // Both fractions are 0.5, so only the hit points can decide: their x is 2.5 for near and 6.5
    // for far. The third box is closest of all but reports no hit. Passing near as the object to
    // ignore then leaves far as the answer.
    SweepTarget near(box(2, -1, -1, 3, 1, 1), 0.5f, false);
    SweepTarget far(box(6, -1, -1, 7, 1, 1), 0.5f, false);
    SweepTarget missing(box(1, -1, -1, 1.5f, 1, 1), -1, false);
    zym::RayHit hit{};
    ASSERT_TRUE(zym::rayNearest(tree, {0, 0, 0}, {10, 0, 0}, nullptr, {}, hit));
    EXPECT_EQ(hit.thing, &near);
    ASSERT_TRUE(zym::rayNearest(tree, {0, 0, 0}, {10, 0, 0}, &near, {}, hit));
    EXPECT_EQ(hit.thing, &far);
    EXPECT_FALSE(zym::rayNearest(tree, {0, 5, 0}, {10, 5, 0}, nullptr, {}, hit));
}

// Pushes with a vector, some with a level; remembers what its owner was told.
class InfluenceSource : public Thing {
public:
    InfluenceSource(u32 flags, Vec3 push, f32 level) : flags(flags), push(push), level(level)
    {
        setBounds(scenetest::box(-1, -1, -1, 1, 1, 1));
    }
    bool influenceAt(Thing*, const Vec3&, u32 kind, zym::Influence& influence) override
    {
        EXPECT_EQ(kind, 0x20u);
        // Holds for each source asked, so a source is handed fresh flags and not the sum gathered
        // so far.
        EXPECT_EQ(influence.sum.flags, 0x8000u);
        influence.sum.flags = flags;
        influence.sum.vector = push;
        influence.level = level;
        return true;
    }
    void notifyOwner(zym::ThingEvent& event) override { told = event.kind; }
    u32 flags;
    Vec3 push;
    f32 level;
    s32 told = 0;
};

TEST_F(ThingTest, InfluencesAddUpAndTheHighestLevelWins)
{
    InfluenceSource wind(0x1, {1, 0, 0}, 99); // no level flag: its level is not read
    InfluenceSource water(0x100, {0, 2, 0}, -10);
    InfluenceSource lava(0x102, {0, 0, 3}, 5);
    InfluenceSource asker(0x4, {9, 9, 9}, 50);
    f32 level = 0;
    // The asker's own box contains the point too, yet it adds nothing: flag 0x4, its vector of
    // nines and its level of 50 are all absent. The flags come to 0x8103, and of the levels that
    // are read, -10 and 5, the higher is kept.
    const zym::InfluenceSum sum = zym::sumInfluences(tree, {0, 0, 0}, &asker, &level, true);
    EXPECT_EQ(sum.flags, 0x8000u | 0x1 | 0x100 | 0x102);
    EXPECT_FLOAT_EQ(sum.vector.x, 1);
    EXPECT_FLOAT_EQ(sum.vector.y, 2);
    EXPECT_FLOAT_EQ(sum.vector.z, 3);
    EXPECT_FLOAT_EQ(level, 5);
    EXPECT_EQ(wind.told, 2);
    EXPECT_EQ(asker.told, 0);

    const zym::InfluenceSum nothing = zym::sumInfluences(tree, {50, 0, 0}, nullptr, &level, false);
    EXPECT_EQ(nothing.flags, 0x8000u);
    // The level is written even when no source is found: the 5 left from the first call is
    // replaced.
    EXPECT_FLOAT_EQ(level, -50);
}

} // namespace
