// The AI mover on real fighting characters: arrival and facing, the turn in place, the start of
// the navigate-to-target behaviour after "timeBetweenNavigations" of steering, the leash, and
// the wall ahead that the navigation mesh shows can be passed.
#include "ai/AIMover.h"

#include "ai/navigation/NavMesh.h"
#include "ai/navigation/NavMeshPhysics.h"
#include "core/Quat.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "physics/NavPhysicsFrame.h"
#include "scene/SceneContext.h"
#include "tests/ai/AttackWorld.h"
#include "tests/ai/NavMeshFixture.h"
#include "tests/support/NodeGraphs.h"

#include <cmath>
#include <memory>

namespace {

using aitest::kNavigateToTarget;
using aitest::kStanding;
using aitest::kStep;

// A command whose target position is a point the test sets.
class PointCommand final : public AICommand {
public:
    using AICommand::AICommand;
    void getTargetPosition(Vec3& out) override { out = point; }
    s32 getType() const override { return AICOMMAND_NONE; }
    Vec3 point{};
};

// A target mover whose face point the test sets.
class FacingMover final : public AITargetMover {
public:
    using AITargetMover::AITargetMover;
    void updateFacePoint() override { facePoint_ = face; }
    Vec3 face{};
};

// A goal for a navigation the mover did not start.
class Goal final : public NavGoalSource {
public:
    Vec3 goal() const override { return at; }
    Vec3 at{};
};

class MoverWorld : public aitest::AttackWorld {
protected:
    // The character's brain with a point command active, its target point at (x, y).
    PointCommand& pointAt(Combat& c, f32 x, f32 y)
    {
        AIBrain& brain = brainOf(c);
        auto* command = new PointCommand(brain);
        command->point = {x, y, kStanding};
        delete brain.commands[AIBrain::SLOT_SEE_PLAYER];
        brain.commands[AIBrain::SLOT_SEE_PLAYER] = command;
        brain.activeSlot = AIBrain::SLOT_SEE_PLAYER;
        return *command;
    }
    // Frames with the mover updated before each; the frames until done() (limit + 1: never).
    template <typename Done> int moveUntil(AIMover& mover, int limit, Done done)
    {
        for (int i = 1; i <= limit; ++i) {
            mover.update(kStep);
            frame();
            if (done())
                return i;
        }
        return limit + 1;
    }
};

struct ArrivalCase {
    const char* name;
    Vec3 goalOffset;
    bool arrived;
};

// Within 0.1 in x and y, whatever the height.
const ArrivalCase kArrivalCases[] = {
    {"0.09 along x", {0.09f, 0.0f, 0.0f}, true},
    {"0.09 along x, 3 above", {0.09f, 0.0f, 3.0f}, true},
    {"0.07 along both", {0.07f, 0.07f, 0.0f}, true},
    {"0.11 along y", {0.0f, 0.11f, 0.0f}, false},
};

TEST_F(MoverWorld, ArrivesWithinATenthInXAndYAndActivatingClearsIt)
{
    for (const ArrivalCase& k : kArrivalCases) {
        SCOPED_TRACE(k.name);
        fresh();
        player(5.0f, 5.0f);
        Combat& c = enemy(0.0f, 0.0f);
        PointCommand& command = pointAt(c, 0.0f, 0.0f);
        command.point = c.position() + k.goalOffset;
        AITargetMover mover(brainOf(c), 1.0f);
        mover.update(kStep);
        EXPECT_FALSE(mover.isArrived()) << "an inactive mover does nothing";
        mover.activate();
        mover.update(kStep);
        EXPECT_EQ(mover.isArrived(), k.arrived);
        mover.activate();
        EXPECT_FALSE(mover.isArrived());
    }
}

TEST_F(MoverWorld, FacesWithinFiveDegreesInXAndY)
{
    player(5.0f, 5.0f);
    Combat& c = enemy(0.0f, 0.0f);
    pointAt(c, 0.0f, 0.0f);
    FacingMover mover(brainOf(c), 1.0f);
    struct Case {
        f32 degrees; // from the character's forward (+y), toward -x
        f32 height;
        bool facing;
    };
    const Case cases[] = {{0.0f, 0.0f, true},  {4.9f, 0.0f, true},   {-4.9f, 4.0f, true},
                          {5.1f, 0.0f, false}, {-5.1f, 0.0f, false}, {180.0f, 0.0f, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.degrees);
        const f32 a = k.degrees * 3.14159265f / 180.0f;
        mover.face = c.position() + Vec3{-std::sin(a) * 4.0f, std::cos(a) * 4.0f, k.height};
        mover.updateFacePoint();
        mover.checkFacing();
        EXPECT_EQ(mover.isFacing(), k.facing);
    }
}

TEST_F(MoverWorld, ArrivedButTurnedAwayItTurnsInPlaceQuickly)
{
    player(6.0f, 6.0f);
    Combat& c = enemy(0.0f, 0.0f);
    PointCommand& command = pointAt(c, 0.0f, 0.0f);
    command.point = c.position();
    FacingMover mover(brainOf(c), 1.0f);
    mover.face = c.position() + Vec3{4.0f, 0.0f, 0.0f}; // a quarter turn to the right
    mover.activate();
    // A quarter turn at 720 degrees a second takes 8 frames; at the walking rate of 100 it
    // would take 54.
    const int frames = moveUntil(mover, 60, [&] { return mover.isFacing(); });
    EXPECT_LE(frames, 12);
    EXPECT_FALSE(mover.navigating);
    EXPECT_FALSE(runs(c, kNavigateToTarget));
}

TEST_F(MoverWorld, StartsTheNavigationAfterTimeBetweenNavigationsOfSteering)
{
    struct Case {
        f32 timeBetweenNavigations;
        int frames; // the frame of movement on which the navigation starts
    };
    const Case cases[] = {{0.0f, 1}, {0.5f, 30}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.timeBetweenNavigations);
        fresh();
        player(6.0f, 6.0f);
        Combat& c = enemy(-4.0f, -4.0f);
        c.aiStats.timeBetweenNavigations.set(k.timeBetweenNavigations);
        pointAt(c, -4.0f, 6.0f);
        AITargetMover mover(brainOf(c), 1.0f);
        mover.activate();
        const int started = moveUntil(mover, 90, [&] { return runs(c, kNavigateToTarget); });
        EXPECT_NEAR(started, k.frames, 1);
        EXPECT_TRUE(mover.navigating);
        mover.deactivate();
        EXPECT_FALSE(runs(c, kNavigateToTarget)) << "the mover ends the navigation it started";
        EXPECT_FALSE(mover.isActive());
    }
}

