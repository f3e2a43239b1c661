/*
 * Builds physics worlds from packfile recipes and checks their step sizes, bounds, system entries,
 * held references and timing samples. The stepping cases compare what the world was given with
 * what it really simulated, measured by the speed a falling ball gains. PhysicsLevel creates its
 * world and adds the defining system in its constructor, so settings tables must exist before the
 * level is built. The tests without a level use a bare PhysicsWorld, which has no kit world until
 * createWorld or a defining system makes one.
 */
#include "physics/PhysicsWorld.h"
#include "physics/TimingSamples.h"
#include "tests/physics/PhysicsTestSupport.h"
#include "tests/physics/ScriptTables.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// A floor and, high above it, a ball that falls freely: each step changes its speed by exactly
// 9.8 times the step the world took, which tells the step sizes apart.
resbuild::PhysicsPackfile fallingBallDesc()
{
    resbuild::PhysicsPackfile recipe = PhysicsLevel::floorDesc();
    // floorDesc has already gathered the floor alone into a system. That one is dropped and a new
    // one made after the ball is added, so that a single system holds the floor as body 0 and the
    // ball as body 1.
    recipe.systems.clear();
    recipe.addBody("ball", recipe.addSphere(0.5f), phys::MOTION_DYNAMIC, 0, 0, 500, 1);
    recipe.addSystemOfAll("level");
    return recipe;
}

// One row of the stepping table. The three vectors run in parallel and must have the same length,
// because the test indexes all of them by the position in given.
struct StepCase {
    const char* name;
    const char* settings;       // the dynamics settings table, or null for the defaults
    std::vector<f32> given;     // scheduler step sizes, one per tick
    std::vector<f32> expected;  // what the world stepped each tick; 0 for nothing
    std::vector<f32> lastAfter; // the remembered step after each tick
};

class PhysicsWorldStepping : public testing::TestWithParam<StepCase> {};

TEST_P(PhysicsWorldStepping, GuardsTheStepSize)
{
    const StepCase& c = GetParam();
    std::optional<ScriptTables> tables;
    if (c.settings)
        tables.emplace(c.settings);
    PhysicsLevel level(fallingBallDesc());
    if (tables)
        tables.reset(); // the world read its settings when it was built
    const phys::RigidBody& ball = *level.system->rigidBodies()[1];
    for (std::size_t i = 0; i < c.given.size(); ++i) {
        // The speed is read before the tick so that the difference belongs to this tick alone. A
        // step of 1/60 s takes about 0.163 off the z velocity, and a tick that steps nothing takes
        // off 0.
        const f32 before = ball.linearVelocity().z;
        level.world->runSyncStep(c.given[i]);
        level.world->runSimulationStep(c.given[i]);
        EXPECT_NEAR(before - ball.linearVelocity().z, 9.8f * c.expected[i], 1e-4f) << c.name << " tick " << i;
        EXPECT_NEAR(level.world->lastStepSize(), c.lastAfter[i], 1e-6f) << c.name << " tick " << i;
    }
}

const char* const kNoClamp = "physicsSettings = { dynamicsSettings = { clampDT = 0, minimumDT = 0.01 } }";

// With the clamp on, each step is held against the one remembered. After 1/60 a step of 0.5 may at
// most double to 1/30, and the next to 1/15, which is also the maximum. In the other direction
// 0.001 is raised to half of 1/60, which is 1/120. The first tick has no earlier step to be held
// against and passes as given.
INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicsWorldStepping,
    testing::Values(
        StepCase{
            "fixed steps pass", nullptr, {1 / 60.f, 1 / 60.f}, {1 / 60.f, 1 / 60.f}, {1 / 60.f, 1 / 60.f}},
        StepCase{"a long step is cut by the factor, then by the maximum",
                 nullptr,
                 {1 / 60.f, 0.5f, 0.5f},
                 {1 / 60.f, 1 / 30.f, 1 / 15.f},
                 {1 / 60.f, 1 / 30.f, 1 / 15.f}},
        StepCase{"a short step is raised by the factor",
                 nullptr,
                 {1 / 60.f, 0.001f},
                 {1 / 60.f, 1 / 120.f},
                 {1 / 60.f, 1 / 120.f}},
        StepCase{"factor 1 keeps the first step size",
                 "physicsSettings = { dynamicsSettings = { maxDTScaleFactor = 1 } }",
                 {1 / 60.f, 1 / 30.f, 1 / 120.f},
                 {1 / 60.f, 1 / 60.f, 1 / 60.f},
                 {1 / 60.f, 1 / 60.f, 1 / 60.f}},
        StepCase{"unclamped: zero steps nothing", kNoClamp, {0.0f}, {0.0f}, {0.0f}},
        StepCase{
            "unclamped: far above the maximum steps the maximum", kNoClamp, {0.11f}, {1 / 15.f}, {0.11f}},
        StepCase{"unclamped: below the minimum steps nothing", kNoClamp, {0.005f}, {0.0f}, {0.005f}},
        StepCase{"unclamped: between steps as given", kNoClamp, {0.09f}, {0.09f}, {0.09f}}));

TEST(PhysicsWorld, StepTaskRunsWithoutSystemsAndStepsNothing)
{
    std::unique_ptr<PhysicsWorld> world(new PhysicsWorld);
    for (int i = 0; i < 3; ++i)
        world->runSimulationStep(kTestStep);
    EXPECT_EQ(world->lastStepSize(), 0.0f);
    EXPECT_EQ(world->kitWorld(), nullptr);
    EXPECT_TRUE(world->isQueued());        // it keeps ticking
    world->disableCollisionsBetween(1, 1); // no filter yet: nothing
}

