/*
 * Drives the camera behaviours one frame at a time against hand-moved targets and a pad the test
 * writes to, then compares the camera's position, orientation and field of view with values worked
 * out by hand. A test makes a TestCameraman, gives it a target where needed, starts a behaviour by
 * its id and calls updateFrame in steps of a sixtieth of a second. Pad 0, the debug options, the
 * script state and the player slots outlive a single camera, so fixtures and helper objects put
 * them back. Behaviours are held through weak references, which go null once the camera has
 * dropped the ended behaviour on an update. The fatal paths run in child processes that must exit
 * with code 3 and a given message.
 */
#include "camera/CameraBehaviors.h"

#include "body/BodyInstance.h"
#include "body/CharacterKind.h"
#include "body/Critter.h"
#include "body/ZUvoCritterControl.h"
#include "camera/CameraCommon.h"
#include "camera/adapter/CameramanCamera.h"
#include "core/DebugOption.h"
#include "core/Heading.h"
#include "core/Scheduler.h"
#include "gameobject/Cameraman.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/behavior/Behavior.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "input/InputManager.h"
#include "scene/CameraStack.h"
#include "script/ScriptState.h"
#include "tests/body/BodyFixtures.h"
#include "tests/camera/CameramanTestSupport.h"
#include "tests/scene/SceneContextScope.h"
#include "tests/support/CaseNames.h"
#include "tests/support/GameObjects.h"
#include "tests/support/Scripts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

using cameratest::expectNear;
using cameratest::expectSameRotation;
using cameratest::Focus;
using cameratest::orientationOf;
using cameratest::positionOf;
using cameratest::TestCameraman;

// Frame counts in the tests are seconds times 60: 30 frames are half a second, and a rate of 120
// degrees a second turns 2 degrees a frame.
constexpr f32 kStep = 1.0f / 60.0f;
constexpr f32 kPi = 3.14159265f;
constexpr f32 kDeg = kPi / 180.0f;

// These strings are the keys the options are looked up by, so they must match the registered names
// to the letter. The tests change the values globally, and TearDown sets all three back to 0.
constexpr const char* kDistanceOption = "camera/basic follow/distance from target";
constexpr const char* kLockOption = "camera/basic follow/lock target offset";
constexpr const char* kInvertOption = "camera/basic follow/RightXY/invert";

// An object the test moves by hand; it answers a focus when given one.
class Target final : public objecttest::PlainObject {
public:
    void getPosition(Vec3& out) const override { out = at; }
    bool queryInterface(s32 id, void*& out) override
    {
        // Answers for the focus interface alone. With no focus set it writes null and returns
        // false, so a caller sees an object without that interface and out never keeps an old
        // pointer.
        out = id == Cameraman::kInterfaceFocus ? focus : nullptr;
        return out != nullptr;
    }
    Vec3 at = {0.0f, 0.0f, 0.0f};
    Focus* focus = nullptr;
};

// Adds the point as one three-part value, not as three floats. The command's values are read by
// position and kind, so the order of the add calls is part of each test.
void addPoint(BehaviorCommand& command, const Vec3& v)
{
    const f32 xyz[3] = {v.x, v.y, v.z};
    command.addVector(xyz);
}

// The parts go in as x, y, z, w, and count as one value. CameraMove also accepts four separate
// floats, which has a test of its own.
void addQuat(BehaviorCommand& command, const Quat& q)
{
    const f32 xyzw[4] = {q.x, q.y, q.z, q.w};
    command.addVector4(xyzw);
}

// Returns a reference into the shared input manager, so what a test writes stays on the pad until
// it is overwritten or cleared.
PadState& pad()
{
    return InputManager::instance()->pad(0);
}

class CameraBehaviors : public testing::Test {
protected:
    // The behaviours are installed before any test starts one, because start passes only an id.
    // The pad is cleared so that a stick left over from elsewhere cannot move the camera.
    void SetUp() override
    {
        scene.cameraStack = &stack;
        cameraBehaviors::install();
        pad().clear();
    }
    // The cameras and targets of a test are locals and are already gone here. The stack pointer is
    // cleared last because the stack is a member of this fixture and dies with it.
    void TearDown() override
    {
        pad().clear();
        setDebugOptionValue(kDistanceOption, 0);
        setDebugOptionValue(kLockOption, 0);
        setDebugOptionValue(kInvertOption, 0);
        GameObjectManager::instance().flushDeletes();
        scene.cameraStack = nullptr;
    }

    // Sends a command without parameters. Tests of behaviours that need or accept values build
    // their own command. The result is weak: a behaviour that has finished may leave it null.
    static WeakObjectRef<BehaviorBase> start(Cameraman& camera, s32 id)
    {
        BehaviorCommand command(id, nullptr, 1);
        return camera.startBehavior(command);
    }

    static void run(Cameraman& camera, int frames)
    {
        for (int i = 0; i < frames; ++i)
            camera.updateFrame(kStep);
    }

    // Declared before the scene scope, so it is destroyed after it, and the scene's pointer to it
    // does not outlive it.
    CameraStack stack;
    scenetest::SceneContextScope scene;
};

// ---- CameraBasicFollow

