/*
 * Runs a camera's move to a marker one update at a time and checks the eye, aim, cell and scripts
 * that result. toPoint packs five values into a command and starts the behavior; the test then
 * calls update and reads eye(), aim(), view() and ran(). Markers and the camera's place are set
 * before the start. ran() is expected to give just the scripts run since it was last read.
 */
#include "camera/ZUvoBeh_Cam_ToPoint.h"

#include "camera/CameraCommon.h"
#include "tests/camera/CameraMarkerFixture.h"

#include <cmath>

namespace {

using cameratest::near;
using cameratest::sameRotation;

constexpr f32 kFrame = 1.0f / 30.0f;
// Sine and cosine of half the angle, 45 degrees, so this turns the forward axis from +y to -x.
const Quat kQuarterTurn = {0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f)}; // about z

class ToPointTest : public cameratest::CameraMarkerFixture {
protected:
    // The command "zuvoCam_3Platformer_ExecBeh" builds: marker, trackTarget, maxDistance,
    // transitionTime, onArrive.
    ZUvoBeh_Cam_ToPoint& toPoint(const char* marker, const char* track, f32 maxDistance, f32 transitionTime,
                                 const char* onArrive = "")
    {
        command = std::make_unique<BehaviorCommand>(31, nullptr, 1);
        command->addString(marker);
        command->addString(track);
        command->addFloat(maxDistance);
        command->addFloat(transitionTime);
        command->addString(onArrive);
        return start<ZUvoBeh_Cam_ToPoint>(*command);
    }

    // Keeps the command alive after toPoint returns, until the next call replaces and destroys it.
    std::unique_ptr<BehaviorCommand> command;
};

TEST_F(ToPointTest, AnInstantMoveArrivesOnTheNextUpdateAndRepairsTheCellOnce)
{
    struct Case {
        const char* what;
        std::initializer_list<PropText> properties;
        const char* expectedCell;
    };
    const Case cases[] = {
        {"traced from the target", {{"onCameraEnter", "entered"}}, "hall"},
        {"named by the marker", {{"onCameraEnter", "entered"}, {"cell", "yard"}}, "yard"},
        {"an unknown name traces", {{"onCameraEnter", "entered"}, {"cell", "attic"}}, "hall"},
    };
    s32 id = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        addMarker(id, {10.0f, 2.0f, 1.0f}, c.properties, kQuarterTurn);
        placeCamera({-3.0f, 0.0f, 0.0f}); // in no cell: only the repair gives it one
        // The number after the dot finds the marker: the first pass adds 7 and asks for door.7.
        // The id moves on only after both uses.
        const std::string name = "door." + std::to_string(id++);
        ZUvoBeh_Cam_ToPoint& behavior = toPoint(name.c_str(), "never", 0.0f, 0.0f, "arrived");
        EXPECT_TRUE(behavior.instant);
        // Zero is raised to a tiny positive time, so one frame of 1/30 s already passes the end of
        // the move.
        EXPECT_FLOAT_EQ(behavior.transitionTime, 0.0001f);

        behavior.update(kFrame);
        EXPECT_TRUE(near(eye(), {10.0f, 2.0f, 1.0f}, 0.0f));
        EXPECT_TRUE(sameRotation(aim(), kQuarterTurn));
        EXPECT_EQ(view().getCell(), cell(c.expectedCell));
        // The order counts: the command's own script runs before the marker's onCameraEnter.
        EXPECT_EQ(ran(), (std::vector<std::string>{"arrived", "entered"}));

        // Moved into the other cell by hand: the next update neither repairs nor arrives again.
        zym::Cell* other = cell(c.expectedCell) == cell("hall") ? cell("yard") : cell("hall");
        view().setCell(other);
        behavior.update(kFrame);
        EXPECT_EQ(view().getCell(), other);
        EXPECT_TRUE(ran().empty());
        EXPECT_TRUE(near(eye(), {10.0f, 2.0f, 1.0f}, 0.0f)) << "the camera holds at the marker";
    }
}

