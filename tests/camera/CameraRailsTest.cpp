/*
 * Drives the two rail behaviours of the camera frame by frame and compares its position, aim, cell
 * and marker events with values worked out by hand. One set of tests covers the behaviour that
 * keeps the camera at the rail point belonging to the target, the other the behaviour that moves
 * it along the markers on a timetable. Each fixture builds a command whose values must be added in
 * the order the behaviour reads them, starts the behaviour from it, and then calls update with
 * chosen time steps. Scripts run by markers are collected through ran(), so a test reads them
 * right after the update that should cause them.
 */
#include "camera/CameraRails.h"

#include "camera/CameraCommon.h"
#include "tests/camera/CameraMarkerFixture.h"

#include <cmath>

namespace {

using cameratest::near;
using cameratest::sameRotation;

constexpr f32 kFrame = 1.0f / 30.0f;
const Quat kQuarterTurn = {0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f)}; // about z

using Names = std::vector<std::string>;

class ToRailTest : public cameratest::CameraMarkerFixture {
protected:
    // The command "zuvoCam_3Platformer_ExecBeh" builds, without the optional offset and interpType
    // unless given.
    ZUvoBeh_Cam_ToRail& toRail(const char* group, const char* track, f32 transitionTime, f32 trailDistance,
                               f32 maxDistance = 15.0f, const char* interp = nullptr)
    {
        // The fixture holds the command, so it is still alive while the test updates the behaviour
        // started from it.
        commands.push_back(std::make_unique<BehaviorCommand>(32, nullptr, 1));
        BehaviorCommand& command = *commands.back();
        command.addString(group);
        // The distance comes before the tracking word here, and a value added out of order would
        // be read as another parameter.
        command.addFloat(maxDistance);
        command.addString(track);
        command.addFloat(transitionTime);
        command.addFloat(trailDistance);
        if (interp)
            command.addString(interp);
        return start<ZUvoBeh_Cam_ToRail>(command);
    }
    // A straight rail along x through markers 1, 2, ... at the given x, each running "enterN".
    MarkerGroup& railAlongX(std::initializer_list<f32> xs)
    {
        std::vector<s32> ids;
        s32 id = 1;
        for (f32 x : xs) {
            // The marker properties receive the c_str() of this entry, so the entry has to stay
            // where it is while further names are added.
            scriptNames.push_back("enter" + std::to_string(id));
            addMarker(id, {x, 0.0f, 0.0f}, {{"onCameraEnter", scriptNames.back().c_str()}});
            ids.push_back(id++);
        }
        return addGroup("rail", ids);
    }
    // The target at x, then one update.
    Names moveTo(ZUvoBeh_Cam_ToRail& behavior, f32 x)
    {
        // The target stays 3 units off the rail in y, so only its x decides the rail point.
        target.standAt({x, 3.0f, 0.0f});
        behavior.update(kFrame);
        return ran();
    }

    std::vector<std::unique_ptr<BehaviorCommand>> commands;
    // A list, because adding to it does not move the strings already there; a vector could move
    // them on growth and leave earlier c_str() pointers dangling.
    std::list<std::string> scriptNames;
};

TEST_F(ToRailTest, AnInstantBlendPutsTheCameraExactlyOnTheRailPointAndTracesItsCellOnce)
{
    // The group is added as "rail" and asked for as "RAIL", so the lookup has to ignore case.
    railAlongX({0.0f, 10.0f});
    target.standAt({2.0f, 3.0f, 0.0f});
    placeCamera({-4.0f, -4.0f, 0.0f}, kQuarterTurn); // in no cell
    // A negative trailDistance leads the target: 6 units ahead of it.
    ZUvoBeh_Cam_ToRail& behavior = toRail("RAIL", "never", 0.0f, -6.0f);
    EXPECT_TRUE(behavior.instant);
    // The target stands at 2 and the lead is 6, so the rail point is at x = 8 of 10. The value is
    // known as soon as the behaviour starts, before the first update.
    EXPECT_FLOAT_EQ(behavior.railFraction, 0.8f);
    behavior.update(kFrame);
    EXPECT_TRUE(near(eye(), {8.0f, 0.0f, 0.0f}, 0.0f));
    EXPECT_TRUE(sameRotation(aim(), kQuatIdentity))
        << "the rail's orientation in the first frame past the blend";
    EXPECT_EQ(view().getCell(), cell("hall")) << "traced from the target in the yard";

    // Puts a different cell in place, so that a second trace would show by bringing the hall back.
    view().setCell(cell("yard"));
    behavior.update(kFrame);
    EXPECT_EQ(view().getCell(), cell("yard")) << "traced only once";
}

