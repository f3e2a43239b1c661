#include "camera/BossIceDragonCameraBehavior.h"

#include "audio/SoundSystem.h"
#include "body/CharacterKind.h"
#include "body/Critter.h"
#include "camera/CameraBehaviors.h"
#include "camera/CameraCommon.h"
#include "camera/adapter/CameramanCamera.h"
#include "core/Scheduler.h"
#include "gameobject/Cameraman.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "gameobject/behavior/BehaviorFactory.h"
#include "physics/PhysicsFrame.h"
#include "scene/CameraStack.h"
#include "script/ScriptState.h"
#include "tests/camera/CameramanTestSupport.h"
#include "tests/physics/PhysicsTestSupport.h"
#include "tests/scene/SceneContextScope.h"
#include "tests/support/GameObjects.h"
#include "tests/support/Scripts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

using cameratest::expectNear;
using cameratest::expectSameRotation;
using cameratest::orientationOf;
using cameratest::positionOf;
using cameratest::TestCameraman;

constexpr f32 kStep = 1.0f / 60.0f;

// A character body whose physics frame is the test's own, not one it made and owns.
class FrameBody final : public Critter {
public:
    explicit FrameBody(const AnimatedThingInit& init) : Critter(init) {}
    PhysicsFrame* getPhysicsFrame() const override { return frame; }
    PhysicsFrame* frame = nullptr; // not owned
};

// The player's character: its place is its frame's, or a point the test sets when it has none.
class Player final : public objecttest::PlainObject {
public:
    Player()
    {
        clock.secondsPerTick = kStep;
        clock.tickRate = 60.0f;
        AnimatedThingInit init;
        init.species = &species;
        init.scheduler = &clock;
        body = std::make_unique<FrameBody>(init);
    }
    ZUvoCritter* getCritter() const override { return body.get(); }
    void getPosition(Vec3& out) const override { out = body->frame ? body->frame->position : at; }

    Vec3 at = {0.0f, 0.0f, 0.0f};
    Scheduler clock;
    ZUvoSpecies species;
    std::unique_ptr<FrameBody> body;
};

// What the start-up's rows answer here: the test's dragon body and player.
struct Fight {
    bool dragonActive = true;
    Vec3 dragon = {0.0f, 0.0f, 0.0f};
    Player* player = nullptr;
};
Fight* fight = nullptr;

bool dragonBody(Vec3& out)
{
    if (!fight || !fight->dragonActive)
        return false;
    out = fight->dragon;
    return true;
}

fw::GameObjectBase* playerCharacter()
{
    return fight ? fight->player : nullptr;
}

// The camera looks along the unit direction of v.
void expectLooksAlong(const Quat& q, const Vec3& v)
{
    const Vec3 forward = cameraCommon::forwardOf(q);
    expectNear(forward, v * (1.0f / vec3Length(v)), 1e-4f);
}

// The floor set: near 4 and far 12; turns 0 to 90 degrees; distance 2 to 6; height 1 to 3; the
// look point a half to a quarter of the way, 1 to 2 up. The ledge set stands higher.
constexpr const char* kTables = R"(
    bossIceDragon = {
        ledgeCameraHeight = 1.5,
        normalCam = { 4, 12, 0, 90, 2, 6, 1, 3, 0.5, 0.25, 1, 2 },
        ledgeCam = { 4, 12, 0, 0, 2, 2, 10, 10, 0.5, 0.5, 0, 0 },
    }
)";

class BossCamera : public testing::Test {
protected:
    void SetUp() override
    {
        scene.cameraStack = &stack;
        cameraBehaviors::install();
        createScriptState();
        ASSERT_EQ(runScript(g_luaState, kTables), "");
        fight = &state;
        state.player = &player;
        bossCamera::hooks() = {dragonBody, playerCharacter};
        camera.setTarget(&player);
    }
    void TearDown() override
    {
        bossCamera::hooks() = bossCamera::Hooks{};
        fight = nullptr;
        closeScriptState();
        GameObjectManager::instance().flushDeletes();
        scene.cameraStack = nullptr;
    }

