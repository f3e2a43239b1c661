// Attacker objects on critters with real bodies, through the fixed step: the active window opens
// and closes with the attack marker's value, the sweep strikes each target once per window, and
// the attack's hit types decide who else is struck.
#include "combat/AttackerObject.h"

#include "platform/physics/RigidBody.h"
#include "platform/physics/Shape.h"
#include "platform/physics/World.h"
#include "tests/combat/ArenaFixture.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace {

using arena::Arena;
using arena::Fighter;

// The marker ahead of the attacker, at the height of a fighter's centre: within reach of a target
// standing one unit in front.
const Vec3 kAhead = {0.0f, 0.6f, 0.0f};

class Attacker : public Arena {
protected:
    // The swing's marker value over frames: each step holds a value for a number of frames.
    void run(Fighter& f, std::initializer_list<std::pair<f32, int>> steps)
    {
        for (const auto& [value, frames] : steps)
            for (int i = 0; i < frames; ++i) {
                step();
                f.drive(value, kAhead);
                strike();
            }
    }
};

TEST_F(Attacker, StrikesOncePerWindowAndAgainInASecondWindow)
{
    Fighter& hero = add(0, 0, 0);
    Fighter& dummy = add(0, 1, 1);
    ASSERT_TRUE(start(hero, "swing"));
    EXPECT_EQ(hero.attacker.phase, 1);
    run(hero, {{0.0f, 2}, {1.0f, 4}});
    EXPECT_EQ(hero.attacker.phase, 2);
    ASSERT_EQ(dummy.target.taken.size(), 1u) << "once within the window";
    run(hero, {{0.0f, 2}});
    EXPECT_EQ(hero.attacker.phase, 3);
    run(hero, {{1.0f, 3}});
    ASSERT_EQ(dummy.target.taken.size(), 2u) << "again in the second window";
    EXPECT_NE(dummy.target.taken[0].hitId, dummy.target.taken[1].hitId);
    EXPECT_EQ(dummy.target.taken[0].attacker, &hero.attacker);
    EXPECT_EQ(hero.attacker.struck.size(), 2u);
}

// Two attackers on one target, their windows open together: each hit of one replaces the
// target's last hit id, so that id alone would let the other's swing land again every frame.
// Each swing lands once; a second window of one of them is a swing of its own.
TEST_F(Attacker, EachSwingLandsOnceWhileAnotherAttackerStrikesTheSameTarget)
{
    Fighter& hero = add(0, 0, 0);
    Fighter& flank = add(1.2f, 1.0f, 0);
    Fighter& dummy = add(0, 1, 1);
    const Vec3 fromFlank = {-1.2f, -0.4f, 0.0f}; // its marker where the hero's is
    ASSERT_TRUE(start(hero, "swing"));
    ASSERT_TRUE(start(flank, "swing"));
    const auto both = [&](f32 value, int frames) {
        for (int i = 0; i < frames; ++i) {
            step();
            hero.drive(value, kAhead);
            flank.drive(value, fromFlank);
            strike();
        }
    };
    both(0.0f, 2);
    both(1.0f, 6);
    ASSERT_EQ(dummy.target.taken.size(), 2u) << "one hit of each swing";
    EXPECT_NE(dummy.target.taken[0].attacker, dummy.target.taken[1].attacker);
    EXPECT_NE(dummy.target.taken[0].hitId, dummy.target.taken[1].hitId);
    both(0.0f, 2);
    both(1.0f, 4);
    EXPECT_EQ(dummy.target.taken.size(), 4u) << "a second window of each is a new swing";
}

// A prop's target: no character, and so no line of sight to test; it keeps each record dealt.
class PropTarget final : public CombatTarget {
public:
    bool isTargetable() override { return true; }
    bool isCatchable() override { return false; }
    bool isCharacter() override { return false; }
    bool onHit(HitRecord* record) override
    {
        taken.push_back(*record);
        return true;
    }
    std::vector<HitRecord> taken;
};

