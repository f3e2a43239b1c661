// The fighting control's special moves on the floor of the control's test world: catches, grabs,
// carries, throws of characters and props, a thrown character's hits, the drop of a lost carry.
// Another section's behaviour a test needs (a hit reaction into CS_THROW, the next step of a
// chain) is driven directly.
#include "combat/CombatAttackProperties.h"
#include "combat/CombatButtonState.h"
#include "combat/CombatHitList.h"
#include "combat/CombatWorld.h"
#include "combat/SpinTracker.h"
#include "tests/combat/ControlFixture.h"
#include "tests/support/GameObjects.h"
#include "tests/support/NodeGraphs.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using controltest::Fighter;

// The moves of the tests: a carry that launches, a catch window whose next step grabs, what a
// thrown body strikes with, and the shared "lostcarry".
constexpr const char* kCarryTables = R"(
    combat_data_stuff = { base_hp = 100, anim_basespeed = 1, combo_maxtime = 0.6, vertradius = 5 }
    combatattackdata_list = {
        { char = "ctl_fighter", name = "attack_1", atklvl = 1, damage = 1.0 },
        { char = "ctl_fighter", name = "carry", atklvl = 2, hittype = { 4, 6, 10 } },
        { char = "ctl_fighter", name = "catch", time = 1.0, feather = 1.0, distance = 0.5,
          hittype = { 1, 10, 14 } },
        { char = "ctl_fighter", name = "slam", atklvl = 3, hittype = { 4, 10 } },
        { char = "ctl_fighter", name = "flying", atklvl = 1, damage = 5 },
        { char = "ctl_fighter", name = "spin", atklvl = 2, time = 0.5, hittype = { 4, 10, 12 } },
        { char = "ctl_fighter", name = "whirl", hittype = { 10, 12 } },
        { char = "ctl_fighter", name = "heave", atklvl = 2, hittype = { 4, 6, 10 } },
        { char = "generic", name = "lostcarry", atklvl = 4 },
    }
    combatattackproperties_list = {
        { char = "ctl_fighter", name = "carry", type = 6, min_dir = { 0, 1, 1 }, max_dir = { 0, 1, 1 },
          min_lvl = 1, max_lvl = 5, timeperlvl = 0.25, distperlvl = 1.5, gravity = 9.8 },
        { char = "ctl_fighter", name = "carry", type = 4, secondaryattack = "flying" },
        { char = "ctl_fighter", name = "heave", type = 6, min_dir = { 0, 0, 1 }, max_dir = { 0, 0, 1 },
          min_lvl = 1, max_lvl = 5, timeperlvl = 0.25, distperlvl = 1.5, gravity = 9.8 },
        { char = "generic", name = "lostcarry", type = 6, min_dir = { 1, 0, 0 }, max_dir = { 1, 0, 0 },
          min_lvl = 1, max_lvl = 5, timeperlvl = 0.5, distperlvl = 1.0, gravity = 9.8 },
    }
    combat_special_moves = {
        ctl_fighter = {
            { part0 = { attack = "catch", targets = { "ctl_fighter" } }, part1 = { attack = "slam" } },
            { attack = "carry" },
            { attack = "spin" },
            { attack = "whirl" },
            { attack = "heave" },
        },
    }
)";

constexpr f32 kDt = controltest::kStep;

class CarryWorld : public controltest::ControlWorld {
protected:
    void SetUp() override
    {
        ControlWorld::SetUp();
        ASSERT_EQ(runScript(g_luaState, kCarryTables), "");
        readCombatDataStuff(combatGlobals().tuning);
        CombatAttackData::loadList("generic", 0);
        CombatAttackProperties::loadList("generic");
        combatButtonState().reset();
        saved = combatWorld::hooks();
    }
    void TearDown() override
    {
        combatWorld::hooks() = saved;
        ControlWorld::TearDown();
    }

