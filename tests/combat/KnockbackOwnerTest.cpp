// A mover and a push on a real character: a critter of a small species standing on a level's floor
// beside a wall, run through the fixed step.
#include "body/CharacterKind.h"
#include "body/Critter.h"
#include "combat/CombatMaths.h"
#include "combat/KnockbackMover.h"
#include "control/ControlFactory.h"
#include "core/Scheduler.h"
#include "physics/PhysicsFrame.h"
#include "physics/PhysicsWorld.h"
#include "script/LuaRef.h"
#include "tests/physics/PhysicsTestSupport.h"
#include "tests/physics/ScriptTables.h"
#include "tests/support/NodeGraphs.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Both the physics world and the scheduler run on this step, and the expected push speed depends
// on it through the division by 60.
constexpr f32 kStep = 1.0f / 60.0f;
constexpr f32 kWallFace = 0.6f; // the wall's near face, at this x: 0.1 from the brawler

constexpr const char* kSpeciesTable = R"(
    brawler = {
        name = "brawler",
        controlType = "ZUvoBipedControl",
        runSpeed = 5,
        turnSpeed = 180,
        baseCollisionRadius = 0.5,
        collisionAspectRatio = 1.5,
        physics = { mass = 50, gravityCoefficient = 0.75 },
    })";

resbuild::NodeGraphDescription levelGraph()
{
    resbuild::NodeGraphDescription graph;
    graph.nodes.push_back(graphNode("transform", "level"));
    resbuild::PhysicsPackfile& physics = graph.physics;
    physics.addBody("floor", physics.addBox(30, 30, 0.5f), phys::MOTION_FIXED, 0, 0, -0.5f, 0);
    // Boxes are given by half extents. A centre at 0.6 + 0.25 = 0.85 puts the wall's near face at
    // 0.6, and the floor's centre at -0.5 puts its top at z = 0.
    physics.addBody("wall", physics.addBox(0.25f, 20, 3), phys::MOTION_FIXED, kWallFace + 0.25f, 0, 3, 0);
    physics.addSystemOfAll("level");
    return graph;
}

class OnACharacter : public testing::Test {
protected:
    OnACharacter() : tables(kSpeciesTable), species(LuaRef::fromGlobalPath("brawler"))
    {
        setCurrentPhysicsWorld(&physics);
        ZUvoCritter::setControlMaker(createControl);
        graph = std::make_unique<BuiltGraph>(levelGraph());
        clock.secondsPerTick = kStep;
        clock.tickRate = 1.0f / kStep;
        AnimatedThingInit init;
        init.species = &species;
        init.scheduler = &clock;
        init.position = {0.0f, 0.0f, 0.75f};
        init.orientation = kQuatIdentity;
        brawler = std::make_unique<Critter>(init);
        brawler->setup(init);
        // Twenty frames, a third of a second, let the critter settle on the floor before a test
        // touches its velocity.
        for (int i = 0; i < 20; ++i)
            frame();
    }
    ~OnACharacter() override
    {
        // Members are destroyed only after this body ends, when the current world is already null.
        // The explicit resets make the critter and then the level go while the world is still set.
        brawler.reset();
        graph.reset();
        ZUvoCritter::setControlMaker(nullptr);
        setCurrentPhysicsWorld(nullptr);
    }
    void frame()
    {
        // The clock advances by exactly one tick between the two physics halves, so the critter's
        // own update sees synced bodies and its result goes into the simulation of the same frame.
        physics.runSyncStep(kStep);
        clock.run(clock.currentTick + 1, 1.0f);
        physics.runSimulationStep(kStep);
    }

    PhysicsWorld physics;
    std::unique_ptr<BuiltGraph> graph;
    // Must stay declared before species: members are built in this order, and the species looks up
    // the global that this table script defines.
    ScriptTables tables;
    ZUvoSpecies species;
    Scheduler clock;
    std::unique_ptr<Critter> brawler;
};

TEST_F(OnACharacter, AMoverSuspendsItsOwnersFrameUntilStoppedForIt)
{
    ASSERT_NE(brawler->physicsFrame, nullptr);
    PhysicsFrame& frame = *brawler->physicsFrame;
    ASSERT_EQ(frame.settings.gravityCoefficient, 0.75f);
    // All three parts are non-zero so that the cleared z after the start can only come from the
    // mover.
    frame.velocity = {1.0f, 2.0f, 3.0f};
    KnockbackMover mover;
    mover.start(brawler.get(), KM_COLLIDE | KM_GROUND);
    EXPECT_EQ(mover.radius, brawler->getRadius());
    EXPECT_GT(mover.radius, 0.0f);
    EXPECT_EQ(frame.settings.gravityCoefficient, 0.0f);
    EXPECT_EQ(frame.velocity.z, 0.0f);
    Vec3 centre;
    brawler->getCenter(centre);
    EXPECT_EQ(mover.position.z, centre.z);
    EXPECT_EQ(mover.previousPosition.x, centre.x);

    Critter* someoneElse = nullptr;
    // Null differs from the owner, so the mover stays active and gravity stays at 0. Only the stop
    // for the owner below brings back the 0.75.
    mover.stop(someoneElse);
    EXPECT_TRUE(mover.active) << "stopped for another character: the motion goes on";
    EXPECT_TRUE(mover.steps.empty());
    EXPECT_EQ(frame.settings.gravityCoefficient, 0.0f);
    mover.stop(brawler.get());
    EXPECT_FALSE(mover.active);
    EXPECT_EQ(mover.owner, nullptr);
    EXPECT_EQ(frame.settings.gravityCoefficient, 0.75f);
}

TEST_F(OnACharacter, APushIntoAWallIsNotApplied)
{
    PhysicsFrame& frame = *brawler->physicsFrame;
    frame.velocity = {0.0f, 0.0f, 0.0f};
    // The probe reaches 0.5 + 0.2 = 0.7 from the centre and the wall's face is at 0.6, so the push
    // is dropped whole rather than shortened.
    applyImpulseUnlessBlocked(brawler.get(), {3000.0f, 0.0f, 0.0f});
    EXPECT_EQ(frame.velocity.x, 0.0f) << "the wall is within the radius + 0.2";
    applyImpulseUnlessBlocked(brawler.get(), {-3000.0f, 0.0f, 0.0f});
    // The push acts as a force over one step: 3000 / 50 mass / 60 = 1 unit a second, away from the
    // wall.
    EXPECT_FLOAT_EQ(frame.velocity.x, -3000.0f / 50.0f / 60.0f);
    // No character means nothing to push; the call only has to return.
    applyImpulseUnlessBlocked(nullptr, {1.0f, 0.0f, 0.0f});
}

} // namespace
