// The fighting control's custom moves, the burst and the hand-steered states (backdash, air hit,
// float, throw, dizzy, hit-stop collision), on fighters standing on the control world's floor.
#include "combat/CharacterCustomStates.h"
#include "combat/CombatAttackProperties.h"
#include "combat/CombatButtonState.h"
#include "combat/CombatControl.h"
#include "combat/CombatGlobals.h"
#include "combat/CombatWorld.h"
#include "tests/combat/ControlFixture.h"
#include "tests/support/BasicEffects.h"
#include "world/pickups/PickupHooks.h"
#include "world/smashables/GOBSmashable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using controltest::Fighter;
using controltest::kStep;

constexpr u32 kGuardMachineAttribute = 1u << 3;
constexpr u32 kDizzyEndsAtOnceAttribute = 1u << 9;
// The frame limit handed to burstCancel. An attack 2 frames in may still be cut, one at frame 10
// may not, so the limit itself is already too late.
constexpr s32 kBurstFrames = 10;

// The test owner, with the fairy dust, the brain and the dizzy time the custom code reads.
class CustomOwner : public combattest::TestOwner {
public:
    f32 fairyDust() const override { return dust; }
    void setFairyDust(f32 value) override { dust = value; }
    bool hasBrain() const override { return brain; }
    // Answers with the inherited field, so a dizzy time that the control stores in the owner is
    // the one it reads back.
    f32 getDizzyTime() const override { return dizzyTime; }

    f32 dust = 0.0f;
    bool brain = false;
};

// A custom state function that records its calls and never finishes on its own.
struct MoveCalls {
    int count = 0;
    // Starts at -1 because the last call of an interrupted move passes a time step of 0; the two
    // can't be confused.
    f32 lastDt = -1.0f;
    u8 lastInterrupted = 0;
};
// A custom state function is a plain function pointer and can't carry test data with it, so the
// record lives in a static. SetUp clears it, and tests that loop over cases clear it again
// themselves.
MoveCalls& moveCalls()
{
    static MoveCalls calls;
    return calls;
}
bool recordingMove(const f32* dt, CombatControl* control, CustomMove* move)
{
    (void)control;
    MoveCalls& calls = moveCalls();
    ++calls.count;
    // Copies the time step rather than keeping the pointer, which may refer to a local of the
    // caller.
    calls.lastDt = *dt;
    calls.lastInterrupted = move->interrupted;
    return false;
}

class CustomMoves : public controltest::ControlWorld {
protected:
    void SetUp() override
    {
        ControlWorld::SetUp();
        // The button record is global and outlives a test, so it is cleared both before and after;
        // otherwise a lock-out from one test could refuse a burst in the next.
        combatButtonState().reset();
        moveCalls() = MoveCalls();
        GOBSmashable::installCombatHooks();
        installPickupHooks();
        effecttest::useBasicEffects();
    }
    void TearDown() override
    {
        combatButtonState().reset();
        // Tests point this at an attack on their own stack. That attack is gone by now, so the
        // pointer must be dropped before the world is torn down.
        combatGlobals().hitStopAttack = nullptr;
        InputManager::instance()->pad(0).connected = false;
        ControlWorld::TearDown();
        // Puts back default hooks, undoing what the smashable and pickup installers registered in
        // SetUp, so other fixtures start without them.
        combatWorld::hooks() = combatWorld::Hooks();
    }

    // A standing fighter whose owner is a CustomOwner with the fixture owner's answers.
    Fighter& hero(f32 x = 0.0f, f32 y = 0.0f, u32 team = 0)
    {
        Fighter& f = fighter(x, y, team);
        owners.push_back(std::make_unique<CustomOwner>());
        // Assigns only the base part: the new owner takes over the fixture owner's fields and
        // keeps its own dust and brain defaults.
        static_cast<combattest::TestOwner&>(*owners.back()) = f.owner;
        // From here on the control asks this owner and no longer the fighter's own one. Tests must
        // therefore change answers through ownerOf, since writes to f.owner would go unnoticed.
        f.ctl().owner = owners.back().get();
        run(2); // settled on the floor
        return f;
    }
    // The cast is unchecked and valid only for fighters made by hero(), which gives them a
    // CustomOwner.
    CustomOwner& ownerOf(Fighter& f) { return static_cast<CustomOwner&>(*f.ctl().owner); }

    // Ticks of the fighter's control alone, every frame 1/60 s.
    static void tick(Fighter& f, int frames)
    {
        const f32 dt = kStep;
        for (int i = 0; i < frames; ++i)
            f.ctl().tick(&dt);
    }

    // Held by pointer so that an owner keeps its address when the vector grows; the controls keep
    // raw pointers to them.
    std::vector<std::unique_ptr<CustomOwner>> owners;
};

// ---- species hooks ----

struct HookCase {
    const char* label;
    // 1 asks for the guard, 2 for a jump move and 3 for the sleeping float; any other number is
    // expected to install nothing.
    s32 request;
    // The character can be recognised by the name in its data or by its owner's key. The mini-boss
    // rows try one at a time, with a neutral value in the other.
    const char* dataName;
    const char* key;
    u32 attributes;
    const char* attackName; // the owner's current attack; null none
    bool leapTargets;       // the attack carries hit type 18
    CustomStateFn expected; // null: none installed
    // 3 for a guard, 2 for a jump move, 4 for the float and 0 for nothing installed. A guard can
    // have kind 3 with no function at all.
    u32 kind;
    u8 firstFrame;
};