    static const CombatAttackData* attack(const char* name)
    {
        const s32 noGroup = 0;
        return findAttackData("ctl_fighter", name, nullptr, noGroup);
    }
    // The fighter is in the move (the special set index) with the attack current, playing a
    // clip that is neither done nor looping.
    static void inMove(Fighter& f, s32 set, const char* name)
    {
        f.attacker.moveSet.currentMove = set;
        f.attacker.attack = attack(name);
        f.ctl().setState(CS_SPECIAL, false, 0);
        f.ctl().playAnim(ANIM_KNOCKDOWN_1, 5, 0.2f, 0.0f);
    }
    // The carrier's marker says whether it holds (1) or lets go (0).
    static void marker(Fighter& f, f32 value)
    {
        f.attacker.attackMarker = f.body->BodyInstanceList::findMarker("m_attack");
        f.attacker.attackMarker->current[POSE_WEIGHT] = value;
    }
    // A carry of victim in CS_THROW, as its hit reaction puts it there.
    void carry(Fighter& carrier, Fighter& victim)
    {
        inMove(carrier, 1, "carry");
        carrier.ctl().grabTarget(attack("carry"), &victim.target, nextHitId());
        victim.ctl().setState(CS_THROW, false, 0);
    }
    static Vec3 knockback(const Fighter& f)
    {
        return {f.target.current.knockback[0], f.target.current.knockback[1], f.target.current.knockback[2]};
    }
    static void tick(Fighter& f)
    {
        const f32 dt = kDt;
        f.ctl().tick(&dt);
    }
    // A catch by the catch move's window: the set moves on to its grab step, whose hit the caught
    // fighter takes and whose carry holds it; a miss leaves the window on its step, nothing held.
    static void expectCaught(const Fighter& hero, const Fighter& goblin, bool caught, const char* what)
    {
        EXPECT_EQ(hero.attacker.moveSet.specialMoves[0].value, caught ? 1 : 0) << what;
        EXPECT_EQ(hero.attacker.getCarried(), caught ? &goblin : nullptr) << what;
        ASSERT_EQ(goblin.target.taken.size(), caught ? 1u : 0u) << what;
        if (caught) {
            EXPECT_EQ(goblin.target.taken.back().attack, attack("slam")) << what;
            EXPECT_EQ(goblin.target.taken.back().attacker, &hero.attacker) << what;
        }
    }

    combatWorld::Hooks saved;
};

struct CatchCase {
    const char* what;
    Vec3 offset; // the falling fighter from the catcher
    bool caught;
};

// Reach 0 + feather 1 + distance 0.5 across, 0 + feather 1 up; both boundaries are inside, and
// the target must stand at least the wedge's half width (0.5) above to be found.
const CatchCase kCatchCases[] = {
    {"at the horizontal boundary", {1.5f, 0.0f, 0.75f}, true},
    {"just past it", {1.502f, 0.0f, 0.75f}, false},
    {"at the vertical boundary", {0.0f, 1.0f, 1.0f}, true},
    {"just above it", {0.0f, 1.0f, 1.002f}, false},
};

class CatchAtReach : public CarryWorld, public testing::WithParamInterface<CatchCase> {};

TEST_P(CatchAtReach, CatchesInsideTheReachOnly)
{
    const CatchCase& c = GetParam();
    Fighter& hero = fighter();
    Fighter& goblin = fighter(5.0f, 0.0f, 1);
    const Vec3 at = hero.body->getPosition() + c.offset;
    goblin.body->setOrigin(at, goblin.body->getOrientation());
    // Knocked into the air by a distance knockback and falling.
    goblin.target.current.attack = attack("attack_1");
    goblin.target.current.knockbackType = 3;
    goblin.ctl().setState(CS_AIRHIT, false, 0);
    goblin.ctl().mover.active = true;
    goblin.ctl().mover.velocity = {0.0f, 0.0f, -1.0f};
    inMove(hero, 0, "catch");
    const int before = hero.owner.motionResets;

    tick(hero);

    expectCaught(hero, goblin, c.caught, c.what);
    EXPECT_EQ(hero.owner.motionResets - before, c.caught ? 1 : 0)
        << c.what << ": a catch stops the catcher once";
    EXPECT_EQ(hero.ctl().state, CS_SPECIAL) << c.what << ": the window runs on either way";
}

INSTANTIATE_TEST_SUITE_P(Places, CatchAtReach, testing::ValuesIn(kCatchCases));

