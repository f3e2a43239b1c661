/*
 * Moves a KnockbackMover frame by frame past a floor at z = 0 and a wall at x = 2, and checks what
 * each flag adds to plain motion. start turns the flags into a list of steps; update moves the
 * thing by its velocity and then runs those steps, which report through status bits. The steps
 * depend on their order: a snap back through the floor ends the frame's steps, and ground found in
 * a frame rules out the bounce. The later tests load no level, so the step list, the motion and
 * the time limit show by themselves.
 */
#include "combat/KnockbackMover.h"

#include "tests/physics/PhysicsTestSupport.h"

#include <gtest/gtest.h>

namespace {

constexpr f32 kFrame = 1.0f / 60.0f;
constexpr f32 kRadius = 0.25f;

// A floor whose top is at z = 0 and thin enough that its underside is there too, and a wall whose
// face towards the origin is at x = 2.
void addFloorAndWall(resbuild::PhysicsPackfile& recipe)
{
    recipe.bodies.clear();
    // The sizes are half extents: a floor 0.001 thick each way and centred at -0.001 has its top
    // at 0, and the wall, 0.5 each way around 2.5, has its near face at 2.
    recipe.addBody("floor", recipe.addBox(30, 30, 0.001f), phys::MOTION_FIXED, 0, 0, -0.001f, 0);
    recipe.addBody("wall", recipe.addBox(0.5f, 30, 30), phys::MOTION_FIXED, 2.5f, 0, 0, 0);
}

class KnockbackMoverTest : public testing::Test {
protected:
    KnockbackMoverTest() : level(PhysicsLevel::floorWith(addFloorAndWall)) {}

    // The fields are filled in after start, which leaves a radius of 0.025 behind. Both positions
    // are set alike, so the first step sees no travel from the origin.
    KnockbackMover moverAt(const Vec3& at, u32 flags)
    {
        KnockbackMover mover;
        mover.start(nullptr, flags);
        mover.radius = kRadius;
        mover.position = mover.previousPosition = at;
        return mover;
    }
    static void step(KnockbackMover& mover)
    {
        f32 dt = kFrame;
        mover.update(dt);
    }