    BossIceDragonCameraBehavior* start()
    {
        BehaviorCommand command(kBossIceDragonCameraBehavior, nullptr, 1);
        WeakObjectRef<BehaviorBase> started = camera.startBehavior(command);
        return static_cast<BossIceDragonCameraBehavior*>(started.target());
    }

    void run(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            camera.updateFrame(kStep);
    }

    CameraStack stack;
    scenetest::SceneContextScope scene;
    Fight state;
    Player player;
    TestCameraman camera;
};

TEST_F(BossCamera, StartsFromTheRegistryWithItsLensTheFloorSetAndTheTablesValues)
{
    ASSERT_NE(BehaviorFactory::registry().find(kBossIceDragonCameraBehavior), nullptr);
    BossIceDragonCameraBehavior* behavior = start();
    ASSERT_NE(behavior, nullptr);
    EXPECT_EQ(behavior->mode, BossIceDragonCameraBehavior::kModeFloor);
    EXPECT_FLOAT_EQ(camera.getCamera()->getFieldOfView(), 65.0f);
    EXPECT_FLOAT_EQ(behavior->ledgeCameraHeight, 1.5f);
    EXPECT_FLOAT_EQ(behavior->normalCam[3], 90.0f);
    EXPECT_FLOAT_EQ(behavior->ledgeCam[6], 10.0f);
}

// Known poses worked out by hand: below the near distance every pair takes its near value,
// beyond the far one its far value, half-way the mean.
struct PoseCase {
    const char* name;
    Vec3 dragon;
    Vec3 player;
    Vec3 eye;
    Vec3 look;
};

const PoseCase kPoseCases[] = {
    // D 2: t 0. u = (2, 0) unturned; eye 1 up; the look point half-way, 1 up.
    {"near", {0, 0, 0}, {2, 0, 0}, {2, 0, 1}, {1, 0, 1}},
    // D 20: t 1. u = (0, 6) turned 90 degrees = (-6, 0); eye 3 up; a quarter of the way, 2 up.
    {"far", {0, 0, 0}, {0, 20, 0}, {-6, 0, 3}, {0, 5, 2}},
    // D 8: t 0.5. u = (4, 0) turned 45 degrees; eye 2 up; 0.375 of the way, 1.5 up.
    {"between", {0, 0, 0}, {8, 0, 0}, {2.828427f, 2.828427f, 2}, {3, 0, 1.5f}},
    // The same from a dragon elsewhere: everything is measured from the dragon, in the plane.
    {"moved dragon", {10, -5, 1}, {18, -5, 4}, {12.828427f, -2.171573f, 3}, {13, -5, 2.5f}},
};

class BossCameraPose : public BossCamera, public testing::WithParamInterface<PoseCase> {};

TEST_P(BossCameraPose, StandsOnTheTurnedLineAndLooksAtThePointBetween)
{
    const PoseCase& c = GetParam();
    state.dragon = c.dragon;
    player.at = c.player;
    start();
    run();
    expectNear(positionOf(camera), c.eye);
    expectLooksAlong(orientationOf(camera), c.look - c.eye);
}

INSTANTIATE_TEST_SUITE_P(Values, BossCameraPose, testing::ValuesIn(kPoseCases),
                         [](const testing::TestParamInfo<PoseCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (ch == ' ')
                                     ch = '_';
                             return name;
                         });

TEST_F(BossCamera, ASetWhoseRangeHasNoLengthTakesItsNearValues)
{
    ASSERT_EQ(runScript(g_luaState, "bossIceDragon.normalCam[2] = 4"), "");
    player.at = {0, 20, 0};
    start();
    run();
    // t 0 however far: u = (0, 2) unturned, 1 up; the look point half-way, 1 up.
    expectNear(positionOf(camera), {0, 2, 1});
    expectLooksAlong(orientationOf(camera), Vec3{0, 10, 1} - Vec3{0, 2, 1});
}

