// Behaviours 27 and 28 through the fixed step: what the ground movers ask of the two-legged
// control, the goal pulled back before an obstacle on the first update, the arrival only after the
// goal has been passed, and the face-target walk's choice of forward, side-step and backing with
// its hold.
#include "gameobject/behavior/Move2D.h"

#include "gameobject/behavior/BehaviorCommand.h"
#include "gameobject/behavior/BehaviorFactory.h"
#include "scene/AabbTree.h"
#include "scene/Thing.h"
#include "tests/gameobject/behavior/CharacterRig.h"
#include "tests/scene/SceneContextScope.h"
#include "tests/scene/SceneFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace {

using rigtest::Character;

// The tests put a walker into a scene context with a collision tree, start a mover on it with a
// goal, and step that walker alone. What the mover asks for is read back as text from the rig's
// control, which lists the calls made since it was last emptied; the mover's goal and mode are
// read directly. Most tests run several cases on one walker, so each case ends by killing its
// mover before the next starts one.
constexpr f32 kFrame = 1.0f / 60.0f;
constexpr f32 kDegrees = 3.14159265f / 180.0f;

// Stands across the sweep and reports a hit at a fixed point.
class Obstacle final : public zym::Thing {
public:
    // The bounds only have to lie in the way of the sweep; where the hit is reported is decided by
    // the point alone. For (6, 8) the nearest corner, (6.5, 7.5), is about 0.71 from the straight
    // line to (20, 20), within the sweep's radius of 1.
    explicit Obstacle(const Vec3& at) : hitPoint(at)
    {
        setBounds({{at.x - 0.5f, at.y - 0.5f, at.z - 2.0f}, {at.x + 0.5f, at.y + 0.5f, at.z + 2.0f}});
    }
    bool sweepTest(const zym::SweepQuery& query, zym::SweepHit& hit) override
    {
        // Keeps the query so that a test can check its shape and, after clearing it, whether a
        // further sweep was made.
        asked = query;
        hit.point = hitPoint;
        // The same fraction goes with each hit point, even where the two do not agree, so the
        // expected goals follow from the point and not from the fraction.
        hit.fraction = 0.5f;
        return true;
    }
    Vec3 hitPoint;
    std::optional<zym::SweepQuery> asked;
};

class GroundMovers : public testing::Test {
protected:
    void SetUp() override
    {
        scenetest::ensureScratchArea();
        scene = std::make_unique<scenetest::SceneContextScope>();
        // The tree is set before the characters are made, and the scene context is the last thing
        // TearDown removes, so it is there for the whole life of both characters.
        scene->collisionTree = &tree;
        prepareBehaviorPools();
        species.baseCollisionRadius = 0.0f; // the characters themselves stop no sweep
        init.species = &species;
        walker = std::make_unique<Character>(init, false);
        // The same init serves both characters: the walker keeps its default position, and the
        // change applies to the target alone, 5 along x.
        init.position = {5.0f, 0.0f, 0.0f};
        other = std::make_unique<Character>(init, false);
        walker->target.set(other.get());
    }
    void TearDown() override
    {
        walker.reset();
        other.reset();
        destroyBehaviorInstances();
        scene.reset();
    }

    // A mover of that id toward goal, with the speed when given.
    WeakObjectRef<BehaviorBase> start(s32 id, const Vec3& goal, std::optional<f32> speed = std::nullopt)
    {
        BehaviorCommand command(id, nullptr, 1);
        const f32 values[3] = {goal.x, goal.y, goal.z};
        command.addVector(values);
        // The speed is left out of the command altogether when not given, which exercises the
        // mover's own default instead of passing 1.
        if (speed)
            command.addFloat(*speed);
        return walker->startBehavior(command);
    }
    static Move2DBase* mover(WeakObjectRef<BehaviorBase>& made)
    {
        // An unchecked cast, valid for the two movers of this file and only while the behaviour
        // still runs; callers check the target first or have just seen it alive.
        return static_cast<Move2DBase*>(made.target());
    }
    void step() { walker->updateFrame(kFrame); }
    std::string calls() { return walker->control->take(); }

