/*
 * These tests move character frames through a small physics world one fixed step at a time and
 * compare the frame, its proxy and its owner with numbers worked out by hand. A test makes the
 * level first and the walker after it, because a frame set up without a world gets no proxy. It
 * then places requests such as displacements, teleports or impulses, ticks the level and reads the
 * result. The step turns the frame's velocity into the proxy's motion and writes the outcome back
 * to frame and owner. Later tests call the character overlap filter directly and check the
 * navigation variant, which follows the triangle under the character on a fake two-triangle mesh.
 */
#include "physics/PhysicsFrame.h"
#include "body/Ragdoll.h"
#include "physics/NavPhysicsFrame.h"
#include "tests/body/RagdollFixtures.h"
#include "tests/physics/PhysicsTestSupport.h"
#include "tests/physics/ScriptTables.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using phys::MOTION_FIXED;
using phys::MOTION_KEYFRAMED;

constexpr f32 kPi = 3.14159265f;
// From the frame's centre down to the ground it stands on, for radius 0.5 and aspect 1.5.
constexpr f32 kStanding = 0.25f + 0.45f + 0.05f;

// Walks the frame as a control does: a displacement each tick, then the physics tick.
void walk(PhysicsLevel& level, PhysicsFrame& frame, f32 speedX, f32 speedY, int ticks)
{
    // The frame divides the displacement by the step to get its speed back: 3 per second is asked
    // for as 0.05 a tick. The request is repeated before each tick because the speed decays
    // without it.
    for (int i = 0; i < ticks; ++i) {
        frame.moveBy2D(speedX * kTestStep, speedY * kTestStep, frame.orientation);
        level.tick();
    }
}

// The first two values are the input and the rest is the shape expected from them. halfSegment
// counts for capsules alone.
struct ShapeCase {
    f32 radius;
    f32 aspect;
    phys::ShapeKind kind;
    f32 shapeRadius;
    f32 halfSegment;
};

class PhysicsFrameShape : public testing::TestWithParam<ShapeCase> {};

TEST_P(PhysicsFrameShape, KeepsTheKeepDistanceInsideTheRadius)
{
    const ShapeCase& c = GetParam();
    PhysicsLevel level(PhysicsLevel::floorDesc());
    TestWalker walker({0, 0, 3}, c.radius, c.aspect);
    ASSERT_NE(walker.frame.phantom, nullptr);
    const phys::Shape& shape = walker.frame.phantom->shape();
    EXPECT_EQ(shape.kind(), c.kind);
    EXPECT_NEAR(shape.radius(), c.shapeRadius, 1e-5f);
    // The radius less the keep distance of 0.05 is zero or negative in the smallest cases, so this
    // holds only because of the lower limit.
    EXPECT_GT(shape.radius(), 0.0f);
    if (c.kind == phys::SHAPE_CAPSULE) {
        EXPECT_NEAR(shape.vertexA().z, c.halfSegment, 1e-5f);
    }
}

// The shape radius is the radius less 0.05, but at least the minimum. The half segment is radius *
// aspect less 0.05 and less the shape radius: 0.75 - 0.05 - 0.45 = 0.25. Aspect 1 gives a sphere,
// while 1.001 already gives a capsule with a half segment of 0.001. In the clamped capsule the
// segment is measured from the raised radius, so the total height still fits.
INSTANTIATE_TEST_SUITE_P(Cases, PhysicsFrameShape,
                         testing::Values(ShapeCase{0.5f, 1.0f, phys::SHAPE_SPHERE, 0.45f, 0},
                                         ShapeCase{0.5f, 1.5f, phys::SHAPE_CAPSULE, 0.45f, 0.25f},
                                         ShapeCase{1.0f, 1.001f, phys::SHAPE_CAPSULE, 0.95f, 0.001f},
                                         ShapeCase{0.04f, 1.0f, phys::SHAPE_SPHERE, kMinimumShapeRadius, 0},
                                         ShapeCase{0.05f, 2.0f, phys::SHAPE_CAPSULE, kMinimumShapeRadius,
                                                   0.04f},
                                         ShapeCase{0.0f, 1.0f, phys::SHAPE_SPHERE, kMinimumShapeRadius, 0}));

// No PhysicsLevel is made here, so there is no world to create a proxy in when the walker sets up
// its frame.
TEST(PhysicsFrame, WithoutAWorldItNeverGetsAProxyButStillRuns)
{
    TestWalker walker({0, 0, 3});
    EXPECT_EQ(walker.frame.proxy, nullptr);
    EXPECT_FALSE(walker.frame.isQueued()); // no scheduler to run on
}

