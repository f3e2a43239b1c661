/*
 * Checks the yes/no answers a CombatControl gives about what its fighter may do next. The tests
 * write state, attack, phase, owner and button values straight into a fixture fighter and then
 * ask, so no animation or game loop has to run first. One table covers the broad picture by
 * packing ten answers into a string per row; the shorter tests after it change one input at a time
 * around a known answer. Button holds and the queue live in one shared object, which is why the
 * gate tests clear it on both sides. The backdash test builds a physics level, because there the
 * answer depends on nearby walls.
 */
#include "combat/CharacterCustomStates.h"
#include "combat/CharacterData.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatButtonState.h"
#include "combat/CombatControl.h"
#include "tests/combat/CombatTargetFixture.h"
#include "tests/physics/PhysicsTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using combattest::Fighter;

// The rows only store this function's address: a non-null pointer, different from
// customStateFloatAsleep, is what tells the control that a machine is installed.
bool guardMachine(const f32*, CombatControl*, CustomMove*)
{
    return false;
}

// All bits set marks a row that gets a null data pointer. A row with 0 here would still get
// character data, just with no attribute set.
constexpr u32 kNoData = ~0u;

// Rows fill this by position, so a field added or moved in the middle shifts the values after it
// in the whole table.
struct GateCase {
    const char* name;
    s32 state;
    // Ids pushed into control.records in this order; the free cancel rows use them for the state
    // that lies underneath.
    std::vector<s32> records;
    CustomStateFn function;
    u32 kind;
    u32 subState;
    bool attack;
    // Reaches the control only when attack is true, since the mask sits in the attack data the row
    // may leave out.
    u64 hitTypes;
    s32 phase;
    s32 hitFrames;
    u32 attributes; // kNoData: no character data
    // Written to attackLockout. The rows pin its tolerance: 0.0001 still lets an attack in, 0.001
    // does not.
    f32 actionDelay;
    bool bound;
    bool airborne;
    // isAttacking, canAcceptAttack(60), canAcceptAttack(21), canJump, canBackdash, canBurst,
    // canAttack, canMove, isInterruptible, canGuard
    const char* expected;
};

const auto bits = combattest::hitTypeBits;

// Packs the answers into one string, so a failing row prints all ten at once. Plain ground gives
// "FTTTFFTTTT": not attacking, accepts both requests, may jump, no backdash or burst, and yes to
// the last four.
std::string answers(const CombatControl& c)
{
    // The position of a call here is its position in the expected strings, so reordering the calls
    // means rewriting each row. canAcceptAttack is asked twice because the request matters: a
    // guard without a machine refuses 60 but accepts 21.
    const bool gates[] = {c.isAttacking(),     c.canAcceptAttack(60), c.canAcceptAttack(21), c.canJump(),
                          c.canBackdash(),     c.canBurst(),          c.canAttack(),         c.canMove(),
                          c.isInterruptible(), c.canGuard()};
    std::string text;
    for (bool g : gates)
        text += g ? 'T' : 'F';
    return text;
}

// The button state outlives a single test, so a hold or queued attack left behind would change
// canBurst in the next one; it is cleared before and after.
class CombatControlGates : public testing::Test {
protected:
    void SetUp() override { combatButtonState().reset(); }
    void TearDown() override { combatButtonState().reset(); }
};

