/*
 * Checks three decisions of the fighting control through its static calls: whether a special
 * move's prerequisites hold, whether its button inputs are satisfied, and which combo a fighter
 * should start. One fixture holds the hero and a blank move; each test fills in the state, the
 * buttons or the combo list and then asks the control directly, with no world step in between. The
 * button record, the pads and the tuning are reached through global accessors, so a value set for
 * one check stays in force for the next until it is overwritten. The order of assertions inside a
 * test therefore matters.
 */
#include "combat/CharacterComboSet.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatButtonState.h"
#include "combat/CombatControl.h"
#include "input/InputManager.h"
#include "platform/os/Os.h"
#include "tests/combat/CombatDataFixture.h"
#include "tests/combat/CombatTargetFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using combattest::Fighter;
using combattest::TargetObject;

const auto bits = combattest::hitTypeBits;

class SpecialMoveChecks : public combattest::MoveData {
protected:
    // Fixes the hero as the attacker and the special button as the trigger, so that a case varies
    // only the target, its state and the attack. With no attack given, the hold limit and the
    // extra buttons play no part.
    bool prereqs(CombatTarget* target, s32 targetState, const CombatAttackData* attack = nullptr)
    {
        return CombatControl::checkSpecialMovePrereqs(&hero.control, target, move, attack, &hero.attacker,
                                                      targetState, kMoveButtonSpecial);
    }

    Fighter hero;
    SpecialMove move;
};

TEST_F(SpecialMoveChecks, PrerequisitesAgainstTheTargetAndTheAttackersState)
{
    // The target's state is passed as an argument, not read from these objects, so the same object
    // can serve as standing, airborne or lying down.
    TargetObject level({0.0f, 1.0f, 0.0f}, "goblin", 1);
    TargetObject raised({0.0f, 1.0f, 0.5f}, "bird", 1);
    TargetObject ally({0.0f, 1.0f, 0.0f}, "ally", 0);
    // Lets one object serve both the height rows and the dizzy rows; the level target keeps its
    // steady meter for the counter-case.
    raised.target.dizzyMeter = 1.0f;
    struct Case {
        const char* name;
        u64 prereqs;
        s32 ownState;
        CombatTarget* target;
        s32 targetState;
        bool expected;
    };
    // Most prerequisites appear in a passing and a failing row that differ in one input. For bit
    // 1, the level target fails on the ground, passes once its state is an air hit, and the raised
    // one passes on height alone.
    const Case cases[] = {
        {"plain on the ground", 0, CS_GROUND, &level.target, CS_GROUND, true},
        {"same team", 0, CS_GROUND, &ally.target, CS_GROUND, false},
        {"never", bits({49}), CS_GROUND, nullptr, CS_NONE, false},
        {"plain in the air", 0, CS_AIR, nullptr, CS_NONE, false},
        {"air move in the air", bits({26}), CS_AIR, nullptr, CS_NONE, true},
        {"air move on the ground", bits({26}), CS_GROUND, nullptr, CS_NONE, false},
        {"guard move guarding", bits({30}), CS_GUARD, nullptr, CS_NONE, true},
        {"guard move standing", bits({30}), CS_GROUND, nullptr, CS_NONE, false},
        {"above: level target", bits({1}), CS_GROUND, &level.target, CS_GROUND, false},
        {"above: level target in the air", bits({1}), CS_GROUND, &level.target, CS_AIRHIT, true},
        {"above: a body radius up", bits({1}), CS_GROUND, &raised.target, CS_GROUND, true},
        {"above: no target", bits({1}), CS_GROUND, nullptr, CS_NONE, false},
        {"above and not flying: level target", bits({1, 50}), CS_GROUND, &level.target, CS_GROUND, false},
        {"not flying: flying target", bits({50}), CS_GROUND, &level.target, CS_AIR, false},
        {"down target", bits({2}), CS_GROUND, &level.target, CS_DOWN, true},
        {"down: standing target", bits({2}), CS_GROUND, &level.target, CS_GROUND, false},
        {"dizzy target", bits({13}), CS_GROUND, &raised.target, CS_GROUND, true},
        {"dizzy target lying down", bits({13}), CS_GROUND, &raised.target, CS_DOWN, false},
        {"dizzy: steady target", bits({13}), CS_GROUND, &level.target, CS_GROUND, false},
        {"grounded: target without a control", bits({0}), CS_GROUND, &level.target, CS_GROUND, false},
        {"guard parameter", bits({34}), CS_GROUND, &level.target, CS_GROUND, false},
    };
    // The hero and the move are reused by every row, so both the prerequisite mask and the hero's
    // own state must be written each time, or a row would inherit the previous one's.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        move.prereqs = c.prereqs;
        hero.control.state = c.ownState;
        EXPECT_EQ(prereqs(c.target, c.targetState), c.expected);
    }
}