// Rows that install something are followed by near misses that lack one condition: the attribute
// for a guard, hit type 18 or the attack's name for a leap, the character for the float.
const HookCase kHookCases[] = {
    {"mini-boss by data", 1, "evil_knight", "ctl_fighter", kGuardMachineAttribute, nullptr, false,
     guardStateMiniBoss, 3, 0},
    {"mini-boss by key", 1, "anyone", "pirate_03", kGuardMachineAttribute, nullptr, false, guardStateMiniBoss,
     3, 0},
    {"counter", 1, "corwy", "ctl_fighter", kGuardMachineAttribute, nullptr, false, guardStateCounter, 3, 0},
    {"witch starts on its first frame", 1, "anyone", "witch_05", kGuardMachineAttribute, nullptr, false,
     guardStateWitch, 3, 1},
    {"prince", 1, "prince_aldric", "ctl_fighter", kGuardMachineAttribute, nullptr, false, guardStateAttacker,
     3, 0},
    {"a guard without a machine still guards", 1, "anyone", "ctl_fighter", kGuardMachineAttribute, nullptr,
     false, nullptr, 3, 0},
    {"no guard without the attribute", 1, "evil_knight", "ctl_fighter", 0, nullptr, false, nullptr, 0, 0},
    {"super jump", 2, "anyone", "ctl_fighter", 0, "superjump_antic", false, customStateSuperJump, 2, 1},
    {"leap", 2, "anyone", "ctl_fighter", 0, "attack_leap_antic", true, customStateLeapAttack, 2, 1},
    {"no leap without hit type 18", 2, "anyone", "ctl_fighter", 0, "attack_leap_antic", false, nullptr, 0, 0},
    {"no jump move without its attack", 2, "anyone", "ctl_fighter", 0, "attack_1", true, nullptr, 0, 0},
    {"the sleeping float", 3, "maiden", "ctl_fighter", 0, nullptr, false, customStateFloatAsleep, 4, 1},
    {"only the sleeper floats", 3, "anyone", "ctl_fighter", 0, nullptr, false, nullptr, 0, 0},
    {"an unknown request", 7, "maiden", "ctl_fighter", kGuardMachineAttribute, nullptr, false, nullptr, 0, 0},
};

TEST_F(CustomMoves, SpeciesHooksInstallTheCharactersOwnCustomStates)
{
    for (const HookCase& c : kHookCases) {
        Fighter& f = hero();
        CombatControl& control = f.ctl();
        f.data.name = c.dataName;
        f.data.attributes = c.attributes;
        ownerOf(f).key = c.key;
        // Lives for one pass of the loop only, which is why the attacker's pointer to it is
        // cleared at the end of the pass.
        CombatAttackData attack;
        attack.name = c.attackName ? c.attackName : "";
        if (c.leapTargets)
            attack.hittype |= u64(1) << 18;
        f.attacker.attack = c.attackName ? &attack : nullptr;

        control.setSpeciesHooks(c.request);
        EXPECT_EQ(control.customStateFn, c.expected) << c.label;
        EXPECT_EQ(control.customMove.function, c.expected) << c.label;
        EXPECT_EQ(control.customMove.kind, c.kind) << c.label;
        EXPECT_EQ(control.customMove.firstFrame, c.firstFrame) << c.label;
        // The effective state follows the function, not the kind. The guard without a machine
        // reports kind 3 here and yet stays in the ground state.
        EXPECT_EQ(control.getEffectiveState(), c.expected ? CS_CUSTOMSTATE : CS_GROUND) << c.label;
        f.attacker.attack = nullptr;
    }
}

TEST_F(CustomMoves, GuardsAndJumpMovesNeverReplaceARunningCustomMove)
{
    Fighter& f = hero();
    CombatControl& control = f.ctl();
    f.data.name = "evil_knight";
    f.data.attributes = kGuardMachineAttribute;
    CombatAttackData jump;
    jump.name = "superjump_antic";
    // The fighter meets the conditions of both requests: name and attribute for the guard, attack
    // for the super jump. Only the running move can be the reason for the refusal.
    f.attacker.attack = &jump;
    control.installCustomMove(recordingMove, 1, false);
    for (s32 request : {1, 2}) {
        control.setSpeciesHooks(request);
        EXPECT_EQ(control.customStateFn, recordingMove) << request;
        EXPECT_EQ(control.customMove.kind, 1u) << request;
    }
    // A refused request must not touch the running move at all; a call here would mean it had been
    // told to end.
    EXPECT_EQ(moveCalls().count, 0);

    // The float takes over, after the running move's last call.
    f.data.name = "maiden";
    // Taking over gives the old move one final call with its interrupted flag set and a time step
    // of 0, so it can clean up without advancing.
    control.setSpeciesHooks(3);
    EXPECT_EQ(control.customStateFn, customStateFloatAsleep);
    EXPECT_EQ(moveCalls().count, 1);
    EXPECT_EQ(moveCalls().lastInterrupted, 1);
    EXPECT_EQ(moveCalls().lastDt, 0.0f);

    // Asked again while it floats, the float goes on where it is.
    control.customMove.firstFrame = 0;
    // The flag was lowered by hand just before; a restart would raise it to 1 again, as the
    // float's row in the hook table shows.
    control.setSpeciesHooks(3);
    EXPECT_EQ(control.customStateFn, customStateFloatAsleep);
    EXPECT_EQ(control.customMove.firstFrame, 0) << "not restarted";
    f.attacker.attack = nullptr;
}