TEST(PhysicsFrame, FallsAndLandsThenStandsOnTheGround)
{
    PhysicsLevel level(PhysicsLevel::floorDesc());
    TestWalker walker({0, 0, 3});
    ASSERT_TRUE(walker.frame.isQueued());
    // The centre falls 2.25, about 0.68 s or 41 steps, and the remaining ticks let it settle.
    level.tick(120);
    EXPECT_TRUE(walker.frame.onGround);
    EXPECT_NEAR(walker.frame.position.z, kStanding, 0.02f);
    EXPECT_NEAR(walker.character.position.z, kStanding, 0.02f); // the owner follows
    EXPECT_NEAR(walker.frame.groundNormal.z, 1.0f, 1e-3f);
    // Standing: the fall is cut before gravity is added, so one step's worth goes to the proxy.
    EXPECT_NEAR(walker.frame.getVelocity().z, -9.8f * kTestStep, 1e-4f);
    EXPECT_GT(walker.frame.contactCount, 0);
}

TEST(PhysicsFrame, WalksAtTheRequestedSpeedAndStopsWhenTheRequestsDo)
{
    PhysicsLevel level(PhysicsLevel::floorDesc());
    TestWalker walker({0, 0, kStanding});
    level.tick(5);
    // Sixty ticks are one second, so the walker should cover 3.
    walk(level, walker.frame, 3, 0, 60);
    EXPECT_NEAR(walker.frame.position.x, 3.0f, 0.1f);
    // Without requests the carried-over speed decays by the ground restore scale each step.
    const f32 x = walker.frame.position.x;
    level.tick(60);
    // Each step keeps 0.7 of the speed, so the glide is at most 0.05 * (1 + 0.7 + 0.49 + ...) =
    // 0.05 / 0.3, about 0.167.
    EXPECT_LT(walker.frame.position.x - x, 3.0f * kTestStep / (1 - 0.7f) + 0.01f);
    EXPECT_NEAR(walker.frame.velocity.x, 0.0f, 1e-3f);
}

// Walking off a ledge: the fall speed grows by one step's gravity each step in the air, while the
// walk's requests go on, until the character stands on the floor below.
TEST(PhysicsFrame, WalkingOffALedgeTheFallBuildsUpUntilTheLanding)
{
    // A floor at 0 and a ledge 1 high ending at x 2.
    PhysicsLevel level(PhysicsLevel::floorWith([](resbuild::PhysicsPackfile& s) {
        s.addBody("ledge", s.addBox(2, 5, 0.5f), MOTION_FIXED, 0, 0, 0.5f, 0);
    }));
    TestWalker walker({0, 0, 1 + kStanding});
    level.tick(5);
    ASSERT_TRUE(walker.frame.onGround);
    int airSteps = 0;
    f32 fastest = 0.0f;
    // The airSteps == 0 part keeps the loop going while the walker is still on the ledge. After
    // that the first landing ends it, and the cap of 120 ends it if there is none.
    for (int i = 0; i < 120 && (airSteps == 0 || !walker.frame.onGround); ++i) {
        walk(level, walker.frame, 3, 0, 1);
        if (walker.frame.onGround)
            continue;
        ++airSteps;
        // One step's gravity is already in the velocity from the last standing step, hence the +
        // 1: the first step in the air reads -9.8 * 2 / 60, about -0.327.
        EXPECT_NEAR(walker.frame.velocity.z, -9.8f * kTestStep * f32(airSteps + 1), 1e-3f) << airSteps;
        fastest = std::min(fastest, walker.frame.velocity.z);
    }
    ASSERT_GT(airSteps, 0) << "never left the ledge";
    EXPECT_TRUE(walker.frame.onGround);
    EXPECT_LT(walker.frame.position.z, kStanding + 0.05f); // down, and the next steps settle it
    walk(level, walker.frame, 3, 0, 5);
    EXPECT_TRUE(walker.frame.onGround);
    EXPECT_NEAR(walker.frame.position.z, kStanding, 0.02f);
    // A free fall of 1 takes sqrt(2 / 9.8) s, 27 steps; the edge rounds it off a little.
    EXPECT_LE(airSteps, 30);
    // A whole fall of 1 ends near 4.4. Passing 3.5 shows that the speed was not cut on the way,
    // with some room for the rounding at the edge.
    EXPECT_LT(fastest, -3.5f);
}

TEST(PhysicsFrame, StopsAtAWall)
{
    PhysicsLevel level(PhysicsLevel::floorWith([](resbuild::PhysicsPackfile& s) {
        // The wall is centred on x 3.5 with a half width of 0.5, so its near face is at 3.
        s.addBody("wall", s.addBox(0.5f, 10, 2), MOTION_FIXED, 3.5f, 0, 2, 0);
    }));
    TestWalker walker({0, 0, kStanding});
    // Two seconds at 4 would reach x 8, so the walker has to be held by the wall to end near 2.5.
    walk(level, walker.frame, 4, 0, 120);
    EXPECT_NEAR(walker.frame.position.x, 3.0f - 0.5f, 0.03f); // the radius from the wall's face
}

