// The enemy cart on the control tests' floor: its ground ray, its drive along a marker route ahead
// of the player, a route entry that does not resolve, a cart without a body, its peasant and its
// throw cycle.
#include "world/characters/EnemyCart.h"

#include "body/Critter.h"
#include "combat/Combat.h"
#include "gameobject/GameObjTempl.h"
#include "physics/PhysicsWorld.h"
#include "tests/world/ActorFixture.h"
#include "world/smashables/GOBSmashable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using actortest::ActorWorld;
using controltest::kStep;

constexpr const char* kPeasantTable = R"(
    cNewGoProps{ name = "actor_peasant", resourceName = "peasant_1" }
)";

class CartWorld : public ActorWorld {
protected:
    void SetUp() override
    {
        ActorWorld::SetUp();
        ASSERT_EQ(runScript(g_luaState, kPeasantTable), "");
        GameObjectFactory::registerType(EnemyCart::kTypeId, EnemyCart::create);
        GameObjectFactory::registerType(GOBSmashable::kTypeId, GOBSmashable::create);
    }
    void TearDown() override
    {
        GameObjectManager::instance().destroyAll();
        groups.clear();
        markers.clear();
        MarkerManager::instance().reset();
        GameObjectFactory::registry().erase(EnemyCart::kTypeId);
        GameObjectFactory::registry().erase(GOBSmashable::kTypeId);
        ActorWorld::TearDown();
    }

    template <typename Fill> EnemyCart* cart(Fill fill, const Vec3& at = {0.0f, 0.0f, 0.0f})
    {
        return EnemyCart::of(placedObject(EnemyCart::kTypeId, fill, at));
    }
    // A cart with a body on the route "road", driving while the player is within 30.
    EnemyCart* routeCart()
    {
        return cart([](resbuild::AttributeBlockWriter& w) {
            w.addText("modelRes", "ctl_fighter");
            w.addText("pathRoute", "road");
            w.addFloat("distAheadOfPlayer", 30.0f);
            w.addFloat("throwPeriod", 1000.0f);
        });
    }

    Combat* player(const Vec3& at)
    {
        Combat* hero = character("ctl_fighter", at);
        if (hero)
            hero->controlMode_ = kControlModePlayer;
        return hero;
    }
    void marker(s32 id, const Vec3& at)
    {
        markers.push_back(std::make_unique<Marker>());
        markers.back()->init(false, "route", id, at, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, nullptr);
    }
    void route(const char* name, std::vector<s32> ids)
    {
        groups.push_back(std::make_unique<MarkerGroup>());
        groups.back()->name = name;
        groups.back()->ids = std::move(ids);
        MarkerManager::instance().registerGroup(groups.back().get());
    }
    static std::vector<GOBSmashable*> bales()
    {
        std::vector<GOBSmashable*> found;
        for (fw::GameObjectBase* object : GameObjectManager::instance().objects())
            if (GOBSmashable* prop = GOBSmashable::of(object))
                found.push_back(prop);
        return found;
    }
    static f32 floorHeight(const Vec3& at)
    {
        RayHit hit;
        EXPECT_TRUE(
            currentPhysicsWorld()->castRay(at + Vec3{0, 0, 1}, at - Vec3{0, 0, 9}, 0x2010, nullptr, hit));
        return hit.point.z;
    }

    std::vector<std::unique_ptr<Marker>> markers;
    std::vector<std::unique_ptr<MarkerGroup>> groups;
};

// The ride height above the ray's hit is 0.52; up to 0.1 above it the cart neither snaps nor
// falls. Each row starts with a vertical speed of -0.3, damped by 1/12 in the frame.
struct GroundCase {
    f32 above;         // the body's height over the floor before the frame
    f32 expectedAbove; // after it
    f32 expectedVz;
};
constexpr f32 kDamped = -0.3f * (1.0f - 5.0f / 60.0f);
const GroundCase kGroundCases[] = {
    {0.4f, 0.52f, 0.0f},                                     // lifted, its fall stopped
    {0.55f, 0.55f + kDamped* kStep, kDamped},                // left alone
    {0.7f, 0.7f + (kDamped - 1.0f) * kStep, kDamped - 1.0f}, // falls faster
};

class CartGround : public CartWorld, public testing::WithParamInterface<GroundCase> {};