TEST_F(ToRailTest, TheBlendOntoTheRailEasesByInterpTypeAndIsLinearWithoutOne)
{
    // The third field is the eased share of the way after half the time: ease-in squares it, 0.5 *
    // 0.5 = 0.25, and ease-out mirrors that, 1 - 0.25 = 0.75.
    struct Case {
        const char* what;
        const char* interp;
        f32 blendAtHalf;
    };
    const Case cases[] = {
        {"no interpType", nullptr, 0.5f},
        {"linear", "linear", 0.5f},
        {"ease-in", "ease-in", 0.25f},
        {"ease-out", "ease-out", 0.75f},
        {"ease-in-ease-out", "ease-in-ease-out", 0.5f},
        {"another name", "Ease-In", 0.5f},
    };
    railAlongX({0.0f, 10.0f});
    // The name is matched with its case, unlike the group name: "Ease-In" is not known and gives
    // the linear 0.5 instead of 0.25.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        target.standAt({10.0f, 3.0f, 0.0f});
        // Each case starts again 8 units from the rail end at (10, 0, 0), so with ease-in the
        // camera is at y = -8 + 2 = -6 after half a second.
        placeCamera({10.0f, -8.0f, 0.0f}, kQuarterTurn);
        ZUvoBeh_Cam_ToRail& behavior = toRail("rail", "never", 1.0f, 0.0f, 15.0f, c.interp);
        behavior.update(0.5f);
        EXPECT_TRUE(near(eye(), {10.0f, -8.0f + 8.0f * c.blendAtHalf, 0.0f}));
        // The expected turn is half way in every case, since the easing applies to the position
        // alone.
        Quat halfway;
        quatSlerp(halfway, kQuarterTurn, kQuatIdentity, 0.5f);
        EXPECT_TRUE(sameRotation(aim(), halfway)) << "the turn is linear in time";
    }
}

TEST_F(ToRailTest, OnTheRailTheCameraFollowsTheRailPointAtSixPerSecond)
{
    railAlongX({0.0f, 10.0f});
    target.standAt({2.0f, 3.0f, 0.0f});
    ZUvoBeh_Cam_ToRail& behavior = toRail("rail", "never", 0.0f, 0.0f);
    behavior.update(kFrame);
    ASSERT_TRUE(near(eye(), {2.0f, 0.0f, 0.0f}, 0.0f));
    moveTo(behavior, 6.0f);
    // The step is a share of the remaining gap: 4 units * 6 / 30 = 0.8, which puts the camera at
    // 2.8.
    EXPECT_TRUE(near(eye(), {2.0f + 4.0f * 6.0f * kFrame, 0.0f, 0.0f}));
    target.standAt({6.0f, 3.0f, 0.0f});
    // Six times one second would be six times the gap, so the share has to be held at 1 for the
    // camera to stop at x = 6.
    behavior.update(1.0f);
    EXPECT_TRUE(near(eye(), {6.0f, 0.0f, 0.0f})) << "a long frame does not carry the camera past the point";
}

