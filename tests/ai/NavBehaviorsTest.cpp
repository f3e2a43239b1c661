// The navigation behaviours 45, 46 and 47 on real fighting characters in a physics world, over a
// small navigation mesh in the game's one mesh, one fixed 1/60 s step at a time.
#include "ai/NavBehaviors.h"
#include "ai/navigation/NavMeshPhysics.h"
#include "gameobject/behavior/PointParams.h"

#include "ai/navigation/NavMesh.h"
#include "combat/Combat.h"
#include "combat/CombatControl.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/NavBehaviorHost.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "physics/NavPhysicsFrame.h"
#include "physics/TimingSamples.h"
#include "scene/SceneContext.h"
#include "tests/ai/NavMeshFixture.h"
#include "tests/combat/CombatCharacterFixture.h"
#include "tests/support/NodeGraphs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using controltest::kStanding;
using controltest::kStep;

// The group walker() joins. A mover's isBlocked() looks only at this group, so a character made
// with character() alone blocks nobody until it is added.
constexpr s32 kCharacterGroup = 17;
constexpr s32 kWalkToPoint = 12;
constexpr s32 kFollow = 45;
constexpr s32 kNavigate = 46;
constexpr s32 kStraight = 47;

// A goal point the test moves.
class Goal final : public NavGoalSource {
public:
    explicit Goal(const Vec3& at) : at(at) {}
    Vec3 goal() const override { return at; }
    // Public so that a test can move the goal under a running behaviour, which gets it through
    // goal() and needs no new command.
    Vec3 at;
};

// A 5 x 5 grid of unit squares at the characters' height with a wall across its middle row, open
// only at both ends.
constexpr int kGridSide = 5;
std::vector<u8> walledGrid()
{
    // Each pair is a column and then a row: row 2, columns 1 to 3, so the wall covers x from 1 to
    // 4 and y from 2 to 3. Columns 0 and 4 stay walkable. The vertex count passed below is 6 x 6 =
    // 36, one more than the squares on each side.
    const std::vector<std::pair<int, int>> wall = {{1, 2}, {2, 2}, {3, 2}};
    return navtest::liftedBlock(navtest::gridBlock(kGridSide, kGridSide, wall),
                                (kGridSide + 1) * (kGridSide + 1), kStanding);
}

// Inside the wall's squares, with a margin for the tracking of the body's centre.
bool inWall(const Vec3& p)
{
    return p.x > 1.05f && p.x < 3.95f && p.y > 2.05f && p.y < 2.95f;
}

// Drives real characters through whole frames and lets each test choose its level graph and its
// mesh separately. SetUp connects process-wide state (the behaviour makers, the physics frame's
// mesh, the scene context) and TearDown must undo all of it. A test calls useLevel() and useMesh()
// as needed, places walkers, starts behaviours with start() or follow(), then advances with
// frame(), run() or runUntil() and looks at which behaviour ids still run.
class NavBehaviorWorld : public combattest::CharacterWorld {
protected:
    void SetUp() override
    {
        CharacterWorld::SetUp();
        navBehaviors::install();
        NavPhysicsFrame::setNavMesh(&NavMeshPhysics::game()); // as the game's start-up does
        installNodeTypes();
        // The context is registered by address, so the scene member has to stay alive until
        // TearDown unsets it.
        setSceneContext(&scene);
    }
    void TearDown() override
    {
        // The order matters: the characters' world goes first, then the context is unset before
        // the graph that scene.levelGraph points into is destroyed. The mesh is cleared while the
        // block it was built from still exists. The mesh and the makers are shared by the whole
        // process, so anything left here would reach the next test.
        CharacterWorld::TearDown();
        setSceneContext(nullptr);
        level.reset();
        NavPhysicsFrame::setNavMesh(nullptr);
        NavMesh::instance().clear();
        navBehaviorHost::setMakers({});
    }

