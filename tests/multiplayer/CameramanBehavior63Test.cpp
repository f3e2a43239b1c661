// The castle-smash camera: its start from the registry and the listener flag, the owner checks,
// the fly-in, the hand-over into play, the play and view poses, the view buttons and their blend,
// the zoom, and the blend to a newly followed object.
#include "multiplayer/CameramanBehavior63.h"

#include "audio/SoundSystem.h"
#include "camera/CameraCommon.h"
#include "camera/adapter/CameramanCamera.h"
#include "combat/ZUvoPadTranslator.h"
#include "gameobject/Cameraman.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "gameobject/behavior/BehaviorFactory.h"
#include "input/InputMapping.h"
#include "input/PadState.h"
#include "scene/CameraStack.h"
#include "tests/camera/CameramanTestSupport.h"
#include "tests/scene/SceneContextScope.h"
#include "tests/support/GameObjects.h"
#include "world/smash/SmashRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using cameratest::expectNear;
using cameratest::expectSameRotation;
using cameratest::orientationOf;
using cameratest::positionOf;
using cameratest::TestCameraman;

// Twenty frames make a second, so the frame counts below read as times: run(10) is 0.5 s and
// run(20) is 1 s.
constexpr f32 kStep = 0.05f;
constexpr f32 kPi = 3.14159265f;

// An object standing where the test puts it, turned as the test turns it.
class Standing final : public objecttest::PlainObject {
public:
    // Both getters read the public fields on every call, so a test moves or turns the object by
    // assigning to at or turn, and the next frame that asks sees it.
    Quat getOrientation() const override { return turn; }
    void getPosition(Vec3& out) const override { out = at; }
    Vec3 at = {0.0f, 0.0f, 0.0f};
    Quat turn = kQuatIdentity;
};

// The level's "player_%d" marker sets as the test lays them out: two sets of two markers.
struct MarkerSpot {
    bool present = false;
    Vec3 position = {0.0f, 0.0f, 0.0f};
    Quat orientation = kQuatIdentity;
};
// Indexed by set, then by marker. It lives outside the fixture because testMarkers is a plain
// function without access to it; SetUp therefore clears all four spots, or one test's markers
// would reach the next.
MarkerSpot g_markers[2][2];

// Stands in for the level's marker lookup through CameramanBehavior63::markerQuery. On false both
// outputs are left as they were, and orientation may be null when only the position is wanted.
bool testMarkers(s32 set, s32 index, Vec3& position, Quat* orientation)
{
    // The range checks come first, so that an index outside the 2 by 2 table is turned down before
    // the table is read.
    if (set < 0 || set > 1 || index < 0 || index > 1 || !g_markers[set][index].present)
        return false;
    position = g_markers[set][index].position;
    if (orientation)
        *orientation = g_markers[set][index].orientation;
    return true;
}

// Player slot 0's input mapping over the test's pad; the other slots have none.
InputMapping* g_mapping = nullptr;
// Reads g_mapping at the call, so setting that pointer to null takes the pad away in the middle of
// a run, for slot 0 as for the others.
InputMapping* playerZeroMapping(s32 slot)
{
    return slot == 0 ? g_mapping : nullptr;
}

Quat turnZ(f32 angle)
{
    // A quaternion holds half the angle: a quarter turn gives (0, 0, 0.7071, 0.7071), which takes
    // Y to -X and leaves Z alone.
    return {0.0f, 0.0f, std::sin(0.5f * angle), std::cos(0.5f * angle)};
}

// The camera looks along the unit direction of v.
void expectLooksAlong(const Quat& q, const Vec3& v, f32 tolerance = 1e-4f)
{
    // v may have any length but zero, since it is divided by its length here.
    expectNear(cameraCommon::forwardOf(q), v * (1.0f / vec3Length(v)), tolerance);
}

// Plain play, worked out apart: 12 from a pivot 3 above the object along (0, -46, -3.4) turned
// by the object, looking at the point 3.5 ahead of the pivot.
Vec3 plainPlayPosition(const Vec3& p, const Quat& q)
{
    // The vector is about 46.13 long and gives only the direction. For an unturned object at (10,
    // 20, 1) the offset is 12 long, about (0, -11.97, -0.88), so the camera stands near (10, 8.03,
    // 3.12).
    const Vec3 o = {0.0f, -46.0f, -3.4f};
    Vec3 turned;
    quatRotateVector(turned, q, o * (1.0f / vec3Length(o)));
    return p + Vec3{0.0f, 0.0f, 3.0f} + 12.0f * turned;
}

