/*
 * Checks how rumble sources enter and leave one shared registry and how update() merges them for a
 * listener position. A source with a positive level registers itself; update() keeps the strongest
 * contribution per level, fading placed sources with distance, and the pair getters return the
 * result subject to two switches. The registry outlives a test, so sources must leave it when
 * destroyed and SetUp() restores the switches.
 */
#include "input/RumbleSource.h"

#include <gtest/gtest.h>

namespace {

class RumbleSourcesTest : public testing::Test {
protected:
    void SetUp() override
    {
        registry().setEnabled(true, true);
        // Recomputes the combined levels, so that none computed in an earlier test is read here.
        registry().update({0, 0, 0});
    }
    static RumbleSources& registry() { return RumbleSources::instance(); }

    // Levels 0 and 1 are the first pair, 2 and 3 the second. Starting from -1 tells a getter that
    // wrote 0 from one that wrote nothing.
    f32 level(int i)
    {
        f32 a = -1.0f, b = -1.0f;
        if (i < 2)
            registry().getFirstPair(&a, &b);
        else
            registry().getSecondPair(&a, &b);
        return i % 2 == 0 ? a : b;
    }
};

struct DistanceCase {
    f32 distance;
    f32 level2; // levels (0, 0, 0.5, 0), inner 2, outer 6
};

// Between the radii the level scales by (6 - distance) / (6 - 2): at 5 that is 0.25 * 0.5 = 0.125.
const DistanceCase kDistanceCases[] = {
    {1.0f, 0.5f}, {2.0f, 0.5f}, {4.0f, 0.25f}, {5.0f, 0.125f}, {6.0f, 0.0f}, {9.0f, 0.0f},
};

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class RumbleDistance : public RumbleSourcesTest, public testing::WithParamInterface<DistanceCase> {};

TEST_P(RumbleDistance, FallsLinearlyFromTheInnerToTheOuterRadius)
{
    RumbleSource source;
    source.setPlacement({10.0f, 0.0f, 3.0f}, 2.0f, 6.0f);
    source.setSecondPair(0.5f, 0.0f);
    // The listener shares the source's x and z, so its y alone is the distance.
    registry().update({10.0f, GetParam().distance, 3.0f});
    EXPECT_NEAR(level(2), GetParam().level2, 1e-6);
    EXPECT_EQ(level(0), 0.0f);
    EXPECT_EQ(level(3), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Distances, RumbleDistance, testing::ValuesIn(kDistanceCases));

TEST_F(RumbleSourcesTest, TheStrongestSourceWinsPerLevel)
{
    RumbleSource weak, strong;
    weak.setSecondPair(0.3f, 0.9f);
    strong.setSecondPair(0.7f, 0.1f);
    registry().update({100, 100, 100}); // global sources count everywhere
    EXPECT_FLOAT_EQ(level(2), 0.7f);
    EXPECT_FLOAT_EQ(level(3), 0.9f);
}

TEST_F(RumbleSourcesTest, PlacementIsAlwaysPositionalAndOrdered)
{
    RumbleSource source;
    // A negative inner radius marks a global source, so -3 is raised to 0; below, an outer radius
    // of 1 is raised to the inner 4.
    source.setPlacement({1, 2, 3}, -3.0f, 1.0f);
    EXPECT_EQ(source.innerRadius, 0.0f);
    EXPECT_EQ(source.outerRadius, 1.0f);
    source.setPlacement({1, 2, 3}, 4.0f, 1.0f);
    EXPECT_EQ(source.outerRadius, 4.0f);
    source.makeGlobal();
    EXPECT_LT(source.innerRadius, 0.0f);
}

TEST_F(RumbleSourcesTest, RegisteredOnlyWhileSomeLevelIsPositive)
{
    RumbleSource source;
    source.setFirstPair(-1.0f, -0.5f);
    EXPECT_FALSE(source.registered);
    EXPECT_FALSE(registry().contains(&source));
    source.setFirstPair(0.0f, 0.2f);
    EXPECT_TRUE(registry().contains(&source));
    source.setFirstPair(0.0f, 0.0f);
    EXPECT_FALSE(source.registered);
    EXPECT_FALSE(registry().contains(&source));

    source.level[3] = 1.0f; // a direct write takes effect at the next updateRegistration
    EXPECT_FALSE(registry().contains(&source));
    source.updateRegistration();
    EXPECT_TRUE(registry().contains(&source));
    source.unregister();
    EXPECT_FALSE(registry().contains(&source));
}

TEST_F(RumbleSourcesTest, ADestroyedSourceLeavesTheRegistry)
{
    {
        RumbleSource source;
        source.setFirstPair(1.0f, 1.0f);
        // The count of exactly one also shows that no earlier test left a source behind.
        ASSERT_EQ(registry().sources.size(), 1u);
    }
    EXPECT_TRUE(registry().sources.empty());
}

TEST_F(RumbleSourcesTest, SwitchesGateTheGettersAndTheUpdate)
{
    RumbleSource source;
    source.setFirstPair(0.4f, 0.6f);
    source.setSecondPair(0.8f, 1.0f);
    registry().setEnabled(false, true);
    registry().update({0, 0, 0});
    EXPECT_EQ(level(0), 0.0f); // off
    EXPECT_FLOAT_EQ(level(2), 0.8f);
    // The switch for the first pair acts in its getter, so the combined value stays 0.4 while
    // level(0) reads 0.
    EXPECT_FLOAT_EQ(registry().combined[0], 0.4f); // one switch on computes all four
    registry().setEnabled(false, false);
    registry().update({0, 0, 0});
    for (f32 combined : registry().combined)
        EXPECT_EQ(combined, 0.0f);
    EXPECT_EQ(level(3), 0.0f);
    f32 only = -1.0f;
    // Either output pointer may be null; the other is still written.
    registry().getSecondPair(nullptr, &only);
    EXPECT_EQ(only, 0.0f);
}

} // namespace
