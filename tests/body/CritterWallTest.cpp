// A running character on a level's fixed floor, with and without a fixed wall across its way: the
// wall stops it on its near side (or lets it slide along), and it keeps standing on the floor.
#include "body/CharacterKind.h"
#include "body/Critter.h"
#include "control/ControlFactory.h"
#include "control/ZUvoBipedControl.h"
#include "core/Scheduler.h"
#include "physics/PhysicsFrame.h"
#include "physics/PhysicsWorld.h"
#include "script/LuaRef.h"
#include "tests/physics/PhysicsTestSupport.h"
#include "tests/physics/ScriptTables.h"
#include "tests/support/NodeGraphs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr f32 kPi = 3.14159265f;
constexpr f32 kStep = 1.0f / 60.0f;
constexpr f32 kRadius = 0.5f;
constexpr f32 kAspect = 1.5f;
constexpr f32 kRunSpeed = 10.0f;
constexpr f32 kFloorTop = 0.0f;
constexpr f32 kWallFace = 5.0f; // the wall's near face, across the +Y way at this y
constexpr f32 kWallThickness = 0.5f;

// The walker's species: a biped that runs at 10 with a physics table of its own.
constexpr const char* kSpeciesTable = R"(
    runner = {
        name = "runner",
        controlType = "ZUvoBipedControl",
        runSpeed = 10,
        walkSpeed = 2.5,
        turnSpeed = 180,
        baseCollisionRadius = 0.5,
        collisionAspectRatio = 1.5,
        physics = { mass = 80, groundProbeLength = 0.1 },
    })";

Quat yawQuat(f32 degrees)
{
    const f32 half = 0.5f * degrees * kPi / 180.0f;
    return {0.0f, 0.0f, std::sin(half), std::cos(half)};
}

// The level's own node graph: its physics section holds a fixed floor whose top is at z 0 and,
// when asked, a fixed wall whose near face is at y 5, long in x and taller than the walker.
resbuild::NodeGraphDescription levelGraph(bool wall)
{
    resbuild::NodeGraphDescription graph;
    graph.nodes.push_back(graphNode("transform", "level"));
    resbuild::PhysicsPackfile& physics = graph.physics;
    physics.addBody("floor", physics.addBox(30, 30, 0.5f), phys::MOTION_FIXED, 0, 0, kFloorTop - 0.5f, 0);
    if (wall)
        physics.addBody("wall", physics.addBox(20, 0.5f * kWallThickness, 2), phys::MOTION_FIXED, 0,
                        kWallFace + 0.5f * kWallThickness, 2, 0);
    physics.addSystemOfAll("level");
    return graph;
}

// A level built into a physics world, with a critter of the runner species standing at the origin
// facing the given yaw; frames run as the game's fixed update does: the sync step, the game's
// scheduler tick (the critter's run hands its control's motion to the frame), then the simulation
// step.
struct RunLevel {
    RunLevel(bool wall, f32 yawDegrees) : tables(kSpeciesTable), species(LuaRef::fromGlobalPath("runner"))
    {
        setCurrentPhysicsWorld(&physics);
        ZUvoCritter::setControlMaker(createControl); // as the game's start-up does
        graph = std::make_unique<BuiltGraph>(levelGraph(wall));
        clock.secondsPerTick = kStep;
        clock.tickRate = 1.0f / kStep;
        AnimatedThingInit init;
        init.species = &species;
        init.scheduler = &clock;
        init.position = {0.0f, 0.0f, kFloorTop + kRadius * kAspect};
        init.orientation = yawQuat(yawDegrees);
        runner = std::make_unique<Critter>(init);
        runner->setup(init);
    }
    ~RunLevel()
    {
        runner.reset();
        graph.reset();
        setCurrentPhysicsWorld(nullptr);
    }

    void frame()
    {
        physics.runSyncStep(kStep);
        clock.run(clock.currentTick + 1, 1.0f);
        physics.runSimulationStep(kStep);
    }
    Vec3 position() const { return runner->physicsFrame->position; }

    PhysicsWorld physics;
    std::unique_ptr<BuiltGraph> graph;
    ScriptTables tables;
    ZUvoSpecies species;
    Scheduler clock;
    std::unique_ptr<Critter> runner;
};

// What a run saw, frame by frame after the critter settled.
struct RunTrace {
    Vec3 start{};
    Vec3 end{};
    f32 farthestY = -1e9f;
    f32 lowestZ = 1e9f;
    f32 highestZ = -1e9f;
    int reachedFrame = -1; // the first frame at the stopping line; -1: never
    Vec3 reachedAt{};
    f32 lastFramesSpreadY = 0.0f; // how far y wandered over the last 20 frames
    Vec3 bodyEnd{};               // where the body itself ended
};