struct SpoilCase {
    const char* name;
    void (*spoil)(Fight& fight, Cameraman& camera, BossIceDragonCameraBehavior& behavior);
};

const SpoilCase kSpoilCases[] = {
    {"no_active_dragon", [](Fight& f, Cameraman&, BossIceDragonCameraBehavior&) { f.dragonActive = false; }},
    {"no_player_character", [](Fight& f, Cameraman&, BossIceDragonCameraBehavior&) { f.player = nullptr; }},
    {"no_rows",
     [](Fight&, Cameraman&, BossIceDragonCameraBehavior&) { bossCamera::hooks() = bossCamera::Hooks{}; }},
    {"nothing_followed", [](Fight&, Cameraman& c, BossIceDragonCameraBehavior&) { c.setTarget(nullptr); }},
    {"the_player_right_above_the_dragon",
     [](Fight& f, Cameraman&, BossIceDragonCameraBehavior&) {
         f.player->at = {0, 0, 5};
     }},
    // Distance 2 and 1 up, looking at the point all the way along and 1 up: its own place.
    {"the_camera_on_its_look_point",
     [](Fight&, Cameraman&, BossIceDragonCameraBehavior& b) { b.normalCam[8] = 1.0f; }},
    {"a_mode_of_neither_set", [](Fight&, Cameraman&, BossIceDragonCameraBehavior& b) { b.mode = 3; }},
};

class BossCameraWithoutPose : public BossCamera, public testing::WithParamInterface<SpoilCase> {};

