/*
 * Drives a trail of line segments through its life: samples are taken from a world matrix, spaced,
 * subdivided, trimmed by path length and age, and turned into ribbon vertices. A test sets the
 * source, calls sample, and then runs whole scheduler ticks, in which the queued trail rebases its
 * distances and times and trims itself. Sample 0 is the newest, and distances grow towards the
 * older ones. Time comes from the scheduler's tick length, so the expected ages are counts of
 * ticks. The arc interpolation and the colour packing are free functions and are checked without a
 * trail.
 */
#include "scene/draw/particles/PolyTrail.h"

#include "core/Allocator.h"
#include "core/Scheduler.h"
#include "render/particles/EffectCamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr f32 kTick = 1.0f / 60.0f;

// Hands out blocks up to a size and refuses bigger ones, as an exhausted heap would.
class LimitedAllocator final : public Allocator {
public:
    // The limit applies to each request by itself, not to the sum of the blocks held. A limit of 0
    // refuses every request for at least one byte.
    explicit LimitedAllocator(u32 limitBytes) : limit(limitBytes) {}
    void* allocateTagged(u32 size, u32, u32) override { return allocate(size); }
    void* allocate(u32 size) override { return size > limit ? nullptr : std::calloc(1, size); }
    void release(void* block) override { std::free(block); }
    u32 limit;
};

// A segment along z of the given length centred on the point: ends centre -/+ z x halfLength.
Matrix44 segmentAt(const Vec3& centre, const Vec3& along)
{
    Matrix44 m;
    mat44Identity(m);
    // Only the z axis and the centre are replaced. Rows 0 and 1 stay those of the identity, so for
    // other directions the matrix is no pure rotation: along = {0, 1, 0} makes rows 1 and 2 equal.
    m.setRow(2, along);
    m.setRow(3, centre);
    return m;
}