TEST(PhysicsFrame, WalksUpASlope)
{
    PhysicsLevel level(PhysicsLevel::floorWith([](resbuild::PhysicsPackfile& s) {
        const f32 angle = 20.0f * kPi / 180.0f;
        // The centre lies half a thickness below the surface along the tilted normal, which puts
        // the middle of the ramp's top at x 4, z 0, level with the floor.
        const std::uint32_t ramp = s.addBody("ramp", s.addBox(10, 5, 0.5f), MOTION_FIXED,
                                             4 + 0.5f * std::sin(angle), 0, -0.5f * std::cos(angle), 0);
        // A quaternion takes half the angle. The turn is about y and negative so that the surface
        // rises towards positive x.
        s.bodies[ramp].rotation[1] = std::sin(-angle / 2);
        s.bodies[ramp].rotation[3] = std::cos(-angle / 2);
    }));
    TestWalker walker({0, 0, kStanding});
    // Three seconds at 3 ask for 9 along the ground: flat up to about x 4 and uphill from there.
    walk(level, walker.frame, 3, 0, 180);
    EXPECT_GT(walker.frame.position.x, 7.0f);
    // The first term is the ramp's height under the walker, so the frame's centre must stay more
    // than 0.5 above the surface.
    EXPECT_GT(walker.frame.position.z, (walker.frame.position.x - 4) * std::tan(20.0f * kPi / 180.0f) + 0.5f);
    EXPECT_TRUE(walker.frame.onGround);
}

TEST(PhysicsFrame, RidesAMovingPlatformWithoutInput)
{
    PhysicsLevel level(PhysicsLevel::floorWith([](resbuild::PhysicsPackfile& s) {
        // The platform's top is at 2 + 0.25, which is where the walker is placed. It is keyframed,
        // so it keeps the velocity given below.
        s.addBody("platform", s.addBox(3, 3, 0.25f), MOTION_KEYFRAMED, 0, 0, 2, 0);
    }));
    level.system->rigidBodies()[1]->setLinearVelocity({2, 0, 0});
    TestWalker walker({0, 0, 2.25f + kStanding});
    level.tick(10);
    // Taken after ten ticks, so the measured stretch starts with the walker already settled on the
    // platform.
    const f32 x = walker.frame.position.x;
    level.tick(30);
    EXPECT_NEAR(walker.frame.position.x - x, 2.0f * 30 * kTestStep, 0.02f);
    // The platform's motion does not enter the frame's own velocity. It shows up in getVelocity(),
    // the speed given to the proxy.
    EXPECT_NEAR(walker.frame.velocity.x, 0.0f, 1e-5f); // restore 0 on a moving support
    EXPECT_NEAR(walker.frame.getVelocity().x, 2.0f, 1e-3f);
}

TEST(PhysicsFrame, LimitsTheHorizontalSpeed)
{
    PhysicsLevel level(PhysicsLevel::floorDesc());
    TestWalker walker({0, 0, kStanding});
    level.tick(2);
    walker.frame.maxHorizontalSpeed = 5;
    // The request is 6 and 8 per second, 10 in length. Limiting it to 5 halves both parts and
    // keeps the direction, giving 3 and 4.
    walker.frame.moveBy2D(6 * kTestStep, 8 * kTestStep, walker.frame.orientation);
    level.tick();
    EXPECT_NEAR(walker.frame.getVelocity().x, 3.0f, 1e-3f);
    EXPECT_NEAR(walker.frame.getVelocity().y, 4.0f, 1e-3f);
}

TEST(PhysicsFrame, OverlappingCharactersArePushedApart)
{
    PhysicsLevel level(PhysicsLevel::floorDesc());
    TestWalker a({0, 0, kStanding});
    // The centres are 0.5 apart, and the 0.25 in the sum below is that distance squared.
    TestWalker b({0.5f, 0, kStanding});
    level.tick();
    // (1 - 0.25 / 1) x separation speed 1.0 x R 1.0, away from the other.
    EXPECT_NEAR(a.frame.getVelocity().x, -0.75f, 1e-3f);
    // The second sees the first where its own step has already moved it.
    EXPECT_NEAR(b.frame.getVelocity().x, 0.75f, 0.03f);
}

// The difference between the two positions is zero, which gives no direction to push in. The
// result must be a plain 0, since a NaN would fail the comparison.
TEST(PhysicsFrame, CharactersInTheSameSpotAreNotPushed)
{
    PhysicsLevel level(PhysicsLevel::floorDesc());
    TestWalker a({0, 0, kStanding});
    TestWalker b({0, 0, kStanding});
    b.frame.separationEnabled = false;
    level.tick();
    EXPECT_NEAR(a.frame.getVelocity().x, 0.0f, 1e-6f);
}

TEST(PhysicsFrame, KinematicFrameMovesOnceAndStops)
{
    PhysicsLevel level(PhysicsLevel::floorDesc());
    TestWalker walker({0, 0, 3});
    // One tick makes the step size known and gives the frame a fall speed, which moveBy() then
    // replaces.
    level.tick();
    walker.frame.kinematic = true;
    // Doubles the horizontal displacement, so the request of 1 / 60 moves the frame by 2 / 60.
    walker.frame.horizontalScale = 2;
    walker.frame.moveBy({1 * kTestStep, 0, 0}, walker.frame.orientation); // the fall's speed too
    const Vec3 start = walker.frame.position;
    level.tick();
    EXPECT_NEAR(walker.frame.position.x - start.x, 2 * kTestStep, 1e-5f);
    EXPECT_EQ(walker.frame.position.z, start.z); // no gravity
    // A kinematic step uses the request up at once. There is no decaying rest as in walking, so
    // the next tick leaves the frame where it is.
    EXPECT_EQ(walker.frame.getVelocity().x, 0.0f);
    level.tick();
    EXPECT_NEAR(walker.frame.position.x - start.x, 2 * kTestStep, 1e-5f);
    EXPECT_NEAR(walker.frame.getProxyPosition().x, walker.frame.position.x, 1e-5f);
}

