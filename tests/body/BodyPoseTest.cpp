/*
 * Checks the poses a body instance works out from its playing clips, together with its markers,
 * driven values, bounds and box test. A typical test builds a chain of bones one unit apart along
 * y, adds clips made of constant tracks, starts them with playAnim, moves the clock on with step
 * and then calls updatePose. After that, pose() gives a bone's components relative to its parent,
 * while the poses matrices include the parents and the root passed in. Marker positions also need
 * updateMarkers, called after updatePose so that they follow the new root.
 */
#include "tests/body/PoseFixtures.h"

#include "core/Memory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace posetest;

namespace {

constexpr f32 kTolerance = 2e-3f; // rotations are quantised in steps of 1/32000

Matrix44 translation(f32 x, f32 y, f32 z)
{
    Matrix44 m;
    mat44FromTranslation(m, {x, y, z});
    return m;
}

const Matrix44 kIdentity = translation(0, 0, 0);

// Degrees of a rotation about z.
f32 angleAboutZ(const PoseSample& pose)
{
    // A turn by angle a about z is stored as z = sin(a/2) and w = cos(a/2), so the arc tangent
    // gives half the angle. For 90 degrees both are 0.7071, atan2 gives 45 and doubling restores
    // 90.
    return 2.0f * std::atan2(pose[2], pose[3]) * 180.0f / 3.14159265f;
}

class Pose : public testing::Test {
protected:
    Pose() : body(chainBody(3)) {}
    // An entry of fixed weight, neither fading in nor out.
    void hold(const Animation* clip, f32 weight)
    {
        // PLAY_LAYER lets a second hold() add an entry beside the first, which the blending tests
        // rely on. The entry can be adjusted only after this call, since currentEntryOf(0) must
        // find the clip just started.
        body.instance.playAnim(clip, PLAY_LAYER | PLAY_RESTART, 0);
        BlendEntry& entry = body.instance.currentEntryOf(0);
        // Assigned rather than or-ed in, so that flags set by playAnim are dropped and the weight
        // below stays as given.
        entry.flags = ENTRY_ACTIVE;
        entry.weight = weight;
    }
    // Row 3 of a model matrix is its translation. The value is the one left by the last
    // updatePose.
    Vec3 position(int bone) const { return body.instance.poses[bone].model.row(3); }