TEST_F(CombatControlGates, AnswerByStateCustomMoveAttackAndCharacterData)
{
    // Read neighbouring rows as pairs. Binding the standing fighter turns "FTTTFFTTTT" into
    // "FFFTFFTTFT": both attack requests and the interruption are lost, while jumping, moving and
    // guarding stay. The two carry specials differ in a single hit type, 16 against 17, and that
    // moves the one late T from canMove to canAttack.
    const GateCase cases[] = {
        // Free cancel comes first: even a dead wrapped state passes all but isAttacking.
        {"free cancel over dead",
         CS_FREECANCEL,
         {CS_DEAD},
         nullptr,
         0,
         0,
         false,
         0,
         0,
         0,
         kNoData,
         0,
         false,
         false,
         "FTTTTTTTTT"},
        {"free cancel over an attack",
         CS_FREECANCEL,
         {CS_ATTACK},
         nullptr,
         0,
         0,
         true,
         0,
         2,
         0,
         kNoData,
         0,
         false,
         false,
         "FTTTTTTTTT"},
        {"ground", CS_GROUND, {}, nullptr, 0, 0, false, 0, 0, 0, kNoData, 0, false, false, "FTTTFFTTTT"},
        {"ground holding an attack",
         CS_GROUND,
         {},
         nullptr,
         0,
         0,
         true,
         0,
         1,
         0,
         kNoData,
         0,
         false,
         false,
         "FTTFFFTTTT"},
        {"ground, action delayed",
         CS_GROUND,
         {},
         nullptr,
         0,
         0,
         false,
         0,
         0,
         0,
         kNoData,
         0.001f,
         false,
         false,
         "FFFTFFTTTT"},
        {"ground, action delay at the limit",
         CS_GROUND,
         {},
         nullptr,
         0,
         0,
         false,
         0,
         0,
         0,
         kNoData,
         0.0001f,
         false,
         false,
         "FTTTFFTTTT"},
        {"ground, bound",
         CS_GROUND,
         {},
         nullptr,
         0,
         0,
         false,
         0,
         0,
         0,
         kNoData,
         0,
         true,
         false,
         "FFFTFFTTFT"},
        {"air", CS_AIR, {}, nullptr, 0, 0, false, 0, 0, 0, kNoData, 0, false, true, "FTTTFFTTFF"},
        {"landing", CS_LANDING, {}, nullptr, 0, 0, false, 0, 0, 0, kNoData, 0, false, false, "FTTFFFFFFF"},
        {"guard without a machine",
         CS_GUARD,
         {},
         nullptr,
         0,
         0,
         false,
         0,
         0,
         0,
         kNoData,
         0,
         false,
         false,
         "FFTFTFTFTT"},
        {"guard, walks, no backdash",
         CS_GUARD,
         {},
         nullptr,
         0,
         0,
         false,
         0,
         0,
         0,
         0x100,
         0,
         false,
         false,
         "FFTFFFTTTT"},
        {"guard with a machine in its stance",
         CS_GUARD,
         {},
         guardMachine,
         3,
         GS_NEUTRAL,
         false,
         0,
         0,
         0,
         0x104,
         0,
         false,
         false,
         "FTTFTFTTTT"},
        {"wind-up", CS_ATTACK, {}, nullptr, 0, 0, true, 0, 1, 0, kNoData, 0, false, false, "TTTFFFTFTT"},
        {"struck, burstable",
         CS_ATTACK,
         {},
         nullptr,
         0,
         0,
         true,
         bits({44}),
         2,
         1,
         kNoData,
         0,
         false,
         false,
         "TTTTFTFFFF"},
        {"recovering", CS_ATTACK, {}, nullptr, 0, 0, true, 0, 3, 0, kNoData, 0, false, false, "TTTTFFFFFF"},
        {"carry special that walks",
         CS_SPECIAL,
         {},
         nullptr,
         0,
         0,
         true,
         bits({4, 16}),
         2,
         0,
         kNoData,
         0,
         false,
         false,
         "TTTFFFFTFF"},
        {"carry special that may strike again",
         CS_SPECIAL,
         {},
         nullptr,
         0,
         0,
         true,
         bits({4, 17}),
         2,
         0,
         kNoData,
         0,
         false,
         false,
         "TTTFFFTFFF"},
        {"distance-limited special in its wind-up",
         CS_SPECIAL,
         {},
         nullptr,
         0,
         0,
         true,
         bits({42}),
         1,
         0,
         kNoData,
         0,
         false,
         false,
         "TTTFFFFFFF"},
        {"special moving from a stored place",
         CS_SPECIAL,
         {CS_MOVETRANS},
         nullptr,
         0,
         0,
         true,
         0,
         2,
         0,
         kNoData,
         0,
         false,
         false,
         "TTTFFFFTFF"},
        {"mana", CS_MANA, {}, nullptr, 0, 0, true, 0, 1, 0, kNoData, 0, false, false, "TTTFFFFFFF"},
        {"strong in its wind-up",
         CS_STRONG,
         {},
         nullptr,
         0,
         0,
         true,
         0,
         1,
         0,
         kNoData,
         0,
         false,
         false,
         "TTTFFFTFTT"},
        {"guard machine striking",
         CS_CUSTOMSTATE,
         {},
         guardMachine,
         3,
         GS_ATTACK,
         false,
         0,
         0,
         0,
         kNoData,
         0,
         false,
         false,
         "TTTFTFFFTT"},
        {"sidekick special",
         CS_CUSTOMSTATE,
         {},
         guardMachine,
         1,
         0,
         false,
         0,
         0,
         0,
         kNoData,
         0,
         false,
         false,
         "TFFFFFFFFF"},
        {"sleeping float",
         CS_CUSTOMSTATE,
         {},
         customStateFloatAsleep,
         4,
         0,
         false,
         0,
         0,
         0,
         kNoData,
         0,
         false,
         false,
         "FFFFFFTTFF"},
        {"down", CS_DOWN, {}, nullptr, 0, 0, false, 0, 0, 0, kNoData, 0, false, false, "FFFFFFFFFF"},
    };
    for (const GateCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fighter for each row keeps records and flags of one row out of the next.
        Fighter f;
        // The fighter is given bare pointers to attack and data, so both must stay alive until its
        // answers have been read.
        CombatAttackData attack;
        attack.hittype = c.hitTypes;
        CharacterData data;
        data.attributes = c.attributes;
        CombatControl& control = f.control;
        // The state is assigned directly instead of through setState, so the row's values are
        // exactly what the gates see, with no transition effects mixed in.
        control.state = c.state;
        for (s32 record : c.records)
            control.records.push_back({record});
        control.customMove.function = c.function;
        control.customMove.kind = c.kind;
        control.customMove.subState = c.subState;
        control.attackLockout = c.actionDelay;
        f.owner.view.bound = c.bound;
        f.owner.view.data = c.attributes == kNoData ? nullptr : &data;
        f.attacker.attack = c.attack ? &attack : nullptr;
        f.attacker.phase = c.phase;
        f.attacker.hitFrames = c.hitFrames;
        EXPECT_EQ(answers(control), c.expected);
    }
}