// Once the flag is set, neither a teleport back nor a second initialisation clears it, and the
// simulated motion stays off. Kinematic requests still move the frame.
TEST(PhysicsFrame, LeavingTheWorldStopsItForGood)
{
    PhysicsLevel level(PhysicsLevel::floorDesc());
    TestWalker walker({0, 0, kStanding});
    walker.frame.teleport({0, 0, -500}, walker.frame.orientation);
    level.tick();
    EXPECT_TRUE(walker.frame.outOfWorld);
    walker.frame.teleport({0, 0, 3}, walker.frame.orientation);
    PhysicsFrameSettings again;
    again.owner = &walker.character;
    walker.frame.initFromSettings(again);
    // Read after the teleport, which does still place the frame. Only the falling that would
    // follow is missing.
    const f32 z = walker.frame.position.z;
    level.tick(10);
    EXPECT_EQ(walker.frame.position.z, z);
    walker.frame.kinematic = true;
    walker.frame.moveBy(Vec3{0, 0, -1} * kTestStep, walker.frame.orientation);
    level.tick();
    EXPECT_NEAR(walker.frame.position.z, z - kTestStep, 1e-5f);
}

TEST(PhysicsFrame, MotionRequestsCoverTheDisplacementInOneStep)
{
    PhysicsLevel level(PhysicsLevel::floorDesc());
    TestWalker walker({1, 1, 1});
    level.tick(); // the step size is known from the first tick on
    // Set back by hand because the tick above has let the walker fall a little, and moveTo()
    // measures from the current position.
    walker.frame.position = {1, 1, 1};
    walker.frame.moveTo({2, 1, 3}, kQuatIdentity);
    // A distance of 1 over a step of 1 / 60 asks for 60, and the rise of 2 for 120.
    EXPECT_NEAR(walker.frame.velocity.x, 60.0f, 1e-3f);
    EXPECT_NEAR(walker.frame.velocity.z, 120.0f, 1e-3f);
    // A marker value: the 2D request must leave the vertical speed as it finds it.
    walker.frame.velocity.z = 5;
    walker.frame.timeScale = 0.5f;
    // At half time scale a step lasts 1 / 120, so covering 0.5 again takes a speed of 60.
    walker.frame.moveBy2D(0.5f, 0, kQuatIdentity);
    EXPECT_NEAR(walker.frame.velocity.x, 60.0f, 1e-3f);
    EXPECT_EQ(walker.frame.velocity.z, 5.0f);
    // A stopped clock covers nothing, rather than asking for an infinite speed.
    walker.frame.timeScale = 0;
    walker.frame.moveBy({1, 1, 1}, kQuatIdentity);
    EXPECT_EQ(walker.frame.velocity.x, 0.0f);
    walker.frame.timeScale = 1;
    walker.frame.velocity = {0, 0, 0};
    walker.frame.addImpulse({600, 0, 0});
    EXPECT_NEAR(walker.frame.velocity.x, 0.1f, 1e-6f);
}