TEST_F(CameraBehaviors, BasicFollowHoldsItsPitchInRangeAndItsDistanceHoweverLongTheStickIsHeld)
{
    TestCameraman camera;
    Target target;
    target.at = {2.0f, 3.0f, 1.0f};
    camera.setTarget(&target);
    // A value other than the follow's own 60, so the check below shows that starting the behaviour
    // sets the lens.
    camera.getCamera()->setFieldOfView(30.0f);
    WeakObjectRef<BehaviorBase> follow = start(camera, kCameraBasicFollowBehavior);
    ASSERT_NE(follow.target(), nullptr);
    EXPECT_FLOAT_EQ(camera.getCamera()->getFieldOfView(), 60.0f);

    run(camera, 1);
    const Vec3 away = positionOf(camera) - target.at;
    EXPECT_NEAR(vec3Length(away), 5.0f, 1e-4f);
    EXPECT_NEAR(quatPitch(orientationOf(camera)), -30.0f * kDeg, 1e-4f) << "starts 30 degrees down";

    // Up on the stick lowers the camera's pitch, down raises it; neither passes its limit while
    // the target keeps walking.
    for (const f32 y : {1.0f, -1.0f}) {
        // 240 frames are four seconds of full stick. The first pass goes from -30 to the -70
        // degree limit, the second from -70 up to 0, so both limits are reached and then pushed
        // against. The target moves 3 units a second meanwhile, which shows that the distance is
        // kept while it walks.
        SCOPED_TRACE(y);
        pad().rightStick = {0.0f, y};
        for (int i = 0; i < 240; ++i) {
            target.at.x += 0.05f;
            run(camera, 1);
            const f32 pitch = quatPitch(orientationOf(camera));
            ASSERT_GE(pitch, -70.0f * kDeg - 1e-4f) << "frame " << i;
            ASSERT_LE(pitch, 1e-4f) << "frame " << i;
            ASSERT_NEAR(vec3Length(positionOf(camera) - target.at), 5.0f, 1e-3f) << "frame " << i;
        }
        EXPECT_NEAR(quatPitch(orientationOf(camera)), y > 0.0f ? -70.0f * kDeg : 0.0f, 1e-4f);
    }
    // Looking down the offset at the target.
    const Vec3 forward = cameraCommon::forwardOf(orientationOf(camera));
    // Distance and pitch alone would also fit a camera facing the wrong way. Going 5 units along
    // the view must end on the target itself.
    expectNear(positionOf(camera) + forward * 5.0f, target.at, 1e-3f);
}

TEST_F(CameraBehaviors, BasicFollowTurnsHalfATurnASecondOnTheStickAndTheInvertOptionReversesIt)
{
    for (const int invert : {0, 1}) {
        SCOPED_TRACE(invert);
        setDebugOptionValue(kInvertOption, invert);
        TestCameraman camera;
        Target target;
        camera.getCamera()->setPosition({0.0f, -5.0f, 0.0f}); // looking along +y at the target
        camera.setTarget(&target);
        WeakObjectRef<BehaviorBase> follow = start(camera, kCameraBasicFollowBehavior);
        pad().rightStick = {1.0f, 0.0f};
        // Half a second at 180 degrees a second is 90 degrees. A positive heading turns from +y
        // towards -x, so without the invert option the camera ends on the target's +x side,
        // looking back along -x.
        run(camera, 30);
        pad().rightStick = {0.0f, 0.0f};
        const f32 heading = quatHeading(orientationOf(camera));
        EXPECT_NEAR(heading, invert ? -90.0f * kDeg : 90.0f * kDeg, 1e-3f);
        // Ends the follow and gives the camera one update to drop it, so the second pass begins
        // with nothing left running.
        follow.target()->kill();
        run(camera, 1);
    }
}

struct DistanceCase {
    s32 value;
    f32 distance;
};

// Values 0 to 4 are the option's five choices. 7 and -1 lie outside them and give the 5.0 of value
// 0. They are not held to the nearest choice, or 7 would give 35.
const DistanceCase kDistanceCases[] = {{0, 5.0f},  {1, 7.5f}, {2, 10.0f}, {3, 15.0f},
                                       {4, 35.0f}, {7, 5.0f}, {-1, 5.0f}};

class CameraFollowDistance : public CameraBehaviors, public testing::WithParamInterface<DistanceCase> {};

