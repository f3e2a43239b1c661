#include "combat/ActorFlyerControl.h"

#include "body/CharacterKind.h"
#include "body/Critter.h"
#include "control/ControlFactory.h"
#include "core/Scheduler.h"
#include "physics/PhysicsFrame.h"
#include "tests/body/BodyFixtures.h"
#include "tests/physics/PhysicsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

using namespace bodytest;

namespace {

constexpr f32 kPi = 3.14159265f;
constexpr f32 kFrame = 1.0f / 30.0f;
constexpr int kIdle = 1;
constexpr int kWalk = 2;
constexpr int kRun = 3;

f32 radians(f32 degrees)
{
    return degrees * kPi / 180.0f;
}

Quat yawQuat(f32 degrees)
{
    const f32 half = 0.5f * radians(degrees);
    return {0.0f, 0.0f, std::sin(half), std::cos(half)};
}

Vec3 forwardOf(const Quat& q)
{
    Vec3 forward{};
    quatAxisY(forward, q);
    return forward;
}

// The angle in degrees between two orientations, the short way round (from the half-angle's sine,
// which keeps small angles exact in floats).
f32 degreesBetween(const Quat& a, const Quat& b)
{
    const Quat d = {a.w * b.x - a.x * b.w - a.y * b.z + a.z * b.y,
                    a.w * b.y - a.y * b.w - a.z * b.x + a.x * b.z,
                    a.w * b.z - a.z * b.w - a.x * b.y + a.y * b.x, 0.0f};
    const f32 sine = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    const f32 cosine = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    return 2.0f * std::atan2(sine, cosine) * 180.0f / kPi;
}

void expectNear(const Vec3& got, const Vec3& want, f32 tolerance)
{
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

// One clip of a second for the idle, walk and run ids.
struct Clips {
    Clips()
    {
        resbuild::AnimationDescription description;
        description.length = 1.0f;
        for (auto& block : blocks)
            block = std::make_unique<Block>(resbuild::writeAnimation(description));
    }
    static constexpr int kIds[3] = {kIdle, kWalk, kRun};
    std::unique_ptr<Block> blocks[3];
};

// A species with run speed 10 turning at 200 degrees a second, and a character on a physics frame
// of no world with the given control. After each update the character takes the orientation its
// frame was handed, as a physics step would place it.
struct Rig {
    explicit Rig(ZUvoBipedControl* made = new ActorFlyerControl) : body(resbuild::writeBody(fourBoneBody()))
    {
        ZUvoCritter::setControlMaker(createControl); // as the game's start-up does
        clock.secondsPerTick = kFrame;
        clock.tickRate = 30.0f;
        species.turnSpeed = 200.0f;
        species.walkSpeed = 2.5f;
        species.runSpeed = 10.0f;
        species.walkAnimSpeed = 1.0f;
        species.runAnimSpeed = 1.0f;
        species.body = &body.body();
        species.anims.resize(ZUvoSpecies::kAnimCount);
        for (int i = 0; i < 3; ++i)
            species.anims[Clips::kIds[i]].animation = &clips.blocks[i]->clip();
        AnimatedThingInit init;
        init.species = &species;
        init.scheduler = &clock;
        critter = std::make_unique<ZUvoCritter>(init);
        critter->create(0, &body.body(), -1, nullptr);
        frame = new PhysicsFrame(nullptr);
        critter->physicsFrame = frame;
        control = made;
        critter->control = control;
        control->attach(critter.get());
        control->stop();
    }

    void update(f32 dt = kFrame)
    {
        control->update(dt);
        critter->setOrientation(frame->orientation);
    }
    int anim() const { return critter->currentAnimIndex[0]; }

    Block body;
    Clips clips;
    Scheduler clock;
    ZUvoSpecies species;
    std::unique_ptr<ZUvoCritter> critter;
    PhysicsFrame* frame = nullptr;       // owned by the critter
    ZUvoBipedControl* control = nullptr; // owned by the critter
};

TEST(ActorFlyerControl, IsMadeByItsTypeNameAndAnswersTheStandardAnimations)
{
    registerActorFlyerControlType();
    std::unique_ptr<ZUvoCritterControl> made(createControl("ActorFlyerControl"));
    ASSERT_NE(made, nullptr);
    const fw::RTTI& record = made->getClassRecord();
    EXPECT_STREQ(record.name, "Control_Actor_Flyer");
    EXPECT_STREQ(record.baseName, "ZUvoBipedControl");
    EXPECT_EQ(fw::RTTI::findByName("Control_Actor_Flyer"), &record);
    ASSERT_NE(made->asBipedControl(), nullptr);
    auto* flyer = static_cast<ActorFlyerControl*>(made->asBipedControl());
    EXPECT_EQ(flyer->asFlyerControl(), flyer);

    struct Case {
        const char* name;
        int got;
        int want;
    };
    const Case cases[] = {
        {"idle", flyer->getIdleAnim(), 1},
        {"walk", flyer->getWalkAnim(), 2},
        {"run", flyer->getRunAnim(), 3},
        {"backward", flyer->getBackwardAnim(), 3},
        {"alternative walk", flyer->getAltWalkAnim(), 2},
        {"strafe positive", flyer->getStrafePositiveAnim(), 2},
        {"strafe negative", flyer->getStrafeNegativeAnim(), 2},
        {"take off", flyer->getTakeOffAnim(), 4},
        {"land", flyer->getLandAnim(), 5},
        {"drop", flyer->getDropAnim(), 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want) << c.name;
    EXPECT_TRUE(flyer->isIdleAnim(1));
    EXPECT_FALSE(flyer->isIdleAnim(18)); // the fighting control's idle slot is not the flier's
}

TEST(ActorFlyerControl, LooksAlongADirectionWithPitchAndNoRoll)
{
    const Vec3 directions[] = {
        {0.0f, 1.0f, 0.0f},  {-3.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 2.0f},
        {0.0f, 0.0f, -1.0f}, {1.0f, -1.0f, 1.0f}, {-2.0f, 1.0f, -0.5f},
    };
    for (const Vec3& dir : directions) {
        SCOPED_TRACE(testing::Message() << dir.x << " " << dir.y << " " << dir.z);
        const Quat q = ActorFlyerControl::lookAlong(dir);
        expectNear(forwardOf(q), dir * (1.0f / vec3Length(dir)), 1e-5f);
        Vec3 right{};
        quatAxisX(right, q);
        EXPECT_NEAR(right.z, 0.0f, 1e-5f); // no roll: the right axis stays level
    }
}

// Each update covers dt x turnRate x 0.003 of the remaining turn, capped at all of it.
TEST(ActorFlyerControl, TurnsAShareOfTheRemainingAngleSetByTheTurnRate)
{
    struct Case {
        const char* name;
        f32 turnRate;
        f32 dt;
        f32 remainingShare; // of the angle, after one update
    };
    const Case cases[] = {
        {"200 degrees a second", 200.0f, kFrame, 0.98f},
        {"100 degrees a second", 100.0f, kFrame, 0.99f},
        {"fast enough to face at once", 10000.0f, kFrame, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.species.turnSpeed = c.turnRate;
        rig.control->turnRate = c.turnRate;
        const Vec3 dir{-1.0f, 0.0f, 1.0f}; // left and up
        const Quat target = ActorFlyerControl::lookAlong(dir);
        const f32 start = degreesBetween(rig.critter->getOrientation(), target);
        rig.control->setMoveDirection(dir);
        rig.update(c.dt);
        EXPECT_NEAR(degreesBetween(rig.frame->orientation, target), start * c.remainingShare, 0.05f);
        EXPECT_TRUE(rig.control->isFacingReached());
    }
}

TEST(ActorFlyerControl, ARequestTurnsOnlyInTheUpdateThatFollowsIt)
{
    Rig rig;
    rig.control->setMoveDirection({-1.0f, 0.0f, 0.0f});
    EXPECT_FALSE(rig.control->isFacingReached());
    rig.update();
    EXPECT_TRUE(rig.control->isFacingReached()); // though it turned only a small part of the way
    const Quat afterFirst = rig.frame->orientation;
    EXPECT_GT(degreesBetween(afterFirst, kQuatIdentity), 1.0f);

    // Standing still with nothing requested: the frame is left alone.
    rig.frame->orientation = yawQuat(-30.0f);
    rig.frame->velocity = {1.0f, 2.0f, 3.0f};
    rig.control->update(kFrame);
    EXPECT_EQ(rig.frame->orientation.z, yawQuat(-30.0f).z);
    EXPECT_EQ(rig.frame->velocity.z, 3.0f);
}

TEST(ActorFlyerControl, AnUpwardDirectionPitchesTheFlierButNotABiped)
{
    Rig flyer;
    flyer.control->turnRate = 10000.0f;
    flyer.control->setMoveDirection({0.0f, 0.0f, 4.0f});
    flyer.update();
    expectNear(forwardOf(flyer.frame->orientation), {0.0f, 0.0f, 1.0f}, 1e-5f);

    Rig biped(new ZUvoBipedControl);
    biped.control->setMoveDirection({0.0f, 0.0f, 4.0f});
    biped.control->update(kFrame);
    expectNear(forwardOf(biped.critter->getOrientation()), {0.0f, 1.0f, 0.0f}, 1e-6f);
}

TEST(ActorFlyerControl, AShortDirectionNeedsNoTurn)
{
    for (const Vec3& dir : {Vec3{0.0f, 0.0f, 0.0f}, Vec3{0.05f, 0.05f, 0.05f}}) {
        Rig rig;
        rig.critter->setOrientation(yawQuat(45.0f));
        rig.frame->velocity = {1.0f, 1.0f, 1.0f};
        rig.control->setMoveDirection(dir);
        rig.update();
        EXPECT_TRUE(rig.control->isFacingReached());
        EXPECT_NEAR(degreesBetween(rig.frame->orientation, yawQuat(45.0f)), 0.0f, 1e-3f);
        expectNear(rig.frame->velocity, {0.0f, 0.0f, 0.0f}, 0.0f); // a handled request stops it
    }
}

// The frame is handed a velocity per second along the facing the flier had before this update's
// turn, vertical part included, replacing what the frame had.
TEST(ActorFlyerControl, FliesAlongItsFacingAtTheRunSpeedPerSecond)
{
    struct Case {
        const char* name;
        Quat facing;
        bool strafe;
        f32 rate;
        Vec3 perSecond;
        int anim;
    };
    const Quat climbing = ActorFlyerControl::lookAlong({0.0f, 1.0f, 1.0f});
    const f32 h = 10.0f * std::sqrt(0.5f);
    const Case cases[] = {
        {"forward", kQuatIdentity, false, 1.0f, {0.0f, 10.0f, 0.0f}, kRun},
        {"forward facing -X", yawQuat(90.0f), false, 0.5f, {-5.0f, 0.0f, 0.0f}, kRun},
        {"climbing", climbing, false, 1.0f, {0.0f, h, h}, kRun},
        {"backward, playing run", kQuatIdentity, false, -0.5f, {0.0f, -5.0f, 0.0f}, kRun},
        {"walking", kQuatIdentity, false, 0.1f, {0.0f, 1.0f, 0.0f}, kWalk},
        {"strafing right", kQuatIdentity, true, 0.5f, {5.0f, 0.0f, 0.0f}, kWalk},
        {"strafing left", kQuatIdentity, true, -0.5f, {-5.0f, 0.0f, 0.0f}, kWalk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.critter->setOrientation(c.facing);
        rig.frame->velocity = {0.0f, 0.0f, -3.0f};
        if (c.strafe)
            static_cast<ActorFlyerControl*>(rig.control)->strafe(c.rate);
        else
            rig.control->setMoveSpeed(c.rate, false);
        EXPECT_EQ(rig.anim(), c.anim);
        rig.control->setMoveDirection({1.0f, 0.0f, 0.0f}); // turns, but the motion keeps the old facing
        rig.update();
        expectNear(rig.frame->velocity, c.perSecond, 1e-4f);
        EXPECT_GT(degreesBetween(rig.frame->orientation, c.facing), 0.5f);
    }
}

// A paused frame (zero time) or a broken frame time turns and moves nothing.
TEST(ActorFlyerControl, NoTimePassingMovesAndTurnsNothing)
{
    for (const f32 dt : {0.0f, -kFrame, std::nanf(""), INFINITY}) {
        SCOPED_TRACE(dt);
        Rig rig;
        rig.critter->setOrientation(yawQuat(20.0f));
        rig.control->setMoveSpeed(1.0f, false);
        rig.control->setMoveDirection({-1.0f, 0.0f, 1.0f});
        rig.frame->velocity = {4.0f, 4.0f, 4.0f};
        rig.update(dt);
        expectNear(rig.frame->velocity, {0.0f, 0.0f, 0.0f}, 0.0f);
        EXPECT_NEAR(degreesBetween(rig.frame->orientation, yawQuat(20.0f)), 0.0f, 1e-4f);
    }
}

TEST(ActorFlyerControl, ATemporaryTurnRateLastsOneUpdate)
{
    Rig rig;
    rig.control->moveTowardWithTurnRate({-10.0f, 0.0f, 0.0f}, 50.0f);
    EXPECT_EQ(rig.control->turnRate, 50.0f);
    rig.update();
    EXPECT_EQ(rig.control->turnRate, 200.0f);
}

TEST(ActorFlyerControl, StopAndResetEndTheFlightAndWithoutAFrameNothingBreaks)
{
    Rig rig;
    auto* flyer = static_cast<ActorFlyerControl*>(rig.control);
    flyer->strafe(0.5f);
    flyer->stop();
    EXPECT_EQ(flyer->speed, 0.0f);
    EXPECT_FALSE(flyer->strafing);
    EXPECT_EQ(rig.anim(), kIdle);
    flyer->setMoveSpeed(1.0f, false);
    flyer->reset();
    EXPECT_EQ(flyer->speed, 0.0f);

    delete rig.critter->physicsFrame;
    rig.critter->physicsFrame = nullptr;
    flyer->setMoveSpeed(1.0f, false);
    flyer->setMoveDirection({0.0f, 0.0f, 1.0f});
    flyer->update(kFrame);
    EXPECT_TRUE(flyer->isFacingReached());
}

// A flier made from its species' control type, set up in a physics world with gravity off for its
// frame: the velocity it hands over is per second, so a second of flight covers the run speed
// however many frames the second is cut into, climbing as steeply as it faces.
TEST(ActorFlyerControl, FliesTheRunSpeedInASecondThroughThePhysicsWorld)
{
    registerActorFlyerControlType();
    struct Case {
        const char* name;
        int frames;
        Vec3 facing;
        Vec3 covered;
    };
    const f32 h = 10.0f * std::sqrt(0.5f);
    const Case cases[] = {
        {"level at 60 frames", 60, {0.0f, 1.0f, 0.0f}, {0.0f, 10.0f, 0.0f}},
        {"level at 20 frames", 20, {0.0f, 1.0f, 0.0f}, {0.0f, 10.0f, 0.0f}},
        {"climbing at 30 frames", 30, {0.0f, 1.0f, 1.0f}, {0.0f, h, h}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const f32 dt = 1.0f / f32(c.frames);
        PhysicsLevel level(PhysicsLevel::floorDesc());
        Rig rig;
        std::strcpy(rig.species.controlType, "ActorFlyerControl");
        rig.species.baseCollisionRadius = 0.5f;
        AnimatedThingInit init;
        init.species = &rig.species;
        init.scheduler = &rig.clock;
        init.position = {0.0f, 0.0f, 3.0f};
        Critter flier(init);
        flier.setup(init);
        ASSERT_NE(flier.physicsFrame, nullptr);
        ASSERT_NE(flier.control, nullptr);
        ASSERT_STREQ(flier.control->getClassRecord().name, "Control_Actor_Flyer");
        auto* control = static_cast<ActorFlyerControl*>(flier.control->asBipedControl());
        PhysicsFrame& frame = *flier.physicsFrame;
        frame.gravityOff = true;
        frame.orientation = ActorFlyerControl::lookAlong(c.facing);
        level.world->runSyncStep(dt);
        level.world->runSimulationStep(dt);
        flier.setOrientation(frame.orientation);
        control->setMoveSpeed(1.0f, false);
        const Vec3 start = frame.position;
        for (int i = 0; i < c.frames; ++i) {
            control->update(dt);
            level.world->runSyncStep(dt);
            level.world->runSimulationStep(dt);
        }
        expectNear(frame.position - start, c.covered, 0.05f);
    }
}

} // namespace