// Requests that come out infinite or NaN are refused whole, and a velocity written directly that
// is not finite is dropped by the next step: the proxy and the owner stay where they were.
TEST(PhysicsFrame, NonFiniteRequestsNeverReachTheProxy)
{
    constexpr f32 kInf = INFINITY;
    const f32 kNan = std::nanf("");
    // A single NaN part makes the whole turn unusable. The requests that take a turn are tried
    // with this one.
    const Quat badTurn = {0, 0, kNan, 1};
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas below may not capture. They get the bad number
        // and the bad turn as arguments and use the one they need.
        void (*request)(PhysicsFrame& frame, f32 bad, const Quat& badTurn);
    };
    const Case cases[] = {
        {"moveBy",
         [](PhysicsFrame& f, f32 bad, const Quat&) {
             f.moveBy({bad, 0, 0}, kQuatIdentity);
         }},
        {"moveBy a huge displacement",
         [](PhysicsFrame& f, f32, const Quat&) {
             // The input is finite here. Times 60 it exceeds the largest float, about 3.4e38, and
             // becomes infinite, so a check of the argument alone would miss it.
             f.moveBy({3e38f, 0, 0}, kQuatIdentity); // 60 times that is no number
         }},
        {"moveBy2D", [](PhysicsFrame& f, f32 bad, const Quat&) { f.moveBy2D(0, bad, kQuatIdentity); }},
        {"moveBy2D turning", [](PhysicsFrame& f, f32, const Quat& q) { f.moveBy2D(0.01f, 0, q); }},
        {"moveTo",
         [](PhysicsFrame& f, f32 bad, const Quat&) {
             f.moveTo({0, 0, bad}, kQuatIdentity);
         }},
        {"addImpulse",
         [](PhysicsFrame& f, f32 bad, const Quat&) {
             f.addImpulse({bad, 0, 0});
         }},
        {"teleport",
         [](PhysicsFrame& f, f32 bad, const Quat&) {
             f.teleport({bad, 0, 1}, kQuatIdentity);
         }},
        {"setTransform",
         [](PhysicsFrame& f, f32 bad, const Quat&) {
             f.setTransform({0, bad, 1}, kQuatIdentity, nullptr);
         }},
        {"setOrientation", [](PhysicsFrame& f, f32, const Quat& q) { f.setOrientation(q); }},
        {"velocity written directly", [](PhysicsFrame& f, f32 bad, const Quat&) { f.velocity.y = bad; }},
    };
    // Ten requests by three bad values make 30 runs, each in a new level with a new walker, so
    // nothing left by one case can affect the next.
    for (const Case& c : cases)
        for (const f32 bad : {kInf, -kInf, kNan}) {
            SCOPED_TRACE(testing::Message() << c.name << " with " << bad);
            PhysicsLevel level(PhysicsLevel::floorDesc());
            TestWalker walker({0, 0, kStanding});
            level.tick(5);
            // Read after five ticks of standing, so that settling does not count as movement
            // caused by the request.
            const Vec3 before = walker.frame.position;
            c.request(walker.frame, bad, badTurn);
            level.tick(3);
            EXPECT_TRUE(vec3IsFinite(walker.frame.velocity));
            EXPECT_TRUE(quatIsFinite(walker.frame.orientation));
            EXPECT_TRUE(vec3IsFinite(walker.frame.getVelocity()));
            EXPECT_NEAR(walker.frame.getProxyPosition().x, before.x, 1e-3f);
            EXPECT_NEAR(walker.frame.getProxyPosition().y, before.y, 1e-3f);
            EXPECT_NEAR(walker.character.position.z, before.z, 1e-3f);
            EXPECT_FALSE(walker.frame.outOfWorld);
            // And the frame still takes good requests.
            walk(level, walker.frame, 3, 0, 30);
            // Thirty ticks at 3 per second are 1.5. This would fail if a bad request had left the
            // frame stuck.
            EXPECT_NEAR(walker.frame.position.x, before.x + 1.5f, 0.1f);
        }
}

TEST(PhysicsFrame, TeleportTakesTheAnchorOffAndLeavesTheOwner)
{
    PhysicsLevel level(PhysicsLevel::floorDesc());
    TestWalker walker({0, 0, 5});
    // The height asked for is the anchor's, so the frame itself goes to 3 - 0.9 = 2.1.
    walker.character.anchorZ = 0.9f;
    const int placed = walker.character.placements;
    walker.frame.teleport({1, 2, 3}, kQuatIdentity);
    EXPECT_NEAR(walker.frame.position.z, 2.1f, 1e-6f);
    EXPECT_NEAR(walker.frame.getProxyPosition().z, 2.1f, 1e-6f);
    // The previous position jumps along, so no stretch from the old place to the new one is left
    // between the two.
    EXPECT_EQ(walker.frame.previousPosition.x, 1.0f);
    // A teleport moves frame and proxy but does not place the owner, so its count must not change.
    EXPECT_EQ(walker.character.placements, placed);
}

// The cell placement flag spans the time from setTransform() to the next step: the owner is first
// placed without a trace, then the step clears the flag and places it with one.
TEST(PhysicsFrame, SetTransformEntersTheCellAndPlacesWithoutTracingUntilTheNextStep)
{
    PhysicsLevel level(PhysicsLevel::floorDesc());
    TestWalker walker({0, 0, kStanding});
    zym::Cell* cell = reinterpret_cast<zym::Cell*>(&walker); // only compared
    walker.frame.setTransform({1, 0, kStanding}, kQuatIdentity, cell);
    EXPECT_EQ(walker.character.cell, cell);
    EXPECT_EQ(walker.character.cellChanges, 1);
    EXPECT_FALSE(walker.character.traced);
    EXPECT_TRUE(walker.frame.cellPlacement);
    // The same cell again counts as no change, so the owner is not told a second time.
    walker.frame.setTransform({1, 0, kStanding}, kQuatIdentity, cell);
    EXPECT_EQ(walker.character.cellChanges, 1);
    level.tick();
    EXPECT_FALSE(walker.frame.cellPlacement);
    EXPECT_TRUE(walker.character.traced);
}