TEST_F(CustomMoves, NoGuardMachineDuringABackdash)
{
    Fighter& f = hero();
    f.data.name = "evil_knight";
    f.data.attributes = kGuardMachineAttribute;
    // The effective state alone doesn't reveal a backdash, since it reads as air, so the refusal
    // can't be told from that value.
    f.ctl().setState(CS_BACKDASH, false);
    ASSERT_EQ(f.ctl().getEffectiveState(), CS_AIR) << "a backdash keeps the air state";
    f.ctl().setSpeciesHooks(1);
    EXPECT_EQ(f.ctl().customStateFn, nullptr);
    EXPECT_EQ(f.ctl().customMove.kind, 0u);
}

TEST_F(CustomMoves, ThePlayersLeapWithoutAReachLetsGoOfTheOldTarget)
{
    Fighter& f = hero();
    Fighter& other = hero(0.0f, 2.0f);
    ownerOf(f).player = true;
    // Plants a stale link. The leap still starts without a property to give its reach, but it must
    // not fly at whatever was linked earlier.
    f.ctl().thrownLink.set(&other);
    CombatAttackData leap;
    leap.name = "attack_leap_antic";
    leap.hittype = u64(1) << 18;
    f.attacker.attack = &leap;
    f.ctl().setSpeciesHooks(2);
    EXPECT_EQ(f.ctl().customStateFn, customStateLeapAttack);
    EXPECT_EQ(f.ctl().thrownLink.target(), nullptr) << "no property 18: no reach to look in";
    f.attacker.attack = nullptr;
}

TEST_F(CustomMoves, ThePlayersLeapTakesTheTargetInFrontWithinItsReach)
{
    ASSERT_EQ(runScript(g_luaState, "combatattackproperties_list = { { char = 'ctl_fighter',"
                                    " name = 'attack_leap_antic', type = 18, minrange = 1, maxrange = 5 } }"),
              "");
    CombatAttackProperties::loadList(controltest::kBodyName);
    Fighter& f = hero();
    // Three units ahead along y, inside the loaded reach of 1 to 5, and on another team than the
    // hero.
    Fighter& ahead = hero(0.0f, 3.0f, 1);
    CombatAttackData leap;
    // The key and the name match the property row loaded above.
    leap.charKey = controltest::kBodyName;
    leap.name = "attack_leap_antic";
    leap.hittype = u64(1) << 18;
    f.attacker.attack = &leap;

    // The first pass runs with the owner not marked as a player. It proves that the leap itself is
    // installed either way and only the link depends on the player.
    f.ctl().setSpeciesHooks(2);
    ASSERT_EQ(f.ctl().customStateFn, customStateLeapAttack);
    EXPECT_EQ(f.ctl().thrownLink.target(), nullptr) << "a computer fighter's leap links nothing";

    f.ctl().endMove(0); // which also drops the attack
    // Ending the move cleared the attack, so it has to be set again; without it the second request
    // would find no leap to install.
    f.attacker.attack = &leap;
    ownerOf(f).player = true;
    f.ctl().setSpeciesHooks(2);
    ASSERT_EQ(f.ctl().customStateFn, customStateLeapAttack);
    EXPECT_EQ(f.ctl().thrownLink.target(), &ahead);
    f.attacker.attack = nullptr;
}

// ---- leaving a guard ----

struct LeaveCase {
    const char* label;
    bool machine;   // a recording custom move of kind 3 runs (else plain CS_GUARD)
    u32 phase;      // its subState
    f32 guardTimer; // seconds of forced guard left
    bool left;
};

// Two conditions must both hold to leave: no forced time left, and no strike, counter or counter
// window in progress. A remainder as small as 0.01 s is enough to hold the guard.
const LeaveCase kLeaveCases[] = {
    {"plain guard", false, 0, 0.0f, true},
    {"plain guard with time left", false, 0, 0.25f, false},
    {"machine in its stance", true, GS_NEUTRAL, 0.0f, true},
    {"machine just guarded", true, GS_GUARDED, 0.0f, true},
    {"machine striking", true, GS_ATTACK, 0.0f, false},
    {"machine countering", true, GS_SPECIAL, 0.0f, false},
    {"machine in its counter window", true, GS_COUNTER, 0.0f, false},
    {"machine with time left", true, GS_NEUTRAL, 0.01f, false},
};

TEST_F(CustomMoves, LeavingAGuardWaitsForItsTimerAndNeverBreaksAStrike)
{
    for (const LeaveCase& c : kLeaveCases) {
        Fighter& f = hero();
        CombatControl& control = f.ctl();
        // The call record is shared between rows, so it is cleared to let the count below refer to
        // this row only.
        moveCalls() = MoveCalls();
        ownerOf(f).guard = c.guardTimer;
        if (c.machine) {
            control.installCustomMove(recordingMove, 3, false);
            // Set after the install, putting the machine straight into the phase under test
            // instead of playing up to it.
            control.customMove.subState = c.phase;
        } else {
            control.setState(CS_GUARD, false);
        }
        // Either the plain guard or the custom state, depending on the row; a refusal must leave
        // it exactly as it was.
        const s32 before = control.getEffectiveState();
        EXPECT_EQ(control.leaveGuard(), c.left) << c.label;
        EXPECT_EQ(control.getEffectiveState(), c.left ? CS_GROUND : before) << c.label;
        if (c.machine) {
            // Leaving ends the machine with a single interrupted call. A refusal makes no call, so
            // the strike in progress is not disturbed.
            EXPECT_EQ(moveCalls().count, c.left ? 1 : 0) << c.label << ": the last call";
            EXPECT_EQ(control.customStateFn, c.left ? nullptr : recordingMove) << c.label;
            if (c.left) {
                EXPECT_EQ(moveCalls().lastInterrupted, 1) << c.label;
            }
        }
    }
}

