// The fighting control's attacks at a fixed step: combo steps that follow presses, air attacks,
// the landing handler, held strong moves that climb by charge periods, the troll-power
// activation of a mana move, the gnome's own attack move and the move kinds a fighter has.
#include "combat/CharacterCustomStates.h"
#include "combat/CombatAttackProperties.h"
#include "combat/CombatButtonState.h"
#include "combat/CombatControl.h"
#include "combat/CombatHost.h"
#include "combat/SpinTracker.h"
#include "tests/body/RagdollFixtures.h"
#include "tests/combat/ControlFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using controltest::ControlWorld;
using controltest::Fighter;
using controltest::kStep;

// The basic combo of three swings and an air set; a held strong move of three steps (each step
// charging over one period), and a mana move that activates troll power.
constexpr const char* kMoves = R"(
    combatattackdata_list = {
        { char = "ctl_fighter", name = "attack_1", atklvl = 1, damage = 1.0 },
        { char = "ctl_fighter", name = "attack_2", atklvl = 1, damage = 1.0 },
        { char = "ctl_fighter", name = "attack_3", atklvl = 2, damage = 2.0 },
        { char = "ctl_fighter", name = "fidget_02" },
        { char = "ctl_fighter", name = "bp_recoil_01", hittype = { 11, 24 } },
        { char = "ctl_fighter", name = "bp_recoil_02", hittype = { 11, 24 } },
        { char = "ctl_fighter", name = "knockdown_1", hittype = { 11, 24 } },
        { char = "ctl_fighter", name = "falling_asleep", hittype = { 21, 36 } },
        { char = "ctl_fighter", name = "death", hittype = { 36, 41 } },
        { char = "ctl_fighter", name = "guard_run", hittype = { 10 } },
        { char = "ctl_fighter", name = "push_run", hittype = { 4, 10 } },
        { char = "ctl_fighter", name = "slam", atklvl = 3, hittype = { 13 } },
    }
    combatattackproperties_list = {
        { char = "ctl_fighter", name = "bp_recoil_01", type = 24, chargelevel = 1 },
        { char = "ctl_fighter", name = "bp_recoil_02", type = 24, chargelevel = 1 },
        { char = "ctl_fighter", name = "knockdown_1", type = 24, chargelevel = 1 },
    }
    combodefs = {
        { name = "basic", characters = { "ctl_fighter" }, range = 5, mode = 1,
          strings = { "attack_1", "attack_2", "attack_3" }, linked = "tail" },
        { name = "tail", characters = { "ctl_fighter" }, range = 5, mode = 5, strings = { "attack_3", "attack_2" } },
        { name = "air", characters = { "ctl_fighter" }, range = 6, mode = 4, strings = { "fidget_02" } },
    }
    combat_special_moves = { ctl_fighter = {
        { part0 = { attack = "bp_recoil_01" }, part1 = { attack = "bp_recoil_02" },
          part2 = { attack = "knockdown_1" } },
        { attack = "falling_asleep", cost = 3, priority = 1 },
        { attack = "death", cost = 3 },
        { attack = "guard_run" },
        { attack = "push_run" },
    } }
)";

// The request value the tests pass for a button press. The linked-combo test passes 32 instead,
// for the release.
constexpr s32 kPress = 60;
// Indexes into the pad's value and latch arrays, as used by hold(); they must match the slots the
// control reads for the strong and mana buttons.
constexpr int kStrongSlot = 4;
constexpr int kManaSlot = 6;

// The owner face with a dust pouch and the character's own ground action.
class PouchOwner : public combattest::TestOwner {
public:
    // The pouch stores whatever it is given without clamping, so a test sees the exact amount the
    // control writes back.
    f32 fairyDust() const override { return dust; }
    void setFairyDust(f32 value) override { dust = value; }
    bool characterGroundAction() override { return groundAction; }

    f32 dust = 0.0f;
    bool groundAction = false;
};

class AttackWorld : public ControlWorld {
protected:
    // The moves are put into the Lua state after the base has set up and before any fighter
    // exists, because creating a fighter is what loads its attacks from there.
    void SetUp() override
    {
        ControlWorld::SetUp();
        ASSERT_EQ(runScript(g_luaState, kMoves), "");
    }
    void TearDown() override
    {
        // The pad, the host hooks, the spin tracker and the button state outlive the fixture. Left
        // as they are, a button still held or a hook still counting would leak into the next test,
        // so they are put back before the base tears its world down.
        InputManager::instance()->pad(0).clear();
        combatHost::setCountHooks(nullptr, nullptr);
        combatHost::setStartCloseUp(nullptr);
        combatHost::setTrollPowerHudEffect(nullptr);
        combatHost::setTopStateHooks(nullptr, nullptr);
        spinTracker() = SpinTracker{};
        combatButtonState().reset();
        ControlWorld::TearDown();
    }