TEST_F(CarryWorld, ARisingOrUnlistedFighterIsNotCaught)
{
    Fighter& hero = fighter();
    Fighter& goblin = fighter(5.0f, 0.0f, 1);
    goblin.body->setOrigin(hero.body->getPosition() + Vec3{0.5f, 0.0f, 0.75f}, goblin.body->getOrientation());
    goblin.target.current.attack = attack("attack_1");
    goblin.target.current.knockbackType = 3;
    goblin.ctl().setState(CS_AIRHIT, false, 0);
    goblin.ctl().mover.active = true;
    inMove(hero, 0, "catch");

    goblin.ctl().mover.velocity = {0.0f, 0.0f, 0.0f};
    tick(hero);
    expectCaught(hero, goblin, false, "vertical speed 0 is not falling");
    EXPECT_EQ(hero.owner.motionResets, 0);

    goblin.ctl().mover.velocity = {0.0f, 0.0f, -1.0f};
    goblin.owner.key = "troll";
    tick(hero);
    expectCaught(hero, goblin, false, "the set may not catch a troll");
    EXPECT_EQ(hero.owner.motionResets, 0);

    goblin.owner.key = controltest::kBodyName;
    tick(hero);
    expectCaught(hero, goblin, true, "a listed fighter falling within reach");
    EXPECT_EQ(hero.owner.motionResets, 1);
}

TEST_F(CarryWorld, GrabCarryAndThrowACharacter)
{
    Fighter& hero = fighter();
    Fighter& goblin = fighter(0.0f, 1.2f, 1);
    const u32 serial = nextHitId() + 1;
    carry(hero, goblin);

    // The grab: a hit of the carry attack under the serial, facing the carrier.
    ASSERT_EQ(goblin.target.taken.size(), 1u);
    const HitRecord& grab = goblin.target.taken.back();
    EXPECT_EQ(grab.hitId, serial);
    EXPECT_EQ(grab.attack, attack("carry"));
    EXPECT_EQ(grab.attacker, &hero.attacker);
    EXPECT_NEAR(grab.facing[0], 0.0f, 1e-5f);
    EXPECT_NEAR(grab.facing[1], -1.0f, 1e-5f);
    EXPECT_EQ(hero.attacker.getCarried(), &goblin);

    // Held while the marker is high: nothing is thrown.
    marker(hero, 1.0f);
    tick(hero);
    EXPECT_EQ(goblin.ctl().state, CS_THROW);
    EXPECT_EQ(hero.ctl().state, CS_SPECIAL);

    // Let go when it falls: the launch record read at the grab's level 2, along +y.
    marker(hero, 0.0f);
    tick(hero);
    EXPECT_EQ(goblin.ctl().state, CS_AIRHIT) << "flies through CS_FLOAT";
    EXPECT_EQ(goblin.target.current.knockbackType, 6u);
    EXPECT_EQ(goblin.target.current.attackLevel, 2);
    const Vec3 v = knockback(goblin);
    EXPECT_NEAR(v.x, 0.0f, 1e-4f);
    EXPECT_GT(v.y, 0.0f);
    EXPECT_EQ(hero.attacker.getCarried(), nullptr) << "a throw ends the carry";
    EXPECT_TRUE(hero.ctl().isFreeCancel());
    EXPECT_EQ(hero.ctl().getEffectiveState(), CS_GROUND);

    // It flies wider, bouncing a little, and strikes with the carry's follow-up attack.
    EXPECT_FLOAT_EQ(goblin.ctl().mover.radius, 0.75f);
    EXPECT_FLOAT_EQ(goblin.ctl().mover.bounceFactor, 0.15f);
    ASSERT_FALSE(goblin.ctl().records.empty());
    EXPECT_EQ(goblin.ctl().records.back().id, CS_NONE);
    EXPECT_TRUE(goblin.ctl().records.back().handler == &CombatControl::updateThrownHits);
    EXPECT_EQ(goblin.ctl().thrownAttack, attack("flying"));
    EXPECT_EQ(goblin.ctl().thrownLink.target(), &hero);
}

