/*
 * Drives the hit delivery of a combat target and checks the answers it gives about its owner, its
 * state and its hits. A scripted target supplies the hooks, so a test sets the replies, sends a
 * record through deliverHit and reads back the hook order, the kept record and the meters.
 * Attaching the target to a plain object or to a fighter then shows where its control and state
 * come from. The hit serial counter sits in the shared combat globals, so the test that counts ids
 * has to reset it first.
 */
#include "combat/CombatTarget.h"

#include "combat/CombatControl.h"
#include "combat/CombatGlobals.h"
#include "combat/CombatState.h"
#include "tests/combat/CombatFighters.h"
#include "tests/support/GameObjects.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A target whose hooks answer as told and write the order they ran in.
class ScriptedTarget : public CombatTarget {
public:
    bool isTargetable() override { return true; }
    bool isCatchable() override { return false; }
    bool interceptHit(HitRecord* record) override { return step("intercept", record, intercepts); }
    bool tryBlock(HitRecord* record) override { return step("block", record, blocks); }
    // Damage and dizziness are applied before the answer is given, so a target with takes set to
    // false still loses damageTaken hit points.
    bool onHit(HitRecord* record) override
    {
        step("hit", record, takes);
        hitPoints -= damageTaken;
        dizzyMeter += dizzyTaken;
        return takes;
    }
    void onHitApplied(HitRecord* record) override { step("applied", record, false); }
    void onDeath(HitRecord* record) override { step("death", record, false); }

    // Logs and replies in one expression. A space goes in from the second word on, so two calls
    // read "intercept block".
    bool step(const char* word, HitRecord* record, bool answer)
    {
        order += order.empty() ? word : std::string(" ") + word;
        // Once a hook gets a record other than current this stays false, so one check after the
        // delivery covers the hooks that ran.
        sawCurrent = sawCurrent && record == &current;
        return answer;
    }

    bool intercepts = false;
    bool blocks = false;
    bool takes = true;
    s32 damageTaken = 0;
    f32 dizzyTaken = 0.0f;
    std::string order;
    bool sawCurrent = true;
};

HitRecord recordWithId(u32 id)
{
    HitRecord record;
    record.hitId = id;
    record.damage = 3;
    return record;
}

TEST(CombatTarget, DeliversInOrderAndStopsAtTheFirstRefusal)
{
    struct Case {
        bool intercepts, blocks, takes;
        const char* order;
    };
    const Case cases[] = {
        {false, false, true, "intercept block hit applied"},
        {true, false, true, "intercept"},
        {false, true, true, "intercept block"},
        {false, false, false, "intercept block hit"},
    };
    for (const Case& c : cases) {
        ScriptedTarget target;
        target.hitPoints = 10;
        // A nonzero start makes the reset visible: an accepted hit sets the time to 0, a refused
        // one leaves 4.0.
        target.timeSinceHit = 4.0f;
        target.intercepts = c.intercepts;
        target.blocks = c.blocks;
        target.takes = c.takes;
        const HitRecord sent = recordWithId(7);
        target.deliverHit(sent);
        EXPECT_EQ(target.order, c.order);
        EXPECT_TRUE(target.sawCurrent) << "every hook gets the target's own copy";
        EXPECT_EQ(target.current.hitId, 7u) << "the id is kept even when refused: " << c.order;
        EXPECT_EQ(target.timeSinceHit, c.intercepts || c.blocks || !c.takes ? 4.0f : 0.0f) << c.order;
    }
}

TEST(CombatTarget, DeadTargetsDieOnEveryAcceptedHit)
{
    ScriptedTarget target;
    target.hitPoints = 2;
    target.damageTaken = 2;
    target.deliverHit(recordWithId(1));
    EXPECT_EQ(target.order, "intercept block hit applied death");
    target.order.clear();
    // Hit points go from 2 to 0 with the first hit and to -2 with this one, so death is reported
    // at zero and below it.
    target.deliverHit(recordWithId(2));
    EXPECT_EQ(target.order, "intercept block hit applied death") << "already dead, still told";
}

TEST(CombatTarget, DizzinessIsTakenBeforeTheHooksAndNeverWhileDead)
{
    ScriptedTarget target;
    target.hitPoints = 10;
    target.dizzyTaken = 1.5f;
    // The hook adds 1.5 during this delivery, after dizzyAtHit was taken. The next delivery
    // therefore is the first to see a meter above 1.0.
    target.deliverHit(recordWithId(1));
    EXPECT_EQ(target.dizzyAtHit, 0) << "the meter passed 1.0 during this hit";
    EXPECT_TRUE(target.isDizzy());
    target.deliverHit(recordWithId(2));
    EXPECT_EQ(target.dizzyAtHit, 1);
    target.hitPoints = 0;
    EXPECT_FALSE(target.isDizzy()) << "dead, whatever the meter";
}

TEST(CombatTarget, WithoutOwnerThereIsNoControl)
{
    ScriptedTarget target;
    EXPECT_EQ(target.getCombatControl(), nullptr);
    EXPECT_EQ(target.getCombatState(), CS_NONE);
    // A plain object gives the target an owner but no control, which separates the two checks
    // below.
    objecttest::PlainObject object;
    target.attach(&object, "smashable", 2);
    EXPECT_EQ(target.getOwner(), &object);
    EXPECT_EQ(target.getCombatControl(), nullptr) << "the object answers no interface 10";
    EXPECT_EQ(target.name, "smashable");
    EXPECT_EQ(target.team, 2u);
}

TEST(CombatTarget, StateOfAFreeCancelIsItsFirstRecord)
{
    FighterControlObject fighter;
    ScriptedTarget target;
    target.attach(&fighter, "fighter", 0);
    fighter.control.state = CS_GROUND;
    EXPECT_EQ(target.getCombatState(), CS_GROUND);
    fighter.control.state = CS_FREECANCEL;
    fighter.control.records.clear(); // a new control holds its CS_GROUND record
    EXPECT_EQ(target.getCombatState(), CS_NONE) << "no records";
    // In CS_FREECANCEL the state is read from the front of the records, so CS_SPECIAL is the
    // answer and the CS_FREECANCEL record behind it is not.
    fighter.control.records = {{CS_SPECIAL}, {CS_FREECANCEL}};
    EXPECT_EQ(target.getCombatState(), CS_SPECIAL);
}

TEST(CombatTarget, HitIdsCountFromOne)
{
    // The counter is raised before it is returned, so starting from 0 the first id is 1.
    combatGlobals().hitSerialCounter = 0;
    EXPECT_EQ(nextHitId(), 1u);
    EXPECT_EQ(nextHitId(), 2u);
    HitRecord empty;
    EXPECT_EQ(empty.dizzy, 1.0f);
    EXPECT_EQ(empty.attack, nullptr);
}

TEST(CombatState, NamesAndGaps)
{
    EXPECT_STREQ(stateName(CS_GROUND), "CS_GROUND");
    EXPECT_STREQ(stateName(CS_HITSTOPCOL), "CS_HITSTOPCOL");
    EXPECT_STREQ(stateName(CS_NONE), "CS_NONE");
    for (s32 unassigned : {1, 9, 10, 19, 20, 35, 39, -1})
        EXPECT_STREQ(stateName(unassigned), "Not Defined") << unassigned;
}

} // namespace
