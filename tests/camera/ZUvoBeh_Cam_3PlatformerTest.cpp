/*
 * Runs the platformer follow behaviour frame by frame in a headless scene and checks the camera's
 * pose and the behaviour's fields. Whole frames go through FollowScene::run, which needs
 * startFollow first because it works on the behaviour stored there; finer checks set distances,
 * angles or probe counts by hand and call one step, such as pullIn or placeSmoothly. The tuning
 * record and the turn buttons are global, and FollowScene resets them when built and when
 * destroyed, so a test's own tuning comes after its scene. Headings are radians growing leftwards:
 * 0 looks along +Y, pi/2 along -X.
 */
#include "camera/ZUvoBeh_Cam_3Platformer.h"

#include "body/CharacterKind.h"
#include "body/Critter.h"
#include "tests/camera/FollowCameraFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using followtest::FollowScene;
using followtest::kStep;
using followtest::Wall;

constexpr f32 kPi = 3.14159265f;
constexpr f32 kDegToRad = kPi / 180.0f;

// The 600 frames carry the target 30 units, over four times the follow distance, so a camera that
// stayed at its starting pose could not pass.
TEST(FollowCamera, FollowsAMovingTargetFromBehindAtTheFollowDistance)
{
    FollowScene scene;
    ZUvoBeh_Cam_3Platformer& follow = scene.startFollow();
    EXPECT_EQ(scene.camera->activeFollowProperties, static_cast<PlatformerCameraControl*>(&follow));
    EXPECT_FLOAT_EQ(scene.camera->getCamera()->getFieldOfView(), 60.0f);
    scene.run(1);
    EXPECT_FLOAT_EQ(follow.desiredDistance, 7.0f);
    EXPECT_FLOAT_EQ(follow.restPitch, -15.0f * kDegToRad);
    EXPECT_FLOAT_EQ(scene.camera->savedFollowDistance, 7.0f);

    // The target walks along +X; the camera keeps looking at it from the follow distance.
    for (int frame = 0; frame < 600; ++frame) {
        scene.target.position.x += 0.05f;
        scene.run(1);
    }
    const Vec3 look = scene.target.position + Vec3{0.0f, 0.0f, 1.0f};
    const Vec3 toLook = look - scene.cameraPosition();
    EXPECT_NEAR(vec3Length(toLook), 7.0f, 0.3f);
    const Vec3 forward = cameraCommon::forwardOf(scene.camera->getOrientation());
    EXPECT_NEAR(cameraCommon::headingOf(forward), cameraCommon::headingOf(toLook), 1e-3f)
        << "faces the target";
    EXPECT_NEAR(follow.currentPitch, follow.restPitch, 1e-5f) << "the pitch has returned to rest";
    EXPECT_TRUE(std::isfinite(follow.heading));
}

// What counts is whether the whole set of probes hits. The wall catches two on either side, which
// makes 4: short of 5, so the camera stays out beyond the wall, but complete with 4, so it is
// pulled in.
TEST(FollowCamera, FourOfFiveProbesNeverPullInWhileFourOfFourDo)
{
    const struct {
        s32 rayCasts;
        bool pulledIn;
    } cases[] = {{5, false}, {4, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rayCasts);
        FollowScene scene(Wall::Behind);
        cameraData().rayCasts = c.rayCasts;
        ZUvoBeh_Cam_3Platformer& follow = scene.startFollow();
        scene.run(1);
        EXPECT_EQ(follow.leftProbeHits, 2) << "probes at +1 and +2 spacings";
        EXPECT_EQ(follow.rightProbeHits, 2) << "probes at -1 and -2 spacings";
        EXPECT_EQ(follow.noHitTime, 0.0f);
        if (c.pulledIn) {
            // The wall is centred at y = -3 and reaches 0.25 towards the target, so its near face
            // is at -2.75.
            EXPECT_LT(follow.actualDistance, 2.75f);
            EXPECT_GT(scene.cameraPosition().y, -2.75f) << "in front of the wall";
        } else {
            EXPECT_GT(follow.actualDistance, 6.5f);
            EXPECT_LT(scene.cameraPosition().y, -6.0f) << "left behind the wall";
        }
    }
}