TEST_F(CarryWorld, APlainReleaseNeitherPlacesNorLaunches)
{
    for (s32 kind : {3, 60}) {
        fighters.clear();
        Fighter& hero = fighter();
        Fighter& goblin = fighter(0.0f, 1.2f, 1);
        carry(hero, goblin);
        const Vec3 before = goblin.body->getPosition();

        hero.ctl().throwCarried(&goblin.target, CS_SPECIAL, kind);

        EXPECT_EQ(goblin.ctl().state, CS_THROW) << kind;
        EXPECT_EQ(goblin.body->getPosition().y, before.y) << kind;
        EXPECT_EQ(vec3LengthSq(knockback(goblin)), 0.0f) << kind;
        EXPECT_EQ(hero.attacker.getCarried(), nullptr) << kind;
    }
}

// A launch whose direction has no horizontal part, thrown or dropped: nothing turns and nothing
// flies off along a direction made of a zero vector.
TEST_F(CarryWorld, ALaunchStraightUpNormalisesNoZeroVector)
{
    for (s32 carrierState : {CS_SPECIAL, CS_HIT}) {
        fighters.clear();
        Fighter& hero = fighter();
        Fighter& goblin = fighter(0.0f, 1.2f, 1);
        inMove(hero, 4, "heave");
        hero.ctl().grabTarget(attack("heave"), &goblin.target, nextHitId());
        goblin.ctl().setState(CS_THROW, false, 0);
        const Quat facing = goblin.body->getOrientation();

        hero.ctl().throwCarried(&goblin.target, carrierState, 6);

        const Vec3 v = knockback(goblin);
        EXPECT_TRUE(vec3IsFinite(v)) << carrierState;
        EXPECT_EQ(v.x, 0.0f) << carrierState;
        EXPECT_EQ(v.y, 0.0f) << carrierState;
        const Quat after = goblin.body->getOrientation();
        EXPECT_TRUE(quatIsFinite(after)) << carrierState;
        if (carrierState == CS_HIT) {
            EXPECT_EQ(after.z, facing.z) << "a drop along nothing turns nothing";
            EXPECT_EQ(after.w, facing.w);
        }
        EXPECT_TRUE(vec3IsFinite(goblin.body->getPosition())) << carrierState;
        EXPECT_EQ(goblin.ctl().state, CS_AIRHIT) << carrierState;
    }
}

// The spin's rate on the carrier and the carried one, and its two ends.
struct SpinEndCase {
    const char* what;
    f32 fraction;
    f32 minimum; // applies when above 0
    f32 time;    // the spin time before the tick; the move's own "time" is 0.5
    bool ends;
};

const SpinEndCase kSpinEnds[] = {
    {"below its minimum", 0.4f, 0.5f, 0.0f, true},
    {"at its minimum", 0.5f, 0.5f, 0.0f, false},
    {"a tick past its time", 1.0f, 0.0f, 0.5f - kDt / 2.0f, true},
    {"a tick short of its time", 1.0f, 0.0f, 0.5f - 3.0f * kDt / 2.0f, false},
};

TEST_F(CarryWorld, ASpinPlaysByItsFractionAndEndsBelowItsMinimumOrAfterItsTime)
{
    // A carry gone on into its spin step, on a looping channel (the spin runs), held high.
    const auto spinning = [this]() -> std::pair<Fighter*, Fighter*> {
        fighters.clear();
        Fighter& hero = fighter();
        Fighter& goblin = fighter(0.0f, 1.2f, 1);
        carry(hero, goblin);
        hero.owner.held = &goblin;
        hero.attacker.moveSet.currentMove = 2;
        hero.attacker.attack = attack("spin");
        hero.ctl().playAnim(ANIM_IDLE, 2, 0.2f, 0.0f);
        marker(hero, 1.0f);
        return {&hero, &goblin};
    };
    SpinTracker& spin = spinTracker();

    {
        auto [hero, goblin] = spinning();
        spin = SpinTracker();
        spin.fraction = 1.0f;
        tick(*hero);
        EXPECT_FLOAT_EQ(hero->body->findById(0)->currentEntryOf(0).speed, 3.0f);
        EXPECT_FLOAT_EQ(goblin->body->findById(0)->currentEntryOf(0).speed, 3.0f);
        EXPECT_EQ(hero->owner.motionResets, 0);
        EXPECT_EQ(hero->ctl().state, CS_SPECIAL);
    }

    for (const SpinEndCase& c : kSpinEnds) {
        auto [hero, goblin] = spinning();
        spin = SpinTracker();
        spin.fraction = c.fraction;
        spin.minimumApplies = c.minimum > 0.0f ? 1.0f : 0.0f;
        spin.minimum = c.minimum;
        spin.time = c.time;
        tick(*hero);
        if (c.ends) {
            EXPECT_EQ(hero->owner.motionResets, 1) << c.what;
            EXPECT_EQ(hero->ctl().state, CS_GROUND) << c.what << ": the move is over";
            EXPECT_EQ(hero->attacker.getCarried(), nullptr) << c.what << ": the carry ends with it";
        } else {
            EXPECT_EQ(hero->owner.motionResets, 0) << c.what;
            EXPECT_EQ(hero->ctl().state, CS_SPECIAL) << c.what;
            EXPECT_EQ(hero->attacker.getCarried(), goblin) << c.what;
        }
    }

    // Empty-handed, a quarter speed at no spin.
    fighters.clear();
    Fighter& lone = fighter(4.0f, 0.0f);
    inMove(lone, 3, "whirl");
    lone.ctl().playAnim(ANIM_IDLE, 2, 0.2f, 0.0f);
    spin = SpinTracker();
    tick(lone);
    EXPECT_FLOAT_EQ(lone.body->findById(0)->currentEntryOf(0).speed, 0.25f);
}