TEST_F(CustomMoves, OnlyAGuardCanBeLeft)
{
    Fighter& f = hero();
    EXPECT_FALSE(f.ctl().leaveGuard()) << "standing";
    // Kind 2 is a jump move. It also reports the custom state, so leaveGuard has to look at the
    // kind and not only at the state.
    f.ctl().installCustomMove(recordingMove, 2, true);
    EXPECT_FALSE(f.ctl().leaveGuard()) << "a jump move is no guard";
    EXPECT_EQ(f.ctl().customStateFn, recordingMove);
    EXPECT_EQ(moveCalls().count, 0);
}

// ---- the burst ----

struct BurstCase {
    const char* label;
    f32 dust;
    s32 phase;
    s32 frames; // frames the attack has run
    bool attacking;
    bool burst;
    f32 dustLeft;
};

// The entry threshold is 16 but the price is 16.5: 40.0 leaves 23.5, while 16.2 is enough to burst
// and is cut off at 0 instead of going negative. A refusal costs nothing, so 15.9 stays 15.9.
const BurstCase kBurstCases[] = {
    {"enough dust", 16.2f, 3, 2, true, true, 0.0f},
    {"plenty of dust", 40.0f, 3, 2, true, true, 23.5f},
    {"not a whole 16", 15.9f, 3, 2, true, false, 15.9f},
    {"not recovering yet", 40.0f, 2, 2, true, false, 40.0f},
    {"too late in the recovery", 40.0f, 3, kBurstFrames, true, false, 40.0f},
    {"not attacking", 40.0f, 3, 2, false, false, 40.0f},
};

TEST_F(CustomMoves, ABurstCostsFairyDustAndCutsTheRecoveryToIdle)
{
    for (const BurstCase& c : kBurstCases) {
        // Removes the effect left by an earlier successful row, since the check below expects
        // exactly one live effect.
        GameObjectManager::instance().deleteGroup(EffectBasic::kGroup);
        // The lock-out is keyed by the attack's address, and a local in a loop may get the same
        // address on each pass. Without this reset a refused row could block the next one.
        combatButtonState().reset();
        Fighter& f = hero();
        CombatControl& control = f.ctl();
        ownerOf(f).dust = c.dust;
        CombatAttackData swing;
        swing.name = "attack_1";
        swing.hittype = u64(1) << 44;
        f.attacker.attack = &swing;
        f.attacker.phase = c.phase;
        f.attacker.frames = c.frames;
        control.setState(c.attacking ? CS_ATTACK : CS_GUARD, false);

        EXPECT_EQ(control.burstCancel(kBurstFrames), c.burst) << c.label;
        EXPECT_FLOAT_EQ(ownerOf(f).dust, c.dustLeft) << c.label;
        if (c.burst) {
            EXPECT_EQ(control.getEffectiveState(), CS_GROUND) << c.label;
            EXPECT_EQ(f.playing(), ANIM_IDLE) << c.label;
            // Starts the idle at its last moment, so the fighter is free at once instead of
            // playing it through.
            EXPECT_FLOAT_EQ(f.body->getNormalizedTime(0, 0), 1.0f) << c.label << ": the idle's end";
            const std::vector<EffectBasic*> bursts = effecttest::liveBasicEffects();
            ASSERT_EQ(bursts.size(), 1u) << c.label;
            EXPECT_STREQ(bursts[0]->effectName.c_str(), "fx/fx_burst");
            EXPECT_FLOAT_EQ(bursts[0]->position.z, f.body->getPosition().z);
            EXPECT_TRUE(combatButtonState().isNotQueued(std::uintptr_t(&swing))) << c.label;
        } else {
            EXPECT_TRUE(effecttest::liveBasicEffects().empty()) << c.label;
            // A refusal also has an effect: the attack is entered in the button record, which
            // keeps it from being tried again straight away.
            EXPECT_FALSE(combatButtonState().isNotQueued(std::uintptr_t(&swing)))
                << c.label << ": locked out";
        }
        f.attacker.attack = nullptr;
    }
}

TEST_F(CustomMoves, ARefusedBurstLocksThatAttackOutForSixFrames)
{
    Fighter& f = hero();
    ownerOf(f).dust = 15.9f;
    CombatAttackData swing;
    swing.hittype = u64(1) << 44;
    // Equal in content but at a different address. It shows that the lock-out applies to that one
    // attack object, not to every attack of the same kind.
    CombatAttackData other = swing;
    f.attacker.attack = &swing;
    f.attacker.phase = 3;
    f.ctl().setState(CS_ATTACK, false);
    // True despite the missing dust: canBurst looks at the attack and the lock-out, and the price
    // is checked only when burstCancel is called.
    ASSERT_TRUE(f.ctl().canBurst());
    ASSERT_FALSE(f.ctl().burstCancel(kBurstFrames));

    InputManager::instance()->pad(0).connected = true; // the input record counts down with a pad
    // Each pass checks first and counts down afterwards, so the attack is still refused before the
    // sixth update and free right after it.
    for (int frame = 1; frame <= 6; ++frame) {
        EXPECT_FALSE(f.ctl().canBurst()) << "frame " << frame;
        f.attacker.attack = &other;
        EXPECT_TRUE(f.ctl().canBurst()) << "another attack is free, frame " << frame;
        f.attacker.attack = &swing;
        combatButtonState().update(kStep);
    }
    EXPECT_TRUE(f.ctl().canBurst()) << "after six frames";
    f.attacker.attack = nullptr;
}

// ---- special input from neutral ----