TEST_P(CameraFollowDistance, TheOptionSetsHowFarBehindTheTargetTheCameraStays)
{
    DebugOption* option = findDebugOption(kDistanceOption);
    ASSERT_NE(option, nullptr);
    ASSERT_EQ(option->limit, 5);
    ASSERT_STREQ(option->labels[3], "15.0m");
    option->setValue(3); // a different value first, so each row's change shows
    option->setValue(GetParam().value);
    // The option writes the shared distance as soon as it is set, before there is a camera. The
    // part below then shows that a follow started afterwards uses it.
    EXPECT_FLOAT_EQ(cameraDistanceFromTarget, GetParam().distance);

    TestCameraman camera;
    Target target;
    target.at = {-4.0f, 1.0f, 2.0f};
    camera.setTarget(&target);
    start(camera, kCameraBasicFollowBehavior);
    run(camera, 3);
    EXPECT_NEAR(vec3Length(positionOf(camera) - target.at), GetParam().distance, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Values, CameraFollowDistance, testing::ValuesIn(kDistanceCases));

TEST_F(CameraBehaviors, BasicFollowWithTheLockedOffsetTranslatesWithTheTargetAndKeepsItsOrientation)
{
    TestCameraman camera;
    Target target;
    target.at = {1.0f, 1.0f, 0.0f};
    camera.setTarget(&target);
    start(camera, kCameraBasicFollowBehavior);
    run(camera, 1);
    // Taken after one frame, when the follow has put the camera at its distance. This is the
    // offset the lock has to keep.
    const Vec3 offset = positionOf(camera) - target.at;
    const Quat aim = orientationOf(camera);

    setDebugOptionValue(kLockOption, 1);
    pad().rightStick = {1.0f, 1.0f}; // the stick does nothing either
    target.at = {6.0f, -2.0f, 3.0f};
    // Ten frames of full stick would turn an unlocked follow by 30 degrees, well beyond the
    // tolerance, so a stick that still had an effect would show.
    run(camera, 10);
    expectNear(positionOf(camera), target.at + offset);
    expectSameRotation(orientationOf(camera), aim);
}

TEST_F(CameraBehaviors, BasicFollowWithoutATargetLeavesTheCameraAlone)
{
    // With no target there is no point to keep a distance from, so the behaviour must neither move
    // the camera nor turn it by the stick held below.
    TestCameraman camera;
    camera.getCamera()->setPosition({1.0f, 2.0f, 3.0f});
    start(camera, kCameraBasicFollowBehavior);
    pad().rightStick = {1.0f, 1.0f};
    run(camera, 5);
    expectNear(positionOf(camera), {1.0f, 2.0f, 3.0f});
    expectSameRotation(orientationOf(camera), kQuatIdentity);
}

// ---- CameraTrackTarget and CameraAimAtTarget

TEST_F(CameraBehaviors, TrackAndAimFaceThePointAndLeaveTheOrientationAloneWithinATenthOfIt)
{
    // A tilt that is neither the identity nor a view towards the target, so an orientation left
    // alone can be told from one that was reset or aimed.
    const Quat tilted = cameraCommon::orientationFromAngles(0.5f, -0.2f, 0.0f);
    for (const s32 id : {kCameraTrackTargetBehavior, kCameraAimAtTargetBehavior}) {
        SCOPED_TRACE(id);
        TestCameraman camera;
        Target target;
        camera.setTarget(&target);
        camera.getCamera()->setPlacement({1.0f, 1.0f, 1.0f}, tilted, nullptr);
        // Three times 0.05 squared is 0.0075, below the 0.01 that is a tenth squared. So close to
        // the camera the direction to the point means little, and the orientation stays.
        target.at = {1.05f, 1.05f, 1.05f}; // 0.0075 squared away
        start(camera, id);
        run(camera, 2);
        expectSameRotation(orientationOf(camera), tilted);

        target.at = {1.0f, 1.0f, -3.0f}; // straight down
        run(camera, 1);
        // Looking straight down, the view is parallel to the up axis and its heading is open, so
        // only the forward direction is compared, not the full rotation.
        expectNear(cameraCommon::forwardOf(orientationOf(camera)), {0.0f, 0.0f, -1.0f});
        target.at = {-3.0f, 1.0f, 1.0f}; // level, to -x
        run(camera, 1);
        expectNear(cameraCommon::forwardOf(orientationOf(camera)), {-1.0f, 0.0f, 0.0f});
    }
}

// The focus is straight above and the target off to +x, so the forward direction tells which of
// the two was used. The last row has a focus but no target: the aim behaviour then does nothing
// and the camera keeps its starting view along +y.
TEST_F(CameraBehaviors, TrackAndAimPreferTheCameramansFocusAndOnlyTrackGoesOnWithoutATarget)
{
    Focus focus;
    focus.at = {0.0f, 0.0f, 10.0f};
    struct Case {
        s32 id;
        bool withTarget;
        Vec3 forward;
    };
    const Vec3 unchanged = {0.0f, 1.0f, 0.0f};
    for (const Case& c : {Case{kCameraTrackTargetBehavior, true, {0, 0, 1}},
                          Case{kCameraTrackTargetBehavior, false, {0, 0, 1}},
                          Case{kCameraAimAtTargetBehavior, true, {0, 0, 1}},
                          Case{kCameraAimAtTargetBehavior, false, unchanged}}) {
        SCOPED_TRACE(testing::Message() << c.id << (c.withTarget ? " with a target" : " without one"));
        TestCameraman camera;
        camera.focus = &focus;
        Target target;
        target.at = {5.0f, 0.0f, 0.0f};
        if (c.withTarget)
            camera.setTarget(&target);
        start(camera, c.id);
        run(camera, 1);
        expectNear(cameraCommon::forwardOf(orientationOf(camera)), c.forward);
    }
}

TEST_F(CameraBehaviors, AimAtTakesTheCommandsObjectAsTheCameramansTarget)
{
    TestCameraman camera;
    Target first;
    Target player;
    player.at = {0.0f, -8.0f, 0.0f};
    camera.setTarget(&first);
    BehaviorCommand command(kCameraAimAtTargetBehavior, nullptr, 1);
    command.addObject(&player);
    camera.startBehavior(command);
    // Checked before any frame has run: the target is replaced by the start of the behaviour, not
    // by its first tick.
    EXPECT_EQ(camera.getTarget(), &player);
    run(camera, 1);
    expectNear(cameraCommon::forwardOf(orientationOf(camera)), {0.0f, -1.0f, 0.0f});

    TestCameraman other; // without an object value the target stays
    other.setTarget(&first);
    start(other, kCameraAimAtTargetBehavior);
    EXPECT_EQ(other.getTarget(), &first);
}

// ---- CameraMove

TEST_F(CameraBehaviors, MoveAtSpeedZeroLandsOnTheGoalAtItsFirstTickAndFinishes)
{
    TestCameraman camera;
    camera.getCamera()->setPosition({1.0f, 1.0f, 1.0f});
    const Quat goal = cameraCommon::orientationFromAngles(1.0f, 0.3f, 0.0f);
    BehaviorCommand command(kCameraMoveBehavior, nullptr, 1);
    addPoint(command, {4.0f, 5.0f, 6.0f});
    addQuat(command, goal);
    // This value is the length of the move in seconds, though the error text calls it a speed: the
    // easing cases below pass 2 and are a quarter through after 30 frames. A length of 0 leaves no
    // fraction to compute, so the goal is taken at once.
    command.addFloat(0.0f);
    WeakObjectRef<BehaviorBase> move = camera.startBehavior(command);
    ASSERT_NE(move.target(), nullptr);
    BehaviorBase* behavior = move.target();
    camera.updateFrame(kStep);
    // The update may already have removed the behaviour. The null test comes first, so the raw
    // pointer is read only while the weak reference says the object is still there.
    EXPECT_TRUE(move.target() == nullptr || behavior->stopped) << "finished at the first tick";
    expectNear(positionOf(camera), {4.0f, 5.0f, 6.0f});
    expectSameRotation(orientationOf(camera), goal);
    run(camera, 1);
    EXPECT_EQ(move.target(), nullptr);
    EXPECT_EQ(camera.countById(kCameraMoveBehavior), 0);
}

struct EasingCase {
    const char* name;
    int integers; // how many easing values the command carries
    bool asScriptNumbers;
    s32 curve;
    f32 at25, at50, at75; // the curve's value a quarter, half and three quarters through
};

// With t the part of the time gone by, curve 0 is t, 1 is t squared, 2 is 1 - (1 - t) squared, and
// 3 is 2 t squared up to the middle and 1 - 2 (1 - t) squared after it. At t 0.25 curve 3 gives 2
// * 0.0625 = 0.125, at t 0.75 it gives 1 - 0.125 = 0.875.
const EasingCase kEasingCases[] = {
    {"linear without integers", 0, false, 0, 0.25f, 0.5f, 0.75f},
    {"linear", 2, false, 0, 0.25f, 0.5f, 0.75f},
    {"ease in", 2, false, 1, 0.0625f, 0.25f, 0.5625f},
    {"ease out", 2, false, 2, 0.4375f, 0.75f, 0.9375f},
    {"ease in and out", 2, false, 3, 0.125f, 0.5f, 0.875f},
    {"ease in from a script's numbers", 2, true, 1, 0.0625f, 0.25f, 0.5625f},
    {"one integer: the position's", 1, false, 2, 0.4375f, 0.75f, 0.9375f},
};

class CameraMoveEasing : public CameraBehaviors, public testing::WithParamInterface<EasingCase> {};

TEST_P(CameraMoveEasing, PositionAndOrientationFollowTheirCurvesAndEndOnTheGoal)
{
    const EasingCase& c = GetParam();
    TestCameraman camera;
    // Below half a turn, so the shortest way round is the intended one, and about the up axis
    // only, so the heading grows in proportion to the eased fraction.
    const f32 turn = 1.2f; // radians of yaw over the move
    BehaviorCommand command(kCameraMoveBehavior, nullptr, 1);
    addPoint(command, {0.0f, 12.0f, 0.0f});
    addQuat(command, cameraCommon::orientationFromAngles(turn, 0.0f, 0.0f));
    command.addFloat(2.0f);
    // The easing values follow the duration: the first is the position's, the second the
    // orientation's. As floats they stand for numbers coming from a script, and must select the
    // same curve as integers do.
    for (int i = 0; i < c.integers; ++i) {
        if (c.asScriptNumbers)
            command.addFloat(f32(c.curve));
        else
            command.addInt(c.curve);
    }
    WeakObjectRef<BehaviorBase> move = camera.startBehavior(command);
    // The orientation eases by the second integer: linear with one integer or none.
    const bool orientationCurved = c.integers == 2;
    const f32 samples[3] = {c.at25, c.at50, c.at75};
    const f32 linear[3] = {0.25f, 0.5f, 0.75f};
    for (int s = 0; s < 3; ++s) {
        SCOPED_TRACE(s);
        run(camera, 30);
        // The move runs along y from 0 to 12, so y is 12 times the curve. Ease in a quarter
        // through gives 12 * 0.0625 = 0.75, where linear would give 3.
        EXPECT_NEAR(positionOf(camera).y, 12.0f * samples[s], 2e-3f);
        EXPECT_NEAR(quatHeading(orientationOf(camera)), turn * (orientationCurved ? samples[s] : linear[s]),
                    1e-3f);
        EXPECT_NE(move.target(), nullptr);
    }
    run(camera, 33); // a tick or two beyond the end, whatever the sum of the steps rounds to
    EXPECT_EQ(move.target(), nullptr);
    // The tolerance is 0: the end must be the goal itself, not an interpolation that comes close
    // to it.
    expectNear(positionOf(camera), {0.0f, 12.0f, 0.0f}, 0.0f);
    EXPECT_NEAR(quatHeading(orientationOf(camera)), turn, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Curves, CameraMoveEasing, testing::ValuesIn(kEasingCases), caseNameOf<EasingCase>);

TEST_F(CameraBehaviors, MoveTakesTheOrientationAsFourNumbersAndStartsFromWhereTheCameraIs)
{
    TestCameraman camera;
    camera.getCamera()->setPosition({2.0f, 0.0f, 0.0f});
    BehaviorCommand command(kCameraMoveBehavior, nullptr, 1);
    addPoint(command, {2.0f, 0.0f, 4.0f});
    for (const f32 v : {0.0f, 0.0f, 0.0f, 2.0f}) // not unit length: taken as the identity
        command.addFloat(v);
    // The four floats before this one are used up by the orientation, so this fifth one is the
    // duration: one second. After 30 frames the camera is half-way, at z 2, and its x of 2 shows
    // that it began at its own position, not at the origin.
    command.addFloat(1.0f);
    camera.startBehavior(command);
    run(camera, 30);
    expectNear(positionOf(camera), {2.0f, 0.0f, 2.0f}, 1e-3f);
    expectSameRotation(orientationOf(camera), kQuatIdentity);
}

// ---- CameramanFree

struct FreeCase {
    const char* name;
    // The third stick is the pad's dpad: y rises and sinks, x zooms. The zoom has its own test, so
    // x is 0 in all these rows.
    Vec2 left, right, third;
    bool freezeForward; // button value 2 held
    Vec3 moved;         // after one second from the origin, looking along +y
    // Positive yaw turns left, from +y towards -x, and positive pitch looks up. Full right stick
    // therefore gives -120.
    f32 yaw, pitch;     // degrees after one second
};

// The two half-stick rows show that the response is the square of the stick with its sign kept:
// 0.5 squared is 0.25, so the camera moves 0.25 * 16 = 4 units back and looks 0.25 * 120 = 30
// degrees down. A linear response would give 8 and 60.
const FreeCase kFreeCases[] = {
    {"forward", {0, 1}, {0, 0}, {0, 0}, false, {0, 16, 0}, 0, 0},
    {"back at half stick", {0, -0.5f}, {0, 0}, {0, 0}, false, {0, -4, 0}, 0, 0},
    {"strafe right", {1, 0}, {0, 0}, {0, 0}, false, {16, 0, 0}, 0, 0},
    {"rise", {0, 0}, {0, 0}, {0, 1}, false, {0, 0, 16}, 0, 0},
    {"forward frozen, strafing and rising not", {1, 1}, {0, 0}, {0, 1}, true, {16, 0, 16}, 0, 0},
    {"turn right", {0, 0}, {1, 0}, {0, 0}, false, {0, 0, 0}, -120, 0},
    {"look down", {0, 0}, {0, 0.5f}, {0, 0}, false, {0, 0, 0}, 0, -30},
};

class CameramanFreeFlight : public CameraBehaviors, public testing::WithParamInterface<FreeCase> {};

TEST_P(CameramanFreeFlight, FullStickGivesSixteenUnitsAndAHundredAndTwentyDegreesASecond)
{
    const FreeCase& c = GetParam();
    TestCameraman camera;
    camera.getCamera()->setFieldOfView(50.0f);
    start(camera, kCameramanFreeBehavior);
    pad().leftStick = c.left;
    pad().rightStick = c.right;
    pad().dpad = c.third;
    pad().value[2] = c.freezeForward ? 1.0f : 0.0f;
    run(camera, 60);
    expectNear(positionOf(camera), c.moved, 1e-3f);
    const Quat q = orientationOf(camera);
    EXPECT_NEAR(quatHeading(q), c.yaw * kDeg, 1e-3f);
    EXPECT_NEAR(quatPitch(q), c.pitch * kDeg, 1e-3f);
    // The right axis must stay level. Yaw and pitch that were added up in the wrong axes would
    // lift one end of it.
    EXPECT_NEAR(cameraCommon::rightOf(q).z, 0.0f, 1e-4f) << "no roll";
    EXPECT_FLOAT_EQ(camera.getCamera()->getFieldOfView(), 50.0f) << "no zoom without stick 2 x";
}

INSTANTIATE_TEST_SUITE_P(Sticks, CameramanFreeFlight, testing::ValuesIn(kFreeCases), caseNameOf<FreeCase>);

TEST_F(CameraBehaviors, CameramanFreeZoomsFortyFiveDegreesASecondWithinOneAndHundredSeventyNine)
{
    TestCameraman camera;
    camera.getCamera()->setFieldOfView(90.0f);
    start(camera, kCameramanFreeBehavior);
    pad().dpad = {-1.0f, 0.0f}; // widens
    run(camera, 60);
    EXPECT_NEAR(camera.getCamera()->getFieldOfView(), 135.0f, 1e-2f);
    // Two more seconds would bring 135 to 225 degrees, so the upper limit of 179 has to hold. The
    // ten seconds of narrowing below would take off 450 and run into the lower limit of 1.
    run(camera, 120);
    EXPECT_FLOAT_EQ(camera.getCamera()->getFieldOfView(), 179.0f);
    pad().dpad = {1.0f, 0.0f}; // narrows
    run(camera, 600);
    EXPECT_FLOAT_EQ(camera.getCamera()->getFieldOfView(), 1.0f);
}

TEST_F(CameraBehaviors, CameramanFreePitchesAboutItsOwnRightAxisAfterTurning)
{
    TestCameraman camera;
    start(camera, kCameramanFreeBehavior);
    pad().rightStick = {1.0f, 0.0f};
    run(camera, 45); // 90 degrees to the right: looking along +x
    expectNear(cameraCommon::forwardOf(orientationOf(camera)), {1.0f, 0.0f, 0.0f}, 1e-3f);
    pad().rightStick = {0.0f, -1.0f};
    run(camera, 15); // 30 degrees up about its own right axis, which is now -y
    const Vec3 forward = cameraCommon::forwardOf(orientationOf(camera));
    // Looking along +x, a pitch about the world's x axis would only roll the camera and leave its
    // forward direction as it was. A forward direction that rises by 30 degrees proves that the
    // camera's own right axis was used.
    expectNear(forward, {std::cos(30.0f * kDeg), 0.0f, std::sin(30.0f * kDeg)}, 1e-3f);
}

// ---- CameraFirstPerson

// The first player: a character body whose neck bone stands 1.6 up and 0.2 forward.
class FirstPlayer final : public objecttest::PlainObject {
public:
    FirstPlayer(const Vec3& at, const Quat& facing, const char* neckName = "Bip01_Neck")
        : block(resbuild::writeBody(neckBody(neckName)))
    {
        // The clock and the species are filled in or ready before the body is made, because the
        // body is given pointers to them.
        clock.secondsPerTick = kStep;
        clock.tickRate = 60.0f;
        AnimatedThingInit init;
        init.species = &species;
        init.scheduler = &clock;
        init.position = at;
        init.orientation = facing;
        body = std::make_unique<Critter>(init);
        body->create(0, &block.body(), -1, nullptr);
        // Puts the bones in their bind pose, so the neck stands exactly where the description
        // places it and the expected positions can be worked out by hand.
        body->primaryInstance()->resetToBind();
        // Done last, when getCritter has a body to return. The destructor gives the slot back, or
        // the manager would keep a pointer to a dead player.
        GameObjectManager::instance().claimPlayerSlot(0, this);
    }
    ~FirstPlayer() override { GameObjectManager::instance().leavePlayerSlots(this); }

    static resbuild::BodyDescription neckBody(const char* neckName)
    {
        resbuild::BodyDescription description;
        // Each bone's place is relative to its parent: the hips are 1 up, the neck 0.2 forward and
        // 0.6 further up, which makes (0, 0.2, 1.6) from the player's origin.
        description.bones = {bodytest::bone("hips", -1, 0, 0, 1), bodytest::bone(neckName, 0, 0, 0.2f, 0.6f)};
        return description;
    }

    ZUvoCritter* getCritter() const override { return body.get(); }
    // Place and facing are read from the body, so a test moves the player by writing to the body
    // alone.
    void getPosition(Vec3& out) const override { out = body->position; }
    Quat getOrientation() const override { return body->orientation; }

    // The body is declared last and so destroyed first, while the clock, the species and the block
    // it was built from still exist. Keep this order.
    Scheduler clock;
    ZUvoSpecies species;
    bodytest::Block block;
    std::unique_ptr<Critter> body;
};

class CameraFirstPersonTest : public CameraBehaviors {
protected:
    void SetUp() override
    {
        CameraBehaviors::SetUp();
        createScriptState();
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the script state goes before the fixture it was
        // added to.
        closeScriptState();
        CameraBehaviors::TearDown();
    }
};

struct CameraInfoCase {
    const char* script;
    f32 fov;
};

// A number is held between 10 and 90. Without a usable number the field of view is 70: that covers
// text, a cameraInfo that is no table, and 0/0, which is not a number and so compares false with
// both limits.
const CameraInfoCase kCameraInfoCases[] = {
    {"cameraInfo = { fovClose = 200 }", 90.0f},
    {"cameraInfo = { fovClose = 5 }", 10.0f},
    {"cameraInfo = { fovClose = 45 }", 45.0f},
    {"cameraInfo = { fovClose = 0/0 }", 70.0f},
    {"cameraInfo = { fovClose = 'wide' }", 70.0f},
    {"cameraInfo = 3", 70.0f},
    {"", 70.0f},
};

class CameraFirstPersonFov : public CameraFirstPersonTest,
                             public testing::WithParamInterface<CameraInfoCase> {};

TEST_P(CameraFirstPersonFov, TheFieldOfViewComesFromCameraInfoHeldInTenToNinety)
{
    ASSERT_EQ(runScript(g_luaState, GetParam().script), "");
    TestCameraman camera;
    // There is no target and no player here, so the field of view must not depend on having
    // either.
    start(camera, kCameraFirstPersonBehavior);
    EXPECT_FLOAT_EQ(camera.getCamera()->getFieldOfView(), GetParam().fov);
    camera.getCamera()->setFieldOfView(20.0f); // the tick puts it back
    run(camera, 1);
    EXPECT_FLOAT_EQ(camera.getCamera()->getFieldOfView(), GetParam().fov);
}

INSTANTIATE_TEST_SUITE_P(Tables, CameraFirstPersonFov, testing::ValuesIn(kCameraInfoCases));

TEST_F(CameraFirstPersonTest, SitsOnTheNeckBoneLookingWhereThePlayerLooks)
{
    const Quat facingWest = cameraCommon::orientationFromAngles(90.0f * kDeg, 0.0f, 0.0f);
    FirstPlayer player({3.0f, 4.0f, 0.0f}, facingWest);
    TestCameraman camera;
    camera.setTarget(&player);
    WeakObjectRef<BehaviorBase> started = start(camera, kCameraFirstPersonBehavior);
    // Placed one unit behind the target at the start: facing -x, behind is +x.
    expectNear(positionOf(camera), {4.0f, 4.0f, 0.0f});
    auto* firstPerson = static_cast<CameraFirstPerson*>(started.target());
    // The start remembers where the target was. That place is the fallback when the bone cannot be
    // found, as the next test shows.
    expectNear(firstPerson->lastTargetPosition, {3.0f, 4.0f, 0.0f});

    run(camera, 1);
    // The neck's (0, 0.2, 1.6) turned to face -x, at the player's position.
    expectNear(positionOf(camera), {2.8f, 4.0f, 1.6f});
    expectSameRotation(orientationOf(camera), facingWest);
    EXPECT_EQ(firstPerson->player, player.body.get());

    // The player walks on: the camera follows the bone.
    player.body->position = {0.0f, 0.0f, 2.0f};
    run(camera, 1);
    // The neck's offset turned to face -x is (-0.2, 0, 1.6). Added to the new position (0, 0, 2)
    // it gives (-0.2, 0, 3.6).
    expectNear(positionOf(camera), {-0.2f, 0.0f, 3.6f});
}

TEST_F(CameraFirstPersonTest, TakesItsBoneFromCameraInfoAndStaysPutWhenTheBodyLacksIt)
{
    ASSERT_EQ(runScript(g_luaState, "cameraInfo = { targetClose = 'collar' }"), "");
    FirstPlayer player({0.0f, 0.0f, 0.0f}, kQuatIdentity, "collar");
    TestCameraman camera;
    camera.setTarget(&player);
    start(camera, kCameraFirstPersonBehavior);
    run(camera, 1);
    expectNear(positionOf(camera), {0.0f, 0.2f, 1.6f});

    ASSERT_EQ(runScript(g_luaState, "cameraInfo = nil"), ""); // the default neck: this body has none
    TestCameraman other;
    other.setTarget(&player);
    BehaviorCommand command(kCameraFirstPersonBehavior, nullptr, 1);
    // Without this value, as in the tests above, the start puts the camera one unit behind the
    // target. With false it stays at (7, 7, 7) until the first tick, so start and tick can be
    // checked apart.
    command.addBool(false); // not placed behind the target
    other.getCamera()->setPosition({7.0f, 7.0f, 7.0f});
    other.startBehavior(command);
    expectNear(positionOf(other), {7.0f, 7.0f, 7.0f});
    run(other, 2);
    expectNear(positionOf(other), {0.0f, 0.0f, 0.0f}); // the target position it started from
}

// ---- The listener switches

TEST_F(CameraBehaviors, ListenerSwitchesSetTheFlagLeaveNoBehaviourAndMoveTheListenerPoint)
{
    TestCameraman camera;
    Focus focus;
    focus.at = {0.0f, 9.0f, 1.0f};
    Target target;
    target.focus = &focus;
    camera.setTarget(&target);
    camera.getCamera()->setPosition({-3.0f, 0.0f, 2.0f});
    // Before any switch the listener point is the focus of the target, not the camera's own
    // position.
    expectNear(camera.scenePosition(), focus.at);

    struct Case {
        s32 id;
        u8 flag;
        Vec3 listener;
    };
    // The last row repeats the one before it: asking for the listener that is already in use must
    // change nothing and still leave no behaviour behind.
    for (const Case& c : {Case{kListenFromCameraBehavior, 1, {-3.0f, 0.0f, 2.0f}},
                          Case{kListenFromTargetBehavior, 0, {0.0f, 9.0f, 1.0f}},
                          Case{kListenFromTargetBehavior, 0, {0.0f, 9.0f, 1.0f}}}) {
        SCOPED_TRACE(c.id);
        WeakObjectRef<BehaviorBase> started = start(camera, c.id);
        EXPECT_EQ(camera.listenFromCamera, c.flag);
        // The switch does its work when it starts, so it may be gone already. If it is still there
        // it must be stopped and done, and the next update removes it.
        if (BehaviorBase* behavior = started.target()) {
            EXPECT_TRUE(behavior->stopped);
            EXPECT_EQ(behavior->state, FRAME_DONE);
        }
        run(camera, 1);
        EXPECT_EQ(started.target(), nullptr);
        EXPECT_EQ(camera.countById(c.id), 0);
        expectNear(camera.scenePosition(), c.listener);
    }
}

// ---- Fatal paths

class CameraBehaviorsDeathTest : public CameraBehaviors {
protected:
    void SetUp() override
    {
        // In this style the child process runs the test program again from its beginning instead
        // of going on from a copy of this one. The style is set before the base SetUp so that it
        // holds for all the checks in the test.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        CameraBehaviors::SetUp();
    }
};

TEST_F(CameraBehaviorsDeathTest, CameraMoveNamesTheParameterItMissed)
{
    // Each row fills the command only as far as the parameter that should fail. The order checked
    // is point, orientation, speed, and the message must name the first one that is absent or of
    // the wrong kind.
    struct Case {
        const char* message;
        void (*fill)(BehaviorCommand&);
    };
    const Case cases[] = {
        {"CameraMove expected point param", [](BehaviorCommand&) {}},
        {"CameraMove expected point param", [](BehaviorCommand& c) { c.addString("here"); }},
        {"CameraMove expected orient param",
         [](BehaviorCommand& c) {
             addPoint(c, {1, 2, 3});
         }},
        {"CameraMove expected orient param",
         [](BehaviorCommand& c) {
             addPoint(c, {1, 2, 3});
             // Two floats are too few for an orientation, which takes one four-part value or four
             // floats. They must not be read as a missing orientation followed by a speed.
             c.addFloat(0.0f);
             c.addFloat(1.0f);
         }},
        {"CameraMove expected speed param",
         [](BehaviorCommand& c) {
             addPoint(c, {1, 2, 3});
             addQuat(c, kQuatIdentity);
         }},
        {"CameraMove expected speed param",
         [](BehaviorCommand& c) {
             addPoint(c, {1, 2, 3});
             addQuat(c, kQuatIdentity);
             // The third value is there, but a bool is not accepted as a number.
             c.addBool(true);
         }},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                TestCameraman camera;
                BehaviorCommand command(kCameraMoveBehavior, nullptr, 1);
                c.fill(command);
                camera.startBehavior(command);
            },
            testing::ExitedWithCode(3), c.message);
    }
}