// A wall 0.9 to 1.1 ahead of the carrier, across the floor.
resbuild::NodeGraphDescription wallGraph()
{
    resbuild::NodeGraphDescription graph;
    graph.nodes.push_back(graphNode("transform", "walls"));
    resbuild::PhysicsPackfile& physics = graph.physics;
    physics.addBody("wall", physics.addBox(3.0f, 0.1f, 3.0f), phys::MOTION_FIXED, 0.0f, 1.0f, 0.5f, 0.0f);
    physics.addSystemOfAll("walls");
    return graph;
}

TEST_F(CarryWorld, AWallBeforeTheCarryPointStopsTheDroppedCharacterInFrontOfIt)
{
    Fighter& hero = fighter();
    Fighter& goblin = fighter(0.0f, 0.5f, 1);
    carry(hero, goblin);
    // The carry marker holds the carried one 2 ahead, unturned.
    MarkerState carryMarker{};
    carryMarker.current[POSE_ROTATION + 3] = 1.0f;
    carryMarker.current[POSE_TRANSLATION + 1] = 2.0f;
    hero.attacker.carryMarker = &carryMarker;

    hero.ctl().throwCarried(&goblin.target, CS_HIT, 60);
    const Vec3 open = goblin.body->getPosition();
    EXPECT_NEAR(open.y, 2.0f, 1e-4f) << "nothing in the way: at the carry point";

    fighters.clear();
    BuiltGraph wall(wallGraph());
    Fighter& carrier = fighter();
    Fighter& held = fighter(0.0f, 0.5f, 1);
    carry(carrier, held);
    carrier.attacker.carryMarker = &carryMarker;
    carrier.ctl().throwCarried(&held.target, CS_HIT, 60);
    // Dropped facing the carrier (-y): 0.1 short of the wall's near face.
    const Vec3 stopped = held.body->getPosition();
    EXPECT_NEAR(stopped.y, 0.8f, 1e-3f);
    EXPECT_NEAR(stopped.x, 0.0f, 1e-4f);
    carrier.attacker.carryMarker = nullptr;
}

TEST_F(CarryWorld, TheLostCarryDropsOnTheCarryAttacksOwnArc)
{
    Fighter& hero = fighter();
    Fighter& goblin = fighter(0.0f, 1.2f, 1);
    // Another enemy to the side: a drop aims at nobody.
    Fighter& bystander = fighter(1.5f, 0.0f, 1);
    (void)bystander;
    carry(hero, goblin);
    hero.owner.held = &goblin;
    hero.body->setNormalizedTime(0, 0, 0.6f);
    const Quat facing = hero.body->getOrientation();

    // Struck out of the move past its middle.
    hero.ctl().setState(CS_HIT, false, 0);

    EXPECT_EQ(goblin.target.current.attack, findAttackData("generic", "lostcarry", nullptr, 0));
    EXPECT_EQ(goblin.ctl().state, CS_AIRHIT);
    EXPECT_EQ(hero.attacker.getCarried(), nullptr);
    const Quat after = hero.body->getOrientation();
    EXPECT_FLOAT_EQ(after.z, facing.z);
    EXPECT_FLOAT_EQ(after.w, facing.w);
    // Level 4 of "lostcarry" (its own "atklvl"): its direction +x turned by the carrier, which
    // faces +y unturned, 4 x 1.0 away and 4 x 0.5 s long.
    const Vec3 v = knockback(goblin);
    EXPECT_GT(v.x, 0.0f);
    EXPECT_NEAR(v.y, 0.0f, 1e-4f);
    EXPECT_EQ(goblin.target.current.knockbackType, 6u);
    EXPECT_EQ(goblin.ctl().thrownAttack, nullptr) << "a dropped character strikes nothing";
}