::testing::AssertionResult near(const Vec3& actual, const Vec3& expected, f32 tolerance = 1e-4f)
{
    // The tolerance bounds the length of the difference, not each coordinate. A NaN coordinate
    // makes the comparison false and is reported as a failure.
    if (vec3Length(actual - expected) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") instead of (" << expected.x
           << ", " << expected.y << ", " << expected.z << ")";
}

class PolyTrailTest : public testing::Test {
protected:
    void SetUp() override
    {
        scheduler.secondsPerTick = kTick;
        scheduler.tickRate = 60.0f;
    }
    // The camera query is global and would outlive the test, so it is taken away after each one.
    void TearDown() override { setEffectCameraQuery(nullptr); }

    void sampleAt(PolyTrail& trail, const Vec3& centre, const Vec3& along = {0, 0, 1})
    {
        // The source has to be placed first, because sample records the segment where the source
        // is at that moment.
        trail.setSourceFromWorld(segmentAt(centre, along));
        trail.sample();
    }
    // The scheduler runs up to an absolute tick, so the count is added to the current one.
    void runTicks(u32 n) { scheduler.run(scheduler.currentTick + n, 1.0f); }

    // The trails are locals of the test bodies and so are destroyed before this scheduler, to
    // which they hold a pointer.
    Scheduler scheduler;
};

TEST_F(PolyTrailTest, ASampleCloserThanTheMinimumStepIsNotAdded)
{
    struct Case {
        f32 move; // of both ends
        int kept;
    };
    // The moves on either side of 0.001 bracket the minimum step: 0.0009 adds nothing, 0.0011 adds
    // a sample. Each case starts with a trail of its own.
    for (const Case c : {Case{0.0f, 1}, Case{0.0009f, 1}, Case{0.0011f, 2}, Case{1.0f, 2}}) {
        PolyTrail trail(&scheduler);
        sampleAt(trail, {0, 0, 0});
        sampleAt(trail, {c.move, 0, 0});
        EXPECT_EQ(trail.sampleCount(), c.kept) << "move " << c.move;
        if (c.kept == 2) {
            EXPECT_FLOAT_EQ(trail.sampleAt(0).distance, -c.move) << "the newer sample lies further on";
        }
    }
}

TEST_F(PolyTrailTest, TrimmingByPathLengthKeepsTwoUnitsOfPath)
{
    PolyTrail trail(&scheduler);
    trail.maxDistance = 2.0f;
    // A maximum age of 0 switches the age limit off, so that only the path length can drop samples
    // here.
    trail.maxAge = 0.0f;
    for (int i = 0; i < 4; ++i)
        sampleAt(trail, {f32(i), 0, 0});
    ASSERT_EQ(trail.sampleCount(), 4);
    // Sampling alone leaves all four. The tick then makes the distances 0, 1, 2 and 3 from the
    // newest back, and 3 exceeds the limit of 2; a sample at exactly 2 stays.
    runTicks(1);
    ASSERT_EQ(trail.sampleCount(), 3);
    EXPECT_FLOAT_EQ(trail.sampleAt(2).a.x, 1.0f) << "the oldest sample is the one dropped";
    EXPECT_FLOAT_EQ(trail.sampleAt(0).distance, 0.0f) << "the tick rebases the newest to 0";
    EXPECT_FLOAT_EQ(trail.sampleAt(2).distance, 2.0f);
}

TEST_F(PolyTrailTest, TrimmingByAgeKeepsASampleExactlyMaxAgeOld)
{
    scheduler.secondsPerTick = 0.01f;
    scheduler.tickRate = 100.0f;
    PolyTrail trail(&scheduler);
    trail.maxAge = 0.5f;
    sampleAt(trail, {0, 0, 0});
    runTicks(1);
    sampleAt(trail, {1, 0, 0});
    // The first sample is now 1 + 49 = 50 ticks of 0.01 s old, which is exactly the maximum age.
    // The next tick takes it to 0.51 s, while the second sample reaches 0.50 s and stays.
    runTicks(49);
    trail.trim();
    ASSERT_EQ(trail.sampleCount(), 2) << "0.5 s old";
    runTicks(1);
    trail.trim();
    ASSERT_EQ(trail.sampleCount(), 1) << "0.51 s old";
    EXPECT_FLOAT_EQ(trail.sampleAt(0).a.x, 1.0f);
}

TEST_F(PolyTrailTest, TimesRebaseOnlyAfterSixtyFourSeconds)
{
    PolyTrail trail(&scheduler);
    trail.maxAge = 0.0f;
    sampleAt(trail, {0, 0, 0}); // time 0 at tick 1
    // Runs up to tick 3841, which is 3840 ticks or exactly 64 s after base tick 1. The limit must
    // be exceeded, so the base moves only at tick 3842.
    runTicks(64 * 60 + 1);      // the last tick is 64 seconds after the base
    EXPECT_EQ(trail.baseTick, 1u);
    EXPECT_FLOAT_EQ(trail.sampleAt(0).time, 0.0f);
    runTicks(1);
    EXPECT_EQ(trail.baseTick, 64u * 60u + 2u) << "the tick that rebased";
    EXPECT_NEAR(trail.sampleAt(0).time, -f32(64 * 60 + 1) * kTick, 1e-2f);
    // The sample's time went down by the 3841 ticks the base moved up. With now() one tick past
    // the new base, the age comes to 3842 ticks.
    EXPECT_NEAR(trail.now() - trail.sampleAt(0).time, f32(64 * 60 + 2) * kTick, 1e-3f) << "ages are kept";
}

// A segment tangent to a circle about the z axis (radius 2 at its centre) swung by a quarter turn
// in one tick: the inserted ends lie on the circles of the two ends about that axis.
TEST_F(PolyTrailTest, AQuarterTurnInsertsSamplesOnTheArcsOfBothEnds)
{
    PolyTrail trail(&scheduler);
    trail.halfLength = 1.0f;
    trail.subdivisions = 3;
    trail.maxAge = 0.0f;
    sampleAt(trail, {2, 0, 0}, {0, 1, 0});
    runTicks(1);
    // End a goes from (2, -1, 0) to (1, 2, 0) and end b from (2, 1, 0) to (-1, 2, 0). All four
    // points are sqrt(5) from the z axis, which is the radius the inserted samples must keep.
    sampleAt(trail, {0, 2, 0}, {-1, 0, 0});
    ASSERT_EQ(trail.sampleCount(), 5) << "three inserted at one tick per display frame";
    const f32 radius = std::sqrt(5.0f);
    f32 previousAngle = -1.0f;
    // Counts down from the oldest inserted sample to the newest, since the angle has to grow with
    // time. Index 4 is the first sample taken and index 0 the last, so sample 3 lies a quarter of
    // a tick after the start.
    for (int i = 3; i >= 1; --i) {
        const TrailSample& s = trail.sampleAt(i);
        EXPECT_NEAR(std::hypot(s.a.x, s.a.y), radius, 1e-4f) << "sample " << i;
        EXPECT_NEAR(std::hypot(s.b.x, s.b.y), radius, 1e-4f) << "sample " << i;
        EXPECT_NEAR(s.a.z, 0.0f, 1e-5f);
        const f32 angle = std::atan2(s.a.y, s.a.x);
        EXPECT_GT(angle, previousAngle) << "the ends advance along the arc";
        previousAngle = angle;
        EXPECT_NEAR(s.time, kTick * f32(4 - i) / 4.0f, 1e-6f) << "times step evenly";
    }
    // Halfway the first end has turned by exactly 45 degrees about the axis.
    const f32 h = std::sqrt(0.5f);
    EXPECT_TRUE(near(trail.sampleAt(2).a, {2 * h + h, 2 * h - h, 0}));
    EXPECT_TRUE(near(trail.sampleAt(0).a, {1, 2, 0}));
    EXPECT_TRUE(near(trail.sampleAt(0).b, {-1, 2, 0}));
}

TEST_F(PolyTrailTest, ArcInterpolationFallsBackToAStraightLine)
{
    struct Case {
        const char* name;
        Vec3 a0, b0, a1, b1;
    };
    const Case cases[] = {
        {"moved without turning", {0, 0, 0}, {0, 0, 1}, {3, 0, 0}, {3, 0, 1}},
        // Ends in line with the pivot: both bisector planes are one plane, with no single axis.
        {"turned about a point on its own line", {0, 0, 1}, {0, 0, 3}, {0, 1, 0}, {0, 3, 0}},
    };
    for (const Case& c : cases) {
        Vec3 a, b;
        // A quarter of the way, the second case expects a = (0, 0.25, 0.75), a point on the chord;
        // an arc would keep it at distance 1 from the origin.
        interpolateTrailArc(c.a0, c.b0, c.a1, c.b1, 0.25f, a, b);
        EXPECT_TRUE(near(a, c.a0 + (c.a1 - c.a0) * 0.25f)) << c.name;
        EXPECT_TRUE(near(b, c.b0 + (c.b1 - c.b0) * 0.25f)) << c.name;
    }
}

TEST_F(PolyTrailTest, SubdivisionsScaleWithTheTicksPerDisplayFrame)
{
    struct Case {
        f32 secondsPerTick;
        u8 subdivisions;
        int inserted;
    };
    // k = round(subdivisions x seconds per tick x 60), clamped to 0 .. subdivisions.
    for (const Case c : {Case{kTick, 3, 3}, Case{kTick / 2, 3, 2}, Case{kTick / 4, 3, 1},
                         Case{kTick * 4, 3, 3}, Case{kTick, 0, 0}}) {
        // Set before sampling, as the count depends on it. Half a tick length gives 3 x 0.5 = 1.5,
        // rounded to 2; a quarter gives 0.75, rounded to 1; four times gives 12, clamped to 3.
        scheduler.secondsPerTick = c.secondsPerTick;
        PolyTrail trail(&scheduler);
        trail.subdivisions = c.subdivisions;
        sampleAt(trail, {0, 0, 0});
        sampleAt(trail, {1, 0, 0});
        EXPECT_EQ(trail.sampleCount(), 2 + c.inserted) << c.secondsPerTick << " s per tick";
    }
}

TEST_F(PolyTrailTest, TheRingHoldsAtMostOneHundredTwentySamples)
{
    PolyTrail trail(&scheduler);
    for (int i = 0; i < 125; ++i)
        sampleAt(trail, {f32(i), 0, 0});
    EXPECT_EQ(trail.sampleCount(), 120);
    // The storage is larger than the limit of 120, so the count is capped by the limit and not by
    // a full ring. Of 125 samples the first five, x = 0 to 4, are gone.
    EXPECT_EQ(trail.capacity, 128);
    EXPECT_FLOAT_EQ(trail.sampleAt(0).a.x, 124.0f);
    EXPECT_FLOAT_EQ(trail.sampleAt(119).a.x, 5.0f);
}

TEST_F(PolyTrailTest, AFailedGrowthDropsTheOldestAndKeepsTheNewest)
{
    // Room for four samples and no more, so any growth past that is refused. Samples 0 and 1 make
    // way for 4 and 5, and index i then holds x = 5 - i.
    LimitedAllocator fourSamples(4 * sizeof(TrailSample));
    PolyTrail trail(&scheduler, &fourSamples);
    for (int i = 0; i < 6; ++i)
        sampleAt(trail, {f32(i), 0, 0});
    ASSERT_EQ(trail.sampleCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(trail.sampleAt(i).a.x, f32(5 - i)) << "sample " << i;

    LimitedAllocator nothing(0);
    PolyTrail empty(&scheduler, &nothing);
    // With no storage at all the sample is given up and the trail stays empty and usable.
    sampleAt(empty, {0, 0, 0});
    EXPECT_EQ(empty.sampleCount(), 0);
}

TEST_F(PolyTrailTest, OnlyParamModesSixAndSevenAreTaken)
{
    PolyTrail trail(&scheduler);
    // The values lie on both sides of 6 and 7. None of them changes the mode, which also shows
    // that a new trail starts with the distance mode.
    for (const u8 ignored : {u8(0), u8(5), u8(8), u8(255)}) {
        trail.setParamMode(ignored);
        EXPECT_EQ(trail.paramMode, kTrailParamDistance) << int(ignored);
    }
    trail.setParamMode(kTrailParamTime);
    EXPECT_EQ(trail.paramMode, kTrailParamTime);
}

TEST_F(PolyTrailTest, ColoursPackRedLowAndReachTheVertexLayoutAsArgb)
{
    struct Case {
        f32 rgb[3];
        u32 packed;
        u32 vertex;
    };
    const Case cases[] = {
        {{1, 1, 1}, 0xFFFFFFFFu, 0xFFFFFFFFu},      {{1, 0, 0}, 0xFF0000FFu, 0xFFFF0000u},
        {{0, 0, 1}, 0xFFFF0000u, 0xFF0000FFu},      {{0.5f, 0.25f, -1}, 0xFF004080u, 0xFF804000u},
        {{2, 0.999f, 0}, 0xFF00FFFFu, 0xFFFFFF00u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(packTrailColour(c.rgb), c.packed);
        // The conversion swaps the red and blue bytes and leaves alpha and green in place:
        // 0xFF004080 has red 0x80 lowest, and 0xFF804000 has it in the third byte.
        EXPECT_EQ(vertexColourOf(c.packed), c.vertex);
    }
}

TEST_F(PolyTrailTest, TheRibbonRunsFromTheStartColourAtTheNewestToTheEndColourAtTheOldest)
{
    PolyTrail trail(&scheduler);
    trail.maxAge = 0.0f;
    trail.startColour[0] = 1, trail.startColour[1] = 0, trail.startColour[2] = 0;
    trail.endColour[0] = 0, trail.endColour[1] = 0, trail.endColour[2] = 1;
    for (int i = 0; i < 3; ++i)
        sampleAt(trail, {f32(i), 0, 0});
    gfx::BatchVertex vertices[kMaxTrailVertices];
    // Three samples give two vertices each, newest first, so sample i owns vertices 2i and 2i + 1.
    // The first coordinate is the distance from the newest over the path length of 2: 0, 0.5 and
    // 1.
    ASSERT_EQ(trail.buildRibbon(vertices, nullptr), 6);
    EXPECT_EQ(vertices[0].colour, 0xFFFF0000u) << "newest: red";
    EXPECT_EQ(vertices[4].colour, 0xFF0000FFu) << "oldest: blue";
    EXPECT_EQ(vertices[2].colour, 0xFF800080u);
    const f32 expectedU[3] = {0.0f, 0.5f, 1.0f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(vertices[2 * i].uv0[0], expectedU[i]);
        EXPECT_FLOAT_EQ(vertices[2 * i].uv0[1], 0.0f);
        EXPECT_FLOAT_EQ(vertices[2 * i + 1].uv1[1], 1.0f);
        EXPECT_FLOAT_EQ(vertices[2 * i].position[2], -0.5f) << "the first vertex is end a";
        EXPECT_FLOAT_EQ(vertices[2 * i + 1].position[2], 0.5f);
        // e = b - a along +z, the tangent towards the older samples along -x: the normal is -y.
        EXPECT_TRUE(near({vertices[2 * i].normal[0], vertices[2 * i].normal[1], vertices[2 * i].normal[2]},
                         {0, -1, 0}));
    }
    trail.maxDistance = 1.0f;
    // No tick has run, so the newest sample still holds distance -2 and the limit is measured from
    // there. The first trim leaves two samples 1 apart, and the limit of 0.5 then leaves only the
    // newest.
    trail.trim();
    trail.maxDistance = 0.5f;
    trail.trim();
    EXPECT_EQ(trail.buildRibbon(vertices, nullptr), 0) << "one sample draws nothing";
}

TEST_F(PolyTrailTest, ABillboardRibbonFacesTheCameraAndNeedsOne)
{
    PolyTrail trail(&scheduler);
    trail.billboard = true;
    trail.maxAge = 0.0f;
    sampleAt(trail, {0, 0, 0});
    sampleAt(trail, {1, 0, 0});
    gfx::BatchVertex vertices[kMaxTrailVertices];
    EXPECT_EQ(trail.buildRibbon(vertices, nullptr), 0) << "no camera: nothing to face";
    trail.draw(0x4); // without a camera query: nothing drawn, nothing read

    const Vec3 above = {0.5f, 0.0f, 10.0f};
    ASSERT_EQ(trail.buildRibbon(vertices, &above), 4);
    // Seen from above, the ribbon turns flat across the path: its vertices spread along y by the
    // segment's half length.
    for (int v = 0; v < 4; ++v) {
        EXPECT_NEAR(vertices[v].position[2], 0.0f, 1e-5f);
        EXPECT_NEAR(std::fabs(vertices[v].position[1]), 0.5f, 1e-3f);
    }
    // The two vertices of a sample lie on opposite sides of the path, at the same distance from
    // it.
    EXPECT_NEAR(vertices[0].position[1], -vertices[1].position[1], 1e-5f);
}

TEST_F(PolyTrailTest, ClearEmptiesTheRingAndLeavesTheScheduler)
{
    PolyTrail trail(&scheduler);
    EXPECT_TRUE(trail.isQueued()) << "queued at construction";
    sampleAt(trail, {0, 0, 0});
    runTicks(1);
    EXPECT_TRUE(trail.isQueued()) << "each tick queues the next";
    // Leaving the queue matters as much as emptying the ring, since each tick would otherwise
    // queue the trail again.
    trail.clear();
    EXPECT_EQ(trail.sampleCount(), 0);
    EXPECT_FALSE(trail.isQueued());
}

} // namespace
