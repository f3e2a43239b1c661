/*
 * Drives a capsule character through small scenes and checks where it ends up, what support it
 * reports and what its listeners hear. Course holds the scene: a world with a floor, the boxes a
 * test adds, then one character. Its walk() repeats support check, gravity, integration and world
 * step, 60 times a second. Tests either walk and compare positions with distances worked out from
 * the capsule's size, or place the proxy and ask for support directly. The plane solver cases at
 * the end need no world: they run the static solvePlanes over a table.
 */
#include "platform/physics/CharacterProxy.h"
#include "platform/physics/World.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace phys;

namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr float kPi = 3.14159265f;
constexpr float kRadius = 0.45f;
constexpr float kHalfSegment = 0.45f;
constexpr float kKeep = 0.05f;
// From the capsule's centre to the ground it stands on.
constexpr float kStandingHeight = kHalfSegment + kRadius + kKeep;

// A negative angle raises the +x side: at -20 degrees the box's top normal turns to (-sin 20, 0,
// cos 20). The ramps and the steep face below rely on that sign.
Quat aboutY(float radians)
{
    return {0, std::sin(radians / 2), 0, std::cos(radians / 2)};
}

// A world with a floor, and a capsule character driven the way the game's physics frame drives it:
// a wanted horizontal velocity, gravity while unsupported, the proxy integrated, then the world.
struct Course {
    Course()
    {
        world.adopt(World::create(WorldInfo{}));
        // A centre at -0.5 with a half height of 0.5 puts the floor's top at z = 0. The world has
        // to be adopted first, because addFixedBox adds to it.
        addFixedBox({30, 30, 0.5f}, {0, 0, -0.5f});
    }
    ~Course()
    {
        // A course without a character has nothing to unhook. The phantom is reached through the
        // proxy, so it leaves the world before the proxy's reference is dropped.
        if (proxy) {
            world->removePhantom(proxy->shapePhantom());
            proxy->removeReference();
        }
    }

    // The returned pointer carries no reference of its own: the one from create is dropped once
    // the world has the body. Use it only while the course lives.
    RigidBody* addFixedBox(Vec3 halfExtents, Vec3 position, Quat rotation = {},
                           std::int32_t motion = MOTION_FIXED)
    {
        RigidBodyInfo info;
        info.shape = Shape::createBox(halfExtents);
        info.position = position;
        info.rotation = rotation;
        info.motionType = motion;
        RigidBody* body = RigidBody::create(info);
        info.shape->removeReference();
        world->addEntity(body);
        body->removeReference();
        return body;
    }

    // Call it once per course: a second call would overwrite proxy, and the destructor releases
    // only the one stored there.
    void addCharacter(Vec3 position, float maxSlopeDegrees = 60.0f)
    {
        Shape* capsule = Shape::createCapsule({0, 0, kHalfSegment}, {0, 0, -kHalfSegment}, kRadius);
        Phantom* phantom = Phantom::create(capsule, {{}, position}, 0);
        capsule->removeReference();
        world->addPhantom(phantom);
        CharacterProxyInfo info;
        info.position = {position.x, position.y, position.z, 0};
        info.shapePhantom = phantom;
        info.keepDistance = kKeep;
        info.keepContactTolerance = 0.05f;
        info.staticFriction = 0.6f;
        info.dynamicFriction = 1.0f;
        info.userPlanes = 0;
        // The limit is passed in radians: the default 60 degrees becomes about 1.047.
        info.maxSlope = maxSlopeDegrees * kPi / 180.0f;
        proxy = CharacterProxy::create(info);
        phantom->removeReference();
    }

    // Returns the support state of the last step.
    SupportedState walk(Vec3 horizontal, float seconds)
    {
        SurfaceInfo surface;
        // Rounds to the nearest whole step. 0.1 / kStep could land just under 6 and truncation
        // alone would lose a step, while the listener test counts on exactly 6.
        for (int i = 0, n = int(seconds / kStep + 0.5f); i < n; ++i) {
            // Asked before the move, so it judges the place where the previous step left the
            // character.
            proxy->checkSupport({0, 0, -1, 0}, surface);
            if (surface.supportedState == SURFACE_SUPPORTED && fallSpeed < 0)
                fallSpeed = 0;
            // Added even when the speed was just reset to 0, so a standing character still enters
            // integrate with 9.8 / 60 = 0.163 downwards.
            fallSpeed -= 9.8f * kStep;
            proxy->setLinearVelocity({horizontal.x, horizontal.y, fallSpeed, 0});
            AllPointCollector cast, start;
            proxy->integrate({kStep, 1.0f / kStep}, {0, 0, -9.8f, 0}, cast, start);
            world->step(kStep);
        }
        // The answer from the start of the last step, not a fresh query after its move.
        return surface.supportedState;
    }
    Vec3 position() const
    {
        const Vec4 p = proxy->position();
        return {p.x, p.y, p.z};
    }

