/*
 * Runs the special-move choice and the reach check on small script tables, with goblins placed
 * around a hero who faces +y. A test loads its table, which fills the attack data, the attack
 * properties and the hero's move set, then asks for a move and compares the name, list index and
 * target that come back. Distances are measured from the centre, and half a unit of body is added
 * to a move's reach. The button state, the tuning and the debug options are shared by the whole
 * program, so a value set in one test is visible to the next unless it is put back.
 */
#include "combat/MoveSelector.h"

#include "combat/CharacterComboSet.h"
#include "combat/CombatButtonState.h"
#include "core/DebugOption.h"
#include "input/InputManager.h"
#include "platform/os/Os.h"
#include "tests/combat/CombatDataFixture.h"
#include "tests/combat/CombatTargetFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using combattest::Fighter;
using combattest::TargetObject;

class SpecialMoveSelector : public combattest::MoveData {
protected:
    // The option outlives the test. Resetting it here rather than at the end of the test also
    // covers a failed assert; left at 1 it would make mana moves free for later tests.
    void TearDown() override
    {
        if (DebugOption* option = findDebugOption("1combat/free fairy cost"))
            option->value = 0;
        MoveData::TearDown();
    }
    // The hero's moves from the script; its combo reaches 3, so its wedge does too.
    void load(const char* moves)
    {
        // The script has to run before the lists are loaded from it, and the move set is built
        // last. Every table needs a hero attack named jab, because the combo definition below
        // refers to it.
        run(moves);
        run(R"(combodefs = { { name = "reach", characters = { "hero" }, range = 3, strings = { "jab" } } })");
        CombatAttackData::loadList("hero", 0);
        CombatAttackProperties::loadList("hero");
        hero.attacker.characterKey = "hero";
        buildCharacterComboSet(hero.attacker.moveSet, "hero", 0);
    }
    const char* select(s32 kind, CombatTarget* forced = nullptr, s32 filter = kNoHitTypeFilter)
    {
        // The outputs get values no choice can produce: the target slot points at itself and the
        // index is -7. A null target afterwards was therefore written by the selector, and an
        // untouched index shows that nothing was chosen. The odd pointer is only compared, not
        // followed.
        chosenTarget = reinterpret_cast<CombatTarget*>(&chosenTarget);
        chosenIndex = -7;
        return selectSpecialMove(combatGlobals(), &chosenData, &chosenIndex, &chosenTarget, kind,
                                 hero.attacker, filter, forced, 0);
    }

    Fighter hero;
    const CombatAttackData* chosenData = nullptr;
    s32 chosenIndex = -7;
    CombatTarget* chosenTarget = nullptr;
};

TEST_F(SpecialMoveSelector, TheHighestPriorityAlwaysWins)
{
    load(R"(
combatattackdata_list = { { char = "hero", name = "jab" },
                          { char = "hero", name = "a", hittype = { 10 } },
                          { char = "hero", name = "b", hittype = { 10 } },
                          { char = "hero", name = "c", hittype = { 10 } } }
combat_special_moves = { hero = { { attack = "a", priority = 3 }, { attack = "c", priority = 5 },
                                  { attack = "b", priority = 3 } } }
)");
    // Several seeds are tried because equal candidates are settled by a random draw. The two moves
    // of priority 3 must not enter that draw at all.
    for (std::uint32_t seed = 0; seed < 8; ++seed) {
        os::crtSrand(seed);
        ASSERT_STREQ(select(kMoveKindSpecial), "c");
        // The index is the place in combat_special_moves, where c is second, not in the attack
        // list, where it is fourth.
        EXPECT_EQ(chosenIndex, 1);
        EXPECT_EQ(chosenData, findAttackData("hero", "c", nullptr, 0));
        EXPECT_EQ(chosenTarget, nullptr) << "with no target near, the no-target slot";
    }
}