// Starts from an attack that may burst and takes that permission away in three ways: the attack
// button held after the strike, this attack being queued, and the mana button held after a strong
// move's contact.
TEST_F(CombatControlGates, BurstIsRefusedWhileItsButtonIsHeldPastTheStrikeOrWhileQueued)
{
    Fighter f;
    CombatAttackData attack;
    attack.hittype = bits({44});
    f.control.state = CS_ATTACK;
    f.attacker.attack = &attack;
    f.attacker.phase = 3;
    EXPECT_TRUE(f.control.canBurst());
    combatButtonState().attack.heldTime = 0.1f;
    EXPECT_FALSE(f.control.canBurst()) << "attack held in recovery";
    // The button is still held; only the phase goes back, which shows that the hold counts against
    // a burst after the strike and not before it.
    f.attacker.phase = 1;
    EXPECT_TRUE(f.control.canBurst()) << "attack held before the strike";
    // The queue entry is keyed by the address of the attack data, so it has to be the same object
    // the attacker points to.
    combatButtonState().queue(std::uintptr_t(&attack), 6);
    EXPECT_FALSE(f.control.canBurst()) << "this attack is queued";

    // Clears both the queue and the attack button's hold, leaving the mana hold as the button
    // cause for the last refusal.
    combatButtonState().reset();
    f.control.state = CS_STRONG;
    // The phase is still 1 from above, so contact is what counts this strong move as having
    // struck.
    f.attacker.hitFrames = 1;
    combatButtonState().mana.heldTime = 0.1f;
    EXPECT_FALSE(f.control.canBurst()) << "mana held after a strong move struck";
}