TEST_F(CarryWorld, AThrownCharacterStrikesEachTargetOnceAndNeverTheThrowersSide)
{
    Fighter& hero = fighter();
    Fighter& goblin = fighter(0.0f, 3.0f, 1);
    Fighter& near = fighter(1.0f, 3.0f, 1);  // touching: 0.75 + 0.5 apart at most
    Fighter& ally = fighter(-1.0f, 3.0f, 0); // the thrower's side, touching too
    Fighter& far = fighter(0.0f, 6.0f, 1);
    // The thrower's carry hit names it as the thrown one's last attacker.
    hero.ctl().grabTarget(attack("slam"), &goblin.target, nextHitId());
    goblin.ctl().setState(CS_AIRHIT, false, 0);
    goblin.ctl().mover.radius = 0.75f;
    goblin.ctl().startThrownHits(&hero.ctl(), attack("flying"));
    const u32 serial = goblin.attacker.hitId;

    for (int i = 0; i < 3; ++i)
        tick(goblin);
    ASSERT_EQ(near.target.taken.size(), 1u);
    const HitRecord& hit = near.target.taken.back();
    EXPECT_EQ(hit.hitId, serial);
    EXPECT_EQ(hit.attack, attack("flying"));
    EXPECT_EQ(hit.attacker, &hero.attacker);
    EXPECT_NE(hit.flags & kHitCritical, 0u);
    EXPECT_NEAR(hit.facing[0], -1.0f, 1e-5f) << "the struck one turns toward the flying body";
    EXPECT_TRUE(ally.target.taken.empty());
    EXPECT_TRUE(far.target.taken.empty());
    EXPECT_TRUE(hero.target.taken.empty());

    // Struck by something else meanwhile, it is still not struck twice by this throw.
    near.target.current.hitId = nextHitId();
    goblin.body->setOrigin({0.0f, 5.5f, controltest::kStanding}, goblin.body->getOrientation());
    tick(goblin);
    EXPECT_EQ(near.target.taken.size(), 1u);
    EXPECT_EQ(far.target.taken.size(), 1u);

    // The record goes with the next state change.
    goblin.ctl().setState(CS_DOWN, false, 0);
    for (const CombatStateRecord& r : goblin.ctl().records)
        EXPECT_FALSE(r.handler == &CombatControl::updateThrownHits);
}

TEST_F(CarryWorld, ACarryWhoseTargetIsGoneEndsAtOnce)
{
    Fighter& hero = fighter();
    inMove(hero, 1, "carry");
    tick(hero);
    EXPECT_EQ(hero.ctl().state, CS_GROUND);
}

TEST_F(CarryWorld, AnInterruptedCarryReleasesAHeldCharacterOnlyWhileHeld)
{
    Fighter& hero = fighter();
    Fighter& goblin = fighter(0.0f, 1.2f, 1);
    carry(hero, goblin);
    marker(hero, 0.4f);
    EXPECT_FALSE(hero.ctl().releaseHeldOnInterrupt()) << "the marker says it is already let go";
    EXPECT_EQ(goblin.owner.removals, 0);

    marker(hero, 0.5f);
    EXPECT_TRUE(hero.ctl().releaseHeldOnInterrupt());
    EXPECT_EQ(goblin.ctl().state, CS_HIT);
    EXPECT_EQ(goblin.owner.removals, 1);
    EXPECT_EQ(hero.attacker.getCarried(), nullptr);
}

