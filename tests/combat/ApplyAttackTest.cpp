// applyAttack's rolls and knockback on records between fighters of the arena, the hit sounds of
// the struck body's contact type, the gnome's hook, and the status icons' registration.
#include "combat/ApplyAttack.h"

#include "combat/CombatMaths.h"
#include "combat/CombatWorld.h"
#include "combat/HitEffects.h"
#include "gameobject/GameObjectFactory.h"
#include "tests/combat/ArenaFixture.h"
#include "world/GOBCombatIcon.h"
#include "world/pickups/PickupHooks.h"
#include "world/smashables/GOBSmashable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using arena::Arena;
using arena::Fighter;

// The two rolls of the next applyAttack, in order.
s32 g_rolls[2] = {0, 0};
int g_nextRoll = 0;
// Hands out the pinned values in turn, and the index wraps, so a third draw gives g_rolls[0]
// again. Both globals outlive a test: one that cares about the values sets them and zeroes
// g_nextRoll itself, while the knockback tests take whatever is left. Arena's TearDown passes a
// null roll source, which ends the pinning.
s32 pinnedRoll()
{
    return g_rolls[g_nextRoll++ % 2];
}

// The records are built by hand, so applyAttack runs without any swing, marker or frame; the
// fighters supply only the owners and the positions.
class ApplyAttack : public Arena {
protected:
    // The record refers to the attack by pointer, so callers keep the data in a local that
    // outlives the record.
    HitRecord recordFor(const CombatAttackData& attack, Fighter& by, Fighter& on)
    {
        HitRecord record = makeHitRecord(attack, &by.attacker, &on.target);
        record.hitId = nextHitId();
        const Vec3 at = on.body->getPosition();
        // Copies three floats starting at x, which relies on x, y and z lying next to each other
        // in Vec3.
        std::copy(&at.x, &at.x + 3, record.hitPoint);
        return record;
    }
    CombatAttackData attack(s32 level, f32 critchance = 0.0f, std::initializer_list<int> hitTypes = {})
    {
        CombatAttackData data;
        data.name = "test";
        data.atklvl = level;
        data.damage = 1.0f;
        data.critchance = critchance;
        // Hit types are bit numbers, not values: {5, 25} sets bits 5 and 25 of the mask. The one
        // is widened to u64 before the shift because shifting a plain int by 32 or more is
        // undefined.
        for (int bit : hitTypes)
            data.hittype |= u64(1) << bit;
        return data;
    }
};

TEST_F(ApplyAttack, RollsTheCriticalHitAndTheDizzyBoostInTheirOrder)
{
    Fighter& hero = add(0, 0, 0);
    Fighter& dummy = add(0, 1, 1);
    setAttackRollSource(pinnedRoll);
    struct Case {
        f32 critchance;
        s32 critRoll, dizzyRoll;
        u32 flags;
    };
    // The first row also pins the order of the draws. If a chance of 0 skipped the critical roll,
    // the dizzy check would read the 0 meant for it and give no boost, instead of reading 99.
    const Case cases[] = {
        {0.0f, 0, 99, kHitDizzyBoost},  // "critchance" 0 never crits, even against a roll of 0
        {1.0f, 99, 0, kHitCritical},    // 1.0 always does
        {0.5f, 49, 80, kHitCritical},   // 50 > 49; a dizzy roll of 80 is no boost
        {0.5f, 50, 81, kHitDizzyBoost}, // 50 is not above 50; 81 is a boost
    };
    for (const Case& c : cases) {
        const CombatAttackData data = attack(1, c.critchance);
        HitRecord record = recordFor(data, hero, dummy);
        g_rolls[0] = c.critRoll;
        g_rolls[1] = c.dizzyRoll;
        // Each case must begin at the critical roll; an index left odd by an earlier test would
        // swap the two values.
        g_nextRoll = 0;
        applyAttack(combatGlobals().tuning, record, nullptr, dummy.target, nullptr);
        // Compares the whole flag word, so a stray extra flag fails the case as well as a missing
        // one.
        EXPECT_EQ(record.flags, c.flags) << c.critchance << " " << c.critRoll << " " << c.dizzyRoll;
    }
}

