/*
 * Runs lightning through real scheduler ticks and checks the bolts, vertices and indices it
 * builds. A tick starts or continues a set in the buffer numbered by lightning.buffer;
 * drawnVertices() and drawnIndices() give the finished set before it, so a set shows only once the
 * next has started. Building needs an effect camera and at least one locator, which the fixture
 * supplies through a global query and locatorAt(). With no variance and a fixed width factor, the
 * expected numbers follow from lengths alone.
 */
#include "scene/draw/particles/Lightning.h"

#include "core/Scheduler.h"
#include "render/particles/EffectCamera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr f32 kTick = 1.0f / 60.0f;

// Looking down -z from above the origin, x to the right.
bool cameraAbove(EffectCamera& camera)
{
    // The bolts tested for geometry lie in the plane z = 0, square to this view.
    camera.position = {0.0f, 0.0f, 20.0f};
    camera.orientation = kQuatIdentity;
    return true;
}

class LightningTest : public testing::Test {
protected:
    void SetUp() override
    {
        scheduler.secondsPerTick = kTick;
        scheduler.tickRate = 60.0f;
        setEffectCameraQuery(cameraAbove);
        // Straight bolts of constant width: the geometry follows from the lengths alone.
        lightning.minBoltVariance = lightning.maxBoltVariance = 0.0f;
        lightning.widthMin = lightning.widthMax = 1.0f;
        lightning.branchDepth = 0;
        // A rate below one gives an interval of 0: each tick starts a whole new set, so one tick
        // is enough for most tests.
        lightning.setUpdateRate(0.5f);
    }
    // The query is global and would otherwise stay installed for later tests.
    void TearDown() override { setEffectCameraQuery(nullptr); }

    LightningLocator& locatorAt(const Vec3& position, bool main = true, f32 radius = 0.0f)
    {
        // Held by pointer, so the address given to addLocator() stays valid when the vector grows.
        auto& locator = *locators.emplace_back(std::make_unique<LightningLocator>());
        Matrix44 m;
        mat44FromTranslation(m, position);
        locator.setMatrix(m);
        locator.mainAttractor = main;
        locator.radius = radius;
        lightning.addLocator(&locator);
        return locator;
    }
    // The scheduler takes the tick to run up to, not a number of ticks, hence the sum.
    void runTicks(u32 n) { scheduler.run(scheduler.currentTick + n, 1.0f); }

    Scheduler scheduler;
    std::vector<std::unique_ptr<LightningLocator>> locators;
    // Declared last so that it is destroyed first, before the locators and the scheduler it points
    // to.
    Lightning lightning{&scheduler};
};

TEST_F(LightningTest, TheBudgetPerTickFollowsTheUpdateRate)
{
    struct Case {
        f32 updateRate;
        s32 maxBolts;
        f32 interval;
        u32 budget;
    };
    // The interval is the whole part of the rate over 60, and the budget fits 60 x maxBolts /
    // interval: rate 60 with 2 bolts gives 60 x 2 / 1 = 120, rate 3600 with 1 bolt gives 60 / 60 =
    // 1.
    const Case cases[] = {
        {0.5f, 1, 0.0f, kUnlimitedBolts}, // below one: a set every tick, not spread
        {0.0f, 5, 0.0f, kUnlimitedBolts},
        {6.0f, 1, 0.1f, 600},
        {6.9f, 1, 0.1f, 600}, // the integer part of the rate
        {60.0f, 2, 1.0f, 120},
        {3600.0f, 1, 60.0f, 1},
        {60.0f, 0, 1.0f, 0},
    };
    for (const Case& c : cases) {
        lightning.setUpdateRate(c.updateRate);
        lightning.maxBolts = c.maxBolts;
        EXPECT_NEAR(lightning.interval, c.interval, 1e-6f * std::max(c.interval, 1.0f)) << c.updateRate;
        EXPECT_EQ(lightning.budgetStep(), c.budget) << c.updateRate << " x " << c.maxBolts;
    }
}

TEST_F(LightningTest, WithoutAnIntervalEveryTickStartsASetAndNothingFades)
{
    locatorAt({10, 0, 0});
    lightning.setEnabled(true);
    u8 built = lightning.buffer;
    for (int tick = 1; tick <= 3; ++tick) {
        runTicks(1);
        // A changed buffer number is the sign that a new set was started.
        EXPECT_NE(lightning.buffer, built) << "tick " << tick;
        built = lightning.buffer;
        EXPECT_EQ(lightning.renderItem.alphaScale, lightning.startAlpha);
        EXPECT_EQ(lightning.bolts.size(), 1u);
        if (tick > 1) {
            // 16 points with two vertices each.
            EXPECT_EQ(lightning.drawnVertices().size(), 32u) << "the set of the tick before is drawn";
        }
    }

    lightning.setUpdateRate(6.0f); // 0.1 s
    runTicks(2);
    // Two ticks are a third of the 0.1 s interval, so alpha has gone a third of the way from 1 to
    // 0.5, to about 0.833.
    EXPECT_NEAR(lightning.renderItem.alphaScale, 1.0f - 0.5f * (2 * kTick / 0.1f), 1e-5f)
        << "fades by the timer";
}