// Sets up a camera-man following weapon, with actor as side 0's character and one marker for that
// side. The behaviour reaches its surroundings through global hooks and records, which SetUp
// points at this fixture's members and TearDown must put back before those members go.
class CastleCamera : public testing::Test {
public:
    void SetUp() override
    {
        scene.cameraStack = &stack;
        for (auto& set : g_markers)
            for (MarkerSpot& spot : set)
                spot = MarkerSpot{};
        // The only marker present by default. Its orientation says which way is behind the
        // character; its position does not enter the expected intro poses.
        g_markers[0][0] = {true, {0.0f, -20.0f, 0.0f}, kQuatIdentity};
        CameramanBehavior63::markerQuery = testMarkers;
        mapping.pad = &pad;
        pad.clear();
        g_mapping = &mapping;
        playerInputMappingHook = playerZeroMapping;
        actor.at = {1.0f, 2.0f, 3.0f};
        // The smash record is global and now refers to a member of this fixture, hence the reset
        // in TearDown.
        smash::smashRecord().sideActor[0].set(&actor);
        weapon.at = {10.0f, 20.0f, 1.0f};
        camera.setTarget(&weapon);
    }
    void TearDown() override
    {
        // The behaviour is ended while the hooks and the camera stack are still in place; the
        // stack pointer is cleared last, after the pending deletes have run.
        camera.killById(CameramanBehavior63::kBehaviorId);
        smash::smashRecord().sideActor[0].reset();
        playerInputMappingHook = nullptr;
        g_mapping = nullptr;
        CameramanBehavior63::markerQuery = smash::findPlayerByIndex;
        GameObjectManager::instance().flushDeletes();
        scene.cameraStack = nullptr;
    }

    // Goes through the camera-man's own start, as opposed to calling the constructor. The returned
    // pointer owns nothing: after killById and the next update it must not be used. An empty
    // reference stays null through the cast, which the callers can assert on.
    CameramanBehavior63* start()
    {
        BehaviorCommand command(CameramanBehavior63::kBehaviorId, nullptr, 1);
        WeakObjectRef<BehaviorBase> started = camera.startBehavior(command);
        return static_cast<CameramanBehavior63*>(started.target());
    }
    void run(int frames = 1, f32 dt = kStep)
    {
        for (int i = 0; i < frames; ++i)
            camera.updateFrame(dt);
    }
    // The list replaces whatever was held before, so hold({}) lets go of everything. The behaviour
    // sees the change only in the next run().
    void hold(const std::vector<int>& slots)
    {
        pad.clear();
        for (int slot : slots)
            pad.value[slot] = 1.0f;
    }
    // Into play: the hand-over and past its 0.85 s.
    CameramanBehavior63* startInPlay()
    {
        CameramanBehavior63* behavior = start();
        // The mode has to be set by hand, because the fly-in does not lead on by itself.
        behavior->setMode(CameramanBehavior63::kModeHandOver);
        // One second against the 0.85 s of the hand-over, so the last few frames are already spent
        // in play.
        run(20);
        return behavior;
    }

    // Declared ahead of scene and camera, so it is destroyed after both of them.
    CameraStack stack;
    scenetest::SceneContextScope scene;
    TestCameraman camera;
    Standing weapon;
    Standing actor;
    InputMapping mapping;
    PadState pad{};
};

TEST_F(CastleCamera, StartsFromTheRegistryInTheFlyInAndHoldsTheListenerFlagWhileItLives)
{
    ASSERT_NE(BehaviorFactory::registry().find(CameramanBehavior63::kBehaviorId), nullptr);
    // Checked before the start, so that the false below can only come from the behaviour.
    ASSERT_TRUE(defaultListenerEnabled);
    CameramanBehavior63* behavior = start();
    ASSERT_NE(behavior, nullptr);
    EXPECT_EQ(behavior->mode, CameramanBehavior63::kModeFlyIn);
    EXPECT_FLOAT_EQ(camera.getCamera()->getFieldOfView(), 37.0f);
    EXPECT_FALSE(defaultListenerEnabled) << "the camera places the listener while it lives";
    camera.killById(CameramanBehavior63::kBehaviorId);
    run(); // the ended behaviour goes on the camera-man's next update
    EXPECT_TRUE(defaultListenerEnabled) << "its end gives the listener back to the application";
}