TEST_F(CameraBehaviorsDeathTest, ACameramanWithoutItsCameraEndsTheProgram)
{
    for (const s32 id : {kCameraBasicFollowBehavior, kCameraTrackTargetBehavior, kCameraAimAtTargetBehavior,
                         kCameraMoveBehavior, kCameramanFreeBehavior}) {
        SCOPED_TRACE(id);
        EXPECT_EXIT(
            {
                TestCameraman camera;
                camera.noCamera = true;
                start(camera, id);
            },
            testing::ExitedWithCode(3), "Cameraman control must implement I_CAMERA");
    }
    // Kept out of the loop because its message names the interface differently.
    EXPECT_EXIT(
        {
            TestCameraman camera;
            camera.noCamera = true;
            start(camera, kCameraFirstPersonBehavior);
        },
        testing::ExitedWithCode(3), "Cameraman control must implement GO_CAMERA_I");
}

TEST_F(CameraBehaviorsDeathTest, TheTicksThatRecheckTheCameraEndTheProgramWhenItIsGone)
{
    // Here the camera is taken away after a successful start, so only a check made in the tick
    // itself can end the program.
    for (const s32 id : {kCameraTrackTargetBehavior, kCameraAimAtTargetBehavior, kCameraMoveBehavior,
                         kCameramanFreeBehavior}) {
        SCOPED_TRACE(id);
        EXPECT_EXIT(
            {
                TestCameraman camera;
                BehaviorCommand command(id, nullptr, 1);
                if (id == kCameraMoveBehavior) {
                    // The move needs its full parameters, or the child would end at the start with
                    // a parameter message instead. Five seconds keep it under way at the tested
                    // tick.
                    addPoint(command, {1, 2, 3});
                    addQuat(command, kQuatIdentity);
                    command.addFloat(5.0f);
                }
                camera.startBehavior(command);
                camera.noCamera = true;
                run(camera, 1);
            },
            testing::ExitedWithCode(3), "Cameraman control must implement I_CAMERA");
    }
}

TEST_F(CameraBehaviorsDeathTest, OnAnotherObjectTheBehavioursRefuseToStart)
{
    // The behaviour is constructed directly because the usual way in, startBehavior, is called on
    // a cameraman and could not pass another kind of object. The refusal therefore has to come
    // from the constructor.
    EXPECT_EXIT(
        {
            objecttest::PlainObject object;
            BehaviorCommand command(kCameraBasicFollowBehavior, nullptr, 1);
            CameraBasicFollow follow(&object, command);
        },
        testing::ExitedWithCode(3), "This behavior only works with a Cameraman game object");
    // A listener switch does not use the camera's lens or placement in these tests, yet it refuses
    // a foreign object with the same message, since the flag it sets belongs to the cameraman.
    EXPECT_EXIT(
        {
            objecttest::PlainObject object;
            BehaviorCommand command(kListenFromCameraBehavior, nullptr, 1);
            ListenFromCamera listen(&object, command);
        },
        testing::ExitedWithCode(3), "This behavior only works with a Cameraman game object");
}

} // namespace