TEST_F(ToRailTest, TheParameterStaysZeroWhileTheTargetIsWithinTrailDistanceOfTheStart)
{
    railAlongX({0.0f, 10.0f});
    target.standAt({-2.0f, 3.0f, 0.0f});
    ZUvoBeh_Cam_ToRail& behavior = toRail("rail", "never", 0.0f, 3.0f);
    // The last value is the boundary: at x = 3 the target is exactly trailDistance from the start
    // and the fraction is still 0.
    for (f32 x : {0.0f, 1.5f, 3.0f}) {
        moveTo(behavior, x);
        EXPECT_EQ(behavior.railFraction, 0.0f) << x;
        EXPECT_TRUE(near(eye(), {0.0f, 0.0f, 0.0f})) << x;
    }
    moveTo(behavior, 5.0f);
    // The camera trails by 3, so a target at 5 gives (5 - 3) / 10 = 0.2.
    EXPECT_FLOAT_EQ(behavior.railFraction, 0.2f);
}

TEST_F(ToRailTest, ATwoMarkerRailRunsTheStartEventOnReachingItAndNoEndEvent)
{
    railAlongX({0.0f, 10.0f});
    target.standAt({5.0f, 3.0f, 0.0f});
    ZUvoBeh_Cam_ToRail& behavior = toRail("rail", "never", 0.0f, 0.0f);
    EXPECT_EQ(moveTo(behavior, 5.0f), Names{});
    // A target before the start is held at fraction 0, which counts as reaching it. The event
    // belongs to the arrival, so moving further out to -2 runs nothing.
    EXPECT_EQ(moveTo(behavior, -1.0f), Names{"enter1"}) << "the start reached";
    EXPECT_EQ(moveTo(behavior, -2.0f), Names{}) << "staying at the start";
    EXPECT_EQ(moveTo(behavior, 12.0f), Names{}) << "no end event on two markers";
    // The target has been at the far end in between, so coming back to the start is a new arrival
    // and the event runs again.
    EXPECT_EQ(moveTo(behavior, 0.0f), Names{"enter1"});
}

TEST_F(ToRailTest, AThreeMarkerRailRunsTheBoundaryEventsOfTheSegmentsCrossed)
{
    railAlongX({0.0f, 5.0f, 10.0f});
    target.standAt({3.0f, 3.0f, 0.0f});
    ZUvoBeh_Cam_ToRail& behavior = toRail("rail", "never", 0.0f, 0.0f);
    // The names are compared as a sequence, so their order counts: on a jump to an end, the end
    // marker's event comes before that of the middle marker passed on the way.
    struct Step {
        f32 x;
        Names events;
    };
    const Step steps[] = {
        {3.0f, {}},
        {7.0f, {"enter2"}},            // into the second segment from the first
        {3.0f, {"enter2"}},            // back from the second
        {10.0f, {"enter3", "enter2"}}, // the end, from the first segment
        {11.0f, {}},
        {0.0f, {"enter1", "enter2"}}, // the start, from the second segment
    };
    // The steps share one behaviour and depend on each other, since the events follow from the
    // segment the step before left the camera in. At 11 the rail point is still the end reached at
    // 10, so nothing runs.
    for (const Step& step : steps)
        EXPECT_EQ(moveTo(behavior, step.x), step.events) << step.x;
    EXPECT_EQ(behavior.railFraction, 0.0f);
}

TEST_F(ToRailTest, TheRailPointIsHeldWithinMaxDistanceOfTheTargetPoint)
{
    railAlongX({0.0f, 10.0f});
    target.standAt({4.0f, 3.0f, 0.0f});
    // The limit is measured from the target's position plus this offset, (4, 3, 1), and not from
    // where it stands.
    cameraData().lookOffset = {0.0f, 0.0f, 1.0f};
    ZUvoBeh_Cam_ToRail& behavior = toRail("rail", "never", 0.0f, 0.0f, 2.0f);
    behavior.update(kFrame);
    // From the target point (4, 3, 1) toward the rail point (4, 0, 0), 2 units along.
    const Vec3 toward = vec3Normalized(Vec3{0.0f, -3.0f, -1.0f});
    // The rail point is about 3.16 from the target point, beyond the limit of 2, so the camera
    // leaves the rail and ends near (4, 1.10, 0.37).
    EXPECT_TRUE(near(eye(), Vec3{4.0f, 3.0f, 1.0f} + toward * 2.0f));
}

