/*
 * Runs small script lists through the attack loader and checks which key finds a record, which
 * records put names in the animation table, and what damage a record deals. A list has to be run
 * before loadList can pick records from it for one character and texture group; findAttackData
 * then joins its arguments into the key that findAttackDataByKey takes whole. Records and names
 * live in tables outside the test object, so teardown and a second load are checked as well.
 */
#include "combat/CombatAttackData.h"

#include "combat/CombatHost.h"
#include "tests/combat/CombatDataFixture.h"

#include <cmath>
#include <string>

namespace {

using AttackDataTest = CombatData;

// Each row sets up one rule: punch appears twice, with damage 2 and 99, to show which is kept, and
// kick belongs to texture group 3. knight_gold has both a link to knight and a row of its own, so
// a lookup shows which one the load used.
const char* const kKnightAttacks = R"(
combat_linked_chars = { { base = "knight", list = { "knight_gold" } } }
combatattackdata_list = {
    { char = "knight", name = "punch", whiff = "punch_miss", damage = 2, right_arm = true, right_lower_arm = false },
    { char = "knight", name = "punch", damage = 99 },
    { char = "knight", name = "kick", texgroup = "3", right_lower_leg = true, head = true },
    { char = "knight", name = "shot", type = "no_anim", whiff = "shot_miss" },
    { char = "knight", name = "jab", whiff = "" },
    { char = "generic", name = "med_hit", texgroup = "4" },
    { char = "knight_gold", name = "own" },
}
)";

// Keys, texture groups, linked fallback and which records name animations.
TEST_F(AttackDataTest, KeysTexgroupsLinksAndRegisteredNames)
{
    run(kKnightAttacks);
    loadCombatData();
    CombatAttackData::loadList("knight", 0);
    // Loading is tracked per character and texture group, so group 3 needs its own call; group 5
    // is not requested and must read as not loaded.
    CombatAttackData::loadList("knight", 3);
    CombatAttackData::loadList("generic", 0);
    struct Case {
        const char* character;
        const char* name;
        const char* suffix;
        s32 texgroup;
        const char* key; // null: none found
    };
    const Case cases[] = {
        {"knight", "punch", nullptr, 0, "knightpunch"},
        {"knight", "kick", nullptr, 3, "knightkick3"},
        {"knight", "kick", nullptr, 0, nullptr},
        {"knight", "shot", "no_anim", 0, "knightshotno_anim"},
        {"knight_gold", "punch", nullptr, 0, "knightpunch"},  // the linked base's record
        {"knight_gold", "own", nullptr, 0, nullptr},          // never loaded: the load took the base
        {"generic", "med_hit", nullptr, 0, "genericmed_hit"}, // no texgroup suffix
        {"generic", "med_hit", nullptr, 4, nullptr},
    };
    for (const Case& c : cases) {
        const CombatAttackData* found = findAttackData(c.character, c.name, c.suffix, c.texgroup);
        if (!c.key) {
            EXPECT_EQ(found, nullptr) << c.character << " " << c.name;
            continue;
        }
        ASSERT_NE(found, nullptr) << c.key;
        // Comparing addresses shows that both lookups reach one stored record: knight, kick and 3
        // must join to knightkick3.
        EXPECT_EQ(found, findAttackDataByKey(c.key)) << c.key;
    }
    EXPECT_EQ(findAttackData("knight", "punch", nullptr, 0)->damage, 2.0f) << "the first stored wins";
    // 0x022 is bits 1 and 5: two bits are set although right_lower_arm is false in the row. The
    // kick's 0x208 is bits 3 and 9.
    EXPECT_EQ(findAttackData("knight", "punch", nullptr, 0)->hitRegions, 0x022u);
    EXPECT_EQ(findAttackData("knight", "kick", nullptr, 3)->hitRegions, 0x208u);
    EXPECT_NE(AnimNameTable::find("punch"), 0);
    EXPECT_NE(AnimNameTable::find("punch_miss"), 0);
    EXPECT_NE(AnimNameTable::find("jab"), 0);
    EXPECT_EQ(AnimNameTable::find("shot"), 0) << "no_anim registers nothing";
    EXPECT_EQ(AnimNameTable::find("shot_miss"), 0);
    EXPECT_EQ(AnimNameTable::find(""), 0) << "an empty whiff is not registered";
    EXPECT_EQ(AnimNameTable::find("med_hit"), 0) << "generic records name no animations";
    EXPECT_TRUE(isAttackDataLoaded("knight", 3));
    EXPECT_FALSE(isAttackDataLoaded("knight", 5));

    // The teardown clears the names first (the combat globals' level reset), then frees the
    // records; a second load registers again.
    combatGlobals().resetForLevel();
    freeLevelCombatTables();
    EXPECT_EQ(AnimNameTable::find("punch"), 0);
    EXPECT_EQ(findAttackData("knight", "punch", nullptr, 0), nullptr);
    CombatAttackData::loadList("knight_gold", 0);
    EXPECT_NE(AnimNameTable::find("punch"), 0);
    EXPECT_EQ(AnimNameTable::name(AnimNameTable::find("punch")),
              findAttackData("knight", "punch", nullptr, 0)->name.c_str());
}

