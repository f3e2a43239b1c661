/*
 * Follows single behaviours from construction to deletion: how often they update, what makes them
 * stop and who is told when they go. The actor makes probes, its updates drive their stacks, and a
 * journal of callbacks shows the order of events. Ending takes two steps, a stop that may call
 * onStop and a deletion by the stack, and the tests tell the two apart. The last test instead
 * builds the classes directly to check their categories and class records.
 */
#include "gameobject/behavior/Behavior.h"

#include "BehaviorFixtures.h"
#include "gameobject/SharedFlag.h"
#include "gameobject/behavior/BehaviorSet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using behaviortest::Actor;
using behaviortest::Probe;

// With an interval of 3, nine ticks give three updates of 0.25 + 0.5 + 1.0 = 1.75, and the age is
// 3 * 1.75 = 5.25. The tenth tick causes no update and only adds its 0.25 to the elapsed time.
TEST(Behavior, UpdatesEveryIntervalTicksWithTheTimeSummed)
{
    Actor actor;
    Probe* probe = actor.start(1, nullptr, 3);
    ASSERT_NE(probe, nullptr);
    // These steps and their sums are exact in binary floating point, so the times in the journal
    // text carry no rounding.
    const f32 steps[] = {0.25f, 0.5f, 1.0f};
    for (int tick = 0; tick < 9; ++tick)
        actor.update(steps[tick % 3]);
    EXPECT_EQ(actor.journal.take(), "b1.first b1.u1.75 b1.u1.75 b1.u1.75");
    EXPECT_FLOAT_EQ(probe->age, 5.25f);
    actor.update(0.25f);
    EXPECT_EQ(actor.journal.take(), "");
    EXPECT_FLOAT_EQ(probe->elapsed, 0.25f);
}

TEST(Behavior, ConstructionFromACommand)
{
    Actor actor;
    Probe* probe = actor.start(4);
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->host, &actor);
    EXPECT_EQ(probe->id, 4);
    EXPECT_EQ(probe->state, FRAME_RUNNING);
    EXPECT_EQ(probe->stopped, 0);
    EXPECT_EQ(probe->interval, 1);
    // Nothing has been updated yet, so the first-update callback is still due.
    EXPECT_EQ(probe->firstUpdatePending, 1);
    EXPECT_EQ(probe->resumePending, 0);
    ASSERT_NE(probe->flag, nullptr);
    // Without a flag passed in, a behaviour makes its own and holds the single reference to it.
    EXPECT_EQ(probe->flag->references, 1u);
    EXPECT_EQ(probe->startStack, probe->stack);
    EXPECT_EQ(probe->stack->top, probe);
}

TEST(Behavior, BehavioursSharingAFlagEndTogether)
{
    Actor actor;
    Probe* first = actor.start(1);
    Probe* second = actor.start(2, &first->flag);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->flag, first->flag);
    EXPECT_EQ(first->flag->references, 2u);
    actor.update(0.1f);
    actor.journal.take();

    WeakObjectRef<BehaviorBase> firstRef(first);
    WeakObjectRef<BehaviorBase> secondRef(second);
    // Two behaviours share one flag here, so the count must fall by one, not two, once both are
    // gone.
    const int flags = SharedFlag::liveCount();
    // Only the first is killed; the second finds the shared flag raised at the update and stops
    // there.
    first->kill();
    actor.update(0.1f);
    EXPECT_EQ(actor.journal.take(), "b1.stop ~b1 b2.stop ~b2");
    EXPECT_EQ(firstRef.target(), nullptr);
    EXPECT_EQ(secondRef.target(), nullptr);
    EXPECT_EQ(SharedFlag::liveCount(), flags - 1);
}

TEST(Behavior, ABehaviourWhoseObjectIsGoneStopsAndGoesInTheSamePass)
{
    Actor actor;
    // The target is an object apart from the actor: the actor hosts and runs the behaviour, which
    // lasts only as long as the target exists.
    auto target = std::make_unique<objecttest::PlainGameObject>();
    BehaviorCommand command(1, nullptr, 1);
    command.addObject(target.get());
    WeakObjectRef<BehaviorBase> probe = actor.startBehavior(command);
    ASSERT_NE(probe.target(), nullptr);
    EXPECT_FALSE(probe.target()->isTargetGone());
    actor.update(0.1f);
    EXPECT_EQ(actor.journal.take(), "b1.first b1.u0.1");

    target.reset();
    EXPECT_TRUE(probe.target()->isTargetGone());
    actor.update(0.1f);
    // The lost target is noticed before the behaviour would be updated, so there is no u entry
    // between the last update and the stop.
    EXPECT_EQ(actor.journal.take(), "b1.stop ~b1");
    EXPECT_EQ(probe.target(), nullptr);
    EXPECT_TRUE(actor.byId.empty());
}

