// The special button's entry into the fighting control: the gate of states it may start from, the
// chosen special's start (air specials, grabs within their band, charged moves clearing the hold,
// guard machines taking the special), and the follow-up queued while a special runs.
#include "combat/CombatControl.h"

#include "combat/CharacterCustomStates.h"
#include "combat/CombatButtonState.h"
#include "combat/CombatTranslator.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "tests/combat/CombatTargetFixture.h"
#include "tests/combat/ControlFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using controltest::Fighter;
using controltest::kStep;

// The fighter's moves: "attack_2" is a plain special (its clip swings), the others each carry the
// hit type their name says.
constexpr const char* kMoves = R"(
    combatattackdata_list = {
        { char = "ctl_fighter", name = "attack_1", atklvl = 1, damage = 1.0 },
        { char = "ctl_fighter", name = "attack_2", atklvl = 1, hittype = { 10 } },
        { char = "ctl_fighter", name = "attack_3", atklvl = 2, damage = 2.0 },
        { char = "ctl_fighter", name = "air_flip", hittype = { 10, 26 } },
        { char = "ctl_fighter", name = "grab", distance = 1.5, hittype = { 10, 4 } },
        { char = "ctl_fighter", name = "held", hittype = { 10, 24 } },
        { char = "ctl_fighter", name = "charged", hittype = { 10, 19 } },
        { char = "ctl_fighter", name = "countered", hittype = { 10, 34 } },
        { char = "ctl_fighter", name = "shot", hittype = { 10, 22 } },
        { char = "ctl_fighter", name = "spin", hittype = { 10, 12 } },
        { char = "ctl_fighter", name = "unqueued", hittype = { 10, 15 } },
        { char = "ctl_fighter", name = "reach", hittype = { 10, 42, 23 } },
        { char = "ctl_fighter", name = "locking", hittype = { 10, 23 } },
    }
    combatattackproperties_list = {
        { char = "ctl_fighter", name = "charged", type = 19, chargelevel = 2 },
        { char = "ctl_fighter", name = "reach", type = 42, maxdist = 2.0 },
    }
    combat_special_moves = { ctl_fighter = {
        { attack = "attack_2", priority = 5 }, { attack = "air_flip", prereqs = { 26 } }, { attack = "grab" },
        { attack = "held", priority = 3 }, { attack = "charged" }, { attack = "countered" },
        { attack = "shot" }, { attack = "spin" }, { attack = "unqueued" }, { attack = "reach" },
        { attack = "locking" },
    } }
)";

// Loads the move script for each test. A test then narrows the specials with hero(), usually gives
// the fighter a current attack with attacking(), and sends a request to processAttackInput; what
// started is read from the state, the state time and the owner's counters.
class SpecialInput : public controltest::ControlWorld {
protected:
    void SetUp() override
    {
        ControlWorld::SetUp();
        combatButtonState().reset();
        // Attack data is read when the first fighter is made, so the script has to run before any
        // test calls hero(). A fatal failure in SetUp also keeps the test body from running on the
        // wrong moves.
        ASSERT_FALSE(isAttackDataLoaded(controltest::kBodyName, 0)) << "read with the first fighter";
        // An empty result means the script ran; otherwise the returned text appears in the failure
        // message.
        ASSERT_EQ(runScript(g_luaState, kMoves), "");
    }
    void TearDown() override
    {
        combatButtonState().reset();
        ControlWorld::TearDown();
    }

    // The hero with only these of its special moves, in this order; standing, facing +y.
    Fighter& hero(std::initializer_list<const char*> moves)
    {
        Fighter& f = fighter();
        f.owner.player = true;
        // A reference into the fighter's own move set, so the assignment at the end replaces the
        // list the control chooses from.
        std::vector<CharacterComboSet::MoveEntry>& all = f.attacker.moveSet.specialMoves;
        std::vector<CharacterComboSet::MoveEntry> kept;
        // The names drive the outer loop, so the kept list follows the argument order and not the
        // script's. Tests rely on this when they compare currentMove: with {"air_flip",
        // "attack_2"}, attack_2 is index 1.
        for (const char* name : moves)
            for (const CharacterComboSet::MoveEntry& entry : all)
                if (entry.move && entry.move->attacks[0].name == name)
                    kept.push_back(entry);
        // Catches a misspelt name, which would keep too few entries, and a name matched twice,
        // which would keep too many.
        EXPECT_EQ(kept.size(), moves.size());
        all = kept;
        return f;
    }