TEST_F(CustomMoves, SpecialInputWaitsWhileDying)
{
    Fighter& f = hero();
    CombatControl& control = f.ctl();
    control.setState(CS_HIT, false);
    // The two signs of a pending death are tried separately: first a running delay, then a chosen
    // death state with the delay at 0. Either one must be enough to keep the input from changing
    // the state.
    control.deathDelay = 3;
    control.doSpecialInput(11, 21);
    EXPECT_EQ(control.getEffectiveState(), CS_HIT) << "a death delay runs";
    control.deathDelay = 0;
    control.deathState = CS_DOWN;
    control.doSpecialInput(11, 21);
    EXPECT_EQ(control.getEffectiveState(), CS_HIT) << "a death waits for its state";
}

// ---- the ground snap ----

struct SnapCase {
    f32 height; // of the fighter's position above the floor
    f32 after;
};

TEST_F(CustomMoves, TheSnapDropsABodyNearTheFloorOntoItAndLeavesAHighOneAlone)
{
    // The species' anchor lies half a unit below its position: standing, the position is 0.5 up.
    species->anchorZ = -0.5f;
    // The snap works both ways near the floor: 0.55 and 0.6 are lowered to 0.5, while 0.45 is
    // raised to it. At 1.5 the body is too far up and keeps its height.
    const SnapCase cases[] = {{0.55f, 0.5f}, {0.6f, 0.5f}, {0.45f, 0.5f}, {1.5f, 1.5f}};
    for (const SnapCase& c : cases) {
        Fighter& f = hero();
        f.frame()->setTransform({0.0f, 0.0f, c.height}, f.body->getOrientation(), nullptr);
        f.ctl().snapToGround();
        // Both places that hold a position are checked, because a snap that moved only one would
        // leave the body and the frame apart.
        EXPECT_NEAR(f.body->getPosition().z, c.after, 1e-4f) << c.height;
        EXPECT_NEAR(f.frame()->position.z, c.after, 1e-4f) << c.height;
    }
    // The species belongs to the fixture, so its anchor is put back once the rows are done.
    species->anchorZ = 0.0f;
}

// ---- backdash ----

// The backdash's mover as its entry starts it: back and a little up, falling at 13.
void startDash(Fighter& f, f32 up)
{
    CombatControl& control = f.ctl();
    control.setState(CS_BACKDASH, false);
    control.airTime = 0.0f;
    // Clears what an earlier flight left behind before the mover takes hold of the body. Velocity
    // and acceleration are written after the start, as the values this dash flies with.
    control.mover.reset();
    control.mover.start(f.body.get(), 0x0f);
    control.mover.velocity = {0.0f, -5.5f, up};
    control.mover.acceleration = {0.0f, 0.0f, -13.0f};
}

TEST_F(CustomMoves, ABackdashThatNeverLeavesTheGroundEndsStanding)
{
    Fighter& f = hero();
    // With no upward speed the fall at 13 presses the fighter to the floor from the first frame,
    // so the dash must end as standing and not as a landing.
    startDash(f, 0.0f);
    run(1);
    EXPECT_EQ(f.playing(), ANIM_BACKDASH);
    EXPECT_TRUE(ownerOf(f).dash);
    const int frames = runUntil(30, [&] { return f.ctl().findStateRecord(CS_BACKDASH) == nullptr; });
    EXPECT_LE(frames, 5);
    EXPECT_EQ(f.ctl().getEffectiveState(), CS_GROUND);
    EXPECT_FALSE(ownerOf(f).dash);
    EXPECT_FALSE(f.ctl().mover.active);
}

TEST_F(CustomMoves, ABackdashThroughTheAirLands)
{
    Fighter& f = hero();
    // Rising at 3 and falling at 13, the flight returns to its starting height after 2 x 3 / 13 =
    // 0.46 s, about 28 frames. Ten frames in, the fighter has gone back about 5.5 / 6 = 0.9 and is
    // still in the air.
    startDash(f, 3.0f);
    const f32 startY = f.body->getPosition().y;
    run(10);
    EXPECT_TRUE(ownerOf(f).dash) << "up for its first half second";
    EXPECT_GT(f.body->getPosition().z, 0.6f) << "placed on the mover's path";
    EXPECT_LT(f.body->getPosition().y, startY - 0.5f);
    const int frames = runUntil(120, [&] { return f.ctl().findStateRecord(CS_BACKDASH) == nullptr; });
    EXPECT_LE(frames, 60);
    EXPECT_EQ(f.ctl().getEffectiveState(), CS_LANDING);
    // The owner's dash flag must be lowered on this exit too; the standing exit is covered by the
    // test before.
    EXPECT_FALSE(ownerOf(f).dash);
}

// The floor with a wall across it, its face 1.2 behind the origin.
resbuild::NodeGraphDescription floorWithWallBehind()
{
    resbuild::NodeGraphDescription graph;
    graph.nodes.push_back(graphNode("transform", "level"));
    resbuild::PhysicsPackfile& physics = graph.physics;
    // Box sizes are half extents. The floor, 0.5 thick each way and centred at -0.5, has its top
    // at 0; the wall, centred at -1.7, has its near face at -1.7 + 0.5 = -1.2.
    physics.addBody("floor", physics.addBox(30, 30, 0.5f), phys::MOTION_FIXED, 0, 0, -0.5f, 0);
    physics.addBody("wall", physics.addBox(30, 0.5f, 5), phys::MOTION_FIXED, 0, -1.7f, 5, 0);
    physics.addSystemOfAll("level");
    return graph;
}