TEST_F(LightningTest, TheBudgetSpreadsASetOverTicks)
{
    lightning.setUpdateRate(3600.0f); // one bolt a tick
    for (int i = 0; i < 3; ++i)
        locatorAt({10, f32(i), 0});
    lightning.setEnabled(true);
    for (std::size_t tick = 1; tick <= 4; ++tick) {
        runTicks(1);
        // By the fourth tick each locator has its bolt, and the count stays at 3 because the 60 s
        // interval is far from over.
        EXPECT_EQ(lightning.bolts.size(), std::min<std::size_t>(tick, 3)) << "tick " << tick;
        EXPECT_TRUE(lightning.drawnVertices().empty()) << "the set being built is not drawn";
    }
    EXPECT_FLOAT_EQ(lightning.bolts[2].target.y, 2.0f) << "the locators in order";
}

TEST_F(LightningTest, AMainBoltEndsAtTheStartOfItsLastSubSegment)
{
    struct Case {
        f32 length;
        f32 segLength;
        std::size_t points;
        f32 last; // x of the last point
    };
    // The number of points is the smallest power of two above length / segLength: 10 / 1 gives 16
    // points 0.625 apart, the last at 15 x 0.625 = 9.375; 10 / 2.5 gives 8 points, the last at
    // 8.75. A ratio of 100 would need 128 and is cut at 65, while a ratio of 200 yields no points.
    const Case cases[] = {
        {10, 1, 16, 9.375f}, {10, 2.5f, 8, 8.75f}, {10, 20, 1, 0},
        {10, 0.05f, 0, 0},   {100, 1, 65, 0}, // capped: the last point is where the cap fell
    };
    for (const Case& c : cases) {
        Lightning bolt{&scheduler};
        bolt.minBoltVariance = bolt.maxBoltVariance = 0.0f;
        bolt.branchDepth = 0;
        bolt.segLength = c.segLength;
        bolt.setUpdateRate(0.5f);
        LightningLocator target;
        Matrix44 m;
        mat44FromTranslation(m, {c.length, 0, 0});
        target.setMatrix(m);
        target.radius = 0.0f;
        bolt.addLocator(&target);
        bolt.setEnabled(true);
        runTicks(1);
        ASSERT_EQ(bolt.bolts.size(), 1u);
        const auto& points = bolt.bolts[0].points;
        EXPECT_EQ(points.size(), c.points) << c.length << " / " << c.segLength;
        if (!points.empty()) {
            EXPECT_FLOAT_EQ(points[0].position.x, 0.0f);
            // A 0 in the table means that the last point is not compared; it must still lie short
            // of the target.
            if (c.last != 0) {
                EXPECT_FLOAT_EQ(points.back().position.x, c.last);
            }
            EXPECT_LT(points.back().position.x, c.length) << "the target is no point of the bolt";
        }
        if (points.size() < 2) {
            EXPECT_LE(bolt.drawnVertices().size(), 2u) << "nothing to draw";
        }
    }
}

TEST_F(LightningTest, ATargetAtNoFiniteDistanceGivesABoltWithoutPoints)
{
    locatorAt({INFINITY, 0, 0});
    locatorAt({NAN, 0, 0});
    lightning.setEnabled(true);
    runTicks(1);
    // Both locators still get a bolt; only the point lists stay empty.
    ASSERT_EQ(lightning.bolts.size(), 2u);
    EXPECT_TRUE(lightning.bolts[0].points.empty());
    EXPECT_TRUE(lightning.bolts[1].points.empty());
}

TEST_F(LightningTest, BoltsJoinIntoOneStripThroughDegenerateTriangles)
{
    lightning.segLength = 5.0f; // 10 units: points at 0, 2.5, 5 and 7.5
    locatorAt({10, 0, 0});
    locatorAt({0, 10, 0});
    lightning.setEnabled(true);
    runTicks(1);
    ASSERT_EQ(lightning.bolts.size(), 2u);
    // Each bolt has 8 vertices. It ends by repeating its last index, and a following bolt repeats
    // its first: 7, 7, 8, 8. These triangles have no area, and the second bolt starts at an even
    // place in the strip, so its winding matches the first.
    const std::vector<u16> expected = {0, 1, 2, 3, 4, 5, 6, 7, 7, 8, 8, 9, 10, 11, 12, 13, 14, 15, 15};
    EXPECT_EQ(lightning.indices[lightning.buffer], expected);
    EXPECT_TRUE(lightning.drawnIndices().empty()) << "drawn once the next set starts";

    const auto& vertices = lightning.vertices[lightning.buffer];
    ASSERT_EQ(vertices.size(), 16u);
    const f32 expectedU[4] = {0, 1, 0, 1};
    for (int i = 0; i < 4; ++i) {
        // The width runs from 0.2 towards 0.05 over four steps. The last point, at step 3, has
        // 0.0875, since the full end width would fall on the target.
        const f32 width = 0.2f + (0.05f - 0.2f) * f32(i) / 4.0f;
        EXPECT_FLOAT_EQ(lightning.bolts[0].points[std::size_t(i)].width, width);
        // Across the view (down -z) and the bolt (+x): the side is -y.
        EXPECT_NEAR(vertices[std::size_t(2 * i)].position[1], -width, 1e-6f);
        // The width is laid off to both sides, so the ribbon is twice as wide as the point's
        // value.
        EXPECT_NEAR(vertices[std::size_t(2 * i + 1)].position[1], width, 1e-6f);
        EXPECT_FLOAT_EQ(vertices[std::size_t(2 * i)].uv0[0], expectedU[i]);
        EXPECT_FLOAT_EQ(vertices[std::size_t(2 * i + 1)].uv0[1], 1.0f);
        // This is the camera's forward axis, the same for all points; a direction from the camera
        // to the vertex would tilt as x grows.
        EXPECT_FLOAT_EQ(vertices[std::size_t(2 * i)].normal[2], -1.0f) << "the view direction";
        EXPECT_EQ(vertices[std::size_t(2 * i)].colour, 0xFFFFFFFFu);
    }
}

