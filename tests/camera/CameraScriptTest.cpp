/*
 * Runs short Lua snippets against the registered camera functions and checks what they change in
 * the shared camera data, in the camera's target and in the behaviours it starts. The fixture
 * supplies a script state, a replaceable current camera and a level object named "hero". Commands
 * that start or end behaviours go to the current camera, so those tests set applicationCamera
 * first; properties and targets go to the top of the camera stack, where constructing a camera
 * puts it. The camera data is shared between calls, so tests reset it or copy it before comparing.
 */
#include "camera/CameraScript.h"

#include "camera/CameraCommon.h"
#include "core/Tween.h"
#include "gameobject/GameObjTempl.h"
#include "script/ScriptState.h"
#include "tests/camera/PlatformerCameraFixture.h"
#include "tests/support/Scripts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace {

using platformertest::FocusTarget;
using platformertest::started;

// Scripts give angles in degrees and the camera data holds radians, so -45 is expected as about
// -0.785.
constexpr f32 kDegree = 3.14159265358979f / 180.0f;

// Stands outside the fixture so that the query lambda can read it without capturing anything. Null
// means that there is no current camera.
fw::GameObjectBase* applicationCamera = nullptr;

// The camera script functions on a script state, the application's current camera a test's, and
// a level object named "hero".
class CameraScriptTest : public platformertest::PlatformerCameraTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, and the script state has to exist before its pointer is
        // copied and the functions are registered on it.
        PlatformerCameraTest::SetUp();
        createScriptState();
        L = g_luaState;
        registerCameraLuaFunctions(L);
        applicationCamera = nullptr;
        setCurrentCameraQuery([] { return applicationCamera; });
        const Vec3 origin{0.0f, 0.0f, 0.0f};
        ASSERT_TRUE(hero.init("hero", "PlainObject", origin, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, nullptr));
        // Links the template to an object the fixture owns, so that a script naming "hero" reaches
        // heroObject.
        hero.spawned.set(&heroObject);
        // On the +x axis, at a right angle to the +y view of the identity, so a turn toward it
        // shows clearly in the forward vector.
        heroObject.focus = {10.0f, 0.0f, 0.0f};
    }
    void TearDown() override
    {
        hero.spawned.reset(); // the template would delete its object
        // Removes the query before the next test, so that none is left from this one.
        setCurrentCameraQuery(nullptr);
        applicationCamera = nullptr;
        closeScriptState();
        PlatformerCameraTest::TearDown();
    }

    // Gives back the text that runScript returns; the tests take an empty one to mean that the
    // script ran.
    std::string run(const std::string& code) { return runScript(L, code.c_str()); }
    std::string exec(const std::string& fields)
    {
        return run("zuvoCam_3Platformer_ExecBeh({" + fields + "})");
    }

    lua_State* L = nullptr;
    FocusTarget heroObject;
    GameObjTempl hero;
};

