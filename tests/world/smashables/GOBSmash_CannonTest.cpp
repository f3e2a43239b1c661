// The smash cannon on the physics level: its first fuse after the random wait, only with the player
// in front; a forced shot; switching automatic fire; the shot's ball and its slow fall.
#include "world/smashables/GOBSmash_Cannon.h"

#include "combat/Combat.h"
#include "gameobject/GameObjectFactory.h"
#include "platform/physics/Action.h"
#include "platform/physics/World.h"
#include "tests/support/PropSets.h"
#include "tests/world/EffectPhysicsFixture.h"
#include "tools/resbuild/AttributeBlockWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

using effectphysicstest::EffectPhysicsTest;
using effecttest::kStep; // a frame: the objects' step, then two physics steps
using Writer = resbuild::AttributeBlockWriter;
// Turned so that the barrel (the third axis) points along +X, or along -X.
const Quat kAlongX = {0.0f, std::sqrt(0.5f), 0.0f, std::sqrt(0.5f)};
const Quat kAlongMinusX = {0.0f, -std::sqrt(0.5f), 0.0f, std::sqrt(0.5f)};

// Cannons on the physics level (a floor at z = 0) and a player: a fighting character without a
// body, so he stands at the origin. The balls are props of "smash_cannon_ball", whose effect
// "fx/fx_loose" brings two boxes.
class CannonTest : public EffectPhysicsTest {
protected:
    CannonTest()
    {
        GameObjectFactory::registerType(GOBSmashable::kTypeId, GOBSmashable::create);
        GameObjectFactory::registerType(GOBSmash_Cannon::kTypeId, GOBSmash_Cannon::create);
        ballProps = makePropSet(GOBSmash_Cannon::kBallProps, "",
                                {{"effectName", "fx/fx_loose"}, {"frozenInPlace", "NEVER"}}, true);
    }
    ~CannonTest() override
    {
        GameObjectManager::instance().destroyAll();
        ZUvoGameObjectGenProps::clearNamedSets();
        GameObjectFactory::registry().erase(GOBSmashable::kTypeId);
        GameObjectFactory::registry().erase(GOBSmash_Cannon::kTypeId);
    }

    GOBSmash_Cannon* cannon(const Vec3& at, const Quat& turn,
                            const std::function<void(Writer&)>& properties = {})
    {
        Writer writer;
        if (properties)
            properties(writer);
        blocks.push_back(std::make_unique<std::vector<u8>>(writer.build()));
        definitions.push_back(std::make_unique<ObjectDefinitionNode>());
        definitions.back()->attributeBlock = blocks.back()->data();
        definitions.back()->attributeBlockSize = u32(blocks.back()->size());
        fw::GameObjectInitData record;
        record.typeId = GOBSmash_Cannon::kTypeId;
        record.position = at;
        record.orientation = turn;
        record.cell = cell(0);
        record.definition = definitions.back().get();
        record.setName("cannon");
        auto* made = GOBSmash_Cannon::of(GOBSmash_Cannon::create(&record));
        GameObjectManager::instance().adopt(made);
        return made;
    }
    Combat* addPlayer()
    {
        fw::GameObjectInitData record;
        record.typeId = Combat::kTypeId;
        Combat* hero = Combat::of(Combat::create(&record));
        if (!hero)
            return nullptr;
        GameObjectManager::instance().adopt(hero->gameObject());
        hero->controlMode_ = kControlModePlayer;
        return hero;
    }
    void frame()
    {
        step();
        physics.tick(2);
    }
    static std::vector<GOBSmashable*> balls()
    {
        std::vector<GOBSmashable*> found;
        for (fw::GameObjectBase* object : GameObjectManager::instance().objects()) {
            GOBSmashable* prop = GOBSmashable::of(object);
            if (prop && !GOBSmash_Cannon::of(object))
                found.push_back(prop);
        }
        return found;
    }

    std::unique_ptr<ZUvoGameObjectGenProps> ballProps;
    std::vector<std::unique_ptr<std::vector<u8>>> blocks;
    std::vector<std::unique_ptr<ObjectDefinitionNode>> definitions;
};