    AabbTree tree;
    std::unique_ptr<scenetest::SceneContextScope> scene;
    ZUvoSpecies species;
    AnimatedThingInit init;
    std::unique_ptr<Character> walker;
    std::unique_ptr<Character> other;
};

TEST_F(GroundMovers, MoveToPointWalksAtItsSpeedTowardOrAwayFromTheGoal)
{
    struct Case {
        const char* name;
        std::optional<f32> speed;
        const char* expected;
        f32 directionX; // of the control's move direction; the goal is at x = 10
    };
    // A negative speed turns the move direction round, from goal minus walker (10) to walker minus
    // goal (-10), and there is no "toward" call in that case.
    const Case cases[] = {
        {"no speed walks at 1", std::nullopt, "toward 10 0, speed 1 0", 10.0f},
        {"half speed", 0.5f, "toward 10 0, speed 0.5 0", 10.0f},
        {"speed -2 moves away", -2.0f, "speed -2 0", -10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WeakObjectRef<BehaviorBase> made = start(MoveToPoint2D::kBehaviorId, {10.0f, 0.0f, 3.0f}, c.speed);
        ASSERT_NE(made.target(), nullptr);
        EXPECT_STREQ(made.target()->getName(), "MoveToPoint2D");
        EXPECT_EQ(mover(made)->goal.z, 0.0f) << "the goal's height plays no part";
        EXPECT_EQ(mover(made)->spareNumber, 5.0f);
        step();
        EXPECT_EQ(calls(), c.expected);
        EXPECT_EQ(walker->control->moveDirection.x, c.directionX);
        EXPECT_EQ(walker->control->moveDirection.y, 0.0f);
        walker->killById(MoveToPoint2D::kBehaviorId);
    }
}

TEST_F(GroundMovers, AnObstacleOnTheWayPullsTheGoalBackByTheRadiusAndAHalf)
{
    struct Case {
        const char* name;
        Vec3 goal;
        std::optional<Vec3> hit;
        Vec3 expected;
    };
    // With the agent's radius of 1 the goal ends 1.5 short of the hit, measured on the line from
    // the walker to the hit. For (6, 8), 10 away, that leaves 8.5 / 10 of it: (5.1, 6.8), no
    // longer on the line to the first goal. A hit at distance 0 gives no direction to pull back
    // along, and the goal is then the hit itself.
    const Case cases[] = {
        {"blocked 10 away", {20.0f, 0.0f, 0.0f}, Vec3{10.0f, 0.0f, 0.0f}, {8.5f, 0.0f, 0.0f}},
        {"blocked on a diagonal", {20.0f, 20.0f, 0.0f}, Vec3{6.0f, 8.0f, 0.0f}, {5.1f, 6.8f, 0.0f}},
        {"a hit where it stands", {20.0f, 0.0f, 0.0f}, Vec3{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
        {"a free way", {20.0f, 0.0f, 0.0f}, std::nullopt, {20.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Obstacle> obstacle;
        if (c.hit)
            obstacle = std::make_unique<Obstacle>(*c.hit);
        WeakObjectRef<BehaviorBase> made = start(MoveToPoint2D::kBehaviorId, c.goal);
        step();
        ASSERT_NE(made.target(), nullptr);
        EXPECT_NEAR(mover(made)->goal.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(mover(made)->goal.y, c.expected.y, 1e-5f);
        EXPECT_EQ(mover(made)->goal.z, 0.0f);
        if (obstacle) {
            ASSERT_TRUE(obstacle->asked);
            EXPECT_EQ(obstacle->asked->radius, 1.0f) << "the agent's radius";
            EXPECT_EQ(obstacle->asked->halfHeight, 0.5f);
            EXPECT_EQ(obstacle->asked->callerWord0, 16u);
            EXPECT_EQ(obstacle->asked->end.x, c.goal.x);
            EXPECT_EQ(obstacle->asked->end.z, walker->position().z) << "swept level";
            obstacle->asked.reset();
            step();
            EXPECT_FALSE(obstacle->asked) << "swept on the first update only";
        }
        walker->killById(MoveToPoint2D::kBehaviorId);
    }
}

TEST_F(GroundMovers, AMoverArrivesOnlyOnceItHasPassedTheGoalByNoMoreThanItsStep)
{
    struct Case {
        const char* name;
        std::vector<f32> xs; // where the walker stands before each update; the goal is at x = 10
        int endsAt;          // the update that ends the walk; -1: none
    };
    // Reaching x = 10 does not end the walk; the update at 11 does, 1 past the goal after a step
    // of 1. The stride from 9 to 13 is 4 long and ends 3 past, so it counts too. Going from 9 back
    // to 5 also takes the walker away from the goal, but leaves it 5 off after a stride of 4,
    // which is too far to be a pass.
    const Case cases[] = {
        {"steps of 1 across the goal", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 12},
        {"standing on the goal is not arriving", {8, 9, 10, 10, 10}, -1},
        {"one long stride across", {0, 9, 13}, 3},
        {"thrown back farther than the stride", {0, 9, 5, 4}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An arrival advances the cursor, so it is put back for each case; otherwise the count
        // from an earlier case would show up in the next.
        walker->path->cursor = 0;
        walker->standAt({c.xs[0], 0.0f, 0.0f});
        WeakObjectRef<BehaviorBase> made = start(MoveToPoint2D::kBehaviorId, {10.0f, 0.0f, 0.0f});
        int ended = -1;
        for (std::size_t i = 0; i < c.xs.size() && ended < 0; ++i) {
            walker->standAt({c.xs[i], 0.0f, 0.0f});
            // Emptied before each update, so that after the loop the text holds the calls of the
            // final update alone.
            calls();
            step();
            if (!made.target())
                ended = int(i) + 1;
        }
        EXPECT_EQ(ended, c.endsAt);
        if (c.endsAt > 0) {
            EXPECT_EQ(calls(), "speed 0 0") << "stopped on arrival, not steered";
            EXPECT_EQ(walker->path->cursor, 1) << "the arrival counts on the path";
        } else {
            EXPECT_EQ(walker->path->cursor, 0);
        }
        walker->killById(MoveToPoint2D::kBehaviorId);
    }
}

TEST_F(GroundMovers, MoversWithoutATwoLeggedControlEnd)
{
    walker->answersControl = false;
    for (s32 id : {MoveToPoint2D::kBehaviorId, MoveFaceTarget2D::kBehaviorId}) {
        SCOPED_TRACE(id);
        WeakObjectRef<BehaviorBase> made = start(id, {10.0f, 0.0f, 0.0f});
        step();
        EXPECT_EQ(made.target(), nullptr);
    }
}

TEST_F(GroundMovers, FaceTargetWalkChoosesByWhereTheTargetStands)
{
    // The goal lies along +x; the target stands 5 away at the angle from it (degrees, to the left).
    struct Case {
        const char* name;
        f32 angle;
        f32 strafeAngle; // the species', degrees
        int mode;
        const char* expected;
    };
    // The species' angle is measured from straight sideways, not from the goal. A target 40 to the
    // left is 50 from sideways: outside 45, so the walker goes forward, but inside 60, so it
    // side-steps. At 120 it is 30 from sideways and side-steps, at 150 it is 60 away and backs.
    // The side-step's "dir" is the goal direction turned by a quarter, not the direction to the
    // target, so it reads 0 1 even for a target at 40.
    const Case cases[] = {
        {"ahead", 0.0f, 45.0f, MoveFaceTarget2D::kForward, "dir 1 0, speed 1 0"},
        {"left", 90.0f, 45.0f, MoveFaceTarget2D::kSideStepLeft, "dir 0 1, strafe 1"},
        {"right", -90.0f, 45.0f, MoveFaceTarget2D::kSideStepRight, "dir 0 -1, strafe -1"},
        {"behind", 180.0f, 45.0f, MoveFaceTarget2D::kBackward, "speed -1 0"},
        {"40 left, inside 45", 40.0f, 45.0f, MoveFaceTarget2D::kForward, "dir 1 0, speed 1 0"},
        {"40 left, beyond 60", 40.0f, 60.0f, MoveFaceTarget2D::kSideStepLeft, "dir 0 1, strafe 1"},
        {"120 right, beyond 45", -120.0f, 45.0f, MoveFaceTarget2D::kSideStepRight, "dir 0 -1, strafe -1"},
        {"150 right, inside 45", -150.0f, 45.0f, MoveFaceTarget2D::kBackward, "speed -1 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The characters hold a pointer to this species, so the change reaches the walker that
        // already exists.
        species.strafeCos = std::cos(c.strafeAngle * kDegrees);
        other->standAt({5.0f * std::cos(c.angle * kDegrees), 5.0f * std::sin(c.angle * kDegrees), 0.0f});
        WeakObjectRef<BehaviorBase> made = start(MoveFaceTarget2D::kBehaviorId, {10.0f, 0.0f, 0.0f});
        ASSERT_NE(made.target(), nullptr);
        EXPECT_STREQ(made.target()->getName(), "MoveFaceTarget2D");
        EXPECT_EQ(static_cast<MoveFaceTarget2D*>(made.target())->mode, MoveFaceTarget2D::kNone);
        step();
        EXPECT_EQ(static_cast<MoveFaceTarget2D*>(made.target())->mode, c.mode);
        EXPECT_EQ(calls(), c.expected);
        if (c.mode == MoveFaceTarget2D::kBackward)
            EXPECT_EQ(walker->control->moveDirection.x, -10.0f) << "away from the goal";
        walker->killById(MoveFaceTarget2D::kBehaviorId);
    }
}

TEST_F(GroundMovers, FaceTargetWalkHoldsANewWayOfMovingForTwentyNineUpdates)
{
    other->standAt({0.0f, 5.0f, 0.0f});
    WeakObjectRef<BehaviorBase> made = start(MoveFaceTarget2D::kBehaviorId, {10.0f, 0.0f, 0.0f});
    auto* walk = static_cast<MoveFaceTarget2D*>(made.target());
    step();
    ASSERT_EQ(walk->mode, MoveFaceTarget2D::kSideStepLeft);
    calls();
    other->standAt({5.0f, 0.0f, 0.0f}); // now straight ahead
    // The choice was made on the update before, so these 29 are the held ones, and the step after
    // them is the first free to react to the target's new place.
    for (int i = 0; i < 29; ++i)
        step();
    EXPECT_EQ(calls(), "") << "the side-step holds";
    EXPECT_EQ(walk->mode, MoveFaceTarget2D::kSideStepLeft);
    step();
    EXPECT_EQ(walk->mode, MoveFaceTarget2D::kForward);
    EXPECT_EQ(calls(), "dir 1 0, speed 1 0");
    step();
    EXPECT_EQ(calls(), "") << "the new way holds in turn";

    // While the way stays the same it is chosen again on every update.
    for (int i = 0; i < 29; ++i)
        step();
    calls();
    step();
    EXPECT_EQ(calls(), "dir 1 0, speed 1 0");
    step();
    EXPECT_EQ(calls(), "dir 1 0, speed 1 0");
}

TEST_F(GroundMovers, FaceTargetWalkWithoutATargetEnds)
{
    // Undoes the target given in SetUp. The mover must end before it steers, so the control
    // receives no calls, not even a stop.
    walker->target.set(nullptr);
    WeakObjectRef<BehaviorBase> made = start(MoveFaceTarget2D::kBehaviorId, {10.0f, 0.0f, 0.0f});
    step();
    EXPECT_EQ(made.target(), nullptr);
    EXPECT_EQ(calls(), "");
}

} // namespace
