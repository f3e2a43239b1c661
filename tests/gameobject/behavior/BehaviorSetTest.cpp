/*
 * Drives behaviour sets through a test actor whose probes write their callbacks to a journal, and
 * compares that text with the exact order expected. Lookups share one cursor kept in the set, and
 * several tests change the set while that cursor is in use. Killing by id or removing takes a
 * behaviour out of the lookup at once, but its stack deletes it only at the next update, so
 * journals are read on both sides of an update. Taking the journal also empties it, so an expected
 * string covers only what happened since the last take.
 */
#include "gameobject/behavior/BehaviorSet.h"

#include "BehaviorFixtures.h"
#include "gameobject/SharedFlag.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

namespace {

using behaviortest::Actor;
using behaviortest::kUnknownBehavior;
using behaviortest::Probe;

// The ids of the set's behaviours in firstById / nextById order for the id.
std::vector<s32> walk(BehaviorSet& set, s32 id)
{
    std::vector<s32> ids;
    // The position lives in the set, not in this loop, so a second walk of the same set inside
    // this one would move it. An id of -1 matches every behaviour.
    for (BehaviorBase* at = set.firstById(id); at; at = set.nextById(id))
        ids.push_back(at->id);
    return ids;
}

TEST(BehaviorSet, StartsIndexAndFindBehavioursById)
{
    Actor actor;
    Probe* three = actor.start(3);
    Probe* firstOne = actor.start(1);
    actor.start(2);
    Probe* secondOne = actor.start(1);
    // Started as 3, 1, 2, 1: the index sorts by id, and behaviours with equal ids keep their start
    // order.
    EXPECT_EQ(walk(actor, -1), (std::vector<s32>{1, 1, 2, 3}));
    EXPECT_EQ(actor.firstById(-1), firstOne);
    // Puts the cursor back on the first entry, so the next two calls give the second one and then
    // the end.
    EXPECT_EQ(actor.firstById(1), firstOne);
    EXPECT_EQ(actor.nextById(1), secondOne);
    EXPECT_EQ(actor.nextById(1), nullptr);
    EXPECT_EQ(actor.firstById(5), nullptr);
    EXPECT_EQ(actor.nextById(5), nullptr);
    // Positions count from zero in index order: with 1, 1, 2, 3 the last is position 3. Positions
    // 4 and -1 are out of range and give null.
    EXPECT_EQ(actor.nth(3), three);
    EXPECT_EQ(actor.nth(4), nullptr);
    EXPECT_EQ(actor.nth(-1), nullptr);
    EXPECT_TRUE(actor.contains(2));
    EXPECT_FALSE(actor.contains(4));
    EXPECT_TRUE(actor.containsBehavior(three));
    EXPECT_EQ(actor.countById(1), 2);
    EXPECT_EQ(actor.countByName("anything"), 0); // no behaviour here answers a name
    EXPECT_EQ(actor.countByName(nullptr), 0);

    int stacks = 0;
    // The ring is circular and the actor's own node is its head, so the walk ends on coming back
    // to the head, not at null.
    for (const FrameRing* at = actor.ring.next; at != &actor.ring; at = at->next)
        ++stacks;
    EXPECT_EQ(stacks, 4); // one each
}

TEST(BehaviorSet, AFailedStartAnswersNullAndItsEmptyStackGoesAtTheNextPass)
{
    Actor actor;
    BehaviorCommand command(kUnknownBehavior, nullptr, 1);
    WeakObjectRef<BehaviorBase> started = actor.startBehavior(command);
    EXPECT_EQ(started.target(), nullptr);
    EXPECT_TRUE(actor.byId.empty());
    // The stack is put on the ring before the behaviour is made, so a failed start leaves it there
    // empty until an update drops it.
    EXPECT_FALSE(actor.ring.empty());
    // A failed start must not leave its stack set as the current one.
    EXPECT_EQ(actor.current, nullptr);
    actor.update(0.1f);
    EXPECT_TRUE(actor.ring.empty());
    EXPECT_EQ(actor.startById(kUnknownBehavior).target(), nullptr);
}

// Commands are started children first and parent last, on one stack. The stack runs from the top,
// so starting 1, 2, 3 gives the run order 3, 2, 1.
TEST(BehaviorSet, ACommandTreeRunsTheParentFirstThenTheChildrenLastFirst)
{
    Actor actor;
    actor.actions[1] = [](Probe& probe) { probe.finish(); };
    actor.actions[2] = [](Probe& probe) { probe.finish(); };
    actor.actions[3] = [](Probe& probe) { probe.finish(); };
    BehaviorCommand command(3, nullptr, 1);
    command.addChild(new BehaviorCommand(1, nullptr, 1));
    command.addChild(new BehaviorCommand(2, nullptr, 1));
    WeakObjectRef<BehaviorBase> parent = actor.startBehavior(command);
    ASSERT_NE(parent.target(), nullptr);
    EXPECT_EQ(parent.target()->id, 3);
    EXPECT_EQ(actor.countById(1) + actor.countById(2), 2);
    actor.update(0.1f);
    // In the journal, first marks the first update, u the update with its time, stop the onStop
    // call and ~ the deletion. All three run in a single pass with the full 0.1, because a
    // finished behaviour lets the one below it run at once.
    EXPECT_EQ(actor.journal.take(), "b3.first b3.u0.1 b3.stop ~b3 b2.first b2.u0.1 b2.stop ~b2 "
                                    "b1.first b1.u0.1 b1.stop ~b1");

    BehaviorCommand failing(3, nullptr, 1);
    failing.addChild(new BehaviorCommand(1, nullptr, 1));
    failing.addChild(new BehaviorCommand(kUnknownBehavior, nullptr, 1));
    // Child 1 starts, the unknown child fails, and the parent is then not made at all. The failure
    // does not undo what has already been started.
    EXPECT_EQ(actor.startBehavior(failing).target(), nullptr);
    EXPECT_EQ(actor.countById(1), 1); // the child started before the failure stays
    EXPECT_FALSE(actor.contains(3));
}

TEST(BehaviorSet, KillByIdStopsEveryBehaviourOfTheIdOnce)
{
    Actor actor;
    WeakObjectRef<BehaviorBase> first(actor.start(5));
    WeakObjectRef<BehaviorBase> second(actor.start(5));
    actor.start(6);
    actor.killById(5);
    EXPECT_EQ(actor.journal.take(), "b5.stop b5.stop");
    EXPECT_FALSE(actor.contains(5));
    EXPECT_NE(first.target(), nullptr); // deleted by their stacks at their next tick
    // Killing by id leaves the shared flag down, so a behaviour that shares it but has another id
    // would go on running.
    EXPECT_EQ(first.target()->flag->set, 0);
    actor.update(0.1f);
    EXPECT_EQ(actor.journal.take(), "~b5 ~b5 b6.first b6.u0.1");
    EXPECT_EQ(first.target(), nullptr);
    EXPECT_EQ(second.target(), nullptr);
}

TEST(BehaviorSet, KillAllByIdRaisesTheSharedFlagsToo)
{
    Actor actor;
    Probe* killed = actor.start(5);
    // Passing the address of the first one's flag makes both behaviours use the same flag.
    Probe* partner = actor.start(6, &killed->flag);
    actor.killAllById(5);
    EXPECT_EQ(partner->flag->set, 1);
    // The partner stays in the index until an update lets it see the raised flag. It then stops
    // without being updated, so the journal shows no first or u entry for b6.
    EXPECT_TRUE(actor.contains(6));
    actor.update(0.1f);
    EXPECT_EQ(actor.journal.take(), "b5.stop ~b5 b6.stop ~b6");
    EXPECT_TRUE(actor.byId.empty());
}

TEST(BehaviorSet, RemoveStopsOneBehaviourAndItsStackDeletesIt)
{
    Actor actor;
    Probe* removed = actor.start(5);
    Probe* kept = actor.start(5);
    actor.remove(removed);
    EXPECT_EQ(actor.journal.take(), "b5.stop");
    // The removed behaviour has left the index, but its storage is freed only by the update below.
    EXPECT_FALSE(actor.containsBehavior(removed));
    EXPECT_TRUE(actor.containsBehavior(kept));
    actor.update(0.1f);
    EXPECT_EQ(actor.journal.take(), "~b5 b5.first b5.u0.1");
}

// The index changes while killById is going through it. The first onStop removes the third
// behaviour and adds a fourth, and the second removes itself, yet the three original behaviours
// are stopped once each and the fourth is spared.
TEST(BehaviorSet, KillByIdHoldsWhenOnStopStartsAndRemovesBehaviours)
{
    Actor actor;
    Probe* first = actor.start(5);
    Probe* second = actor.start(5);
    Probe* third = actor.start(5);
    // The first one's onStop removes the third and starts another of the same id.
    first->stopAction = [&actor, third](Probe&) {
        actor.remove(third);
        actor.start(5);
    };
    // Removing itself from inside its own onStop must not call onStop again.
    second->stopAction = [&actor](Probe& self) { actor.remove(&self); };
    actor.killById(5);
    EXPECT_EQ(actor.journal.take(), "b5.stop b5.stop b5.stop");
    EXPECT_EQ(actor.countById(5), 1); // the one started meanwhile runs on
    actor.update(0.1f);
    EXPECT_EQ(actor.journal.take(), "~b5 ~b5 ~b5 b5.first b5.u0.1");
}

TEST(BehaviorSet, TheByIdWalkSurvivesEntriesLeavingUnderIt)
{
    Actor actor;
    Probe* first = actor.start(1);
    Probe* second = actor.start(1);
    Probe* third = actor.start(1);
    actor.start(2);
    // The entry under the cursor leaves: the walk goes on with the one after it.
    EXPECT_EQ(actor.firstById(1), first);
    actor.remove(first);
    // The first entry was under the cursor when it left, so the next step must give the second and
    // not skip to the third.
    EXPECT_EQ(actor.nextById(1), second);
    // Two entries leave, the one under the cursor and the one after it.
    actor.remove(second);
    actor.remove(third);
    EXPECT_EQ(actor.nextById(-1)->id, 2);
    // A behaviour deleted by its stack leaves its entry the same way.
    actor.update(0.1f);
    Probe* last = actor.start(3);
    EXPECT_EQ(actor.firstById(-1)->id, 2);
    // Looking up id 2 leaves the cursor on the entry that is about to be deleted. The cast holds
    // because the actor starts its behaviours as probes.
    static_cast<Probe*>(actor.firstById(2))->finish();
    actor.update(0.1f);
    EXPECT_EQ(actor.nextById(-1), last);
    EXPECT_EQ(actor.nextById(-1), nullptr);
}

TEST(BehaviorSet, AChildRunsAboveItsParentAndTheParentResumesAfterIt)
{
    // With true the child gets its first update in the pass that started it; with false it waits
    // for the next one.
    for (bool runNow : {true, false}) {
        SCOPED_TRACE(runNow);
        Actor actor;
        WeakObjectRef<BehaviorBase> child;
        actor.actions[1] = [&child, runNow](Probe& parent) {
            // Limits the parent to one child; without the check it would start another on every
            // update after it resumes.
            if (parent.updates == 1) {
                BehaviorCommand command(2, nullptr, 1);
                EXPECT_TRUE(parent.startChild(command, child, runNow));
            }
        };
        actor.actions[2] = [](Probe& self) {
            if (self.updates == 2)
                self.finish();
        };
        actor.start(1);
        actor.update(0.5f);
        if (runNow) {
            EXPECT_EQ(actor.journal.take(), "b1.first b1.u0.5 b1.suspend b2.first b2.u0.5");
            actor.update(0.25f);
            // The child's second update ends it, and the parent resumes and runs in the same pass
            // with the same 0.25.
            EXPECT_EQ(actor.journal.take(), "b2.u0.25 b2.stop ~b2 b1.resume b1.u0.25");
        } else {
            EXPECT_EQ(actor.journal.take(), "b1.first b1.u0.5 b1.suspend");
            actor.update(0.25f);
            EXPECT_EQ(actor.journal.take(), "b2.first b2.u0.25");
            actor.update(0.25f);
            EXPECT_EQ(actor.journal.take(), "b2.u0.25 b2.stop ~b2 b1.resume b1.u0.25");
        }
        EXPECT_EQ(child.target(), nullptr);
        BehaviorCommand unknown(kUnknownBehavior, nullptr, 1);
        Probe* parent = static_cast<Probe*>(actor.firstById(1));
        // A failed child start must leave the parent as it was: still running, with no resume due,
        // since no child would ever end to wake it.
        EXPECT_FALSE(parent->startChild(unknown, child, runNow));
        EXPECT_EQ(parent->resumePending, 0);
        EXPECT_EQ(parent->state, FRAME_RUNNING);
    }
}

TEST(BehaviorSet, AnExclusiveStartParksTheOtherStacksUntilItEnds)
{
    Actor actor;
    actor.start(1);
    actor.start(2);
    actor.update(0.1f);
    // Drops the entries of the first pass, so the next expected string begins with the exclusive
    // start.
    actor.journal.take();
    actor.actions[3] = [](Probe& self) {
        if (self.updates == 2)
            self.finish();
    };
    BehaviorCommand command(3, nullptr, 1);
    WeakObjectRef<BehaviorBase> exclusive = actor.startExclusive(command);
    ASSERT_NE(exclusive.target(), nullptr);
    // The other stacks are suspended during the start call itself, before any update.
    EXPECT_EQ(actor.journal.take(), "b1.suspend b2.suspend");
    actor.update(0.1f);
    EXPECT_EQ(actor.journal.take(), "b3.first b3.u0.1");
    actor.update(0.1f);
    // The exclusive behaviour ends in its second update, and the parked stacks resume and run in
    // that same pass, so they lose no further frame.
    EXPECT_EQ(actor.journal.take(), "b3.u0.1 b3.stop ~b3 b1.resume b2.resume b1.u0.1 b2.u0.1");
    EXPECT_EQ(actor.startExclusiveById(kUnknownBehavior).target(), nullptr);
}

TEST(BehaviorSet, DestroyingTheSetDeletesEveryBehaviourAndNullsItsReferences)
{
    // Counted before the actor exists, so the final check compares with whatever flags were live
    // already.
    const int flags = SharedFlag::liveCount();
    auto actor = std::make_unique<Actor>();
    // A deque does not move its elements when it grows at the end, so the weak references stay at
    // the addresses where they were made.
    std::deque<WeakObjectRef<BehaviorBase>> references;
    references.emplace_back(actor->start(1));
    references.emplace_back(actor->start(2));
    BehaviorCommand command(3, nullptr, 1);
    references.emplace_back(actor->startExclusive(command).target());
    actor->update(0.1f);
    for (const WeakObjectRef<BehaviorBase>& reference : references)
        ASSERT_NE(reference.target(), nullptr);
    // At this point 1 and 2 are parked and 3 is running, so both kinds of stack are covered.
    actor.reset();
    for (const WeakObjectRef<BehaviorBase>& reference : references)
        EXPECT_EQ(reference.target(), nullptr);
    EXPECT_EQ(SharedFlag::liveCount(), flags);
}

} // namespace