    PosedBody body;
};

TEST_F(Pose, NothingPlayingShowsTheBindPose)
{
    body.instance.updatePose(kIdentity, 0.0f);
    EXPECT_EQ(body.pose(1)[POSE_TRANSLATION + 1], 1.0f);
    EXPECT_EQ(body.pose(1)[POSE_ROTATION + 3], 1.0f);
    EXPECT_EQ(position(2).y, 2.0f);

    // The turn carries b2's offset (0, 1, 0) to (-1, 0, 0), so b2 moves from (0, 2, 0) to (-1, 1,
    // 0).
    const Animation* bend = body.addClip(clipOf(1.0f, {constantTrack("b1", 0, turnAboutZ(90))}));
    body.instance.playAnim(bend, PLAY_IMMEDIATE, 0);
    body.step();
    body.instance.updatePose(kIdentity, 0.0f);
    EXPECT_NEAR(position(2).x, -1.0f, kTolerance);
    // Playing null takes the clip off the channel. The bind pose must then return exactly, with no
    // trace of the turn, hence the comparisons without a tolerance.
    body.instance.playAnim(nullptr, PLAY_IMMEDIATE, 0);
    body.step();
    body.instance.updatePose(kIdentity, 0.0f);
    EXPECT_EQ(position(2).x, 0.0f);
    EXPECT_EQ(position(2).y, 2.0f);
}

TEST_F(Pose, ADominantClipLaysItsTracksOverTheBindPoseAndLaterChannelsOverIt)
{
    const Animation* bend = body.addClip(clipOf(1.0f, {constantTrack("b1", 0, turnAboutZ(90))}));
    const Animation* lift = body.addClip(clipOf(1.0f, {constantTrack("b1", 8, {0.0f, 1.0f, 0.5f})}));
    body.instance.playAnim(bend, PLAY_IMMEDIATE, 0);
    body.instance.playAnim(lift, PLAY_IMMEDIATE, 1);
    body.step();
    body.instance.updatePose(translation(10, 0, 0), 0.0f);

    // Channel 0's rotation and channel 1's translation both hold: one bind copy for the update.
    EXPECT_NEAR(angleAboutZ(body.pose(1)), 90.0f, 0.1f);
    EXPECT_EQ(body.pose(1)[POSE_TRANSLATION + 2], 0.5f);
    // b2 sits one unit along b1's rotated y axis, all in the root's space.
    EXPECT_NEAR(position(2).x, 9.0f, kTolerance);
    // b1 stands at (10, 1, 0.5) and the turned offset adds (-1, 0, 0), which gives (9, 1, 0.5).
    EXPECT_NEAR(position(2).y, 1.0f, kTolerance);
    EXPECT_NEAR(position(2).z, 0.5f, kTolerance);
}

TEST_F(Pose, TwoEntriesBlendSixtyPercentOfTheWayToTheHeavierOne)
{
    const Animation* rest = body.addClip(clipOf(1.0f, {constantTrack("b1", 8, {0.0f, 1.0f, 0.0f})}));
    const Animation* reach = body.addClip(
        clipOf(1.0f, {constantTrack("b1", 8, {1.0f, 1.0f, 0.0f}), constantTrack("b1", 0, turnAboutZ(90))}));
    hold(reach, 0.6f);
    hold(rest, 0.4f);
    body.step();
    body.instance.updatePose(kIdentity, 0.0f);
    EXPECT_NEAR(body.pose(1)[POSE_TRANSLATION], 0.6f, 1e-5f);
    // 0.6 of 90 degrees is 54. The tolerance is tight enough to tell a blend at constant angular
    // speed from a normalised linear one, which would give about 54.5.
    EXPECT_NEAR(angleAboutZ(body.pose(1)), 54.0f, 0.2f);
}

TEST_F(Pose, ABoneWeightedZeroKeepsWhatEarlierEntriesGaveIt)
{
    const Animation* rest = body.addClip(clipOf(1.0f, {constantTrack("b1", 8, {0.0f, 1.0f, 0.0f})}));
    // This track starts at component 7, the bone's weight, so its first number is a weight of 0
    // and the other three are the translation (5, 1, 0).
    const Animation* ignored = body.addClip(clipOf(1.0f, {constantTrack("b1", 7, {0.0f, 5.0f, 1.0f, 0.0f}),
                                                          constantTrack("b2", 8, {3.0f, 1.0f, 0.0f})}));
    // The order matters: b1 can keep the x of 0 from this entry only if it is laid down before the
    // one that weights b1 zero.
    hold(rest, 0.4f);
    hold(ignored, 0.6f);
    body.step();
    body.instance.updatePose(kIdentity, 0.0f);
    // Blended like b2, b1 would have ended at 0.6 * 5 = 3.
    EXPECT_EQ(body.pose(1)[POSE_TRANSLATION], 0.0f);
    EXPECT_NEAR(body.pose(2)[POSE_TRANSLATION], 1.8f, 1e-5f); // weighted as usual elsewhere
}

// One pair of updates, ticksLater ticks apart. The cases fix the edges: an interval of 0 still
// evaluates at most once a tick, a negative one evaluates even within the same tick, and a tick
// rate of zero or NaN does not block evaluation. With 1e30 seconds the product with the rate is
// far beyond a u32, and it has to mean a long wait rather than wrap round to a short one.
struct ThrottleCase {
    f32 interval;
    f32 tickRate;
    u32 ticksLater;
    bool evaluates;
};

// 0.1 s at 60 ticks a second is n = 6: an evaluation once more than 6 ticks have passed.
const ThrottleCase kThrottleCases[] = {
    {0.1f, 60.0f, 6, false}, {0.1f, 60.0f, 7, true}, {0.0f, 60.0f, 0, false}, {0.0f, 60.0f, 1, true},
    {-1.0f, 60.0f, 0, true}, {0.1f, 0.0f, 1, true},  {0.1f, NAN, 1, true},    {1e30f, 60.0f, 1000, false},
};

class PoseThrottle : public testing::TestWithParam<ThrottleCase> {};

TEST_P(PoseThrottle, EvaluatesOnceTheIntervalHasPassed)
{
    PosedBody body(chainBody(2));
    body.clock.tickRate = GetParam().tickRate;
    body.instance.updatePose(kIdentity, GetParam().interval);
    body.step(GetParam().ticksLater);
    body.instance.updatePose(translation(1, 2, 3), GetParam().interval);
    // The root serves as the witness: the first update leaves its x at 0, and the second can make
    // it 1 only if it evaluates.
    EXPECT_EQ(body.instance.root(3, 0) == 1.0f, GetParam().evaluates);
}

INSTANTIATE_TEST_SUITE_P(Intervals, PoseThrottle, testing::ValuesIn(kThrottleCases));

TEST_F(Pose, APlayIsShownAtTheNextUpdateOfAThrottledBody)
{
    // Starts the ten-second interval, so that the update after the play falls inside it and would
    // be skipped without the new clip.
    body.instance.updatePose(kIdentity, 10.0f);
    const Animation* bend = body.addClip(clipOf(1.0f, {constantTrack("b1", 0, turnAboutZ(90))}));
    body.instance.playAnim(bend, PLAY_IMMEDIATE, 0);
    body.step();
    body.instance.updatePose(kIdentity, 10.0f);
    EXPECT_NEAR(angleAboutZ(body.pose(1)), 90.0f, 0.1f);
}

TEST_F(Pose, AChildThatCancelsItsParentsScaleKeepsItsSize)
{
    resbuild::BodyDescription description = chainBody(3);
    description.bones[1].cancelsParentScale = true;
    PosedBody scaled(description);
    const Animation* grow = scaled.addClip(clipOf(1.0f, {constantTrack("b0", 4, {2.0f, 2.0f, 2.0f})}));
    scaled.instance.playAnim(grow, PLAY_IMMEDIATE, 0);
    scaled.step();
    scaled.instance.updatePose(kIdentity, 0.0f);
    // Row 1 is the bone's y axis in model space, so its length is the scale that reached the bone:
    // 1 when the parent's 2 is cancelled.
    const Vec3 axis = scaled.instance.poses[1].model.row(1);
    EXPECT_NEAR(std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z), 1.0f, 1e-5f);
    EXPECT_EQ(scaled.instance.poses[1].model(3, 1), 2.0f); // its offset still grows with the parent
    const Vec3 other = scaled.instance.poses[0].model.row(1);
    EXPECT_EQ(other.y, 2.0f);
}