// Hit types outside 0..63 are ignored rather than shifted past the set.
TEST_F(AttackDataTest, HitTypeBitsInRange)
{
    run(R"(combatattackdata_list = { { char = "k", name = "a", hittype = { 3, 40, 64, -1, 1e30, 0/0 } } })");
    // 3 and 40 set their bits, while 64, -1 and 1e30 are dropped. The low word becomes 8 + 1 = 9,
    // and type 40 lands in the high word at 40 - 32 = 8.
    CombatAttackData::loadList("k", 0);
    const CombatAttackData* record = findAttackData("k", "a", nullptr, 0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(u32(record->hittype), (1u << 3) | 1u) << "NaN reads as 0";
    EXPECT_EQ(u32(record->hittype >> 32), 1u << 8);
}

// With a base damage the product is rounded to nearest: 1.5 x 5 = 7.5 gives 8. With base damage 0
// the record's damage is not multiplied by it and the result is cut down, so 7.9 gives 7.
TEST(AttackDamage, RoundsWithBaseDamageFloorsWithout)
{
    CombatAttackData record;
    struct Case {
        f32 damage;
        s32 baseDamage;
        bool player;
        f32 factor;
        f32 difficulty;
        s32 expected;
    };
    const Case cases[] = {
        {1.5f, 5, true, 1.0f, 3.0f, 8}, // 7.5 rounds to even 8; the player ignores the difficulty
        {7.9f, 0, true, 1.0f, 1.0f, 7},
        {2.0f, 0, false, 9.0f, 0.5f, 1}, // the difficulty scales other characters; no factor
        {2.0f, 0, true, 1.5f, 0.5f, 3},  // the player's own damage factor
        {2.5f, 1, false, 1.0f, 1.0f, 2}, // halves to even
    };
    for (const Case& c : cases) {
        // Static storage lets the lambda read the value without a capture.
        static f32 difficulty;
        difficulty = c.difficulty;
        combatHost::setDifficultyScale([] { return difficulty; });
        record.damage = c.damage;
        AttackerShare attacker{c.player, true, c.factor, c.baseDamage};
        EXPECT_EQ(computeAttackDamage(&attacker, record), c.expected) << c.damage << " " << c.baseDamage;
    }
    // The scale is held by the host, not by the record, so it is taken back before it can reach
    // other tests.
    combatHost::setDifficultyScale(nullptr);
    EXPECT_EQ(computeAttackDamage(nullptr, record), 0);
    // 1e30 does not fit an s32, and C++ leaves such a conversion undefined, so the value has to be
    // limited before the cast.
    record.damage = 1e30f;
    AttackerShare huge{true, false, 1.0f, 0};
    EXPECT_EQ(computeAttackDamage(&huge, record), 0x7fffffff) << "saturated";
}

} // namespace
