/*
 * Tests the behaviour that swings the follow camera's heading to that of a marker named in its
 * command, over an optional time. It acts as the camera's follow control meanwhile, and runFrame
 * steps it because scene.follow stays null here. When the final heading has been placed, or turn
 * input cuts the swing short, it reports FRAME_DONE with keepFraming set. Markers belong to a
 * global manager, so TurnedMarker is built before the scene and outlives it.
 */
#include "camera/ZUvoBeh_Cam_DoOrient.h"

#include "gameobject/GameObjTempl.h"
#include "tests/camera/FollowCameraFixture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using followtest::FollowScene;
using followtest::kStep;

constexpr f32 kPi = 3.14159265f;

// A registered marker 12 turned a quarter to the left (its forward axis along -X).
struct TurnedMarker {
    // The marker lies on the target's right while its forward axis points left, so a heading of
    // pi/2 shows that the swing uses the marker's orientation and not the direction to it.
    TurnedMarker()
    {
        MarkerManager::instance().activate();
        marker.init(false, "", 12, {5.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {-1.0f, 0.0f, 0.0f},
                    {0.0f, 0.0f, 1.0f}, nullptr);
    }
    ~TurnedMarker() { MarkerManager::instance().reset(); }
    Marker marker;
};

ZUvoBeh_Cam_DoOrient* startDoOrient(FollowScene& scene, const char* marker, f32 transitionTime)
{
    BehaviorCommand command(kCameraDoOrientBehavior, nullptr, 1);
    command.addString(marker);
    // A negative time leaves the float out, which gives a command that carries the marker alone.
    if (transitionTime >= 0.0f)
        command.addFloat(transitionTime);
    return static_cast<ZUvoBeh_Cam_DoOrient*>(scene.camera->startBehavior(command).target());
}

void runFrame(ZUvoBeh_Cam_DoOrient& swing)
{
    if (swing.firstUpdatePending) {
        swing.firstUpdatePending = 0;
        swing.onFirstUpdate();
    }
    swing.update(kStep);
}

TEST(CameraDoOrient, SwingsTheFollowHeadingToTheMarkersAndHandsBackTheFraming)
{
    TurnedMarker turned;
    FollowScene scene;
    ZUvoBeh_Cam_DoOrient* swing = startDoOrient(scene, "level.markers.12", 1.0f);
    ASSERT_NE(swing, nullptr);
    EXPECT_EQ(scene.camera->activeFollowProperties, static_cast<PlatformerCameraControl*>(swing));
    EXPECT_EQ(swing->getClassRecord().name, std::string("ZUvoBeh_Cam_DoOrient"));
    f32 midway = 0.0f;
    // One second is 60 frames, so frame 29 is the thirtieth and marks half time: pi/4 of the pi/2
    // turn. The limit of 100 stops the loop if the swing is never placed.
    for (int frame = 0; frame < 100 && !swing->swingPlaced; ++frame) {
        runFrame(*swing);
        if (frame == 29)
            midway = swing->heading;
    }
    EXPECT_NEAR(midway, kPi / 4.0f, 0.05f) << "eased in and out, halfway at half time";
    EXPECT_NEAR(swing->heading, kPi / 2.0f, 1e-4f);
    EXPECT_EQ(swing->state, FRAME_RUNNING) << "the last heading is placed before the swing ends";
    const Vec3 forward = cameraCommon::forwardOf(scene.camera->getOrientation());
    EXPECT_NEAR(cameraCommon::headingOf(forward), kPi / 2.0f, 1e-3f);
    runFrame(*swing);
    EXPECT_EQ(swing->state, FRAME_DONE);
    EXPECT_EQ(scene.camera->keepFraming, 1);
}

TEST(CameraDoOrient, TheSwingWaitsWhilePulledInAndTurnInputEndsIt)
{
    TurnedMarker turned;
    FollowScene scene;
    cameraData().correctionThreshold = 10.0f; // the camera, 7 away, counts as pulled in
    ZUvoBeh_Cam_DoOrient* swing = startDoOrient(scene, "m.12", 1.0f);
    // 90 frames are more than the 60 the swing needs, so an elapsed time of 0 shows that the tween
    // is held and not merely slow.
    for (int frame = 0; frame < 90; ++frame)
        runFrame(*swing);
    EXPECT_EQ(swing->headingTween.timing.elapsed, 0.0f);
    EXPECT_NEAR(swing->heading, 0.0f, 1e-5f);
    EXPECT_EQ(swing->state, FRAME_RUNNING);

    cameraData().correctionThreshold = 2.0f;
    runFrame(*swing);
    EXPECT_GT(swing->headingTween.timing.elapsed, 0.0f) << "the swing goes on once far enough";

    FollowScene::setTurnInput(-1);
    runFrame(*swing);
    EXPECT_EQ(swing->state, FRAME_DONE);
    EXPECT_EQ(scene.camera->keepFraming, 1);
}

TEST(CameraDoOrient, AnUnknownMarkerSwingsToHeadingZeroAndNoTimeSwingsAtOnce)
{
    FollowScene scene;
    // The camera starts at heading pi/2, looking along -X at the target, so ending at 0 is a real
    // quarter turn and not a heading that never changed.
    scene.camera->getCamera()->setPlacement(
        {7.0f, 0.0f, 2.0f}, cameraCommon::orientationFromAngles(kPi / 2.0f, 0.0f, 0.0f), nullptr);
    ZUvoBeh_Cam_DoOrient* swing = startDoOrient(scene, "nowhere", -1.0f);
    EXPECT_EQ(swing->transitionTime, 0.0f);
    runFrame(*swing);
    EXPECT_NEAR(swing->heading, 0.0f, 1e-5f);
    EXPECT_EQ(swing->state, FRAME_RUNNING);
    runFrame(*swing);
    EXPECT_EQ(swing->state, FRAME_DONE);
}

// The saved distance of 10 makes the camera pulled in for both cases, so only the target's facing
// decides. A one-second swing cannot finish in a single frame, so FRAME_DONE here comes from this
// rule.
TEST(CameraDoOrient, EndsWhenPulledInWhileFacingAgainstTheTarget)
{
    TurnedMarker turned;
    const struct {
        const char* name;
        f32 targetHeading;
        bool ends;
    } cases[] = {{"the target faces the camera", kPi, true}, {"the target faces away", 0.0f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FollowScene scene;
        scene.camera->keepFraming = 1;
        scene.camera->savedFollowDistance = 10.0f; // the camera, 7 away, is nearer than it wants
        scene.target.orientation = cameraCommon::orientationFromAngles(c.targetHeading, 0.0f, 0.0f);
        ZUvoBeh_Cam_DoOrient* swing = startDoOrient(scene, "m.12", 1.0f);
        runFrame(*swing);
        EXPECT_EQ(swing->state == FRAME_DONE, c.ends);
    }
}

// EXPECT_EXIT runs the block in a child process, so the scene is built inside it and the exit does
// not end the test run.
TEST(CameraDoOrientDeathTest, AMissingMarkerIsFatal)
{
    TempDir dir;
    EXPECT_EXIT(
        {
            FollowScene scene;
            BehaviorCommand command(kCameraDoOrientBehavior, nullptr, 1);
            scene.camera->startBehavior(command);
        },
        testing::ExitedWithCode(3), "ZUvoBeh_Cam_DoOrient expected string param of marker");
}

} // namespace