    // A fighter whose owner answers through a pouch owner copied from the fixture's.
    Fighter& hero(f32 dust = 0.0f)
    {
        Fighter& f = fighter();
        // The cast assigns the base part alone, so dust and groundAction keep their own values. It
        // is a copy: after this, a test must change pouch and not f.owner for the control to
        // notice. Every hero in a test shares this one pouch.
        static_cast<combattest::TestOwner&>(pouch) = f.owner;
        pouch.dust = dust;
        f.ctl().owner = &pouch;
        return f;
    }
    // Looks the clip up in the first fighter's body, so at least one fighter must exist. The
    // result can be compared with what playing() returns.
    s32 slot(const char* clip) const { return fighters.front()->body->findAnimIndex(clip); }
    void hold(int padSlot, bool down)
    {
        // Sets the button's level and nothing else; the latch of a press is separate, and a test
        // that needs it gone clears it itself.
        InputManager::instance()->pad(0).value[padSlot] = down ? 1.0f : 0.0f;
    }
    // The mana combo: a troll-power move asks for the mana and extra buttons held together.
    void holdManaCombo()
    {
        hold(kManaSlot, true);
        // One frame of held time on both buttons stands for a combination already being held,
        // without running frames to build it up.
        combatButtonState().mana.heldTime = kStep;
        combatButtonState().extra.heldTime = kStep;
    }

    PouchOwner pouch;
};

// The basic attack as the combat translator asks for it: behind its gate.
void pressAttack(CombatControl& c)
{
    // A press the gate refuses is simply dropped. Tests that call enterAttack directly go round
    // this check.
    if (c.canAcceptAttack(kPress))
        c.enterAttack(kPress);
}

// The expected steps are clip names in the order they play, with a clip that stays on for many
// frames listed once.
struct PressCase {
    const char* name;
    std::vector<int> pressFrames; // frames (from the first press) at which attack is pressed
    std::vector<const char*> steps;
};

// The first press starts the combo; a press while a step winds up or strikes queues exactly one
// more step; one in the recovery of a step that struck nothing is ignored.
const PressCase kPressCases[] = {
    {"OnePressOneStep", {0}, {"attack_1"}},
    {"APressWhileStrikingQueuesTheSecond", {0, 5}, {"attack_1", "attack_2"}},
    {"TwoPressesInOneStepQueueOnlyOne", {0, 3, 6}, {"attack_1", "attack_2"}},
    {"APressPerStepReachesTheThird", {0, 5, 37}, {"attack_1", "attack_2", "attack_3"}},
    {"APressInTheRecoveryIsIgnored", {0, 25}, {"attack_1"}},
};

// The case {0, 5, 37} shows the rule: the press at 5 falls in attack_1 and queues attack_2, the
// one at 37 falls in attack_2 and queues attack_3. With {0, 3, 6} the press at 6 finds a step
// already queued and adds nothing.
class ComboPresses : public AttackWorld, public testing::WithParamInterface<PressCase> {};

TEST_P(ComboPresses, PlayTheStepsThenReturnToTheGround)
{
    const PressCase& c = GetParam();
    Fighter& f = hero();
    run(10);
    std::vector<s32> played;
    for (int frameIndex = 0; frameIndex < 150; ++frameIndex) {
        // Presses go in before the frame runs, so a press at index 0 has already started attack_1
        // when the clip is sampled just below.
        for (int at : c.pressFrames)
            if (at == frameIndex)
                pressAttack(f.ctl());
        // Samples the clip while the attack state is in effect and skips repeats, so a step gives
        // one entry however long it lasts. The idle clip that follows is left out.
        if (f.ctl().getEffectiveState() == CS_ATTACK && (played.empty() || played.back() != f.playing()))
            played.push_back(f.playing());
        frame();
    }
    std::vector<s32> expected;
    for (const char* step : c.steps)
        expected.push_back(slot(step));
    EXPECT_EQ(played, expected);
    EXPECT_EQ(f.ctl().state, CS_GROUND) << "the combo's end is the idle state";
    EXPECT_EQ(f.attacker.attack, nullptr);
}

// The case's name becomes part of the test's name, so names in a table must be unique and hold
// nothing but letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Combo, ComboPresses, testing::ValuesIn(kPressCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AttackWorld, TheReleaseLetsTheLinkedComboGoWhichNeverChains)
{
    Fighter& f = hero();
    run(5);
    pressAttack(f.ctl());
    // Passes the release straight in, without the press gate. During the wind-up it has to leave
    // attack_1 playing.
    f.ctl().enterAttack(32);
    EXPECT_EQ(f.playing(), slot("attack_1")) << "not while the first step winds up";
    // Waits for the recovery, phase 3. The wait is bounded, so the assertion after it is what
    // proves that the phase was reached.
    runUntil(40, [&] { return f.attacker.phase == 3; });
    ASSERT_EQ(f.attacker.phase, 3);
    // The first step is still the current one, so the linked combo "tail" starts at its own first
    // entry, attack_3. Its second entry, attack_2, is the clip that must not follow.
    f.ctl().enterAttack(32);
    EXPECT_EQ(f.playing(), slot("attack_3")) << "the linked combo's step at the step reached";
    EXPECT_EQ(f.ctl().state, CS_ATTACK);
    run(5);
    pressAttack(f.ctl());
    // The press is accepted and queued, which makes the missing attack_2 below meaningful: the
    // chain is refused although a request is waiting.
    EXPECT_EQ(f.ctl().specialQueued, 1);
    std::vector<s32> played;
    // The condition also records, and it does so before it tests the state, so the idle clip may
    // end up last in the list. That is why the checks look at the first entry and at the absence
    // of attack_2, not at the full list.
    runUntil(90, [&] {
        if (played.empty() || played.back() != f.playing())
            played.push_back(f.playing());
        return f.ctl().state == CS_GROUND;
    });
    EXPECT_EQ(f.ctl().state, CS_GROUND);
    EXPECT_EQ(played.front(), slot("attack_3"));
    EXPECT_EQ(std::count(played.begin(), played.end(), slot("attack_2")), 0)
        << "a linked combo does not chain";
}

