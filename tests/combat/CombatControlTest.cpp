/*
 * Checks how a CombatControl moves between its states and what each change does to its record
 * list, its owner and its custom move. Tests on the state logic alone build a bare control or the
 * Owned fixture, which has no body. Those derived from ControlWorld step a fighter with a body
 * through simulated frames. A typical test requests a state, may call tick with a frame time, then
 * reads the stored state, the record ids in order and the counters on the owner or target. Custom
 * move calls, jump magnet calls and tuning values live in globals, so a test that uses them must
 * reset or restore them.
 */
#include "combat/CombatControl.h"

#include "combat/AttackerObject.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatGlobals.h"
#include "combat/CombatHitList.h"
#include "combat/CombatHost.h"
#include "combat/CombatTarget.h"
#include "combat/CombatWorld.h"
#include "tests/combat/CombatFighters.h"
#include "tests/combat/CombatTargetFixture.h"
#include "tests/combat/ControlFixture.h"
#include "tests/combat/TestCombatOwner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using controltest::ControlWorld;

// Keeps the order of the record list, so a comparison with an expected vector checks the order of
// the records as well as which ones are there.
std::vector<s32> recordIds(const CombatControl& control)
{
    std::vector<s32> ids;
    for (const CombatStateRecord& record : control.records)
        ids.push_back(record.id);
    return ids;
}

// A combat target whose death calls are counted.
class CountingTarget final : public CombatTarget {
public:
    bool isTargetable() override { return true; }
    bool isCatchable() override { return false; }
    // Ignores the hit record and only counts, so a test can tell a single death call from a
    // repeated one.
    void onDeath(HitRecord*) override { ++deaths; }
    int deaths = 0;
};

// A control with an owner that has an attacker part and a combat target, and no body.
struct Owned {
    // The owner starts alive with 10 hit points and without a current attack. Attack states need
    // arm() first; without it they fall back to an idle state.
    Owned()
    {
        target.hitPoints = 10;
        owner.attackerPart = &attacker;
        owner.target = &target;
        control.owner = &owner;
    }
    // Takes the owner away before the members are destroyed. The control is declared last and so
    // goes first, and its destructor then runs without an owner to act on.
    ~Owned() { control.owner = nullptr; }
    void arm() { attacker.attack = &attack; } // the owner has a current attack
    // Zero hit points are what makes the owner count as dead. No death call comes from this alone;
    // it takes a state change or a tick of the control.
    void kill() { target.hitPoints = 0; }

    CombatAttackData attack;
    AttackerObject attacker;
    CountingTarget target;
    combattest::TestOwner owner;
    CombatControl control;
};

// ---- the state table ----

TEST(CombatControl, ANewControlStandsInItsGroundRecord)
{
    CombatControl control;
    EXPECT_EQ(control.state, CS_GROUND);
    // The ground record is there from construction, before any setState call, so a new control can
    // be ticked at once.
    EXPECT_EQ(recordIds(control), std::vector<s32>{CS_GROUND});
    EXPECT_EQ(control.idleMode, 1u);
    EXPECT_EQ(control.airDirection.y, 1.0f);
    EXPECT_TRUE(control.active);
    EXPECT_TRUE(control.followTurnSpeed);
    EXPECT_EQ(control.customStateFn, nullptr);
    const std::vector<CombatHitList*>& lists = allHitLists();
    CombatHitList* own = control.hitList.get();
    EXPECT_NE(std::find(lists.begin(), lists.end(), own), lists.end()) << "registered";
}

TEST(CombatControl, HitListsLeaveTheRegistryWithTheirControl)
{
    // Remembers the list's address past the end of its control. Afterwards it is only compared
    // with the registry's entries, never dereferenced.
    CombatHitList* own = nullptr;
    {
        CombatControl control;
        own = control.hitList.get();
    }
    const std::vector<CombatHitList*>& lists = allHitLists();
    EXPECT_EQ(std::find(lists.begin(), lists.end(), own), lists.end());
}

// A struck target that goes away leaves every hit list, so that no list keeps its address.
TEST(CombatControl, ATargetThatGoesAwayLeavesEveryHitList)
{
    struct Plain final : CombatTarget {
        bool isTargetable() override { return true; }
        bool isCatchable() override { return false; }
    };
    CombatHitList first, second;
    // Declared after both lists, so it is destroyed while they still exist and can leave them in
    // turn.
    Plain kept;
    {
        Plain gone;
        ASSERT_TRUE(first.add(&gone));
        ASSERT_TRUE(first.add(&kept));
        ASSERT_TRUE(second.add(&gone));
    }
    // Both lists held the destroyed target: the first keeps its other entry, the second ends up
    // empty. Removal therefore has to reach every list the target was added to, not just one.
    EXPECT_EQ(first.targets, std::vector<CombatTarget*>{&kept});
    EXPECT_TRUE(second.targets.empty());
}

TEST(CombatControl, EachStatePushesItsRecordsAndStoresItsBaseState)
{
    // Each row gives the requested state, the base state that is stored and the records pushed.
    // CS_AIRATTACK, for example, stores CS_AIR and pushes the air record followed by the attack
    // record, so the request itself can be read back only from the records. CS_FLOAT and CS_JUGGLE
    // end with the same state and records.
    const struct {
        s32 state;
        s32 stored;
        std::vector<s32> records;
    } cases[] = {
        {CS_GROUND, CS_GROUND, {CS_GROUND}},
        {CS_JUMP, CS_AIR, {CS_AIR, CS_JUMP}},
        {CS_BACKDASH, CS_AIR, {CS_BACKDASH}},
        {CS_ATTACK, CS_ATTACK, {CS_ATTACK}},
        {CS_AIRATTACK, CS_AIR, {CS_AIR, CS_ATTACK}},
        {CS_AIRSTRONG, CS_AIR, {CS_AIR, CS_STRONG}},
        {CS_AIRSPECIAL, CS_AIR, {CS_AIR, CS_SPECIAL}},
        {CS_AIRMANA, CS_AIR, {CS_AIR, CS_MANA}},
        {CS_GUARDBREAK, CS_GUARDBREAK, {CS_GUARDBREAK}},
        {CS_FLOAT, CS_AIRHIT, {CS_AIRHIT, CS_FLOAT}},
        {CS_JUGGLE, CS_AIRHIT, {CS_AIRHIT, CS_FLOAT}},
        {CS_CUSTOMSTATE, CS_CUSTOMSTATE, {CS_CUSTOMSTATE}},
        {CS_CHARMED, CS_CHARMED, {}},
        {CS_HITSTOPCOL, CS_HITSTOPCOL, {}},
        {CS_NONE, CS_NONE, {}},
        {9, 9, {}},   // a gap: stored, no records
        {40, 40, {}}, // past the table
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        Owned o;
        // The rows with attack, strong, special and mana records need a current attack; otherwise
        // the control would fall back to idle and the row would fail.
        o.arm();
        o.control.setState(c.state, false, 0);
        EXPECT_EQ(o.control.state, c.stored);
        EXPECT_EQ(recordIds(o.control), c.records);
        // For these states the effective state is simply the stored one. Free cancel, which has a
        // test of its own, is where the two differ.
        EXPECT_EQ(o.control.getEffectiveState(), c.stored);
        EXPECT_TRUE(o.control.stateChanged);
    }
}