TEST_P(BossCameraWithoutPose, TheCameraStaysWhereItWas)
{
    player.at = {2, 0, 0};
    BossIceDragonCameraBehavior* behavior = start();
    ASSERT_NE(behavior, nullptr);
    run();
    const Vec3 before = positionOf(camera);
    const Quat aim = orientationOf(camera);
    expectNear(before, {2, 0, 1});
    GetParam().spoil(state, camera, *behavior);
    run(3);
    expectNear(positionOf(camera), before);
    expectSameRotation(orientationOf(camera), aim, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Cases, BossCameraWithoutPose, testing::ValuesIn(kSpoilCases),
                         [](const testing::TestParamInfo<SpoilCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(BossCamera, StartedWithoutAPoseItTakesTheOriginAndTheIdentity)
{
    state.dragonActive = false;
    camera.getCamera()->setPosition({4, 5, 6});
    start();
    expectNear(positionOf(camera), {0, 0, 0});
    expectSameRotation(orientationOf(camera), kQuatIdentity, 1e-6f);
}

TEST_F(BossCamera, TheListenerStandsOnThePlayerWithTheCamerasOrientation)
{
    SoundSystem::setDeviceKind(sound::DEVICE_LOOPBACK);
    SoundSystem::init();
    ASSERT_NE(SoundSystem::system(), nullptr) << "the loopback device did not open";
    state.dragon = {0, 0, 0};
    player.at = {8, 0, 0};
    ASSERT_TRUE(defaultListenerEnabled);
    start();
    EXPECT_FALSE(defaultListenerEnabled) << "the application leaves the listener to the boss camera";
    run();
    ASSERT_NE(SoundSystem::listenerPosition(), nullptr);
    expectNear(*SoundSystem::listenerPosition(), {8, 0, 0});
    expectSameRotation(*SoundSystem::listenerOrientation(), orientationOf(camera), 1e-5f);
    expectNear(*SoundSystem::listenerVelocity(), {0, 0, 0});
    EXPECT_GT(vec3Length(positionOf(camera) - *SoundSystem::listenerPosition()), 1.0f)
        << "the listener is the player's, not the camera's";
    camera.killById(kBossIceDragonCameraBehavior);
    run(); // the ended behaviour goes on the camera-man's next update
    EXPECT_TRUE(defaultListenerEnabled) << "its end gives the listener back to the application";
    SoundSystem::shutdown();
}

// A floor at 0 and a ledge whose top is 1.5 high from x 0 on; the player's centre stands 0.5 over
// what it stands on, so 0.5 on the floor and 2.0 on the ledge, across the height 1.5.
TEST_F(BossCamera, TheSetsSwitchOnLandingAtTheLedgeHeightNotOnTheJump)
{
    PhysicsLevel level(PhysicsLevel::floorWith([](resbuild::PhysicsPackfile& s) {
        s.addBody("ledge", s.addBox(4, 8, 0.75f), phys::MOTION_FIXED, 4, 0, 0.75f, 0);
    }));
    TestWalker walker({-3.0f, 0, 0.5f});
    player.body->frame = &walker.frame;
    state.dragon = {-10, 0, 0};
    level.tick(5);
    ASSERT_TRUE(walker.frame.onGround);
    BossIceDragonCameraBehavior* behavior = start();
    ASSERT_NE(behavior, nullptr);
    run();
    EXPECT_EQ(behavior->mode, BossIceDragonCameraBehavior::kModeFloor);

    auto step = [&](f32 speedX) {
        walker.frame.moveBy2D(speedX * kStep, 0.0f, walker.frame.orientation);
        level.tick();
        run();
    };
    // The jump: up past the ledge height in the air, the floor set stays.
    walker.frame.velocity.z = 6.5f;
    bool roseAboveInTheAir = false;
    int steps = 0;
    for (; steps < 180; ++steps) {
        step(4.0f);
        if (!walker.frame.onGround && walker.frame.position.z >= 1.5f) {
            roseAboveInTheAir = true;
            EXPECT_EQ(behavior->mode, BossIceDragonCameraBehavior::kModeFloor)
                << "in the air at step " << steps;
        }
        if (roseAboveInTheAir && walker.frame.onGround)
            break;
    }
    ASSERT_TRUE(roseAboveInTheAir);
    ASSERT_TRUE(walker.frame.onGround) << "never landed";
    ASSERT_GT(walker.frame.position.z, 1.9f) << "landed below the ledge";
    EXPECT_EQ(behavior->mode, BossIceDragonCameraBehavior::kModeLedge) << "landed on the ledge";
    // The ledge set's camera stands 10 over the dragon.
    EXPECT_NEAR(positionOf(camera).z, 10.0f, 1e-3f);

    // Back off the ledge: falling below the height in the air keeps the ledge set; the floor
    // gives the floor set back.
    bool fellBelowInTheAir = false;
    for (steps = 0; steps < 240; ++steps) {
        step(-4.0f);
        if (!walker.frame.onGround && walker.frame.position.z < 1.5f) {
            fellBelowInTheAir = true;
            EXPECT_EQ(behavior->mode, BossIceDragonCameraBehavior::kModeLedge)
                << "in the air at step " << steps;
        }
        if (fellBelowInTheAir && walker.frame.onGround)
            break;
    }
    ASSERT_TRUE(fellBelowInTheAir);
    EXPECT_EQ(behavior->mode, BossIceDragonCameraBehavior::kModeFloor) << "landed on the floor";
    player.body->frame = nullptr;
}

class BossCameraDeathTest : public BossCamera {
protected:
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        BossCamera::SetUp();
    }
};

TEST_F(BossCameraDeathTest, OnAnotherObjectOrWithoutACameraItEndsTheProgram)
{
    EXPECT_EXIT(
        {
            objecttest::PlainObject object;
            BehaviorCommand command(kBossIceDragonCameraBehavior, nullptr, 1);
            BossIceDragonCameraBehavior behavior(&object, command);
        },
        testing::ExitedWithCode(3), "This behavior only works with a Cameraman game object");
    EXPECT_EXIT(
        {
            camera.noCamera = true;
            start();
        },
        testing::ExitedWithCode(3), "Cameraman control must implement I_CAMERA");
}

} // namespace