TEST_F(ToPointTest, TheEasedMoveRunsTheArrivalScriptsOnceInTheFrameItEnds)
{
    addMarker(3, {8.0f, 0.0f, 0.0f}, {{"onCameraEnter", "entered"}});
    placeCamera({0.0f, 0.0f, 0.0f});
    target.standAt({4.0f, 10.0f, 0.0f});
    // The target is at most sqrt(4^2 + 10^2), about 10.8, from the path, so the limit of 15 does
    // not alter the eased positions.
    ZUvoBeh_Cam_ToPoint& behavior = toPoint("gate.3", "NEVER", 15.0f, 1.0f, "");
    EXPECT_FALSE(behavior.instant);
    for (int i = 0; i < 3; ++i)
        behavior.update(0.25f);
    // u = 0.75 on the ease-in-ease-out curve: 1 - 2 (0.25)^2.
    EXPECT_TRUE(near(eye(), {8.0f * 0.875f, 0.0f, 0.0f}));
    EXPECT_TRUE(ran().empty());
    // Four steps of 0.25 add up to exactly 1, so this one lands on the marker with no tolerance.
    behavior.update(0.25f);
    EXPECT_TRUE(near(eye(), {8.0f, 0.0f, 0.0f}, 0.0f));
    EXPECT_EQ(ran(), (std::vector<std::string>{"entered"})) << "an empty onArrive runs nothing";
    behavior.update(0.25f);
    EXPECT_TRUE(ran().empty());
}

TEST_F(ToPointTest, AnUnresolvedMarkerFliesToTheOriginAndRunsNoScripts)
{
    placeCamera({6.0f, 0.0f, 0.0f}, kQuarterTurn);
    // No marker 99 was added. The onArrive script is given to show that it is held back too.
    ZUvoBeh_Cam_ToPoint& behavior = toPoint("gate.99", "never", 0.0f, 0.5f, "arrived");
    behavior.update(0.5f);
    EXPECT_TRUE(near(eye(), {0.0f, 0.0f, 0.0f}, 0.0f));
    EXPECT_TRUE(sameRotation(aim(), kQuatIdentity));
    EXPECT_TRUE(ran().empty());
}

TEST_F(ToPointTest, MaxDistanceKeepsTheCameraNearTheTargetPoint)
{
    struct Case {
        const char* what;
        f32 maxDistance;
        Vec3 expected;
    };
    // The target point is the target's position plus lookOffset: (0, 0, 3).
    const Case cases[] = {
        {"no limit", 0.0f, {20.0f, 0.0f, 3.0f}},
        {"pulled in", 5.0f, {5.0f, 0.0f, 3.0f}},
        {"inside the limit", 25.0f, {20.0f, 0.0f, 3.0f}},
        {"a negative limit is none", -5.0f, {20.0f, 0.0f, 3.0f}},
    };
    addMarker(5, {20.0f, 0.0f, 3.0f});
    // The offset shapes the result: from (0, 0, 3) the marker is 20 away on the level, and a limit
    // of 5 gives (5, 0, 3). From the bare target the pull would slope down to about (4.9, 0, 0.7).
    cameraData().lookOffset = {0.0f, 0.0f, 3.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZUvoBeh_Cam_ToPoint& behavior = toPoint("m.5", "never", c.maxDistance, 0.0f);
        behavior.update(kFrame);
        EXPECT_TRUE(near(eye(), c.expected));
        behavior.update(kFrame);
        EXPECT_TRUE(near(eye(), c.expected)) << "holding stays within the limit";
    }
}

TEST_F(ToPointTest, AimingAtTheTargetBlendsOverTheTransitionAndLooksBelowTheFocusByFocusDrop)
{
    addMarker(4, {0.0f, 0.0f, 0.0f});
    // Camera and marker share one place, so only the aim changes. The drop takes 2 off the focus
    // height of 2, leaving a level look.
    placeCamera({0.0f, 0.0f, 0.0f}, kQuarterTurn);
    target.standAt({0.0f, 10.0f, 0.0f});
    target.focus = {0.0f, 10.0f, 2.0f};
    cameraData().focusDrop = 2.0f;
    ZUvoBeh_Cam_ToPoint& behavior = toPoint("m.4", "", 0.0f, 1.0f);
    behavior.update(0.5f);
    Quat halfway;
    // Half-way through, the ease curve is at 0.5 too, 1 - 2 (0.5)^2, so the plain slerp factor
    // matches.
    quatSlerp(halfway, kQuarterTurn, kQuatIdentity, 0.5f);
    EXPECT_TRUE(sameRotation(aim(), halfway));
    behavior.update(0.5f);
    EXPECT_TRUE(sameRotation(aim(), kQuatIdentity)) << "looking along +y at (0, 10, 0)";
}