TEST_F(AttackWorld, AnAttackStateWithoutAnAttackFallsBackToIdle)
{
    Fighter& f = hero();
    run(5);
    f.ctl().setState(CS_ATTACK, true, 0); // the entry, entered as a state, finds nothing to play
    EXPECT_EQ(f.ctl().state, CS_GROUND);

    // A combo whose first step has no clip of its own plays nothing and starts no attack.
    f.attacker.moveSet.combos.front().combo->strings.front().animIndex = -1;
    pressAttack(f.ctl());
    EXPECT_EQ(f.ctl().state, CS_GROUND);
    EXPECT_EQ(f.attacker.attack, nullptr);
}

TEST_F(AttackWorld, TheGroundActionOrAGuardTakesThePress)
{
    Fighter& f = hero();
    run(5);
    // The owner reports that its own action took the press, so the control must not start the
    // basic combo on top of it.
    pouch.groundAction = true;
    pressAttack(f.ctl());
    EXPECT_EQ(f.ctl().state, CS_GROUND) << "the character's own ground action started something";
}

// dataName replaces the name in the fighter's data after its moves are loaded, and decides whether
// an own move exists.
struct OwnMoveCase {
    const char* name;
    const char* dataName;
    bool installsGnomeJump;
};

// Attribute 5 gives the attack button to the character's own move; only the gnome has one.
const OwnMoveCase kOwnMoveCases[] = {
    {"TheGnomeJumps", "gnome", true},
    {"AnotherCharacterDoesNothing", "ctl_fighter", false},
};

class OwnAttackMove : public AttackWorld, public testing::WithParamInterface<OwnMoveCase> {};