TEST_F(CameraScriptTest, SetCameraDataChangesOnlyTheKeysGivenAndDegreesBecomeRadians)
{
    CameraData& data = cameraData();
    // Turning this into degrees and back could change its last digits, so the exact comparison
    // below shows that a key not given is not written at all.
    data.pitchDefault = 0.123456789f; // no whole number of degrees
    data.obstacleAdjust = -0.3f;
    // This is 2^24 + 1, which a float would round to 16777216, so a trip through single precision
    // would show.
    data.rayCasts = 16777217; // not a single-precision number
    const CameraData before = data;
    ASSERT_EQ(run("cSetCameraData({pitchMin = -45})"), "");
    EXPECT_FLOAT_EQ(data.pitchMin, -45.0f * kDegree);
    EXPECT_EQ(data.pitchDefault, before.pitchDefault);
    EXPECT_EQ(data.obstacleAdjust, before.obstacleAdjust);
    EXPECT_EQ(data.pitchMax, before.pitchMax);
    EXPECT_EQ(data.rotationSpeed, before.rotationSpeed);
    EXPECT_EQ(data.followDistance, before.followDistance);
    EXPECT_EQ(data.maxOneFrameDeltaV, before.maxOneFrameDeltaV);
    EXPECT_EQ(data.rayCasts, 16777217);

    // Mixes two usable values with a string, a boolean and 0/0, which is NaN in Lua. The wrong
    // ones are skipped one by one and do not stop the others from being stored.
    ASSERT_EQ(run("cSetCameraData({followDistance = 9.5, obstacleAdjust = 90, lagFactor = 'fast', "
                  "pitchMax = true, leashSpeed = 0/0})"),
              "");
    EXPECT_EQ(data.followDistance, 9.5f);
    EXPECT_FLOAT_EQ(data.obstacleAdjust, 90.0f * kDegree);
    EXPECT_EQ(data.lagFactor, before.lagFactor) << "not a number: kept";
    EXPECT_EQ(data.pitchMax, before.pitchMax);
    EXPECT_EQ(data.leashSpeed, before.leashSpeed) << "not a number: kept";
    EXPECT_EQ(run("cSetCameraData()"), "") << "no table: nothing read";
    EXPECT_EQ(run("cSetCameraData(7)"), "");
    EXPECT_EQ(data.followDistance, 9.5f);
}

TEST_F(CameraScriptTest, RayCastsAreTruncatedTowardZeroAndSaturate)
{
    // Truncation and rounding down differ below zero: -2.7 gives -2 and not -3. Values beyond the
    // s32 range stop at its limits, because converting them directly is undefined in C++.
    const struct {
        const char* value;
        s32 rays;
    } cases[] = {
        {"3.9", 3},
        {"-2.7", -2},
        {"1e20", std::numeric_limits<s32>::max()},
        {"-1e40", std::numeric_limits<s32>::min()},
        {"0/0", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // A value none of the cases expects, so that the 0 for NaN is seen to be written. The
        // fractional fields differ here, as they keep their old value on NaN.
        cameraData().rayCasts = 5;
        ASSERT_EQ(run(std::string("cSetCameraData({rayCasts = ") + c.value + "})"), "");
        EXPECT_EQ(cameraData().rayCasts, c.rays);
    }
}

TEST_F(CameraScriptTest, SetCameraDataPutsTheTurnRateScaleAtRest)
{
    ZUvoCam_3Platformer camera;
    FocusTarget other;
    // Two seconds of blend leave the scale at 0.0625 and its tween running, which is the state the
    // script call has to end.
    camera.setTarget(&other, 2.0f); // a blend runs
    ASSERT_EQ(cameraData().rotationSpeedScale.value, 0.0625f);
    ASSERT_EQ(run("cSetCameraData({rotSpeedFactor = 2})"), "");
    const FloatTween& scale = cameraData().rotationSpeedScale;
    EXPECT_EQ(scale.value, 2.0f);
    EXPECT_EQ(scale.from, 2.0f);
    EXPECT_EQ(scale.to, 2.0f);
    EXPECT_EQ(scale.timing.elapsed, 0.0f);
    EXPECT_EQ(scale.timing.duration, 0.0f);
    // A tween still running would move the value away from 2 during this second.
    camera.update(1.0f);
    EXPECT_EQ(scale.value, 2.0f);
}

TEST_F(CameraScriptTest, TheCommandsStartTheirBehavioursWithTheirParametersInOrder)
{
    const struct {
        const char* fields;
        s32 id;
        // The recorded values in the order they were added, marked s for string, f for float, b
        // for bool and v for vector. An empty table of fields shows the defaults, such as a
        // distance of 15 and a time of 1.
        const char* values;
    } cases[] = {
        {"classType = 'camera_topoint_zuvo'", 31, "s: s: f:15 f:1 s:"},
        {"classType = 'Camera_ToPoint_ZUvo', marker = 'm', trackTarget = 'hero', maxDistance = 3, "
         "transitionTime = 2, onArrive = 'arrived'",
         31, "s:m s:hero f:3 f:2 s:arrived"},
        {"classType = 'CAMERA_TORAIL_ZUVO'", 32, "s: f:15 s: f:1 f:0 v:0,0,0 s:linear"},
        {"classType = 'Camera_ToRail_ZUvo', markerGroup = 'rail', maxDistance = 8, trackTarget = 't', "
         "transitionTime = 3, trailDistance = 4, verticalOffset = 2, horizontalOffset = 1, interpType = "
         "'spline'",
         32, "s:rail f:8 s:t f:3 f:4 v:1,0,2 s:spline"},
        {"classType = 'Camera_DoOrient_ZUvo'", 33, "s: f:1"},
        {"classType = 'Camera_DoOrient_ZUvo', marker = 'look', transitionTime = 0.5", 33, "s:look f:0.5"},
        {"classType = 'Camera_Rail_Travel_Independantly_ZUvo'", 34, "s: b:1 s: f:1 f:1"},
        {"classType = 'Camera_Rail_Travel_Independantly_ZUvo', railStart = 'r', forwardOnRail = false, "
         "trackTarget = 'hero', timeToRail = 2, timeTravelOnRail = 5",
         34, "s:r b:0 s:hero f:2 f:5"},
    };
    // One camera serves all the cases, so every command after the first meets the behaviour of the
    // case before and has to replace it.
    ZUvoCam_3Platformer camera;
    applicationCamera = &camera;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        // The record is shared, so it is emptied for each case; otherwise the count of 1 would
        // fail from the second case on.
        started().clear();
        ASSERT_EQ(exec(c.fields), "");
        ASSERT_EQ(started().size(), 1u);
        EXPECT_EQ(started()[0].id, c.id);
        EXPECT_EQ(started()[0].values, c.values);
        EXPECT_EQ(running(camera), (std::vector<s32>{c.id})) << "each replaces the one before";
    }
}

