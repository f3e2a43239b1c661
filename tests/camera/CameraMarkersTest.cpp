/*
 * Checks how camera markers are read and how they steer the view: the parsing of the tracking
 * word, the correction that turns a camera until a point is back inside its window, and the
 * lookups of groups, markers and cells. The parsing and correction tests walk a case array and
 * name the failing row, while the lookup tests build their markers and groups through the shared
 * fixture. The framing override lives in the shared camera data, so its test sets the field before
 * each call and leaves it at 0.
 */
#include "camera/CameraMarkers.h"

#include "camera/CameraCommon.h"
#include "tests/camera/CameraMarkerFixture.h"

#include <cmath>

namespace {

using cameratest::sameRotation;

struct TrackCase {
    const char* what;
    const char* text;
    s32 mode;
};

// The whole word has to match, whatever its case: "edgesx" begins with a known word and still
// gives TRACK_TARGET, as the empty string does.
const TrackCase kTrackCases[] = {
    {"never", "never", cameraMarkers::TRACK_NEVER},
    {"never in capitals", "NeVeR", cameraMarkers::TRACK_NEVER},
    {"edges", "EDGES", cameraMarkers::TRACK_EDGES},
    {"empty", "", cameraMarkers::TRACK_TARGET},
    {"another word", "always", cameraMarkers::TRACK_TARGET},
    {"a longer word", "edgesx", cameraMarkers::TRACK_TARGET},
};

TEST(CameraMarkers, TrackingModesParseWithoutRegardToCase)
{
    for (const TrackCase& c : kTrackCases)
        EXPECT_EQ(cameraMarkers::parseTrackMode(c.text), c.mode) << c.what;
}

TEST(CameraMarkers, FramingOverrideTurnsEveryModeIntoAimingAtTheTarget)
{
    cameraData().framingOverride = 1;
    EXPECT_EQ(cameraMarkers::effectiveTrackMode(cameraMarkers::TRACK_EDGES), cameraMarkers::TRACK_TARGET);
    cameraData().framingOverride = 0;
    EXPECT_EQ(cameraMarkers::effectiveTrackMode(cameraMarkers::TRACK_EDGES), cameraMarkers::TRACK_EDGES);
}

// The angles of the point seen from the origin under q: to the right, and up.
void viewAngles(const Quat& q, const Vec3& point, f32& a, f32& b)
{
    // With unit vectors the dot product against the right or up axis is the sine of the angle off
    // the view direction. For (10, 10, 0) under the identity it is 0.707 to the right, and asin
    // gives 0.785.
    const Vec3 d = vec3Normalized(point);
    a = std::asin(vec3Dot(d, cameraCommon::rightOf(q)));
    b = std::asin(vec3Dot(d, cameraCommon::upOf(q)));
}

struct EdgeCase {
    const char* what;
    f32 yaw, pitch; // of the camera
    Vec3 point;
    // When false, the rotation must come back unchanged and a and b are not read.
    bool corrected;
    f32 a, b;              // the point's angles afterwards
    f32 tolerance = 0.01f; // the rebuild without roll moves a turned camera's angles a little
};

// The camera at the origin; the identity looks along +y with +x to the right and +z up.
const EdgeCase kEdgeCases[] = {
    {"inside the window", 0.0f, 0.0f, {1.0f, 10.0f, 0.5f}, false, 0.0f, 0.0f},
    {"far to the right", 0.0f, 0.0f, {10.0f, 10.0f, 0.0f}, true, 0.3f, 0.0f},
    {"far to the left", 0.0f, 0.0f, {-10.0f, 10.0f, 0.0f}, true, -0.3f, 0.0f},
    {"high above", 0.0f, 0.0f, {0.0f, 10.0f, 8.0f}, true, 0.0f, 0.2f},
    {"below and right", 0.0f, 0.0f, {6.0f, 10.0f, -6.0f}, true, 0.3f, -0.2f},
    {"behind", 0.0f, 0.0f, {0.0f, -10.0f, 0.0f}, false, 0.0f, 0.0f},
    {"beside a turned camera", 1.0f, -0.3f, {-10.0f, 0.0f, 0.0f}, true, -0.3f, 0.2f, 0.03f},
};

TEST(CameraMarkers, TheEdgeCorrectionTurnsJustFarEnoughAndLeavesNoRoll)
{
    // The window reaches 0.3 to either side and 0.2 up and down. The point (10, 10, 0) starts
    // 0.785 to the right and ends at 0.3, on the edge and not in the centre; (1, 10, 0.5), at
    // about 0.1 and 0.05, is already inside.
    for (const EdgeCase& c : kEdgeCases) {
        SCOPED_TRACE(c.what);
        const Quat q = cameraCommon::orientationFromAngles(c.yaw, c.pitch, 0.0f);
        const Quat out = cameraMarkers::edgeCorrect(q, {0.0f, 0.0f, 0.0f}, c.point);
        if (!c.corrected) {
            EXPECT_EQ(out.x, q.x);
            EXPECT_EQ(out.y, q.y);
            EXPECT_EQ(out.z, q.z);
            EXPECT_EQ(out.w, q.w);
            continue;
        }
        f32 a, b;
        viewAngles(out, c.point, a, b);
        EXPECT_NEAR(a, c.a, c.tolerance);
        EXPECT_NEAR(b, c.b, c.tolerance);
        // Without roll the right axis stays level, so its z part is zero whatever the yaw and
        // pitch.
        EXPECT_NEAR(cameraCommon::rightOf(out).z, 0.0f, 1e-5f) << "no roll";
        EXPECT_TRUE(std::isfinite(out.w));
    }
}

TEST(CameraMarkers, TheEdgeCorrectionOfAPointOnTheCameraChangesNothing)
{
    // Eye and point coincide, so there is no direction to turn toward and the rotation must
    // survive.
    const Quat q = cameraCommon::orientationFromAngles(0.5f, 0.1f, 0.0f);
    const Quat out = cameraMarkers::edgeCorrect(q, {1.0f, 2.0f, 3.0f}, {1.0f, 2.0f, 3.0f});
    EXPECT_TRUE(sameRotation(out, q));
}

class CameraMarkerLookup : public cameratest::CameraMarkerFixture {};

TEST_F(CameraMarkerLookup, GroupsAreFoundByNameThenThroughAMarkerTheNameNumbers)
{
    Marker& second = addMarker(12, {1.0f, 0.0f, 0.0f});
    addMarker(11, {0.0f, 0.0f, 0.0f});
    MarkerGroup& rail = addGroup("Rail_A", {11, 12});
    // Starts non-null, so that the null expected after the first lookup shows that the function
    // clears it.
    Marker* via = &second;
    EXPECT_EQ(cameraMarkers::findMarkerGroup("rail_a", &via), &rail);
    EXPECT_EQ(via, nullptr) << "found by its own name";
    // No group has this name, so the number after the dot is taken as a marker id, and the group
    // holding marker 12 is returned together with that marker.
    EXPECT_EQ(cameraMarkers::findMarkerGroup("somewhere.12", &via), &rail);
    EXPECT_EQ(via, &second);
    EXPECT_EQ(cameraMarkers::indexInGroup(rail, second), 1);
    EXPECT_EQ(cameraMarkers::findMarkerGroup("somewhere.13", &via), nullptr);
    EXPECT_EQ(via, nullptr);
    EXPECT_EQ(cameraMarkers::findMarkerGroup("", &via), nullptr);
    EXPECT_EQ(cameraMarkers::markerAt(rail, 2), nullptr);
    EXPECT_EQ(cameraMarkers::markerAt(rail, -1), nullptr);
}

TEST_F(CameraMarkerLookup, AMarkersCellIsTheNamedOneOfTheLevel)
{
    EXPECT_EQ(cameraMarkers::markerCell(addMarker(1, {}, {{"cell", "hall"}})), cell("hall"));
    EXPECT_EQ(cameraMarkers::markerCell(addMarker(2, {}, {{"cell", "attic"}})), nullptr);
    EXPECT_EQ(cameraMarkers::markerCell(addMarker(3, {}, {{"cell", ""}})), nullptr);
    EXPECT_EQ(cameraMarkers::markerCell(addMarker(4, {})), nullptr);
    scene.cellTable = nullptr;
    EXPECT_EQ(cameraMarkers::markerCell(*MarkerManager::instance().findById(1)), nullptr) << "no level";
}

} // namespace