// Free cancel pushes no record of its own and keeps those of the state it left, which is how the
// effective state still reads CS_ATTACK. The previous state is also saved as an effective state:
// once the records are cleared, leaving free cancel stores CS_NONE instead of CS_FREECANCEL.
TEST(CombatControl, FreeCancelWrapsTheStateItLeaves)
{
    Owned o;
    o.arm();
    o.control.setState(CS_ATTACK, false, 0);
    o.control.setState(CS_FREECANCEL, false, 0);
    EXPECT_EQ(o.control.state, CS_FREECANCEL);
    EXPECT_EQ(recordIds(o.control), std::vector<s32>{CS_ATTACK});
    EXPECT_EQ(o.control.getEffectiveState(), CS_ATTACK);
    EXPECT_TRUE(o.control.isFreeCancel());
    EXPECT_EQ(o.control.previousState, CS_ATTACK);
    o.control.records.clear();
    EXPECT_EQ(o.control.getEffectiveState(), CS_NONE);
    o.control.setState(CS_GROUND, false, 0);
    EXPECT_EQ(o.control.previousState, CS_NONE) << "free cancel without records";
}

// The fallback depends on where the character is. From the ground, CS_ATTACK gives CS_GROUND; from
// the air, CS_AIRMANA leaves CS_AIR with the air record alone and no mana record.
TEST(CombatControl, AnAttackStateWithoutAnAttackFallsBackToIdle)
{
    Owned o;
    o.control.setState(CS_ATTACK, false, 0);
    EXPECT_EQ(o.control.state, CS_GROUND);
    o.control.setState(CS_AIR, false, 0);
    o.control.setState(CS_AIRMANA, false, 0);
    EXPECT_EQ(o.control.state, CS_AIR) << "its first record is the air record";
    EXPECT_EQ(recordIds(o.control), std::vector<s32>{CS_AIR});
}

// The second argument of setState decides whether the enter action runs. The previous state shows
// it: after CS_GROUND it reads CS_GROUND if the state was entered once, and the state's own id if
// the enter action entered it a second time. The record still appears once, so the repeat does not
// stack records.
TEST(CombatControl, EnterActionsOfTheTableRunOnlyWithTheFlag)
{
    // CS_SPAWN and CS_CUSTOMSTATE set themselves again without it: the first change leaves the
    // previous state, the second the state's own.
    for (const s32 s : {s32(CS_SPAWN), s32(CS_CUSTOMSTATE)}) {
        SCOPED_TRACE(s);
        Owned o;
        o.control.setState(s, false, 0);
        EXPECT_EQ(o.control.previousState, CS_GROUND);
        o.control.setState(CS_GROUND, false, 0);
        o.control.setState(s, true, 0);
        EXPECT_EQ(o.control.previousState, s);
        EXPECT_EQ(recordIds(o.control), std::vector<s32>{s});
    }
}

TEST(CombatControl, CharmedAndHitStopRecordsOutliveEveryChangeAndComeLast)
{
    Owned o;
    // Added in the reverse of the expected order, so the test also proves that a state change
    // sorts them: charmed first, hit stop last.
    o.control.records.emplace_back(CS_HITSTOPCOL);
    o.control.records.emplace_back(CS_CHARMED);
    // State 9 pushes no records, so the two kept ones stand alone there. CS_FLOAT pushes two,
    // which must come before them.
    const s32 changes[] = {CS_JUMP, CS_GROUND, 9, CS_AIRHIT, CS_FLOAT};
    for (const s32 s : changes) {
        o.control.setState(s, false, 0);
        std::vector<s32> ids = recordIds(o.control);
        // Stops the test before the index ids.size() - 2 can wrap around on a shorter list.
        ASSERT_GE(ids.size(), 2u);
        EXPECT_EQ(ids[ids.size() - 2], CS_CHARMED) << s;
        EXPECT_EQ(ids.back(), CS_HITSTOPCOL) << s;
    }
    EXPECT_EQ(recordIds(o.control), (std::vector<s32>{CS_AIRHIT, CS_FLOAT, CS_CHARMED, CS_HITSTOPCOL}));
}

// ---- delayed requests ----

TEST(CombatControl, ADelayedRequestActsOnTheThirdTickAndASecondReplacesIt)
{
    Owned o;
    const f32 dt = 1.0f / 60.0f;
    // Cleared by hand so that a true value later could only come from the delayed request, which
    // must not raise it while it waits.
    o.control.stateChanged = false;
    // With the enter flag set, a delay of 3 stores the request and leaves the state alone. Ticks
    // one and two count down, and the third carries it out and clears the pending fields.
    o.control.setState(CS_SPAWN, true, 3);
    EXPECT_EQ(o.control.state, CS_GROUND) << "only recorded";
    EXPECT_FALSE(o.control.stateChanged);
    o.control.tick(&dt);
    o.control.tick(&dt);
    EXPECT_EQ(o.control.state, CS_GROUND);
    o.control.tick(&dt);
    EXPECT_EQ(o.control.state, CS_SPAWN);
    EXPECT_EQ(o.control.previousState, CS_SPAWN) << "with its enter action";
    EXPECT_EQ(o.control.pendingState, 0);
    EXPECT_EQ(o.control.pendingDelay, 0u);

    o.control.setState(CS_GROUND, false, 0);
    o.control.setState(CS_SPAWN, true, 3);
    o.control.tick(&dt);
    // One tick has passed, so the first request would be due two ticks from now. The new one takes
    // its place and starts its own count of 3: after two more ticks the state is still CS_GROUND,
    // and the third brings CS_CUSTOMSTATE.
    o.control.setState(CS_CUSTOMSTATE, true, 3);
    o.control.tick(&dt);
    o.control.tick(&dt);
    EXPECT_EQ(o.control.state, CS_GROUND) << "the first request is gone";
    o.control.tick(&dt);
    EXPECT_EQ(o.control.state, CS_CUSTOMSTATE);
}

