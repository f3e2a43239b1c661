/*
 * Runs a small Lua script of attacks, combos and special moves for one character and checks the
 * set that buildCharacterComboSet makes of it. The order matters: the script fills the tables,
 * CombatAttackData::loadList turns them into attack data, and only then can the set sort moves by
 * their attacks' hit types. The test follows one set through its lists, its lookups by attack name
 * and hit type and its linked combo, then builds a second set for another texture group.
 */
#include "combat/CharacterComboSet.h"

#include "tests/combat/CombatDataFixture.h"

namespace {

using ComboSetTest = CombatData;

// "far" (range 2) stands before "near" (range 1), so "near" coming first in the set shows an order
// by range, not by script position.
const char* const kHeroMoves = R"(
combatattackdata_list = {
    { char = "hero", name = "a1" }, { char = "hero", name = "a2" }, { char = "hero", name = "a3" },
    { char = "hero", name = "spin", hittype = { 10 } },
    { char = "hero", name = "slam", hittype = { 10, 11 } },
    { char = "hero", name = "nova", hittype = { 36 } },
    { char = "hero", name = "plain" },
}
combodefs = {
    { name = "far", characters = { "hero" }, range = 2, strings = { "a1", "a2" } },
    { name = "near", characters = { "hero" }, range = 1, strings = { "a1" }, linked = "tail" },
    { name = "tail", characters = { "hero" }, range = 2, mode = 5, strings = { "a3" } },
    { name = "other", characters = { "hero" }, texgroup = 2, strings = { "a1" } },
}
combat_special_moves = { hero = {
    { part0 = { attack = "spin", inputs = { 0, 2, 9, 5 }, prereqs = { 2, 70 } },
      part1 = { attack = "a2" }, part3 = { attack = "a3" } },
    { attack = "slam", priority = 3, targets = { "goblin" } },
    { attack = "nova" },
    { attack = "plain" },
    { attack = "missing" },
    { part1 = { attack = "spin" } },
} }
)";

TEST_F(ComboSetTest, BuildsCombosByRangeAndMovesByKind)
{
    run(kHeroMoves);
    CombatAttackData::loadList("hero", 0);
    CharacterComboSet set;
    buildCharacterComboSet(set, "hero", 0);
    ASSERT_EQ(set.combos.size(), 3u);
    EXPECT_EQ(set.combos[0].combo->name, "near");
    // "plain" has no kind; "missing" and the table without part0 (read as one part of its own,
    // empty, keys) have no attack data.
    ASSERT_EQ(set.specialMoves.size(), 1u);
    const SpecialMove& spin = *set.specialMoves[0].move;
    ASSERT_EQ(spin.attacks.size(), 2u) << "part3 after a gap is not read";
    // The four script inputs 0, 2, 9, 5 become three stored codes, so these values are not the
    // script's own numbers.
    EXPECT_EQ(spin.inputs, (std::vector<s32>{0, 4, 6}));
    EXPECT_EQ(spin.prereqs, u64(1) << 2) << "70 lies outside the set";
    ASSERT_EQ(set.strongMoves.size(), 1u);
    EXPECT_EQ(set.strongMoves[0].move->kind, kMoveKindStrong) << "bits 10 and 11 make a strong move";
    EXPECT_EQ(set.strongMoves[0].move->targets, (std::vector<std::string>{"goblin"}));
    ASSERT_EQ(set.manaMoves.size(), 1u);

    // With false only a move's first part is matched, and "a2" is the second part of "spin"; true
    // searches the later parts too.
    EXPECT_EQ(findMoveByAttackName(set, kMoveKindSpecial, "a2", false).entry, nullptr);
    const FoundMove later = findMoveByAttackName(set, kMoveKindSpecial, "a2", true);
    EXPECT_EQ(later.part, 1);
    EXPECT_EQ(later.move, 0);
    EXPECT_EQ(movesWithHitType(set, kMoveKindStrong, 10).size(), 1u);

    // Step 0 is the only step of "near", so step 4 below lies past its end.
    startLinkedCombo(set, *set.combos[0].combo, 0);
    ASSERT_NE(set.linkedCombo.combo, nullptr);
    EXPECT_EQ(set.linkedCombo.combo->name, "tail");
    startLinkedCombo(set, *set.combos[0].combo, 4);
    EXPECT_EQ(set.linkedCombo.combo, nullptr) << "no such step clears the link";

    // A second texture group gets the first group's combos but a set of its own.
    CharacterComboSet second;
    buildCharacterComboSet(second, "hero", 2);
    EXPECT_EQ(second.combos.size(), 3u);
    EXPECT_EQ(second.texgroup, 2);
}

} // namespace