TEST_P(CartGround, TheGroundRayLiftsLeavesOrDropsTheCart)
{
    EnemyCart* made = cart([](resbuild::AttributeBlockWriter& w) { w.addText("modelRes", "ctl_fighter"); },
                           {1.0f, 2.0f, 0.0f});
    ASSERT_NE(made, nullptr);
    ASSERT_NE(made->getCritter(), nullptr);
    const f32 floor = floorHeight({1.0f, 2.0f, 0.0f});
    const Vec3 start = {1.0f, 2.0f, floor + GetParam().above};
    made->getCritter()->warpTo(start, made->cartRotation(), nullptr);
    made->velocity = {0.0f, 0.0f, -0.3f};

    made->update(kStep);
    EXPECT_NEAR(made->velocity.z, GetParam().expectedVz, 1e-5f);
    EXPECT_NEAR(made->cartPosition().z - floor, GetParam().expectedAbove, 1e-4f);
    EXPECT_NEAR(made->cartPosition().x, 1.0f, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Heights, CartGround, testing::ValuesIn(kGroundCases));

// Along a bent route: the cart starts on the first marker facing the second, drives ahead while
// the player is near, takes the corner 0.5 before the marker and comes to rest at the last one,
// run a little past it (nothing pushes a cart toward a target behind it).
TEST_F(CartWorld, TheCartDrivesItsRouteWhileThePlayerIsNearAndSettlesOnTheLastMarker)
{
    marker(1, {0.0f, 0.0f, 0.0f});
    marker(2, {0.0f, 6.0f, 0.0f});
    marker(3, {-6.0f, 6.0f, 0.0f});
    route("road", {1, 2, 3});
    ASSERT_NE(player({0.0f, -3.0f, 0.0f}), nullptr);
    EnemyCart* made = routeCart();
    ASSERT_NE(made, nullptr);
    EXPECT_NEAR(made->cartPosition().y, 0.0f, 1e-4f);
    Vec3 forward;
    quatAxisY(forward, made->cartRotation());
    EXPECT_NEAR(forward.y, 1.0f, 1e-4f);
    EXPECT_EQ(made->routeIndex, 0);

    step(60);
    EXPECT_GT(made->cartPosition().y, 1.0f) << "the cart drives toward the second marker";
    EXPECT_GT(made->wheelSpeed, 0.0f);

    step(600);
    EXPECT_EQ(made->routeIndex, 1);
    EXPECT_NEAR(made->targetPoint.x, -6.0f, 1e-4f);
    EXPECT_LT(made->cartPosition().x, -5.9f);
    EXPECT_GT(made->cartPosition().x, -7.5f);
    EXPECT_NEAR(made->cartPosition().y, 6.0f, 0.3f);
    EXPECT_LT(vec3Length(made->velocity), 0.05f) << "it has come to rest on the last marker";
}

TEST_F(CartWorld, ACartWaitsWhileThePlayerLagsFartherBehindThanItsDistance)
{
    marker(1, {0.0f, 0.0f, 0.0f});
    marker(2, {0.0f, 6.0f, 0.0f});
    route("road", {1, 2});
    ASSERT_NE(player({0.0f, -40.0f, 0.0f}), nullptr);
    EnemyCart* made = routeCart();
    ASSERT_NE(made, nullptr);
    step(120);
    EXPECT_NEAR(made->cartPosition().y, 0.0f, 1e-3f);
    EXPECT_EQ(made->wheelSpeed, 0.0f);
}

// A route entry whose marker does not exist: the cart keeps its target (the second marker) and
// comes to rest there, run a little past it, instead of switching onto a missing segment.
TEST_F(CartWorld, AtAMarkerThatDoesNotResolveTheCartStopsKeepingItsTarget)
{
    marker(1, {0.0f, 0.0f, 0.0f});
    marker(2, {0.0f, 4.0f, 0.0f});
    route("road", {1, 2, 77, 3});
    marker(3, {0.0f, 12.0f, 0.0f});
    ASSERT_NE(player({0.0f, -3.0f, 0.0f}), nullptr);
    EnemyCart* made = routeCart();
    ASSERT_NE(made, nullptr);
    step(600);
    EXPECT_EQ(made->routeIndex, 0);
    EXPECT_NEAR(made->targetPoint.y, 4.0f, 1e-4f);
    EXPECT_GT(made->cartPosition().y, 3.9f);
    EXPECT_LT(made->cartPosition().y, 5.5f);
    EXPECT_LT(vec3Length(made->velocity), 0.05f);
}

// Without "modelRes" the cart has no body: it stands where it was placed, its peasant on it, and
// its throw cycle still runs.
TEST_F(CartWorld, ACartWithoutABodyStandsStillAndStillThrows)
{
    marker(1, {0.0f, 0.0f, 0.0f});
    marker(2, {0.0f, 6.0f, 0.0f});
    route("road", {1, 2});
    ASSERT_NE(player({0.0f, -3.0f, 0.0f}), nullptr);
    EnemyCart* made = cart(
        [](resbuild::AttributeBlockWriter& w) {
            w.addText("pathRoute", "road");
            w.addFloat("distAheadOfPlayer", 30.0f);
        },
        {2.0f, 0.0f, 0.0f});
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getCritter(), nullptr);
    made->forceThrow = true;
    made->forceTaunt = true;
    step(120);
    EXPECT_EQ(made->cartPosition().y, 0.0f);
    EXPECT_FALSE(made->forceThrow);
    EXPECT_FALSE(made->forceTaunt);
    EXPECT_EQ(made->throwDelay, 0.0f);
    ASSERT_NE(Actor::of(made->peasant.target()), nullptr);
    // It stands on the first marker, not where its record was placed, and answers that place.
    f32 aim[7];
    made->transformProvider.getAimTransform(aim);
    EXPECT_EQ(aim[0], 0.0f);
    EXPECT_EQ(aim[1], 0.0f);
    EXPECT_EQ(aim[6], made->cartRotation().w);
}

