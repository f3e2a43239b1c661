/*
 * Checks where a burst emitter lays its particles, and how many, by running emit passes by hand
 * and reading the records back. A rig ties one emitter to one test system. A test adds targets,
 * changes the settings and calls pass, which moves the clock, lets the emitter take records from
 * the system's fixed array and answers how many were added. No update pass runs here, so nothing
 * ages or dies and index 0 stays the first particle of the first pass.
 */
#include "render/particles/ParticleBurstEmitter.h"
#include "tests/render/particles/ParticleFixture.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr f32 kFrame = 1.0f / 60.0f;

ParticleNull targetAt(const Vec3& position)
{
    ParticleNull target;
    Matrix44 m;
    mat44FromTranslation(m, position);
    target.setMatrix(m);
    return target;
}

// A straight strand: no kinks, one burst per pass, unit spacing.
struct BurstRig {
    // The system keeps the burst's address in its component list, so a copied rig would still
    // drive the burst of the rig it came from. A request beyond the capacity is cut to the room
    // left, so keep it above what a test expects to be laid.
    BurstRig(s32 capacity = 256) : system(capacity)
    {
        // 60 per second over a pass of 1/60 s makes one burst due.
        burst.emitRate = 60.0f;
        burst.spacing = 1.0f;
        system.add(burst);
    }
    s32 pass(f32 seconds = kFrame) { return system.emitAfter(seconds); }

    ParticleBurstEmitter burst;
    TestParticleSystem system;
};

TEST(ParticleBurstEmitter, LaysParticlesAtItsSpacingTowardOneTarget)
{
    BurstRig rig;
    ParticleNull target = targetAt({3.5f, 0, 0});
    rig.burst.addTarget(&target);
    // Steps of 1 fit three times into 3.5 and each particle sits at the start of its step, so x is
    // 0, 1 and 2, with none at 3 or at the target.
    ASSERT_EQ(rig.pass(), 3);
    for (s32 i = 0; i < 3; ++i) {
        EXPECT_TRUE(vecNear(rig.system[i].position, {f32(i), 0, 0})) << i;
        EXPECT_EQ(rig.system[i].age, 0.0f);
        EXPECT_EQ(rig.system[i].scale, 1.0f);
    }
}

struct ShortCase {
    const char* name;
    f32 distance;
    f32 spacing;
    s32 maxCount;
    s32 laid;
};

// A first segment shorter than the spacing ends the burst; maxCount caps it; a spacing of 0 or
// less would take no steps and lays nothing.
const ShortCase kShortCases[] = {
    {"ShorterThanSpacing", 0.5f, 1.0f, 100, 0}, {"MaxCount", 3.5f, 1.0f, 2, 2},
    {"ZeroSpacing", 3.5f, 0.0f, 100, 0},        {"NegativeSpacing", 3.5f, -1.0f, 100, 0},
    {"ZeroMaxCount", 3.5f, 1.0f, 0, 0},
};

class ParticleBurstLimits : public testing::TestWithParam<ShortCase> {};

TEST_P(ParticleBurstLimits, LayOnlyWhatFits)
{
    BurstRig rig;
    ParticleNull target = targetAt({GetParam().distance, 0, 0});
    rig.burst.addTarget(&target);
    rig.burst.spacing = GetParam().spacing;
    rig.burst.maxCount = GetParam().maxCount;
    EXPECT_EQ(rig.pass(), GetParam().laid);
}

// GoogleTest builds the test names from these, so each must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ParticleBurstLimits, testing::ValuesIn(kShortCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ParticleBurstEmitter, BranchesHalfwayToTwoTargetsAndReachesEach)
{
    BurstRig rig;
    ParticleNull left = targetAt({4, 4, 0});
    ParticleNull right = targetAt({4, -4, 0});
    rig.burst.addTarget(&left);
    rig.burst.addTarget(&right);
    // Equal ends fix the level at 0.5: half way to (4, 0, 0), the middle of the two targets, is
    // the branch point (2, 0, 0).
    rig.burst.branchLevelMin = rig.burst.branchLevelMax = 0.5f;
    rig.burst.spacing = 0.25f;
    rig.burst.maxCount = 1000;
    rig.pass();
    // The trunk: eight particles along x toward the branch point (2, 0, 0).
    ASSERT_GT(rig.system.count(), 8);
    for (s32 i = 0; i < 8; ++i)
        EXPECT_TRUE(vecNear(rig.system[i].position, {0.25f * f32(i), 0, 0})) << i;
    // Then each branch along its line from the branch point to its target. A branch starts with
    // the trunk's leftover spacing, so its first particle sits just behind the branch point.
    bool reachedLeft = false, reachedRight = false;
    for (s32 i = 8; i < rig.system.count(); ++i) {
        const Vec3 p = rig.system[i].position;
        // A branch changes y by 4 over 2 in x, hence the slope of 2. The absolute values let one
        // check serve both branches and the particle behind x = 2.
        EXPECT_NEAR(std::fabs(p.y), 2.0f * std::fabs(p.x - 2.0f), 1e-4f) << i;
        // A step of 0.25 along a branch of length 4.47 changes y by about 0.22, so a branch laid
        // to its end gets past 3.5.
        reachedLeft |= p.y > 3.5f;
        reachedRight |= p.y < -3.5f;
    }
    EXPECT_TRUE(reachedLeft);
    EXPECT_TRUE(reachedRight);
}