// Writing the final state directly skips onStop, while finish and a script abort call it. In all
// three cases the behaviour is deleted in the same pass and its empty stack leaves the ring.
TEST(Behavior, AFinalStateEndsWithoutOnStopAndFinishStopsFirst)
{
    struct Case {
        const char* what;
        behaviortest::ProbeAction action;
        const char* log;
    };
    const Case cases[] = {
        {"state 1", [](Probe& probe) { probe.state = FRAME_DONE; }, "b1.first b1.u0.5 ~b1"},
        {"finish", [](Probe& probe) { probe.finish(); }, "b1.first b1.u0.5 b1.stop ~b1"},
        {"abort from a script", [](Probe& probe) { probe.abortFromScript(); },
         "b1.first b1.u0.5 b1.stop ~b1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Actor actor;
        actor.actions[1] = c.action;
        actor.start(1);
        actor.update(0.5f);
        EXPECT_EQ(actor.journal.take(), c.log);
        EXPECT_TRUE(actor.byId.empty());
        EXPECT_TRUE(actor.ring.empty());
    }
}

TEST(Behavior, StopRunsOnStopOnceAndDestructionNeverCallsIt)
{
    Actor actor;
    Probe* stopped = actor.start(1);
    stopped->stop();
    stopped->stop();
    stopped->kill();
    EXPECT_EQ(actor.journal.take(), "b1.stop");
    // The behaviour had already stopped, so kill does not call onStop again, but it still raises
    // the shared flag.
    EXPECT_EQ(stopped->flag->set, 1);

    auto owner = std::make_unique<Actor>();
    owner->start(2);
    owner->update(0.1f);
    owner->journal.take();
    Probe* running = static_cast<Probe*>(owner->nth(0));
    owner->destroyAndFreeStack(running->stack); // deletes its behaviours without stopping them
    EXPECT_EQ(owner->journal.take(), "~b2");
    EXPECT_TRUE(owner->byId.empty());
}

TEST(Behavior, ScriptsWaitOnTheBehavioursReferenceList)
{
    Actor actor;
    Probe* probe = actor.start(1);
    LifetimeWaitObject* waited = probe;
    HandleNode waiter;
    // The node stays linked while the behaviour lives; its list pointer turning null is how the
    // waiting side learns of the deletion.
    waited->lifetimeReferences().link(&waiter);
    actor.update(0.1f);
    EXPECT_NE(waiter.list, nullptr);
    // The abort goes through the base class, as a script would call it; the following update then
    // deletes the behaviour and releases the waiter.
    waited->abortFromScript();
    actor.update(0.1f);
    EXPECT_EQ(waiter.list, nullptr);
}

TEST(Behavior, CategoriesAndClassRecords)
{
    Actor actor;
    BehaviorCommand command(1, nullptr, 1);
    // The behaviours are built here with new and not through a start, so the stack and the host
    // must be filled in by hand. The constructors use them to put the new behaviour on that stack.
    command.parentStack = actor.newStack(nullptr);
    command.host = &actor;
    auto* base = new BehaviorBase(command);
    auto* object = new ObjectBehavior(command, &actor);
    auto* zuvoBehavior = new zuvo::ZUvoGameObjectBehavior(command, &actor);
    auto* gameBehavior = new GameObjectBehavior(command, nullptr);
    EXPECT_STREQ(base->getCategory(), "default category");
    EXPECT_STREQ(object->getCategory(), "gameObjectBehavior");
    EXPECT_STREQ(zuvoBehavior->getCategory(), "zuvogameobjectbehavior");
    EXPECT_STREQ(gameBehavior->getCategory(), "gameobjectbehavior");
    EXPECT_FALSE(base->isTargetGone());
    EXPECT_FALSE(object->isTargetGone());
    EXPECT_FALSE(zuvoBehavior->isTargetGone());
    // Built with a null target, so it counts as gone from the beginning. The plain base class
    // tracks no target and answers false.
    EXPECT_TRUE(gameBehavior->isTargetGone());

    EXPECT_STREQ(zuvoBehavior->getClassRecord().name, "ZUvoGameObjectBehavior");
    EXPECT_EQ(zuvoBehavior->getClassRecord().baseName, nullptr);
    // Called through the base class, yet the record of the derived class comes back, since the
    // call is virtual.
    const fw::RTTI& record = static_cast<zuvo::ZUvoGameObjectBehavior*>(gameBehavior)->getClassRecord();
    EXPECT_STREQ(record.name, "GameObjectBehavior");
    EXPECT_STREQ(record.baseName, "ZUvoGameObjectBehavior");
    // Lookup by name must give the very same record, not a copy, so the addresses are compared.
    EXPECT_EQ(fw::RTTI::findByName("GameObjectBehavior"), &record);
    EXPECT_EQ(fw::RTTI::findByName("ZUvoGameObjectBehavior"), &zuvo::ZUvoGameObjectBehavior::classRecord());
    // The stack holds them top down, the last made on top.
    EXPECT_EQ(command.parentStack->top, gameBehavior);
    EXPECT_EQ(gameBehavior->next, zuvoBehavior);
}

} // namespace