TEST(PhysicsFrame, SecondInitialisationKeepsTheProxyAndTheRecordsFrictions)
{
    // Optional so that the tables can be taken away in the middle of the test. This one script
    // value fills both the ground and the air friction.
    std::optional<ScriptTables> tables("physicsSettings = { characterSettings = { staticFriction = 0.2 } }");
    PhysicsLevel level(PhysicsLevel::floorDesc());
    TestWalker walker({0, 0, 3});
    EXPECT_NEAR(walker.frame.settings.staticFriction, 0.2f, 1e-6f);
    EXPECT_NEAR(walker.frame.settings.staticFrictionAir, 0.2f, 1e-6f);
    phys::CharacterProxy* proxy = walker.frame.proxy;
    // Gone before the second initialisation, so the 0.5 from the record has no script value to
    // compete with.
    tables.reset();
    PhysicsFrameSettings record;
    record.owner = &walker.character;
    record.staticFriction = 0.5f;
    walker.frame.initFromSettings(record);
    // A second initialisation takes over the new settings but goes on with the proxy it already
    // has.
    EXPECT_EQ(walker.frame.proxy, proxy);
    EXPECT_EQ(walker.frame.settings.staticFriction, 0.5f);
    EXPECT_EQ(walker.frame.velocityRestoreScaleGround, 0.7f);
}

TEST(PhysicsFrame, IgnoreListChangesAskForARefreshOnlyWhenSomethingChanged)
{
    PhysicsFrame frame(nullptr);
    TestCharacter other;
    // Adding does not look for duplicates: the same object twice makes two entries, and one
    // removal takes out one of them.
    frame.addIgnoredObject(&other);
    frame.addIgnoredObject(&other);
    EXPECT_EQ(frame.ignoreList.size(), 2u);
    // Lowered by hand before a call, so that the call under test is what raises it again.
    frame.phantomRefresh = false;
    TestCharacter stranger;
    frame.removeIgnoredObject(&stranger);
    EXPECT_FALSE(frame.phantomRefresh);
    frame.removeIgnoredObject(&other);
    EXPECT_TRUE(frame.phantomRefresh);
    EXPECT_EQ(frame.ignoreList.size(), 1u);
    frame.phantomRefresh = false;
    frame.clearIgnoredObjects();
    EXPECT_TRUE(frame.phantomRefresh);
    EXPECT_TRUE(frame.ignoreList.empty());
}

// The ground marker is looked up by its name during initialisation, while the others are attached
// on request. A name the character does not have returns false and adds no entry.
TEST(PhysicsFrame, FindsItsGroundMarkerAndAttachesMarkers)
{
    PhysicsLevel level(PhysicsLevel::floorDesc());
    // These serve only as distinct addresses to stand for markers.
    int ground = 0, body = 0;
    TestCharacter character;
    character.markers["m_ground"] = &ground;
    character.markers["m_body_collision"] = &body;
    PhysicsFrame frame;
    character.frame = &frame;
    PhysicsFrameSettings settings;
    settings.owner = &character;
    frame.initFromSettings(settings);
    EXPECT_EQ(frame.groundMarker, &ground);
    EXPECT_FALSE(frame.addMarkerAttachment("m_missing"));
    EXPECT_TRUE(frame.addMarkerAttachment("m_body_collision"));
    ASSERT_EQ(frame.markerAttachments.size(), 1u);
    EXPECT_EQ(frame.markerAttachments[0]->marker, &body);
}

// The filter is called directly and no tick runs, so each answer depends only on the flags and
// lists set just before. The level comes before the walkers because their phantoms need its world.
struct FilterScene : testing::Test {
    FilterScene() : level(PhysicsLevel::floorDesc()), a({0, 0, 3}), b({0.6f, 0, 3})
    {
        installRagdollOwnerQuery(); // as the game's start-up does
    }
    // The order matters: the first argument is the phantom being told, and its character's ignore
    // list is the one consulted.
    phys::OverlapAnswer aSeesB() { return filter.collidableAdded(*a.frame.phantom, *b.frame.phantom); }
    PhysicsLevel level;
    TestWalker a, b;
    CharacterOverlapFilter filter;
};

TEST_F(FilterScene, CharactersMeetUnlessEitherPassesThrough)
{
    EXPECT_EQ(aSeesB(), phys::OVERLAP_ACCEPT);
    b.frame.kinematic = true;
    EXPECT_EQ(aSeesB(), phys::OVERLAP_REJECT);
    // Each flag is put back before the next is tried, so that a rejection has a single cause.
    b.frame.kinematic = false;
    a.frame.characterCollisionOff = true;
    EXPECT_EQ(aSeesB(), phys::OVERLAP_REJECT);
    a.frame.characterCollisionOff = false;
    b.frame.ignoreList.push_back(&a.character); // only the told phantom's own list counts
    EXPECT_EQ(aSeesB(), phys::OVERLAP_ACCEPT);
    a.frame.ignoreList.push_back(&b.character);
    EXPECT_EQ(aSeesB(), phys::OVERLAP_REJECT);
}