TEST_F(CastleCamera, ConstructionAppliesTheFlyInPoseOrTheOriginWithoutIt)
{
    // Side 0's base marker unturned: 7.5 behind the character and 0.75 above, looking at it.
    start();
    // The character stands at (1, 2, 3): 2 - 7.5 = -5.5 along Y and 3 + 0.75 = 3.75 up.
    expectNear(positionOf(camera), {1.0f, -5.5f, 3.75f});
    expectLooksAlong(orientationOf(camera), Vec3{0.0f, 7.5f, -0.75f});
    camera.killById(CameramanBehavior63::kBehaviorId);

    smash::smashRecord().sideActor[0].reset();
    // Moves the camera off the origin first; otherwise a start that left the camera untouched
    // would pass as well.
    camera.getCamera()->setPosition({4, 5, 6});
    start();
    expectNear(positionOf(camera), {0, 0, 0});
    expectSameRotation(orientationOf(camera), kQuatIdentity, 1e-6f);
}

TEST_F(CastleCamera, TheFlyInArrivesBehindTheCharacterAndNeitherIntroModeEndsByItself)
{
    // With Y on -X, behind the character is towards +X, which is why the expected offsets below
    // are added to x.
    g_markers[0][0].orientation = turnZ(0.5f * kPi); // Y turned onto -X
    CameramanBehavior63* behavior = start();
    run(60); // 3 s, past the 1/0.35 s of the flight
    EXPECT_EQ(behavior->mode, CameramanBehavior63::kModeFlyIn);
    // The flight ends 2.5 behind and 0.25 above the character, a third of the distances it began
    // with.
    expectNear(positionOf(camera), Vec3{1.0f + 2.5f, 2.0f, 3.25f}, 1e-3f);
    behavior->setMode(CameramanBehavior63::kModeOrbit);
    run(400); // 20 s: the orbit has long come round
    EXPECT_EQ(behavior->mode, CameramanBehavior63::kModeOrbit);
    // Round once and out to 12.5 behind, 0.3 above; looking at the point 1.35 over the character.
    expectNear(positionOf(camera), Vec3{1.0f + 12.5f, 2.0f, 3.3f}, 1e-3f);
    expectLooksAlong(orientationOf(camera), Vec3{-12.5f, 0.0f, 1.35f - 0.3f}, 1e-3f);
}

TEST_F(CastleCamera, TheHandOverBlendsFromTheCapturedPoseAndTurnsIntoPlayAtPointEightyFive)
{
    // One frame of the fly-in is run first, so the captured pose is one the camera really stood
    // in, and setMode has to copy it at the moment of the call.
    CameramanBehavior63* behavior = start();
    run();
    const Vec3 captured = positionOf(camera);
    behavior->setMode(CameramanBehavior63::kModeHandOver);
    expectNear(behavior->capturedPosition, captured);
    const Vec3 play = plainPlayPosition(weapon.at, weapon.turn);
    // Two steps of 0.2125 s make 0.425 s, half of 0.85 s. The larger steps replace kStep to land
    // exactly on the middle.
    run(2, 0.2125f); // half-way
    EXPECT_EQ(behavior->mode, CameramanBehavior63::kModeHandOver);
    expectNear(positionOf(camera), captured + 0.5f * (play - captured), 1e-3f);
    run(1, 0.2125f);
    EXPECT_EQ(behavior->mode, CameramanBehavior63::kModeHandOver) << "0.6375 s";
    run(1, 0.2f);
    EXPECT_EQ(behavior->mode, CameramanBehavior63::kModeHandOver) << "0.8375 s";
    run(1, 0.02f);
    EXPECT_EQ(behavior->mode, CameramanBehavior63::kModePlay) << "0.8575 s";
    // The clock starts again from zero in play; the 0.0075 s beyond 0.85 s is not carried over.
    EXPECT_FLOAT_EQ(behavior->modeTime, 0.0f);
    expectNear(positionOf(camera), play, 1e-3f);
}