constexpr f32 kStopY = kWallFace - kRadius;
constexpr f32 kStopTolerance = 0.1f;

RunTrace runToward(bool wall, f32 yawDegrees)
{
    RunLevel level(wall, yawDegrees);
    EXPECT_NE(level.runner->physicsFrame, nullptr);
    EXPECT_NE(level.runner->control, nullptr);
    RunTrace run;
    if (!level.runner->physicsFrame || !level.runner->control)
        return run;
    EXPECT_EQ(level.runner->physicsFrame->settings.mass, 80.0f) << "the species' physics table";
    ZUvoBipedControl* control = level.runner->control->asBipedControl();
    EXPECT_NE(control, nullptr);
    if (!control)
        return run;
    for (int i = 0; i < 20; ++i)
        level.frame(); // settle on the floor
    run.start = level.position();
    control->setMoveSpeed(1.0f, false);
    // Long enough to cover twice the way to the wall along the heading.
    const f32 heading = std::cos(yawDegrees * kPi / 180.0f);
    const int frames = int(std::ceil(2.0f * (kWallFace - run.start.y) / heading / (kRunSpeed * kStep)));
    f32 lowY = 1e9f, highY = -1e9f;
    for (int i = 0; i < frames; ++i) {
        level.frame();
        const Vec3 p = level.position();
        run.farthestY = std::max(run.farthestY, p.y);
        run.lowestZ = std::min(run.lowestZ, p.z);
        run.highestZ = std::max(run.highestZ, p.z);
        if (run.reachedFrame < 0 && p.y >= kStopY - kStopTolerance) {
            run.reachedFrame = i;
            run.reachedAt = p;
        }
        if (i >= frames - 20) {
            lowY = std::min(lowY, p.y);
            highY = std::max(highY, p.y);
        }
    }
    run.end = level.position();
    run.lastFramesSpreadY = highY - lowY;
    run.bodyEnd = level.runner->getPosition();
    return run;
}

struct Approach {
    const char* name;
    f32 yawDegrees; // 0 runs straight at the wall; positive turns the heading toward -X
    f32 slide;      // the least distance along the wall (-X) past where it met it
};

const Approach kApproaches[] = {
    {"head-on", 0.0f, 0.0f},
    {"thirty degrees", 30.0f, 1.0f},
};

TEST(CritterWall, ARunningCritterStopsAtALevelWallAndStaysOnTheFloor)
{
    for (const Approach& a : kApproaches) {
        SCOPED_TRACE(a.name);
        const RunTrace run = runToward(true, a.yawDegrees);
        // Standing on the floor before it runs: its shape's foot on the floor top.
        EXPECT_NEAR(run.start.z - kRadius * kAspect, kFloorTop, 0.05f);
        EXPECT_NEAR(run.start.y, 0.0f, 0.01f);
        ASSERT_GE(run.reachedFrame, 0) << "never reached the wall; ended at y " << run.end.y;
        // Never through the wall, not even for a frame, and stopped by it at the end.
        EXPECT_LE(run.farthestY, kStopY + kStopTolerance);
        EXPECT_NEAR(run.end.y, kStopY, kStopTolerance);
        EXPECT_LT(run.lastFramesSpreadY, 0.02f) << "the critter moves to and fro against the wall";
        // It keeps standing on the floor all the way: neither sinks in nor climbs the wall.
        EXPECT_NEAR(run.lowestZ, run.start.z, 0.05f);
        EXPECT_NEAR(run.highestZ, run.start.z, 0.05f);
        // The body is placed where its frame went.
        EXPECT_NEAR(run.bodyEnd.x, run.end.x, 1e-3f);
        EXPECT_NEAR(run.bodyEnd.y, run.end.y, 1e-3f);
        if (a.slide > 0.0f)
            EXPECT_LT(run.end.x, run.reachedAt.x - a.slide) << "did not slide along the wall";
        else
            EXPECT_NEAR(run.end.x, 0.0f, 0.05f);
    }
}

TEST(CritterWall, WithoutTheWallTheSameRunGoesPastWhereItStood)
{
    for (const Approach& a : kApproaches) {
        SCOPED_TRACE(a.name);
        const RunTrace run = runToward(false, a.yawDegrees);
        EXPECT_GT(run.end.y, kWallFace + kWallThickness + kRadius);
        EXPECT_NEAR(run.lowestZ, run.start.z, 0.05f);
        EXPECT_NEAR(run.highestZ, run.start.z, 0.05f);
        // Straight on along the heading at the run speed.
        const f32 yaw = a.yawDegrees * kPi / 180.0f;
        const f32 travelled = std::hypot(run.end.x - run.start.x, run.end.y - run.start.y);
        EXPECT_NEAR(run.end.x - run.start.x, -travelled * std::sin(yaw), 0.05f);
    }
}

} // namespace