TEST_F(ToRailTest, WithoutAFocusTheCameraKeepsItsLastRailPointAndTheTargetGoesBack)
{
    cameratest::FocusTarget player;
    // The target falls back to the player, and the player has no focus either, so no point is left
    // to follow and the test sees what the camera does without one.
    player.hasFocus = false;
    GameObjectManager::instance().player.set(&player);
    railAlongX({0.0f, 10.0f});
    target.standAt({4.0f, 3.0f, 0.0f});
    ZUvoBeh_Cam_ToRail& behavior = toRail("rail", "", 0.0f, 0.0f);
    behavior.update(kFrame);
    ASSERT_TRUE(near(eye(), {4.0f, 0.0f, 0.0f}, 0.0f));
    // Taken before the focus is lost, because the aim has to stay as it was along with the
    // position.
    const Quat aimed = aim();
    target.hasFocus = false;
    // Several frames, because a slow pull toward a wrong point would build up from one to the
    // next.
    for (int i = 0; i < 3; ++i)
        behavior.update(kFrame);
    EXPECT_TRUE(near(eye(), {4.0f, 0.0f, 0.0f}, 0.0f)) << "not pulled toward the origin";
    EXPECT_EQ(camera->getTarget(), &player);
    EXPECT_TRUE(sameRotation(aim(), aimed));
}

TEST_F(ToRailTest, AimingAtTheTargetLooksAtTheFocusFromTheRail)
{
    railAlongX({0.0f, 10.0f});
    target.standAt({4.0f, 3.0f, 0.0f});
    target.focus = {4.0f, 3.0f, 3.0f};
    // This behaviour takes the drop off the focus height, 3 - 3 = 0, which makes the aim level.
    // The travelling behaviour further down adds it instead.
    cameraData().focusDrop = 3.0f;
    toRail("rail", "", 0.0f, 0.0f).update(kFrame);
    EXPECT_TRUE(sameRotation(aim(), kQuatIdentity)) << "from (4, 0, 0) along +y to (4, 3, 0)";
}

TEST_F(ToRailTest, TheOffsetMovesThePointTheCameraAimsAt)
{
    railAlongX({0.0f, 10.0f});
    // Built by hand, because the helper always adds a maxDistance and never an offset.
    commands.push_back(std::make_unique<BehaviorCommand>(32, nullptr, 1));
    BehaviorCommand& command = *commands.back();
    command.addString("rail");
    // This string is already the tracking word. Finding a string where the distance would be tells
    // the behaviour that the distance was left out.
    command.addString(""); // no maxDistance: no limit
    command.addFloat(0.0f);
    command.addFloat(0.0f);
    const f32 offset[3] = {0.0f, 0.0f, 3.0f}; // horizontalOffset 0, verticalOffset 3
    command.addVector(offset);
    target.standAt({4.0f, 3.0f, 0.0f});
    ZUvoBeh_Cam_ToRail& behavior = start<ZUvoBeh_Cam_ToRail>(command);
    EXPECT_EQ(behavior.maxDistance, 0.0f);
    behavior.update(kFrame);
    // The target is 3 units away, so a maxDistance of 0 read as a limit would have moved the
    // camera off the rail.
    EXPECT_TRUE(near(eye(), {4.0f, 0.0f, 0.0f}, 0.0f));
    // The aim goes from (4, 0, 0) to the target raised by 3, (4, 3, 3), which is 45 degrees
    // upward.
    EXPECT_TRUE(sameRotation(aim(), cameraCommon::lookRotation({0.0f, 3.0f, 3.0f}, 0.0f)));
}