TEST_F(CastleCamera, PlainPlaySitsTwelveFromThePivotTurnedByTheFollowedObject)
{
    // Turned before the start, so the hand-over already blends towards the turned pose. The camera
    // ends near (21.97, 20, 3.12), on the +X side of the object.
    weapon.turn = turnZ(0.5f * kPi);
    startInPlay();
    run();
    const Vec3 expected = plainPlayPosition(weapon.at, weapon.turn);
    expectNear(positionOf(camera), expected, 1e-3f);
    // The turned object's Y is -X: the look point is 3.5 along it from the pivot.
    const Vec3 look = weapon.at + Vec3{-3.5f, 0.0f, 3.0f};
    expectLooksAlong(orientationOf(camera), look - expected, 1e-3f);
    EXPECT_FLOAT_EQ(camera.getCamera()->getFieldOfView(), 37.0f);
}

struct ViewButtonCase {
    const char* name;
    // Pad slots in the form hold() takes them.
    std::vector<int> held;
    s32 mode;
};

// Slot 0 goes before 1, and 1 before 4. The case with all three lists them backwards to show that
// the order of the list plays no part, and the last case shows that other buttons leave play
// running.
const ViewButtonCase kViewButtonCases[] = {
    {"button_0", {0}, CameramanBehavior63::kModeViewLeft},
    {"button_1", {1}, CameramanBehavior63::kModeViewBack},
    {"button_4", {4}, CameramanBehavior63::kModeViewRight},
    {"buttons_0_and_1", {0, 1}, CameramanBehavior63::kModeViewLeft},
    {"buttons_1_and_4", {1, 4}, CameramanBehavior63::kModeViewBack},
    {"all_three", {4, 1, 0}, CameramanBehavior63::kModeViewLeft},
    {"neither_view_button", {2, 3}, CameramanBehavior63::kModePlay},
};

class CastleCameraViewButtons : public CastleCamera, public testing::WithParamInterface<ViewButtonCase> {};

TEST_P(CastleCameraViewButtons, TheFirstHeldOfZeroOneAndFourPicksTheView)
{
    CameramanBehavior63* behavior = startInPlay();
    hold(GetParam().held);
    run();
    EXPECT_EQ(behavior->mode, GetParam().mode);
}

INSTANTIATE_TEST_SUITE_P(Cases, CastleCameraViewButtons, testing::ValuesIn(kViewButtonCases),
                         [](const testing::TestParamInfo<ViewButtonCase>& info) {
                             // The name becomes the end of the test's name, so GoogleTest needs it
                             // to be unique and made of letters, digits and underscores only.
                             return std::string(info.param.name);
                         });

TEST_F(CastleCamera, TheViewBlendRisesWhileHeldAndPlayReturnsOnlyWhenItIsBackToZero)
{
    CameramanBehavior63* behavior = startInPlay();
    hold({0});
    // 0.5 s at 1.5 a second gives 0.75; ten more frames would reach 1.5 without the limit at 1.
    run(10);
    EXPECT_NEAR(behavior->viewBlend, 0.75f, 1e-5f) << "1.5 a second";
    run(10);
    EXPECT_FLOAT_EQ(behavior->viewBlend, 1.0f) << "held at 1";
    hold({});
    // The way back is faster, 2.5 a second or 0.125 a frame: seven frames take 1 down to 0.125,
    // and the eighth reaches zero and returns to play.
    run(7);
    EXPECT_EQ(behavior->mode, CameramanBehavior63::kModeViewLeft) << "0.35 s: still blending back";
    EXPECT_FLOAT_EQ(behavior->viewBlend, 0.125f);
    run();
    EXPECT_FLOAT_EQ(behavior->viewBlend, 0.0f);
    EXPECT_EQ(behavior->mode, CameramanBehavior63::kModePlay) << "0.4 s after a full blend";
    // A view set while the fly-in runs leaves the blend alone.
    hold({1});
    // Four frames bring the blend to about 0.3. Released in a view mode it would be gone within
    // three frames, so the ten below would show it if the fly-in still moved it.
    run(4);
    const f32 left = behavior->viewBlend;
    behavior->setMode(CameramanBehavior63::kModeFlyIn);
    hold({});
    run(10);
    EXPECT_FLOAT_EQ(behavior->viewBlend, left);
}