    Ref<World> world;
    CharacterProxy* proxy = nullptr;
    // Kept between walk() calls, so a fall begun in one goes on in the next.
    float fallSpeed = 0;
};

// The drop from 3 to 0.95 is 2.05 and takes about sqrt(2 * 2.05 / 9.8) = 0.65 seconds: still in
// the air after 0.1, landed well before 1.6.
TEST(PhysicsCharacterProxy, FallsAndLandsOnTheGround)
{
    Course course;
    course.addCharacter({0, 0, 3});
    EXPECT_EQ(course.walk({}, 0.1f), SURFACE_UNSUPPORTED);
    EXPECT_EQ(course.walk({}, 1.5f), SURFACE_SUPPORTED);
    EXPECT_NEAR(course.position().z, kStandingHeight, 0.02f);
    // Standing keeps it where it is.
    course.walk({}, 1.0f);
    EXPECT_NEAR(course.position().z, kStandingHeight, 0.02f);
    EXPECT_NEAR(course.position().x, 0.0f, 1e-3f);
}

TEST(PhysicsCharacterProxy, WalksOnFlatGroundAtTheWantedSpeed)
{
    Course course;
    course.addCharacter({0, 0, kStandingHeight});
    course.walk({3, 0, 0}, 1.0f);
    EXPECT_NEAR(course.position().x, 3.0f, 0.05f);
    EXPECT_NEAR(course.position().z, kStandingHeight, 0.02f);
}

TEST(PhysicsCharacterProxy, WalksUpAWalkableSlope)
{
    Course course;
    // A ramp rising 20 degrees towards +x, its surface through (4, 0, 0).
    const float angle = 20.0f * kPi / 180.0f;
    // The centre lies half the thickness behind (4, 0, 0) along the face normal, so the top face
    // passes through that point at any angle.
    course.addFixedBox({10, 5, 0.5f}, {4 + 0.5f * std::sin(angle), 0, -0.5f * std::cos(angle)},
                       aboutY(-angle));
    course.addCharacter({0, 0, kStandingHeight});
    const SupportedState state = course.walk({3, 0, 0}, 3.0f);
    EXPECT_EQ(state, SURFACE_SUPPORTED);
    // Flat ground would give 9 in three seconds; 7 leaves room for slowing on the ramp.
    EXPECT_GT(course.position().x, 7.0f);
    // On the ramp the surface below is (x - 4) tan 20 high.
    const float surface = (course.position().x - 4) * std::tan(angle);
    // Resting on 20 degrees, the centre should be about 0.5 / cos 20 + 0.45 = 0.98 above the
    // surface straight below it, inside the bounds of 0.45 and 1.15.
    EXPECT_GT(course.position().z, surface + kRadius);
    EXPECT_LT(course.position().z, surface + kStandingHeight + 0.2f);
}

TEST(PhysicsCharacterProxy, CannotClimbASlopeSteeperThanItsLimit)
{
    Course course;
    const float angle = 50.0f * kPi / 180.0f;
    course.addFixedBox({10, 5, 0.5f}, {4 + 0.5f * std::sin(angle), 0, -0.5f * std::cos(angle)},
                       aboutY(-angle));
    course.addCharacter({0, 0, kStandingHeight}, 30.0f);
    course.walk({3, 0, 0}, 3.0f);
    // The lower end comes within the kept gap of the 50 degree face when the centre is near x =
    // 3.77. The bound allows a little more, far from the 9 of an unhindered walk.
    EXPECT_LT(course.position().x, 4.5f);
    EXPECT_LT(course.position().z, kStandingHeight + 0.6f);
}

TEST(PhysicsCharacterProxy, StopsAtAWallAndSlidesAlongIt)
{
    Course course;
    course.addFixedBox({0.5f, 10, 2}, {3.5f, 0, 2}); // its face at x = 3
    course.addCharacter({0, 0, kStandingHeight});
    course.walk({4, 0, 0}, 2.0f);
    EXPECT_NEAR(course.position().x, 3.0f - kRadius - kKeep, 0.02f);

    // Pushing into it at an angle slides along it at the speed along the face.
    const float y = course.position().y;
    // The 4 into the face is cancelled and the 2 along it stays, so one second moves it 2 in y.
    course.walk({4, 2, 0}, 1.0f);
    EXPECT_NEAR(course.position().y - y, 2.0f, 0.1f);
    EXPECT_LT(course.position().x, 3.0f - kRadius);
}

