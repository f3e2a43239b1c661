#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace phys;

namespace {

constexpr float kStep = 1.0f / 60.0f;

// A fixed anchor at the origin and a dynamic ball beside it, joined by a constraint whose pivots
// the test sets; the world steps them under gravity.
struct Joint {
    Joint(std::int32_t kind, Vec3 ballAt, float lowest = 0, float highest = 0)
    {
        world.adopt(World::create(WorldInfo{}));
        anchor = makeBody(Shape::createBox({0.1f, 0.1f, 0.1f}), {}, MOTION_FIXED);
        ball = makeBody(Shape::createSphere(0.1f), ballAt, MOTION_DYNAMIC);
        ConstraintInfo info;
        info.kind = kind;
        info.bodyA = anchor;
        info.bodyB = ball;
        info.pivotA = {0, 0, 5}; // far from anywhere the bodies are
        info.pivotB = {0, 0, 5};
        info.axisA = info.axisB = {0, 1, 0};
        info.limits[0] = lowest;
        info.limits[1] = highest;
        joint.adopt(Constraint::create(info));
        world->addConstraint(joint.get());
    }
    ~Joint()
    {
        world->removeConstraint(joint.get());
        world->removeEntity(anchor);
        world->removeEntity(ball);
    }
    RigidBody* makeBody(Shape* shape, Vec3 at, std::int32_t motion)
    {
        RigidBodyInfo info;
        info.shape = shape;
        info.position = at;
        info.motionType = motion;
        RigidBody* body = RigidBody::create(info);
        shape->removeReference();
        world->addEntity(body);
        body->removeReference();
        return body;
    }
    void run(float seconds)
    {
        for (int i = 0, n = int(seconds / kStep + 0.5f); i < n; ++i)
            world->step(kStep);
    }

    Ref<World> world;
    RigidBody* anchor = nullptr;
    RigidBody* ball = nullptr;
    Ref<Constraint> joint;
};

// The ball hangs half a metre below the new pivot and stays there: the old pivots would have
// pulled it up five metres.
TEST(PhysicsConstraint, BallAndSocketAnchoredInWorldSpaceHoldsAtTheNewPivot)
{
    Joint rig(CONSTRAINT_BALL_AND_SOCKET, {0, 0, -1});
    const Vec3 pivot = {0, 0, -0.5f};
    ASSERT_TRUE(rig.joint->setInWorldSpace(rig.anchor->transform(), rig.ball->transform(), pivot, {}));
    EXPECT_EQ(rig.joint->info().pivotA, pivot);
    EXPECT_EQ(rig.joint->info().pivotB, (Vec3{0, 0, 0.5f}));
    rig.run(2.0f);
    EXPECT_NEAR(rig.ball->position().z, -1.0f, 0.02f);
    EXPECT_NEAR(rig.ball->position().x, 0.0f, 0.02f);
}

struct HingeCase {
    const char* name;
    Vec3 axis;
    bool swingsDown; // a horizontal axis lets the ball fall round it; a vertical one holds it up
};

const HingeCase kHingeCases[] = {
    {"WorldX", {1, 0, 0}, true},
    {"WorldZ", {0, 0, 1}, false},
};

class PhysicsHingeAnchor : public testing::TestWithParam<HingeCase> {};

// A ball held out sideways on a hinge: about a horizontal axis it swings down on a circle round
// the pivot in the plane across the axis; about a vertical one it cannot fall.
TEST_P(PhysicsHingeAnchor, TurnsAboutTheWorldAxisAtTheWorldPivot)
{
    Joint rig(CONSTRAINT_HINGE, {0, 1, 0});
    // The anchor stands turned: the axis is given in world space all the same.
    rig.anchor->setTransform({{0, 0, 0.7071068f, 0.7071068f}, {}});
    const Vec3 pivot = {0, 0.5f, 0};
    ASSERT_TRUE(
        rig.joint->setInWorldSpace(rig.anchor->transform(), rig.ball->transform(), pivot, GetParam().axis));
    rig.run(0.5f);
    const Vec3 at = rig.ball->position();
    EXPECT_NEAR(length(at - pivot), 0.5f, 0.02f);
    if (GetParam().swingsDown) {
        EXPECT_LT(at.z, -0.2f);
        EXPECT_NEAR(at.x, 0.0f, 0.02f);
    } else {
        EXPECT_NEAR(at.z, 0.0f, 0.02f);
    }
}

INSTANTIATE_TEST_SUITE_P(Axes, PhysicsHingeAnchor, testing::ValuesIn(kHingeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A hinge with limits keeps them, counted from where the bodies stood when it was anchored: the
// ball held out sideways falls only as far as the lower limit and rests there.
TEST(PhysicsConstraint, ALimitedHingeAnchoredInWorldSpaceStopsAtItsLimit)
{
    constexpr float kLimit = 0.3f;
    Joint rig(CONSTRAINT_HINGE, {0, 1, 0}, -kLimit, kLimit);
    const Vec3 pivot = {0, 0.5f, 0};
    ASSERT_TRUE(rig.joint->setInWorldSpace(rig.anchor->transform(), rig.ball->transform(), pivot, {1, 0, 0}));
    float lowest = 0;
    for (int i = 0; i < 60; ++i) {
        rig.run(kStep);
        lowest = std::min(lowest, rig.ball->position().z);
    }
    const Vec3 at = rig.ball->position();
    EXPECT_GT(lowest, -0.5f * std::sin(kLimit) - 0.05f);
    EXPECT_NEAR(at.z, -0.5f * std::sin(kLimit), 0.03f);
    EXPECT_NEAR(at.y, 0.5f + 0.5f * std::cos(kLimit), 0.03f);
    EXPECT_NEAR(at.x, 0.0f, 0.02f);
}

TEST(PhysicsConstraint, RagdollJointsAndZeroHingeAxesAreLeftAsTheyAre)
{
    Joint ragdoll(CONSTRAINT_RAGDOLL, {0, 0, -1});
    EXPECT_FALSE(ragdoll.joint->setInWorldSpace(ragdoll.anchor->transform(), ragdoll.ball->transform(),
                                                {0, 0, -0.5f}, {1, 0, 0}));
    EXPECT_EQ(ragdoll.joint->info().pivotA, (Vec3{0, 0, 5}));
    Joint hinge(CONSTRAINT_HINGE, {0, 0, -1});
    EXPECT_FALSE(hinge.joint->setInWorldSpace(hinge.anchor->transform(), hinge.ball->transform(),
                                              {0, 0, -0.5f}, {0, 0, 0}));
    EXPECT_EQ(hinge.joint->info().pivotB, (Vec3{0, 0, 5}));
}

} // namespace