// With a jump entry, modes 1 and 3 may jump at once, while mode 2 waits until groundTime reaches
// 1.5, the limit included. Mode 0 is also refused at 0.2.
TEST_F(CombatControlGates, AJumpEntryOfAnotherModeWaitsItsTimeAndStatus59Blocks)
{
    Fighter f;
    f.control.state = CS_GROUND;
    f.owner.view.hasJumpEntry = true;
    const struct {
        s32 mode;
        f32 timer;
        bool expected;
    } cases[] = {{1, 0.0f, true}, {3, 0.0f, true}, {2, 1.49f, false}, {2, 1.5f, true}, {0, 0.2f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        f.owner.view.jumpMode = c.mode;
        f.control.groundTime = c.timer;
        EXPECT_EQ(f.control.canJump(), c.expected);
    }
    // The last row left mode 0 at 0.2, which refuses by itself. Without the entry that reason is
    // gone and the status is what blocks.
    f.owner.view.hasJumpEntry = false;
    f.owner.view.noJumpStatus = 1;
    EXPECT_FALSE(f.control.canJump());
}

TEST_F(CombatControlGates, JugglableFightersAreNotInterruptibleButMayStillGuard)
{
    Fighter f;
    f.control.state = CS_GROUND;
    f.owner.view.juggle = true;
    EXPECT_TRUE(f.control.isJugglable()) << "a juggled fighter that may move";
    EXPECT_FALSE(f.control.isInterruptible());
    EXPECT_TRUE(f.control.canGuard());
    f.owner.view.juggle = false;
    // Either the owner's juggle flag or the control's own float flag is enough; the landing flag
    // set next overrides the float flag.
    f.control.floatFlag = 1;
    EXPECT_TRUE(f.control.isJugglable());
    f.control.landingFlag = 1;
    EXPECT_FALSE(f.control.isJugglable());
    // A juggled fighter could guard above, so juggling is not what refuses here: shrinking is.
    f.owner.view.shrinking = true;
    EXPECT_FALSE(f.control.canGuard());
}

} // namespace

namespace {

struct Wall {
    const char* name;
    f32 y, z, halfHeight; // a wall across X at y, centred at height z
    bool room;
};

// The fighter's centre is at height 1.0 and its back is toward negative y. The wall behind spans
// heights 0.5 to 1.5; the higher one spans 1.55 to 2.45, so it is missed by a check made at the
// centre alone. A wall 0.8 behind blocks and one 1.2 behind does not. The "none" row sinks its
// wall to -50, so all rows build the level the same way.
TEST(CombatControlBackdash, NeedsRoomBehindAndHalfWayUp)
{
    const Wall walls[] = {
        {"none", 0.0f, -50.0f, 0.1f, true},
        {"in front", 0.8f, 1.0f, 1.0f, true},
        {"behind", -0.8f, 1.0f, 0.5f, false},
        {"behind and above", -0.75f, 2.0f, 0.45f, false},
        {"behind, beyond reach", -1.2f, 1.0f, 0.5f, true},
    };
    for (const Wall& w : walls) {
        SCOPED_TRACE(w.name);
        // The lambda captures nothing and reads the row through this static. The initializer runs
        // once, so the assignment below must come before each level is built.
        static const Wall* current = nullptr;
        current = &w;
        PhysicsLevel level(PhysicsLevel::floorWith([](resbuild::PhysicsPackfile& recipe) {
            recipe.addBody("wall", recipe.addBox(3.0f, 0.1f, current->halfHeight), phys::MOTION_FIXED, 0.0f,
                           current->y, current->z, 0.0f);
        }));
        // Declared after the level, so the fighter is destroyed before the physics world it stands
        // in.
        Fighter f({0.0f, 0.0f, 1.0f});
        // Guard state is needed: in the table above, standing on the ground refuses a backdash
        // even with free space.
        f.control.state = CS_GUARD;
        EXPECT_EQ(f.control.canBackdash(), w.room);
    }
}

} // namespace
