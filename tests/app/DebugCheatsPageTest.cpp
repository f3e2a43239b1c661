/*
 * Opens the cheats page and presses its rows as the menu would, or calls the functions behind the
 * rows directly. The outcomes are read from shared state: the player object behind
 * GameObjectManager, the debug option table and the LevelFlow singleton. The option and level exit
 * tests put their values back to zero, because that state outlives a test.
 */
#include "app/DebugCheatsPage.h"

#include "app/level/LevelFlow.h"
#include "core/DebugOption.h"
#include "tests/app/PlayerFixture.h"
#include "tests/support/MenuRows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(DebugCheatsPage, CycleCharactersWrapsFromTheLastKeyToTheFirst)
{
    apptest::PlayerSpecies species;
    ASSERT_EQ(runScript(g_luaState, R"(
        cNewSpecies({ name = "brolk_knight", controlType = "CombatControl", walkSpeed = 2, runSpeed = 6 })
        characterdata_list.brolk_knight = { hp = 90 }
    )"),
              "");
    CharacterData::load();
    Combat* knight = apptest::PlayerSpecies::makePlayer("brolk_knight", {3.0f, 4.0f, 0.0f});
    ASSERT_NE(knight, nullptr);
    // Starts the pouch at 12 so that one press of the row, worth 50, must give exactly 62.
    knight->dustPouch.fairyDust = 12.0f;
    Held<CheatsPage> page(new CheatsPage);
    DebugMenuItem::toggleExpand(page.item, 0);
    // Row 3 is "Add fairydust", in the order the next test checks.
    DebugMenuItem* addDust = page->children.at(3);
    knight->dustPouch.spillsDust = false;
    addDust->activate();
    EXPECT_EQ(knight->dustPouch.fairyDust, 12.0f) << "a disabled pouch ignores the cheat";
    knight->dustPouch.spillsDust = true;
    addDust->activate();
    EXPECT_EQ(knight->dustPouch.fairyDust, 62.0f);

    // The knight is last in the cycle, so the step lands on the troll. The troll is a new object,
    // not the knight changed in place, and it takes over the position, here x = 3.
    cycleCharacter(nullptr, 0);
    Combat* player = Combat::of(GameObjectManager::instance().player.target());
    ASSERT_NE(player, nullptr);
    EXPECT_NE(player, knight);
    EXPECT_EQ(player->AttackerObject::characterKey, "brolk_troll");
    EXPECT_EQ(Combat::findPlayerCombat(), player) << "the knight no longer answers the pad";
    EXPECT_FALSE(knight->isActivePlayer);
    EXPECT_FLOAT_EQ(player->position().x, 3.0f) << "at the old player's place";
}

TEST(DebugCheatsPage, RowsAndTheCharacterCycle)
{
    Held<CheatsPage> page(new CheatsPage);
    DebugMenuItem::toggleExpand(page.item, 0);
    EXPECT_EQ(labelsOf(page.item),
              (std::vector<std::string>{"Cycle characters", "Invincibility", "Speedy Player", "Add fairydust",
                                        "AI attacks AI", "Show Player Position", "Teleport To Camera",
                                        "Complete Level", "Kill Dragon"}));
    EXPECT_STREQ(nextCheatCharacter("brolk_knight"), "brolk_troll");
    EXPECT_STREQ(nextCheatCharacter("brolk_troll"), "brolk_regal");
    // A key that is not found gives the same answer as the wrap from the knight.
    EXPECT_STREQ(nextCheatCharacter("Brolk_troll"), "brolk_troll") << "case counts: not in the table";
    // Without a player or a dragon these do nothing.
    for (const int row : {0, 3, 5, 6, 8})
        page->children[row]->activate();
}

TEST(DebugCheatsPage, InvincibilityTogglesAnyValueToZeroOrOne)
{
    DebugOption* option = findDebugOption("1combat/invincibility");
    ASSERT_NE(option, nullptr);
    // Any nonzero value counts as on: 5 goes to 0, then 0 to 1. A flip of the lowest bit would
    // have given 4.
    option->value = 5;
    toggleCheatOption("1combat/invincibility");
    EXPECT_EQ(option->value, 0);
    toggleCheatOption("1combat/invincibility");
    EXPECT_EQ(option->value, 1);
    option->value = 0;
}

TEST(DebugCheatsPage, CompleteLevelStartsTheExitOnce)
{
    LevelFlow& flow = LevelFlow::instance();
    flow.exitRemaining = 0.0f;
    flow.exitSkipMenus = 1;
    completeLevel(nullptr, 0);
    EXPECT_EQ(flow.exitRemaining, 1.0f);
    EXPECT_EQ(flow.exitSkipMenus, 0);
    flow.exitRemaining = 0.4f; // part of the fade has run
    completeLevel(nullptr, 0);
    // An exit already running is left alone; a restart would have put the time back to 1.
    EXPECT_EQ(flow.exitRemaining, 0.4f);
    EXPECT_EQ(flow.exitDuration, 1.0f);
    flow.exitRemaining = 0.0f;
    flow.exitDuration = 0.0f;
}

} // namespace