TEST_F(SpecialMoveSelector, APlainMoveIsACandidateWithEachTargetAndWithNone)
{
    load(R"(
combatattackdata_list = { { char = "hero", name = "jab" }, { char = "hero", name = "swipe", hittype = { 10 } } }
combat_special_moves = { hero = { { attack = "swipe" } } }
)");
    TargetObject left({-0.5f, 1.0f, 0.0f}, "goblin", 1);
    TargetObject right({0.5f, 1.5f, 0.0f}, "goblin", 1);
    // Near enough, but behind the hero, so it must not become a fourth candidate; that would also
    // change the modulus of the draw.
    TargetObject behind({0.0f, -1.0f, 0.0f}, "goblin", 1);
    CombatTarget* const slots[] = {&left.target, &right.target, nullptr};
    std::set<CombatTarget*> seen;
    for (std::uint32_t seed = 0; seed < 12; ++seed) {
        os::crtSrand(seed);
        // The test takes the first number of the seed and then seeds again, so the selector draws
        // the same one. With a draw of 4, 4 % 3 = 1 picks the right-hand goblin. This holds only
        // while the selector's first draw is the one that decides.
        const int draw = os::crtRand() % 3;
        os::crtSrand(seed);
        ASSERT_STREQ(select(kMoveKindSpecial), "swipe");
        EXPECT_EQ(chosenTarget, slots[draw]) << "three candidates in slot order";
        seen.insert(chosenTarget);
    }
    // Makes sure the twelve seeds really cover both goblins and the empty slot.
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(SpecialMoveSelector, AChargeMoveWaitsForItsHoldTime)
{
    load(R"(
combatattackdata_list = { { char = "hero", name = "jab" }, { char = "hero", name = "charge", hittype = { 10, 19 } } }
combatattackproperties_list = { { char = "hero", name = "charge", type = 19, chargelevel = 2 } }
combat_special_moves = { hero = { { attack = "charge" } } }
)");
    combatGlobals().tuning.chargeTime = 0.5f;
    // The hold needed is chargelevel 2 * chargeTime 0.5 = 1 second. 0.99 falls short and exactly
    // 1.0 is enough.
    combatButtonState().special.heldTime = 0.99f;
    EXPECT_EQ(select(kMoveKindSpecial), nullptr);
    EXPECT_EQ(chosenIndex, -7) << "nothing written without a choice";
    combatButtonState().special.heldTime = 1.0f;
    EXPECT_STREQ(select(kMoveKindSpecial), "charge");
}

TEST_F(SpecialMoveSelector, AGrabNeedsACatchableTargetWithinReach)
{
    load(R"(
combatattackdata_list = { { char = "hero", name = "jab" },
                          { char = "hero", name = "grab", distance = 1.0, hittype = { 10, 4 } } }
combat_special_moves = { hero = { { attack = "grab" } } }
)");
    // At 1.4 the goblin is already within 1.0 + 0.5 = 1.5, so the first refusal can only come from
    // the catchable flag.
    TargetObject goblin({0.0f, 1.4f, 0.0f}, "goblin", 1);
    EXPECT_EQ(select(kMoveKindSpecial, &goblin.target), nullptr) << "not catchable";
    goblin.target.catchable = true;
    EXPECT_STREQ(select(kMoveKindSpecial, &goblin.target), "grab");
    EXPECT_EQ(chosenTarget, &goblin.target) << "reach 1.0 + the body's 0.5";
    // 1.6 is past the limit of 1.5. A plain move would still be offered with no target, but a grab
    // is not.
    goblin.at = {0.0f, 1.6f, 0.0f};
    EXPECT_EQ(select(kMoveKindSpecial, &goblin.target), nullptr) << "beyond reach, and none without a target";
}

TEST_F(SpecialMoveSelector, AManaMoveCostsTheMeterRoundedDownUnlessTheCostIsFree)
{
    load(R"(
combatattackdata_list = { { char = "hero", name = "jab" }, { char = "hero", name = "nova", hittype = { 36 } } }
combat_special_moves = { hero = { { attack = "nova", cost = 5 } } }
)");
    // 4.9 counts as 4, one short of the cost of 5. The same meter value is tried again below with
    // the free option on, so only the option explains the different result.
    f32 meter = 4.9f;
    hero.object.meter = &meter;
    EXPECT_EQ(select(kMoveKindMana), nullptr);
    meter = 5.0f;
    EXPECT_STREQ(select(kMoveKindMana), "nova");
    meter = 4.9f;
    DebugOption* free = findDebugOption("1combat/free fairy cost");
    ASSERT_NE(free, nullptr);
    free->value = 1;
    EXPECT_STREQ(select(kMoveKindMana), "nova");
}

TEST_F(SpecialMoveSelector, TargetListsFiltersAndKinds)
{
    load(R"(
combatattackdata_list = { { char = "hero", name = "jab" },
                          { char = "hero", name = "listed", hittype = { 10, 14, 1 } },
                          { char = "hero", name = "kick", hittype = { 10, 3 } },
                          { char = "hero", name = "poke", hittype = { 10, 3 } } }
combat_special_moves = { hero = { { attack = "listed", priority = 9 }, { attack = "kick", priority = 1 },
                                  { attack = "poke", priority = 2 } } }
)");
    TargetObject goblin({0.0f, 1.0f, 0.0f}, "goblin", 1);
    // With listed out despite its priority of 9, poke wins over kick by 2 to 1.
    EXPECT_STREQ(select(kMoveKindSpecial, &goblin.target), "poke")
        << "a target-list move with bit 1 and an empty list is never chosen";
    EXPECT_EQ(chosenIndex, 2);
    EXPECT_STREQ(select(kMoveKindSpecial, &goblin.target, 3), "poke");
    // Among the moves with hit type 3 poke would be number 1, after kick; in the whole list it is
    // number 2.
    EXPECT_EQ(chosenIndex, 2) << "counted in the full list, not the filtered one";
    // None of the three moves belongs to either kind asked for here, and the answer is null rather
    // than a move of another kind.
    EXPECT_EQ(select(12), nullptr);
    EXPECT_EQ(select(kMoveKindStrong), nullptr);
}

TEST_F(SpecialMoveSelector, RangeWindowsAndDistanceLimitsCountFromTheBodysEdge)
{
    load(R"(
combatattackdata_list = { { char = "hero", name = "jab" },
                          { char = "hero", name = "leap", hittype = { 10, 18 } },
                          { char = "hero", name = "shove", hittype = { 10, 42 } } }
combatattackproperties_list = { { char = "hero", name = "leap", type = 18, minrange = 2, maxrange = 5 },
                                { char = "hero", name = "shove", type = 42, maxdist = 1 } }
combat_special_moves = { hero = { { attack = "leap", priority = 2 }, { attack = "shove", priority = 1 } } }
)");
    TargetObject goblin({0.0f, 2.4f, 0.0f}, "goblin", 1);
    // 2.4 - 0.5 = 1.9, below the minimum of 2. Shove does not step in either: 1.9 is over its
    // limit of 1.
    EXPECT_EQ(select(kMoveKindSpecial), nullptr) << "1.9 from the edge is short of minrange";
    goblin.at = {0.0f, 3.5f, 0.0f};
    // 3.5 - 0.5 = 3 lies within 2 to 5. No target is passed in, so the selector has to find the
    // goblin itself.
    EXPECT_STREQ(select(kMoveKindSpecial), "leap");
    EXPECT_EQ(chosenTarget, &goblin.target) << "the target found along the facing";
    goblin.at = {0.0f, 6.0f, 0.0f};
    // 6 - 0.5 = 5.5 is over the maximum of 5.
    EXPECT_EQ(select(kMoveKindSpecial), nullptr) << "beyond maxrange";

    goblin.at = {0.0f, 1.4f, 0.0f};
    // 1.4 - 0.5 = 0.9 is too close for leap, which leaves shove although its priority is lower. At
    // 1.6 the gap is 1.1 and neither move fits.
    EXPECT_STREQ(select(kMoveKindSpecial, &goblin.target), "shove") << "within 0.5 + maxdist 1";
    EXPECT_EQ(chosenTarget, &goblin.target);
    goblin.at = {0.0f, 1.6f, 0.0f};
    EXPECT_EQ(select(kMoveKindSpecial, &goblin.target), nullptr) << "and never without a target";
}

using SpecialMoveReach = SpecialMoveSelector;

TEST_F(SpecialMoveReach, TheCurrentAttacksMoveReachesATargetOfItsList)
{
    load(R"(
combatattackdata_list = { { char = "hero", name = "jab" },
                          { char = "hero", name = "listed", hittype = { 10, 14 } },
                          { char = "hero", name = "open", hittype = { 10, 14 } },
                          { char = "hero", name = "openup", hittype = { 10, 14, 1 } },
                          { char = "hero", name = "carry", distance = 1.0, hittype = { 10, 4 } },
                          { char = "hero", name = "loose" } }
combat_special_moves = { hero = { { attack = "listed", targets = { "goblin" } }, { attack = "open" },
                                  { attack = "openup" }, { attack = "carry", targets = { "goblin" } } } }
)");
    TargetObject goblin({0.0f, 1.2f, 0.0f}, "goblin", 1);
    // Goes from the attack to the special move that uses it, and asks whether any target in the
    // hero's wedge suits that move. No target is passed in.
    auto reach = [&](const char* name) {
        return CombatControl::canSpecialMoveReachTarget(findAttackData("hero", name, nullptr, 0),
                                                        hero.attacker);
    };
    EXPECT_FALSE(CombatControl::canSpecialMoveReachTarget(nullptr, hero.attacker));
    // The attack itself exists, so this is a different refusal from the null one above.
    EXPECT_FALSE(reach("loose")) << "no move has the attack";
    EXPECT_TRUE(reach("listed"));
    EXPECT_TRUE(reach("open")) << "an empty list takes anyone";
    EXPECT_FALSE(reach("openup")) << "unless the target must be above: then no one";
    EXPECT_FALSE(reach("carry")) << "not catchable";
    goblin.target.catchable = true;
    EXPECT_TRUE(reach("carry")) << "1.2 within 0.5 + 1.0";
    goblin.at = {0.0f, 1.6f, 0.0f};
    EXPECT_FALSE(reach("carry"));
    goblin.target.name = "troll";
    // The goblin is back at a distance that worked and is still catchable, so the new name, absent
    // from both lists, is the only reason left to refuse.
    goblin.at = {0.0f, 1.2f, 0.0f};
    EXPECT_FALSE(reach("listed"));
    EXPECT_FALSE(reach("carry"));
    goblin.at = {0.0f, -1.2f, 0.0f};
    // Open has no list to fail, and 1.2 is well within the wedge's length of 3, so the direction
    // alone decides.
    EXPECT_FALSE(reach("open")) << "behind: outside the wedge";
}

} // namespace