TEST_F(CarryWorld, AMoveTransitionThatCanNoLongerGrabEndsOnTheGround)
{
    Fighter& hero = fighter();
    Fighter& goblin = fighter(0.0f, 0.3f, 1); // not catchable: the grab cannot start
    hero.ctl().movePoint = hero.body->getPosition();
    hero.ctl().thrownLink.set(&goblin);
    hero.ctl().thrownAttack = attack("carry");

    hero.ctl().transitionNextState = CS_NONE;
    hero.ctl().setState(CS_MOVETRANS, true, 0);
    tick(hero);
    EXPECT_EQ(hero.ctl().state, CS_MOVETRANS) << "leading nowhere, it walks on";

    hero.ctl().transitionNextState = CS_SPECIAL;
    tick(hero);
    EXPECT_EQ(hero.ctl().state, CS_GROUND);
    EXPECT_TRUE(goblin.target.taken.empty());
}

TEST_F(CarryWorld, AMoveTransitionToAPointBehindEndsAtOnce)
{
    Fighter& hero = fighter();
    hero.ctl().movePoint = {0.0f, -3.0f, controltest::kStanding};
    hero.ctl().setState(CS_MOVETRANS, true, 0);
    const int frames = runUntil(30, [&] { return hero.ctl().state != CS_MOVETRANS; });
    EXPECT_LE(frames, 3);
    EXPECT_EQ(hero.ctl().state, CS_GROUND);

    // Toward a point ahead it walks on until it passes it.
    Fighter& walker = fighter(3.0f, 0.0f);
    walker.ctl().movePoint = {3.0f, 1.0f, controltest::kStanding};
    walker.ctl().setState(CS_MOVETRANS, true, 0);
    run(5);
    EXPECT_EQ(walker.ctl().state, CS_MOVETRANS);
    EXPECT_GT(walker.body->getPosition().y, 0.0f);
}

// A prop the world lets the tests watch: where it is put, the impulses it gets.
struct PropWorld {
    static fw::GameObjectBase*& prop()
    {
        static fw::GameObjectBase* object = nullptr;
        return object;
    }
    static std::vector<Vec3>& impulses()
    {
        static std::vector<Vec3> list;
        return list;
    }
    static std::vector<bool>& inWorld()
    {
        static std::vector<bool> list;
        return list;
    }
    static void install(combatWorld::Hooks& hooks)
    {
        impulses().clear();
        inWorld().clear();
        hooks.isCarriableProp = [](fw::GameObjectBase* o) { return o == prop(); };
        hooks.setObjectPhysicsInWorld = [](fw::GameObjectBase*, bool in, bool) { inWorld().push_back(in); };
        hooks.applyPropImpulse = [](fw::GameObjectBase*, const Vec3& impulse, const Vec3&) {
            impulses().push_back(impulse);
        };
        hooks.propFirstBodyMass = [](fw::GameObjectBase*, f32& mass) {
            mass = 80.0f;
            return true;
        };
        hooks.setPropTransform = nullptr;
        hooks.isThrowTarget = nullptr;
    }
};

class Crate : public objecttest::PlainGameObject {
public:
    Crate() { target.attach(this, "crate", 2); }
    void getPosition(Vec3& out) const override { out = at; }
    Quat getOrientation() const override { return kQuatIdentity; }
    CombatTarget* getCombatTarget() override { return &target; }

    class Target : public CombatTarget {
    public:
        bool isTargetable() override { return true; }
        bool isCatchable() override { return true; }
    } target;
    Vec3 at = {0.0f, 1.0f, 0.5f};
};

TEST_F(CarryWorld, AThrownPropFliesAheadWithItsImpulseCapped)
{
    Fighter& hero = fighter();
    Crate crate;
    PropWorld::prop() = &crate;
    PropWorld::install(combatWorld::hooks());
    inMove(hero, 1, "carry");

    hero.ctl().grabTarget(attack("carry"), &crate.target, nextHitId());
    EXPECT_EQ(hero.attacker.getCarried(), &crate);
    ASSERT_EQ(PropWorld::inWorld(), std::vector<bool>{false}) << "carried, its physics leaves the world";

    hero.ctl().throwCarried(&crate.target, CS_SPECIAL, 6);
    EXPECT_EQ(PropWorld::inWorld(), (std::vector<bool>{false, true}));
    ASSERT_EQ(PropWorld::impulses().size(), 1u);
    // No target anywhere: 7.5 ahead; a speed of 10 to 11, times 25 to 26, times the capped 50 / 30.
    const Vec3 impulse = PropWorld::impulses().front();
    const f32 length = vec3Length(impulse);
    EXPECT_GE(length, 10.0f * 25.0f * 50.0f / 30.0f - 0.01f);
    EXPECT_LE(length, 11.0f * 26.0f * 50.0f / 30.0f + 0.01f);
    EXPECT_NEAR(impulse.x, 0.0f, 1e-3f);
    EXPECT_GT(impulse.y, 0.0f);
    EXPECT_EQ(hero.attacker.getCarried(), nullptr);
}