// With the defaults the first wait is 2 to 4 s and the first period 3.5 to 6.5 s; a cannon lights
// its fuse once both have passed (5.5 to 10.5 s after it was made), and only with the player more
// than 0.92 ahead of its barrel.
TEST_F(CannonTest, TheFirstFuseLightsAfterTheWaitAndAPeriodOfThreeAndAHalfToSixAndAHalfSeconds)
{
    ASSERT_NE(addPlayer(), nullptr);
    std::vector<GOBSmash_Cannon*> facing;
    for (int i = 0; i < 6; ++i)
        facing.push_back(cannon({-3.0f, f32(i), 0.5f}, kAlongX));
    GOBSmash_Cannon* away = cannon({-3.0f, -2.0f, 0.5f}, kAlongMinusX);
    GOBSmash_Cannon* close = cannon({-0.5f, -4.0f, 0.0f}, kAlongX); // the player 0.5 ahead
    std::vector<f32> expected;
    for (GOBSmash_Cannon* c : facing) {
        ASSERT_NE(c, nullptr);
        EXPECT_GE(c->fireTimer, -4.0f);
        EXPECT_LT(c->fireTimer, -2.0f);
        EXPECT_GE(c->shotPeriod, 3.5f);
        EXPECT_LE(c->shotPeriod, 6.5f);
        expected.push_back(c->shotPeriod - c->fireTimer);
    }
    std::vector<f32> lit(facing.size(), -1.0f);
    for (int n = 1; n <= 30 * 11; ++n) {
        for (GOBSmash_Cannon* c : facing)
            c->update(kStep);
        away->update(kStep);
        close->update(kStep);
        for (std::size_t i = 0; i < facing.size(); ++i)
            if (lit[i] < 0.0f && facing[i]->fuseTime > 0.0f)
                lit[i] = f32(n) * kStep;
    }
    for (std::size_t i = 0; i < facing.size(); ++i) {
        EXPECT_GE(lit[i], 5.5f) << i;
        EXPECT_LE(lit[i], 10.5f + kStep) << i;
        EXPECT_NEAR(lit[i], expected[i], kStep * 1.01f) << i;
    }
    EXPECT_EQ(away->fuseTime, 0.0f);
    EXPECT_EQ(close->fuseTime, 0.0f) << "0.5 ahead is not in front";
}

// A spawned cannon reads its property set at once, through its own reading: the first wait and
// period are drawn and it joins the cannons (group 23) once; it leaves them when it goes.
TEST_F(CannonTest, ASpawnedCannonIsReadOnceAndJoinsTheCannons)
{
    const auto props =
        makePropSet("cannon_props", "", {{"extraDelayBeforeShot", "10"}, {"maxShotPeriod", "2"}}, true);
    GOBSmash_Cannon* gun =
        GOBSmash_Cannon::spawn({0.0f, 0.0f, 1.0f}, "cannon_props", {1.0f, 1.0f, 1.0f}, kAlongX);
    ASSERT_NE(gun, nullptr);
    EXPECT_TRUE(gun->initialised);
    EXPECT_GE(gun->fireTimer, -14.0f);
    EXPECT_LT(gun->fireTimer, -12.0f);
    EXPECT_EQ(gun->maxShotPeriod, 2.0f);
    EXPECT_GE(gun->shotPeriod, 1.4f);
    EXPECT_LE(gun->shotPeriod, 2.6f);
    GameObjectManager::ObjectList members;
    GameObjectManager::instance().copyGroup(GOBSmash_Cannon::kGroupCannons, members);
    EXPECT_EQ(members, GameObjectManager::ObjectList{gun});
    GameObjectManager::instance().deleteObject(gun);
    frame();
    members.clear();
    GameObjectManager::instance().copyGroup(GOBSmash_Cannon::kGroupCannons, members);
    EXPECT_TRUE(members.empty());
}

// A forced shot lights at the next update with the player behind; one second later the fuse has
// burnt down, the ball is out and the timer counts again from 0.
TEST_F(CannonTest, AForcedShotFiresOneSecondLaterWhateverTheAim)
{
    ASSERT_NE(addPlayer(), nullptr);
    GOBSmash_Cannon* gun = cannon({-3.0f, 0.0f, 0.5f}, kAlongMinusX);
    ASSERT_NE(gun, nullptr);
    gun->forceFire();
    frame();
    EXPECT_EQ(gun->fuseTime, 1.0f - kStep);
    EXPECT_EQ(gun->fireTimer, 0.0f);
    for (int n = 0; n < 28; ++n)
        frame();
    EXPECT_TRUE(balls().empty());
    frame();
    frame();
    EXPECT_EQ(gun->fuseTime, 0.0f);
    ASSERT_EQ(balls().size(), 1u);
    EXPECT_TRUE(balls()[0]->dieAfterContactHit);
    EXPECT_GT(gun->fireTimer, 0.0f);
}