TEST(PhysicsCharacterProxy, RejectedSurfacesAreInvisibleToIt)
{
    struct Refuse : PhantomOverlapListener {
        // The decision goes by name alone, so the floor is still accepted and keeps holding the
        // character up.
        OverlapAnswer collidableAdded(const Phantom&, const Collidable& other) override
        {
            return other.name() == "curtain" ? OVERLAP_REJECT : OVERLAP_ACCEPT;
        }
    } refuse;
    Course course;
    course.addFixedBox({0.5f, 10, 2}, {3.5f, 0, 2})->setName("curtain");
    course.addCharacter({0, 0, kStandingHeight});
    // Registered while the capsule is still well short of the curtain, so that the listener is in
    // place before the two can overlap.
    course.proxy->shapePhantom()->addOverlapListener(&refuse);
    course.walk({4, 0, 0}, 2.0f);
    // The box fills x from 3 to 4, so passing 7 means it was walked through.
    EXPECT_GT(course.position().x, 7.0f);
    course.proxy->shapePhantom()->removeOverlapListener(&refuse);
}

TEST(PhysicsCharacterProxy, RidesAMovingPlatformBySurfaceVelocity)
{
    Course course;
    RigidBody* platform = course.addFixedBox({2, 2, 0.25f}, {0, 0, 1}, {}, MOTION_KEYFRAMED);
    platform->setLinearVelocity({2, 0, 0});
    course.addCharacter({0, 0, 1.25f + kStandingHeight});
    SurfaceInfo surface;
    // No step has run, so the platform is still where it was added and the velocity reported is
    // the one set on it.
    course.proxy->checkSupport({0, 0, -1, 0}, surface);
    ASSERT_EQ(surface.supportedState, SURFACE_SUPPORTED);
    EXPECT_NEAR(surface.surfaceVelocity.x, 2.0f, 1e-3f);
    EXPECT_NEAR(surface.surfaceNormal.z, 1.0f, 1e-3f);
}

TEST(PhysicsCharacterProxy, SupportStatesOfFlatSteepAndNoGround)
{
    Course course;
    const float angle = 70.0f * kPi / 180.0f;
    course.addFixedBox({3, 3, 0.5f}, {10, 0, 3}, aboutY(-angle));
    course.addCharacter({0, 0, kStandingHeight});
    SurfaceInfo surface;
    course.proxy->checkSupport({0, 0, -1, 0}, surface);
    EXPECT_EQ(surface.supportedState, SURFACE_SUPPORTED);

    course.proxy->setPosition({0, 0, 5, 0});
    course.proxy->checkSupport({0, 0, -1, 0}, surface);
    EXPECT_EQ(surface.supportedState, SURFACE_UNSUPPORTED);

    // Against the 70 degree face, with the 60 degree limit: sliding.
    const Vec3 normal{-std::sin(angle), 0, std::cos(angle)};
    const Vec3 face = Vec3{10, 0, 3} + normal * 0.5f;
    // Measured from the capsule's centre. The lower sphere's centre lies nearer the face, 0.51 -
    // 0.45 cos 70 = 0.36 off it, which is less than the radius, so the two are in contact.
    const Vec3 at = face + normal * (kRadius + kKeep + 0.01f);
    course.proxy->setPosition({at.x, at.y, at.z, 0});
    course.proxy->checkSupport({0, 0, -1, 0}, surface);
    EXPECT_EQ(surface.supportedState, SURFACE_SLIDING);
}

TEST(PhysicsCharacterProxy, PushesDynamicBodiesWithItsStrength)
{
    Course course;
    RigidBodyInfo info;
    info.shape = Shape::createBox({0.5f, 0.5f, 0.5f});
    info.position = {2, 0, 0.5f};
    info.mass = 20.0f;
    // This reference is held until after the last read of the crate's position.
    RigidBody* crate = RigidBody::create(info);
    info.shape->removeReference();
    course.world->addEntity(crate);
    course.addCharacter({0, 0, kStandingHeight});
    // The capsule reaches the crate's near face at x = 1.5 after about half a second, leaving some
    // 1.5 seconds of pushing.
    course.walk({2, 0, 0}, 2.0f);
    EXPECT_GT(crate->position().x, 2.5f);
    crate->removeReference();
}