TEST_F(SpecialMoveChecks, TheHoldLimitAndTheTwoExtraButtonsOfTheAttack)
{
    run(R"(
combatattackdata_list = { { char = "hero", name = "held", hittype = { 20 } },
                          { char = "hero", name = "free", hittype = { 20 } },
                          { char = "hero", name = "both", hittype = { 21 } } }
combatattackproperties_list = { { char = "hero", name = "held", type = 20, maxchargelevel = 2 },
                                { char = "hero", name = "free", type = 20, maxchargelevel = 0 } }
)");
    CombatAttackData::loadList("hero", 0);
    CombatAttackProperties::loadList("hero");
    // With 0.5 s per level, the limit for "held" is 0.5 x 2 = 1.0 s: 0.99 s still passes and
    // exactly 1.0 s is refused, so the bound is exclusive.
    combatGlobals().tuning.chargeTime = 0.5f;
    const CombatAttackData* held = findAttackData("hero", "held", nullptr, 0);
    const CombatAttackData* free = findAttackData("hero", "free", nullptr, 0);
    const CombatAttackData* both = findAttackData("hero", "both", nullptr, 0);
    ASSERT_TRUE(held && free && both);
    hero.control.state = CS_GROUND;

    // A reference into the global record, so each write below is seen by the next check.
    ButtonRecord& special = combatButtonState().special;
    special.heldTime = 0.99f;
    EXPECT_TRUE(prereqs(nullptr, CS_NONE, held));
    special.heldTime = 1.0f;
    EXPECT_FALSE(prereqs(nullptr, CS_NONE, held)) << "held for charge_time x maxchargelevel";
    special.heldTime = 30.0f;
    EXPECT_TRUE(prereqs(nullptr, CS_NONE, free)) << "maxchargelevel 0: no limit";

    // The attack with hit type 21 wants both further buttons held: it is refused with neither,
    // refused with mana alone, and accepted once extra is held as well.
    EXPECT_FALSE(prereqs(nullptr, CS_NONE, both));
    combatButtonState().mana.heldTime = 0.1f;
    EXPECT_FALSE(prereqs(nullptr, CS_NONE, both));
    combatButtonState().extra.heldTime = 0.1f;
    EXPECT_TRUE(prereqs(nullptr, CS_NONE, both));
}

TEST_F(SpecialMoveChecks, InputsNeedTheirButtonsHeldAndAnOnReleaseMoveIsArmedFirst)
{
    PadState& pad = InputManager::instance()->pad(0);
    move.inputs = {kMoveButtonStrong};
    EXPECT_FALSE(CombatControl::checkSpecialMoveInputs(move, kMoveButtonSpecial)) << "Strong is up";
    pad.value[kMoveButtonStrong] = 0.0001f;
    EXPECT_TRUE(CombatControl::checkSpecialMoveInputs(move, kMoveButtonSpecial)) << "any value above 0";
    // The value of the special button is still 0 here, so a previous value of 1 makes this the
    // frame of its release. A move without the on-release bit is refused on that frame even though
    // Strong is held.
    pad.previous[kMoveButtonSpecial] = 1.0f;
    EXPECT_FALSE(CombatControl::checkSpecialMoveInputs(move, kMoveButtonSpecial)) << "released this frame";

    move.inputs.clear();
    // Bit 20 turns the move into an on-release one. The steps below walk the pad through three
    // frames by hand: pressed (0 to 1) sets the latch, held (1 to 1) does nothing more, released
    // (1 to 0) lets the move go.
    move.prereqs = bits({20});
    pad.previous[kMoveButtonSpecial] = 0.0f;
    pad.value[kMoveButtonSpecial] = 1.0f;
    EXPECT_FALSE(CombatControl::checkSpecialMoveInputs(move, kMoveButtonSpecial)) << "armed";
    // The refused press still has a side effect: the latch is what the later release relies on, so
    // the first call can't be dropped from the sequence.
    EXPECT_EQ(pad.latch[kMoveButtonSpecial], 1);
    pad.previous[kMoveButtonSpecial] = 1.0f;
    EXPECT_FALSE(CombatControl::checkSpecialMoveInputs(move, kMoveButtonSpecial)) << "still held";
    pad.value[kMoveButtonSpecial] = 0.0f;
    EXPECT_TRUE(CombatControl::checkSpecialMoveInputs(move, kMoveButtonSpecial)) << "let go";
}