    // Looks in the loaded attack data, so hero() has to have made a fighter first.
    static const CombatAttackData* data(const char* name)
    {
        return findAttackData(controltest::kBodyName, name, nullptr, 0);
    }
    // The owner has a current attack, as the move playback leaves it once a move starts.
    static void attacking(Fighter& f, const char* name = "attack_1") { f.attacker.attack = data(name); }
};

// The air special stands first in the list but has a prerequisite the standing hero does not meet,
// so the choice falls to index 1 and its chain value is 0.
TEST_F(SpecialInput, AGroundSpecialStartsItsChainAtTheFirstStep)
{
    Fighter& f = hero({"air_flip", "attack_2"});
    CombatControl& c = f.ctl();
    attacking(f);
    // The queue flag and the state time start at non-zero values, so the zeros expected below can
    // only come from the start of the special.
    c.specialQueued = 1;
    c.stateTime = 3.0f;
    c.processAttackInput(60);
    EXPECT_EQ(c.state, CS_SPECIAL);
    EXPECT_EQ(f.attacker.moveSet.currentMove, 1) << "the air special needs the air";
    EXPECT_EQ(f.attacker.moveSet.specialMoves[1].value, 0);
    EXPECT_EQ(c.specialQueued, 0);
    EXPECT_EQ(c.stateTime, 0.0f);
    EXPECT_EQ(f.owner.motionResets, 1);
}

// Where a special may start; a refusal leaves even the state time alone.
TEST_F(SpecialInput, StartsOnlyFromTheStatesThatAllowIt)
{
    struct Case {
        const char* name;
        s32 state;
        bool attack;
        s32 phase;
        s32 hitFrames;
        bool freeCancel;
        bool starts;
    };
    // During an attack, phases 1 and 3 let a special in, and phase 2 does so only once hitFrames
    // shows contact. On the ground, phase 2 refuses even with no current attack. In the air, a
    // current attack without contact refuses.
    const Case cases[] = {
        {"standing", CS_GROUND, false, 0, 0, false, true},
        {"standing mid-swing", CS_GROUND, false, 2, 0, false, false},
        {"attack wind-up", CS_ATTACK, true, 1, 0, false, true},
        {"attack between swings", CS_ATTACK, true, 3, 0, false, true},
        {"attack striking", CS_ATTACK, true, 2, 0, false, false},
        {"attack striking after contact", CS_ATTACK, true, 2, 4, false, true},
        {"airborne", CS_AIR, false, 0, 0, false, true},
        {"airborne attacking", CS_AIR, true, 0, 0, false, false},
        {"knocked down", CS_DOWN, false, 0, 0, false, false},
        {"knocked down, free cancel", CS_DOWN, false, 0, 0, true, true},
    };
    Fighter& f = hero({"attack_2"});
    CombatControl& c = f.ctl();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // One fighter serves all rows, so it goes back to the ground before the next state is
        // entered.
        c.setState(CS_GROUND, false);
        f.attacker.attack = k.attack ? data("attack_1") : nullptr;
        c.setState(k.state, false);
        // Entered after the knocked-down state, so this row differs from the one before it by the
        // free cancel alone.
        if (k.freeCancel)
            c.setState(CS_FREECANCEL, false);
        // Set after the state changes, so nothing done on entering a state can replace the row's
        // phase and contact count.
        f.attacker.phase = k.phase;
        f.attacker.hitFrames = k.hitFrames;
        // A marker: a start resets it to 0 and a refusal leaves 3, so one comparison covers both
        // outcomes.
        c.stateTime = 3.0f;
        c.processAttackInput(60);
        EXPECT_EQ(c.stateTime, k.starts ? 0.0f : 3.0f);
    }
}