TEST_F(FilterScene, PlainPhantomsAreRejectedAndBodiesAcceptedButOwnRagdolls)
{
    // One box serves both the phantom and the body, so the reference from its creation is kept
    // until the second of them has been made.
    phys::Shape* box = phys::Shape::createBox({1, 1, 1});
    phys::Phantom* plain = phys::Phantom::create(box, {}, 0);
    EXPECT_EQ(filter.collidableAdded(*a.frame.phantom, *plain), phys::OVERLAP_REJECT);
    plain->removeReference();

    phys::RigidBodyInfo info;
    info.shape = box;
    phys::RigidBody* body = phys::RigidBody::create(info);
    box->removeReference();
    EXPECT_EQ(filter.collidableAdded(*a.frame.phantom, *body), phys::OVERLAP_ACCEPT);
    // The character has no primary instance at this point and the tag leads to no ragdoll. Nothing
    // matches nothing, so the body counts as its own and is rejected.
    body->addProperty(PROPERTY_RAGDOLL, 0); // tagged, but no ragdoll leads anywhere
    EXPECT_EQ(filter.collidableAdded(*a.frame.phantom, *body), phys::OVERLAP_REJECT);
    body->removeReference();

    // Both ragdolls are built alike, so only the identity of the instance can tell the character's
    // own from the other.
    ragdolltest::RagdollBody mine(ragdolltest::chain({"hips"}));
    ragdolltest::RagdollBody theirs(ragdolltest::chain({"hips"}));
    const phys::RigidBody& ragdollBody = *mine.body(0);
    EXPECT_EQ(filter.collidableAdded(*a.frame.phantom, ragdollBody),
              phys::OVERLAP_ACCEPT); // no primary, the ragdoll has one
    a.character.primaryInstance = &mine.instance;
    EXPECT_EQ(filter.collidableAdded(*a.frame.phantom, ragdollBody), phys::OVERLAP_REJECT); // its own ragdoll
    a.character.primaryInstance = &theirs.instance;
    EXPECT_EQ(filter.collidableAdded(*a.frame.phantom, ragdollBody), phys::OVERLAP_ACCEPT);
}

TEST(PhysicsFrame, TwoCharactersWhereOneIsKinematicPassThroughEachOther)
{
    PhysicsLevel level(PhysicsLevel::floorDesc());
    TestWalker a({0, 0, kStanding});
    TestWalker b({3, 0, kStanding});
    b.frame.kinematic = true;
    // A second and a half at 3 asks for 4.5, and the other character stands at 3. Getting past 4
    // means it was not stopped there.
    walk(level, a.frame, 3, 0, 90);
    EXPECT_GT(a.frame.position.x, 4.0f);
}

// The navigation frame registers no class record of its own: it answers with its base's record,
// and looking up its name finds nothing.
TEST(PhysicsFrameInline, NavigationFrameSharesTheClassRecord)
{
    NavPhysicsFrame nav(kCritterAreaMask, nullptr);
    PhysicsFrame plain(nullptr);
    EXPECT_EQ(&nav.getClassRecord(), &plain.getClassRecord());
    EXPECT_STREQ(nav.getClassRecord().name, "PhysicsFrame");
    EXPECT_EQ(nav.getClassRecord().baseName, nullptr);
    EXPECT_EQ(fw::RTTI::findByName("NavPhysicsFrame"), nullptr);
    // The value is stored as given and not reduced to 0 or 1, so onGround reads 7.
    nav.setSupported(7);
    EXPECT_EQ(nav.onGround, 7);
}

TEST(PhysicsFrameInline, ClearedSupportedFlagMakesTheNextStepUseTheAirRestore)
{
    PhysicsLevel level(PhysicsLevel::floorDesc());
    TestWalker walker({0, 0, kStanding});
    level.tick(3);
    ASSERT_TRUE(walker.frame.onGround);
    // The step reads this flag before it stores its own answer. Cleared, it selects the air scale:
    // 2 * 0.99 = 1.98, where the ground scale of 0.7 would give 1.4.
    walker.frame.setSupported(0);
    walker.frame.moveBy2D(2 * kTestStep, 0, kQuatIdentity);
    level.tick();
    EXPECT_NEAR(walker.frame.velocity.x, 2.0f * 0.99f, 1e-4f);
    EXPECT_TRUE(walker.frame.onGround); // the step stored its own answer
}

// Deleting through a PhysicsFrame pointer has to run the derived destructor too. The world's
// phantom count going from 1 to 0 shows that the clean-up took place.
TEST(PhysicsFrameInline, DeletingANavigationFrameThroughItsBaseRemovesItsPhantom)
{
    PhysicsLevel level(PhysicsLevel::floorDesc());
    TestCharacter character;
    PhysicsFrame* frame = new NavPhysicsFrame;
    character.frame = frame;
    PhysicsFrameSettings settings;
    settings.owner = &character;
    frame->initFromSettings(settings);
    EXPECT_EQ(level.world->kitWorld()->phantoms().size(), 1u);
    delete frame;
    EXPECT_TRUE(level.world->kitWorld()->phantoms().empty());
}

// A mesh of two triangles split at x = 0 (ids 1 and 2), for the triangle tracking.
struct TwoTriangles : NavMeshQueries {
    // The results are small numbers cast to pointers, good for comparing but not for reading
    // through. x = 0 itself belongs to triangle 2.
    const NavTriangle* at(const Vec3& p) const
    {
        return reinterpret_cast<const NavTriangle*>(p.x < 0 ? 1 : 2);
    }
    const NavTriangle* findNearestTriangle(const Vec3& p, u32 mask) const override
    {
        // Kept so that a test can check which areas the frame asked for. It is mutable because the
        // query is const.
        lastMask = mask;
        return at(p);
    }
    bool discTouchesBoundary(const NavTriangle*, const Vec3& centre, f32 radius, u32) const override
    {
        // The boundary lies at 10 to either side in y. The walk below stays near y 0, far from it.
        return std::fabs(centre.y) + radius > 10;
    }
    const NavTriangle* walkSegment(const NavTriangle*, const Vec3&, const Vec3& end, u32) const override
    {
        // Goes straight to the triangle at the end point, so nothing on this mesh blocks a
        // segment.
        return at(end);
    }
    bool contains(const NavTriangle* t, const Vec3& p) const override { return t == at(p); }
    mutable u32 lastMask = 0;
};