// The switch of the script command: off stops the timer where nothing counts; on restarts a
// stopped timer at 2 s and leaves a running one alone.
TEST_F(CannonTest, AutoFireOffNeverFiresAndOnAgainRestartsTwoSecondsIn)
{
    ASSERT_NE(addPlayer(), nullptr);
    GOBSmash_Cannon* gun = cannon({-3.0f, 0.0f, 0.5f}, kAlongX);
    ASSERT_NE(gun, nullptr);
    gun->setAutoFire(false);
    for (int n = 0; n < 30 * 8; ++n)
        gun->update(kStep);
    EXPECT_EQ(gun->fireTimer, GOBSmash_Cannon::kAutoFireOff);
    EXPECT_EQ(gun->fuseTime, 0.0f);

    gun->setAutoFire(true);
    EXPECT_EQ(gun->fireTimer, 2.0f);
    gun->fireTimer = 0.5f;
    gun->setAutoFire(true);
    EXPECT_EQ(gun->fireTimer, 0.5f);
    gun->fireTimer = 0.0f;
    gun->setAutoFire(true);
    EXPECT_EQ(gun->fireTimer, 0.0f);
}

// A fuse that burns down after the player went: the sound stops and no ball is made.
TEST_F(CannonTest, AFuseBurningDownWithoutAPlayerMakesNoBall)
{
    Combat* hero = addPlayer();
    ASSERT_NE(hero, nullptr);
    GOBSmash_Cannon* gun = cannon({-3.0f, 0.0f, 0.5f}, kAlongX);
    gun->forceFire();
    gun->update(kStep);
    ASSERT_GT(gun->fuseTime, 0.0f);
    hero->controlMode_ = kControlModeNone;
    for (int n = 0; n < 35; ++n)
        gun->update(kStep);
    EXPECT_EQ(gun->fuseTime, 0.0f);
    EXPECT_TRUE(balls().empty());
}

// The ball flies from the muzzle, one unit along the barrel and 0.65 up; its first body carries
// an upward 7.5 m/s^2 against gravity, which its second body does not.
TEST_F(CannonTest, TheBallsFirstBodyFallsMoreSlowlyThanTheOther)
{
    ASSERT_NE(addPlayer(), nullptr);
    GOBSmash_Cannon* gun = cannon({-20.0f, 0.0f, 3.0f}, kAlongX);
    gun->fuseTime = kStep; // burns down at the next update
    gun->update(kStep);
    ASSERT_EQ(balls().size(), 1u);
    GOBSmashable* ball = balls()[0];
    phys::RigidBody* first = ball->getFirstBody();
    ASSERT_NE(first, nullptr);
    phys::World* world = first->world();
    ASSERT_NE(world, nullptr);
    ASSERT_EQ(world->actions().size(), 1u);
    EXPECT_EQ(world->actions()[0]->entity(), first);
    phys::RigidBody* second = nullptr;
    for (phys::RigidBody* body : world->entities())
        if (body != first && ball->ownsBody(body))
            second = body;
    ASSERT_NE(second, nullptr);

    // Thrown along the barrel toward the player at the origin, 20 away: strength 2500 along the
    // barrel, 0.15 of it up.
    EXPECT_GT(first->linearVelocity().x, 0.0f);
    EXPECT_GT(first->linearVelocity().z, 0.0f);
    const f32 firstBefore = first->linearVelocity().z;
    const f32 secondBefore = second->linearVelocity().z;
    for (int n = 0; n < 6; ++n)
        physics.tick(2); // 0.2 s
    const f32 gained =
        (first->linearVelocity().z - firstBefore) - (second->linearVelocity().z - secondBefore);
    EXPECT_NEAR(gained, 7.5f * 0.2f, 0.15f);
}

} // namespace