// In the air the special is recorded after CS_AIR, which stays the effective state, and the motion
// is not reset. On the ground the special is the first record and the motion is stopped once.
TEST_F(SpecialInput, AnAirSpecialKeepsTheFlightOthersStopTheGroundMotion)
{
    struct Case {
        const char* move;
        s32 state;
        s32 records[2];
        int motionResets;
    };
    const Case cases[] = {
        {"air_flip", CS_AIR, {CS_AIR, CS_SPECIAL}, 0},
        {"attack_2", CS_GROUND, {CS_SPECIAL, CS_NONE}, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.move);
        Fighter& f = hero({k.move});
        CombatControl& c = f.ctl();
        attacking(f);
        c.setState(k.state, false);
        f.attacker.hitFrames = 1; // struck: a special may follow even in the air
        c.processAttackInput(60);
        EXPECT_EQ(c.getEffectiveState(), k.records[0] == CS_AIR ? CS_AIR : CS_SPECIAL);
        ASSERT_GE(c.records.size(), 1u);
        EXPECT_EQ(c.records[0].id, k.records[0]);
        // CS_NONE in a row means no second record is expected, and none is checked. The size is
        // asserted before the index is used, so a missing record fails the test instead of reading
        // past the end.
        if (k.records[1] != CS_NONE) {
            ASSERT_EQ(c.records.size(), 2u);
            EXPECT_EQ(c.records[1].id, k.records[1]);
        }
        EXPECT_EQ(f.owner.motionResets, k.motionResets);
    }
}

// A grab takes a catchable target standing from 1.0 below the owner to 0.3 above, and takes a
// new hit number for it; outside that band nothing starts.
TEST_F(SpecialInput, AGrabReachesOnlyItsBandOfHeight)
{
    struct Case {
        f32 above; // the target's height over the owner's centre
        bool grabs;
    };
    // Pairs a hundredth apart pin both ends of the band as included: 0.3 above grabs and 0.31 does
    // not, 1.0 below grabs and 1.01 does not.
    const Case cases[] = {{0.3f, true}, {0.31f, false}, {-1.0f, true}, {-1.01f, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.above);
        Fighter& f = hero({"grab"});
        CombatControl& c = f.ctl();
        attacking(f);
        // Standing 1.0 ahead, the goblin is within the grab's distance of 1.5, so height alone
        // decides the row.
        combattest::TargetObject goblin({0.0f, 1.0f, controltest::kStanding + k.above}, "goblin", 1);
        goblin.target.catchable = true;
        // The counter is global and grows from row to row, so the check compares it with a value
        // read just before the press.
        const u32 hits = combatGlobals().hitSerialCounter;
        c.processAttackInput(60);
        EXPECT_EQ(c.state, k.grabs ? CS_SPECIAL : CS_GROUND);
        EXPECT_EQ(combatGlobals().hitSerialCounter, hits + (k.grabs ? 1u : 0u));
    }
}

// The request values 24 and 19 are the hit types the script gives "held" and "charged"; the plain
// press uses 60. Charged needs 0.5 x 2 = 1.0 s of hold, which 1.2 s passes.
TEST_F(SpecialInput, AChargedStartClearsTheSpecialButtonsHold)
{
    struct Case {
        const char* move;
        s32 request;
        bool clears;
    };
    const Case cases[] = {
        {"held", 24, true},
        {"charged", 19, true}, // "charge_time" 0.5 x level 2: held 1.2 s is enough
        {"attack_2", 60, false},
    };
    combatGlobals().tuning.chargeTime = 0.5f;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.move);
        Fighter& f = hero({k.move});
        attacking(f);
        ButtonRecord& special = combatButtonState().special;
        // Both fields are given non-zero values, so a cleared record can be told from an untouched
        // one.
        special.heldTime = 1.2f;
        special.pressStamp = 72;
        f.ctl().processAttackInput(k.request);
        // Checked first because the row for attack_2 expects an unchanged hold, which a special
        // that did not start would also leave.
        ASSERT_EQ(f.ctl().state, CS_SPECIAL) << "chosen and started";
        EXPECT_EQ(special.heldTime, k.clears ? 0.0f : 1.2f);
        EXPECT_EQ(special.pressStamp, k.clears ? 0u : 72u);
    }
}