// Combos built by hand: ranges ascending, as the move set keeps them.
struct ComboList {
    explicit ComboList(std::initializer_list<std::pair<f32, s32>> rangeAndMode)
    {
        for (const auto& [range, mode] : rangeAndMode) {
            auto combo = std::make_unique<ComboDef>();
            combo->range = range;
            combo->mode = mode;
            combos.push_back(std::move(combo));
        }
    }
    // Replaces the set's combos with raw pointers into this list. The list keeps ownership and
    // must outlive every use of the set, which is why the tests hold it in a named local.
    void into(CharacterComboSet& set) const
    {
        set.combos.clear();
        for (const auto& combo : combos)
            set.combos.push_back({combo.get(), 0});
    }
    std::vector<std::unique_ptr<ComboDef>> combos;
};

TEST_F(SpecialMoveChecks, ChooseComboTakesTheShortestEligibleRangeBeyondTheTarget)
{
    // The answers below are indices into this list, not ranges. At level 0 the combos of mode 0
    // and 1 are eligible and the mode-2 one is not.
    const ComboList list({{1.0f, 1}, {2.0f, 0}, {3.0f, 2}, {4.0f, 1}});
    list.into(hero.attacker.moveSet);
    EXPECT_EQ(CombatControl::chooseCombo(hero.attacker), 3) << "no target: the longest eligible";

    TargetObject goblin({0.0f, 1.5f, 7.0f}, "goblin", 1);
    EXPECT_EQ(CombatControl::chooseCombo(hero.attacker), 3) << "height is out of reach of the finder";
    goblin.at = {0.0f, 1.5f, 0.0f};
    EXPECT_EQ(CombatControl::chooseCombo(hero.attacker), 1) << "level 0: range 2 is the shortest beyond 1.5";
    // At distance 1.5 the candidates are index 1 (range 2), 2 (range 3) and 3 (range 4). Level 1
    // drops the mode-0 combo and admits mode 2, so the shortest one left is index 2.
    hero.attacker.attackLevel = 1;
    EXPECT_EQ(CombatControl::chooseCombo(hero.attacker), 2) << "level 1 skips the mode-0 combo of range 2";
    hero.attacker.levelDisabled = 1;
    EXPECT_EQ(CombatControl::chooseCombo(hero.attacker), 1) << "a disabled level counts as 0";
    // At 0.5 even range 1 is long enough, and its mode 1 is eligible, so the first entry wins.
    goblin.at = {0.0f, 0.5f, 0.0f};
    EXPECT_EQ(CombatControl::chooseCombo(hero.attacker), 0);
}

TEST_F(SpecialMoveChecks, ChooseComboAnswersMinusOneWithoutAnEligibleCombo)
{
    TargetObject goblin({0.0f, 1.0f, 0.0f}, "goblin", 1);
    EXPECT_EQ(CombatControl::chooseCombo(hero.attacker), -1) << "empty list";
    const ComboList levelled({{1.0f, 2}, {2.0f, 5}});
    levelled.into(hero.attacker.moveSet);
    EXPECT_EQ(CombatControl::chooseCombo(hero.attacker), -1) << "level 0 and no mode-0 combo";
}

TEST_F(SpecialMoveChecks, ChooseComboPrefersACarryComboAndDrawsAmongRandomOnes)
{
    // Two carry combos of mode 3 are present; with something in hand the first of them is
    // expected, not the longest.
    const ComboList carry({{1.0f, 1}, {2.0f, 3}, {3.0f, 3}});
    carry.into(hero.attacker.moveSet);
    objecttest::PlainGameObject crate;
    hero.attacker.carried.set(&crate);
    EXPECT_EQ(CombatControl::chooseCombo(hero.attacker), 1);
    // Lets go of the crate before the second half, so that carrying can't influence the random
    // draw.
    hero.attacker.carried.set(nullptr);

    TargetObject goblin({0.0f, 0.5f, 0.0f}, "goblin", 1);
    const ComboList random({{1.0f, 6}, {2.0f, 6}, {3.0f, 6}});
    random.into(hero.attacker.moveSet);
    // Draws the expected sequence first, then seeds again so the control sees the same numbers.
    // This holds only while chooseCombo takes one draw per call; an additional one would shift the
    // later answers. The goblin at 0.5 would make a choice by range answer 0 each time.
    os::crtSrand(7);
    std::vector<s32> draws;
    for (int i = 0; i < 3; ++i)
        draws.push_back(os::crtRand() % 3);
    os::crtSrand(7);
    for (s32 expected : draws)
        EXPECT_EQ(CombatControl::chooseCombo(hero.attacker), expected) << "rand() mod 3, target or not";
}

} // namespace