TEST_F(CustomMoves, ABackdashIntoAWallStopsThereInTheAir)
{
    // Swapped before the fighter is made, so that it settles on the new floor.
    floor = std::make_unique<BuiltGraph>(floorWithWallBehind());
    Fighter& f = hero();
    // At 5.5 back, the wall 1.2 away is reached within about 13 frames, while a rise of 4 against
    // 13 takes about 37 frames to come down. The wall is therefore met well before the floor.
    startDash(f, 4.0f);
    const int frames = runUntil(60, [&] { return f.ctl().findStateRecord(CS_BACKDASH) == nullptr; });
    EXPECT_LE(frames, 30);
    EXPECT_EQ(f.ctl().getEffectiveState(), CS_AIR) << "blocked before it came down";
    EXPECT_FALSE(f.ctl().mover.active);
    EXPECT_GT(f.body->getPosition().y, -1.2f) << "not through the wall";
    EXPECT_GT(f.body->getPosition().z, 0.6f);
}

// ---- air hit and float ----

TEST_F(CustomMoves, AFloatRisesFacingAwayFallsAndGoesDownOnceTheMoverStops)
{
    Fighter& f = hero();
    CombatControl& control = f.ctl();
    // Launched by a hit: a fighter goes down only with the hit's attack in its record.
    CombatAttackData launch;
    f.target.current.attack = &launch;
    control.setState(CS_FLOAT, false);
    // The float sits on top of another record instead of replacing it.
    ASSERT_EQ(control.records.size(), 2u);
    control.airTime = 0.0f;
    control.mover.reset();
    control.mover.start(f.body.get(), 0x1f);
    // Flies along +x, so facing against the flight means a forward of -1 in x. With 4 up and 10
    // down, it still rises at 3.5 after 3 frames, falls at 1.5 after 33, and is back at its
    // starting height after 0.8 s, some 1.6 along.
    control.mover.velocity = {2.0f, 0.0f, 4.0f};
    control.mover.acceleration = {0.0f, 0.0f, -10.0f};
    run(3);
    EXPECT_EQ(f.playing(), ANIM_FALL_UP);
    Vec3 forward;
    quatAxisY(forward, f.body->getOrientation());
    EXPECT_NEAR(forward.x, -1.0f, 1e-4f) << "facing against the flight";
    EXPECT_NEAR(forward.y, 0.0f, 1e-4f);
    run(30);
    EXPECT_EQ(f.playing(), ANIM_FALL_DOWN);
    const int frames = runUntil(120, [&] { return control.getEffectiveState() == CS_DOWN; });
    EXPECT_LE(frames, 120);
    EXPECT_GE(control.airTime, 0.15f);
    EXPECT_GT(f.body->getPosition().x, 1.0f) << "carried along the flight";
    EXPECT_EQ(f.playing(), ANIM_KNOCKDOWN_1);
    // The target belongs to the fixture and the attack to this test, so the pointer is dropped
    // before the attack goes away.
    f.target.current.attack = nullptr;
}

TEST_F(CustomMoves, AnAirHitWithoutAMoverFallsWithItsBodyAndGoesDown)
{
    Fighter& f = hero();
    CombatControl& control = f.ctl();
    // Lifted 3 up with no mover started, so the fall has to come from the body's own physics and
    // the falling clip must show from the start.
    f.frame()->setTransform({0.0f, 0.0f, 3.0f}, f.body->getOrientation(), nullptr);
    CombatAttackData launch;
    f.target.current.attack = &launch;
    control.setState(CS_AIRHIT, false);
    control.airTime = 0.0f;
    run(5);
    EXPECT_EQ(f.playing(), ANIM_FALL_DOWN);
    EXPECT_EQ(control.getEffectiveState(), CS_AIRHIT);
    const int frames = runUntil(180, [&] { return control.getEffectiveState() == CS_DOWN; });
    EXPECT_LE(frames, 180);
    // Going down must wait for the floor; a timer alone could end the air hit while the body still
    // hangs in the air.
    EXPECT_TRUE(control.isSupported());
    EXPECT_EQ(f.playing(), ANIM_KNOCKDOWN_1);
    f.target.current.attack = nullptr;
}

// A float that bounces off a wall has flown its hit's flight: its state time is raised to the
// hit's level times its launch's time per level, however long a knock-down would hold it.
TEST_F(CustomMoves, ABounceInTheAirCountsTheHitsFlightAsFlown)
{
    floor = std::make_unique<BuiltGraph>(floorWithWallBehind());
    Fighter& f = hero();
    CombatControl& control = f.ctl();
    // A knock-down time far above the flight's 1.5 s, so that raising the state time to the wrong
    // one of the two would show.
    combatGlobals().tuning.baseKoTime = 4.0f;
    CombatAttackData launch;
    CombatAttackProperties property;
    auto flight = std::make_unique<ThrowCarriedPayload>();
    flight->timePerLvl = 0.5f;
    // The property's type and the hit's knock-back type are set alike. The flight time then
    // follows from the hit's level and the payload: 3 x 0.5 s = 1.5 s.
    property.type = 6;
    property.data = std::move(flight);
    f.target.current.attack = &launch;
    f.target.current.knockbackType = 6;
    f.target.current.knockbackData = &property;
    f.target.current.attackLevel = 3; // a flight of 1.5 s
    control.setState(CS_FLOAT, false);
    control.mover.reset();
    control.mover.start(f.body.get(), KM_COLLIDE | KM_GROUND | KM_BOUNCE);
    control.mover.radius = 0.35f;
    control.mover.bounceFactor = 0.5f;
    // Fast towards the wall and only slightly up, so the wall is struck early in the flight and
    // the state time reached by plain ticking is far below 1.5 s.
    control.mover.velocity = {0.0f, -12.0f, 3.0f};
    control.mover.acceleration = {0.0f, 0.0f, -10.0f};
    const int frames = runUntil(30, [&] { return (control.mover.status & KMS_BOUNCED) != 0; });
    ASSERT_LT(frames, 30) << "off the wall behind";
    EXPECT_EQ(control.getEffectiveState(), CS_AIRHIT);
    EXPECT_FLOAT_EQ(control.stateTime, 1.5f);

    // Without a launch the hit has no flight time to raise it to.
    f.target.current.knockbackType = 0;
    f.target.current.knockbackData = nullptr;
    // Set low by hand. At most 30 more frames add 0.5 s, so a value below 1.0 proves that nothing
    // raised it at this second bounce.
    control.stateTime = 0.1f;
    control.mover.velocity = {0.0f, -12.0f, 1.0f};
    const int again = runUntil(30, [&] { return (control.mover.status & KMS_BOUNCED) != 0; });
    ASSERT_LT(again, 30);
    EXPECT_LT(control.stateTime, 1.0f);
    // Clears the whole hit record, since it points at both the attack and the property of this
    // test.
    f.target.current = HitRecord{};
}