// With a guard machine in its neutral stance, the control does not enter CS_SPECIAL. It moves the
// machine to its counter sub-state and flags the first frame there.
TEST_F(SpecialInput, AGuardMachineTakesACounteredSpecialIntoItsCounter)
{
    Fighter& f = hero({"countered"});
    CombatControl& c = f.ctl();
    attacking(f);
    // The function is set both on the control and in its custom move, and both are cleared again
    // at the end, so no machine stays installed when the test is over.
    c.customStateFn = customStateFloatAsleep; // any installed machine
    c.customMove.function = customStateFloatAsleep;
    c.customMove.kind = 3;
    c.customMove.subState = GS_NEUTRAL;
    c.processAttackInput(60);
    EXPECT_EQ(c.customMove.subState, u32(GS_COUNTER));
    EXPECT_EQ(c.customMove.firstFrame, 1);
    EXPECT_EQ(c.state, CS_GROUND) << "the machine plays it, not the special state";
    c.customStateFn = nullptr;
    c.customMove = CustomMove();
}

TEST_F(SpecialInput, AShotNeedsFreeHands)
{
    Fighter& f = hero({"shot"});
    attacking(f);
    combattest::TargetObject crate({0.0f, 0.5f, 0.5f}, "crate", 1, -1);
    f.owner.held = &crate;
    f.ctl().processAttackInput(60);
    EXPECT_EQ(f.ctl().state, CS_GROUND);
    // No motion reset means the refusal comes before the owner's movement is touched.
    EXPECT_EQ(f.owner.motionResets, 0);
    // The crate is local to this test while the fighter belongs to the fixture, so the pointer is
    // dropped before the crate is destroyed.
    f.owner.held = nullptr;
}

// The owner face that remembers the lock-on link the control sets.
class LockWatcher : public combattest::TestOwner {
public:
    void setLockOnTarget(fw::GameObjectBase* target) override
    {
        lockedOn = target;
        ++locks;
    }
    fw::GameObjectBase* lockedOn = nullptr;
    // Counting the calls tells a lock cleared with null from a lock that was not touched.
    int locks = 0;
};

TEST_F(SpecialInput, AReachMoveTurnsToItsTargetAndLocksOn)
{
    Fighter& f = hero({"reach"});
    LockWatcher watcher;
    // Copies the base part of the fixture's owner, so the watcher holds the same values but keeps
    // its own override. Anything set on f.owner after this line does not reach the watcher.
    static_cast<combattest::TestOwner&>(watcher) = f.owner;
    f.ctl().owner = &watcher;
    attacking(f);
    // Placed 0.5 to the side and 1.0 ahead, about 1.118 away and so inside the move's maxdist of
    // 2.0. The hero starts facing +y, so turning to the goblin gives a forward of about (0.447,
    // 0.894).
    combattest::TargetObject goblin({0.5f, 1.0f, controltest::kStanding}, "goblin", 1);
    f.ctl().processAttackInput(60);
    EXPECT_EQ(f.ctl().state, CS_SPECIAL);
    Vec3 forward{};
    quatAxisY(forward, f.body->getOrientation());
    EXPECT_NEAR(forward.x, 0.5f / std::sqrt(1.25f), 1e-4f) << "faces the goblin across the ground";
    EXPECT_NEAR(forward.y, 1.0f / std::sqrt(1.25f), 1e-4f);
    EXPECT_EQ(watcher.lockedOn, &goblin);
    // The watcher is a local, so the control gets its lasting owner back before the watcher goes
    // out of scope.
    f.ctl().owner = &f.owner;
}

// No target object is created here. The control must still make exactly one lock call, passing
// null, which drops the lock put in beforehand.
TEST_F(SpecialInput, ALockingSpecialWithoutATargetClearsTheLock)
{
    Fighter& f = hero({"locking"});
    LockWatcher watcher;
    static_cast<combattest::TestOwner&>(watcher) = f.owner;
    watcher.lockedOn = f.owner.object; // a lock from before
    f.ctl().owner = &watcher;
    attacking(f);
    f.ctl().processAttackInput(60);
    EXPECT_EQ(watcher.locks, 1);
    EXPECT_EQ(watcher.lockedOn, nullptr);
    f.ctl().owner = &f.owner;
}

