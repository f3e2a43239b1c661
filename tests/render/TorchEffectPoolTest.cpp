/*
 * Checks how a pool of torches follows a moving target: pathPoints() lays points towards it,
 * findFree() picks an unplaced object, and spawnAlong() shows both at work. The state they share
 * is lastStarted, which decides both where the next path begins and where the search for a free
 * object begins, so the tests set it by hand or through an earlier spawn. The timer is tested
 * apart from these.
 */
#include "scene/draw/TorchEffectPool.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct PathCase {
    const char* what;
    f32 spacing;
    bool started; // a torch was started, standing at the origin
    f32 targetX;
    std::vector<f32> xs; // the points' x, in order
};

const PathCase kPaths[] = {
    {"spacing 0: the target alone", 0.0f, true, 3.5f, {3.5f}},
    {"nothing started yet: the target alone", 1.0f, false, 3.5f, {3.5f}},
    {"even steps, the target itself left out", 1.0f, true, 3.5f, {1.0f, 2.0f, 3.0f}},
    {"target within one step", 1.0f, true, 0.5f, {0.5f}},
    {"target exactly one step away", 1.0f, true, 1.0f, {1.0f}},
    {"a negative spacing counts as 0", -1.0f, true, 3.5f, {3.5f}},
};

class TorchPath : public testing::TestWithParam<PathCase> {};

TEST_P(TorchPath, PlacesTorchesAtEvenSteps)
{
    TorchEffectPool pool;
    pool.spacing = GetParam().spacing;
    // With lastStarted left alone the path has no start, so only the target comes back.
    if (GetParam().started)
        pool.lastStarted = pool.objects[0]; // at the origin
    std::vector<f32> xs;
    for (const Vec3& point : pool.pathPoints({GetParam().targetX, 0, 0})) {
        xs.push_back(point.x);
        EXPECT_EQ(point.y, 0.0f);
    }
    // Exact comparison holds because every step and target in the table is exact in an f32.
    EXPECT_EQ(xs, GetParam().xs) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Cases, TorchPath, testing::ValuesIn(kPaths));

TEST(TorchEffectPool, AFarTargetMakesNoMorePointsThanObjects)
{
    TorchEffectPool pool;
    // Uncapped, 1000 / 0.001 would ask for about a million points.
    pool.spacing = 0.001f;
    pool.lastStarted = pool.objects[0];
    EXPECT_EQ(pool.pathPoints({1000, 0, 0}).size(), size_t(TorchEffectPool::kObjectCount));
}

TEST(TorchEffectPool, FreeObjectsAreFoundFromTheOneAfterTheLastStartedWithoutWrapping)
{
    TorchEffectPool pool;
    EXPECT_EQ(pool.findFree(), pool.objects[0]);
    pool.lastStarted = pool.objects[19];
    EXPECT_EQ(pool.findFree(), pool.objects[0]) << "after the last index the search starts over";
    pool.lastStarted = pool.objects[4];
    EXPECT_EQ(pool.findFree(), pool.objects[5]);
    for (u32 i = 5; i < 20; ++i)
        pool.objects[i]->placed = 1;
    EXPECT_EQ(pool.findFree(), nullptr) << "objects 0 to 3 are free but before the start";
}

TEST(TorchEffectPool, SpawningPlacesHalfScaleTorchesWithTheirMotionAndStopsWhenFull)
{
    TorchEffectPool pool;
    pool.spacing = 1.0f;
    ASSERT_TRUE(pool.spawnAlong({0, 0, 0}, {0, -1, 0}, {2, 0, 0}, {0, 1, 0}, nullptr));
    TorchEffect* first = pool.objects[0];
    EXPECT_EQ(pool.lastStarted, first);
    EXPECT_EQ(first->placed, 1);
    EXPECT_EQ(first->scale, 0.5f);
    EXPECT_EQ(first->cellId, 0xffff);
    EXPECT_STREQ(first->effectName, "fx/fx_torch");
    // The direction is passed with length 2: without normalizing it, x would be 1.6.
    EXPECT_FLOAT_EQ(first->velocity.x, 0.8f); // 0.8 of the unit direction
    EXPECT_FLOAT_EQ(first->velocity.y, 0.5f); // plus half the unit way out from the origin
    EXPECT_FLOAT_EQ(first->acceleration.y, -0.15f);

    // From x = 0 to 3.5 at spacing 1 the points are 1, 2 and 3, which take objects 1 to 3.
    ASSERT_TRUE(pool.spawnAlong({3.5f, 0, 0}, {0, -1, 0}, {1, 0, 0}, {0, 1, 0}, nullptr));
    EXPECT_EQ(pool.lastStarted, pool.objects[3]);
    EXPECT_FLOAT_EQ(pool.objects[3]->position.x, 3.0f);

    pool.spacing = 0.1f; // 20 more points: the pool runs out at object 19
    // Objects 4 to 19 take 16 points; the next point finds no free object, and lastStarted stays
    // at the last torch that was placed.
    EXPECT_FALSE(pool.spawnAlong({100, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, nullptr));
    EXPECT_EQ(pool.lastStarted, pool.objects[19]);
}

TEST(TorchEffectPool, PeriodElapsesOnceTheTimerReachesIt)
{
    TorchEffectPool pool;
    pool.timer = 0.01f;
    EXPECT_FALSE(pool.periodElapsed());
    // A call that comes too early keeps the time gathered so far; only the one returning true
    // resets it.
    EXPECT_EQ(pool.timer, 0.01f);
    pool.timer = 0.02f;
    EXPECT_TRUE(pool.periodElapsed());
    EXPECT_EQ(pool.timer, 0.0f);
}

} // namespace