TEST_F(CustomMoves, AFloatStaysInsideTheLevel)
{
    Fighter& f = hero();
    CombatControl& control = f.ctl();
    const phys::Aabb& box = physics.kitWorld()->broadPhaseAabb();
    control.setState(CS_FLOAT, false);
    control.mover.reset();
    control.mover.start(f.body.get(), 0x01);
    // Five units past the edge of the physics world's box. One tick must bring back both the body
    // and the mover; if only the body were clamped, the mover would carry it out again on the next
    // frame.
    control.mover.position = {box.max.x + 5.0f, 0.0f, 2.0f};
    tick(f, 1);
    EXPECT_FLOAT_EQ(f.body->getPosition().x, box.max.x);
    EXPECT_FLOAT_EQ(control.mover.position.x, box.max.x);
}

// ---- being thrown ----

struct ThrowCase {
    const char* label;
    bool dead;
    bool knockDown; // the last hit carries hit type 2
    s32 after;
    int deaths;
};

TEST_F(CustomMoves, AThrowEndsWithItsClipInTheStateTheHitAndTheOwnersLifeChoose)
{
    // The owner's life and hit type 2 vary independently. A death is counted once whether or not
    // the fighter was knocked down; the hit type only chooses between lying and the other end
    // state.
    const ThrowCase cases[] = {
        {"alive", false, false, CS_GROUND, 0},
        {"alive, knocked down", false, true, CS_WAKEUP, 0},
        {"dead", true, false, CS_HIT, 1},
        {"dead, knocked down", true, true, CS_DOWN, 1},
    };
    for (const ThrowCase& c : cases) {
        Fighter& f = hero();
        CombatControl& control = f.ctl();
        CombatAttackData hit;
        if (c.knockDown)
            hit.hittype = u64(1) << 2;
        f.target.current.attack = &hit;
        control.setState(CS_THROW, false);
        // Any clip that doesn't loop will do as the thrown one: the state waits for the clip's end
        // and not for a fixed time.
        ASSERT_TRUE(control.playAnim(ANIM_KNOCKDOWN_1, PLAY_IMMEDIATE | PLAY_RESTART, 0.2f, 0.0f));
        if (c.dead)
            f.target.hitPoints = 0;
        // Life is already gone in the dead rows, yet the throw must play on; the death is dealt
        // with only at its end.
        run(20);
        EXPECT_EQ(control.getEffectiveState(), CS_THROW) << c.label << ": the clip plays on";
        const int frames = runUntil(90, [&] { return control.getEffectiveState() != CS_THROW; });
        EXPECT_LE(frames, 60) << c.label;
        EXPECT_EQ(control.getEffectiveState(), c.after) << c.label;
        EXPECT_EQ(f.target.deaths, c.deaths) << c.label;
        f.target.current.attack = nullptr;
    }
}

TEST_F(CustomMoves, AThrowWhoseClipLoopsEndsAtOnce)
{
    Fighter& f = hero();
    f.ctl().setState(CS_THROW, false);
    // A looping clip has no end to wait for. If the state waited regardless, the fighter would
    // stay thrown forever.
    ASSERT_TRUE(f.ctl().playAnim(ANIM_IDLE, PLAY_LOOP, 0.2f, 0.0f));
    tick(f, 1);
    EXPECT_EQ(f.ctl().getEffectiveState(), CS_GROUND);
}

// ---- dizzy ----

TEST_F(CustomMoves, ABrainlessFighterShakesOffDizzinessAtOnce)
{
    Fighter& f = hero();
    f.target.dizzyMeter = 1.0f;
    // Enters the state directly and leaves the meter full, so the single tick has to do both: end
    // the state and empty the meter.
    f.ctl().setState(CS_DIZZY);
    EXPECT_EQ(f.ctl().getEffectiveState(), CS_DIZZY);
    tick(f, 1);
    EXPECT_EQ(f.ctl().getEffectiveState(), CS_GROUND);
    EXPECT_EQ(f.target.dizzyMeter, 0.0f);
}