TEST(PhysicsWorld, DefiningSystemCreatesTheWorldAroundItsBounds)
{
    // The floor box has half sizes 30, 30 and 0.5 around z = -0.5, so it spans -30 to 30 in x and
    // y and -1 to 0 in z. The guard band widens this by 1, 2 and 3: x starts at -31, y ends at 32,
    // and z runs from -4 to 3.
    ScriptTables tables("physicsSettings = { worldSettings = { aabbGuardband = {1, 2, 3} } }");
    PhysicsLevel level(PhysicsLevel::floorDesc());
    const phys::World& kit = *level.world->kitWorld();
    EXPECT_NEAR(kit.broadPhaseAabb().min.x, -31.0f, 0.1f);
    EXPECT_NEAR(kit.broadPhaseAabb().max.y, 32.0f, 0.1f);
    EXPECT_NEAR(kit.broadPhaseAabb().min.z, -4.0f, 0.1f);
    EXPECT_NEAR(kit.broadPhaseAabb().max.z, 3.0f, 0.1f);
    EXPECT_EQ(kit.gravity().z, -9.8f);
    EXPECT_EQ(kit.info().solverIterations, 4);
    EXPECT_EQ(kit.info().solverTau, 0.6f);
    EXPECT_EQ(kit.info().solverDamp, 1.0f);
    EXPECT_EQ(kit.info().collisionTolerance, 0.1f);
    EXPECT_FALSE(kit.continuous());
    EXPECT_EQ(level.world->continuous, 0);
}

TEST(PhysicsWorld, ContinuousRequestShapesTheNextWorld)
{
    std::unique_ptr<PhysicsWorld> world(new PhysicsWorld);
    // The request has to be set before createWorld, which takes it up; the field continuous then
    // tells what the world was built with.
    world->continuousRequested = 1;
    world->createWorld({-1, -1, -1, 0}, {1, 1, 1, 0});
    EXPECT_TRUE(world->kitWorld()->continuous());
    EXPECT_EQ(world->continuous, 1);
}

TEST(PhysicsWorld, EmptySystemGivesTheGuardBandAroundTheOrigin)
{
    phys::PhysicsSystem* empty = phys::PhysicsSystem::create();
    // Without bodies there is nothing to enclose, so the box is the guard band on both sides of
    // the origin: -5 to 5 in x and -100 to 100 in z.
    const Aabb box = PhysicsWorld::computeWorldBounds(*empty, {5, 5, 100});
    EXPECT_EQ(box.min.x, -5.0f);
    EXPECT_EQ(box.max.z, 100.0f);
    EXPECT_LT(box.min.z, box.max.z);
    empty->removeReference();
}

TEST(PhysicsWorld, SecondDefiningSystemLeavesNoEntryInTheDroppedWorld)
{
    PhysicsLevel level(PhysicsLevel::floorDesc());
    phys::World* first = level.world->kitWorld();
    // The second defining system makes the PhysicsWorld drop this kit world. The extra reference
    // keeps it readable for the checks below, and also keeps its address from being reused, which
    // would upset the comparison with the new world.
    first->addReference(); // keep it to look at
    resbuild::PhysicsPackfile other = PhysicsLevel::floorDesc();
    std::vector<unsigned char> bytes = resbuild::writePhysicsResource(other).bytes();
    auto* record = reinterpret_cast<PhysicsPackfileResource*>(bytes.data());
    level.world->addSystem(level.world->getPhysicsSystem(record), 2, record, nullptr, false, true, false);
    EXPECT_NE(level.world->kitWorld(), first);
    EXPECT_EQ(level.entry->world, nullptr);
    EXPECT_TRUE(first->entities().empty());
    // The first system can join the new world and leave it again.
    level.world->addToWorld(*level.entry);
    EXPECT_EQ(level.entry->world, level.world->kitWorld());
    level.world->removeSystems(1, true);
    first->removeReference();
}

TEST(PhysicsWorld, HeldObjectsAreKeptOnceAndReleasedTogether)
{
    std::unique_ptr<PhysicsWorld> world(new PhysicsWorld);
    phys::Shape* shape = phys::Shape::createSphere(1);
    world->holdObject(shape);
    world->holdObject(shape);
    EXPECT_EQ(world->heldObjects.size(), 1u);
    // One reference is the creator's and one is the world's. Holding the shape a second time adds
    // neither an entry nor a reference, so a single release brings the count back to 1.
    EXPECT_EQ(shape->referenceCount(), 2);
    world->releaseHeldObjects();
    EXPECT_TRUE(world->heldObjects.empty());
    EXPECT_EQ(shape->referenceCount(), 1);
    shape->removeReference();
}

TEST(PhysicsWorld, StepAddsATimingSample)
{
    // The samples are shared by the whole process, so they are cleared first to make the count of
    // 1 this test's own.
    clearTimingSamples();
    PhysicsLevel level(PhysicsLevel::floorDesc());
    level.tick();
    ASSERT_EQ(timingSampleCount(), 1);
    EXPECT_STREQ(timingSample(0).label, "Simulation step");
    EXPECT_EQ(timingSample(0).colour[2], 1.0f);
    clearTimingSamples();
}

} // namespace