TEST_F(CastleCamera, TheFullBackViewStandsBehindTheOtherSidesSecondMarker)
{
    // Set 1 is the other side and index 1 its second marker; the fixture leaves this spot absent.
    g_markers[1][1] = {true, {0.0f, 100.0f, 0.0f}, kQuatIdentity};
    CameramanBehavior63* behavior = startInPlay();
    hold({1});
    // 1.5 s, well past the two thirds of a second that a full blend takes, so the pose is the
    // view's alone.
    run(30);
    ASSERT_FLOAT_EQ(behavior->viewBlend, 1.0f);
    // 18 behind the marker and 3 up; the marker turned half round; along (0, -5, 2) so turned,
    // 61 away; looking 3.5 ahead along the turned marker's Y.
    const Vec3 pivot = {0.0f, 82.0f, 3.0f};
    // The square root of 29 is the length of (0, 5, 2). The camera comes out near (0, 138.64,
    // 25.65).
    const Vec3 expected = pivot + (61.0f / std::sqrt(29.0f)) * Vec3{0.0f, 5.0f, 2.0f};
    expectNear(positionOf(camera), expected, 2e-3f);
    expectLooksAlong(orientationOf(camera), pivot + Vec3{0.0f, -3.5f, 0.0f} - expected, 1e-3f);
    EXPECT_FLOAT_EQ(camera.getCamera()->getFieldOfView(), 90.0f);
}

TEST_F(CastleCamera, TheZoomMovesThirtyDegreesASecondWithinFifteenAndFortyFiveOnlyInPlay)
{
    CameramanBehavior63* behavior = startInPlay();
    hold({12});
    // 0.5 s at 30 degrees a second takes 15 off the starting 37. The next 20 frames would go on to
    // -8 and stop at 15.
    run(10);
    EXPECT_NEAR(behavior->zoomFov, 22.0f, 1e-4f);
    EXPECT_NEAR(camera.getCamera()->getFieldOfView(), 22.0f, 1e-4f);
    run(20);
    EXPECT_FLOAT_EQ(behavior->zoomFov, 15.0f);
    hold({13});
    // 3 s would add 90 degrees to the 15; the upper limit holds it at 45.
    run(60);
    EXPECT_FLOAT_EQ(behavior->zoomFov, 45.0f);
    EXPECT_FLOAT_EQ(camera.getCamera()->getFieldOfView(), 45.0f);
    // Zoom in with button 12 and 13 held: 12 wins. In a view mode neither moves it.
    hold({12, 13});
    run(2);
    EXPECT_NEAR(behavior->zoomFov, 42.0f, 1e-4f);
    // One frame with button 0 alone enters the view before 12 joins it, so that no zoom can come
    // from a frame still in play.
    hold({0});
    run();
    hold({0, 12});
    run(5);
    EXPECT_NE(behavior->mode, CameramanBehavior63::kModePlay);
    EXPECT_NEAR(behavior->zoomFov, 42.0f, 1e-4f);
}

TEST_F(CastleCamera, ANewlyFollowedObjectIsBlendedToOverThreeQuartersOfASecond)
{
    CameramanBehavior63* behavior = startInPlay();
    // A large time stands for no blend under way; a change of object sets it back to zero.
    EXPECT_GE(behavior->targetBlendTime, 1000.0f) << "the first object is not blended to";
    Standing other;
    other.at = {-30.0f, 20.0f, 1.0f};
    camera.setTarget(&other);
    run();
    EXPECT_FLOAT_EQ(behavior->targetBlendTime, 0.0f);
    // The blend starts at the old object's last pose.
    expectNear(positionOf(camera), plainPlayPosition(weapon.at, kQuatIdentity), 1e-3f);
    // The pivot moves, and the camera keeps its plain play offset from it: x goes from 10 towards
    // -30 and is at about -3.33 after a third.
    run(5); // 0.25 s: a third of the way
    expectNear(positionOf(camera),
               plainPlayPosition(weapon.at + (1.0f / 3.0f) * (other.at - weapon.at), kQuatIdentity), 1e-3f);
    run(10);
    expectNear(positionOf(camera), plainPlayPosition(other.at, kQuatIdentity), 1e-3f);
    // The old object gone while the blend runs: it still blends from its last pose.
    Standing* third = new Standing;
    third->at = {0.0f, 0.0f, 0.0f};
    camera.setTarget(third);
    run();
    delete third;
    camera.setTarget(&weapon);
    // The frame before had also left the time at zero, so a change that went unnoticed would show
    // here as 0.05.
    run();
    EXPECT_FLOAT_EQ(behavior->targetBlendTime, 0.0f) << "a gone object counts as another one";
    camera.setTarget(nullptr);
}