TEST(CombatControl, ADelayWithoutTheEnterFlagChangesAtOnce)
{
    Owned o;
    // The delay is honoured only together with the enter flag. Without the flag the 3 is ignored
    // and nothing is left pending.
    o.control.setState(CS_SPAWN, false, 3);
    EXPECT_EQ(o.control.state, CS_SPAWN);
    EXPECT_EQ(o.control.previousState, CS_GROUND) << "no enter action";
    EXPECT_EQ(o.control.pendingState, 0);
}

// ---- the computer's dizziness and the owner's death ----

TEST(CombatControl, ADizzyComputerCharacterIsSentDizzyInstead)
{
    // The redirect needs a full dizzy meter, an owner that is not the player and a request that
    // can be redirected, as CS_GROUND can and CS_DOWN cannot. The time comes from the tuning
    // value, 5.0 here, unless the owner has its custom switch on; then it is property45, 2.5 here,
    // and without that property no time is set at all.
    const struct {
        const char* name;
        bool player;
        s32 request;
        bool customDizzy;
        bool property;
        s32 expected;
        f32 dizzyTime; // as set on the owner; -1 untouched
    } cases[] = {
        {"ground", false, CS_GROUND, false, false, CS_DIZZY, 5.0f},
        {"backdash", false, CS_BACKDASH, false, false, CS_DIZZY, 5.0f},
        {"attack", false, CS_ATTACK, false, false, CS_DIZZY, 5.0f},
        {"own dizzy time", false, CS_GROUND, true, true, CS_DIZZY, 2.5f},
        {"custom switch without the property", false, CS_GROUND, true, false, CS_DIZZY, -1.0f},
        {"the player", true, CS_GROUND, false, false, CS_GROUND, -1.0f},
        {"down is no redirect", false, CS_DOWN, false, false, CS_DOWN, -1.0f},
    };
    // The tuning is shared by the whole program, so the value is saved here and put back after the
    // loop to keep 5.0 out of other tests.
    const f32 saved = combatGlobals().tuning.baseDizzyTime;
    combatGlobals().tuning.baseDizzyTime = 5.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Owned o;
        o.arm();
        o.target.dizzyMeter = 1.0f;
        o.owner.player = c.player;
        o.owner.customDizzy = c.customDizzy;
        o.owner.hasProperty45 = c.property;
        o.owner.property45 = 2.5f;
        // The charmed record is there to show that the redirect keeps such records just as a plain
        // state change does.
        o.control.records.emplace_back(CS_CHARMED);
        o.control.setState(c.request, false, 0);
        EXPECT_EQ(o.control.state, c.expected);
        EXPECT_EQ(o.owner.dizzyTime, c.dizzyTime);
        EXPECT_EQ(o.control.records.back().id, CS_CHARMED) << "kept through the redirect";
    }
    combatGlobals().tuning.baseDizzyTime = saved;
}

// The death call needs a dead owner and a request equal to deathState. It also empties the record
// list, including the charmed record that survives ordinary changes. The later two requests match
// deathState as well, yet the count stays at 1.
TEST(CombatControl, ADeadOwnerReachingItsDeathStateGetsItsDeathCallAndNoRecords)
{
    Owned o;
    o.kill();
    o.control.records.emplace_back(CS_CHARMED);
    o.control.deathState = CS_DOWN;
    o.control.setState(CS_DOWN, false, 0);
    EXPECT_EQ(o.target.deaths, 1);
    EXPECT_TRUE(o.control.records.empty()) << "the kept records go too";
    EXPECT_EQ(o.control.state, CS_DOWN);

    o.control.deathState = CS_DEAD;
    o.control.setState(CS_DEAD, false, 0);
    EXPECT_EQ(o.target.deaths, 1) << "CS_DEAD itself does not complete a death";
    o.control.deathState = 0;
    o.control.setState(CS_NONE, false, 0);
    EXPECT_EQ(o.target.deaths, 1) << "0 names no death state";
}

// A delay of 2 stays at 2 while the owner lives. After kill() the first tick makes no call, the
// second makes the death call, and a third adds nothing.
TEST(CombatControl, TheDeathDelayCountsTicksOnlyWhileTheOwnerIsDead)
{
    Owned o;
    const f32 dt = 1.0f / 60.0f;
    o.control.deathDelay = 2;
    o.control.tick(&dt);
    EXPECT_EQ(o.control.deathDelay, 2) << "alive";
    o.kill();
    o.control.tick(&dt);
    EXPECT_EQ(o.target.deaths, 0);
    o.control.tick(&dt);
    EXPECT_EQ(o.target.deaths, 1);
    o.control.tick(&dt);
    EXPECT_EQ(o.target.deaths, 1) << "once";
}

// ---- custom moves ----

struct CustomCalls {
    int calls = 0;
    f32 lastDt = -1.0f;
    bool interrupted = false;
    bool finish = false;
};
// The custom state function is a plain function without a context argument of its own, so it
// reports through this global. Tests assign {} to it first, or they would read counts left by an
// earlier one.
CustomCalls customCalls;

// Returning true tells the control that the move is finished. The interrupted flag is copied on
// each call, so the value a test reads belongs to the latest call.
bool recordingCustomState(const f32* dt, CombatControl*, CustomMove* move)
{
    ++customCalls.calls;
    customCalls.lastDt = *dt;
    customCalls.interrupted = move->interrupted != 0;
    return customCalls.finish;
}

