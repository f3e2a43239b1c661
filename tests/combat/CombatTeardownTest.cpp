// A level's end frees the combat tables before it destroys its fighters.
#include "combat/Combat.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatDataLoading.h"
#include "gameobject/GameObjectManager.h"
#include "tests/combat/CombatCharacterFixture.h"

#include <gtest/gtest.h>

namespace {

class CombatTeardown : public combattest::CharacterWorld {};

// A fighter caught in an attack (the game quit to the menu from the pause menu while it swung)
// ends the attack as it goes without reading the freed records: the sanitizers see any read.
TEST_F(CombatTeardown, AFighterCaughtInAnAttackGoesAfterTheTablesWithoutReadingThem)
{
    Combat& c = character({0.0f, 0.0f, controltest::kStanding});
    c.AttackerObject::attack = attackNamed("plain");
    c.control()->setState(CS_ATTACK, false, 0);
    ASSERT_TRUE(c.control()->isAttacking());
    const s32 id = c.gameObject()->objectId;
    freeLevelCombatTables();
    ASSERT_EQ(attackDataCount(), 0);
    GameObjectManager::instance().destroyAll();
    EXPECT_EQ(GameObjectManager::instance().findObject(id), nullptr);
}

} // namespace