// A prop: no character, a fixed box body of its own standing in the world, and a combat target.
class Prop final : public GameObject {
public:
    Prop(phys::World& world, const Vec3& at) : world(world)
    {
        phys::RigidBodyInfo info;
        phys::Shape* shape = phys::Shape::createBox({0.4f, 0.4f, 0.4f});
        info.shape = shape;
        info.position = {at.x, at.y, at.z + 0.4f};
        info.motionType = phys::MOTION_FIXED;
        body = phys::RigidBody::create(info);
        shape->removeReference();
        world.addEntity(body);
        place = at;
        target.attach(this, "prop", 2);
        GameObjectManager::instance().addToGroup(kPropGroup, this);
    }
    ~Prop() override
    {
        GameObjectManager::instance().removeFromGroup(kPropGroup, this);
        world.removeEntity(body);
        body->removeReference();
    }
    const char* getTypeName() const override { return "Prop"; }
    void getPosition(Vec3& out) const override { out = place; }
    Quat getOrientation() const override { return kQuatIdentity; }
    zym::Cell* getCell() const override { return nullptr; }
    CombatTarget* getCombatTarget() override { return &target; }
    bool ownsStrikableBody(const phys::Collidable* collidable) const override { return collidable == body; }
    f32 strikableReach() const override { return 0.8f; }

    static constexpr s32 kPropGroup = 10;
    phys::World& world;
    phys::RigidBody* body = nullptr;
    Vec3 place;
    PropTarget target;
};

// A swing strikes a prop through the body it owns, within the reach the prop reports.
TEST_F(Attacker, StrikesAPropThroughTheBodyItOwns)
{
    Fighter& hero = add(0, 0, 0);
    Prop crate(*physics.kitWorld(), {0.0f, 0.9f, 0.0f});
    ASSERT_TRUE(start(hero, "swing"));
    run(hero, {{0.0f, 2}, {1.0f, 4}});
    ASSERT_EQ(crate.target.taken.size(), 1u) << "once within the window";
    EXPECT_EQ(crate.target.taken[0].attacker, &hero.attacker);
}

TEST_F(Attacker, NeverStrikesItsOwnTeamNorItself)
{
    Fighter& hero = add(0, 0, 0);
    Fighter& friendly = add(0, 1, 0);
    ASSERT_TRUE(start(hero, "swing"));
    run(hero, {{1.0f, 5}});
    EXPECT_TRUE(friendly.target.taken.empty());
    EXPECT_TRUE(hero.target.taken.empty());
}

TEST_F(Attacker, AnAttackWithoutDamageRunsItsPhasesButNeverSweeps)
{
    Fighter& hero = add(0, 0, 0);
    Fighter& dummy = add(0, 1, 1);
    ASSERT_TRUE(start(hero, "feint"));
    run(hero, {{1.0f, 4}});
    EXPECT_EQ(hero.attacker.phase, 2);
    EXPECT_EQ(hero.attacker.activated, 1);
    EXPECT_TRUE(dummy.target.taken.empty());
}

TEST_F(Attacker, ASingleTargetAttackStrikesOnlyTheTargetNearestItsLine)
{
    Fighter& hero = add(0, 0, 0);
    Fighter& aside = add(0.45f, 1.1f, 1);
    Fighter& ahead = add(-0.1f, 1.0f, 1);
    ASSERT_TRUE(start(hero, "single"));
    run(hero, {{1.0f, 3}, {0.0f, 2}, {1.0f, 3}});
    EXPECT_EQ(ahead.target.taken.size(), 1u);
    EXPECT_TRUE(aside.target.taken.empty()) << "nor in later frames, nor in a later window";
}

TEST_F(Attacker, StartingWhileTheMarkerIsStillHighWaitsForItToFallWhenAsked)
{
    Fighter& hero = add(0, 0, 0);
    Fighter& dummy = add(0, 1, 1);
    hero.drive(1.0f, kAhead);
    hero.attacker.startInActive = 1;
    ASSERT_TRUE(start(hero, "swing"));
    EXPECT_EQ(hero.attacker.phase, 4);
    EXPECT_EQ(hero.attacker.startInActive, 0);
    run(hero, {{1.0f, 3}});
    EXPECT_TRUE(dummy.target.taken.empty()) << "the old swing's marker strikes nothing";
    run(hero, {{0.0f, 1}, {1.0f, 2}});
    EXPECT_EQ(dummy.target.taken.size(), 1u);
}

