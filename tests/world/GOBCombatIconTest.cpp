// The combat icon over the attacker tests' fighters on real physics: the health gauge's colours,
// the ground marker's scale by height, the neck rule on a body without a neck, the kinds that
// follow nothing, the fall of the catch markers, and the self-removal once told to go.
#include "world/GOBCombatIcon.h"

#include "combat/CombatGlobals.h"
#include "combat/CombatWorld.h"
#include "gameobject/GameObjectFactory.h"
#include "gameobject/GameObjectManager.h"
#include "tests/combat/ArenaFixture.h"

#include <gtest/gtest.h>

namespace {

using arena::kStanding;

class CombatIconTest : public arena::Arena {
protected:
    void SetUp() override
    {
        Arena::SetUp();
        GameObjectFactory::registerType(GOBCombatIcon::kTypeId, GOBCombatIcon::create);
        combatIcons::install();
    }
    void TearDown() override
    {
        combatGlobals().resetForLevel();
        GameObjectManager::instance().destroyAll();
        combatWorld::hooks() = combatWorld::Hooks{};
        Arena::TearDown();
    }
    static void moveTo(arena::Fighter& f, const Vec3& at) { f.body->setOrigin(at, kQuatIdentity); }
    static bool inGroup(s32 group, fw::GameObjectBase* object)
    {
        GameObjectManager::ObjectList members;
        GameObjectManager::instance().copyGroup(group, members);
        return std::find(members.begin(), members.end(), object) != members.end();
    }
};

struct HealthCase {
    s32 hitPoints;
    s32 baseHp;
    f32 first;
    f32 second;
};

// The gauge's two tint values by the share of "base_hp": up to 30 % (1, 0), up to 50 % (1, 1),
// above (0, 1); without a base the gauge reads full.
TEST_F(CombatIconTest, TheHealthGaugeTintsItsTargetAtThirtyAndFiftyPercent)
{
    const HealthCase cases[] = {
        {0, 100, 1.0f, 0.0f},  {29, 100, 1.0f, 0.0f}, {30, 100, 1.0f, 0.0f}, {31, 100, 1.0f, 1.0f},
        {50, 100, 1.0f, 1.0f}, {51, 100, 0.0f, 1.0f}, {100, 100, 0.0f, 1.0f}, {5, 0, 0.0f, 1.0f},
    };
    arena::Fighter& f = add(1.0f, 2.0f, 1);
    GOBCombatIcon* icon = GOBCombatIcon::spawn(&f, ICON_HEALTH, nullptr);
    ASSERT_NE(icon, nullptr);
    for (const HealthCase& c : cases) {
        f.target.hitPoints = c.hitPoints;
        combatGlobals().tuning.baseHp = c.baseHp;
        f.body->healthTint[0] = f.body->healthTint[1] = -1.0f;
        icon->lateUpdate(arena::kStep);
        EXPECT_FLOAT_EQ(f.body->healthTint[0], c.first) << c.hitPoints << " of " << c.baseHp;
        EXPECT_FLOAT_EQ(f.body->healthTint[1], c.second) << c.hitPoints << " of " << c.baseHp;
    }
    EXPECT_FLOAT_EQ(icon->mover.position.y, 2.0f) << "at the target";
}

// The marker lies 0.25 above the floor below its target, at scale 0.2 up to a height of 1 and
// 1.0 from a height of 10, in between along the line.
TEST_F(CombatIconTest, TheScaledGroundMarkerGrowsWithItsTargetsHeight)
{
    struct Case {
        f32 height;
        f32 scale;
    };
    const Case cases[] = {{kStanding, 0.2f}, {1.0f, 0.2f}, {5.5f, 0.6f}, {10.0f, 1.0f}, {14.0f, 1.0f}};
    arena::Fighter& f = add(0.0f, 0.0f, 1);
    GOBCombatIcon* icon = GOBCombatIcon::spawn(&f, ICON_AIR_HIT, nullptr);
    ASSERT_NE(icon, nullptr);
    icon->place({0.0f, 0.0f, kStanding}, 0.2f, nullptr, nullptr, 0);
    for (const Case& c : cases) {
        moveTo(f, {3.0f, -1.0f, c.height});
        icon->lateUpdate(arena::kStep);
        EXPECT_NEAR(icon->placement.scale, c.scale, 1e-5f) << "at height " << c.height;
        EXPECT_NEAR(icon->placement.position.z, 0.25f, 1e-4f);
        EXPECT_NEAR(icon->placement.position.x, 3.0f, 1e-4f);
    }
    EXPECT_EQ(icon->currentEntry, 0) << "nothing to catch";
}

// A body with neither "neck" nor "neck1" keeps the stun stars at its own place; a kind outside 0
// to 9 follows nothing at all.
TEST_F(CombatIconTest, TheNeckRuleFallsBackToTheBodyAndUnknownKindsFollowNothing)
{
    arena::Fighter& f = add(0.0f, 0.0f, 1);
    GOBCombatIcon* stun = GOBCombatIcon::spawn(&f, ICON_STUN, nullptr);
    GOBCombatIcon* unknown = GOBCombatIcon::spawn(&f, 12, nullptr);
    GOBCombatIcon* negative = GOBCombatIcon::spawn(&f, -1, nullptr);
    ASSERT_TRUE(stun && unknown && negative);
    EXPECT_EQ(unknown->followStep, nullptr);
    EXPECT_EQ(negative->followStep, nullptr);
    moveTo(f, {2.0f, 4.0f, kStanding});
    for (GOBCombatIcon* icon : {stun, unknown, negative})
        icon->lateUpdate(arena::kStep);
    EXPECT_FLOAT_EQ(stun->mover.position.x, 2.0f);
    EXPECT_FLOAT_EQ(stun->mover.position.y, 4.0f);
    EXPECT_FLOAT_EQ(stun->mover.previousPosition.x, 0.0f) << "where it was";
    EXPECT_FLOAT_EQ(unknown->mover.position.x, 0.0f) << "left where it was spawned";
    EXPECT_FLOAT_EQ(negative->mover.position.x, 0.0f) << "no kind: not even placed at the target";
}

// The catch markers fall under gravity with the script's bounce factor; the mover is stepped by
// the combat globals, not by the icon.
TEST_F(CombatIconTest, TheCatchMarkersFallWithTheScriptsElasticity)
{
    ASSERT_EQ(runScript(g_luaState, "combat_data_stuff.floater_icon_elasticity = 0.4"), "");
    arena::Fighter& f = add(0.0f, 0.0f, 1);
    GOBCombatIcon* floater = GOBCombatIcon::spawn(&f, ICON_TARGET_1, nullptr);
    GOBCombatIcon* scaled = GOBCombatIcon::spawn(&f, ICON_AIR_HIT, nullptr);
    ASSERT_TRUE(floater && scaled);
    EXPECT_FLOAT_EQ(floater->mover.acceleration.z, -9.8f);
    EXPECT_FLOAT_EQ(floater->mover.bounceFactor, 0.4f);
    EXPECT_TRUE(floater->mover.active);
    EXPECT_FALSE(scaled->mover.active) << "kind 2 does not fall";
    EXPECT_FLOAT_EQ(scaled->mover.position.z, kStanding);
    f32 dt = 0.1f;
    floater->mover.update(dt);
    EXPECT_LT(floater->mover.position.z, kStanding);

    ASSERT_EQ(runScript(g_luaState, "combat_data_stuff.floater_icon_elasticity = 'soft'"), "");
    GOBCombatIcon* textual = GOBCombatIcon::spawn(&f, ICON_TARGET_0, nullptr);
    ASSERT_NE(textual, nullptr);
    EXPECT_FLOAT_EQ(textual->mover.bounceFactor, 0.0f) << "a value of the wrong type reads as absent";
}

// Told to go, the icon lets its effect finish and clears itself once the delay has passed: out of
// groups 7 and 8 and queued for deletion.
TEST_F(CombatIconTest, AnExpiringIconClearsItselfAfterItsDelay)
{
    arena::Fighter& f = add(0.0f, 0.0f, 1);
    GOBCombatIcon* icon = GOBCombatIcon::spawn(&f, ICON_SHIELD, nullptr);
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(inGroup(GOBCombatIcon::kDrawGroup, icon));
    EXPECT_TRUE(inGroup(GOBCombatIcon::kLateUpdateGroup, icon));
    icon->addEntry("fx/fx_witch_shield");
    icon->update(1.0f);
    EXPECT_FALSE(icon->pendingDelete) << "no timer yet";
    icon->finishAndExpireAfter(0.5f);
    icon->update(0.3f);
    EXPECT_FALSE(icon->pendingDelete);
    icon->update(0.3f);
    EXPECT_TRUE(icon->pendingDelete);
    EXPECT_TRUE(icon->entries.empty());
    EXPECT_FALSE(inGroup(GOBCombatIcon::kDrawGroup, icon));
    EXPECT_FALSE(inGroup(GOBCombatIcon::kLateUpdateGroup, icon));
    icon->clear(); // a second clear asks for nothing more
    GameObjectManager::instance().flushDeletes();
}

// The combat code's hook makes real icons of type 16, registered with the expiry test and placed
// in the target's place with the kind's entries.
TEST_F(CombatIconTest, TheCombatCodesStatusIconIsTheRealObject)
{
    arena::Fighter& f = add(0.0f, 0.0f, 1);
    CombatIcon* shown = showStatusIcon(ICON_TRIANGLE, iconTests::ownerGone, &f, nullptr, false);
    GOBCombatIcon* icon = GOBCombatIcon::of(shown ? shown->iconObject() : nullptr);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->typeId, GOBCombatIcon::kTypeId);
    EXPECT_EQ(icon->getTarget(), &f);
    ASSERT_EQ(icon->entries.size(), 1u);
    EXPECT_EQ(icon->entries[0].effectName, "fx/fx_triangle_icon");
    EXPECT_TRUE(icon->placement.placed);
    EXPECT_FLOAT_EQ(icon->placement.position.z, kStanding);
}

} // namespace
