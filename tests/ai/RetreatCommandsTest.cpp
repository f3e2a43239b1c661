// The retreat step, the flee command and hit and run on real fighting characters over the open
// mesh: the swept directions, the clearance ray against the walk's end, the path test, the jump
// at a wall, the stuck and leash stops, the safe distance, and hit and run's pause between
// strikes.
#include "ai/RetreatCommands.h"

#include "ai/MovementCommands.h"
#include "core/Truncate.h"
#include "gameobject/behavior/MoveToPoint.h"
#include "tests/ai/AICommandFixture.h"

#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using aitest::kStanding;
using aitest::kStep;
using aitest::Wall;

constexpr s32 kWalk = MoveToPoint::kBehaviorId;
constexpr f32 kPi = 3.14159265358979f;

class Retreat : public aitest::CommandWorld {
protected:
    // An enemy at (15, 15) with the hero 2 south of it: straight away is +y.
    void SetUp() override
    {
        CommandWorld::SetUp();
        useOpenGround();
    }
    void place()
    {
        c = &enemy(15.0f, 15.0f);
        target = &hero(15.0f, 13.0f);
        run(2); // the frames find the triangles under the characters
    }
    const MoveToPoint* walk() const
    {
        return dynamic_cast<const MoveToPoint*>(c->ComplexObject::firstById(kWalk));
    }
    // A walk that has not moved the body yet ends at the next step; one that moves it goes on.
    void expectOnlyAMovingWalkGoesOn(int framesToMove)
    {
        aiCommands::startWalk(*c, kWalk, {15.0f, 25.0f, kStanding}, 1.0f);
        step.retreatStep(*c, target, true);
        EXPECT_FALSE(runs(*c, kWalk)) << "the body has not moved yet";

        aiCommands::startWalk(*c, kWalk, {15.0f, 25.0f, kStanding}, 1.0f);
        run(framesToMove);
        ASSERT_TRUE(runs(*c, kWalk));
        step.retreatStep(*c, target, true);
        EXPECT_TRUE(runs(*c, kWalk)) << "a moving body walks on";
    }
    // The step's walk target for the straight line away turned by the angle.
    Vec3 destinationAt(f32 degrees, f32 distance = 10.0f) const
    {
        const f32 a = degrees * kPi / 180.0f;
        const f32 share = 0.9f * distance;
        return {15.0f - share * std::sin(a), 15.0f + share * std::cos(a), kStanding};
    }

    Combat* c = nullptr;
    Combat* target = nullptr;
    RetreatStep step;
};

void expectNear(const Vec3& actual, const Vec3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    EXPECT_NEAR(actual.z, expected.z, 1e-3f);
}

// ---- the parameters and the swept directions ----

struct SweepCase {
    f32 maxTargetAngle;
    f32 checkCount; // as the script gives it
    std::vector<f32> degrees;
};

const SweepCase kSweeps[] = {
    {80.0f, 5.0f, {0, -40, 40, -80, 80}},
    {80.0f, 4.9f, {0, -40, 40, -80}}, // the count truncated to 4
    {90.0f, 3.0f, {0, -90, 90}},
    {60.0f, 7.0f, {0, -20, 20, -40, 40, -60, 60}},
    // Fewer than two directions have no step between them: straight away only.
    {80.0f, 1.0f, {0, 0, 0}},
    {80.0f, 0.0f, {0, 0, 0}},
    {80.0f, -3.0f, {0, 0, 0}},
};

class RetreatSweep : public aitest::CommandWorld, public testing::WithParamInterface<SweepCase> {};