TEST_F(ToPointTest, AimingWithoutAFocusHandsTheTargetBackToThePlayerAndDoesNothingElse)
{
    cameratest::FocusTarget player;
    GameObjectManager::instance().player.set(&player);
    addMarker(4, {4.0f, 0.0f, 0.0f});
    // The camera starts in the hall and the player will stand in the yard, so the cell shows in
    // which frame the repair ran.
    placeCamera({-2.0f, 0.0f, 0.0f}, kQuarterTurn, cell("hall"));
    target.hasFocus = false;
    ZUvoBeh_Cam_ToPoint& behavior = toPoint("m.4", "anything", 0.0f, 0.0f);
    behavior.update(kFrame);
    EXPECT_EQ(camera->getTarget(), &player);
    EXPECT_TRUE(sameRotation(aim(), kQuarterTurn)) << "the orientation is left alone";
    EXPECT_EQ(view().getCell(), cell("hall")) << "and the cell is not repaired that frame";

    // The player has a focus: the next frame aims and repairs the cell, traced from the player.
    player.standAt({0.0f, 0.0f, 0.0f});
    player.cell = cell("yard");
    behavior.update(kFrame);
    EXPECT_EQ(view().getCell(), cell("yard"));
}

TEST_F(ToPointTest, FramingOverrideAimsAtTheTargetWhateverTheMode)
{
    addMarker(4, {0.0f, 0.0f, 0.0f}, {}, kQuarterTurn);
    placeCamera({0.0f, 0.0f, 0.0f}, kQuarterTurn);
    target.standAt({0.0f, 10.0f, 0.0f});
    cameraData().framingOverride = 1;
    // Without the override this mode would take the marker's quarter turn, as the instant move
    // above does.
    ZUvoBeh_Cam_ToPoint& behavior = toPoint("m.4", "never", 0.0f, 0.0f);
    behavior.update(kFrame);
    EXPECT_TRUE(sameRotation(aim(), kQuatIdentity));
}

TEST_F(ToPointTest, EdgesKeepTheTargetInsideTheWindow)
{
    addMarker(4, {0.0f, 0.0f, 0.0f});
    placeCamera({0.0f, 0.0f, 0.0f});
    target.standAt({10.0f, 10.0f, 0.0f}); // 45 degrees to the right
    ZUvoBeh_Cam_ToPoint& behavior = toPoint("m.4", "Edges", 0.0f, 0.0f);
    behavior.update(kFrame);
    // The target starts 45 degrees to the side. The camera turns by about 28 of them, which leaves
    // it 0.3 radians, about 17 degrees, off centre.
    const Vec3 d = vec3Normalized(Vec3{10.0f, 10.0f, 0.0f});
    EXPECT_NEAR(std::asin(vec3Dot(d, cameraCommon::rightOf(aim()))), 0.3f, 1e-4f);
}

using ToPointDeathTest = ToPointTest;

TEST_F(ToPointDeathTest, MissingParametersEndTheProgram)
{
    struct Case {
        const char* what;
        int values; // how many of the five parameters the command has
        const char* message;
    };
    const Case cases[] = {
        {"marker", 0, "ZUvoBeh_Cam_ToPoint expected string param of marker"},
        {"trackTarget", 1, "ZUvoBeh_Cam_ToPoint expected trackTarget param"},
        {"transitionTime", 3, "ZUvoBeh_Cam_ToPoint expected speed param"},
        {"onArrive", 4, "ZUvoBeh_Cam_ToPoint expected onArrive param"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BehaviorCommand partial(31, nullptr, 1);
        // Values are added from the front, so the command stops short after c.values of them: 3
        // leaves the transition time as the first one missing.
        if (c.values > 0)
            partial.addString("m.1");
        if (c.values > 1)
            partial.addString("never");
        if (c.values > 2)
            partial.addFloat(15.0f);
        if (c.values > 3)
            partial.addFloat(1.0f);
        // The exit ends a child process, so the loop goes on; the message is matched against that
        // process's stderr.
        EXPECT_EXIT(start<ZUvoBeh_Cam_ToPoint>(partial), testing::ExitedWithCode(3), c.message);
    }
}

} // namespace