TEST_F(ToRailTest, AnUnknownGroupStopsTheBehaviourAtOnce)
{
    ZUvoBeh_Cam_ToRail& behavior = toRail("nowhere", "never", 1.0f, 0.0f);
    // Checked without an update: the start alone has to end the behaviour.
    EXPECT_EQ(behavior.state, FRAME_DONE);
    EXPECT_TRUE(behavior.stopped);
}

using ToRailDeathTest = ToRailTest;

TEST_F(ToRailDeathTest, MissingParametersEndTheProgram)
{
    struct Case {
        const char* what;
        // Counts how many of the following values are present, so the first one left out is the
        // one the message must name.
        int values; // after the group and maxDistance
        const char* message;
    };
    const Case cases[] = {
        {"trackTarget", 0, "ZUvoBeh_Cam_ToRail expected trackTarget param"},
        {"transitionTime", 1, "ZUvoBeh_Cam_ToRail expected transitionTime param"},
        {"trailDistance", 2, "ZUvoBeh_Cam_ToRail expected trailDistance param"},
    };
    // The group must exist, since an unknown one stops the behaviour instead of ending the
    // program.
    railAlongX({0.0f, 10.0f});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BehaviorCommand partial(32, nullptr, 1);
        partial.addString("rail");
        partial.addFloat(15.0f);
        if (c.values > 0)
            partial.addString("never");
        if (c.values > 1)
            partial.addFloat(1.0f);
        // The statement runs in a child process, so the exit with code 3 does not end the loop
        // here.
        EXPECT_EXIT(start<ZUvoBeh_Cam_ToRail>(partial), testing::ExitedWithCode(3), c.message);
    }
}

// ---- TravelDownRail

class TravelDownRailTest : public cameratest::CameraMarkerFixture {
protected:
    ZUvoBeh_Cam_TravelDownRail& travel(const char* railStart, bool forward, const char* track, f32 timeToRail,
                                       f32 timeTravelOnRail)
    {
        // As for the other fixture, the command is kept so that it outlives this call.
        commands.push_back(std::make_unique<BehaviorCommand>(34, nullptr, 1));
        BehaviorCommand& command = *commands.back();
        command.addString(railStart);
        command.addBool(forward);
        command.addString(track);
        command.addFloat(timeToRail);
        command.addFloat(timeTravelOnRail);
        return start<ZUvoBeh_Cam_TravelDownRail>(command);
    }
    // Markers 1 at x = 0, 2 at x = 4 and 3 at x = 12, each running "enterN"; marker 1 in the hall.
    void railOfThree()
    {
        // The legs are 4 and 8 units long, so a share of the 12 units gives round times: with 3 s
        // for the rail they take 1 s and 2 s.
        addMarker(1, {0.0f, 0.0f, 0.0f}, {{"onCameraEnter", "enter1"}, {"cell", "hall"}});
        addMarker(2, {4.0f, 0.0f, 0.0f}, {{"onCameraEnter", "enter2"}}, kQuarterTurn);
        addMarker(3, {12.0f, 0.0f, 0.0f}, {{"onCameraEnter", "enter3"}});
        addGroup("rail", {1, 2, 3});
    }

    std::vector<std::unique_ptr<BehaviorCommand>> commands;
};

TEST_F(TravelDownRailTest, NoTimeToRailPutsTheCameraOnTheStartMarkerInItsCell)
{
    railOfThree();
    placeCamera({-8.0f, 5.0f, 0.0f}, kQuarterTurn, cell("yard"));
    ZUvoBeh_Cam_TravelDownRail& behavior = travel("rail", true, "never", 0.0f, 3.0f);
    // The cell is only noted at the start; the camera changes cell with the first update, which
    // also clears the note.
    EXPECT_EQ(behavior.pendingCell, cell("hall"));
    behavior.update(0.25f);
    EXPECT_EQ(view().getCell(), cell("hall"));
    EXPECT_EQ(behavior.pendingCell, nullptr);
    EXPECT_TRUE(near(eye(), {0.0f, 0.0f, 0.0f}, 0.0f));
    EXPECT_EQ(ran(), Names{"enter1"});
    // The index counts from 0 and names the marker being travelled to, so on arrival at the first
    // marker it already points to the second.
    EXPECT_EQ(behavior.markerIndex, 1);
}