TEST_F(Pose, AnUpdateThatTheScratchStackCannotHoldStillPoses)
{
    ScratchArea& area = ScratchArea::instance();
    const ScratchArea saved = area;
    std::vector<u8> small(64);
    area.init(small.data(), u32(small.size()));
    area.top = nullptr;
    PosedBody wide(chainBody(8));
    const Animation* bend = wide.addClip(clipOf(1.0f, {constantTrack("b7", 8, {0.0f, 3.0f, 0.0f})}));
    wide.instance.playAnim(bend, PLAY_IMMEDIATE, 0);
    wide.step();
    wide.instance.updatePose(kIdentity, 0.0f);
    wide.instance.updateMarkers();
    // The area is shared by the whole process and points into a local vector, so it must be put
    // back before that vector is freed, or later tests would use dead memory.
    area = saved;
    // b1 to b6 add one unit each and b7 adds its animated 3, which makes 9.
    EXPECT_EQ(wide.instance.poses[7].model(3, 1), 9.0f);
}

TEST(Markers, FollowChannelZeroInTheRootsSpace)
{
    resbuild::BodyDescription description = chainBody(1);
    resbuild::BodyMarkerDesc hand;
    hand.name = "m_hand";
    hand.defaults[POSE_TRANSLATION + 2] = 1.0f;
    description.markers.push_back(hand);
    PosedBody body(description);
    body.instance.updatePose(translation(0, 0, 5), 0.0f);
    body.instance.updateMarkers();
    f32 at[3];
    body.instance.markerPosition("m_hand", at);
    EXPECT_EQ(at[2], 6.0f);
    // The array still holds 6 from the lookup before, so the zeros show that an unknown name
    // writes the output too.
    body.instance.markerPosition("m_foot", at);
    EXPECT_EQ(at[0], 0.0f);
    EXPECT_EQ(at[2], 0.0f);

    resbuild::AnimationDescription reach = clipOf(1.0f, {});
    reach.markerTracks.push_back(constantTrack("m_hand", 8, {2.0f, 0.0f, 0.0f}));
    body.instance.playAnim(body.addClip(reach), PLAY_IMMEDIATE, 0);
    body.step();
    body.instance.updatePose(translation(0, 0, 5), 0.0f);
    body.instance.updateMarkers();
    body.instance.markerPosition("m_hand", at);
    EXPECT_EQ(at[0], 2.0f);
    // The track replaces the whole default translation, so the default z of 1 is gone and only the
    // root's 5 remains.
    EXPECT_EQ(at[2], 5.0f);
}