    // The level's graph: a "navmesh" node when it has a mesh, and a locator "spot" at the point.
    void useLevel(bool withNavMesh, const Vec3& spot = {})
    {
        resbuild::NodeGraphDescription description;
        description.nodes = {
            graphNode("locator", "spot",
                      {{"localPositionX", spot.x}, {"localPositionY", spot.y}, {"localPositionZ", spot.z}})};
        // The tests that need 45 to work over the mesh depend on this node. The mesh itself is
        // built separately by useMesh(), so a level can lack the node while a mesh is loaded.
        if (withNavMesh)
            description.nodes.push_back(graphNode("timer", "navmesh"));
        level = std::make_unique<BuiltGraph>(description);
        ASSERT_TRUE(level->built);
        // A raw pointer into the level just built. It must be set again each time the level is
        // replaced, as happens when a test calls useLevel() in a loop.
        scene.levelGraph = &level->graph;
    }
    void useMesh(std::vector<u8> bytes)
    {
        // The bytes are moved into the fixture first, so the memory handed to build() lives as
        // long as the test and not just as long as this call.
        block = std::move(bytes);
        ASSERT_TRUE(NavMesh::instance().build(block.data(), block.size()));
    }

    // A computer-driven character standing at (x, y), facing +y, in the characters' group.
    Combat& walker(f32 x, f32 y)
    {
        Combat& c = character({x, y, kStanding});
        c.controlMode_ = kControlModeAI;
        GameObjectManager::instance().addToGroup(kCharacterGroup, c.gameObject());
        // frame() ticks the controls of the characters in this list only. The pointers are not
        // owning: whoever deletes a character in the middle of a test has to take it out of the
        // list before the next frame.
        walkers.push_back(&c);
        return c;
    }

    // One frame as the game runs it: the controls, the world's step (the bodies run their
    // controls), every object's update with its behaviours, then the ring's turn moves on.
    void frame()
    {
        const f32 dt = kStep;
        for (Combat* c : walkers)
            if (CombatControl* control = c->control())
                control->tick(&dt);
        physics.runSyncStep(kStep);
        clock.run(clock.currentTick + 1, 1.0f);
        physics.runSimulationStep(kStep);
        GameObjectManager::instance().updateAll(kStep);
        // The turn moves on last, so Combat::currentTurn() read before a call to frame() names the
        // character whose turn it is during that frame.
        Combat::advanceRing();
    }
    void run(int frames)
    {
        for (int i = 0; i < frames; ++i)
            frame();
    }
    // Frames until the test answers true, at most limit; the frames it took (limit + 1: never).
    template <typename Done> int runUntil(int limit, Done done)
    {
        // The test is asked only after a frame, so the smallest answer is 1. It is asked after
        // each frame up to the one that ends the loop, which lets callers gather facts in it, such
        // as whether a character ever stood in the wall. Comparing the result with the limit tells
        // success from never: with limit 600, a result of 601 means it did not happen.
        for (int i = 1; i <= limit; ++i) {
            frame();
            if (done())
                return i;
        }
        return limit + 1;
    }

    static BehaviorBase* start(Combat& c, s32 id, const Vec3& point, f32 speed = 1.0f)
    {
        // Values are read back in the order they are added: the point first, then the speed. The
        // calls name ComplexObject explicitly so that its own functions run, whatever Combat
        // declares under the same names.
        BehaviorCommand command(id, nullptr, 1);
        const f32 values[3] = {point.x, point.y, point.z};
        command.addVector(values);
        command.addFloat(speed);
        return c.ComplexObject::startBehavior(command).target();
    }
    static BehaviorBase* follow(Combat& c, Goal* goal, f32 speed = 1.0f)
    {
        BehaviorCommand command(kFollow, nullptr, 1);
        // Without a goal no object is added at all, so the speed becomes the first value. This is
        // how the cases without a target are made.
        if (goal)
            command.addObject(goal);
        command.addFloat(speed);
        return c.ComplexObject::startBehavior(command).target();
    }
    static bool runs(Combat& c, s32 id) { return c.ComplexObject::contains(id); }
    static f32 speedOf(Combat& c) { return c.control()->speed; }
    // The counter is 16 bits wide and may wrap, so a difference between two readings has to be cut
    // back to u16.
    static u16 searches() { return NavMesh::instance().searchCounter(); }

    SceneContext scene;
    std::unique_ptr<BuiltGraph> level;
    std::vector<u8> block;
    std::vector<Combat*> walkers;
};

// ---- 45 ----

struct FollowCase {
    const char* what;
    bool levelHasMesh;
    bool withTarget;
    Vec3 goalOffset;
    const char* expectedClass;
    bool endsAtOnce;
};