TEST_P(RetreatSweep, TurnsAlternatelyFurtherFromTheStraightLine)
{
    const SweepCase& k = GetParam();
    RetreatStep step;
    runScript(g_luaState, ("sweep = { maxTargetAngle = " + std::to_string(k.maxTargetAngle) +
                           ", maxTargetCheckCount = " + std::to_string(k.checkCount) + " }")
                              .c_str());
    step.readRetreatParams(LuaRef::fromGlobalPath("sweep"));
    for (std::size_t i = 0; i < k.degrees.size(); ++i)
        EXPECT_NEAR(step.attemptAngle(s32(i)) * 180.0f / kPi, k.degrees[i], 1e-3f) << "attempt " << i;
}

INSTANTIATE_TEST_SUITE_P(Counts, RetreatSweep, testing::ValuesIn(kSweeps));

TEST_F(Retreat, ReadsItsDefaultsAndKeepsTheSafeDistanceSquared)
{
    step.attempt = 3;
    step.readRetreatParams(table("none", "none = {}"));
    EXPECT_EQ(step.moveDistance, 10.0f);
    EXPECT_EQ(step.maxTargetAngle, 80.0f);
    EXPECT_EQ(step.maxTargetCheckCount, 5);
    EXPECT_EQ(step.speed, 1.0f);
    EXPECT_EQ(step.safeDistanceSquared, 64.0f);
    EXPECT_EQ(step.attempt, 0);
    step.readRetreatParams(table("some", "some = { safeDistance = 3, maxTargetCheckCount = -1.5 }"));
    EXPECT_EQ(step.safeDistanceSquared, 9.0f);
    EXPECT_EQ(step.maxTargetCheckCount, -1) << "truncated toward zero";
}

// ---- choosing the way ----

TEST_F(Retreat, AClearWayStartsTheWalkNineTenthsOfTheWayAtTheScaledSpeed)
{
    place();
    c->aiStats.speedScale.set(1.5f);
    step.speed = 0.5f;
    step.retreatStep(*c, target, true);
    const MoveToPoint* w = walk();
    ASSERT_NE(w, nullptr);
    expectNear(w->target, destinationAt(0.0f));
    EXPECT_FLOAT_EQ(w->speed, 0.75f);
    EXPECT_EQ(step.attempt, 0) << "the same direction is tried first next time";
}

// A wall between 9 and 10 units ahead stops the full-length ray though the walk would end short of
// it; the next frame tries -40 degrees, which passes.
TEST_F(Retreat, TheClearanceRayRunsTheWholeDistanceAndABlockedWayTriesTheNextDirection)
{
    useWalls({{{15.0f, 24.5f, 0.5f}, {1.0f, 0.2f, 1.0f}}});
    place();
    step.retreatStep(*c, target, true);
    EXPECT_FALSE(runs(*c, kWalk));
    EXPECT_EQ(step.attempt, 1);
    step.retreatStep(*c, target, true);
    const MoveToPoint* w = walk();
    ASSERT_NE(w, nullptr);
    expectNear(w->target, destinationAt(-40.0f));
    EXPECT_EQ(step.attempt, 1);
}

struct BlockedCase {
    const char* name;
    f32 checkCount;
    bool walled;
    std::vector<s32> attempts; // after each step
    bool walks;
};

const BlockedCase kBlocked[] = {
    {"walled in: every direction in turn, then straight again", 5, true, {1, 2, 3, 4, 0, 1}, false},
    {"one direction, walled in", 1, true, {0, 0, 0}, false},
    {"no direction, walled in", 0, true, {0, 0, 0}, false},
    {"one direction, clear: straight away", 1, false, {0}, true},
    {"no direction, clear: straight away", 0, false, {0}, true},
};

class RetreatBlocked : public Retreat, public testing::WithParamInterface<BlockedCase> {};