// Records what the proxy reports. The collidable pointers are only compared with the wall, never
// followed.
struct Listener : ProxyListener {
    void processConstraints(const CharacterProxy&, const RootCdPoint*, int count) override
    {
        ++integrations;
        lastCount = count;
    }
    void contactPointAdded(const CharacterProxy&, const RootCdPoint& point) override
    {
        added.push_back(point.collidableB);
    }
    void contactPointRemoved(const CharacterProxy&, const RootCdPoint& point) override
    {
        removed.push_back(point.collidableB);
    }
    int integrations = 0;
    int lastCount = 0;
    std::vector<const Collidable*> added;
    std::vector<const Collidable*> removed;
};

TEST(PhysicsCharacterProxy, ListenersHearEachIntegrationAndNewSurfaces)
{
    Course course;
    RigidBody* wall = course.addFixedBox({0.5f, 10, 2}, {3.5f, 0, 2});
    course.addCharacter({0, 0, kStandingHeight});
    Listener listener;
    course.proxy->addListener(&listener);
    course.walk({}, 0.1f);
    EXPECT_EQ(listener.integrations, 6);
    EXPECT_EQ(listener.lastCount, 1); // the floor
    // At speed 4 the wall's stopping place, x = 2.5, is reached after about 0.63 seconds, inside
    // this walk.
    course.walk({4, 0, 0}, 1.0f);
    EXPECT_NE(std::find(listener.added.begin(), listener.added.end(), wall), listener.added.end());
    course.proxy->setPosition({-5, 0, kStandingHeight, 0});
    course.walk({}, 0.1f);
    EXPECT_NE(std::find(listener.removed.begin(), listener.removed.end(), wall), listener.removed.end());
    // The listener is declared after the course and so is destroyed first; it must be off the
    // proxy by then.
    course.proxy->removeListener(&listener);
}

// A plane asks that the velocity's part along its normal be at least its target. Only the count of
// normals is passed on, so a case needs one target per normal.
struct SolveCase {
    const char* name;
    Vec3 wanted;
    std::vector<Vec3> normals;
    std::vector<float> targets;
    Vec3 expected;
};

const float kHalfRoot2 = 0.70710678f;

class PhysicsPlaneSolver : public testing::TestWithParam<SolveCase> {};

TEST_P(PhysicsPlaneSolver, FindsTheNearestAllowedVelocity)
{
    const SolveCase& c = GetParam();
    const Vec3 v =
        CharacterProxy::solvePlanes(c.wanted, c.normals.data(), c.targets.data(), int(c.normals.size()));
    EXPECT_NEAR(v.x, c.expected.x, 1e-4f) << c.name;
    EXPECT_NEAR(v.y, c.expected.y, 1e-4f) << c.name;
    EXPECT_NEAR(v.z, c.expected.z, 1e-4f) << c.name;
}

// In the wedge, clearing the first plane alone turns (0, 0, -1) into (0.5, 0, -0.5), which runs
// into the second, so both must hold and nothing is left. In the squeeze, x would have to be at
// least 1 and at most -1; no velocity meets both, and the expected answer is to stay still.
INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicsPlaneSolver,
    testing::Values(
        SolveCase{"free", {1, 2, 3}, {}, {}, {1, 2, 3}},
        SolveCase{"floor stops the fall", {1, 0, -1}, {{0, 0, 1}}, {0}, {1, 0, 0}},
        SolveCase{"leaving the floor is free", {1, 0, 1}, {{0, 0, 1}}, {0}, {1, 0, 1}},
        SolveCase{"pushed out at the target", {0, 0, 0}, {{0, 0, 1}}, {0.5f}, {0, 0, 0.5f}},
        SolveCase{"crease of two walls", {1, 1, 0.5f}, {{-1, 0, 0}, {0, -1, 0}}, {0, 0}, {0, 0, 0.5f}},
        SolveCase{"corner of three", {1, 1, -1}, {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}, {0, 0, 0}, {0, 0, 0}},
        SolveCase{"wedge leaves the crease line",
                  {0, 0, -1},
                  {{kHalfRoot2, 0, kHalfRoot2}, {-kHalfRoot2, 0, kHalfRoot2}},
                  {0, 0},
                  {0, 0, 0}},
        SolveCase{"squeezed from both sides", {0, 0, 0}, {{1, 0, 0}, {-1, 0, 0}}, {1, 1}, {0, 0, 0}}));

} // namespace
