// The scaled ground marker's catch switch over the fighting control's fighters: it shows the
// catch effect once the launched target has flown its share of the flight and the player holds a
// move that catches it, never before, never for a launch without flight time, and never back.
#include "world/GOBCombatIcon.h"

#include "combat/CharacterComboSet.h"
#include "combat/CombatAttackProperties.h"
#include "gameobject/GameObjectFactory.h"
#include "gameobject/GameObjectManager.h"
#include "tests/combat/ControlFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using controltest::kBodyName;
using controltest::kStep;

class CatchSwitch : public controltest::ControlWorld {
protected:
    void SetUp() override
    {
        ControlWorld::SetUp();
        // The catch: a carry attack of the fighters' own character.
        ASSERT_EQ(runScript(g_luaState, R"(
            table.insert(combatattackdata_list, { char = "ctl_fighter", name = "grab", hittype = { 4 } })
        )"),
                  "");
        GameObjectFactory::registerType(GOBCombatIcon::kTypeId, GOBCombatIcon::create);
        auto launch = std::make_unique<ThrowCarriedPayload>();
        launch->timePerLvl = 0.5f;
        launch->catchMintime = 0.4f;
        launchProperties.type = 6;
        launchProperties.data = std::move(launch);
        grab.attacks.push_back({"grab", -1});
    }
    void TearDown() override
    {
        GameObjectManager::instance().destroyAll();
        ControlWorld::TearDown();
    }

    // The target launched at the level: a record of knockback kind 6 with the launch above.
    void launch(controltest::Fighter& target, s32 level)
    {
        target.target.current.attack = findAttackData(kBodyName, "grab", nullptr, texgroup);
        ASSERT_NE(target.target.current.attack, nullptr);
        target.target.current.knockbackType = 6;
        target.target.current.knockbackData = &launchProperties;
        target.target.current.attackLevel = level;
    }

    s32 texgroup = 0;
    CombatAttackProperties launchProperties;
    SpecialMove grab;
};

TEST_F(CatchSwitch, TheMarkerSwitchesToTheCatchEffectOnceAndNeverBack)
{
    controltest::Fighter& hero = fighter(0.0f, 0.0f, 0);
    controltest::Fighter& enemy = fighter(0.0f, 3.0f, 1);
    combatGlobals().player.set(&hero);
    GOBCombatIcon* icon = GOBCombatIcon::spawn(&enemy, ICON_AIR_HIT, nullptr);
    ASSERT_NE(icon, nullptr);
    icon->addEntry("fx/fx_target_nocatch");
    icon->addEntry("fx/fx_target_catch");
    icon->place({0.0f, 3.0f, 0.5f}, 0.2f, nullptr, nullptr, 0);
    launch(enemy, 2); // a flight of 1.0 s, catchable after 0.4 s of it

    enemy.ctl().stateTime = 0.5f;
    icon->lateUpdate(kStep);
    EXPECT_EQ(icon->currentEntry, 0) << "the player holds no catch";

    hero.attacker.moveSet.specialMoves.push_back({&grab, 0});
    enemy.ctl().stateTime = 0.3f;
    icon->lateUpdate(kStep);
    EXPECT_EQ(icon->currentEntry, 0) << "too early in the flight";

    grab.targets = {"someone_else"};
    enemy.ctl().stateTime = 0.5f;
    icon->lateUpdate(kStep);
    EXPECT_EQ(icon->currentEntry, 0) << "the move catches other characters";

    grab.targets = {"fighter"}; // the name the fighters' targets carry
    icon->lateUpdate(kStep);
    EXPECT_EQ(icon->currentEntry, 1);
    EXPECT_STREQ(icon->placement.effectName, "fx/fx_target_catch");

    enemy.target.current.knockbackType = 0;
    enemy.ctl().stateTime = 0.0f;
    icon->lateUpdate(kStep);
    EXPECT_EQ(icon->currentEntry, 1) << "no switch back";
    hero.attacker.moveSet.specialMoves.clear();
}

TEST_F(CatchSwitch, ALaunchWithoutFlightTimeNeverThrowsTheSwitch)
{
    controltest::Fighter& hero = fighter(0.0f, 0.0f, 0);
    controltest::Fighter& enemy = fighter(0.0f, 3.0f, 1);
    combatGlobals().player.set(&hero);
    hero.attacker.moveSet.specialMoves.push_back({&grab, 0});
    GOBCombatIcon* icon = GOBCombatIcon::spawn(&enemy, ICON_AIR_HIT, nullptr);
    ASSERT_NE(icon, nullptr);
    icon->addEntry("fx/fx_target_nocatch");
    icon->addEntry("fx/fx_target_catch");
    for (s32 level : {0, 2}) {
        launch(enemy, level);
        static_cast<ThrowCarriedPayload*>(launchProperties.data.get())->timePerLvl = level == 0 ? 0.5f : 0.0f;
        enemy.ctl().stateTime = 100.0f;
        icon->lateUpdate(kStep);
        EXPECT_EQ(icon->currentEntry, 0) << "level " << level;
    }
    hero.attacker.moveSet.specialMoves.clear();
}

} // namespace