TEST_P(RetreatBlocked, CyclesThroughTheDirectionsOnePerStep)
{
    const BlockedCase& k = GetParam();
    if (k.walled)
        useWalls({{{15.0f, 18.0f, 0.5f}, {3.0f, 0.2f, 1.0f}},
                  {{15.0f, 12.0f, 0.5f}, {3.0f, 0.2f, 1.0f}},
                  {{18.0f, 15.0f, 0.5f}, {0.2f, 3.0f, 1.0f}},
                  {{12.0f, 15.0f, 0.5f}, {0.2f, 3.0f, 1.0f}}});
    place();
    step.maxTargetCheckCount = truncateToS32(k.checkCount);
    for (std::size_t i = 0; i < k.attempts.size(); ++i) {
        step.retreatStep(*c, target, true);
        EXPECT_EQ(step.attempt, k.attempts[i]) << "step " << i;
    }
    EXPECT_EQ(runs(*c, kWalk), k.walks);
    if (k.walks)
        expectNear(walk()->target, destinationAt(0.0f));
}

INSTANTIATE_TEST_SUITE_P(Ways, RetreatBlocked, testing::ValuesIn(kBlocked), caseNameOf<BlockedCase>);

// The enemy stands on a square of its own; the mesh's far strip (y 20 to 30) is where every
// direction's walk would end, and no path leads there.
TEST_F(Retreat, AWayWithoutAPathTriesTheNextDirection)
{
    NavMesh::instance().clear();
    std::vector<std::pair<int, int>> closed;
    for (int x = 0; x < aitest::kGroundSide; ++x)
        for (int y = 0; y < 20; ++y)
            if (!((x == 14 || x == 15) && (y == 14 || y == 15)))
                closed.push_back({x, y});
    mesh = navtest::liftedBlock(navtest::gridBlock(aitest::kGroundSide, aitest::kGroundSide, closed),
                                (aitest::kGroundSide + 1) * (aitest::kGroundSide + 1), kStanding);
    ASSERT_TRUE(NavMesh::instance().build(mesh.data(), mesh.size()));
    place();
    ASSERT_NE(c->currentTriangle(), nullptr);
    for (s32 expected : {1, 2, 3, 4, 0}) {
        step.retreatStep(*c, target, true);
        EXPECT_EQ(step.attempt, expected);
    }
    EXPECT_FALSE(runs(*c, kWalk));
}

TEST_F(Retreat, DoesNothingWhenNotLiveOutsideTheLeashOrWithoutATarget)
{
    place();
    step.retreatStep(*c, target, false);
    EXPECT_FALSE(runs(*c, kWalk)) << "not live";
    step.retreatStep(*c, nullptr, true);
    EXPECT_FALSE(runs(*c, kWalk)) << "no target";
    c->homePoint = {5.0f, 15.0f, kStanding};
    c->aiStats.doNotGoFurtherThan.set(9.9f);
    step.retreatStep(*c, target, true);
    EXPECT_FALSE(runs(*c, kWalk)) << "10 from home on a leash of 9.9";
    c->homePoint = c->position();
    c->aiStats.doNotGoFurtherThan.set(0.0f);
    step.retreatStep(*c, target, true);
    EXPECT_TRUE(runs(*c, kWalk)) << "a leash of 0 at home itself";
}

// ---- while walking ----

struct WallAheadCase {
    const char* name;
    f32 wallNearFace; // y of the wall's near face; 0: no wall
    bool jumps;
};

const WallAheadCase kWallsAhead[] = {
    {"wall 0.9 ahead", 15.9f, true},
    {"wall 1.2 ahead", 16.2f, false},
    {"no wall", 0.0f, false},
};

class RetreatWallAhead : public Retreat, public testing::WithParamInterface<WallAheadCase> {};

TEST_P(RetreatWallAhead, AWallWithinOneUnitAheadOfTheWalkIsJumped)
{
    const WallAheadCase& k = GetParam();
    if (k.wallNearFace > 0.0f)
        useWalls({{{15.0f, k.wallNearFace + 0.2f, 0.5f}, {2.0f, 0.2f, 1.0f}}});
    place();
    aiCommands::startWalk(*c, kWalk, {15.0f, 25.0f, kStanding}, 1.0f);
    step.attempt = 3;
    step.retreatStep(*c, target, true);
    EXPECT_EQ(c->control()->jumpCount, k.jumps ? 1 : 0);
    EXPECT_EQ(runs(*c, kWalk), k.jumps) << "a jump keeps the walk; a body that has not moved yet ends it";
    EXPECT_EQ(step.attempt, 0);
}