// The open scene and the walled one run the same single frame, so the difference in heading comes
// from the wall alone. The camera sits at look - forward * distance: a larger heading turns
// forward towards -X and so moves the camera towards +X.
TEST(FollowCamera, AWallOnOneSideSwingsTheViewByTheProbesThatHitIt)
{
    FollowScene open(Wall::None);
    ZUvoBeh_Cam_3Platformer& free = open.startFollow();
    open.run(1);
    FollowScene walled(Wall::LeftSide);
    ZUvoBeh_Cam_3Platformer& follow = walled.startFollow();
    walled.run(1);
    EXPECT_EQ(follow.leftProbeHits, 1) << "only the outer left probe reaches the wall";
    EXPECT_EQ(follow.rightProbeHits, 0);
    EXPECT_EQ(free.leftProbeHits + free.rightProbeHits, 0);
    EXPECT_GT(follow.heading, free.heading) << "a left hit turns the heading up, the camera to the right";
    EXPECT_GT(walled.cameraPosition().x, open.cameraPosition().x);

    // With both counts at their limit the hits no longer swing the view.
    follow.leftProbeHits = follow.rightProbeHits = 5;
    // Taken before the frame, because the frame moves the camera: this is the plain heading from
    // its present position to the look point, with nothing added for probe hits.
    const f32 unswung = cameraCommon::headingOf(follow.computeTargetPoint() - walled.cameraPosition());
    walled.run(1);
    EXPECT_EQ(follow.leftProbeHits, 5);
    EXPECT_FLOAT_EQ(follow.heading, unswung);
}

// From 2.99 one frame of 1/60 brings the time to about 3.007, past the limit. The unequal counts 5
// and 3 both drop to 0 and the timer starts again.
TEST(FollowCamera, ProbeHitCountsAreForgottenAfterThreeSecondsWithoutHits)
{
    FollowScene scene(Wall::None);
    ZUvoBeh_Cam_3Platformer& follow = scene.startFollow();
    scene.run(1);
    follow.leftProbeHits = 5;
    follow.rightProbeHits = 3;
    follow.noHitTime = 2.99f;
    scene.run(1);
    EXPECT_EQ(follow.leftProbeHits, 0);
    EXPECT_EQ(follow.rightProbeHits, 0);
    EXPECT_EQ(follow.noHitTime, 0.0f);
}

TEST(FollowCamera, ABlockedLineWithTurnInputPullsInAndTurnsAtTheRotationSpeedWithoutProbing)
{
    FollowScene scene(Wall::Behind);
    ZUvoBeh_Cam_3Platformer& follow = scene.startFollow();
    // With no frames this runs only onFirstUpdate. A frame before the turn input is set could
    // leave probe hits in the counts checked below.
    scene.run(0);
    for (int turn : {+1, -1}) {
        SCOPED_TRACE(turn);
        FollowScene::setTurnInput(turn);
        EXPECT_EQ(follow.cameraTurnInput(), turn);
        // Both passes share one scene, so the second starts from a heading already turned; only
        // the change within the frame is compared.
        const f32 before = follow.heading;
        scene.run(1);
        EXPECT_NEAR(follow.heading - before, cameraData().rotationSpeed * kStep * f32(turn), 1e-5f);
        EXPECT_EQ(follow.leftProbeHits, 0) << "no probes while turning";
        EXPECT_EQ(follow.rightProbeHits, 0);
        EXPECT_LT(follow.goalDistance, 3.0f) << "the wall keeps the camera pulled in";
        EXPECT_GT(scene.cameraPosition().y, -2.75f);
    }
    PadState& pad = InputManager::instance()->pad(0);
    pad.value[8] = pad.value[9] = 1.0f;
    EXPECT_EQ(follow.cameraTurnInput(), 0) << "both buttons cancel";
}

