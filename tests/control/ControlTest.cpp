/*
 * Checks how a biped control turns speed, facing and strafe requests into gait animations and
 * per-frame motion, and how the control factory finds controls by name. A Rig holds a critter with
 * a GaitControl and a RecordingFrame: a request changes the control's state and its clip, and a
 * later update hands a displacement and an orientation to the frame. The recording frame places
 * the critter at once, so the next update starts from the new facing. PhysicsRig uses a stepped
 * physics world instead, to check distance and falling over many frames.
 */
#include "body/CharacterKind.h"
#include "body/Critter.h"
#include "control/ControlFactory.h"
#include "control/ZUvoBipedControl.h"
#include "core/Scheduler.h"
#include "physics/NavPhysicsFrame.h"
#include "physics/PhysicsFrame.h"
#include "tests/body/BodyFixtures.h"
#include "tests/physics/PhysicsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

using namespace bodytest;

namespace {

constexpr f32 kPi = 3.14159265f;
// At the rig's 180 degrees a second one such frame turns 6 degrees, the step the turning tests
// count in.
constexpr f32 kFrame = 1.0f / 30.0f;

// Standard animation ids the test control answers.
constexpr int kIdle = 1;
// These ids also index species.anims, where Rig stores a clip for each id listed in Clips::kIds.
constexpr int kWalk = 2;
constexpr int kRun = 3;
constexpr int kStrafeLeft = 7;
constexpr int kStrafeRight = 8;
constexpr int kBackward = 66;
constexpr int kReset = 62;

f32 radians(f32 degrees)
{
    return degrees * kPi / 180.0f;
}

Quat yawQuat(f32 degrees)
{
    // A turn about Z is held as the sine and cosine of half its angle.
    const f32 half = 0.5f * radians(degrees);
    return {0.0f, 0.0f, std::sin(half), std::cos(half)};
}

// A horizontal direction of the given yaw (0 faces +Y, positive turns left).
Vec3 yawDirection(f32 degrees, f32 length = 1.0f)
{
    // Left of +Y is -X, hence the minus: yaw 90 gives (-1, 0, 0) and yaw -90 gives (1, 0, 0).
    return {-length * std::sin(radians(degrees)), length * std::cos(radians(degrees)), 0.0f};
}

// The yaw of a quaternion's forward axis, in degrees in (-180, 180].
f32 yawOf(const Quat& q)
{
    Vec3 forward{};
    quatAxisY(forward, q);
    // The inverse of yawDirection: a forward axis of (-1, 0) gives atan2(1, 0), which is 90
    // degrees. The height is left out, so a tilted quaternion gives the yaw of its forward axis
    // seen from above.
    return std::atan2(-forward.x, forward.y) * 180.0f / kPi;
}

// Brings the difference of two yaws back to the short way round: from 175 to -179 the plain
// difference is -354, which becomes 6.
f32 wrapDegrees(f32 a)
{
    while (a > 180.0f)
        a -= 360.0f;
    while (a <= -180.0f)
        a += 360.0f;
    return a;
}

// A frame that keeps what the control hands it and places its owner as a physics step would:
// turned to the handed orientation and moved by the handed displacement. The request reaches the
// frame's own operation too, so its velocity shows what the request kept.
class RecordingFrame : public PhysicsFrame {
public:
    // The owner is held by reference and must outlive the frame; in Rig the critter that owns the
    // frame is also this owner.
    explicit RecordingFrame(AnimatedThing& owner) : PhysicsFrame(nullptr), owner(owner) {}
    void moveBy(const Vec3& displacement, const Quat& rotation) override
    {
        record(displacement, rotation);
        PhysicsFrame::moveBy(displacement, rotation);
    }
    void moveBy2D(f32 dx, f32 dy, const Quat& rotation) override
    {
        record({dx, dy, 0.0f}, rotation);
        PhysicsFrame::moveBy2D(dx, dy, rotation);
    }
    void record(const Vec3& displacement, const Quat& rotation)
    {
        handed = displacement;
        handedRotation = rotation;
        ++handOvers;
        // Without this the critter would keep its old yaw, and the next update would begin the
        // same turn again.
        owner.setOrientation(rotation);
        owner.translate(displacement);
    }