TEST_F(CameraScriptTest, AnUnknownOrMissingClassTypeOrNoCameraDoesNothing)
{
    ASSERT_EQ(exec("classType = 'Camera_ToPoint_ZUvo'"), "") << "no current camera";
    ZUvoCam_3Platformer camera;
    applicationCamera = &camera;
    // Only the full name counts: this one lacks the ending, and a number or a missing name is
    // ignored just as quietly.
    ASSERT_EQ(exec("classType = 'Camera_ToPoint'"), "");
    ASSERT_EQ(exec("classType = 5"), "");
    ASSERT_EQ(exec("marker = 'm'"), "");
    ASSERT_EQ(run("zuvoCam_3Platformer_ExecBeh()"), "");
    EXPECT_TRUE(started().empty());
}

TEST_F(CameraScriptTest, ToDefaultEndsTheTransitionsButLeavesTheRailTravel)
{
    ZUvoCam_3Platformer camera;
    applicationCamera = &camera;
    // Two behaviours run at once here, and the command has to end both.
    start(camera, 33);
    start(camera, 4);
    ASSERT_EQ(exec("classType = 'Camera_ToDefault_ZUvo', snap = true"), "");
    EXPECT_TRUE(running(camera).empty());
    start(camera, 34);
    // Behaviour 4 is ended again while 34 goes on, which shows that the command picks by id and
    // does not clear everything.
    start(camera, 4);
    ASSERT_EQ(exec("classType = 'Camera_ToDefault_ZUvo'"), "");
    EXPECT_EQ(running(camera), (std::vector<s32>{34}));
}