// Before any navigation the mover walks its character straight at the goal, at the speed the
// navigation would take: steering alone would only turn it.
TEST_F(MoverWorld, SteeringDirectlyWalksTowardTheGoal)
{
    player(6.0f, 6.0f);
    Combat& c = enemy(-4.0f, -4.0f);
    c.aiStats.timeBetweenNavigations.set(100.0f);
    pointAt(c, -4.0f, 6.0f);
    AITargetMover mover(brainOf(c), 1.0f);
    mover.activate();
    const f32 before = 10.0f;
    moveUntil(mover, 60, [] { return false; });
    EXPECT_FALSE(runs(c, kNavigateToTarget));
    const f32 after = std::fabs(6.0f - c.position().y);
    EXPECT_LT(after, before - 1.0f) << "a second of steering brought it over a unit closer";
}

TEST_F(MoverWorld, LeavesANavigationItDidNotStartAlone)
{
    player(6.0f, 6.0f);
    Combat& c = enemy(-4.0f, -4.0f);
    c.aiStats.timeBetweenNavigations.set(0.0f);
    pointAt(c, -4.0f, 6.0f);
    Goal goal;
    goal.at = {-4.0f, 6.0f, kStanding};
    BehaviorCommand command(kNavigateToTarget, nullptr, 1);
    command.addObject(&goal);
    command.addFloat(1.0f);
    c.ComplexObject::startBehavior(command);
    ASSERT_TRUE(runs(c, kNavigateToTarget));

    AITargetMover mover(brainOf(c), 1.0f);
    mover.activate();
    moveUntil(mover, 5, [] { return false; });
    EXPECT_EQ(c.ComplexObject::countById(kNavigateToTarget), 1) << "no second navigation";
    EXPECT_FALSE(mover.navigating);
    mover.deactivate();
    EXPECT_TRUE(runs(c, kNavigateToTarget));
}

