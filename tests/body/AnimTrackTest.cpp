#include "body/AnimTrack.h"
#include "body/BodyResource.h"
#include "tests/body/BodyFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace bodytest;

namespace {

// A clip of one bone track, checked as its load would.
struct OneTrack {
    explicit OneTrack(resbuild::AnimTrackDesc written)
        : block([&] {
              resbuild::AnimationDescription clip;
              clip.length = 2.0f;
              clip.boneTracks = {std::move(written)};
              return resbuild::writeAnimation(clip);
          }())
    {
        EXPECT_EQ(checkAnimation(block.data(), block.size), nullptr);
    }
    const AnimTrack& track() { return *block.clip().boneTrack(0); }

    Block block;
};

f32 sampleOne(const AnimTrack& track, f32 time, u16& cache)
{
    f32 out[4] = {};
    track.sample(time, 1.0f, cache, out);
    return out[0];
}

TEST(AnimTrack, WeightsGiveBackTheFourSamplesOfASegment)
{
    OneTrack one(rawTrack("spine", 8, {60}, {100, 200, 300, 400}));
    u16 cache = 0;
    const f32 times[4] = {0.0f, 20.0f, 40.0f, 60.0f};
    for (int j = 0; j < 4; ++j)
        EXPECT_NEAR(sampleOne(one.track(), times[j], cache), 100.0f * f32(j + 1), 1e-3f) << j;
    // Between the samples the cubic runs through them all: a straight line stays straight.
    EXPECT_NEAR(sampleOne(one.track(), 30.0f, cache), 250.0f, 1e-3f);
}

TEST(AnimTrack, ScaleIsTheStepOfTheFirstComponent)
{
    OneTrack one(rawTrack("spine", 0, {60}, {32000, 32000, 32000, 32000}));
    u16 cache = 0;
    f32 out[1];
    one.track().sample(30.0f, kPoseComponentSteps[0], cache, out);
    EXPECT_NEAR(out[0], 1.0f, 1e-6f);
    EXPECT_EQ(kPoseComponentSteps[4], 1.0f / 256.0f);
    EXPECT_EQ(kPoseComponentSteps[11], 1.0f / 1024.0f);
}

// Three segments over keys 30, 60 and 90 whose samples after the first are 20 and 30: the value at
// a third of a segment tells the segment, the cache the one found.
TEST(AnimTrack, CacheFollowsPlaybackAndSearchesOnceAfterAJumpBack)
{
    OneTrack one(rawTrack("spine", 8, {30, 60, 90}, {10, 10, 10, 10, 20, 20, 20, 30, 30, 30}));
    struct Step {
        f32 time;
        f32 value;
        u16 cache;
    };
    const Step steps[] = {
        {5.0f, 10.0f, 0},  {40.0f, 20.0f, 1}, {80.0f, 30.0f, 2},
        {10.0f, 10.0f, 0}, {60.0f, 20.0f, 1}, // a key's own time is the end (u = 1) of its segment
        {0.0f, 10.0f, 0},                     // before the first key: segment 0 from time 0
        {200.0f, NAN, 2},                     // past the last key: the last segment, extrapolated
    };
    u16 cache = 0;
    for (const Step& step : steps) {
        const f32 value = sampleOne(one.track(), step.time, cache);
        if (!std::isnan(step.value)) {
            EXPECT_NEAR(value, step.value, 1e-3f) << step.time;
        }
        EXPECT_EQ(cache, step.cache) << step.time;
    }
    EXPECT_EQ(one.track().findKey(45.0f), 1);
    EXPECT_EQ(one.track().findKey(90.0f), 2);
    EXPECT_EQ(one.track().findKey(1000.0f), 2);
    EXPECT_EQ(one.track().findKey(-5.0f), 0);
}

TEST(AnimTrack, ConstantTrackGivesItsScaledConstants)
{
    resbuild::AnimTrackDesc written;
    written.target = "spine";
    written.firstComponent = 8;
    written.constants = {1.5f, -2.0f, 0.25f};
    OneTrack one(written);
    f32 out[4] = {9, 9, 9, 9};
    u16 cache = 7;
    one.track().sample(30.0f, kPoseComponentSteps[8], cache, out);
    EXPECT_FLOAT_EQ(out[0], 1.5f);
    EXPECT_FLOAT_EQ(out[1], -2.0f);
    EXPECT_FLOAT_EQ(out[2], 0.25f);
    EXPECT_EQ(out[3], 9.0f);
    EXPECT_EQ(cache, 7);
}

TEST(AnimTrack, ConstantsAndSamplesInterleaveByTheMask)
{
    // Constants fill components 8 and 9, the keys 10: mask 0b100.
    resbuild::AnimTrackDesc written;
    written.target = "spine";
    written.firstComponent = 8;
    written.constants = {1.0f, 2.0f};
    written.times = {60, 120};
    written.keys = {{0.5f}, {1.5f}};
    OneTrack one(written);
    EXPECT_EQ(one.track().animatedMask(), 0x4);
    f32 out[3];
    u16 cache = 0;
    one.track().sample(90.0f, kPoseComponentSteps[8], cache, out);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_FLOAT_EQ(out[1], 2.0f);
    EXPECT_NEAR(out[2], 1.0f, 1e-3f);
}

TEST(AnimTrack, WideTracksReadThirtyTwoBitTimesAndValues)
{
    OneTrack one(rawTrack("spine", 8, {70000}, {0, 100000, 200000, 300000}, true));
    EXPECT_TRUE(one.track().wide());
    EXPECT_EQ(one.track().keyTime(0), 70000u);
    u16 cache = 0;
    EXPECT_NEAR(sampleOne(one.track(), 70000.0f, cache), 300000.0f, 1.0f);
}

TEST(AnimTrack, SegmentOfNoLengthHoldsItsEndValue)
{
    OneTrack one(rawTrack("spine", 8, {0, 60}, {5, 6, 7, 8, 8, 8, 8}));
    u16 cache = 0;
    const f32 value = sampleOne(one.track(), 0.0f, cache);
    EXPECT_TRUE(std::isfinite(value));
    EXPECT_FLOAT_EQ(value, 8.0f);
}

TEST(AnimTrack, MarkerSamplingStartsFromTheDefaults)
{
    f32 out[12];
    Animation::sampleMarker(nullptr, nullptr, 0.0f, out, 0, 4);
    EXPECT_EQ((std::vector<f32>(out, out + 4)), (std::vector<f32>{0, 0, 0, 1}));

    Block body(resbuild::writeBody(fourBoneBody()));
    const MarkerDef& hand = body.body().marker(1);
    resbuild::AnimationDescription description;
    description.length = 1.0f;
    description.markerTracks = {rawTrack("m_hand", 9, {60}, {2048, 2048, 2048, 2048}),
                                rawTrack("m_anchor", 8, {60}, {1024, 1024, 1024, 1024})};
    Block clip(resbuild::writeAnimation(description));
    ASSERT_EQ(checkAnimation(clip.data(), clip.size), nullptr);
    Animation::sampleMarker(&hand, &clip.clip(), 0.5f, out, 8, 11);
    EXPECT_FLOAT_EQ(out[0], 0.4f); // the default: no track covers 8
    EXPECT_FLOAT_EQ(out[1], 2.0f); // the track
    EXPECT_FLOAT_EQ(out[2], 1.5f);
    // A range the track does not reach keeps the defaults.
    Animation::sampleMarker(&hand, &clip.clip(), 0.5f, out, 0, 4);
    EXPECT_EQ((std::vector<f32>(out, out + 4)), (std::vector<f32>{0, 0, 0, 1}));
}

} // namespace