TEST_F(ApplyAttack, PushesTheTargetAwayByItsLevelsStrengthAndNoLevelOutsideTheTable)
{
    Fighter& hero = add(0, 0, 0);
    Fighter& dummy = add(0, 2, 1);
    setAttackRollSource(pinnedRoll);
    // The strengths are those of the arena's pushback_strength_table, lvl1 to lvl5. Levels 0, 6,
    // -1 and 1000 have no entry there and must give 0, not a read outside the table.
    const struct {
        s32 level;
        f32 strength;
    } cases[] = {{0, 0.0f}, {1, 2.0f}, {3, 7.0f}, {5, 14.0f}, {6, 0.0f}, {-1, 0.0f}, {1000, 0.0f}};
    for (const auto& c : cases) {
        const CombatAttackData data = attack(c.level);
        EXPECT_FLOAT_EQ(pushbackStrength(data, pushbackStrengthTable), c.strength) << c.level;
        HitRecord record = recordFor(data, hero, dummy);
        applyAttack(combatGlobals().tuning, record, nullptr, dummy.target, nullptr);
        // The target stands two units away, yet level 1 gives 2 and level 3 gives 7: the direction
        // is normalised, so distance does not scale the push.
        EXPECT_NEAR(record.knockback[1], c.strength, 1e-5f) << "along +y, away from the attacker";
        EXPECT_FLOAT_EQ(record.knockback[0], 0.0f);
        // Checked for the zero strengths too, so the facing must be filled in even when there is
        // no push.
        EXPECT_LT(record.facing[1], 0.0f) << "facing back at the attacker";
    }
}

TEST_F(ApplyAttack, APullMeasuredFromTheAttackerPushesTheTargetAway)
{
    Fighter& hero = add(0, 0, 0);
    Fighter& dummy = add(2, 0, 1);
    setAttackRollSource(pinnedRoll);
    // Level 2 has strength 4 in the arena's table. With bits 5 and 25 both set, the target at x =
    // 2 must still be driven along +x, to a knockback of +4 and not -4.
    const CombatAttackData data = attack(2, 0.0f, {5, 25});
    HitRecord record = recordFor(data, hero, dummy);
    applyAttack(combatGlobals().tuning, record, nullptr, dummy.target, nullptr);
    EXPECT_NEAR(record.knockback[0], 4.0f, 1e-5f);
    EXPECT_NEAR(record.knockback[1], 0.0f, 1e-5f);
}

TEST_F(ApplyAttack, ARecordWithoutAnAttackerOrTargetOwnerIsLeftAlone)
{
    Fighter& dummy = add(0, 1, 1);
    // A chance of 1 crits even on a roll of 99, so if the record were processed, the critical flag
    // would show it.
    const CombatAttackData data = attack(1, 1.0f);
    HitRecord record;
    record.attack = &data;
    // A marker value: it survives only if applyAttack returns before writing any knockback.
    record.knockback[2] = 3.0f;
    applyAttack(combatGlobals().tuning, record, nullptr, dummy.target, nullptr);
    EXPECT_EQ(record.flags, 0u);
    EXPECT_FLOAT_EQ(record.knockback[2], 3.0f);
}

TEST_F(ApplyAttack, HitSoundsFollowTheStruckSpeciesContactType)
{
    Fighter& dummy = add(0, 1, 1);
    const struct {
        s32 contact;
        const char* prefix;
    } cases[] = {{0, "sounds/hitflesh0"}, {1, "sounds/hitmetal0"}, {2, "sounds/hitwood0"},
                 {3, "sounds/hit01"},     {-1, "sounds/hit01"},    {7, "sounds/hit01"}};
    for (const auto& c : cases) {
        // Changes the species the fighters share, after they were built, so the sound has to be
        // chosen from the contact type at the time of the call. SetUp builds a new species for
        // each test, so the change does not carry over.
        species->contactType = c.contact;
        // Repeated because the pick may vary between calls; the prefix stops before the last
        // digits, and rfind from position 0 finding it at 0 means "starts with".
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(pickHitSound(dummy.target).rfind(c.prefix, 0), 0u) << c.contact;
    }
}