// While a special runs a second press only queues a follow-up: in its first three phases, never
// for moves that take none, and for a grab until its animation is done.
TEST_F(SpecialInput, ARunningSpecialQueuesTheNextPress)
{
    // kAny leaves the animation alone for rows decided by phase or move; the other two put a
    // running or a finished clip on the body.
    enum Clip { kAny, kPlaying, kDone };
    struct Case {
        const char* name;
        const char* running; // null: no current attack
        s32 phase;
        Clip clip;
        bool queues;
    };
    // The two grab rows go against the phase rule on purpose: the grab queues in phase 3 while its
    // clip plays and refuses in phase 0 once the clip is done, so the clip decides for grabs and
    // the phase does not.
    const Case cases[] = {
        {"phase 0", "attack_2", 0, kAny, true},
        {"phase 2", "attack_2", 2, kAny, true},
        {"phase 3", "attack_2", 3, kAny, false},
        {"no queue", "unqueued", 0, kAny, false},
        {"spin", "spin", 0, kAny, false},
        {"no attack", nullptr, 0, kAny, false},
        {"grab playing", "grab", 3, kPlaying, true},
        {"grab done", "grab", 0, kDone, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Fighter& f = hero({"attack_2"});
        CombatControl& c = f.ctl();
        if (k.clip != kAny) {
            // The block clip holds for a second; the backdash ends after 0.3 s.
            c.playAnim(k.clip == kPlaying ? ANIM_BLOCK : ANIM_BACKDASH, 2, 0.1f, 0.0f);
            if (k.clip == kDone)
                for (int i = 0; i < 30; ++i)
                    clock.run(clock.currentTick + 1, 1.0f);
            // Confirms that the clip really is running or finished; otherwise a grab row could
            // pass or fail for a reason that has nothing to do with the queue.
            ASSERT_EQ(f.body->isAnimDone(0), k.clip == kDone);
        }
        attacking(f, "attack_2");
        c.setState(CS_SPECIAL, false);
        ASSERT_EQ(c.state, CS_SPECIAL);
        // The row's attack replaces attack_2 only after CS_SPECIAL has been entered and checked,
        // so even the row with no attack begins with a special running.
        f.attacker.attack = k.running ? data(k.running) : nullptr;
        f.attacker.phase = k.phase;
        // Cleared last, so a flag set during the preparation cannot pass for a queued press.
        c.specialQueued = 0;
        c.stateTime = 3.0f;
        c.processAttackInput(60);
        EXPECT_EQ(c.specialQueued, k.queues ? 1 : 0);
        EXPECT_EQ(c.stateTime, 3.0f) << "nothing starts";
    }
}

// The pad's special press through the translator: the best move of the highest priority, and
// nothing while the control refuses attacks.
TEST_F(SpecialInput, ThePadsSpecialPressStartsTheBestMove)
{
    struct Case {
        f32 lockout;
        bool starts;
    };
    for (const Case& k : {Case{0.0f, true}, Case{1.0f, false}}) {
        SCOPED_TRACE(k.lockout);
        // The weaker move comes first in the list, so ending on index 1 shows that priority, not
        // position, made the choice.
        Fighter& f = hero({"held", "attack_2"});
        CombatControl& c = f.ctl();
        attacking(f);
        c.attackLockout = k.lockout;
        BehaviorCommand command(23, nullptr, 1);
        CombatTranslator translator(command, &f);
        // The order follows the input's path: the recording feeds the pad, the button state reads
        // the pad, and the translator turns the press into a request. Updating the translator
        // earlier would have it act before the press is known.
        play(buttonRecording(1, {{0, 1, 1}}));
        feedPad();
        combatButtonState().update(kStep);
        translator.update(kStep);
        EXPECT_EQ(c.state, k.starts ? CS_SPECIAL : CS_GROUND);
        if (k.starts) {
            EXPECT_EQ(f.attacker.moveSet.currentMove, 1) << "priority 5 over 3";
        }
    }
}

} // namespace