// Hit, down, sleep and dead cut a move short: the function is called once more with frame time 0
// and the interrupted flag set, then it and the move data are cleared before the new state stands.
// For guard, ground, attack and free cancel the function stays installed and is not called.
TEST(CombatControl, AnInterruptedCustomMoveGetsOneLastCallAtFrameTimeZero)
{
    const struct {
        s32 request;
        bool interrupts;
    } cases[] = {{CS_HIT, true},    {CS_DOWN, true},    {CS_SLEEP, true},   {CS_DEAD, true},
                 {CS_GUARD, false}, {CS_GROUND, false}, {CS_ATTACK, false}, {CS_FREECANCEL, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        customCalls = {};
        Owned o;
        o.arm();
        o.control.startCustomState(recordingCustomState);
        // Any non-zero value will do; it shows whether the whole move data is cleared and not just
        // the function pointer.
        o.control.customMove.kind = 3;
        ASSERT_EQ(o.control.state, CS_CUSTOMSTATE);
        o.control.setState(c.request, false, 0);
        EXPECT_EQ(customCalls.calls, c.interrupts ? 1 : 0);
        if (c.interrupts) {
            EXPECT_EQ(customCalls.lastDt, 0.0f);
            EXPECT_TRUE(customCalls.interrupted);
            EXPECT_EQ(o.control.customStateFn, nullptr);
            EXPECT_EQ(o.control.customMove.kind, 0u) << "cleared whole";
            EXPECT_EQ(o.control.state, c.request);
        } else {
            EXPECT_EQ(o.control.customStateFn, recordingCustomState);
        }
    }
}

TEST(CombatControl, ARunningCustomMoveReplacesTheRecordsUntilItFinishes)
{
    customCalls = {};
    Owned o;
    const f32 dt = 0.02f;
    o.control.startCustomState(recordingCustomState);
    o.control.tick(&dt);
    o.control.tick(&dt);
    EXPECT_EQ(customCalls.calls, 2);
    EXPECT_EQ(customCalls.lastDt, 0.02f);
    EXPECT_FALSE(customCalls.interrupted);
    // The next call returns true, so that tick drops the function and leaves the custom state. The
    // tick after it makes no further call and the count stays at 3.
    customCalls.finish = true;
    o.control.tick(&dt);
    EXPECT_EQ(o.control.customStateFn, nullptr);
    EXPECT_EQ(o.control.state, CS_AIR) << "ended from the custom state: the air without support";
    o.control.tick(&dt);
    EXPECT_EQ(customCalls.calls, 3);
}

// Returning to neutral counts as an interruption, so the function gets its last call before it is
// removed. The control then chooses ground or air by whether the body is supported; with no body
// here, the result is CS_AIR.
TEST(CombatControl, ReturnToNeutralGivesTheCustomMoveItsLastCall)
{
    customCalls = {};
    Owned o;
    o.arm();
    o.control.startCustomState(recordingCustomState);
    o.control.returnToNeutral();
    EXPECT_EQ(customCalls.calls, 1);
    EXPECT_TRUE(customCalls.interrupted);
    EXPECT_EQ(o.control.customStateFn, nullptr);
    EXPECT_EQ(o.attacker.attack, nullptr) << "the owner's attack is dropped";
    EXPECT_EQ(o.control.state, CS_AIR) << "no body: not supported";
    o.control.setState(CS_GROUND, false, 0);
    customCalls = {};
    o.control.startCustomState(recordingCustomState);
    // Written directly instead of through setState, so the move stays installed while the control
    // already reads as grounded. returnToNeutral must then leave at once without touching the
    // move.
    o.control.state = CS_GROUND;
    o.control.returnToNeutral();
    EXPECT_EQ(customCalls.calls, 0) << "already on the ground: nothing";
}

// ---- tick ----

// Handlers of a test control: each logs its call; the second changes the state.
class ScriptedControl final : public CombatControl {
public:
    // Marks its own record for removal and does not erase it. The list is being walked at this
    // moment, so the erasing is left to tick.
    void first(const f32*, CombatStateRecord* self)
    {
        log += 'a';
        self->remove = removeFirst;
    }
    // State 9 has no records, so this change replaces the list while tick is still walking it.
    // Tick has to notice and stop, or it would go on with records that are gone.
    void second(const f32*, CombatStateRecord*)
    {
        log += 'b';
        if (changeState)
            setState(9, false, 0);
    }
    void third(const f32*, CombatStateRecord*) { log += 'c'; }

    // Converts a member function of this class to the base class handler type that a record
    // stores. This is valid because the records are run on an object that really is a
    // ScriptedControl.
    template <void (ScriptedControl::*fn)(const f32*, CombatStateRecord*)> static CombatStateHandler handler()
    {
        return static_cast<CombatStateHandler>(fn);
    }

    std::string log;
    bool removeFirst = false;
    bool changeState = false;
};

TEST(CombatControl, TickStopsItsRecordsAtAStateChangeAndErasesRemovedOnes)
{
    // A record marked for removal does not stop the ones after it: the log is still "abc" and only
    // record 20 disappears. A state change does stop them: the log ends at "ab", and the list is
    // the new state's empty one whether or not a removal was marked.
    const struct {
        bool removeFirst;
        bool changeState;
        const char* log;
        std::vector<s32> after;
    } cases[] = {
        {false, false, "abc", {20, 21, 22}},
        {true, false, "abc", {21, 22}},
        {false, true, "ab", {}},
        {true, true, "ab", {}},
    };
    for (const auto& c : cases) {
        ScriptedControl control;
        control.removeFirst = c.removeFirst;
        control.changeState = c.changeState;
        control.records = {{20, ScriptedControl::handler<&ScriptedControl::first>()},
                           {21, ScriptedControl::handler<&ScriptedControl::second>()},
                           {22, ScriptedControl::handler<&ScriptedControl::third>()}};
        const f32 dt = 1.0f / 60.0f;
        control.tick(&dt);
        EXPECT_EQ(control.log, c.log);
        EXPECT_EQ(recordIds(control), c.after);
    }
}

// Freezing holds the delayed request, the attack lockout, the custom move and the stateChanged
// flag exactly as they were. The first tick after it ends goes on from there: the delay of 1 runs
// out and brings CS_SPAWN, and the lockout falls from 0.5 to 0.4.
TEST(CombatControl, WhileFrozenTickDoesNothing)
{
    customCalls = {};
    Owned o;
    const f32 dt = 0.1f;
    o.control.frozen = 1;
    o.control.setState(CS_SPAWN, true, 1);
    o.control.attackLockout = 0.5f;
    o.control.startCustomState(recordingCustomState);
    o.control.stateChanged = true;
    o.control.tick(&dt);
    EXPECT_EQ(o.control.pendingDelay, 1u);
    EXPECT_EQ(o.control.attackLockout, 0.5f);
    EXPECT_EQ(customCalls.calls, 0);
    EXPECT_TRUE(o.control.stateChanged);
    o.control.frozen = 0;
    o.control.tick(&dt);
    EXPECT_EQ(o.control.state, CS_SPAWN);
    EXPECT_EQ(o.control.attackLockout, 0.4f);
}

// The lockout loses the frame time on each tick and stops at zero: 0.3 becomes 0.05, then 0. Air
// time grows only while the effective state is an air state, so the last three ticks of 0.25 make
// 0.75.
TEST(CombatControl, TickCountsAirTimeAndTheAttackLockoutDown)
{
    // States without records, so that only tick's own steps run.
    CombatControl control;
    const f32 dt = 0.25f;
    control.setState(9, false, 0);
    control.attackLockout = 0.3f;
    control.tick(&dt);
    EXPECT_FLOAT_EQ(control.attackLockout, 0.05f);
    EXPECT_EQ(control.airTime, 0.0f) << "not in the air";
    control.tick(&dt);
    EXPECT_EQ(control.attackLockout, 0.0f) << "not below 0";
    // Set directly, so no records are pushed and no exit or enter work mixes with the counting.
    control.state = CS_AIR;
    control.tick(&dt);
    control.state = CS_AIRHIT;
    control.tick(&dt);
    // Free cancel is no air state by itself. The air hit record put beneath it makes the effective
    // state CS_AIRHIT, and so this tick counts too.
    control.state = CS_FREECANCEL;
    control.records = {{CS_AIRHIT}};
    control.tick(&dt);
    EXPECT_FLOAT_EQ(control.airTime, 0.75f) << "the effective state counts";
}

// ---- exits ----

TEST(CombatControl, ExitsTidyWhatTheirStateLeftBehind)
{
    Owned o;
    o.owner.dash = true;
    o.control.setState(CS_BACKDASH, false, 0);
    o.control.setState(CS_GROUND, false, 0);
    EXPECT_FALSE(o.owner.dash) << "the backdash's dash flag";

    o.owner.dash = true;
    o.control.setState(CS_CUSTOMANIM, false, 0);
    o.control.setState(CS_GROUND, false, 0);
    EXPECT_FALSE(o.owner.dash) << "the custom animation's";

    o.target.stored.hitId = 7;
    o.control.setState(CS_DIZZY, false, 0);
    // Dizzy followed by dizzy is an exit and an entry of the same state, and the stored hit must
    // survive it. Moving on to CS_DOWN is what clears it.
    o.control.setState(CS_DIZZY, false, 0);
    EXPECT_EQ(o.target.stored.hitId, 7u) << "dizzy again keeps the second hit record";
    o.control.setState(CS_DOWN, false, 0);
    EXPECT_EQ(o.target.stored.hitId, 0u);

    o.target.stored.hitId = 8;
    o.control.setState(CS_DEAD, false, 0);
    // Earlier changes in this test may already have raised the counter, so the exit from CS_DEAD
    // is measured as a difference from here.
    const int resets = o.owner.attackFlagResets;
    o.control.setState(CS_DOWN, false, 0);
    EXPECT_EQ(o.target.stored.hitId, 0u) << "dead exits as dizzy does";
    EXPECT_EQ(o.owner.attackFlagResets, resets + 1);
    EXPECT_EQ(o.owner.hitStopFlagResets, 1);
}

// Leaving an attack state drops the owner's current attack unless the next state can still use it.
// Strong and the custom state keep it; ground clears it and resets the owner's attack flags.
TEST(CombatControl, LeavingAnAttackEndsTheOwnersAttackUnlessAnotherAttackFollows)
{
    Owned o;
    o.arm();
    o.control.setState(CS_ATTACK, false, 0);
    o.control.setState(CS_STRONG, false, 0);
    EXPECT_EQ(o.attacker.attack, &o.attack) << "into another attack state";
    o.control.setState(CS_CUSTOMSTATE, false, 0);
    EXPECT_EQ(o.attacker.attack, &o.attack) << "into the custom state";
    o.control.setState(CS_STRONG, false, 0);
    o.control.setState(CS_GROUND, false, 0);
    EXPECT_EQ(o.attacker.attack, nullptr);
    EXPECT_GE(o.owner.attackFlagResets, 1);
}

// The owner still has its attack when the landing is requested from the air. With no chain step to
// go to, the request is stored as CS_LANDING and is not turned into another attack.
TEST(CombatControl, LandingWithoutAChainStepToCancelInto)
{
    Owned o;
    o.arm();
    o.attack.hittype = combattest::hitTypeBits({26, 11});
    o.control.setState(CS_AIRSTRONG, false, 0);
    o.control.setState(CS_LANDING, false, 0);
    EXPECT_EQ(o.control.state, CS_LANDING) << "the chain is at its end";
}

// The jump magnets as the world answers them: one is current; picks and clears are counted.
struct MagnetCounts {
    int picks = 0;
    int clears = 0;
};
// Kept at namespace scope so that the hook lambdas can count without capturing anything.
MagnetCounts magnets;

class JumpMagnets {
public:
    // Copies the current hooks before replacing any of them, so the destructor can put the whole
    // set back. The counts restart with each object, which gives every pass of a loop a count from
    // zero.
    JumpMagnets() : saved(combatWorld::hooks())
    {
        magnets = {};
        combatWorld::Hooks& h = combatWorld::hooks();
        h.jumpMagnetHasCurrent = [] { return true; };
        h.jumpMagnetSelectForJump = [](fw::GameObjectBase*) { ++magnets.picks; };
        h.jumpMagnetClearCurrent = [] { ++magnets.clears; };
    }
    ~JumpMagnets() { combatWorld::hooks() = saved; }

private:
    combatWorld::Hooks saved;
};

TEST(CombatControl, ThePlayersJumpPicksAMagnetAndItsEndBrakesAndClearsIt)
{
    for (const bool player : {true, false}) {
        SCOPED_TRACE(player);
        // Declared before the owner and control, so it is destroyed after them and the test hooks
        // are still in place when the control goes.
        JumpMagnets installed;
        Owned o;
        o.owner.player = player;
        o.control.setState(CS_JUMP, false, 0);
        EXPECT_EQ(magnets.picks, player ? 1 : 0);
        o.control.speed = 1.0f;
        // The jump is stored as CS_AIR with an air and a jump record, so this request keeps the
        // state and drops the jump record. For the player, that exit clears the magnet and brings
        // the speed from 1.0 to 0.25; another character keeps its speed and touches no magnet.
        o.control.setState(CS_AIR, false, 0);
        EXPECT_EQ(magnets.clears, player ? 1 : 0) << "leaving the jump record";
        EXPECT_FLOAT_EQ(o.control.speed, player ? 0.25f : 1.0f);
        o.control.setState(CS_GROUND, false, 0);
        EXPECT_EQ(magnets.clears, player ? 1 : 0) << "the air record alone clears nothing";
    }
}

TEST(CombatControl, TheSmallRequests)
{
    Owned o;
    EXPECT_FALSE(o.control.leaveMoveTrans());
    o.control.setState(CS_MOVETRANS, false, 0);
    EXPECT_TRUE(o.control.leaveMoveTrans());
    EXPECT_EQ(o.control.state, CS_GROUND);

    o.control.leaveCustomAnim();
    // A state change here would have overwritten the previous state with CS_GROUND, so the old
    // value proves that none took place.
    EXPECT_EQ(o.control.previousState, CS_MOVETRANS) << "not in a custom animation: nothing";
    o.control.setState(CS_CUSTOMANIM, false, 0);
    o.control.leaveCustomAnim();
    EXPECT_EQ(o.control.state, CS_GROUND);

    o.control.setHitState();
    EXPECT_EQ(o.control.state, CS_HIT);
    o.control.startCustomState(recordingCustomState);
    o.control.requestGround();
    EXPECT_EQ(o.control.state, CS_CUSTOMSTATE) << "a custom move runs";
    // Ends the move but leaves the state alone, since the coming state is a hit reaction that will
    // replace it. With the move gone, the same requestGround that was refused above now succeeds.
    o.control.endMove(CS_HIT);
    EXPECT_EQ(o.control.state, CS_CUSTOMSTATE) << "the next state is a reaction: no way back";
    o.control.requestGround();
    EXPECT_EQ(o.control.state, CS_GROUND);

    o.control.setState(CS_AIR, false, 0);
    // Idle depends on the current state: a character in the air stays in the air, and one that is
    // down goes back to the ground.
    o.control.requestIdleState();
    EXPECT_EQ(o.control.state, CS_AIR);
    o.control.setState(CS_DOWN, false, 0);
    o.control.requestIdleState();
    EXPECT_EQ(o.control.state, CS_GROUND);
}

TEST(CombatControl, AimingNeedsTheAttackGateAndResetMotionStopsEverything)
{
    Owned o;
    EXPECT_TRUE(o.control.aimIfCanAttack({1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(o.control.moveDirection.x, 1.0f);
    EXPECT_FALSE(o.control.facingReached);
    o.control.setState(CS_DOWN, false, 0);
    // The down state closes the attack gate. The call reports false and the direction keeps its
    // old x of 1.0.
    EXPECT_FALSE(o.control.aimIfCanAttack({0.0f, -1.0f, 0.0f}));
    EXPECT_EQ(o.control.moveDirection.x, 1.0f);

    o.control.setState(CS_GROUND, false, 0);
    o.control.speed = 0.7f;
    o.control.resetMotion();
    EXPECT_EQ(o.control.speed, 0.0f);
    EXPECT_TRUE(o.control.facingReached);
    EXPECT_EQ(o.owner.motionResets, 1);

    // The direction is stored at unit length: (0, 3, 4) has length 5, so y becomes 0.6. A zero
    // vector has no length to divide by and is stored as it is.
    o.control.setAirDirection({0.0f, 3.0f, 4.0f});
    EXPECT_FLOAT_EQ(o.control.airDirection.y, 0.6f);
    o.control.setAirDirection({0.0f, 0.0f, 0.0f});
    EXPECT_EQ(o.control.airDirection.y, 0.0f) << "zero stays zero";
}

// ---- the filters ----

TEST(CombatControl, TheReactionFiltersPassCandidatesWithoutAControl)
{
    FighterControlObject fighter;
    combattest::TargetObject plain({0.0f, 0.0f, 0.0f}, "prop", 2, -1);
    EXPECT_TRUE(CombatControl::hasNoSleepRecord(nullptr));
    EXPECT_TRUE(CombatControl::isNotDown(&plain));
    CombatControl& control = fighter.control;
    const struct {
        s32 state;
        std::vector<s32> records;
        bool noSleep, noCharm, notDown, notAirHit;
    } cases[] = {
        {CS_GROUND, {CS_GROUND}, true, true, true, true},
        {CS_SLEEP, {CS_SLEEP}, false, true, true, true},
        {CS_GROUND, {CS_GROUND, CS_CHARMED}, true, false, true, true},
        {CS_DOWN, {CS_DOWN}, true, true, false, true},
        {CS_AIRHIT, {CS_AIRHIT, CS_FLOAT}, true, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        control.state = c.state;
        control.records.clear();
        for (s32 id : c.records)
            control.records.emplace_back(id);
        EXPECT_EQ(CombatControl::hasNoSleepRecord(&fighter), c.noSleep);
        EXPECT_EQ(CombatControl::hasNoCharmedRecord(&fighter), c.noCharm);
        EXPECT_EQ(CombatControl::isNotDown(&fighter), c.notDown);
        EXPECT_EQ(CombatControl::isNotAirHit(&fighter), c.notAirHit);
    }
}

// ---- in the fighting world ----

TEST_F(ControlWorld, AFighterStandsOnTheFloorInItsGroundRecord)
{
    controltest::Fighter& hero = fighter();
    ASSERT_NE(hero.control(), nullptr) << "the species names the CombatControl type";
    EXPECT_EQ(hero.ctl().owner, &hero.owner);
    run(30);
    EXPECT_EQ(hero.ctl().state, CS_GROUND);
    ASSERT_EQ(hero.ctl().records.size(), 1u);
    EXPECT_EQ(hero.ctl().records[0].id, CS_GROUND);
    EXPECT_TRUE(hero.ctl().isSupported());
    EXPECT_EQ(hero.ctl().idleVariants, (std::vector<s32>{31, 32})) << "the fidgets the body has";
    EXPECT_EQ(hero.ctl().turnRate, 720.0f) << "the species' turn speed";
}

// A computer fighter asked once to turn at 90 degrees a second turns at that rate all the way; the
// species' 720 comes back only when the turn is done.
TEST_F(ControlWorld, AnAskedTurnRateHoldsUntilTheTurnIsDone)
{
    controltest::Fighter& hero = fighter();
    run(30);
    const Vec3 at = hero.body->getPosition();
    // The target lies along +x while the fighter faces +y, so the whole turn is 90 degrees.
    hero.ctl().moveTowardWithTurnRate(at + Vec3{10.0f, 0.0f, 0.0f}, 90.0f);
    const auto turned = [&] {
        Vec3 forward{};
        quatAxisY(forward, hero.body->getOrientation());
        // Rounding can push the component slightly past 1, where acos gives NaN, hence the clamp.
        // The result is the angle away from +y in degrees.
        return std::acos(std::clamp(forward.y, -1.0f, 1.0f)) * 180.0f / 3.14159265f;
    };
    run(10);
    EXPECT_NEAR(turned(), 15.0f, 1.0f) << "ten frames at 90 degrees a second";
    EXPECT_EQ(hero.ctl().turnRate, 90.0f);
    EXPECT_FALSE(hero.ctl().isFacingReached());
    // Seventy frames at 90 degrees a second would cover 105 degrees, so the turn has time to
    // finish at 90 and give the turn rate back.
    run(60);
    EXPECT_NEAR(turned(), 90.0f, 0.5f);
    EXPECT_TRUE(hero.ctl().isFacingReached());
    EXPECT_EQ(hero.ctl().turnRate, 720.0f) << "the species' turn speed once the turn is done";
}

TEST_F(ControlWorld, PadZeroFollowsAPlayedRecordingThenRests)
{
    fighter();
    play(buttonRecording(4, {{1, 2, 2}}, 0.0f, 1.0f));
    const PadState& pad = InputManager::instance()->pad(0);
    run(1);
    EXPECT_EQ(pad.value[2], 0.0f);
    EXPECT_FLOAT_EQ(pad.leftStick.y, 1.0f);
    run(1);
    EXPECT_EQ(pad.value[2], 1.0f);
    EXPECT_EQ(pad.previous[2], 0.0f);
    // This makes five steps in all, one more than the 4 given for the recording, so the pad has
    // passed its end and both button and stick are back at zero.
    run(3);
    EXPECT_EQ(pad.value[2], 0.0f);
    EXPECT_EQ(pad.leftStick.y, 0.0f) << "at rest after the last frame";
}

TEST_F(ControlWorld, PlayAnimPlaysTheSlotsTheBodyHas)
{
    controltest::Fighter& hero = fighter();
    CombatControl& c = hero.ctl();
    // A slot the body lacks makes playAnim return false, so callers can choose something else to
    // play.
    EXPECT_FALSE(c.playAnim(ANIM_FIDGET_4, 4, 0.2f, 1.0f)) << "the body has no fidget_04";
    EXPECT_TRUE(c.playAnim(ANIM_BACKDASH, 4, 0.2f, 2.0f));
    EXPECT_EQ(hero.playing(), ANIM_BACKDASH);
    EXPECT_FLOAT_EQ(hero.body->primaryInstance()->currentEntryOf(0).speed, 2.0f)
        << "anim_basespeed 1 x speed 2";
    EXPECT_TRUE(c.playAnim(ANIM_BLOCK, 5, 0.2f, 0.0f));
    EXPECT_FLOAT_EQ(hero.body->primaryInstance()->currentEntryOf(0).speed, 1.0f)
        << "speed 0 plays at the base speed";
}

TEST_F(ControlWorld, SmoothSpeedRisesSlowlyAndFallsFast)
{
    controltest::Fighter& hero = fighter();
    CombatControl& c = hero.ctl();
    run(5);
    // Set by hand so that the smoothed steps are known: at 0.1 a rise gains 0.25 per call, 0 to
    // 0.25 to 0.5, while the fall from 0.5 reaches 0 in one.
    c.frameTime = 0.1f;
    c.setMoveSpeed(1.0f, true);
    EXPECT_FLOAT_EQ(c.speed, 0.25f);
    c.setMoveSpeed(1.0f, true);
    EXPECT_FLOAT_EQ(c.speed, 0.5f);
    c.setMoveSpeed(0.0f, true);
    EXPECT_FLOAT_EQ(c.speed, 0.0f) << "at most 1.5 down";
    c.setMoveSpeed(0.005f, false);
    EXPECT_EQ(c.speed, 0.0f) << "within 0.01 of rest";
    c.setMoveSpeed(0.8f, false);
    EXPECT_FLOAT_EQ(c.speed, 0.8f);
    c.setState(CS_DOWN, false, 0);
    c.setMoveSpeed(0.3f, false);
    EXPECT_FLOAT_EQ(c.speed, 0.8f) << "the movement gate refuses";
    c.setState(CS_GROUND, false, 0);
    CombatAttackData stopper;
    // Points at a local object, so it is set back to null before that object goes out of scope.
    // While it is set, setMoveSpeed leaves the speed at 0.8.
    combatGlobals().hitStopAttack = &stopper;
    c.setMoveSpeed(0.3f, false);
    combatGlobals().hitStopAttack = nullptr;
    EXPECT_FLOAT_EQ(c.speed, 0.8f) << "nothing while the hit stop runs";
}

TEST_F(ControlWorld, UpdateMovesAlongTheFacingAtTheSpeciesRunSpeed)
{
    controltest::Fighter& hero = fighter();
    CombatControl& c = hero.ctl();
    run(10);
    const Vec3 start = hero.body->getPosition();
    c.speed = 0.5f;
    run(30);
    const Vec3 end = hero.body->getPosition();
    // Thirty frames are half a second, and speed 0.5 is a share of the run speed of 6: 0.5 x 6 x
    // 0.5 gives 1.5 units along the facing.
    EXPECT_NEAR(end.y - start.y, 0.5f * 6.0f * 0.5f, 0.1f) << "half a second at half of 6 units a second";
    EXPECT_NEAR(end.x - start.x, 0.0f, 0.01f);
}

TEST_F(ControlWorld, ThePlayersFrameTimeFollowsThePlayerTimeScale)
{
    controltest::Fighter& hero = fighter();
    hero.owner.player = true;
    combatHost::setGameSpeed(0.5f);
    run(1);
    // At game speed 0.5 the player's factor is 2.0 x 0.825 = 1.65, and both the control's frame
    // time and the body's time scale carry it. Once the owner is no longer the player, the plain
    // step returns.
    EXPECT_FLOAT_EQ(hero.ctl().frameTime, controltest::kStep * 2.0f * 0.825f);
    EXPECT_FLOAT_EQ(hero.frame()->timeScale, 2.0f * 0.825f);
    hero.owner.player = false;
    run(1);
    EXPECT_FLOAT_EQ(hero.ctl().frameTime, controltest::kStep);
    combatHost::setGameSpeed(1.0f);
}

TEST_F(ControlWorld, LeavingAThrowPutsTheCharacterBackUnlessDeadOrPickedUp)
{
    const struct {
        const char* name;
        bool dead;
        int hitType; // of the attack of the owner's last hit; 0 none
        bool putBack;
    } cases[] = {
        {"thrown", false, 0, true},
        {"dead", true, 0, false},
        {"picked up", false, 16, false},
        {"picked up, 17", false, 17, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        controltest::Fighter& hero = fighter();
        run(5);
        CombatAttackData hit;
        if (c.hitType)
            hit.hittype = combattest::hitTypeBits({c.hitType});
        hero.target.current.attack = &hit;
        hero.target.hitPoints = c.dead ? 0 : 100;
        // The saved x of 2 differs from the body's 0, so the final position tells whether leaving
        // the throw moved the body.
        hero.ctl().savedPosition = {2.0f, 0.0f, controltest::kStanding};
        hero.ctl().setState(CS_THROW, false, 0);
        hero.ctl().setState(CS_GROUND, false, 0);
        run(1);
        EXPECT_NEAR(hero.body->getPosition().x, c.putBack ? 2.0f : 0.0f, 0.05f);
        // The attack is local to this pass, so the target must let go of it before the pass ends.
        // Clearing the fighters gives the next case a fresh one at the start position.
        hero.target.current.attack = nullptr;
        fighters.clear();
    }
}

TEST_F(ControlWorld, LeavingTheAirRestoresGravityAndLeavingASpawnTheFade)
{
    controltest::Fighter& hero = fighter();
    run(2);
    // Set before the air state is entered, so the 1.0 at the end shows that the exit writes the
    // species' value and does not bring back the one found on entry.
    hero.frame()->settings.gravityCoefficient = 3.0f;
    hero.ctl().setState(CS_AIR, false, 0);
    hero.ctl().setState(CS_GROUND, false, 0);
    EXPECT_EQ(hero.frame()->settings.gravityCoefficient, 1.0f) << "the species' gravityCoefficient";
    hero.body->alpha = 0.3f;
    hero.ctl().setState(CS_SPAWN, false, 0);
    hero.ctl().setState(CS_GROUND, false, 0);
    EXPECT_EQ(hero.body->alpha, 1.0f);
}

TEST_F(ControlWorld, TheMaidenIdlesThroughHerList)
{
    controltest::Fighter& maiden = fighter();
    EXPECT_EQ(maiden.ctl().idleMode, 1u);
    maiden.owner.baseKey = "maiden";
    // The base key is changed after the fighter was built, so attach has to run again for the
    // control to pick its idle mode and list by the new key.
    maiden.ctl().attach(maiden.body.get());
    EXPECT_EQ(maiden.ctl().idleMode, 4u);
    ASSERT_EQ(maiden.ctl().idleList.size(), 3u);
    EXPECT_EQ(maiden.ctl().idleList[0].anim, ANIM_IDLE);
    EXPECT_EQ(maiden.ctl().idleList[0].param, 2.0f);
    EXPECT_TRUE(maiden.ctl().idleList[0].loop);
    EXPECT_EQ(maiden.ctl().idleList[1].soundPath, "loc/eng/sounds/sleb_faint01");
    EXPECT_FALSE(maiden.ctl().idleList[1].loop);
    EXPECT_EQ(maiden.ctl().idleList[2].anim, ANIM_IDLE_2);
    // The timer has some spread, so a range is checked: 0.5 either side of the 2.0 that the first
    // list entry carries.
    EXPECT_GE(maiden.ctl().idleTimer, 1.5f);
    EXPECT_LE(maiden.ctl().idleTimer, 2.5f);
}

TEST_F(ControlWorld, ACustomAnimationPlaysFromItsStartInItsState)
{
    controltest::Fighter& hero = fighter();
    EXPECT_TRUE(hero.ctl().setCustomState(nullptr, "knockdown_1", 5, 1.0f, 0.5f));
    EXPECT_EQ(hero.ctl().state, CS_CUSTOMANIM);
    EXPECT_EQ(hero.playing(), ANIM_KNOCKDOWN_1);
    // The last argument is a start point as a share of the clip, so 0.5 begins halfway through. A
    // clip name the body does not know makes the call return false.
    EXPECT_NEAR(hero.body->getNormalizedTime(0, 0), 0.5f, 0.01f);
    EXPECT_FALSE(hero.ctl().setCustomState(nullptr, "no_such_clip", 5, 1.0f, 0.0f));
}

} // namespace