// A caught prop has no character body: it is held at the carry marker through the world, the hold
// point raised by the carrier's own anchor height, in its own orientation while the marker is
// unturned.
TEST_F(CarryWorld, ACaughtPropIsHeldAtTheCarryMarker)
{
    static std::vector<std::pair<Vec3, Quat>> placed;
    placed.clear();
    Fighter& hero = fighter(1.0f, 0.0f);
    Crate crate;
    PropWorld::prop() = &crate;
    PropWorld::install(combatWorld::hooks());
    combatWorld::hooks().setPropTransform = [](fw::GameObjectBase* object, const Vec3& at, const Quat& q) {
        if (object == PropWorld::prop())
            placed.push_back({at, q});
    };
    inMove(hero, 1, "carry");
    hero.ctl().grabTarget(attack("carry"), &crate.target, nextHitId());
    MarkerState carryMarker{};
    carryMarker.current[POSE_ROTATION + 3] = 1.0f;
    carryMarker.current[POSE_TRANSLATION + 1] = 2.0f;
    hero.attacker.carryMarker = &carryMarker;

    hero.attacker.holdAtCarryMarker(&crate.target);
    ASSERT_EQ(placed.size(), 1u);
    const Vec3 from = hero.body->getPosition();
    const f32 anchorZ = hero.body->species->anchorZ;
    EXPECT_NEAR(placed[0].first.x, from.x, 1e-4f);
    EXPECT_NEAR(placed[0].first.y, from.y + 2.0f, 1e-4f);
    EXPECT_NEAR(placed[0].first.z, from.z + anchorZ, 1e-4f);
    EXPECT_FLOAT_EQ(placed[0].second.w, 1.0f);

    carryMarker.current[POSE_TRANSLATION + 1] = 0.0f;
    hero.attacker.holdAtCarryMarker(&crate.target);
    EXPECT_EQ(placed.size(), 1u) << "a marker at the carrier's own place holds nothing";
    hero.attacker.carryMarker = nullptr;
    combatWorld::hooks().setPropTransform = nullptr;
}

TEST_F(CarryWorld, AThrownPropGoesForAComputerFighterAheadAndDownAtOneClose)
{
    constexpr s32 kCombatCharacters = 12;
    for (const bool player : {false, true}) {
        fighters.clear();
        Fighter& hero = fighter();
        Fighter& goblin = fighter(1.0f, 3.0f, 1);
        goblin.owner.player = player; // a player's fighter is never aimed at
        GameObjectManager::instance().addToGroup(kCombatCharacters, &goblin);
        Crate crate;
        PropWorld::prop() = &crate;
        PropWorld::install(combatWorld::hooks());
        inMove(hero, 1, "carry");
        hero.ctl().grabTarget(attack("carry"), &crate.target, nextHitId());

        hero.ctl().throwCarried(&crate.target, CS_SPECIAL, 6);

        GameObjectManager::instance().removeFromGroup(kCombatCharacters, &goblin);
        ASSERT_EQ(PropWorld::impulses().size(), 1u) << player;
        const Vec3 impulse = PropWorld::impulses().front();
        if (player) {
            EXPECT_NEAR(impulse.x, 0.0f, 1e-3f) << "straight ahead";
            EXPECT_GT(impulse.z, 0.0f);
        } else {
            EXPECT_GT(impulse.x, 0.0f) << "toward the computer's fighter";
            EXPECT_LT(impulse.z, 0.0f) << "less than 4 away: thrown down at it";
        }
    }
}

} // namespace