TEST_F(CastleCamera, WithoutPadFollowedObjectCharacterOrMarkerTheCameraStays)
{
    // The unary plus turns each lambda into a plain function pointer. Without it every lambda has
    // a type of its own and the list could not be deduced.
    const auto spoilers = {
        +[](CastleCamera&) { g_mapping = nullptr; },
        +[](CastleCamera& t) { t.mapping.pad = nullptr; },
        +[](CastleCamera& t) { t.camera.setTarget(nullptr); },
        +[](CastleCamera&) { smash::smashRecord().sideActor[0].reset(); },
        +[](CastleCamera&) { g_markers[0][0].present = false; },
    };
    int index = 0;
    for (auto spoil : spoilers) {
        SCOPED_TRACE(index++);
        // GoogleTest has already called SetUp once and calls TearDown once more after the loop, so
        // both must bear being repeated. Each round needs its own pair, because a spoiler breaks
        // state that the next round relies on.
        SetUp();
        CameramanBehavior63* behavior = start();
        ASSERT_NE(behavior, nullptr);
        run();
        // Taken after one undisturbed frame, early in the fly-in, where ten more frames would
        // otherwise move the camera visibly.
        const Vec3 before = positionOf(camera);
        const f32 clock = behavior->modeTime;
        spoil(*this);
        run(10);
        expectNear(positionOf(camera), before);
        // Only the first three spoilers are held to a stopped clock; for a lost character or
        // marker just the pose is checked.
        if (g_mapping == nullptr || mapping.pad == nullptr || !camera.getTarget())
            EXPECT_FLOAT_EQ(behavior->modeTime, clock) << "the frame stopped before the clock";
        TearDown();
    }
}

TEST_F(CastleCamera, TheListenerStandsAtTheCamera)
{
    // The device kind has to be chosen before init opens the device.
    SoundSystem::setDeviceKind(sound::DEVICE_LOOPBACK);
    SoundSystem::init();
    ASSERT_NE(SoundSystem::system(), nullptr) << "the loopback device did not open";
    startInPlay();
    run();
    ASSERT_NE(SoundSystem::listenerPosition(), nullptr);
    expectNear(*SoundSystem::listenerPosition(), positionOf(camera));
    expectSameRotation(*SoundSystem::listenerOrientation(), orientationOf(camera), 1e-5f);
    // Zero is expected because the followed object stands still and the hand-over has ended, so
    // the camera is at rest.
    expectNear(*SoundSystem::listenerVelocity(), {0, 0, 0});
    SoundSystem::shutdown();
}

class CastleCameraDeathTest : public CastleCamera {
protected:
    void SetUp() override
    {
        // In this style the child process runs the test binary again up to the statement under
        // test instead of going on from a fork, which matters once threads are running. It has to
        // be set before the first EXPECT_EXIT.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        CastleCamera::SetUp();
    }
};

TEST_F(CastleCameraDeathTest, OnAnyOtherOwnerTheProgramEndsWithTheTexts)
{
    // The constructor is called directly, so the owner is a plain object and no camera-man is
    // involved. The program must end inside it with status 3.
    EXPECT_EXIT(
        {
            objecttest::PlainObject plain;
            BehaviorCommand command(CameramanBehavior63::kBehaviorId, nullptr, 1);
            new CameramanBehavior63(&plain, command);
        },
        testing::ExitedWithCode(3), "This behavior only works with a Cameraman game object");
    // The owner is a camera-man this time, but one that offers no camera. The block runs in the
    // child process, so noCamera stays unset in the parent and TearDown works on an ordinary
    // camera.
    EXPECT_EXIT(
        {
            camera.noCamera = true;
            start();
        },
        testing::ExitedWithCode(3), "Cameraman control must implement I_CAMERA");
}

} // namespace
