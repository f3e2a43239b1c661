/*
 * Checks what the combat loader makes of script tables, and which bone chains are found by mask.
 * The first test runs a script, calls loadCombatData and reads the results back through the global
 * combat state, so the script has to run before the load. The second builds the chains itself and
 * frees them at the end.
 */
#include "combat/CombatGlobals.h"

#include "combat/CharacterData.h"
#include "tests/combat/CombatDataFixture.h"

namespace {

using GlobalsTest = CombatData;

TEST_F(GlobalsTest, LoadsTuningLinksPowerLevelsAndCharacterRows)
{
    run(R"(
combat_data_stuff = { base_hp = 40.9, charge_time = 0.5 }
pushback_strength_table = { lvl1 = 1, launch_lvl5 = 9 }
combat_linked_chars = { { base = "a", list = { "x" } }, { base = "b", list = { "x", "y" } }, { base = "c" } }
troll_power_levels = { { count = 30 }, { count = 10, atkboost = 2 }, { count = 20 } }
characterdata_list = {
    hero = { hp = 5, attributes = { 1, 3, 33 }, jumpcount = 2.7 },
    [12] = { basedmg = 3 },
    hero2 = { hp = 7 },
}
)");
    loadCombatData();
    const CombatTuning& tuning = combatGlobals().tuning;
    EXPECT_EQ(tuning.baseHp, 40);
    EXPECT_EQ(tuning.chargeTime, 0.5f);
    // The script sets neither this nor jumpSlowTargetSpeed, so both checks show the value left by
    // a missing key.
    EXPECT_EQ(tuning.baseImpulse, 20000.0f);
    EXPECT_EQ(tuning.jumpSlowTargetSpeed, -1.0f);
    EXPECT_EQ(pushbackStrengthTable[0], 1.0f);
    EXPECT_EQ(pushbackStrengthTable[9], 9.0f);
    EXPECT_EQ(combatGlobals().torchEffects.spacing, 0.25f);
    EXPECT_EQ(resolveLinkedCharacter(std::string("x")), "a") << "the first base listing it";
    EXPECT_EQ(resolveLinkedCharacter(std::string("y")), "b");
    EXPECT_EQ(resolveLinkedCharacter(std::string("a")), "a");
    ASSERT_EQ(linkedCharacterTable().size(), 3u);
    EXPECT_TRUE(linkedCharacterTable()[2].names.empty());
    const auto& levels = combatGlobals().trollPowerLevels;
    ASSERT_EQ(levels.size(), 3u);
    // The rows come out ordered by count: 30, 10, 20 in the script become 10, 20, 30, and the
    // atkboost of 2 travels with its row.
    EXPECT_EQ(levels[0].count, 10u);
    EXPECT_EQ(levels[0].atkboost, 2.0f);
    EXPECT_EQ(levels[2].count, 30u);

    const CharacterData* hero = CharacterData::find("hero", 0);
    ASSERT_NE(hero, nullptr);
    // Attributes 1 and 3 set bits 1 and 3, and 33 leaves no bit in the mask.
    EXPECT_EQ(hero->attributes, 0b1010u);
    EXPECT_EQ(hero->jumpcount, 2);
    EXPECT_EQ(hero->alignment, 2);
    ASSERT_NE(CharacterData::find("12", 0), nullptr) << "a number key is found by its text";
    EXPECT_EQ(CharacterData::find("12", 0)->hp, 1000);
    EXPECT_EQ(CharacterData::find("hero", 2)->hp, 7);
    EXPECT_EQ(CharacterData::find("hero", 3), nullptr);
}

TEST(BoneChains, ThirteenMasksEachTheirFirstRow)
{
    buildBoneChains();
    const BoneChain* arm = findBoneChain(0x022);
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(arm->count, 3);
    EXPECT_STREQ(arm->bones[0], "R_arm_shoulder");
    const BoneChain* lower = findBoneChain(0x002);
    ASSERT_NE(lower, nullptr);
    EXPECT_EQ(lower->count, 2);
    EXPECT_STREQ(lower->bones[0], "R_arm_elbow");
    // A mask has to match exactly: 0x202 finds nothing although it contains the bit of 0x002.
    for (u32 mask : {0x202u, 0x001u, 0u})
        EXPECT_EQ(findBoneChain(mask), nullptr) << mask;
    freeBoneChains();
    EXPECT_EQ(findBoneChain(0x022), nullptr);
}

} // namespace