// A hit without an attacker, a hazard's, is struck by no one: the gnome's hook answers it too.
TEST_F(ApplyAttack, AStruckGnomeCallsItsScriptHookInsteadOfASoundUnlessItStruckItself)
{
    Fighter& hero = add(0, 0, 0);
    Fighter& gnome = add(0, 1, 1);
    gnome.attacker.characterKey = "gnome_3";
    ASSERT_EQ(
        runScript(g_luaState, "gnomeHits = {} function gnomeHitSFX(id) gnomeHits[#gnomeHits + 1] = id end"),
        "");
    HitRecord record;
    const Vec3 at = gnome.body->getPosition();
    // Of the five calls, only the first (struck by the hero) and the fourth (no attacker) reach
    // the hook. The gnome striking itself, a null record and a null target must each add nothing,
    // hence the count of 2 below.
    playHitEffects(&record, &gnome.target, &hero.attacker, at);
    playHitEffects(&record, &gnome.target, &gnome.attacker, at);
    playHitEffects(nullptr, &gnome.target, &hero.attacker, at);
    playHitEffects(&record, &gnome.target, nullptr, at);
    playHitEffects(&record, nullptr, nullptr, at);
    const std::string id = std::to_string(gnome.objectId);
    // The count is also passed as assert's message, so a failure reports how many calls arrived.
    const std::string check =
        "assert(#gnomeHits == 2, #gnomeHits) assert(gnomeHits[1] == " + id + ") assert(gnomeHits[2] == " + id + ")";
    EXPECT_EQ(runScript(g_luaState, check.c_str()), "");
}

// The shot the tests' projectile view answers for.
ProjectileView g_shot;
// Answers for any object that is not null with the same g_shot, so the tests change the shot by
// editing that global.
bool viewTestShot(fw::GameObjectBase* projectile, ProjectileView& out)
{
    if (!projectile)
        return false;
    out = g_shot;
    return true;
}

TEST_F(ApplyAttack, AShotDeliversARangedHitOnlyToATargetableTargetAndOnlyWithAttackData)
{
    Fighter& archer = add(0, 0, 0);
    Fighter& dummy = add(0, 3, 1);
    Fighter& arrow = add(5, 5, 0); // any object stands for the shot
    combatWorld::hooks().projectileView = viewTestShot;
    const CombatAttackData data = attack(1);
    g_shot = {{0.0f, 2.5f, 0.5f}, {0.0f, 8.0f, 0.0f}, nullptr, &archer};
    EXPECT_TRUE(projectileHit(&arrow, nullptr)) << "no target: nothing to do";
    EXPECT_FALSE(projectileHit(&arrow, &dummy.target)) << "a shot without attack data";
    EXPECT_TRUE(dummy.target.taken.empty());
    g_shot.attack = &data;
    // CountingTarget is targetable only while it is not dead, so emptying its hit points makes it
    // refuse the shot.
    dummy.target.hitPoints = 0;
    EXPECT_FALSE(projectileHit(&arrow, &dummy.target)) << "a target not targetable";
    dummy.target.hitPoints = 10;
    EXPECT_TRUE(projectileHit(&arrow, &dummy.target));
    // Cleared before the ASSERT below, which would leave the test on failure. Arena's TearDown
    // does not reset the hooks, and g_shot points at this test's own data.
    combatWorld::hooks().projectileView = nullptr;
    ASSERT_EQ(dummy.target.taken.size(), 1u);
    const HitRecord& hit = dummy.target.taken[0];
    EXPECT_EQ(hit.ranged, 1);
    EXPECT_EQ(hit.attacker, &archer.attacker);
    EXPECT_EQ(hit.attack, &data);
    // Level 1 would push with 2 from the table; the 8 shows that a shot's knockback comes from its
    // velocity.
    EXPECT_FLOAT_EQ(hit.knockback[1], 8.0f) << "the shot's own speed";
    EXPECT_FLOAT_EQ(hit.facing[1], -1.0f) << "towards where the shot came from";
    EXPECT_NE(hit.hitId, 0u);
}

class StatusIcons : public Arena {
protected:
    void SetUp() override
    {
        Arena::SetUp();
        GOBSmashable::installCombatHooks();
        installPickupHooks();
        combatIcons::install();
        GameObjectFactory::registerType(GOBCombatIcon::kTypeId, GOBCombatIcon::create);
    }
    void TearDown() override
    {
        // This first reset runs while the icon objects and the hooks are still in place; Arena's
        // TearDown resets again once both are gone. The hooks go back to defaults so later tests
        // do not inherit those installed in SetUp.
        combatGlobals().resetForLevel();
        GameObjectManager::instance().destroyAll();
        combatWorld::hooks() = combatWorld::Hooks{};
        Arena::TearDown();
    }
};