    PhysicsLevel level;
};

TEST_F(KnockbackMoverTest, ATunnelledThingLandsOnTheFloorItSawBelow)
{
    // The first step sinks only 0.01 and serves to note on which side the floor lies. The second
    // ends near z = -2, where the floor is suddenly above; that change of side is what triggers
    // the snap.
    KnockbackMover mover = moverAt({0.5f, 0.5f, 1.0f}, KM_SNAP | KM_COLLIDE | KM_GROUND);
    mover.velocity = {0.0f, 0.0f, -0.6f};
    step(mover);
    EXPECT_EQ(mover.verticalSide, -1) << "the floor is seen below";
    EXPECT_EQ(mover.status & KMS_SNAPPED, 0u);
    mover.velocity = {0.0f, 0.0f, -180.0f}; // three units in one frame: through the floor
    step(mover);
    EXPECT_EQ(mover.status, KMS_SNAPPED | KMS_CONTACT | KMS_GROUND) << "the snap ends the frame's steps";
    // The snap puts the thing a radius plus 0.1 above the floor, at 0.35, clear of touching it.
    EXPECT_NEAR(mover.position.z, kRadius + 0.1f, 0.003f);
    EXPECT_NEAR(mover.position.x, 0.5f, 1e-4f);
    EXPECT_EQ(mover.previousPosition.z, mover.position.z);
    EXPECT_EQ(mover.velocity.z, 0.0f);
    EXPECT_TRUE(mover.onGround);
    EXPECT_FALSE(mover.wallContact) << "no sweep ran after the snap";
}

TEST_F(KnockbackMoverTest, AWallStopsAndBouncesUnlessGroundWasFound)
{
    // One frame's travel is a whole unit and would bring the centre to the wall's face at 2. The
    // sweep stops it at 1.75, and the bounce turns 60 into 60 * -0.5 = -30.
    KnockbackMover mover = moverAt({1.0f, 0.0f, 2.0f}, KM_COLLIDE | KM_BOUNCE);
    mover.bounceFactor = 0.5f;
    mover.velocity = {60.0f, 0.0f, 0.0f};
    step(mover);
    EXPECT_EQ(mover.status, KMS_CONTACT | KMS_BOUNCED);
    EXPECT_TRUE(mover.wallContact);
    EXPECT_NEAR(mover.position.x, 2.0f - kRadius, 1e-3f) << "one radius short of the wall";
    EXPECT_NEAR(mover.velocity.x, -30.0f, 1e-3f);

    // At a height of 0.2 the floor is within the radius of 0.25, so ground is found in the same
    // frame as the wall and the velocity stays as it was.
    KnockbackMover grounded = moverAt({1.0f, 0.0f, 0.2f}, KM_COLLIDE | KM_GROUND | KM_BOUNCE);
    grounded.bounceFactor = 0.5f;
    grounded.velocity = {60.0f, 0.0f, 0.0f};
    step(grounded);
    EXPECT_TRUE(grounded.wallContact);
    EXPECT_EQ(grounded.status, KMS_CONTACT | KMS_GROUND) << "no bounce in a frame that found ground";
    EXPECT_EQ(grounded.velocity.x, 60.0f);
}

TEST_F(KnockbackMoverTest, WideProbesPushBackFromTheWall)
{
    // The wide form goes back to the last position before it steps out along the normal: 1.8 -
    // 0.25 = 1.55, where the plain sweep would rest at 1.75.
    KnockbackMover mover = moverAt({1.8f, 0.0f, 2.0f}, KM_COLLIDE | KM_WIDE);
    mover.velocity = {12.0f, 0.0f, 0.0f};
    step(mover);
    ASSERT_TRUE(mover.wallContact);
    EXPECT_NEAR(mover.contactNormal.x, -1.0f, 1e-4f);
    EXPECT_NEAR(mover.position.x, 1.8f - kRadius, 1e-4f)
        << "the last position, one radius out along the normal";

    KnockbackMover still = moverAt({1.9f, 0.0f, 2.0f}, KM_COLLIDE | KM_WIDE);
    step(still);
    EXPECT_FALSE(still.wallContact) << "without travel there is no way ahead to probe";
    EXPECT_EQ(still.status, 0u);
}

TEST_F(KnockbackMoverTest, HeldPositionStillRunsTheSteps)
{
    KnockbackMover mover = moverAt({0.0f, 0.0f, 0.3f}, KM_COLLIDE | KM_GROUND);
    // Holding keeps position and velocity still but not the probes: the floor 0.3 below is found,
    // and status and surface point are brought up to date.
    mover.holdPosition = true;
    mover.velocity = {0.0f, 0.0f, -10.0f};
    step(mover);
    EXPECT_EQ(mover.position.z, 0.3f);
    EXPECT_EQ(mover.velocity.z, -10.0f);
    EXPECT_EQ(mover.status, KMS_CONTACT | KMS_GROUND);
    EXPECT_NEAR(mover.surfacePoint.z, 0.0f, 1e-4f);

    // The hold is lifted along with the disabling, so only the latter can keep the thing in place;
    // a running mover would drop by 10 / 60.
    mover.enabled = false;
    mover.holdPosition = false;
    step(mover);
    EXPECT_EQ(mover.position.z, 0.3f) << "a disabled mover is frozen";
    EXPECT_EQ(mover.status, KMS_CONTACT | KMS_GROUND) << "and keeps its last status";
}

TEST(KnockbackMover, StartsStepsByFlagsAndWithoutOwnerTouchesNothing)
{
    struct Case {
        u32 flags;
        size_t steps;
    };
    // Ground, bounce and wide count only together with collide, which is 1. Wide adds no step but
    // exchanges steps for their wide forms: 3 and 11 both give two, 7 and 15 both give three. Snap
    // needs no other flag.
    const Case cases[] = {{0, 0},  {KM_GROUND | KM_BOUNCE | KM_WIDE, 0},
                          {1, 1},  {3, 2},
                          {5, 2},  {7, 3},
                          {11, 2}, {15, 3},
                          {31, 4}, {KM_SNAP, 1}};
    for (const Case& c : cases) {
        KnockbackMover mover;
        mover.start(nullptr, c.flags);
        EXPECT_EQ(mover.steps.size(), c.steps) << c.flags;
        EXPECT_EQ(mover.radius, 0.025f);
        EXPECT_TRUE(mover.active);
    }
    KnockbackMover twice;
    twice.start(nullptr, 31);
    twice.start(nullptr, 31);
    EXPECT_EQ(twice.steps.size(), 8u) << "a second start appends";
    // The order is part of the behaviour: the snap comes first because it can end the frame, the
    // bounce last because it must know whether ground was found.
    EXPECT_EQ(twice.steps[0], &KnockbackMover::stepSnapVertical);
    EXPECT_EQ(twice.steps[1], &KnockbackMover::stepCollideWide);
    EXPECT_EQ(twice.steps[2], &KnockbackMover::stepGroundWide);
    EXPECT_EQ(twice.steps[3], &KnockbackMover::stepBounce);
    twice.stop(nullptr);
    EXPECT_FALSE(twice.active);
    EXPECT_TRUE(twice.steps.empty());

    // Without a world every probe misses: the integration alone moves the thing.
    KnockbackMover falling;
    falling.start(nullptr, 31);
    falling.velocity = {1.0f, 0.0f, 0.0f};
    falling.acceleration = {0.0f, 0.0f, -10.0f};
    f32 dt = 0.5f;
    falling.update(dt);
    EXPECT_FLOAT_EQ(falling.position.x, 0.5f);
    // The acceleration enters the path by half: 0.5 * -10 * 0.5 * 0.5 = -1.25. Using the new
    // velocity for the whole frame would give -2.5, using the old one 0.
    EXPECT_FLOAT_EQ(falling.position.z, -1.25f);
    EXPECT_FLOAT_EQ(falling.velocity.z, -5.0f);
    EXPECT_EQ(falling.status, 0u);

    // Goes further than stop, which ends the motion and empties the list: the position returns to
    // zero as well.
    falling.reset();
    EXPECT_FALSE(falling.active);
    EXPECT_TRUE(falling.steps.empty());
    EXPECT_EQ(falling.position.z, 0.0f);
}

TEST(KnockbackMover, ATimeLimitStopsTheMotionOnceRunAndAStartClearsIt)
{
    KnockbackMover mover;
    mover.start(nullptr, KM_COLLIDE);
    // The limit has to be set after start, which clears it. Two updates reach 0.2 seconds and the
    // mover goes on; the third passes 0.25 and stops it.
    mover.timeLimit = 0.25f;
    f32 dt = 0.1f;
    mover.update(dt);
    mover.update(dt);
    EXPECT_TRUE(mover.active);
    mover.update(dt);
    EXPECT_FALSE(mover.active) << "0.3 s run";
    EXPECT_TRUE(mover.steps.empty());
    // A new start runs without a limit until one is set.
    mover.start(nullptr, KM_COLLIDE);
    EXPECT_EQ(mover.timeLimit, 0.0f);
    // Five seconds of running, far beyond the former limit: a limit of 0 means none, not an
    // immediate stop.
    for (int i = 0; i < 50; ++i)
        mover.update(dt);
    EXPECT_TRUE(mover.active);
}

TEST(KnockbackMover, ReflectInPlane)
{
    struct Case {
        Vec3 v, n, expected;
    };
    // The normal need not have unit length: (2, 0, 0) against (1, 1, 0) loses twice its part along
    // the normal, (2, 2, 0), and leaves (0, -2, 0). The reflection is a half turn about the
    // normal, negated; where the normal is too short to turn about, only the negation remains.
    const Case cases[] = {
        {{1, -1, 0}, {0, 2, 0}, {1, 1, 0}},
        {{0, 0, -3}, {0, 0, 1}, {0, 0, 3}},
        {{2, 0, 0}, {1, 1, 0}, {0, -2, 0}},
        {{1, 2, 3}, {0, 0, 1e-20f}, {-1, -2, -3}}, // too short a normal: the identity turn
    };
    for (const Case& c : cases) {
        const Vec3 r = reflectInPlane(c.v, c.n);
        EXPECT_NEAR(r.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(r.y, c.expected.y, 1e-5f);
        EXPECT_NEAR(r.z, c.expected.z, 1e-5f);
    }
}

} // namespace