TEST_F(LightningTest, BranchesFollowTheDepthAndASecondaryLocatorCatchesOnlyOne)
{
    locatorAt({10, 0, 0});
    // Not a main attractor, so it gets no bolt of its own: the count at depth 0 stays at 1.
    LightningLocator& secondary = locatorAt({5, 0, 3}, false, 100.0f);
    lightning.branchProb = 1.0f;

    lightning.branchDepth = 0;
    lightning.setEnabled(true);
    runTicks(1);
    EXPECT_EQ(lightning.bolts.size(), 1u) << "depth 0: no branches";

    // The new depth counts from the next set, which the following tick starts.
    lightning.branchDepth = 1;
    runTicks(1);
    ASSERT_EQ(lightning.bolts[0].points.size(), 16u);
    ASSERT_EQ(lightning.bolts.size(), 15u) << "a branch at each of the 14 interior points";
    int caught = 0;
    for (const LightningBolt& bolt : lightning.bolts)
        caught += bolt.target.x == 5.0f && bolt.target.z == 3.0f;
    // Being caught uses the locator up for the set, so the other 13 branches must end elsewhere.
    EXPECT_EQ(caught, 1);
    EXPECT_FLOAT_EQ(lightning.bolts[1].target.z, 3.0f) << "the first branch of the set";
    EXPECT_EQ(lightning.bolts[1].level, 1);
    EXPECT_FALSE(secondary.available);
}

TEST_F(LightningTest, AnUnlimitedBudgetStillStopsAtTheSixteenBitVertexLimit)
{
    // Every branch of a long bolt branches again: without the limit the set would not end.
    locatorAt({1000, 0, 0});
    lightning.branchProb = 1.0f;
    lightning.branchDepth = 8;
    lightning.setEnabled(true);
    runTicks(1);
    const auto& vertices = lightning.vertices[lightning.buffer];
    // Shows that the set was ended by the limit and did not run out of branches.
    EXPECT_TRUE(lightning.setFull);
    EXPECT_LE(vertices.size(), std::size_t(kMaxLightningVertices));
    // A set cut short must not leave indices to vertices that were never added.
    for (const u16 index : lightning.indices[lightning.buffer])
        ASSERT_LT(index, vertices.size());
}

TEST_F(LightningTest, WithoutACameraOrLocatorsNothingIsBuilt)
{
    locatorAt({10, 0, 0});
    setEffectCameraQuery(nullptr);
    lightning.setEnabled(true);
    runTicks(3);
    EXPECT_TRUE(lightning.bolts.empty());
    EXPECT_TRUE(lightning.drawnVertices().empty());
    EXPECT_TRUE(lightning.isQueued()) << "the set waits for a camera";
    // No frame has been begun here, so with nothing built the call must simply return.
    lightning.draw(0x4);

    setEffectCameraQuery(cameraAbove);
    // The tick that kept itself queued picks up the camera and builds without another
    // setEnabled().
    runTicks(1);
    EXPECT_EQ(lightning.bolts.size(), 1u);

    Lightning alone{&scheduler};
    alone.setEnabled(true);
    runTicks(1);
    EXPECT_FALSE(alone.isQueued()) << "no locators: the tick does not queue itself again";
}

TEST_F(LightningTest, SwitchedOffItStopsTickingAndDrawing)
{
    locatorAt({10, 0, 0});
    lightning.setEnabled(true);
    // The first tick builds a set and the second starts the next, which makes the first one the
    // drawn set checked below.
    runTicks(2);
    lightning.setEnabled(false);
    runTicks(1);
    EXPECT_FALSE(lightning.isQueued());
    EXPECT_FALSE(lightning.drawnVertices().empty()) << "the buffers keep their contents";
}

} // namespace