TEST(ParticleBurstEmitter, MakesOneBurstPerPassHoweverManyAreDue)
{
    BurstRig rig;
    ParticleNull target = targetAt({3.5f, 0, 0});
    rig.burst.addTarget(&target);
    rig.burst.emitRate = 100.0f;
    // 1.67 bursts are due, yet the pass lays one strand of 3.
    EXPECT_EQ(rig.pass(), 3);
    EXPECT_EQ(rig.pass(), 3);
    rig.burst.emitRate = 40.0f; // two thirds of a burst per pass
    // Drops the fraction left by the faster rate, so the next two passes reach 0.67 and then 1.33:
    // nothing, then one burst.
    rig.burst.emitRemainder = 0.0f;
    EXPECT_EQ(rig.pass(), 0);
    EXPECT_EQ(rig.pass(), 3);
}

TEST(ParticleBurstEmitter, WithoutTargetsItNeverBursts)
{
    BurstRig rig;
    EXPECT_EQ(rig.pass(), 0);
    EXPECT_EQ(rig.burst.emitRemainder, 0.0f);
    // The fixture counts even a request for 0 records, so a count of 0 means allocate was not
    // called.
    EXPECT_EQ(rig.system.allocations, 0);
}

TEST(ParticleBurstEmitter, ASplitThatKeepsEveryTargetEndsInsteadOfRecursingForEver)
{
    BurstRig rig;
    ParticleNull a = targetAt({3, 1, 0});
    ParticleNull b = targetAt({3, -1, 0});
    rig.burst.addTarget(&a);
    rig.burst.addTarget(&b);
    rig.burst.branchLevelMin = rig.burst.branchLevelMax = 0.0f;
    // Level 0 puts the branch point on the emitter and a split count of 1 leaves both targets in
    // one group, so neither the distance nor the number of targets shrinks from one split to the
    // next.
    rig.burst.splitCountMin = rig.burst.splitCountMax = 1.0f;
    EXPECT_EQ(rig.pass(), 0); // every strand is of length 0
    EXPECT_EQ(rig.system.allocations, 0);
}

TEST(ParticleBurstEmitter, ParticlesEndInTheSystemsFrame)
{
    BurstRig rig;
    ParticleNull target = targetAt({10, 3.5f, 0}); // world space
    rig.burst.addTarget(&target);
    Matrix44 m;
    mat44FromTranslation(m, {10, 0, 0});
    rig.burst.setMatrix(m);
    mat44FromTranslation(m, {0, 0, 2});
    rig.system.setMatrix(m);
    // In the world the strand runs from (10, 0, 0) up y; taking off the system's translation of
    // (0, 0, 2) gives z = -2.
    ASSERT_EQ(rig.pass(), 3);
    for (s32 i = 0; i < 3; ++i)
        EXPECT_TRUE(vecNear(rig.system[i].position, {10, f32(i), -2})) << i;
}

TEST(ParticleBurstEmitter, KinkedStrandsStillRunFromTheEmitterToTheTarget)
{
    BurstRig rig;
    ParticleNull target = targetAt({8, 0, 0});
    rig.burst.addTarget(&target);
    rig.burst.kinkCountMin = rig.burst.kinkCountMax = 3.0f;
    rig.burst.kinkRadialOffsetMin = rig.burst.kinkRadialOffsetMax = 0.5f;
    rig.burst.kinkSmoothnessMax = 1.0f;
    rig.burst.spacing = 0.1f;
    rig.burst.maxCount = 1000;
    const s32 laid = rig.pass();
    // A straight strand of 8 at spacing 0.1 would hold about 80 particles, so 40 is a loose lower
    // bound.
    ASSERT_GT(laid, 40);
    EXPECT_TRUE(vecNear(rig.system[0].position, {0, 0, 0}));
    f32 farthest = 0, widest = 0;
    for (s32 i = 0; i < laid; ++i) {
        const Vec3 p = rig.system[i].position;
        farthest = std::max(farthest, p.x);
        widest = std::max(widest, std::sqrt(p.y * p.y + p.z * p.z));
    }
    EXPECT_GT(farthest, 7.5f);
    EXPECT_GT(widest, 0.2f); // the kinks pull it off the line
    EXPECT_LT(widest, 1.5f);
}

} // namespace