INSTANTIATE_TEST_SUITE_P(Walls, RetreatWallAhead, testing::ValuesIn(kWallsAhead), caseNameOf<WallAheadCase>);

// Off the mesh the body's velocity counts in 3D: a standing body is handed one step of its fall
// each frame, so this one floats.
TEST_F(Retreat, OffTheMeshAWalkThatDoesNotMoveTheBodyEnds)
{
    NavMesh::instance().clear();
    NavPhysicsFrame::forgetTriangles();
    c = &enemy(15.0f, 15.0f);
    target = &hero(15.0f, 13.0f);
    c->body()->getPhysicsFrame()->gravityOff = true;
    run(2);
    ASSERT_EQ(c->currentTriangle(), nullptr);
    expectOnlyAMovingWalkGoesOn(20);
}

// On the ground only the motion along it counts, not that step of fall.
TEST_F(Retreat, OnTheMeshAWalkThatDoesNotMoveTheBodyEnds)
{
    place();
    ASSERT_NE(c->currentTriangle(), nullptr);
    expectOnlyAMovingWalkGoesOn(5);
}

TEST_F(Retreat, AWalkPastTheLeashEnds)
{
    place();
    aiCommands::startWalk(*c, kWalk, {15.0f, 25.0f, kStanding}, 1.0f);
    c->aiStats.doNotGoFurtherThan.set(0.5f);
    c->homePoint = {15.0f, 14.0f, kStanding};
    step.retreatStep(*c, target, true);
    EXPECT_FALSE(runs(*c, kWalk));
}

// ---- the flee command ----

TEST_F(Retreat, TheSafeDistanceCountsInXAndYAndTakesItsBoundInside)
{
    place();
    struct Case {
        f32 targetY;
        f32 height;
        bool outside;
    };
    for (const Case& k : {Case{7.0f, 0.0f, false}, Case{6.99f, 0.0f, true}, Case{7.0f, 5.0f, false},
                          Case{10.0f, 0.0f, false}}) {
        target->setPosition({15.0f, k.targetY, kStanding + k.height});
        EXPECT_EQ(step.outsideSafeDistance(*c, target), k.outside) << k.targetY << " at " << k.height;
    }
    EXPECT_TRUE(step.outsideSafeDistance(*c, nullptr)) << "no target";
}

// The flee command asks the brain whom it flees: these run once the brain answers its target.
class Flee : public Retreat {
protected:
    void SetUp() override
    {
        Retreat::SetUp();
        place();
        if (!brainOf(*c).getTarget())
            GTEST_SKIP() << "the brain answers no target";
    }
    std::unique_ptr<AICommand_Flee_Target> flee(const char* params = "flee = {}")
    {
        AICommand* made = aiCommands::makeFleeTarget(table("flee", params), brainOf(*c));
        return std::unique_ptr<AICommand_Flee_Target>(static_cast<AICommand_Flee_Target*>(made));
    }
};

TEST_F(Flee, KeepsFleeingUpToTheSafeDistanceAndStopsJustBeyond)
{
    auto command = flee();
    ASSERT_EQ(command->getType(), AICOMMAND_FLEE_TARGET);
    struct Case {
        f32 targetY;
        bool escaped;
    };
    // The hero on the enemy's floor: a hero above it would turn the way away into the ground, which
    // the clearance ray refuses (that only x and y count for escaping is tested above).
    for (const Case& k : {Case{7.0f, false}, Case{6.99f, true}, Case{10.0f, false}}) {
        target->setPosition({15.0f, k.targetY, kStanding});
        command->update(kStep);
        EXPECT_EQ(command->hasEscaped(), k.escaped) << k.targetY;
        EXPECT_EQ(command->moving, !k.escaped) << k.targetY;
        command->update(kStep); // the step walks from the update after the one that set it live
        EXPECT_EQ(runs(*c, kWalk), !k.escaped) << k.targetY;
    }
}