TEST_F(CameraScriptTest, PropertiesAndTargetsGoToThePlatformerCameraOnTopOfTheStack)
{
    // No current camera is set in this test, so the commands can only have found this one through
    // the stack.
    ZUvoCam_3Platformer camera;
    ASSERT_EQ(exec("classType = 'Camera_SetProp_ZUvo', propName = 'lookAheadOfTargDst', propVal_Float = 3"),
              "");
    EXPECT_EQ(cameraData().lookAheadOfTargDst, 3.0f);
    ASSERT_EQ(exec("classType = 'Camera_SetProp_ZUvo', propVal_Float = 5"), "");
    EXPECT_EQ(cameraData().lookAheadOfTargDst, 3.0f) << "no name: nothing";
    EXPECT_EQ(camera.activeFollowProperties, nullptr);

    // A camera of the plain type now covers the platformer camera. The commands do not look
    // beneath it, so both calls that follow change nothing.
    auto plain = std::make_unique<Cameraman>(); // on top now
    ASSERT_EQ(exec("classType = 'Camera_SetProp_ZUvo', propName = 'lookAheadOfTargDst', propVal_Float = 1"),
              "");
    ASSERT_EQ(exec("classType = 'Camera_SetTarget_ZUvo', target = 'hero'"), "");
    EXPECT_EQ(cameraData().lookAheadOfTargDst, 3.0f);
    EXPECT_EQ(camera.getTarget(), nullptr);
    // Destroying it takes it off the stack, and the same target command works again.
    plain.reset();

    ASSERT_EQ(exec("classType = 'Camera_SetTarget_ZUvo', target = 'hero'"), "");
    EXPECT_EQ(camera.getTarget(), &heroObject);
    // No transitionTime was given, so the default of one second applies.
    EXPECT_EQ(cameraData().rotationSpeedScale.value, 0.25f) << "a blend of 1 s";
}

TEST_F(CameraScriptTest, SetTargetSnapsOrBlendsByItsTransitionTimeAndAnEmptyNameGoesBack)
{
    const struct {
        const char* time;
        f32 forwardX; // along the line to the target once the call returns
        // The values fit 1 / (4 * t * t): 0.25 for 1 s and 0.0625 for 2 s. For 0.001 s that would
        // be 250000, but 2500 is expected, the value for 0.01 s, while the duration stays 0.001.
        f32 scale;
        f32 blend;
    } cases[] = {{"0", 1.0f, 1.0f, 0.0f}, {"0.001", 0.0f, 2500.0f, 0.001f}, {"2", 0.0f, 0.0625f, 2.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        // The scale left by the case before is in the shared data, so each case starts from the
        // defaults.
        cameraData() = CameraData::defaults();
        ZUvoCam_3Platformer camera;
        FocusTarget first; // its focus is on the eye: no turn
        camera.setTarget(&first, 0.0f);
        // Looks along +y again, so the forward x is 0 before the call. Only a time of 0 turns the
        // camera at once to 1; even 0.001 s leaves the turning to later updates.
        camera.getCamera()->setPlacement({0.0f, 0.0f, 0.0f}, kQuatIdentity, nullptr);
        ASSERT_EQ(
            exec(std::string("classType = 'Camera_SetTarget_ZUvo', target = 'hero', transitionTime = ") +
                 c.time),
            "");
        EXPECT_EQ(camera.getTarget(), &heroObject);
        EXPECT_NEAR(cameraCommon::forwardOf(camera.getOrientation()).x, c.forwardX, 1e-5f);
        EXPECT_FLOAT_EQ(cameraData().rotationSpeedScale.value, c.scale);
        EXPECT_FLOAT_EQ(cameraData().rotationSpeedScale.timing.duration, c.blend);

        // An unknown name and a missing one are told apart: the first leaves the target alone, the
        // second returns to the one before.
        ASSERT_EQ(exec("classType = 'Camera_SetTarget_ZUvo', target = 'nobody'"), "");
        EXPECT_EQ(camera.getTarget(), &heroObject) << "no such level object: nothing";
        ASSERT_EQ(exec("classType = 'Camera_SetTarget_ZUvo'"), "");
        EXPECT_EQ(camera.getTarget(), &first) << "the previous target back";
    }
}

} // namespace