    AnimatedThing& owner;
    Vec3 handed{0.0f, 0.0f, 0.0f};
    Quat handedRotation = kQuatIdentity;
    int handOvers = 0;
};

// A biped control with the gaits a real character has.
class GaitControl : public ZUvoBipedControl {
public:
    // The tests recognise a gait by these ids in currentAnimIndex, so two gaits sharing an id
    // could not be told apart.
    bool isIdleAnim(int id) const override { return id == kIdle; }
    bool isResetAnim(int id) const override { return id == kReset; }
    int getIdleAnim() const override { return kIdle; }
    int getResetAnim() const override { return kReset; }
    int getWalkAnim() const override { return kWalk; }
    int getRunAnim() const override { return kRun; }
    int getBackwardAnim() const override { return kBackward; }
    int getStrafePositiveAnim() const override { return kStrafeRight; }
    int getStrafeNegativeAnim() const override { return kStrafeLeft; }
    int getFidgetAnim() const override { return kBackward; } // a clip no other request plays first here
};

// One clip of a second for every id the control plays.
struct Clips {
    Clips()
    {
        resbuild::AnimationDescription description;
        // With a length of one second, normalised time and seconds are the same number.
        description.length = 1.0f;
        for (int i = 0; i < kCount; ++i)
            blocks[i] = std::make_unique<Block>(resbuild::writeAnimation(description));
    }
    // Must equal the number of ids listed below. A larger count would fill the list up with id 0,
    // and a smaller one does not compile.
    static constexpr int kCount = 7;
    static constexpr int kIds[kCount] = {kIdle, kWalk, kRun, kStrafeLeft, kStrafeRight, kBackward, kReset};
    std::unique_ptr<Block> blocks[kCount];
};

// A species with walk speed 2.5 and run speed 10 (walking below a quarter of the run speed),
// turning at 180 degrees a second.
struct Rig {
    Rig() : body(resbuild::writeBody(fourBoneBody()))
    {
        // This is a setting of the critter class, not of one critter. The walker in PhysicsRig
        // relies on it to get a control from the type name in its species.
        ZUvoCritter::setControlMaker(createControl); // as the game's start-up does
        clock.secondsPerTick = kFrame;
        clock.tickRate = 30.0f;
        species.turnSpeed = 180.0f;
        species.walkSpeed = 2.5f;
        species.runSpeed = 10.0f;
        species.walkAnimSpeed = 1.2f;
        species.runAnimSpeed = 0.8f;
        species.body = &body.body();
        // The list needs its full size before clips are stored by id, since the ids have gaps and
        // go up to 66.
        species.anims.resize(ZUvoSpecies::kAnimCount);
        for (int i = 0; i < Clips::kCount; ++i)
            species.anims[Clips::kIds[i]].animation = &clips.blocks[i]->clip();
        AnimatedThingInit init;
        init.species = &species;
        init.scheduler = &clock;
        critter = std::make_unique<ZUvoCritter>(init);
        critter->create(0, &body.body(), -1, nullptr);
        frame = new RecordingFrame(*critter);
        critter->physicsFrame = frame;
        control = new GaitControl;
        critter->control = control;
        control->attach(critter.get());
        // Leaves the rig standing: speed 0, the idle clip playing and no turn to make.
        control->stop();
    }

    f32 yaw() const { return yawOf(critter->getOrientation()); }
    int anim() const { return critter->currentAnimIndex[0]; }
    f32 playback() const { return critter->primaryInstance()->currentEntryOf(0).speed; }
    void update(int frames = 1)
    {
        // Runs the control alone. No physics world is stepped; the recording frame does the
        // moving.
        for (int i = 0; i < frames; ++i)
            control->update(kFrame);
    }