TEST(Values, TheCurrentClipDrivesItsValuesAndOthersKeepTheirDefaults)
{
    resbuild::BodyDescription description = chainBody(1);
    description.values = {0.25f, 0.5f};
    PosedBody body(description);
    resbuild::AnimationDescription blink = clipOf(1.0f, {});
    resbuild::AnimValueDesc lid;
    lid.target = 1;
    lid.keys = {{0.0f, 0.75f, 0.0f, 0.0f}};
    resbuild::AnimValueDesc beyond; // past the body's two values: skipped
    beyond.target = 5;
    beyond.keys = {{0.0f, 9.0f, 0.0f, 0.0f}};
    blink.values = {lid, beyond};
    body.instance.playAnim(body.addClip(blink), PLAY_IMMEDIATE, 0);
    body.step();
    // No updatePose comes before this: the values are worked out here from the channel's clip
    // alone.
    body.instance.updateMarkers();
    EXPECT_EQ(body.instance.values[0], 0.25f);
    EXPECT_EQ(body.instance.values[1], 0.75f);
}

TEST_F(Pose, BoundsAndTheBoxTestUseTheBoneSpheres)
{
    body.instance.updatePose(kIdentity, 0.0f);
    f32 box[6];
    body.instance.computeBounds(2.0f, box);
    // The box holds three minima, then three maxima. The scale of 2 makes each 0.25 radius 0.5, so
    // y runs from 0 - 0.5 to 2 + 0.5.
    EXPECT_EQ(box[1], -0.5f);
    EXPECT_EQ(box[4], 2.5f);

    // A box just right of bone 2's sphere (radius 0.25 at (0, 2, 0)), seen from a shifted space.
    const Matrix44 boxToWorld = translation(0, 2, 0);
    const Matrix44 worldToBox = translation(0, -2, 0);
    // Given in the box's own space, whose origin lies at bone 2. Its near face at x = 0.2 is
    // inside the 0.25 radius, and the hit comes back in world space as (0.2, 2, 0).
    const Aabb near = {{0.2f, -0.1f, -0.1f}, {1.2f, 0.1f, 0.1f}};
    BoxHit hit{};
    ASSERT_TRUE(body.instance.collideBox(kIdentity, 1.0f, near, boxToWorld, worldToBox, hit));
    EXPECT_NEAR(hit.point.x, 0.2f, 1e-6f);
    EXPECT_NEAR(hit.point.y, 2.0f, 1e-6f);
    EXPECT_NEAR(hit.normal.x, 1.0f, 1e-6f);
    // The face at 0.3 is now beyond the radius of 0.25, so the sphere no longer reaches it.
    const Aabb far = {{0.3f, -0.1f, -0.1f}, {1.2f, 0.1f, 0.1f}};
    EXPECT_FALSE(body.instance.collideBox(kIdentity, 1.0f, far, boxToWorld, worldToBox, hit));
}

} // namespace