TEST_F(TravelDownRailTest, TheLegsAreTimedSoThatTheWholeRailTakesTimeTravelOnRail)
{
    railOfThree();
    ZUvoBeh_Cam_TravelDownRail& behavior = travel("rail", true, "never", 0.0f, 3.0f);
    EXPECT_FLOAT_EQ(behavior.railLength, 12.0f);
    // The time of this frame is not carried into the leg, because there was no approach to
    // overshoot. The two updates after it therefore add up to 0.5 s, half of 4 units.
    behavior.update(0.25f); // on marker 1; the first leg (4 of 12) takes 1 s, linear
    EXPECT_EQ(ran(), Names{"enter1"});
    EXPECT_FLOAT_EQ(behavior.legDuration, 1.0f);
    behavior.update(0.25f);
    behavior.update(0.25f);
    EXPECT_TRUE(near(eye(), {2.0f, 0.0f, 0.0f}));
    behavior.update(0.25f);
    behavior.update(0.25f);
    EXPECT_EQ(ran(), Names{"enter2"}) << "1 s after the start marker";
    // The second leg is 8 of 12 units, so it gets 3 * 8 / 12 = 2 s.
    EXPECT_FLOAT_EQ(behavior.legDuration, 2.0f);
    for (int i = 0; i < 4; ++i)
        behavior.update(0.25f);
    // Halfway through the last leg, eased out: 1 - (1 - 0.5)^2 of its 8 units.
    EXPECT_TRUE(near(eye(), {4.0f + 8.0f * 0.75f, 0.0f, 0.0f}));
    EXPECT_TRUE(ran().empty());
    for (int i = 0; i < 4; ++i)
        behavior.update(0.25f);
    EXPECT_EQ(ran(), Names{"enter3"}) << "3 s after the start marker";
    EXPECT_TRUE(behavior.finished);
    behavior.update(0.25f);
    EXPECT_TRUE(near(eye(), {12.0f, 0.0f, 0.0f}, 0.0f)) << "holding at the last marker";
    EXPECT_TRUE(ran().empty());
    EXPECT_NE(behavior.state, FRAME_DONE) << "it does not finish by itself";
}

TEST_F(TravelDownRailTest, AnOvershootCarriesIntoTheNextLeg)
{
    railOfThree();
    placeCamera({0.0f, 0.0f, 0.0f});
    ZUvoBeh_Cam_TravelDownRail& behavior = travel("rail", true, "never", 0.5f, 3.0f);
    behavior.update(0.375f);
    // The approach takes 0.5 s and 0.75 s have passed, so 0.25 s are left over for the leg. At 4
    // units in 1 s that is x = 1.
    behavior.update(0.375f); // 0.25 s into the first leg
    EXPECT_EQ(ran(), Names{"enter1"});
    EXPECT_FLOAT_EQ(behavior.legElapsed, 0.25f);
    EXPECT_TRUE(near(eye(), {1.0f, 0.0f, 0.0f}));
}

TEST_F(TravelDownRailTest, BackwardFromTheFirstMarkerFinishesOnArrival)
{
    railOfThree();
    placeCamera({-4.0f, 0.0f, 0.0f});
    ZUvoBeh_Cam_TravelDownRail& behavior = travel("rail", false, "never", 0.0f, 3.0f);
    // No marker lies before the first one, so nothing is left to travel and there is no leg to
    // time.
    EXPECT_EQ(behavior.railLength, 0.0f);
    behavior.update(kFrame);
    EXPECT_EQ(ran(), Names{"enter1"});
    EXPECT_TRUE(behavior.finished);
    behavior.update(kFrame);
    EXPECT_TRUE(near(eye(), {0.0f, 0.0f, 0.0f}, 0.0f));
    EXPECT_TRUE(ran().empty());
}