    // The critter uses the species, and the species points at the body and the clips, so those are
    // declared first and destroyed last.
    Block body;
    Clips clips;
    Scheduler clock;
    ZUvoSpecies species;
    std::unique_ptr<ZUvoCritter> critter;
    RecordingFrame* frame = nullptr; // owned by the critter
    GaitControl* control = nullptr;  // owned by the critter
};

TEST(BipedControl, StartsFacingForwardStandingAtTheSpeciesTurnRate)
{
    Rig rig;
    EXPECT_EQ(rig.control->turnRate, 180.0f);
    EXPECT_EQ(rig.control->speed, 0.0f);
    EXPECT_TRUE(rig.control->isFacingReached());
    EXPECT_EQ(rig.anim(), kIdle);
    rig.update();
    EXPECT_EQ(rig.frame->handOvers, 0); // standing still with nothing to turn: the frame is left alone
}

TEST(BipedControl, TurnsAtTheTurnRateTheShortWayRound)
{
    struct Case {
        const char* name;
        f32 startYaw;
        f32 targetYaw;
        int updates;  // until the facing is reached
        f32 lastStep; // degrees turned by the last update; the others turn 6
        f32 firstYaw; // after the first update
    };
    // A turn of 170 degrees is 28 full steps of 6 (168 degrees) and a last one of 2, so 29
    // updates. From 175 the first step reaches 181, read as -179, and 4 degrees remain for the
    // second.
    const Case cases[] = {
        {"170 degrees left", 0.0f, 170.0f, 29, 2.0f, 6.0f},
        {"170 degrees right", 0.0f, -170.0f, 29, -2.0f, -6.0f},
        // 10 degrees left of 175 lies past 180: the turn goes through it, not back through 0.
        {"across the back", 175.0f, 185.0f, 2, 4.0f, -179.0f},
        {"across the back the other way", -175.0f, -185.0f, 2, -4.0f, 179.0f},
        {"within one step", 30.0f, 27.0f, 1, -3.0f, 27.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.critter->setOrientation(yawQuat(c.startYaw));
        // The direction's length, 3 here, has no bearing on the size of the turn.
        rig.control->setMoveDirection(yawDirection(c.targetYaw, 3.0f));
        EXPECT_FALSE(rig.control->isFacingReached());
        f32 before = rig.yaw();
        for (int i = 1; i <= c.updates; ++i) {
            rig.update();
            // Wrapped, because the plain difference for the step across 180 would read as -354
            // instead of 6.
            const f32 step = wrapDegrees(rig.yaw() - before);
            before = rig.yaw();
            if (i == 1) {
                EXPECT_NEAR(rig.yaw(), c.firstYaw, 1e-3f);
            }
            if (i < c.updates) {
                EXPECT_NEAR(std::fabs(step), 6.0f, 1e-3f) << "update " << i;
                EXPECT_FALSE(rig.control->isFacingReached()) << "update " << i;
            } else {
                EXPECT_NEAR(step, c.lastStep, 1e-3f);
                EXPECT_TRUE(rig.control->isFacingReached());
            }
        }
        EXPECT_NEAR(wrapDegrees(rig.yaw() - c.targetYaw), 0.0f, 1e-3f);
        EXPECT_EQ(rig.frame->handOvers, c.updates); // every turning update, with no motion
        EXPECT_EQ(rig.frame->handed.x, 0.0f);
        EXPECT_EQ(rig.frame->handed.y, 0.0f);
    }
}

TEST(BipedControl, ATurnDropsPitchAndRoll)
{
    Rig rig;
    Quat tilted{};
    quatMultiply(tilted, Quat{std::sin(0.2f), 0.0f, 0.0f, std::cos(0.2f)}, yawQuat(40.0f));
    rig.critter->setOrientation(tilted);
    // Measured instead of taken as 40, since a tilt can shift the yaw of the forward axis seen
    // from above.
    const f32 startYaw = rig.yaw();
    // One degree is less than a step of 6, so a single update ends the turn, and the orientation
    // it hands over is a pure yaw.
    rig.control->setMoveDirection(yawDirection(startYaw + 1.0f));
    rig.update();
    const Quat q = rig.critter->getOrientation();
    EXPECT_NEAR(q.x, 0.0f, 1e-6f);
    EXPECT_NEAR(q.y, 0.0f, 1e-6f);
    EXPECT_NEAR(rig.yaw(), startYaw + 1.0f, 1e-3f);
}

TEST(BipedControl, AShortDirectionIsReachedAtOnceWithoutTurning)
{
    // The horizontal lengths are 0, 0.071 and 0.099. The height of 3 in the second does not count
    // toward a direction long enough to turn to.
    const Vec3 directions[] = {{0.0f, 0.0f, 0.0f}, {-0.05f, 0.05f, 3.0f}, {0.07f, -0.07f, 0.0f}};
    for (const Vec3& d : directions) {
        SCOPED_TRACE(d.x);
        Rig rig;
        rig.critter->setOrientation(yawQuat(20.0f));
        rig.control->setMoveDirection(d);
        EXPECT_FALSE(rig.control->isFacingReached());
        rig.update();
        EXPECT_TRUE(rig.control->isFacingReached());
        EXPECT_NEAR(rig.yaw(), 20.0f, 1e-4f);
        // setMoveDirection keeps the height it is given, as the next test shows, so it is the
        // update that clears the 3 of the second direction.
        EXPECT_EQ(rig.control->moveDirection.z, 0.0f);
    }
}

TEST(BipedControl, FacingRequestsSetTheDirectionUnlessLocked)
{
    Rig rig;
    rig.critter->setOrigin({1.0f, 2.0f, 0.0f}, kQuatIdentity);
    const Vec3 at = rig.critter->getPosition();
    struct Case {
        const char* name;
        void (*request)(GaitControl&, const Vec3& at);
        Vec3 direction;
    };
    // The two yaw requests become a direction of length 500 along the facing: 90 degrees gives
    // (-500, 0, 0) and half a turn gives (0, -500, 0). The two point requests keep the plain
    // difference to the character's position, height included and not scaled.
    const Case cases[] = {
        {"faceYaw", [](GaitControl& c, const Vec3&) { c.faceYaw(kPi / 2); }, {-500.0f, 0.0f, 0.0f}},
        {"faceOrientation",
         [](GaitControl& c, const Vec3&) { c.faceOrientation(yawQuat(180.0f)); },
         {0.0f, -500.0f, 0.0f}},
        {"moveToward",
         [](GaitControl& c, const Vec3& p) {
             c.moveToward(p + Vec3{3.0f, 0.0f, 1.0f});
         },
         {3.0f, 0.0f, 1.0f}},
        {"moveAwayFrom",
         [](GaitControl& c, const Vec3& p) {
             c.moveAwayFrom(p + Vec3{3.0f, 0.0f, 1.0f});
         },
         {-3.0f, 0.0f, -1.0f}},
        {"setMoveDirection",
         [](GaitControl& c, const Vec3&) {
             c.setMoveDirection({1.0f, 2.0f, 3.0f});
         },
         {1.0f, 2.0f, 3.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One rig serves all the cases, so each starts from a reached facing and a known
        // direction; otherwise the result of the case before could pass for this one's.
        rig.control->markFacingReached();
        rig.control->moveDirection = {0.0f, 1.0f, 0.0f};
        // While locked, the request must leave both the direction and the reached flag alone; the
        // same request made unlocked then changes both.
        rig.control->directionLocked = true;
        c.request(*rig.control, at);
        EXPECT_TRUE(rig.control->isFacingReached());
        EXPECT_EQ(rig.control->moveDirection.y, 1.0f);
        rig.control->directionLocked = false;
        c.request(*rig.control, at);
        EXPECT_FALSE(rig.control->isFacingReached());
        EXPECT_NEAR(rig.control->moveDirection.x, c.direction.x, 1e-3f);
        EXPECT_NEAR(rig.control->moveDirection.y, c.direction.y, 1e-3f);
        EXPECT_NEAR(rig.control->moveDirection.z, c.direction.z, 1e-3f);
    }
}

TEST(BipedControl, TheXYDirectionTakesTheHeightOfTheBoundsCentre)
{
    Rig rig;
    Vec3 centre{};
    rig.critter->getCenter(centre);
    // The 99 must vanish: the caller's height is replaced, while x and y are taken as they are.
    rig.control->setMoveDirectionXY({4.0f, 5.0f, 99.0f});
    EXPECT_EQ(rig.control->moveDirection.x, 4.0f);
    EXPECT_EQ(rig.control->moveDirection.y, 5.0f);
    EXPECT_EQ(rig.control->moveDirection.z, centre.z);
    // Without a character the height is 0.
    ZUvoBipedControl loose;
    loose.setMoveDirectionXY({4.0f, 5.0f, 99.0f});
    EXPECT_EQ(loose.moveDirection.z, 0.0f);
    EXPECT_FALSE(loose.isFacingReached());
}

TEST(BipedControl, SpeedRequestsPickTheGaitAndItsPlaybackSpeed)
{
    struct Step {
        f32 fraction;
        bool smooth;
        f32 speed;
        int anim;
        f32 playback; // negative: not checked
    };
    struct Case {
        const char* name;
        f32 startSpeed; // set without smoothing first (0: standing)
        std::vector<Step> steps;
    };
    // Speed is a fraction of the run speed, with the walk below 2.5 / 10 = 0.25. Walk playback is
    // scaled to approach 1.2 at that fraction, so 0.15 gives 1.2 / 0.25 * 0.15 = 0.72. Run
    // playback is 0.8 times the speed, so 0.3 gives 0.24. Smoothing moves at most 0.15 up or 0.2
    // down a call and does not pass the target: 0.45 toward 0.5 gives 0.5, and 0.1 toward -1 gives
    // -0.1.
    const Case cases[] = {
        {"full stick at once runs at the run playback speed", 0.0f, {{1.0f, false, 1.0f, kRun, 0.8f}}},
        {"a smooth start rises 0.15 a call and runs from the walk fraction",
         0.0f,
         {{1.0f, true, 0.15f, kWalk, 1.2f / 0.25f * 0.15f},
          {1.0f, true, 0.3f, kRun, 0.8f * 0.3f},
          {1.0f, true, 0.45f, kRun, 0.8f * 0.45f},
          {0.5f, true, 0.5f, kRun, 0.8f * 0.5f}}},
        {"a smooth stop falls 0.2 a call and stops only at 0",
         1.0f,
         {{0.0f, true, 0.8f, kRun, 0.8f * 0.8f},
          {0.0f, true, 0.6f, kRun, -1.0f},
          {0.0f, true, 0.4f, kRun, -1.0f},
          {0.0f, true, 0.2f, kWalk, 1.2f / 0.25f * 0.2f},
          {0.0f, true, 0.0f, kIdle, -1.0f}}},
        {"a smooth step down goes no lower than asked", 1.0f, {{0.9f, true, 0.9f, kRun, 0.8f * 0.9f}}},
        // The control sets no playback speed for it: the clip starts at its own.
        {"a negative speed walks backward", 0.2f, {{-0.5f, false, -0.5f, kBackward, 1.0f}}},
        {"a smooth request toward a negative speed", 0.1f, {{-1.0f, true, -0.1f, kBackward, -1.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        if (c.startSpeed != 0.0f)
            rig.control->setMoveSpeed(c.startSpeed, false);
        int step = 0;
        // Each smooth step starts from the speed the one before it left, so the order within a
        // case matters.
        for (const Step& s : c.steps) {
            SCOPED_TRACE(step++);
            rig.control->setMoveSpeed(s.fraction, s.smooth);
            EXPECT_NEAR(rig.control->speed, s.speed, 1e-5f);
            EXPECT_EQ(rig.anim(), s.anim);
            if (s.playback >= 0.0f) {
                EXPECT_NEAR(rig.playback(), s.playback, 1e-5f);
            }
        }
    }
}

TEST(BipedControl, SwitchingBetweenWalkAndRunKeepsTheGaitPhase)
{
    struct Case {
        const char* name;
        f32 from;
        f32 to;
        f32 phase; // expected normalised time after the switch
    };
    const Case cases[] = {
        {"run to walk", 1.0f, 0.2f, 0.3f},
        {"walk to run", 0.2f, 1.0f, 0.3f},
        {"idle to walk starts afresh", 0.0f, 0.2f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.control->setMoveSpeed(c.from, false);
        // Set after the first request has started its clip. The 0.3 must come through a switch
        // between walk and run, and must be lost when the walk starts from idle.
        rig.critter->setNormalizedTime(0, 0, 0.3f);
        rig.control->setMoveSpeed(c.to, false);
        EXPECT_NEAR(rig.critter->getNormalizedTime(0, 0), c.phase, 1e-5f);
    }
}

TEST(BipedControl, MovesAlongItsFacingAtTheRunSpeedPerSecond)
{
    struct Case {
        const char* name;
        f32 yaw;
        bool strafe;
        f32 rate;
        Vec3 perSecond;
        int anim;
    };
    // The rate scales the run speed of 10, and its sign picks the way along the axis. Facing -X,
    // the character's right is +Y, so strafing at -0.5 moves it by -5 a second along Y.
    const Case cases[] = {
        {"forward", 0.0f, false, 1.0f, {0.0f, 10.0f, 0.0f}, kRun},
        {"forward facing -X", 90.0f, false, 0.5f, {-5.0f, 0.0f, 0.0f}, kRun},
        {"backward", 0.0f, false, -0.5f, {0.0f, -5.0f, 0.0f}, kBackward},
        {"strafing right", 0.0f, true, 0.5f, {5.0f, 0.0f, 0.0f}, kStrafeRight},
        {"strafing left facing -X", 90.0f, true, -0.5f, {0.0f, -5.0f, 0.0f}, kStrafeLeft},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.critter->setOrientation(yawQuat(c.yaw));
        if (c.strafe)
            rig.control->strafe(c.rate);
        else
            rig.control->setMoveSpeed(c.rate, false);
        // The clip changes with the request itself, before an update has run.
        EXPECT_EQ(rig.anim(), c.anim);
        EXPECT_EQ(rig.control->strafing, c.strafe);
        rig.update();
        EXPECT_EQ(rig.frame->handOvers, 1);
        // One update carries one frame's share of the motion: 10 a second gives 0.333.
        EXPECT_NEAR(rig.frame->handed.x, c.perSecond.x * kFrame, 1e-5f);
        EXPECT_NEAR(rig.frame->handed.y, c.perSecond.y * kFrame, 1e-5f);
        EXPECT_NEAR(rig.frame->handed.z, 0.0f, 1e-6f);
    }
}

// The frame's vertical speed is its fall, built up by gravity step after step; the control's
// horizontal motion, running or turning, leaves it to the frame.
TEST(BipedControl, AFallingCharacterKeepsItsFallSpeed)
{
    Rig rig;
    rig.frame->velocity.z = -3.0f;
    rig.control->setMoveSpeed(1.0f, false);
    rig.control->setMoveDirection(yawDirection(90.0f));
    rig.update();
    EXPECT_EQ(rig.frame->handOvers, 1);
    EXPECT_EQ(rig.frame->velocity.z, -3.0f) << "running and turning";
    // At speed 0 the turn alone still causes a hand-over, with no horizontal motion in it. That
    // path must keep the vertical speed as well.
    rig.control->setMoveSpeed(0.0f, false);
    rig.control->setMoveDirection(yawDirection(-90.0f));
    rig.update();
    EXPECT_EQ(rig.frame->handOvers, 2);
    EXPECT_EQ(rig.frame->velocity.z, -3.0f) << "turning on the spot";
}

// A request holding an infinite or NaN number changes nothing, and the frame is handed only finite
// motions and turns.
TEST(BipedControl, NonFiniteRequestsAreIgnored)
{
    const f32 kNan = std::nanf("");
    struct Case {
        const char* name;
        void (*request)(ZUvoBipedControl& control, f32 bad);
    };
    const Case cases[] = {
        {"setMoveSpeed", [](ZUvoBipedControl& c, f32 bad) { c.setMoveSpeed(bad, false); }},
        {"setMoveSpeed smooth", [](ZUvoBipedControl& c, f32 bad) { c.setMoveSpeed(bad, true); }},
        {"setSpeedNow", [](ZUvoBipedControl& c, f32 bad) { c.setSpeedNow(bad, false); }},
        {"strafe", [](ZUvoBipedControl& c, f32 bad) { c.strafe(bad); }},
        {"setMoveDirection",
         [](ZUvoBipedControl& c, f32 bad) {
             c.setMoveDirection({bad, 1, 0});
         }},
        {"setMoveDirectionXY",
         [](ZUvoBipedControl& c, f32 bad) {
             c.setMoveDirectionXY({1, bad, 0});
         }},
        {"faceYaw", [](ZUvoBipedControl& c, f32 bad) { c.faceYaw(bad); }},
        {"faceOrientation",
         [](ZUvoBipedControl& c, f32 bad) {
             c.faceOrientation({0, 0, bad, 1});
         }},
        {"moveToward",
         [](ZUvoBipedControl& c, f32 bad) {
             c.moveToward({bad, bad, 0});
         }},
        {"moveAwayFrom",
         [](ZUvoBipedControl& c, f32 bad) {
             c.moveAwayFrom({0, bad, 0});
         }},
    };
    for (const Case& c : cases)
        for (const f32 bad : {INFINITY, -INFINITY, kNan}) {
            SCOPED_TRACE(testing::Message() << c.name << " with " << bad);
            Rig rig;
            // Starting at half speed makes an accepted bad request show: the speed must stay 0.5,
            // and the next update must still hand over 5 / 30 = 0.167 along Y.
            rig.control->setMoveSpeed(0.5f, false);
            c.request(*rig.control, bad);
            EXPECT_EQ(rig.control->speed, 0.5f);
            EXPECT_FALSE(rig.control->strafing);
            EXPECT_TRUE(rig.control->isFacingReached());
            EXPECT_TRUE(vec3IsFinite(rig.control->moveDirection));
            rig.update();
            EXPECT_EQ(rig.frame->handOvers, 1);
            EXPECT_NEAR(rig.frame->handed.y, 5.0f * kFrame, 1e-5f);
            EXPECT_TRUE(quatIsFinite(rig.frame->handedRotation));
        }
    // A NaN turn rate keeps the rate there was; the point is still taken.
    Rig rig;
    // Only the rate is turned down here. The turn toward the point starts at the old 180 degrees a
    // second, so the first update turns 6 degrees.
    rig.control->moveTowardWithTurnRate(yawDirection(90.0f, 10.0f), kNan);
    EXPECT_EQ(rig.control->turnRate, 180.0f);
    EXPECT_FALSE(rig.control->isFacingReached());
    rig.update();
    EXPECT_NEAR(yawOf(rig.frame->handedRotation), 6.0f, 1e-3f);
}

TEST(BipedControl, MotionFollowsTheFacingBeforeThisFramesTurn)
{
    Rig rig;
    rig.control->setMoveSpeed(1.0f, false);
    rig.control->setMoveDirection(yawDirection(90.0f));
    // The displacement comes from the facing the update finds, not the one it turns to: the whole
    // 0.333 goes along +Y although the handed orientation is already at 6 degrees. Using the new
    // facing would give x about -0.035.
    rig.update();
    EXPECT_NEAR(rig.frame->handed.x, 0.0f, 1e-6f);
    EXPECT_NEAR(rig.frame->handed.y, 10.0f * kFrame, 1e-5f);
    EXPECT_NEAR(yawOf(rig.frame->handedRotation), 6.0f, 1e-3f);
}

TEST(BipedControl, StrafeAndStopAndReset)
{
    Rig rig;
    rig.control->strafe(0.5f);
    EXPECT_TRUE(rig.control->strafing);
    // A strafe rate of 0 acts as a stop: the idle clip plays, strafing ends, and the next update
    // hands nothing over.
    rig.control->strafe(0.0f);
    EXPECT_EQ(rig.anim(), kIdle);
    EXPECT_FALSE(rig.control->strafing);
    EXPECT_EQ(rig.control->speed, 0.0f);
    rig.update();
    EXPECT_EQ(rig.frame->handOvers, 0);

    // A speed request ends strafing; reset stops and plays the reset animation afresh.
    rig.control->strafe(-0.5f);
    rig.control->setMoveSpeed(0.5f, false);
    EXPECT_FALSE(rig.control->strafing);
    rig.control->strafe(0.5f);
    rig.control->reset();
    EXPECT_FALSE(rig.control->strafing);
    EXPECT_EQ(rig.control->speed, 0.0f);
    EXPECT_EQ(rig.anim(), kReset);
}

TEST(BipedControl, AFidgetDropsThePendingMoveAndPlaysTheFidget)
{
    Rig rig;
    // Leaves a turn to finish and, with the strafe after it, a sideways speed, so that startFidget
    // has both to drop.
    rig.control->moveToward({10.0f, 0.0f, 0.0f});
    rig.control->strafe(0.5f);
    ASSERT_FALSE(rig.control->facingReached);
    rig.control->startFidget();
    EXPECT_TRUE(rig.control->facingReached) << "no turn left to make";
    EXPECT_EQ(rig.control->speed, 0.0f);
    EXPECT_FALSE(rig.control->strafing);
    // The test control's getFidgetAnim answers with the backward id, and neither the turn nor the
    // strafe to the right would have started that clip.
    EXPECT_EQ(rig.anim(), kBackward);
    EXPECT_FALSE(rig.control->isFidgetAnimation(kBackward)) << "no control names a fidget";
    rig.update();
    EXPECT_EQ(rig.frame->handOvers, 0) << "nothing to move";
}

TEST(BipedControl, ATemporaryTurnRateIsClampedAndLastsUntilTheFacingIsReached)
{
    struct Case {
        f32 asked;
        f32 held;
        int updates; // to turn 30 degrees; 0: never
    };
    // The rate is held between 0 and the species' 180. Asking for 1000 gives 180 and takes 30 / 6
    // = 5 updates, 90 takes 30 / 3 = 10, and -5 becomes 0, which does not turn at all.
    const Case cases[] = {
        {1000.0f, 180.0f, 5}, // 6 degrees an update
        {90.0f, 90.0f, 10},   // 3 degrees an update
        {-5.0f, 0.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        Rig rig;
        rig.control->moveTowardWithTurnRate(yawDirection(30.0f, 5.0f), c.asked);
        EXPECT_EQ(rig.control->turnRate, c.held);
        // At rate 0 there is no last update to wait for, so 20 are run to see that the yaw stays
        // put.
        const int frames = c.updates ? c.updates : 20;
        for (int i = 1; i <= frames; ++i) {
            rig.update();
            const bool done = c.updates && i == c.updates;
            EXPECT_EQ(rig.control->isFacingReached(), done) << i;
            // The species' rate comes back in the very update that reaches the facing. At rate 0
            // the facing is not reached, so the 0 stays.
            EXPECT_EQ(rig.control->turnRate, done ? 180.0f : c.held) << i;
        }
        EXPECT_NEAR(rig.yaw(), c.updates ? 30.0f : 0.0f, 1e-3f);
    }
}

TEST(BipedControl, TheTurnRateIsSetEvenWhileTheDirectionIsLocked)
{
    Rig rig;
    rig.control->directionLocked = true;
    // The lock covers the direction alone: the rate of 45 is taken although the point is thrown
    // away.
    rig.control->moveTowardWithTurnRate({5.0f, 0.0f, 0.0f}, 45.0f);
    EXPECT_EQ(rig.control->turnRate, 45.0f);
    EXPECT_TRUE(rig.control->isFacingReached());
    EXPECT_EQ(rig.control->moveDirection.x, 0.0f);
}

TEST(BipedControl, DisabledRequestsAreLostNotQueued)
{
    Rig rig;
    rig.control->setMoveSpeed(1.0f, false);
    rig.update();
    ASSERT_EQ(rig.frame->handOvers, 1);
    // Disabling stops the character at once, and the full speed it had is not kept for later.
    EXPECT_TRUE(rig.control->disable());
    EXPECT_EQ(rig.control->speed, 0.0f);
    // The control is disabled, so these four requests change nothing, and the update after them
    // finds speed 0 and no turn to make.
    rig.control->setMoveSpeed(1.0f, false);
    rig.control->strafe(1.0f);
    rig.control->setMoveDirection(yawDirection(90.0f));
    rig.control->faceYaw(1.0f);
    rig.update();
    EXPECT_EQ(rig.frame->handOvers, 1); // stopped: nothing handed over
    EXPECT_EQ(rig.control->speed, 0.0f);
    EXPECT_FALSE(rig.control->strafing);
    EXPECT_TRUE(rig.control->isFacingReached());

    // Enabling brings nothing back: the next update leaves the frame alone, and motion starts
    // again only with the new speed request below.
    rig.control->enable();
    rig.update();
    EXPECT_EQ(rig.frame->handOvers, 1);
    rig.control->setMoveSpeed(0.5f, false);
    rig.update();
    EXPECT_EQ(rig.frame->handOvers, 2);
    EXPECT_NEAR(rig.frame->handed.y, 5.0f * kFrame, 1e-5f);
}

TEST(BipedControl, ASpeedRequestNowIgnoresTheSmoothFlagAndHaltStops)
{
    Rig rig;
    // A smooth request from standing would give 0.15 on its first call; here the flag is passed
    // over and the speed is 1 at once.
    rig.control->setSpeedNow(1.0f, true);
    EXPECT_EQ(rig.control->speed, 1.0f);
    rig.control->halt();
    EXPECT_EQ(rig.control->speed, 0.0f);
    EXPECT_EQ(rig.anim(), kIdle);
}

TEST(BipedControl, AWarpPlacesThePhysicsFrameAndWithoutOneNothingMoves)
{
    Rig rig;
    const Vec3 to{3.0f, 4.0f, 5.0f};
    // The warp sets the frame's own place and does not move the critter, whose x is still 0 at the
    // end of the test.
    rig.control->warpTo(to, yawQuat(90.0f), nullptr);
    EXPECT_EQ(rig.frame->position.x, 3.0f);
    EXPECT_EQ(rig.frame->position.z, 5.0f);
    EXPECT_NEAR(yawOf(rig.frame->orientation), 90.0f, 1e-4f);
    EXPECT_EQ(rig.frame->holdValue, 1.0f);
    EXPECT_TRUE(rig.frame->holdValueSet);

    // Without a frame a warp does nothing, and neither does moving or turning.
    delete rig.critter->physicsFrame;
    // The critter owns the frame, so its pointer must be cleared or it would be left holding a
    // deleted object. The copy in rig.frame is stale from here on and must not be used.
    rig.critter->physicsFrame = nullptr;
    rig.control->warpTo(to, kQuatIdentity, nullptr);
    rig.control->setMoveSpeed(1.0f, false);
    rig.control->setMoveDirection(yawDirection(90.0f));
    rig.update();
    EXPECT_NEAR(rig.critter->getPosition().x, 0.0f, 1e-6f);
    EXPECT_NEAR(rig.yaw(), 0.0f, 1e-4f);
    // A control that was never attached has no character through which to look for a frame, and
    // must accept the call all the same.
    ZUvoBipedControl loose;
    loose.warpTo(to, kQuatIdentity, nullptr);
}

// A biped character of collision radius 0.5 with its own physics frame and control, set up at a
// point of a physics level, which steps once a frame.
struct PhysicsRig {
    PhysicsRig(PhysicsLevel& level, Vec3 at, f32 dt) : level(level), dt(dt)
    {
        // Must be filled in before the walker is set up, since the name decides which control it
        // gets.
        std::strcpy(rig.species.controlType, "ZUvoBipedControl");
        rig.species.baseCollisionRadius = 0.5f;
        AnimatedThingInit init;
        init.species = &rig.species;
        init.scheduler = &rig.clock;
        init.position = at;
        // A second character beside the rig's own. The rig lends it the species, clips and clock,
        // while its control and physics frame do not come from the rig.
        walker = std::make_unique<Critter>(init);
        walker->setup(init);
        // Stays null when the walker has no biped control, so a test must check it before calling
        // frame.
        control = walker->control ? walker->control->asBipedControl() : nullptr;
    }
    void step()
    {
        level.world->runSyncStep(dt);
        level.world->runSimulationStep(dt);
    }
    // A frame of the game: the control hands over its motion, then the physics steps.
    void frame()
    {
        control->update(dt);
        step();
    }
    PhysicsFrame& physics() { return *walker->physicsFrame; }

    // The level is borrowed and must outlive this rig. The walker is declared after the Rig, so it
    // is destroyed before the species and clock it uses.
    PhysicsLevel& level;
    f32 dt;
    Rig rig;
    std::unique_ptr<Critter> walker;
    ZUvoBipedControl* control = nullptr;
};

// 10 m in a second at full speed and run speed 10, however many frames the second is cut into
// (the physics world stepping once a frame, as the frame expects a displacement for one step).
TEST(BipedControl, RunsTheRunSpeedInASecondThroughThePhysicsWorld)
{
    // Each frame hands over 10 / frames: 0.167 at 60, 0.333 at 30 and 0.5 at 20, which adds up to
    // 10 every time.
    for (int frames : {60, 30, 20}) {
        SCOPED_TRACE(frames);
        PhysicsLevel level(PhysicsLevel::floorDesc());
        PhysicsRig run(level, {0.0f, 0.0f, 0.75f}, 1.0f / f32(frames));
        ASSERT_NE(run.walker->physicsFrame, nullptr);
        ASSERT_NE(run.control, nullptr);
        for (int i = 0; i < 10; ++i)
            run.step(); // settle on the floor
        run.control->setMoveSpeed(1.0f, false);
        // Taken after the settling steps, so that coming to rest on the floor does not count as
        // part of the run.
        const Vec3 start = run.physics().position;
        for (int frame = 0; frame < frames; ++frame)
            run.frame();
        const Vec3 end = run.physics().position;
        EXPECT_NEAR(end.y - start.y, 10.0f, 0.05f);
        EXPECT_NEAR(end.x - start.x, 0.0f, 0.01f);
        EXPECT_NEAR(run.walker->getPosition().y - start.y, 10.0f,
                    0.05f); // the body placed where the frame went
    }
}

// Running off a ledge 1 high, the character comes down as fast as a free fall of 1 m takes
// (sqrt(2 / 9.8) s, 27 frames at 60 a second), running on all the while: the control's motion is
// horizontal and leaves the fall that builds up in the frame alone.
TEST(BipedControl, RunningOffALedgeTheCharacterFallsAndLandsAtOnce)
{
    // The ledge's top at 1, its edge at y 2.
    PhysicsLevel level(PhysicsLevel::floorWith([](resbuild::PhysicsPackfile& s) {
        // The box is given by half sizes: a half height of 0.5 around the centre at 0.5 reaches
        // from 0 to 1, and the half size of 2 along Y puts the edge at y 2.
        s.addBody("ledge", s.addBox(5, 2, 0.5f), phys::MOTION_FIXED, 0, 0, 0.5f, 0);
    }));
    PhysicsRig run(level, {0.0f, 0.0f, 1.55f}, kTestStep);
    ASSERT_NE(run.control, nullptr);
    // The character starts a little above the ledge and needs these steps to touch it; the ground
    // check that follows depends on it.
    for (int i = 0; i < 20; ++i)
        run.step();
    ASSERT_TRUE(run.physics().onGround);
    run.control->setMoveSpeed(0.3f, false); // 3 m a second
    int airFrames = 0;
    // Goes on until the character has been in the air and is on the ground again. At 3 m a second
    // the edge, 2 m away, takes about 40 frames at 60 a second, so the limit of 600 only ends a
    // run that never falls or never lands.
    for (int i = 0; i < 600 && (airFrames == 0 || !run.physics().onGround); ++i) {
        run.frame();
        airFrames += run.physics().onGround ? 0 : 1;
    }
    ASSERT_GT(airFrames, 0) << "never left the ledge";
    EXPECT_TRUE(run.physics().onGround);
    // The 27 frames of free fall plus a small margin. If each hand-over wiped the vertical speed,
    // gravity could not build up and the fall would take far longer.
    EXPECT_LE(airFrames, 30);
    EXPECT_GT(run.physics().position.y, 2.0f);
    EXPECT_LT(run.physics().position.z, 0.6f); // on the floor, not the ledge
}

TEST(ControlFactory, CreatesTheRegisteredTypesByTheirExactNames)
{
    struct Case {
        const char* name;
        const char* record; // null: no control
    };
    // Only the exact registered spelling finds a control: upper and lower case differ, and an
    // empty or null name gives null.
    const Case cases[] = {
        {"DummyControl", "Control_Dummy"},
        {"ZUvoBipedControl", "ZUvoBipedControl"},
        {"Control_Dummy", nullptr}, // a class record's name, not a control type's
        {"combatcontrol", nullptr},
        {"dummycontrol", nullptr},
        {"", nullptr},
        {nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        // createControl returns a raw pointer that the caller has to delete, which the unique_ptr
        // takes care of.
        std::unique_ptr<ZUvoCritterControl> control(createControl(c.name));
        if (!c.record) {
            EXPECT_EQ(control, nullptr);
            continue;
        }
        ASSERT_NE(control, nullptr);
        EXPECT_STREQ(control->getClassRecord().name, c.record);
    }
}

TEST(ControlFactory, NamesAreCutTo79CharactersWhenRegisteredAndLookedUp)
{
    // A registry of its own keeps these made-up keys apart from the types createControl knows.
    ControlFactoryRegistry registry;
    const std::string registered = std::string(79, 'a') + "-registered";
    registry.add(registered.c_str(), [] { return static_cast<ZUvoCritterControl*>(new Control_Dummy); });
    struct Case {
        std::string name;
        bool found;
    };
    // The stored key is 79 letters a. The first two names are that key once cut; 78 letters are
    // one short, and 78 letters with a b have the right length but differ in the last place.
    const Case cases[] = {
        {std::string(79, 'a'), true},
        {std::string(79, 'a') + "-other tail", true},
        {std::string(78, 'a'), false},
        {std::string(78, 'a') + "b", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.size());
        std::unique_ptr<ZUvoCritterControl> control(registry.create(c.name.c_str()));
        EXPECT_EQ(control != nullptr, c.found);
    }
    // A later registration of the same key replaces the first.
    registry.add(std::string(79, 'a').c_str(),
                 [] { return static_cast<ZUvoCritterControl*>(new ZUvoBipedControl); });
    // The long name is cut to the key that was just overwritten, so a biped control comes back
    // where the dummy was.
    std::unique_ptr<ZUvoCritterControl> replaced(registry.create(registered.c_str()));
    ASSERT_NE(replaced, nullptr);
    EXPECT_NE(replaced->asBipedControl(), nullptr);
}

TEST(ControlFactory, TheDummyControlIgnoresRequestsAndStopsWithAnimationZero)
{
    Rig rig;
    std::unique_ptr<ZUvoCritterControl> dummy(createControl("DummyControl"));
    ASSERT_NE(dummy, nullptr);
    // The dummy is attached beside the rig's GaitControl, which remains the critter's own control.
    // The test keeps ownership of the dummy.
    dummy->attach(rig.critter.get());
    EXPECT_EQ(dummy->asBipedControl(), nullptr);
    EXPECT_STREQ(dummy->getClassRecord().baseName, "ZUvoCritterControl");
    dummy->setMoveDirection(yawDirection(90.0f));
    dummy->setSpeedNow(1.0f, false);
    dummy->update(kFrame);
    // Still false after the update: the dummy does not turn, and it does not report the facing as
    // reached either.
    EXPECT_FALSE(dummy->isFacingReached());
    EXPECT_EQ(rig.frame->handOvers, 0);
    EXPECT_NEAR(rig.yaw(), 0.0f, 1e-6f);
    // The idle clip from the rig's own stop is still playing, so the 0 after the dummy's stop is a
    // real change.
    ASSERT_EQ(rig.anim(), kIdle);
    dummy->stop();
    EXPECT_EQ(rig.anim(), 0);
    // Another clip has to play first, or the 0 left behind by stop would hide a reset that did
    // nothing.
    rig.critter->playAnimIndex(kRun, 0, nullptr, 0);
    dummy->reset();
    EXPECT_EQ(rig.anim(), 0);
}

TEST(ControlClassRecords, NameTheirParents)
{
    struct Case {
        // Held by reference so that the last check compares the address of the class's own record;
        // a copy would have the same name but another address.
        const fw::RTTI& record;
        const char* name;
        const char* parent;
    };
    const Case cases[] = {
        {ZUvoCritterControl::classRecord(), "ZUvoCritterControl", nullptr},
        {ZUvoBipedControl::classRecord(), "ZUvoBipedControl", "ZUvoCritterControl"},
        {Control_Dummy::classRecord(), "Control_Dummy", "ZUvoCritterControl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.record.name, c.name);
        EXPECT_STREQ(c.record.baseName, c.parent); // both null for the root
        EXPECT_EQ(fw::RTTI::findByName(c.name), &c.record);
    }
}

} // namespace