TEST_F(Attacker, AnAreaAttackStrikesWhatStandsWithinItsDistanceOfTheStruckTarget)
{
    Fighter& hero = add(0, 0, 0);
    Fighter& struck = add(0, 1, 1);
    Fighter& atTheEdge = add(2, 1, 1); // exactly "distance" (2) from the struck target
    Fighter& beyond = add(-2.2f, 1, 1);
    ASSERT_TRUE(start(hero, "quake"));
    run(hero, {{1.0f, 2}});
    ASSERT_EQ(struck.target.taken.size(), 1u) << "the centre is struck once, never as its own splash";
    ASSERT_EQ(atTheEdge.target.taken.size(), 1u);
    EXPECT_TRUE(beyond.target.taken.empty());
    EXPECT_TRUE(hero.target.taken.empty()) << "never the attacker";
    const HitRecord& splash = atTheEdge.target.taken[0];
    EXPECT_EQ(splash.hitId, struck.target.taken[0].hitId);
    EXPECT_EQ(splash.target, &atTheEdge.target);
    // The splash target joins the attacker's struck list with the struck target.
    EXPECT_EQ(hero.attacker.struck.size(), 2u);
}

TEST_F(Attacker, FailsWithoutANameACharacterOrAttackData)
{
    Fighter& hero = add(0, 0, 0);
    EXPECT_FALSE(hero.attacker.startAttack(nullptr, nullptr, -1, 0, hero.body.get()));
    EXPECT_FALSE(hero.attacker.startAttack("swing", nullptr, -1, 0, nullptr));
    EXPECT_EQ(hero.attacker.character, nullptr);
    hero.attacker.setCharacter(hero.body.get());
    EXPECT_FALSE(start(hero, "no_such_attack"));
    EXPECT_EQ(hero.attacker.attack, nullptr);
}

TEST_F(Attacker, TheChainEndsOnlyOnceItsTimeDropsBelowZero)
{
    Fighter& hero = add(0, 0, 0);
    hero.attacker.setAttackLevel(2);
    EXPECT_FLOAT_EQ(hero.attacker.chainTime, 0.6f);
    hero.attacker.chainHits = 3;
    hero.attacker.tickChain(0.5f);
    hero.attacker.tickChain(0.1f);
    EXPECT_EQ(hero.attacker.attackLevel, 2u) << "down to 0 keeps the chain";
    hero.attacker.setAttackLevel(2);
    hero.attacker.tickChain(0.59f);
    EXPECT_EQ(hero.attacker.attackLevel, 2u);
    hero.attacker.tickChain(0.02f);
    EXPECT_EQ(hero.attacker.attackLevel, 0u);
    EXPECT_EQ(hero.attacker.chainHits, 0);
    EXPECT_FLOAT_EQ(hero.attacker.chainTime, 0.0f);
}

// The wedge of a character of radius r without combos, and one deepened by hand.
TEST_F(Attacker, TheWedgeKeepsItsSidesAndNeverReachesBehind)
{
    Fighter& hero = add(0, 0, 0);
    AttackWedge wedge = hero.attacker.wedge;
    const f32 r = hero.body->getRadius();
    EXPECT_FLOAT_EQ(wedge.halfWidth, r);
    EXPECT_FLOAT_EQ(wedge.farHalfWidth, 2.5f * r);
    EXPECT_FLOAT_EQ(wedge.depth, 0.0f);

    wedge.depth = 4.0f;
    hero.attacker.setAttackFrustrum(wedge, nullptr);
    const Vec3 at = hero.body->getPosition();
    struct Case {
        Vec3 offset;
        bool inside;
    };
    const Case cases[] = {
        {{0.0f, 2.0f, 0.0f}, true},   // straight ahead
        {{0.0f, 0.0f, 0.0f}, true},   // level with the character: forward dot 0
        {{0.0f, -1.0f, 0.0f}, false}, // behind
        {{r, 0.0f, 0.0f}, false},     // on the right side plane
        {{-r, 0.0f, 0.0f}, false},    // on the left side plane
        {{3.0f, 1.0f, 0.0f}, false},  // wide of it
    };
    for (const Case& c : cases)
        EXPECT_EQ(hero.attacker.isInAttackWedge(&wedge, at + c.offset), c.inside)
            << c.offset.x << ", " << c.offset.y;
}

} // namespace
