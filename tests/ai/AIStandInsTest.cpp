// The AI stand-ins: the brain keeps the character's control driver running while active, and the
// attack-slot coordinator's claims and releases.
#include "ai/AIStandIns.h"

#include "combat/Combat.h"
#include "tests/combat/CombatLifeFixture.h"

#include <gtest/gtest.h>

namespace {

// The tests make their characters after install() has run, then read the brain and attack slots
// those characters hold. The brain tests see the control driver come and go by counting the
// behaviours under id 44. A slot claim is recorded on both sides, so the slot test checks the
// coordinator's count and also the owner and index kept on the enemies.
class AIStandIns : public lifetest::LifeWorld {
protected:
    void SetUp() override
    {
        LifeWorld::SetUp();
        aiStandIns::install();
    }
};

TEST_F(AIStandIns, TheBrainRunsTheControlDriverOnlyWhileActive)
{
    Combat* goblin = character("ctl_fighter");
    ASSERT_NE(goblin, nullptr);
    goblin->setControlMode(kControlModeAI, false);
    ASSERT_NE(goblin->brain, nullptr);
    EXPECT_TRUE(goblin->brain->isActive());
    EXPECT_EQ(goblin->ComplexObject::countById(44), 1);
    EXPECT_FALSE(goblin->brain->keepsBody());

    Combat::becomePlayer(goblin, 0, false);
    EXPECT_FALSE(goblin->brain->isActive());
    EXPECT_EQ(goblin->ComplexObject::countById(44), 0) << "the player's translator steps the control";
    // The goblin is now the player, so the target expected is its own game object.
    EXPECT_EQ(goblin->brain->target(), goblin->gameObject()) << "it fights the player";

    goblin->setControlMode(kControlModeAI, false);
    goblin->brain->update(controltest::kStep);
    EXPECT_EQ(goblin->ComplexObject::countById(44), 1) << "one driver, not two";
}

TEST_F(AIStandIns, ADyingCharacterKeepsItsControlDriverSoItsDeadStateRunsOn)
{
    Combat* goblin = character("ctl_fighter");
    ASSERT_NE(goblin, nullptr);
    goblin->setControlMode(kControlModeAI, false);
    ASSERT_EQ(goblin->ComplexObject::countById(44), 1);
    goblin->CombatTarget::hitPoints = 0;
    goblin->onDeath(nullptr);
    EXPECT_FALSE(goblin->brain->isActive()) << "death deactivates the brain";
    EXPECT_EQ(goblin->ComplexObject::countById(44), 1) << "the dead state still needs its steps";
}

TEST_F(AIStandIns, ReleasingASlotFreesItAndLowersTheClaimedCount)
{
    Combat* player = character("ctl_fighter");
    ASSERT_NE(player, nullptr);
    auto* slots = static_cast<aiStandIns::AttackSlotCoordinator*>(player->attackSlots.get());
    ASSERT_NE(slots, nullptr);
    std::vector<Combat*> enemies;
    for (int i = 0; i < 6; ++i)
        enemies.push_back(character("ctl_fighter", {f32(2 + i), 0, 0}));
    // Claims go by call order here: enemy 0 gets slot 0 and enemy 4 gets slot 4, which leaves none
    // for the sixth.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(slots->claim(*enemies[std::size_t(i)]), i);
    EXPECT_EQ(slots->claim(*enemies[5]), -1) << "five slots";
    EXPECT_EQ(slots->claimed, 5);
    EXPECT_EQ(enemies[2]->attackSlotOwner, player);
    EXPECT_EQ(enemies[2]->attackSlotIndex, 2);

    slots->release(2);
    // The second call finds slot 2 empty and must not count again: 5 falls to 4, not 3.
    slots->release(2);
    EXPECT_EQ(slots->claimed, 4) << "an empty slot is released once";
    EXPECT_EQ(slots->slots[2], nullptr);
    EXPECT_EQ(enemies[2]->attackSlotOwner, nullptr);

    // A holder that goes gives its slot back; the coordinator that goes clears its holders.
    GameObjectManager& manager = GameObjectManager::instance();
    manager.deleteObject(enemies[0]->gameObject());
    manager.flushDeletes();
    EXPECT_EQ(slots->claimed, 3);
    // The coordinator goes with the player, so slots is not read past this point; enemy 1, still
    // holding slot 1, shows the clearing.
    manager.deleteObject(player->gameObject());
    manager.flushDeletes();
    EXPECT_EQ(enemies[1]->attackSlotOwner, nullptr);
    EXPECT_EQ(enemies[1]->attackSlotIndex, -1);
}

} // namespace