TEST_F(CustomMoves, AComputerFighterStaysDizzyForItsDizzyTime)
{
    Fighter& f = hero();
    CustomOwner& owner = ownerOf(f);
    owner.brain = true;
    owner.customDizzy = true;
    owner.hasProperty45 = true;
    // The dizzy time comes from this property and is stored in the owner on entry. After 29 frames
    // 0.483 s have passed and the fighter is still dizzy; after 31 it is 0.517 s. The frame in
    // between is skipped because rounding could tip it either way.
    owner.property45 = 0.5f;
    f.target.dizzyMeter = 1.0f;
    f.ctl().setState(CS_GROUND); // redirected: the fighter is dizzy
    ASSERT_EQ(f.ctl().getEffectiveState(), CS_DIZZY);
    EXPECT_FLOAT_EQ(owner.dizzyTime, 0.5f);
    EXPECT_EQ(f.playing(), ANIM_IDLE) << "its custom dizzy shows the idle";
    tick(f, 29);
    EXPECT_EQ(f.ctl().getEffectiveState(), CS_DIZZY);
    tick(f, 2);
    EXPECT_EQ(f.ctl().getEffectiveState(), CS_GROUND);
    EXPECT_EQ(f.target.dizzyMeter, 0.0f);
}

TEST_F(CustomMoves, ACharacterWhoseDizzinessEndsAtOnceNeverStaysDizzy)
{
    Fighter& f = hero();
    ownerOf(f).brain = true;
    // Even with a brain, which would otherwise let the dizziness last, this attribute empties the
    // meter on the way into the ground state. No dizzy record may appear, not even for one frame.
    f.data.attributes = kDizzyEndsAtOnceAttribute;
    f.target.dizzyMeter = 1.0f;
    f.ctl().setState(CS_GROUND);
    EXPECT_EQ(f.ctl().getEffectiveState(), CS_GROUND);
    EXPECT_EQ(f.ctl().findStateRecord(CS_DIZZY), nullptr);
    EXPECT_EQ(f.target.dizzyMeter, 0.0f);
}

// ---- hit-stop collision ----

TEST_F(CustomMoves, AHitStopCollisionRunsInFrontOfTheStateUntilTheHitStopEnds)
{
    Fighter& f = hero();
    CombatControl& control = f.ctl();
    CombatAttackData blow;
    // The collision lasts as long as this pointer is set; clearing it further down is what ends
    // the hit-stop for the fighter.
    combatGlobals().hitStopAttack = &blow;
    control.enterHitStopCollision();
    ASSERT_EQ(control.records.size(), 2u);
    // The new record goes in front and the state it interrupts stays behind it untouched. Nothing
    // has to be re-entered when the front record is removed.
    EXPECT_EQ(control.records[0].id, CS_HITSTOPCOL);
    EXPECT_EQ(control.records[1].id, CS_GROUND);
    EXPECT_EQ(control.getEffectiveState(), CS_GROUND) << "the state itself does not change";
    EXPECT_TRUE(control.hitStopMover.active);
    // Uses a mover of its own, so the first one stays free and its settings aren't overwritten.
    EXPECT_FALSE(control.mover.active);
    EXPECT_FLOAT_EQ(control.hitStopMover.radius, f.body->getRadius() * 1.5f);
    EXPECT_EQ(f.frame()->settings.gravityCoefficient, 0.0f) << "the mover holds the body";

    control.enterHitStopCollision();
    // A second record would need a second end, and a second start would find the gravity already
    // taken away.
    EXPECT_EQ(control.records.size(), 2u) << "a second one is ignored";
    const Vec3 at = f.body->getPosition();
    tick(f, 3);
    ASSERT_EQ(control.records.size(), 2u);
    EXPECT_EQ(control.records[0].id, CS_HITSTOPCOL);
    EXPECT_NEAR(f.body->getPosition().z, at.z, 0.05f) << "held in place";

    combatGlobals().hitStopAttack = nullptr;
    tick(f, 1);
    ASSERT_EQ(control.records.size(), 1u);
    EXPECT_EQ(control.records[0].id, CS_GROUND);
    EXPECT_FALSE(control.hitStopMover.active);
    EXPECT_EQ(f.frame()->settings.gravityCoefficient, 1.0f) << "given back its gravity";
}

TEST_F(CustomMoves, AHitStopCollisionStartedAgainAfterItsRecordWasLostKeepsTheGravity)
{
    Fighter& f = hero();
    CombatControl& control = f.ctl();
    CombatAttackData blow;
    combatGlobals().hitStopAttack = &blow;
    control.enterHitStopCollision();
    // Drops the record without running its end, so the gravity is still 0 when the second
    // collision starts. Taking that 0 as the value to give back would leave the fighter weightless
    // for good, hence the check for 1.0 below.
    control.records.clear(); // as a completed death leaves it
    control.setState(CS_GROUND, false);
    control.enterHitStopCollision();
    combatGlobals().hitStopAttack = nullptr;
    tick(f, 1);
    EXPECT_EQ(control.findStateRecord(CS_HITSTOPCOL), nullptr);
    EXPECT_EQ(f.frame()->settings.gravityCoefficient, 1.0f);
}

TEST_F(CustomMoves, NoHitStopCollisionWhileTheFirstMoverRuns)
{
    Fighter& f = hero();
    CombatAttackData blow;
    combatGlobals().hitStopAttack = &blow;
    // The hit-stop attack is set, so the active first mover is the only thing that can refuse the
    // collision; two movers must not steer one body.
    f.ctl().mover.start(f.body.get(), KM_COLLIDE);
    f.ctl().enterHitStopCollision();
    EXPECT_EQ(f.ctl().findStateRecord(CS_HITSTOPCOL), nullptr);
    EXPECT_FALSE(f.ctl().hitStopMover.active);
    // Started by hand and not by a state, so it has to be stopped by hand to release the body.
    f.ctl().mover.stop(f.body.get());
}

} // namespace