TEST_P(OwnAttackMove, NeverUsesTheBasicCombo)
{
    Fighter& f = hero();
    run(5);
    // Overwrites the whole attribute word, so bit 5 is the one attribute set. The fighter was
    // loaded as ctl_fighter and still has its basic combo, so it is the attribute that keeps the
    // combo from starting.
    f.data.attributes = 1u << 5;
    f.data.name = GetParam().dataName;
    pressAttack(f.ctl());
    EXPECT_EQ(f.ctl().state, CS_GROUND);
    EXPECT_EQ(f.attacker.attack, nullptr);
    if (GetParam().installsGnomeJump) {
        // The jump is installed as a custom state function while the control's state stays
        // CS_GROUND. No frame runs after the press, so the move is seen as it was set up, with its
        // first-frame flag still on.
        EXPECT_EQ(f.ctl().customStateFn, &customStateGnomeJump);
        EXPECT_EQ(f.ctl().customMove.kind, 1u);
        EXPECT_EQ(f.ctl().customMove.subState, 0u);
        EXPECT_EQ(f.ctl().customMove.firstFrame, 1u);
    } else {
        EXPECT_EQ(f.ctl().customStateFn, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Attribute5, OwnAttackMove, testing::ValuesIn(kOwnMoveCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AttackWorld, AnAirAttackPlaysTheAirSetAndEndsInTheAir)
{
    Fighter& f = hero();
    // Lifted well clear of the ground so that the fighter is still airborne when the attack ends;
    // a landing would change the state checked at the end.
    f.body->warpTo({0.0f, 0.0f, 40.0f}, f.body->getOrientation(), nullptr);
    f.ctl().setState(CS_AIR, false, 0);
    pressAttack(f.ctl());
    ASSERT_EQ(f.ctl().state, CS_AIR);
    // An air attack does not replace the state. It is stacked as a second record over CS_AIR, so
    // state still reads CS_AIR while the attack runs, and the end of the attack is the removal of
    // that record.
    ASSERT_EQ(f.ctl().records.size(), 2u);
    EXPECT_EQ(f.ctl().records[0].id, CS_AIR);
    EXPECT_EQ(f.ctl().records[1].id, CS_ATTACK);
    EXPECT_EQ(f.playing(), slot("fidget_02"));
    ASSERT_NE(f.attacker.attack, nullptr);
    EXPECT_EQ(f.attacker.attack->name, "fidget_02");

    const int frames = runUntil(120, [&] { return f.ctl().findStateRecord(CS_ATTACK) == nullptr; });
    EXPECT_LE(frames, 70) << "the step lasts its clip, 1 s";
    EXPECT_EQ(f.ctl().state, CS_AIR) << "the idle state of an airborne fighter";
    EXPECT_EQ(f.ctl().records.size(), 1u);
}

// The frame range counts the frames from the landing's set-up until the control is back in
// CS_GROUND.
struct LandingCase {
    const char* name;
    f32 landingTime; // what the landing entry left in stateTime
    const char* clip;
    int minFrames; // frames before CS_GROUND, inclusive range
    int maxFrames;
};

// Without an attack the landing ends when its time runs out or its clip ends, whichever is first.
const LandingCase kLandingCases[] = {
    {"TheTimeRunsOutFirst", 0.1f, "bp_block", 6, 7},
    {"TheClipEndsFirst", 3.0f, "bp_jump_land", 17, 20},
    {"NoTimeLeftEndsAtOnce", 0.0f, "bp_block", 1, 1},
};

// At 60 frames a second, 0.1 s is 6 frames, and the range allows one more. In the second case 3 s
// would be 180 frames, so an end at 17 to 20 can come from the clip alone.
class LandingTiming : public AttackWorld, public testing::WithParamInterface<LandingCase> {};

TEST_P(LandingTiming, EndsOnTheGround)
{
    const LandingCase& c = GetParam();
    Fighter& f = hero();
    run(5);
    f.ctl().setState(CS_LANDING, false, 0);
    ASSERT_TRUE(f.ctl().playAnim(slot(c.clip), 5, 0.2f, 0.0f));
    // Written after the state entry and the clip start, so that neither can replace the time under
    // test.
    f.ctl().stateTime = c.landingTime;
    const int frames = runUntil(200, [&] { return f.ctl().state == CS_GROUND; });
    EXPECT_GE(frames, c.minFrames);
    EXPECT_LE(frames, c.maxFrames);
}

INSTANTIATE_TEST_SUITE_P(Landing, LandingTiming, testing::ValuesIn(kLandingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AttackWorld, ALandingAttackPlaysTheNextComboStepWhenItsClipEnds)
{
    Fighter& f = hero();
    run(5);
    f.ctl().setState(CS_LANDING, false, 0);
    f.attacker.moveSet.currentCombo = 0;
    // Starts the first step by hand while the state is CS_LANDING. With an attack set, the end of
    // the clip leads to the next step instead of ending the landing.
    f.ctl().playComboMove(0); // an attack the landing brought along
    ASSERT_EQ(f.playing(), slot("attack_1"));
    ASSERT_NE(f.attacker.attack, nullptr);
    // No press is made anywhere in this test: in a landing the end of the clip is enough to go on,
    // whereas on the ground a step needs a press to be followed by another.
    runUntil(60, [&] { return f.playing() == slot("attack_2"); });
    EXPECT_EQ(f.playing(), slot("attack_2"));
    EXPECT_EQ(f.ctl().state, CS_LANDING);
    const int frames = runUntil(200, [&] { return f.ctl().state == CS_GROUND; });
    EXPECT_LE(frames, 70) << "the third step, then the idle state";
}

// One hold of the strong button: how many frames it lasts and which step's clip must be playing by
// then.
struct HoldCase {
    const char* name;
    int holdFrames;
    const char* reached; // the step the release plays
};

TEST_F(AttackWorld, TheRecoveryPlaysOnceAndAPressDuringItChainsTheNextStep)
{
    Fighter& f = hero(); // loads the fighter's attacks
    // The lookup returns a const record, but the recovery clip has to be set on the loaded data
    // itself, because the control reads it from there. This must come after hero(), before which
    // there may be nothing to find.
    auto* swing = const_cast<CombatAttackData*>(findAttackData("ctl_fighter", "attack_1", nullptr, 0));
    ASSERT_NE(swing, nullptr);
    swing->whiff = "bp_block";
    run(5);
    pressAttack(f.ctl());
    runUntil(60, [&] { return f.playing() == slot("bp_block"); });
    ASSERT_EQ(f.playing(), slot("bp_block")) << "the step ended without a press: its recovery";
    EXPECT_TRUE(f.ctl().cancelAllowed);
    EXPECT_EQ(f.attacker.attack, nullptr);
    EXPECT_EQ(f.ctl().state, CS_ATTACK);
    // Ten frames into the recovery the press has to continue with attack_2, so the combo remembers
    // its place although the attack pointer was already cleared.
    run(10);
    pressAttack(f.ctl());
    run(1);
    EXPECT_EQ(f.playing(), slot("attack_2"));
    EXPECT_FALSE(f.ctl().cancelAllowed);
    const int frames = runUntil(120, [&] { return f.ctl().state == CS_GROUND; });
    EXPECT_LE(frames, 35) << "attack_2 has no recovery of its own";
}

// charge_time 0.25 s and charge level 1: a step per 15 frames, staying on the third.
const HoldCase kHoldCases[] = {
    {"AnEarlyReleasePlaysTheFirstStep", 10, "bp_recoil_01"},
    {"OnePeriodClimbsToTheSecond", 22, "bp_recoil_02"},
    {"TwoPeriodsReachTheThird", 36, "knockdown_1"},
    {"TheLastStepHoldsUntilRelease", 90, "knockdown_1"},
};

// With 15 frames to a period, 10 frames complete none, 22 complete one and 36 complete two. The 90
// frames of the last case would be six periods, but there are three steps, so the climb stops at
// knockdown_1.
class ChargedHold : public AttackWorld, public testing::WithParamInterface<HoldCase> {};

TEST_P(ChargedHold, ClimbsOneStepPerChargePeriod)
{
    const HoldCase& c = GetParam();
    Fighter& f = hero();
    combatGlobals().tuning.chargeTime = 0.25f;
    run(5);
    // The button must be down before the move is entered; the control reads the pad while
    // charging, and a button that is up counts as the release.
    hold(kStrongSlot, true);
    f.ctl().enterStrong(kPress);
    ASSERT_EQ(f.ctl().state, CS_STRONG);
    EXPECT_EQ(f.playing(), slot("bp_recoil_01"));
    run(c.holdFrames);
    EXPECT_EQ(f.playing(), slot(c.reached));
    EXPECT_EQ(f.ctl().state, CS_STRONG) << "held";
    hold(kStrongSlot, false);
    // One frame lets the control notice the release. The clip stays the same, but the attack is
    // now set to the step that was reached.
    run(1);
    EXPECT_EQ(f.playing(), slot(c.reached)) << "the release plays the step reached";
    ASSERT_NE(f.attacker.attack, nullptr);
    EXPECT_EQ(f.attacker.attack->name, c.reached);
    const int frames = runUntil(120, [&] { return f.ctl().state == CS_GROUND; });
    EXPECT_LE(frames, 65) << "the released step plays once, then the move ends";
}

INSTANTIATE_TEST_SUITE_P(Strong, ChargedHold, testing::ValuesIn(kHoldCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AttackWorld, AHoldWithoutItsChargeRecordStaysOnItsStep)
{
    Fighter& f = hero();
    combatGlobals().tuning.chargeTime = 0.25f;
    freeAttackProperties(); // no property 24 for any step, and no default either
    run(5);
    hold(kStrongSlot, true);
    f.ctl().enterStrong(kPress);
    ASSERT_EQ(f.ctl().state, CS_STRONG);
    // Six charge periods at 0.25 s, enough to reach the last step twice over if the climb did not
    // depend on the charge record.
    run(90);
    EXPECT_EQ(f.playing(), slot("bp_recoil_01"));
    EXPECT_EQ(f.ctl().state, CS_STRONG);
}

TEST_F(AttackWorld, AStrongMoveCancellingAStrikeStartsWithoutACrossFade)
{
    Fighter& f = hero();
    run(5);
    pressAttack(f.ctl());
    runUntil(30, [&] { return f.attacker.phase == 2; });
    ASSERT_EQ(f.attacker.phase, 2);
    // Set by hand because there is no opponent for the swing to hit; without a hit, a strong move
    // may not interrupt a strike.
    f.attacker.hitFrames = 1; // the swing has struck: a strong move may cancel it
    hold(kStrongSlot, true);
    f.ctl().enterStrong(kPress);
    EXPECT_EQ(f.ctl().state, CS_STRONG);
    EXPECT_EQ(f.playing(), slot("bp_recoil_01"));
    // Masks out the one flag, so other play flags may be set without failing the check.
    EXPECT_EQ(f.body->lastPlayFlags & PLAY_IMMEDIATE, u32(PLAY_IMMEDIATE));
}

// The frame range applies to the flight alone, counted from the frame on which the ragdoll is
// found active.
struct FinisherCase {
    const char* name;
    int pressAt; // frames into the flight at which a button is pressed; -1 none
    int minFrames;
    int maxFrames;
};

// ragdoll_expire_time 0.5 s: the flight ends after it, or at the first new press.
const FinisherCase kFinisherCases[] = {
    {"EndsOnceTheTimeExpires", -1, 30, 32},
    {"EndsAtTheFirstNewPress", 10, 10, 11},
};

class RagdollFinisher : public AttackWorld, public testing::WithParamInterface<FinisherCase> {
protected:
    // The fighter's body again, with a ragdoll of a box per bone.
    Fighter& ragdollHero()
    {
        Fighter& f = hero();
        resbuild::BodyDescription body =
            ragdolltest::rig({bodytest::bone("hips", -1, 0, 0, 0.5f), bodytest::bone("head", 0, 0, 0, 0.6f)},
                             {"hips_body", "head_body"});
        // The rig brings bones and physics bodies; the markers are taken from the usual fighter
        // body, so that the replaced body still has those the fighter's set-up relies on.
        body.markers = controltest::fighterBody().markers;
        // Kept in a member so that the data the body is created from outlives this function.
        block = std::make_unique<bodytest::Block>(resbuild::writeBody(body));
        f.body->create(0, &block->body(), -1, nullptr);
        return f;
    }
    std::unique_ptr<bodytest::Block> block;
};

TEST_P(RagdollFinisher, FliesUntilExpiryOrAPressThenEnds)
{
    const FinisherCase& c = GetParam();
    combatGlobals().tuning.ragdollExpireTime = 0.5f;
    Fighter& f = ragdollHero();
    Ragdoll* ragdoll = f.body->getPhysicsObject();
    ASSERT_NE(ragdoll, nullptr);
    run(5);
    // The mana button is held without the extra one that the troll-power move asks for, so the
    // other mana move, "death", is picked.
    hold(kManaSlot, true);
    f.ctl().enterMana(kPress);
    ASSERT_EQ(f.ctl().state, CS_MANA);
    ASSERT_EQ(f.playing(), slot("death"));
    hold(kManaSlot, false);
    // The flight ends at the first new press. The press that started the move is therefore
    // released and its latch cleared, or it could be taken for that new press.
    InputManager::instance()->pad(0).latch[kManaSlot] = 0;
    runUntil(90, [&] { return ragdoll->currentState() == RAGDOLL_ACTIVE; });
    ASSERT_EQ(ragdoll->currentState(), RAGDOLL_ACTIVE) << "the step's end starts the flight";
    EXPECT_EQ(f.ctl().state, CS_MANA);
    // The body stores its owner as an address. The fighter is cast to GameObjectBase first because
    // a base's address can differ from that of the full object, and the stored value is the
    // base's.
    EXPECT_EQ(ragdoll->bodyOfBone(0)->getProperty(9),
              std::uint64_t(reinterpret_cast<std::uintptr_t>(static_cast<fw::GameObjectBase*>(&f))))
        << "its bodies strike for the owner";
    const f32 stateTime = f.ctl().stateTime;
    int flight = 0;
    for (; flight < 90 && f.ctl().state == CS_MANA; ++flight) {
        // The press is made before the frame, so with pressAt 10 the eleventh frame sees it; if
        // that frame ends the flight, the loop's increment leaves the count at 11, the top of the
        // range.
        if (flight == c.pressAt)
            hold(kStrongSlot, true);
        frame();
        // Checked just while the move lasts, since the change to CS_GROUND is free to reset the
        // time.
        if (f.ctl().state == CS_MANA) {
            EXPECT_EQ(f.ctl().stateTime, stateTime) << "the flight stops the move's clock";
        }
    }
    EXPECT_GE(flight, c.minFrames);
    EXPECT_LE(flight, c.maxFrames);
    EXPECT_EQ(f.ctl().state, CS_GROUND);
    EXPECT_NE(ragdoll->currentState(), RAGDOLL_ACTIVE);
}

INSTANTIATE_TEST_SUITE_P(Mana, RagdollFinisher, testing::ValuesIn(kFinisherCases),
                         [](const auto& info) { return std::string(info.param.name); });

// healed tells whether hit points lowered to 40 are back at 100 after the activation.
struct TrollPowerCase {
    const char* name;
    u32 startLevel;
    f32 dust;
    u32 level; // after the activation
    f32 dustLeft;
    bool healed;
};

// Level costs 0, 3 and 6.
const TrollPowerCase kTrollPowerCases[] = {
    {"TooLittleDustLeavesLevelZero", 0, 2.9f, 0, 2.9f, false},
    {"OneLevelAffordable", 0, 4.0f, 1, 1.0f, true},
    {"TheHighestAffordableLevelOfARun", 0, 7.5f, 2, 1.5f, true},
    {"AboveZeroPaysTheCurrentLevelAgain", 1, 4.0f, 1, 1.0f, true},
    {"TheCostIsNeverTakenBelowZero", 2, 6.0f, 2, 0.0f, true},
};

// From level 0 with 7.5 dust, level 2 costs 6 and leaves 1.5; with 4.0, level 1 costs 3 and leaves
// 1.0. With 2.9 not even level 1 can be paid, so the dust and the hit points stay as they were.
// Starting at level 1 with 4.0 pays 3 again and does not climb.
class TrollPower : public AttackWorld, public testing::WithParamInterface<TrollPowerCase> {};

// Counters for the host hooks, which are lambdas without captures and so can reach nothing but
// globals. They keep their values between cases and are cleared at the start of each.
int g_trollPowerCounts = 0;
int g_closeUps = 0;

TEST_P(TrollPower, TakesTheLevelTheDustAffords)
{
    const TrollPowerCase& c = GetParam();
    g_trollPowerCounts = g_closeUps = 0;
    combatHost::setCountHooks([] { ++g_trollPowerCounts; }, nullptr);
    combatHost::setStartCloseUp([] { ++g_closeUps; });
    combatGlobals().trollPowerLevels = {{0, 0, 0}, {3, 0, 0}, {6, 0, 0}};
    Fighter& f = hero(c.dust);
    run(5);
    f.attacker.attackLevel = c.startLevel;
    // Lowered from full so that healing shows; at full hit points the healed and unhealed cases
    // would look alike.
    f.target.hitPoints = 40;
    holdManaCombo();
    f.ctl().enterMana(kPress);
    ASSERT_EQ(f.ctl().state, CS_MANA);
    EXPECT_EQ(f.attacker.attackLevel, c.level);
    EXPECT_FLOAT_EQ(pouch.dust, c.dustLeft);
    EXPECT_EQ(f.target.hitPoints, c.healed ? 100 : 40);
    // Both hooks are expected once in every case, including the one whose dust pays for no level:
    // the activation itself triggers them, not the level gained.
    EXPECT_EQ(g_trollPowerCounts, 1);
    EXPECT_EQ(g_closeUps, 1);
}

INSTANTIATE_TEST_SUITE_P(Mana, TrollPower, testing::ValuesIn(kTrollPowerCases),
                         [](const auto& info) { return std::string(info.param.name); });

fw::GameObjectBase* g_camera = nullptr;

TEST_F(AttackWorld, TrollPowerWalksTowardTheCameraUntilTheNextStateChange)
{
    Fighter& target = fighter(3.0f, 4.0f);
    g_camera = &target;
    // Request 8 is answered with the object to walk toward, any other request with null. The
    // lambda captures nothing, so it reads the object from a global.
    combatHost::setTopStateHooks([](s32 request) { return request == 8 ? g_camera : nullptr; }, nullptr);
    Fighter& f = *fighters.front();
    // The same wiring as in hero(), repeated here because hero() would add another fighter to the
    // world.
    static_cast<combattest::TestOwner&>(pouch) = f.owner;
    f.ctl().owner = &pouch;
    run(5);
    holdManaCombo();
    f.ctl().enterMana(kPress);
    ASSERT_EQ(f.ctl().state, CS_MANA);
    ASSERT_EQ(f.ctl().records.size(), 2u);
    // The walk is a second record with the id CS_NONE above the mana state. It carries the target
    // point and is dropped by the next state change, which leaves one record.
    EXPECT_EQ(f.ctl().records[1].id, CS_NONE);
    EXPECT_FLOAT_EQ(f.ctl().movePoint.x, 3.0f);
    EXPECT_FLOAT_EQ(f.ctl().movePoint.y, 4.0f);
    EXPECT_FLOAT_EQ(f.ctl().movePoint.z, 0.0f) << "a point on the ground";
    f.ctl().setState(CS_GROUND, true, 0);
    EXPECT_EQ(f.ctl().records.size(), 1u);
}

// playerDust matters for the mana kind, where the answer depends on whether the player can pay.
struct KindCase {
    const char* name;
    s32 kind;
    f32 playerDust;
    bool answer;
};

// The fighter has special and strong moves and mana moves costing 3.
const KindCase kKindCases[] = {
    {"ASpecialMove", 10, 0.0f, true},
    {"AStrongMove", 11, 0.0f, true},
    {"AManaMoveThePlayerCannotAfford", 36, 2.9f, false},
    {"AManaMoveThePlayerCanAfford", 36, 3.0f, true},
    {"AnyOtherKind", 4, 9.0f, false},
};

class MovesOfKind : public AttackWorld, public testing::WithParamInterface<KindCase> {};

TEST_P(MovesOfKind, AnswersWhatTheFighterHas)
{
    Fighter& f = hero(GetParam().playerDust);
    // The fighter is made the player because the affordability check looks at the player's dust.
    // The cost is 3, so 2.9 is refused and exactly 3.0 is enough.
    combatGlobals().player.set(&f);
    EXPECT_EQ(f.ctl().hasMovesOfKind(GetParam().kind), GetParam().answer);
    // Unset before the fighter goes away. The check above is an EXPECT, so this line is reached
    // even when it fails.
    combatGlobals().player.set(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Kinds, MovesOfKind, testing::ValuesIn(kKindCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// found is the return value and state is where the control must be afterwards; the two are
// separate because a move can be found without being started.
struct NamedMoveCase {
    const char* name;
    const char* move;
    bool found;
    s32 state;
};

// A named special starts in CS_SPECIAL; a carry move is found but left to its carry.
const NamedMoveCase kNamedMoveCases[] = {
    {"APlainSpecialStarts", "guard_run", true, CS_SPECIAL},
    {"ACarryMoveIsNotStartedHere", "push_run", true, CS_GROUND},
    {"AnUnknownMoveIsNotFound", "no_such_move", false, CS_GROUND},
};

class NamedMove : public AttackWorld, public testing::WithParamInterface<NamedMoveCase> {};

TEST_P(NamedMove, StartsBySpecialName)
{
    const NamedMoveCase& c = GetParam();
    Fighter& f = hero();
    run(5);
    // guard_run and push_run differ in the script just by the extra hit type 4. That one makes
    // push_run a carry move, which is reported as found while the control stays in CS_GROUND.
    EXPECT_EQ(f.ctl().startComboMove("special", c.move), c.found);
    EXPECT_EQ(f.ctl().state, c.state);
    if (c.state == CS_SPECIAL) {
        EXPECT_EQ(f.playing(), slot(c.move));
        ASSERT_NE(f.attacker.attack, nullptr);
        EXPECT_EQ(f.attacker.attack->name, c.move);
    }
}

INSTANTIATE_TEST_SUITE_P(Special, NamedMove, testing::ValuesIn(kNamedMoveCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AttackWorld, FacesTheAttackTargetOrTheStoredStickDirection)
{
    combatGlobals().tuning.autoTargetRadius = 10.0f;
    Fighter& f = hero();
    // An opponent on another team at (3, 3), about 4.2 away and so within the radius of 10. It
    // lies on the diagonal, so the resulting direction must have equal x and y.
    fighter(3.0f, 3.0f, 1);
    run(5);
    f.ctl().faceAttackTarget(false);
    EXPECT_GT(f.ctl().moveDirection.x, 0.0f) << "toward the opponent ahead on the right";
    EXPECT_NEAR(f.ctl().moveDirection.x, f.ctl().moveDirection.y, 1e-3f);

    spinTracker().stick[0][0] = 0.0f;
    spinTracker().stick[0][1] = -1.0f;
    // With true the stored stick wins over the opponent, who is still in range: the direction
    // turns to -y, away from (3, 3).
    f.ctl().faceAttackTarget(true);
    EXPECT_NEAR(f.ctl().moveDirection.x, 0.0f, 1e-4f);
    EXPECT_LT(f.ctl().moveDirection.y, 0.0f) << "along the stored stick";

    // No direction at all leaves the facing as it is.
    spinTracker().stick[0][1] = 0.0f;
    // A zero stick has no length to normalise by; dividing by it would give NaN, so both the
    // unchanged y and a valid x are checked.
    const Vec3 before = f.ctl().moveDirection;
    f.ctl().faceAttackTarget(true);
    EXPECT_EQ(f.ctl().moveDirection.y, before.y);
    EXPECT_FALSE(std::isnan(f.ctl().moveDirection.x));
}

} // namespace

namespace {

// A carried object whose target keeps the hits applied to it.
class HeldTarget final : public CombatTarget {
public:
    bool isTargetable() override { return true; }
    bool isCatchable() override { return true; }
    // Keeps a copy of the record, because the pointer need not stay valid after the call.
    void onHitApplied(HitRecord* record) override { applied.push_back(*record); }
    std::vector<HitRecord> applied;
};

// The least a carried object needs: it hands out its own target, through which the hit arrives.
class HeldThing final : public GameObject {
public:
    const char* getTypeName() const override { return "HeldThing"; }
    Quat getOrientation() const override { return kQuatIdentity; }
    zym::Cell* getCell() const override { return nullptr; }
    CombatTarget* getCombatTarget() override { return &target; }
    HeldTarget target;
};

TEST_F(AttackWorld, AMoveThatHitsTheCarriedTargetAppliesItsHitAtTheEnd)
{
    Fighter& f = hero();
    HeldThing carried;
    pouch.held = &carried;
    // Set directly, without starting a move, so finishMove() sees an attack of hit type 13 that
    // has no recovery clip to play.
    f.attacker.attack = findAttackData("ctl_fighter", "slam", nullptr, 0);
    ASSERT_NE(f.attacker.attack, nullptr);
    EXPECT_TRUE(f.ctl().finishMove()) << "no recovery to play: the move is over";
    ASSERT_EQ(carried.target.applied.size(), 1u);
    const HitRecord& hit = carried.target.applied.front();
    EXPECT_EQ(hit.attack, f.attacker.attack);
    EXPECT_EQ(hit.attacker, &f.attacker);
    EXPECT_EQ(hit.target, &carried.target);
    // The level is the slam's own atklvl from the script.
    EXPECT_EQ(hit.attackLevel, 3);

    // The attack is still set, so the second call differs in nothing but the missing object.
    // Clearing the pointer also keeps the pouch from holding on to a local that is about to go out
    // of scope.
    pouch.held = nullptr;
    EXPECT_TRUE(f.ctl().finishMove());
    EXPECT_EQ(carried.target.applied.size(), 1u) << "nothing carried, nothing hit";
}

} // namespace

namespace {

// strongStarts and manaStarts are judged separately, each on a fresh fighter put into the same
// state, phase and hit status.
struct EntryCase {
    const char* name;
    s32 state;
    s32 phase;
    bool struck; // the current attack has hit
    bool strongStarts;
    bool manaStarts;
};

// A strong move may follow any hit; a mana move only from the attack and strong states (and the
// guard), and neither interrupts a swing that winds up without having struck.
const EntryCase kEntryCases[] = {
    {"FromTheGround", CS_GROUND, 0, false, true, true},
    {"NotWhileASwingWindsUp", CS_ATTACK, 1, false, false, false},
    {"FromASwingsRecovery", CS_ATTACK, 3, false, true, true},
    {"FromASwingThatStruck", CS_ATTACK, 2, true, true, true},
    {"OnlyAStrongMoveAfterAHitElsewhere", CS_HIT, 0, true, true, false},
    {"OnlyAManaMoveFromTheGuard", CS_GUARD, 0, false, false, true},
};

class ChargedEntry : public AttackWorld, public testing::WithParamInterface<EntryCase> {
protected:
    Fighter& placed()
    {
        const EntryCase& c = GetParam();
        Fighter& f = hero();
        run(5);
        // The attack state needs a real press: entered through setState it finds no attack to play
        // and falls back to idle. The other states can be set directly.
        if (c.state == CS_ATTACK)
            pressAttack(f.ctl());
        else
            f.ctl().setState(c.state, false, 0);
        // Overwritten after the state is entered, so that the case decides the phase and whether
        // the swing has hit, not the frames that have run.
        f.attacker.phase = c.phase;
        f.attacker.hitFrames = c.struck ? 1 : 0;
        return f;
    }
};

TEST_P(ChargedEntry, StartsWhereAllowed)
{
    const EntryCase& c = GetParam();
    {
        Fighter& f = placed();
        hold(kStrongSlot, true);
        f.ctl().enterStrong(kPress);
        EXPECT_EQ(f.ctl().getEffectiveState(), c.strongStarts ? CS_STRONG : c.state) << "strong";
        hold(kStrongSlot, false);
        // Removes the first fighter, so the mana half starts on a new one and slot() and the pouch
        // refer to it. The inner scope ends here because its reference is no longer valid.
        fighters.clear();
    }
    Fighter& f = placed();
    hold(kManaSlot, true);
    f.ctl().enterMana(kPress);
    // A refused entry must leave the effective state as it was, so the case's own state is the
    // expected value.
    EXPECT_EQ(f.ctl().getEffectiveState(), c.manaStarts ? CS_MANA : c.state) << "mana";
}

INSTANTIATE_TEST_SUITE_P(Entries, ChargedEntry, testing::ValuesIn(kEntryCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The player's guard, attack, strong and mana entries show the HUD's gauge in full; another
// fighter's leave it alone.
int gaugeShows = 0;
TEST_F(AttackWorld, ThePlayersStateEntriesShowTheHudsGauge)
{
    // The lambda captures nothing, so it counts in a global that is set back to zero for each
    // round.
    combatHost::characterRows().startDustHighlight = [] { ++gaugeShows; };
    Fighter& f = hero(50.0f);
    run(5);
    // The same fighter goes through both rounds and just the owner's player flag changes, so the
    // difference between 0 and 4 comes from that flag. Four entries with one show each make 4.
    for (const bool player : {false, true}) {
        gaugeShows = 0;
        pouch.player = player;
        f.ctl().enterGuard();
        f.ctl().enterAttack(kPress);
        f.ctl().enterStrong(kPress);
        f.ctl().enterMana(kPress);
        EXPECT_EQ(gaugeShows, player ? 4 : 0) << (player ? "the player" : "another fighter");
    }
    // AttackWorld's TearDown does not reset this hook, so the test removes it itself.
    combatHost::characterRows().startDustHighlight = nullptr;
}

} // namespace