TEST(NavPhysicsFrame, TracksTheTriangleUnderTheCharacter)
{
    TwoTriangles mesh;
    // Must come before the initialisation, which looks up the first triangle.
    NavPhysicsFrame::setNavMesh(&mesh);
    PhysicsLevel level(PhysicsLevel::floorDesc());
    TestCharacter character;
    character.position = {-1, 0, kStanding};
    NavPhysicsFrame frame;
    character.frame = &frame;
    PhysicsFrameSettings settings;
    settings.owner = &character;
    frame.initFromSettings(settings);
    EXPECT_EQ(frame.triangle, reinterpret_cast<const NavTriangle*>(1));
    EXPECT_EQ(mesh.lastMask, kCritterAreaMask);
    EXPECT_EQ(frame.getGroundProbeMask(), 0);
    frame.setTransform({1, 0, kStanding}, kQuatIdentity, nullptr);
    EXPECT_EQ(frame.triangle, reinterpret_cast<const NavTriangle*>(2));
    // Three quarters of a second at -4 covers 3, from x 1 to about -2, so the walker crosses the
    // split.
    walk(level, frame, -4, 0, 45);
    EXPECT_EQ(frame.triangle, reinterpret_cast<const NavTriangle*>(1));
    // The mesh pointer is static and the mesh a local of this test, so the pointer is taken back
    // before the mesh goes.
    NavPhysicsFrame::setNavMesh(nullptr);
}

// No level is needed, as the probe here works on the frame's own fields. A frame that is not
// rising loses its contact and ground value. One that rises without ground keeps the value unless
// a probe was requested, and that request holds for a single call.
TEST(NavPhysicsFrame, ProbeGroundDropsTheContactUnlessRising)
{
    NavPhysicsFrame frame(kCritterAreaMask, nullptr);
    frame.onGround = 1;
    frame.groundValue = 16;
    frame.probeGround(kTestStep);
    EXPECT_EQ(frame.onGround, 0);
    EXPECT_EQ(frame.groundValue, 0);
    frame.velocity.z = 3;
    frame.groundValue = 16;
    frame.probeGround(kTestStep); // rising without ground: left alone
    EXPECT_EQ(frame.groundValue, 16);
    frame.probeRequested = true;
    frame.probeGround(kTestStep);
    EXPECT_EQ(frame.groundValue, 0);
    EXPECT_FALSE(frame.probeRequested);
}

// The mesh a level start builds or an unload frees: every frame still alive lets go of its
// triangle, and one that steps again finds it where it stands.
TEST(NavPhysicsFrame, ForgettingTrianglesReachesEveryLiveFrameUntilItStepsAgain)
{
    TwoTriangles mesh;
    NavPhysicsFrame::setNavMesh(&mesh);
    // Counted against a starting value, so frames alive from elsewhere do not upset the test.
    const int before = NavPhysicsFrame::liveFrameCount();
    auto* first = new NavPhysicsFrame(kCritterAreaMask, nullptr);
    auto* middle = new NavPhysicsFrame(kCritterAreaMask, nullptr);
    auto* last = new NavPhysicsFrame(kCritterAreaMask, nullptr);
    EXPECT_EQ(NavPhysicsFrame::liveFrameCount(), before + 3);
    // The three deletions take out the middle, then the head, then the one left, so the list has
    // to be relinked correctly in each position.
    delete middle; // out of the list's middle
    EXPECT_EQ(NavPhysicsFrame::liveFrameCount(), before + 2);
    for (NavPhysicsFrame* frame : {first, last})
        frame->triangle = reinterpret_cast<const NavTriangle*>(2);

    NavPhysicsFrame::forgetTriangles();
    EXPECT_EQ(first->triangle, nullptr);
    EXPECT_EQ(last->triangle, nullptr);

    // Both positions are set alike, so the step covers no distance. At x -1 it must find triangle
    // 1, not the 2 assigned above.
    first->previousPosition = first->position = {-1, 0, 0};
    first->constrain(kTestStep);
    EXPECT_EQ(first->triangle, reinterpret_cast<const NavTriangle*>(1)) << "found on its first step";
    delete last; // the list's head
    delete first;
    EXPECT_EQ(NavPhysicsFrame::liveFrameCount(), before);
    // A link left behind by one of the deleted frames would be followed here into freed memory.
    NavPhysicsFrame::forgetTriangles(); // walks only live frames
    NavPhysicsFrame::setNavMesh(nullptr);
}

} // namespace