TEST(FollowCamera, APullInHitCloserThanAQuarterGivesGoalDistanceZero)
{
    FollowScene scene(Wall::RightBehind);
    // Puts the focus on the target's own position. With heading and pitch 0 the line then runs
    // straight back along -Y and meets the wall 0.1 away (-0.35 + 0.25), under the limit of 0.25.
    scene.target.focusHeight = 0.0f;
    ZUvoBeh_Cam_3Platformer& follow = scene.startFollow();
    scene.run(1);
    follow.goalDistance = follow.actualDistance = 7.0f;
    follow.heading = 0.0f;
    follow.currentPitch = 0.0f;
    follow.pullIn(kStep);
    EXPECT_EQ(follow.goalDistance, 0.0f);
    EXPECT_EQ(follow.actualDistance, 0.0f);

    // Fully pulled in, the obstacle step runs the pull-in only: no probes.
    follow.leftProbeHits = follow.rightProbeHits = 0;
    // At distance 0 the camera sits on the look point and there is no direction between the two,
    // yet the pose must still come out finite.
    scene.run(1);
    EXPECT_EQ(follow.leftProbeHits + follow.rightProbeHits, 0);
    EXPECT_TRUE(vec3IsFinite(scene.cameraPosition()));
}

// Calls placeSmoothly alone on prepared distances. The step is pullSpeed * dt, and both factors
// are exact in binary, so the case of equal gap and step tests the comparison itself. A gap under
// the step settles: the goal takes the actual distance (5 and 4.5 end as 5 and 5), pullSpeed
// returns to leashSpeed and the soft reset ends.
TEST(FollowCamera, TheDistanceSpringSettlesJumpsGlidesAndSpringsOutAtHalfSpeed)
{
    // dt 0.25 at speed 4: a step of exactly 1.
    const struct {
        const char* name;
        f32 actual, goal;
        u8 softReset;
        // The goal is an output too: springing out from 4 towards 6 draws it back to the 4.5
        // reached, while the jump from 20 to the desired 7 leaves it at 2.
        f32 actualAfter, goalAfter;
        bool settled;
    } cases[] = {
        {"a gap equal to the step moves", 5.0f, 4.0f, 0, 4.0f, 4.0f, false},
        {"a gap below the step settles", 5.0f, 4.5f, 1, 5.0f, 5.0f, true},
        {"a gap beyond the desired distance jumps to it", 20.0f, 2.0f, 0, 7.0f, 2.0f, false},
        {"a soft reset glides instead", 20.0f, 2.0f, 1, 19.0f, 2.0f, false},
        {"springing out goes at half the step", 4.0f, 6.0f, 0, 4.5f, 4.5f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FollowScene scene;
        ZUvoBeh_Cam_3Platformer& follow = scene.startFollow();
        scene.run(1);
        follow.actualDistance = c.actual;
        follow.goalDistance = c.goal;
        follow.softResetPending = c.softReset;
        follow.pullSpeed = 4.0f;
        follow.placeSmoothly(0.25f);
        EXPECT_FLOAT_EQ(follow.actualDistance, c.actualAfter);
        EXPECT_FLOAT_EQ(follow.goalDistance, c.goalAfter);
        EXPECT_EQ(follow.pullSpeed, c.settled ? cameraData().leashSpeed : 4.0f);
        EXPECT_EQ(follow.softResetPending, c.settled ? 0 : c.softReset);
        const Vec3 look = scene.target.position + Vec3{0.0f, 0.0f, 1.0f};
        EXPECT_NEAR(vec3Length(look - scene.cameraPosition()), c.actualAfter, 1e-4f);
    }
}

TEST(FollowCamera, AResetReAimsBehindTheTargetAndSnapsThere)
{
    const struct {
        const char* name;
        bool bySnapRequest;
    } cases[] = {{"the reset message", false}, {"the camera object's snap request", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FollowScene scene;
        ZUvoBeh_Cam_3Platformer& follow = scene.startFollow();
        scene.run(1);
        follow.setProp("followDistance", 3.0f);
        scene.target.orientation = cameraCommon::orientationFromAngles(kPi / 2.0f, 0.0f, 0.0f); // faces -X
        if (c.bySnapRequest)
            scene.camera->snapRequest = 1;
        else
            scene.camera->activeFollowProperties->message("reset");
        scene.run(1);
        EXPECT_EQ(follow.resetPending, 0);
        EXPECT_EQ(scene.camera->snapRequest, 0);
        EXPECT_NEAR(follow.heading, kPi / 2.0f, 1e-5f);
        EXPECT_FLOAT_EQ(follow.actualDistance, 7.0f);
        EXPECT_FLOAT_EQ(follow.desiredDistance, 7.0f);
        EXPECT_FLOAT_EQ(follow.currentPitch, -15.0f * kDegToRad);
        const Vec3 look = scene.target.position + Vec3{0.0f, 0.0f, 1.0f};
        const Quat view = cameraCommon::orientationFromAngles(kPi / 2.0f, -15.0f * kDegToRad, 0.0f);
        // With heading pi/2 and 15 degrees of pitch the camera ends 7 * cos(15 degrees), about
        // 6.76, along +X from the target.
        const Vec3 expected = look - cameraCommon::forwardOf(view) * 7.0f;
        const Vec3 at = scene.cameraPosition();
        EXPECT_NEAR(at.x, expected.x, 1e-4f);
        EXPECT_NEAR(at.y, expected.y, 1e-4f);
        EXPECT_NEAR(at.z, expected.z, 1e-4f);
    }
}

// At 6 units a second a frame covers 0.1, so the 13 units from 20 down to 7 take about 130 frames.
// The reset speed is only borrowed: once the distance settles, pullSpeed is leashSpeed again.
TEST(FollowCamera, ASoftResetGlidesAtTheResetSpeedUntilTheDistanceSettles)
{
    FollowScene scene;
    ZUvoBeh_Cam_3Platformer& follow = scene.startFollow();
    scene.run(1);
    follow.message("softReset");
    follow.setProp("resetSpeed", 6.0f);
    follow.actualDistance = 20.0f;
    scene.run(1);
    EXPECT_FLOAT_EQ(follow.actualDistance, 20.0f - 6.0f * kStep) << "no jump to the desired distance";
    int frames = 0;
    while (follow.softResetPending && frames < 1000) {
        scene.run(1);
        ++frames;
    }
    EXPECT_EQ(follow.softResetPending, 0);
    EXPECT_NEAR(follow.actualDistance, 7.0f, 6.0f * kStep);
    EXPECT_EQ(follow.pullSpeed, cameraData().leashSpeed);
    EXPECT_NEAR(frames, 13.0f / (6.0f * kStep), 2.0f);
}

TEST(FollowCamera, WithoutATargetNothingMovesAndTheFramingWaitsForOne)
{
    FollowScene scene(Wall::Behind);
    scene.camera->Cameraman::setTarget(nullptr);
    ZUvoBeh_Cam_3Platformer& follow = scene.startFollow();
    follow.message("reset");
    scene.run(5);
    const Vec3 at = scene.cameraPosition();
    EXPECT_EQ(at.x, 0.0f);
    EXPECT_EQ(at.y, -7.0f);
    EXPECT_EQ(at.z, 2.0f);
    EXPECT_EQ(follow.leftProbeHits + follow.rightProbeHits, 0) << "nothing cast";
    EXPECT_EQ(follow.desiredDistance, 0.0f);
    EXPECT_EQ(follow.resetPending, 1) << "the reset waits for a target";
    follow.snapToTarget();
    EXPECT_EQ(scene.cameraPosition().y, -7.0f);

    scene.camera->Cameraman::setTarget(&scene.target);
    // run() has already cleared firstUpdatePending, so this frame is only an update: the default
    // framing and the waiting reset are dealt with there, not in onFirstUpdate.
    scene.run(1);
    EXPECT_EQ(follow.resetPending, 0);
    EXPECT_FLOAT_EQ(follow.desiredDistance, 7.0f);
    EXPECT_TRUE(std::isfinite(follow.heading));
    EXPECT_TRUE(vec3IsFinite(scene.cameraPosition()));
}

// The target stands at (0, 0, 1), so a z of 0 shows that its position does not stand in for the
// refused focus.
TEST(FollowCamera, ATargetWithoutAFocusIsLookedAtFromTheOrigin)
{
    FollowScene scene;
    scene.target.offersFocus = false;
    ZUvoBeh_Cam_3Platformer& follow = scene.startFollow();
    const Vec3 point = follow.computeTargetPoint();
    EXPECT_EQ(point.x, 0.0f);
    EXPECT_EQ(point.y, 0.0f);
    EXPECT_EQ(point.z, 0.0f);
}

// A followed character: its body's species sets how high the look point rises when pulled in.
class FollowedCharacter : public followtest::Followed {
public:
    // init() fills bodyInit before body is constructed from it. Members are built in declaration
    // order, so species and bodyInit have to stay declared before body; otherwise init() would
    // write to members not yet constructed.
    FollowedCharacter() : body(init()) {}
    ZUvoCritter* getCritter() const override { return const_cast<ZUvoCritter*>(&body); }
    const AnimatedThingInit& init()
    {
        species.scale = 2.0f;
        bodyInit.species = &species;
        return bodyInit;
    }
    ZUvoSpecies species;
    AnimatedThingInit bodyInit;
    ZUvoCritter body;
};

// computeTargetPoint changes verticalOffset as it runs, moving it 0.0112 of the way to its goal
// per call, so the number and order of the calls matter here. Pulled in, the goal is the tuning
// range times the species scale of 2; outside it is 0, so the offset keeps 0.9888 of its value.
TEST(FollowCamera, TheLookPointRisesByTheSpeciesScaleWhilePulledInAndSinksBackOutside)
{
    FollowScene scene;
    FollowedCharacter character;
    scene.camera->Cameraman::setTarget(&character);
    ZUvoBeh_Cam_3Platformer& follow = scene.startFollow();
    follow.desiredDistance = 6.0f;
    follow.actualDistance = 1.9f; // under a third of the desired distance
    const f32 rise = (cameraData().maxTargetZ - cameraData().minTargetZ) * 2.0f * 0.0112f;
    EXPECT_FLOAT_EQ(follow.computeTargetPoint().z, 2.0f + rise);
    EXPECT_FLOAT_EQ(follow.verticalOffset, rise);
    follow.actualDistance = 2.0f; // a third: outside
    EXPECT_FLOAT_EQ(follow.computeTargetPoint().z, 2.0f + rise * (1.0f - 0.0112f));
    scene.camera->Cameraman::setTarget(&scene.target);
    follow.computeTargetPoint();
    EXPECT_FLOAT_EQ(follow.verticalOffset, rise * (1.0f - 0.0112f)) << "a target without a body leaves it";
}

// The target moves 3 units while the other camera is on top. Ordinary following would let the
// offset change as the camera trails and turns; here it has to hold to within 1e-3.
TEST(FollowCamera, AnotherActiveCameraKeepsThePoseRelativeToTheMovingTarget)
{
    FollowScene scene;
    ZUvoBeh_Cam_3Platformer& follow = scene.startFollow();
    scene.run(1);
    const Vec3 offset = scene.cameraPosition() - scene.target.position;
    {
        Cameraman other; // on top of the stack while it lives
        ASSERT_EQ(scene.stack.top(), static_cast<CameraObject*>(&other));
        for (int i = 0; i < 30; ++i) {
            scene.target.position.x += 0.1f;
            scene.run(1);
        }
        const Vec3 now = scene.cameraPosition() - scene.target.position;
        EXPECT_NEAR(now.x, offset.x, 1e-3f);
        EXPECT_NEAR(now.y, offset.y, 1e-3f);
        EXPECT_NEAR(now.z, offset.z, 1e-3f);
    }
}

TEST(FollowCamera, TheSideProbesReportClearOnlyAfterHalfASecond)
{
    FollowScene scene(Wall::Behind);
    ZUvoBeh_Cam_3Platformer& follow = scene.startFollow();
    // Clear time adds up over calls: 0.3 is short of the half second, 0.6 is past it.
    EXPECT_FALSE(follow.isSideClear(0.3f));
    EXPECT_TRUE(follow.isSideClear(0.3f));
    // Turned along the wall, its right axis points into it.
    scene.camera->getCamera()->setPlacement(
        {0.0f, -2.0f, 2.0f}, cameraCommon::orientationFromAngles(kPi / 2.0f, 0.0f, 0.0f), nullptr);
    // A hit outweighs the time passed: the 1.0 given here alone exceeds half a second, yet the
    // answer is false and the sum goes back to 0.
    EXPECT_FALSE(follow.isSideClear(1.0f));
    EXPECT_EQ(follow.sideClearTime, 0.0f);
}

// Angles arrive in degrees and are stored in radians. Pitch and distance are also copied to the
// camera object at once, while the look-ahead and stick-lock names write the global tuning record.
TEST(FollowCamera, ScriptPropertiesAndMessagesReachTheirFieldsAndTheDestructorWritesBack)
{
    FollowScene scene;
    ZUvoBeh_Cam_3Platformer& follow = scene.startFollow();
    scene.run(1);
    PlatformerCameraControl& control = *scene.camera->activeFollowProperties;
    control.setProp("heading", 90.0f);
    EXPECT_NEAR(follow.heading, kPi / 2.0f, 1e-6f);
    control.setProp("pitch", -30.0f);
    EXPECT_NEAR(follow.restPitch, -kPi / 6.0f, 1e-6f);
    EXPECT_NEAR(scene.camera->savedPitch, -kPi / 6.0f, 1e-6f);
    control.setProp("followDistance", 4.5f);
    EXPECT_EQ(follow.desiredDistance, 4.5f);
    EXPECT_EQ(scene.camera->savedFollowDistance, 4.5f);
    control.setProp("lookAheadOfTargDst", 2.0f);
    EXPECT_EQ(cameraData().lookAheadOfTargDst, 2.0f);
    control.setProp("lockCtrlStickCamFrame", 1.0f);
    EXPECT_EQ(cameraData().lockCtrlStickCamFrame, 1);
    EXPECT_EQ(cameraData().lockAmount, 1.0f);
    control.setProp("lockCtrlStickCamFrame", 0.0f);
    EXPECT_EQ(cameraData().lockAmount, 0.0f);
    control.setProp("resetSpeed", 3.0f);
    EXPECT_EQ(follow.pullSpeed, 3.0f);
    control.setProp("Heading", 10.0f);
    control.message("Reset");
    EXPECT_NEAR(follow.heading, kPi / 2.0f, 1e-6f) << "names compare case-sensitively";
    EXPECT_EQ(follow.resetPending, 0);
    control.message("softReset");
    EXPECT_EQ(follow.softResetPending, 1);

    // Differs from restPitch, which is -30 degrees by now, so the check below shows that the
    // destructor saves the current pitch and not the rest pitch.
    follow.currentPitch = -0.25f;
    // scene.follow keeps the old address after this, so run() must not be called on this scene
    // again.
    delete &follow;
    EXPECT_EQ(scene.camera->activeFollowProperties, nullptr);
    EXPECT_EQ(scene.camera->savedFollowDistance, 4.5f);
    EXPECT_EQ(scene.camera->savedPitch, -0.25f);
}

// The saved values are in place before the behaviour starts, and the first frame takes them
// instead of the default 7 and -15 degrees.
TEST(FollowCamera, KeptFramingRestoresTheSavedDistanceAndPitch)
{
    FollowScene scene;
    scene.camera->keepFraming = 1;
    scene.camera->savedFollowDistance = 3.0f;
    scene.camera->savedPitch = -0.5f;
    ZUvoBeh_Cam_3Platformer& follow = scene.startFollow();
    scene.run(1);
    EXPECT_EQ(follow.desiredDistance, 3.0f);
    EXPECT_EQ(follow.restPitch, -0.5f);
}

// The owner here has no saved framing to write to, so platformer is null and setting pitch and
// distance must work without it. scene.follow stays null as well, which is why the frames are
// driven by hand and not through run().
TEST(FollowCamera, APlainCameramanOwnerHasNoCameraObjectFields)
{
    FollowScene scene;
    Cameraman plain; // the active camera now
    plain.getCamera()->setPlacement({0.0f, -7.0f, 2.0f}, kQuatIdentity, nullptr);
    plain.setTarget(&scene.target);
    auto* follow = static_cast<ZUvoBeh_Cam_3Platformer*>(plain.startById(kPlatformerFollowBehavior).target());
    ASSERT_NE(follow, nullptr);
    EXPECT_EQ(follow->platformer, nullptr);
    follow->onFirstUpdate();
    follow->setProp("pitch", -20.0f);
    follow->setProp("followDistance", 5.0f);
    for (int i = 0; i < 120; ++i)
        follow->update(kStep);
    Vec3 at;
    plain.getCamera()->getPosition(at);
    EXPECT_NEAR(vec3Length(scene.target.position + Vec3{0.0f, 0.0f, 1.0f} - at), 5.0f, 0.2f)
        << "the target's own focus is followed";
}

} // namespace