TEST_F(TravelDownRailTest, AStartMarkerNamedByItsIdStartsAtItsPlaceInTheRail)
{
    railOfThree();
    placeCamera({4.0f, 6.0f, 0.0f});
    ZUvoBeh_Cam_TravelDownRail& behavior = travel("somewhere.2", false, "never", 1.0f, 2.0f);
    // Marker id 2 is the second entry of the group, hence index 1.
    EXPECT_EQ(behavior.markerIndex, 1);
    // Going backward, only the way from marker 2 to marker 1 counts and not the whole rail, so the
    // single leg gets the full 2 s.
    EXPECT_FLOAT_EQ(behavior.railLength, 4.0f);
    EXPECT_EQ(behavior.pendingCell, nullptr);
    behavior.update(0.5f);
    // Eased in toward marker 2: a quarter of the way at half the time.
    EXPECT_TRUE(near(eye(), {4.0f, 6.0f - 6.0f * 0.25f, 0.0f}));
    behavior.update(0.5f);
    EXPECT_EQ(ran(), Names{"enter2"});
    EXPECT_EQ(behavior.markerIndex, 0);
    EXPECT_FLOAT_EQ(behavior.legDuration, 2.0f);
}

TEST_F(TravelDownRailTest, AimingAtTheTargetTurnsOverASecondToAboveTheFocusByFocusDrop)
{
    railOfThree();
    placeCamera({0.0f, 0.0f, 0.0f}, kQuarterTurn);
    target.standAt({0.0f, 10.0f, -2.0f});
    // The look point is the focus raised by the drop, -2 + 2 = 0, so the expected aim toward (0,
    // 10, 0) is level.
    cameraData().focusDrop = 2.0f;
    ZUvoBeh_Cam_TravelDownRail& behavior = travel("rail", true, "", 0.0f, 3.0f);
    behavior.update(0.5f); // on marker 1, halfway turned toward (0, 10, 0)
    Quat halfway;
    quatSlerp(halfway, kQuarterTurn, kQuatIdentity, 0.5f);
    EXPECT_TRUE(sameRotation(aim(), halfway));
    behavior.update(0.5f); // at (2, 0, 0)
    // By now the one second of turning is over, so the aim is exact and follows the moving camera:
    // from (2, 0, 0) to (0, 10, 0) is (-2, 10, 0).
    EXPECT_TRUE(sameRotation(aim(), cameraCommon::lookRotation({-2.0f, 10.0f, 0.0f}, 0.0f)));
}

TEST_F(TravelDownRailTest, AnUnknownStartOrOneOutsideTheRailStopsTheBehaviourAtOnce)
{
    railOfThree();
    addMarker(9, {0.0f, 0.0f, 0.0f});
    addGroup("ghost", {40});
    // The last two names fail later than the others: "somewhere.77" has a number but no such
    // marker, and "ghost" is a group whose only id, 40, has no marker.
    for (const char* start : {"", "nowhere", "somewhere.77", "ghost"}) {
        ZUvoBeh_Cam_TravelDownRail& behavior = travel(start, true, "never", 1.0f, 1.0f);
        EXPECT_EQ(behavior.state, FRAME_DONE) << start;
        EXPECT_TRUE(behavior.stopped) << start;
    }
}

using TravelDownRailDeathTest = TravelDownRailTest;

TEST_F(TravelDownRailDeathTest, AMissingTrackTargetEndsTheProgram)
{
    railOfThree();
    // The command ends after the direction, so the tracking word is the first value found missing.
    BehaviorCommand partial(34, nullptr, 1);
    partial.addString("rail");
    partial.addBool(true);
    EXPECT_EXIT(start<ZUvoBeh_Cam_TravelDownRail>(partial), testing::ExitedWithCode(3),
                "ZUvoBeh_Cam_TravelDownRail expected trackTarget param");
}

} // namespace