TEST_F(CartWorld, ThePeasantRidesBehindTheMiddleFacingThePlayerAndGoesWithTheCart)
{
    marker(1, {0.0f, 0.0f, 0.0f});
    marker(2, {0.0f, 6.0f, 0.0f});
    route("road", {1, 2});
    ASSERT_NE(player({5.0f, 0.0f, 0.0f}), nullptr);
    EnemyCart* made = routeCart();
    ASSERT_NE(made, nullptr);
    step(2);
    Actor* peasant = Actor::of(made->peasant.target());
    ASSERT_NE(peasant, nullptr);
    EXPECT_EQ(peasant->defaultAnimId, Actor::kIdleAnim);
    Vec3 at;
    peasant->getPosition(at);
    const Vec3 cartAt = made->cartPosition();
    Vec3 forward;
    quatAxisY(forward, made->cartRotation());
    EXPECT_NEAR(vec3Dot(at - cartAt, forward), -0.35f, 0.02f);
    Vec3 facing;
    quatAxisY(facing, peasant->getOrientation());
    EXPECT_GT(facing.x, 0.95f) << "toward the player at +X";

    const s32 peasantId = peasant->objectId;
    GameObjectManager::instance().deleteObject(made);
    step(1);
    EXPECT_FALSE(alive(peasantId));
}

// The throw cycle: past the period with the player near, the peasant starts a throw; the timer
// restarts and the release comes 0.65 s later, when the bale leaves 1.3 behind the cart's middle
// and 0.5 up. A player out of range is not thrown at, except on a forced throw.
TEST_F(CartWorld, AThrowStartsPastThePeriodOnlyInRangeOrWhenForced)
{
    ASSERT_NE(player({0.0f, -20.0f, 0.0f}), nullptr);
    EnemyCart* made = cart([](resbuild::AttributeBlockWriter& w) {
        w.addText("modelRes", "ctl_fighter");
        w.addFloat("throwPeriod", 0.5f);
        w.addFloat("maxThrowDst", 15.0f);
    });
    ASSERT_NE(made, nullptr);
    step(60);
    EXPECT_EQ(made->throwDelay, 0.0f) << "the player is 20 away";
    EXPECT_GT(made->throwTimer, 0.9f);

    made->forceThrow = true;
    step(1);
    EXPECT_NEAR(made->throwDelay, 0.65f - kStep, 1e-5f);
    EXPECT_NEAR(made->throwTimer, 0.0f, 1e-6f);
    EXPECT_FALSE(made->forceThrow);
    step(37);
    EXPECT_GT(made->throwDelay, 0.0f);
    EXPECT_TRUE(bales().empty());
    step(2);
    EXPECT_EQ(made->throwDelay, 0.0f);
    ASSERT_EQ(bales().size(), 1u);
    Vec3 at;
    Quat turn;
    bales()[0]->getTransform(at, turn);
    Vec3 forward;
    quatAxisY(forward, made->cartRotation());
    EXPECT_NEAR(vec3Dot(at - made->cartPosition(), forward), -1.3f, 1e-3f);
    EXPECT_NEAR(at.z - made->cartPosition().z, 0.5f, 1e-3f);
}

} // namespace