TEST_F(Retreat, AFleeWithoutAPlayerHasEscapedAndStaysStill)
{
    place();
    AICommand* made = aiCommands::makeFleeTarget(table("flee", "flee = {}"), brainOf(*c));
    std::unique_ptr<AICommand_Flee_Target> command(static_cast<AICommand_Flee_Target*>(made));
    target->controlMode_ = kControlModeAI;
    command->update(kStep);
    EXPECT_TRUE(command->hasEscaped());
    EXPECT_FALSE(command->moving);
}

TEST_F(Flee, StopEndsTheWalk)
{
    auto command = flee();
    command->update(kStep);
    command->update(kStep);
    ASSERT_TRUE(runs(*c, kWalk));
    command->stop();
    EXPECT_FALSE(runs(*c, kWalk));
    EXPECT_FALSE(command->moving);
    EXPECT_FALSE(command->running);
}

// ---- hit and run ----

class HitAndRun : public Retreat {
protected:
    std::unique_ptr<AICommand_Hit_And_Run> hitAndRun(const char* params)
    {
        place();
        AICommand* made = aiCommands::makeHitAndRun(table("hitAndRun", params), brainOf(*c));
        return std::unique_ptr<AICommand_Hit_And_Run>(static_cast<AICommand_Hit_And_Run*>(made));
    }
};

// Once the strike is over it retreats, and it approaches again only when more than
// "timeBetweenAttacks" seconds have passed since.
TEST_F(HitAndRun, WaitsTheTimeBetweenAttacksAfterItsStrikeBeforeApproachingAgain)
{
    auto command = hitAndRun("hitAndRun = { timeBetweenAttacks = 3.0 }");
    ASSERT_EQ(command->getType(), AICOMMAND_HIT_AND_RUN);
    command->start();
    command->runPhase = AICommand_Hit_And_Run::RUN_STRIKING;
    frame({command.get()});
    EXPECT_EQ(command->runPhase, AICommand_Hit_And_Run::RUN_RETREATING) << "the control reports no attack";
    EXPECT_TRUE(command->retreating);
    int frames = 0;
    while (command->runPhase == AICommand_Hit_And_Run::RUN_RETREATING && frames < 400) {
        frame({command.get()});
        ++frames;
    }
    EXPECT_GE(frames, 180);
    EXPECT_LE(frames, 181);
    EXPECT_EQ(command->runPhase, AICommand_Hit_And_Run::RUN_APPROACH);
    EXPECT_FALSE(command->retreating);
    EXPECT_EQ(command->runTimer, 0.0f);
    EXPECT_FALSE(runs(*c, kWalk)) << "the retreat's walk ends";
}

TEST_F(HitAndRun, StartResetsThePhaseButNotTheRetreatAndStopEndsIt)
{
    auto command = hitAndRun("hitAndRun = {}");
    EXPECT_EQ(command->timeBetweenAttacks, 3.0f);
    command->runPhase = AICommand_Hit_And_Run::RUN_RETREATING;
    command->runTimer = 1.0f;
    command->retreating = true;
    command->start();
    EXPECT_EQ(command->runPhase, AICommand_Hit_And_Run::RUN_APPROACH);
    EXPECT_EQ(command->runTimer, 0.0f);
    EXPECT_TRUE(command->retreating);
    aiCommands::startWalk(*c, kWalk, {15.0f, 25.0f, kStanding}, 1.0f);
    command->stop();
    EXPECT_FALSE(command->retreating);
    EXPECT_FALSE(command->running);
    EXPECT_FALSE(runs(*c, kWalk));
    EXPECT_FALSE(command->mover.isActive());
}

} // namespace