const FollowCase kFollowCases[] = {
    {"within 0.1 in x and y, whatever the height", false, true, {0.05f, 0.05f, 3.0f}, "navToTarget", true},
    {"within 0.1 over the mesh", true, true, {0.05f, -0.05f, 3.0f}, "navToTargetNavMesh", true},
    {"0.2 away", false, true, {0.0f, 0.2f, 0.0f}, "navToTarget", false},
    {"0.2 away over the mesh", true, true, {0.2f, 0.0f, 0.0f}, "navToTargetNavMesh", false},
    {"without a target", false, false, {}, "navToTarget", true},
    {"without a target over the mesh", true, false, {}, "navToTargetNavMesh", true},
};

class FollowTarget : public NavBehaviorWorld, public testing::WithParamInterface<FollowCase> {};

TEST_P(FollowTarget, EndsOnceTheGoalIsReachedAndStopsTheCharacter)
{
    const FollowCase& k = GetParam();
    useLevel(k.levelHasMesh);
    // The mesh is built in every case, even when the level has no "navmesh" node. The class
    // expected below therefore depends on the level's graph and not on whether a mesh is loaded.
    useMesh(walledGrid());
    Combat& c = walker(2.5f, 0.5f);
    // The character is given a speed beforehand, so that finding 0 afterwards shows that the
    // behaviour stopped it.
    c.control()->setMoveSpeed(1.0f, false);
    Goal goal(c.position() + k.goalOffset);
    BehaviorBase* b = follow(c, k.withTarget ? &goal : nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(b->getName(), k.expectedClass);
    frame();
    EXPECT_EQ(runs(c, kFollow), !k.endsAtOnce) << k.what;
    if (k.endsAtOnce && k.withTarget) {
        EXPECT_EQ(speedOf(c), 0.0f) << k.what << ": stopped, the control being free to move";
    }
}

INSTANTIATE_TEST_SUITE_P(Goals, FollowTarget, testing::ValuesIn(kFollowCases));

// The mover it follows goes away while it walks: 45 stops the character and ends.
TEST_F(NavBehaviorWorld, FollowingEndsWhenItsTargetGoesAway)
{
    for (bool overMesh : {false, true}) {
        useLevel(overMesh);
        useMesh(walledGrid());
        Combat& c = walker(2.5f, 0.5f);
        auto goal = std::make_unique<Goal>(Vec3{2.5f, 1.8f, kStanding});
        ASSERT_NE(follow(c, goal.get()), nullptr);
        // Five frames are a twelfth of a second, with the goal 1.3 units off, so 45 is still on
        // its way when the goal disappears. Without the two checks below, a behaviour that had
        // ended early would pass as well.
        run(5);
        ASSERT_TRUE(runs(c, kFollow));
        ASSERT_GT(speedOf(c), 0.0f) << overMesh;
        goal.reset();
        frame();
        EXPECT_FALSE(runs(c, kFollow)) << overMesh;
        EXPECT_EQ(speedOf(c), 0.0f) << overMesh;
        // The second round runs in the same world, so this round's character has to be gone.
        // deleteObject() is followed by flushDeletes() to complete the removal, and the list is
        // emptied because frame() would otherwise use a dangling pointer.
        c.stopMovement();
        GameObjectManager::instance().deleteObject(c.gameObject());
        GameObjectManager::instance().flushDeletes();
        walkers.clear();
    }
}

// A species that does not use the mesh, on a level that has one: 45 steers straight, replacing
// its behaviour 47 every frame, and never searches a path.
TEST_F(NavBehaviorWorld, FollowingStraightReplacesItsStepEveryFrameAndNeverPlans)
{
    useLevel(true);
    useMesh(walledGrid());
    species->doNotUseNavmesh = true;
    Combat& c = walker(2.5f, 0.5f);
    Goal goal({2.5f, 4.5f, kStanding});
    BehaviorBase* b = follow(c, &goal, 0.5f);
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(b->getName(), "navToTarget");
    const u16 before = searches();
    bool crossedTheWall = false;
    const int frames = runUntil(600, [&] {
        // Asked after every frame: exactly one 47 while 45 runs, so the replaced one must be gone
        // by then, and none once 45 has ended.
        EXPECT_EQ(c.ComplexObject::countById(kStraight), runs(c, kFollow) ? 1 : 0);
        if (BehaviorBase* step = c.ComplexObject::firstById(kStraight)) {
            // A step started in this frame is at most one step old, and one kept from the frame
            // before would be about two. The limit of 1.5 separates them and leaves room for
            // rounding.
            EXPECT_LE(step->age, 1.5f * kStep) << "a fresh one each frame";
        }
        crossedTheWall = crossedTheWall || inWall(c.position());
        return !runs(c, kFollow);
    });
    EXPECT_LE(frames, 600);
    EXPECT_EQ(searches(), before);
    EXPECT_TRUE(crossedTheWall) << "straight through the mesh's wall";
    EXPECT_LT(std::hypot(c.position().x - 2.5f, c.position().y - 4.5f), 0.1f);
}

// Over the mesh, 45 plans 46, whose 47 steps follow the path round the wall. The last half unit
// is the mover's: within 0.5 every new 46 ends at once, and 45 waits for its goal.
TEST_F(NavBehaviorWorld, FollowingOverTheMeshWalksRoundAWall)
{
    useLevel(true);
    useMesh(walledGrid());
    Combat& c = walker(2.5f, 0.5f);
    const Vec3 target = {2.5f, 4.5f, kStanding};
    Goal goal(target);
    ASSERT_NE(follow(c, &goal, 0.5f), nullptr);
    // Old samples are dropped so that the count below covers a single frame, the one in which 45
    // makes its first plan.
    clearTimingSamples();
    frame();
    ASSERT_TRUE(runs(c, kNavigate));
    int timedPlans = 0;
    for (int i = 0; i < timingSampleCount(); ++i)
        timedPlans += std::string(timingSample(i).label) == "Navmesh" ? 1 : 0;
    EXPECT_EQ(timedPlans, 1) << "the plan is timed";
    bool planned = false, stepped = false, crossedTheWall = false;
    const int frames = runUntil(1200, [&] {
        planned = planned || runs(c, kNavigate);
        stepped = stepped || runs(c, kStraight);
        crossedTheWall = crossedTheWall || inWall(c.position());
        // The full 3D distance, unlike the flat one that ends 45. At this point 46 has nothing
        // left to do, but 45 is still waiting for its own 0.1.
        return vec3Length(c.position() - target) < 0.5f;
    });
    EXPECT_LE(frames, 1200) << "at " << c.position().x << ", " << c.position().y;
    EXPECT_TRUE(planned);
    EXPECT_TRUE(stepped);
    EXPECT_FALSE(crossedTheWall);
    // Half a second more shows that the state is stable: 45 keeps running, no 47 step is left
    // over, and the character has not drifted out of the half unit.
    run(30);
    EXPECT_TRUE(runs(c, kFollow));
    EXPECT_FALSE(runs(c, kStraight));
    EXPECT_LT(vec3Length(c.position() - target), 0.5f) << "standing";

    // No new command is given. The 45 that has been waiting must notice the moved goal and plan
    // again.
    goal.at = {2.5f, 0.5f, kStanding}; // back round the wall
    EXPECT_LE(runUntil(1200, [&] { return vec3Length(c.position() - goal.at) < 0.5f; }), 1200);
}

// A physical wall across the way that the mesh does not show: a fixed box from x = -0.5 to 5.5
// with its near face at y = 1.4.
resbuild::NodeGraphDescription wallGraph()
{
    resbuild::NodeGraphDescription graph;
    graph.nodes.push_back(graphNode("transform", "wall"));
    resbuild::PhysicsPackfile& physics = graph.physics;
    // The box is given by half sizes and then placed by its centre: 2.5 - 3.0 = -0.5 and 2.5 + 3.0
    // = 5.5 in x, and 1.5 - 0.1 = 1.4 for the near face in y. It is wider than the 5-unit grid, so
    // there is no way round it.
    physics.addBody("wall", physics.addBox(3.0f, 0.1f, 1.0f), phys::MOTION_FIXED, 2.5f, 1.5f, 0.5f, 0.0f);
    physics.addSystemOfAll("wall");
    return graph;
}

// The probe towards the next waypoint meets the wall within 1.5 body radii: 45 stops the
// character, ends and cancels its 46.
TEST_F(NavBehaviorWorld, FollowingStopsBeforeAWallTheMeshDoesNotShow)
{
    useLevel(true);
    // The same grid with no wall squares, so the planned path leads straight through the physical
    // box and only the probe can stop the character.
    useMesh(navtest::liftedBlock(navtest::gridBlock(kGridSide, kGridSide, {}),
                                 (kGridSide + 1) * (kGridSide + 1), kStanding));
    BuiltGraph wall(wallGraph());
    ASSERT_TRUE(wall.built);
    Combat& c = walker(2.5f, 0.5f);
    Goal goal({2.5f, 4.5f, kStanding});
    ASSERT_NE(follow(c, &goal, 0.5f), nullptr);
    bool planned = false;
    EXPECT_LE(runUntil(120,
                       [&] {
                           planned = planned || runs(c, kNavigate);
                           return !runs(c, kFollow);
                       }),
              120);
    EXPECT_TRUE(planned);
    EXPECT_FALSE(runs(c, kNavigate));
    EXPECT_EQ(speedOf(c), 0.0f);
    // The character starts at y = 0.5, so it has to end between 0.55 and 0.9: it really walked,
    // yet kept half a unit from the wall's near face.
    EXPECT_GT(c.position().y, 0.55f) << "it set off";
    EXPECT_LT(c.position().y, 1.4f - 0.5f) << "stopped short of the wall";
}

// Several characters following targets across the wall: at most one search a frame, each
// character starting its 46 only in its own turn of the ring, and every one of them planning.
TEST_F(NavBehaviorWorld, OnlyTheCharacterWhoseTurnItIsPlans)
{
    useLevel(true);
    useMesh(walledGrid());
    Goal goal({2.5f, 4.5f, kStanding});
    for (f32 x : {0.5f, 2.5f, 4.5f})
        ASSERT_NE(follow(walker(x, 0.5f), &goal, 0.5f), nullptr);
    std::vector<int> plans(walkers.size(), 0);
    for (int i = 0; i < 240; ++i) {
        // The 46 each character has before the frame, compared afterwards to recognise a new one.
        std::vector<BehaviorBase*> before;
        for (Combat* w : walkers)
            before.push_back(w->ComplexObject::firstById(kNavigate));
        // Read before frame(), which ends by passing the turn on.
        const Combat* head = Combat::currentTurn();
        const u16 counted = searches();
        frame();
        // The cast keeps the difference right when the counter wraps: from 65535 to 0 it gives 1.
        EXPECT_LE(u16(searches() - counted), 1) << "frame " << i;
        for (std::size_t k = 0; k < walkers.size(); ++k) {
            BehaviorBase* now = walkers[k]->ComplexObject::firstById(kNavigate);
            // A different pointer is not enough, because an older 46 can become the first one
            // found when another ends. The age limit accepts only one started in this frame.
            if (now && now != before[k] && now->age <= 1.5f * kStep) {
                ++plans[k];
                EXPECT_EQ(walkers[k], head) << "frame " << i << ", character " << k;
            }
        }
    }
    for (std::size_t k = 0; k < walkers.size(); ++k)
        EXPECT_GT(plans[k], 0) << "character " << k;
}

// ---- 46 ----

struct NavigateCase {
    const char* what;
    bool withDestination;
    Vec3 offset;
};

// The first offset is about 0.42 long, under 0.5. The second leads from x = 0.5 to 6.5, onto the
// other square, so a triangle exists there but no way to it.
const NavigateCase kEndsAtOnce[] = {
    {"within 0.5 in 3D", true, {0.3f, 0.0f, 0.3f}},
    {"no path: the far island", true, {6.0f, 0.0f, 0.0f}},
    {"no destination", false, {}},
};

class NavigateEnds : public NavBehaviorWorld, public testing::WithParamInterface<NavigateCase> {};

// Two unit squares apart: a square the walker stands on, another from x = 6.
std::vector<u8> twoIslands()
{
    std::vector<Vec3> vertices;
    for (f32 x0 : {0.0f, 6.0f})
        for (const Vec3& corner : {Vec3{0, 0, 0}, Vec3{0, 1, 0}, Vec3{1, 0, 0}, Vec3{1, 1, 0}})
            vertices.push_back({corner.x + x0, corner.y, kStanding});
    // Vertices 0 to 3 belong to the first square and 4 to 7 to the second. The triangles of a
    // square share its diagonal, and no vertex is common to both squares, so nothing connects
    // them.
    return navtest::writeBlock(vertices, {{0, 1, 2}, {2, 1, 3}, {4, 5, 6}, {6, 5, 7}});
}

TEST_P(NavigateEnds, AtOnceAndWithoutASearchWhenNearOrWithoutAWay)
{
    const NavigateCase& k = GetParam();
    useMesh(twoIslands());
    Combat& c = walker(0.5f, 0.5f);
    // If 46 started before the character had a triangle, it could end for that reason alone and
    // the cases would prove nothing.
    run(2); // the frame finds the triangle under the character
    ASSERT_NE(c.currentTriangle(), nullptr);
    // Built by hand and not with start(), which always adds a point, while one case needs a
    // command without any.
    BehaviorCommand command(kNavigate, nullptr, 1);
    if (k.withDestination) {
        const Vec3 at = c.position() + k.offset;
        const f32 values[3] = {at.x, at.y, at.z};
        command.addVector(values);
    }
    ASSERT_NE(c.ComplexObject::startBehavior(command).target(), nullptr);
    frame();
    EXPECT_FALSE(runs(c, kNavigate)) << k.what;
    EXPECT_FALSE(runs(c, kStraight)) << k.what;
}

INSTANTIATE_TEST_SUITE_P(Destinations, NavigateEnds, testing::ValuesIn(kEndsAtOnce));

TEST_F(NavBehaviorWorld, NavigatingAcrossTheMeshReachesItsDestination)
{
    useMesh(walledGrid());
    Combat& c = walker(2.5f, 0.5f);
    run(2);
    ASSERT_NE(start(c, kNavigate, {2.5f, 4.5f, kStanding}, 0.5f), nullptr);
    bool crossedTheWall = false;
    const int frames = runUntil(1200, [&] {
        crossedTheWall = crossedTheWall || inWall(c.position());
        // 46 ends within half a unit of its destination, while the 47 it started last may still be
        // walking. That is why the stop itself is checked separately further down.
        return !runs(c, kNavigate);
    });
    EXPECT_LE(frames, 1200);
    EXPECT_FALSE(crossedTheWall);
    EXPECT_LT(vec3Length(c.position() - Vec3{2.5f, 4.5f, kStanding}), 0.5f);
    // Its last step walks on to its point and stops the character there.
    EXPECT_LE(c.ComplexObject::countById(kStraight), 1);
    EXPECT_LE(runUntil(60, [&] { return !runs(c, kStraight); }), 60);
    EXPECT_LT(vec3Length(c.position() - Vec3{2.5f, 4.5f, kStanding}), 0.2f);
    EXPECT_EQ(speedOf(c), 0.0f);
}

TEST_F(NavBehaviorWorld, NavigatingToALocatorTakesItsWorldPosition)
{
    useLevel(false, {3.5f, 4.5f, kStanding});
    useMesh(walledGrid());
    Combat& c = walker(2.5f, 0.5f);
    run(2);
    BehaviorCommand byName(kNavigate, nullptr, 1);
    byName.addString("spot");
    // The cast to the concrete class gives access to the destination. It is read before any frame
    // runs, so the name must already have been resolved when the behaviour started.
    auto* toSpot = static_cast<navToPointBrolk3*>(c.ComplexObject::startBehavior(byName).target());
    ASSERT_NE(toSpot, nullptr);
    EXPECT_FLOAT_EQ(toSpot->destination.x, 3.5f);
    EXPECT_FLOAT_EQ(toSpot->destination.y, 4.5f);
    EXPECT_FLOAT_EQ(toSpot->destination.z, kStanding);

    BehaviorCommand unknown(kNavigate, nullptr, 1);
    unknown.addString("nowhere");
    ASSERT_NE(c.ComplexObject::startBehavior(unknown).target(), nullptr);
    frame();
    // The 46 heading for "spot" is still far from its goal and keeps running. The one left is that
    // one, so the failed start did not disturb it.
    EXPECT_EQ(c.ComplexObject::countById(kNavigate), 1) << "the unknown name's ended at once";
}

// ---- 47 ----

// The owner at the origin heading for (0, 3); the other character at `other`.
struct BlockCase {
    const char* what;
    Vec3 other;
    bool blocks;
    Vec3 destination = {0.0f, 3.0f, 0.0f};
};

// At (0.6, 0.5) and (0.7, 0.5) the squared distances are 0.61 and 0.74, both below 1, so only the
// distance from the line makes the difference. At 1.2 ahead the squared distance of 1.44 exceeds 1
// although the other stands right on the line. The last case repeats the first position with the
// destination moved to 0.8, short of the other character.
const BlockCase kBlockCases[] = {
    {"1.0 ahead on the line", {0.0f, 1.0f, 0.0f}, true},
    {"1.0 behind", {0.0f, -1.0f, 0.0f}, false},
    {"ahead, 0.6 off the line", {0.6f, 0.5f, 0.0f}, true},
    {"ahead, 0.7 off the line", {0.7f, 0.5f, 0.0f}, false},
    {"ahead on the line, squared distance 1.44 of a radius sum 1", {0.0f, 1.2f, 0.0f}, false},
    {"beyond the destination", {0.0f, 1.0f, 0.0f}, false, {0.0f, 0.8f, 0.0f}},
};

class Blocking : public NavBehaviorWorld, public testing::WithParamInterface<BlockCase> {};

TEST_P(Blocking, OnlyACharacterAheadNearTheLineBlocks)
{
    const BlockCase& k = GetParam();
    Combat& c = walker(0.0f, 0.0f);
    walker(k.other.x, k.other.y);
    // The cases are written at height 0, and walker() puts both characters at kStanding, so the
    // destination is lifted to match. No frame runs before isBlocked() is asked, so the positions
    // are still exactly those of the case.
    auto* mover = static_cast<MoveToPointAvoidCharacters*>(
        start(c, kStraight, k.destination + Vec3{0.0f, 0.0f, kStanding}));
    ASSERT_NE(mover, nullptr);
    EXPECT_EQ(mover->isBlocked(), k.blocks) << k.what;
}

INSTANTIATE_TEST_SUITE_P(Others, Blocking, testing::ValuesIn(kBlockCases));

TEST_F(NavBehaviorWorld, OnlyTheCharactersGroupAndNotThePlayerBlock)
{
    Combat& c = walker(0.0f, 0.0f);
    Combat& other = character({0.0f, 1.0f, kStanding}); // in no group
    auto* mover = static_cast<MoveToPointAvoidCharacters*>(start(c, kStraight, {0.0f, 3.0f, kStanding}));
    ASSERT_NE(mover, nullptr);
    EXPECT_FALSE(mover->isBlocked());
    GameObjectManager::instance().addToGroup(kCharacterGroup, other.gameObject());
    EXPECT_TRUE(mover->isBlocked());
    GameObjectManager::instance().player.set(other.gameObject());
    EXPECT_FALSE(mover->isBlocked()) << "the player is passed over";
    // The manager is shared by all tests, so the player must not stay set to a character of this
    // world.
    GameObjectManager::instance().player.reset();
}

TEST_F(NavBehaviorWorld, AMoverStandsWhileAnotherBlocksItAndWalksOnceItHasGone)
{
    Combat& c = walker(0.0f, 0.0f);
    Combat& other = walker(0.0f, 1.0f);
    ASSERT_NE(start(c, kStraight, {0.0f, 3.0f, kStanding}), nullptr);
    run(30);
    EXPECT_TRUE(runs(c, kStraight));
    EXPECT_LT(std::fabs(c.position().y), 0.01f) << "standing";
    EXPECT_EQ(speedOf(c), 0.0f);
    // Well away from the line x = 0 that the mover walks along. The same 47 has been waiting all
    // the time and now carries on without a new command.
    other.setPosition({4.0f, 4.0f, kStanding});
    EXPECT_LE(runUntil(120, [&] { return !runs(c, kStraight); }), 120);
    EXPECT_GT(c.position().y, 3.0f);
}

struct PassCase {
    const char* what;
    Vec3 destination;
    int mostFrames; // frames until it has ended
};

// The point straight above has no distance left on the ground, so there is no direction to walk
// in, and the behaviour must end in its first frame.
const PassCase kPassCases[] = {
    {"a point ahead, once passed", {0.0f, 2.0f, kStanding}, 60},
    {"a point straight above, at once", {0.0f, 0.0f, 3.0f}, 1},
};

class Passing : public NavBehaviorWorld, public testing::WithParamInterface<PassCase> {};

TEST_P(Passing, EndsOncePastItsPointAndMovesThePathOn)
{
    const PassCase& k = GetParam();
    Combat& c = walker(0.0f, 0.0f);
    // The route is made up and no mesh is built here. Only the cursor matters: it has to go from 0
    // to 1, one entry for one point passed.
    c.path->triangles = {0, 1, 2};
    c.path->cursor = 0;
    ASSERT_NE(start(c, kStraight, k.destination), nullptr);
    f32 lastY = c.position().y;
    const int frames = runUntil(k.mostFrames, [&] {
        // Recorded only while 47 runs, so lastY ends as the last position at which the behaviour
        // still wanted to go on. The final position is past the point, and checking that against
        // the upper limit would be wrong.
        if (runs(c, kStraight))
            lastY = c.position().y;
        return !runs(c, kStraight);
    });
    EXPECT_LE(frames, k.mostFrames) << k.what;
    EXPECT_EQ(c.path->cursor, 1) << k.what;
    EXPECT_LE(lastY, k.destination.y + 0.1f) << k.what << ": running only up to the point";
    if (k.mostFrames > 1) {
        EXPECT_GT(c.position().y, k.destination.y) << k.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Points, Passing, testing::ValuesIn(kPassCases));

// ---- the values and the stop ----

struct SpeedCase {
    const char* what;
    int values; // 0: none; 1: the number; 2: a string, then the number
    f32 number;
    f32 expected;
};

// In the third case the string stands where the speed is expected. The reader answers 1 without
// skipping it, so the 0.25 behind it is not found.
const SpeedCase kSpeedCases[] = {
    {"a negative speed is 0", 1, -2.0f, 0.0f},
    {"a missing speed is 1", 0, 0.0f, 1.0f},
    {"a value of another type counts as missing and stays", 2, 0.25f, 1.0f},
    {"a speed as given", 1, 0.25f, 0.25f},
};

class Speeds : public testing::TestWithParam<SpeedCase> {};

TEST_P(Speeds, AreReadAfterTheDestination)
{
    const SpeedCase& k = GetParam();
    BehaviorCommand command(kStraight, nullptr, 1);
    if (k.values == 2)
        command.addString("walk");
    if (k.values != 0)
        command.addFloat(k.number);
    EXPECT_EQ(readPositionalSpeed(command), k.expected) << k.what;
    if (k.values == 2) {
        EXPECT_EQ(command.peekTag(), kParamString) << "left for the next read";
    }
}

INSTANTIATE_TEST_SUITE_P(Values, Speeds, testing::ValuesIn(kSpeedCases));

TEST_F(NavBehaviorWorld, StoppingAIMovementEndsEveryNavigationBehaviour)
{
    useMesh(walledGrid());
    Combat& c = walker(2.5f, 0.5f);
    run(2);
    Goal goal({0.5f, 0.5f, kStanding});
    ASSERT_NE(follow(c, &goal), nullptr);
    ASSERT_NE(start(c, kNavigate, {2.5f, 4.5f, kStanding}), nullptr);
    ASSERT_NE(start(c, kWalkToPoint, {4.5f, 0.5f, kStanding}), nullptr);
    // The test starts 12, 45 and 46 but no 47. The one required below has to come from the others,
    // and stopping must end it too.
    run(2);
    ASSERT_TRUE(runs(c, kWalkToPoint));
    ASSERT_TRUE(runs(c, kFollow));
    ASSERT_TRUE(runs(c, kNavigate));
    ASSERT_TRUE(runs(c, kStraight));
    ASSERT_GT(speedOf(c), 0.0f);

    c.stopMovement();
    EXPECT_FALSE(runs(c, kWalkToPoint));
    EXPECT_FALSE(runs(c, kFollow));
    EXPECT_FALSE(runs(c, kNavigate));
    EXPECT_FALSE(runs(c, kStraight));
    EXPECT_EQ(speedOf(c), 0.0f);
    const Vec3 stoppedAt = c.position();
    run(10);
    // The first place in the list is empty, so no behaviour of any kind is left, not just none of
    // the four ids checked above.
    EXPECT_EQ(c.ComplexObject::nth(0), nullptr) << "nothing starts again";
    EXPECT_LT(vec3Length(c.position() - stoppedAt), 0.01f);
}

} // namespace