TEST_F(MoverWorld, ALeashOfZeroCountsAnyDistanceAsOutside)
{
    struct Case {
        f32 leash;
        bool outside;
    };
    const Case cases[] = {{0.0f, true}, {40.0f, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.leash);
        fresh();
        player(6.0f, 0.0f);
        Combat& c = enemy(-3.0f, 0.0f);
        c.homePoint = {-6.0f, 0.0f, kStanding}; // the character and its target both away from home
        c.aiStats.doNotGoFurtherThan.set(k.leash);
        PointCommand& command = pointAt(c, 2.0f, 0.0f); // to its right
        FacingMover mover(brainOf(c), 1.0f);
        mover.face = command.point;
        mover.activate();
        moveUntil(mover, 20, [] { return false; });
        EXPECT_EQ(mover.outsideLeash, k.outside);
        Vec3 forward{};
        quatAxisY(forward, c.gameObject()->getOrientation());
        EXPECT_EQ(forward.x > 0.5f, !k.outside) << "outside the leash it never steers directly";
        EXPECT_FALSE(runs(c, kNavigateToTarget));

        // At its goal and facing: done only inside the leash.
        command.point = c.position();
        mover.face = c.position() + Vec3{0.0f, 4.0f, 0.0f};
        face(c, 0.0f);
        mover.update(kStep);
        EXPECT_TRUE(mover.isArrived());
        EXPECT_TRUE(mover.isFacing());
        EXPECT_EQ(mover.isDone(), !k.outside);
        mover.deactivate();
    }
}

// The wall watch while navigating: the character walks at a wall that the mesh goes on beyond, or
// one where the mesh ends.
class WallWorld : public MoverWorld {
protected:
    void SetUp() override
    {
        MoverWorld::SetUp();
        NavPhysicsFrame::setNavMesh(&NavMeshPhysics::game());
        installNodeTypes();
        setSceneContext(&scene);
        resbuild::NodeGraphDescription description;
        description.nodes = {graphNode("timer", "navmesh")};
        level = std::make_unique<BuiltGraph>(description);
        ASSERT_TRUE(level->built);
        scene.levelGraph = &level->graph;
    }
    void TearDown() override
    {
        MoverWorld::TearDown();
        wall.reset();
        setSceneContext(nullptr);
        level.reset();
        NavPhysicsFrame::setNavMesh(nullptr);
        NavMesh::instance().clear();
    }
    // A wall across x at y = 2 (0.2 thick, 6 wide, 2 high) in the physics world.
    void buildWall()
    {
        resbuild::NodeGraphDescription graph;
        graph.nodes.push_back(graphNode("transform", "wall"));
        resbuild::PhysicsPackfile& physics = graph.physics;
        physics.addBody("wall", physics.addBox(3.0f, 0.1f, 1.0f), phys::MOTION_FIXED, 2.5f, 2.0f, 1.0f, 0.0f);
        physics.addSystemOfAll("wall");
        wall = std::make_unique<BuiltGraph>(graph);
    }
    void useMesh(std::vector<u8> bytes)
    {
        block = std::move(bytes);
        ASSERT_TRUE(NavMesh::instance().build(block.data(), block.size()));
        NavPhysicsFrame::findTriangles();
    }

    SceneContext scene;
    std::unique_ptr<BuiltGraph> level;
    std::unique_ptr<BuiltGraph> wall;
    std::vector<u8> block;
};

TEST_F(WallWorld, SteersDirectlyAtAWallTheMeshShowsCanBePassed)
{
    constexpr int kSide = 5;
    struct Case {
        const char* name;
        int rows; // of unit squares from y = 0
        bool direct;
    };
    const Case cases[] = {
        {"the mesh goes on past the wall", kSide, true},
        {"the mesh ends at the wall", 2, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        fresh();
        useMesh(navtest::liftedBlock(navtest::gridBlock(kSide, k.rows, {}), (kSide + 1) * (k.rows + 1),
                                     kStanding));
        buildWall();
        player(2.5f, 4.5f);
        Combat& c = enemy(2.5f, 1.2f);
        c.aiStats.timeBetweenNavigations.set(0.0f);
        pointAt(c, 2.5f, 4.5f);
        AITargetMover mover(brainOf(c), 1.0f);
        mover.activate();
        moveUntil(mover, 1, [] { return false; });
        ASSERT_TRUE(runs(c, kNavigateToTarget));
        ASSERT_NE(c.currentTriangle(), nullptr) << "the character stands on the mesh";
        mover.update(kStep);
        EXPECT_EQ(mover.directMode, k.direct);
        EXPECT_EQ(runs(c, kNavigateToTarget), !k.direct) << "direct steering ends the navigation";
        mover.deactivate();
    }
}

} // namespace