TEST_F(StatusIcons, OneIconPerIdOwnerAndTest)
{
    Fighter& a = add(0, 0, 1);
    Fighter& b = add(2, 0, 1);
    CombatIcon* first = showStatusIcon(ICON_STUN, iconTests::notDizzy, &a, nullptr, false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(showStatusIcon(ICON_STUN, iconTests::notDizzy, &a, nullptr, false), nullptr) << "a duplicate";
    EXPECT_NE(showStatusIcon(ICON_STUN, iconTests::notDown, &a, nullptr, false), nullptr) << "another test";
    EXPECT_NE(showStatusIcon(ICON_STUN, iconTests::notDizzy, &b, nullptr, false), nullptr) << "another owner";
    EXPECT_NE(showStatusIcon(ICON_TRIANGLE, iconTests::notDizzy, &a, nullptr, false), nullptr)
        << "another id";
    EXPECT_EQ(showStatusIcon(ICON_STUN, nullptr, &a, nullptr, false), nullptr) << "no test, no icon";
    // The first icon and the three that differ from it in test, owner or id; the duplicate and the
    // call without a test register nothing.
    EXPECT_EQ(combatGlobals().statusIcons.size(), 4u);

    const auto* stun = static_cast<GOBCombatIcon*>(first);
    ASSERT_EQ(stun->entries.size(), 1u);
    EXPECT_EQ(stun->entries[0].effectName, "fx/fx_stun");
    EXPECT_FLOAT_EQ(stun->placement.scale, 1.0f);
    const auto* air =
        static_cast<GOBCombatIcon*>(showStatusIcon(ICON_AIR_HIT, iconTests::notInAirHit, &a, nullptr, false));
    ASSERT_NE(air, nullptr);
    EXPECT_EQ(air->entries.size(), 2u);
    EXPECT_FLOAT_EQ(air->placement.scale, 0.2f) << "a fifth of the normal scale";
    const auto* unnamed =
        static_cast<GOBCombatIcon*>(showStatusIcon(12, iconTests::ownerGone, &a, nullptr, true));
    ASSERT_NE(unnamed, nullptr) << "ids above 9 show no entry but are registered";
    EXPECT_TRUE(unnamed->entries.empty());
    EXPECT_EQ(unnamed->parameterSource, &unnamed->parameters) << "the icon's own parameter block";
}

TEST_F(StatusIcons, TheStatusAttackIconWithoutAnEffectShowsNothingAndLeavesNoIcon)
{
    Fighter& a = add(0, 0, 1);
    ASSERT_TRUE(start(a, "swing"));
    // Read right before the call: any object made in between would take this id, and the lookup
    // below would find the wrong one.
    const s32 iconId = fw::GameObjectBase::peekNextObjectId();
    EXPECT_EQ(showStatusIcon(ICON_STATUS_ATTACK, attackStatusOver, &a, nullptr, false), nullptr);
    EXPECT_TRUE(combatGlobals().statusIcons.empty());
    fw::GameObjectBase* made = GameObjectManager::instance().findObject(iconId);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->pendingDelete) << "the icon made for it goes again";
    // Marking an object only queues it; it can still be found by id until this flush.
    GameObjectManager::instance().flushDeletes();
    EXPECT_EQ(GameObjectManager::instance().findObject(iconId), nullptr);
}

TEST_F(StatusIcons, TheCombatGlobalsRemoveAnIconOnceItsTestAnswersTrue)
{
    Fighter& a = add(0, 0, 1);
    a.target.dizzyMeter = 1.5f;
    auto* icon =
        static_cast<GOBCombatIcon*>(showStatusIcon(ICON_STUN, iconTests::notDizzy, &a, nullptr, false));
    ASSERT_NE(icon, nullptr);
    combatGlobals().update(arena::kStep);
    EXPECT_EQ(combatGlobals().statusIcons.size(), 1u) << "still dizzy";
    // At 1.5 the test notDizzy answers false and the icon stays; at 0 it answers true, and the
    // next update drops it.
    a.target.dizzyMeter = 0.0f;
    combatGlobals().update(arena::kStep);
    EXPECT_TRUE(combatGlobals().statusIcons.empty());
    // Leaving the list does not destroy the icon at once: the object remains to fade out, so the
    // pointer can still be read here.
    EXPECT_TRUE(icon->expiring);
    EXPECT_FLOAT_EQ(icon->expireDelay, GOBCombatIcon::kFadeLength);
}

} // namespace
