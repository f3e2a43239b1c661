/*
 * Drives a contact trigger tick by tick and checks when it starts behaviours and when it raises
 * its owner's touch value. Standing reports the contact to the trigger, the trigger starts
 * behaviours on the game object that owns the toucher, Recorder notes those starts, and TouchProbe
 * samples the touch value. All tasks share the fixture's clock, and the probe runs before the
 * contact within a tick, so a pulse shows to it one tick after the start it belongs to. Expected
 * ticks count from 1, the first tick run.
 */
#include "gameobject/ContactTriggerThing.h"

#include "core/Scheduler.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/ScriptNames.h"
#include "gameobject/behavior/Behavior.h"
#include "tests/scene/PhysicsThingFixtures.h"
#include "tests/support/GameObjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <memory>
#include <string>
#include <vector>

using parttest::OwnerNode;

namespace {

constexpr s32 kWaveId = 9101;
// A recur of 1 second is therefore 4 ticks, the spacing in the expected lists below.
constexpr f32 kStep = 0.25f; // four ticks a second

// A game object that starts every behaviour asked of it and notes the ids and ticks.
class Recorder : public objecttest::PlainObject {
public:
    bool createBehavior(BehaviorCommand& command, BehaviorBase*& behavior) override
    {
        // The tick is copied at the moment of the call, because the clock moves on; without a
        // clock it is noted as 0.
        starts.push_back({command.id, tick ? *tick : 0});
        behavior = new objecttest::Counting(command);
        return true;
    }
    struct Start {
        s32 id;
        u32 tick;
    };
    std::vector<Start> starts;
    const u32* tick = nullptr;
};

// The touching character: in group 6 of every tick it reports a contact while it stands.
class Standing : public Task {
public:
    explicit Standing(Scheduler* clock) : Task(clock, SCHED_CRITTER) {}
    void run() override
    {
        if (on && trigger && toucher) {
            zym::ThingEvent event{2, toucher, {0, 0, 0}, nullptr};
            trigger->notifyOwner(event);
        }
        // It comes back every tick even while off, so that setting on takes effect in the next
        // tick without scheduling it again.
        scheduleAt(scheduler->currentTick + 1);
    }
    bool on = false;
    PhysicsThing* trigger = nullptr;
    zym::Thing* toucher = nullptr;
};

// The graph's view: in group 4 of every tick, the owner's touch value.
class TouchProbe : public Task {
public:
    TouchProbe(Scheduler* clock, const f32* touch) : Task(clock, SCHED_MAIN_NODEGRAPH), touch(touch) {}
    void run() override
    {
        // Only ticks with a raised value are kept, so an empty list means that no pulse was seen.
        if (*touch != 0.0f)
            ticks.push_back(scheduler->currentTick);
        scheduleAt(scheduler->currentTick + 1);
    }
    const f32* touch;
    std::vector<u32> ticks; // where it read 1
};

class ContactTrigger : public testing::Test {
protected:
    void SetUp() override
    {
        // Names, queries and the trigger's kind are registered before any test calls make, whose
        // configuration text refers to them.
        BehaviorNames::registerName(kWaveId, "touchTestWave", "a behaviour of the contact trigger tests");
        registerQueryNames();
        registerContactTrigger();
        clock.secondsPerTick = kStep;
        object.tick = &clock.currentTick;
        // This link leads from the touching body to the game object; a body without it counts as a
        // stranger.
        GameObjectManager::instance().setThingOwner(toucher.get(), &object);
        standing.toucher = toucher.get();
        standing.scheduleAt(clock.nextTick);
        probe.scheduleAt(clock.nextTick);
    }
    void TearDown() override
    {
        // The manager is shared by the whole process and would otherwise keep an entry pointing
        // into a fixture that is about to be destroyed.
        GameObjectManager::instance().removeThingOwner(toucher.get());
        GameObjectManager::instance().removeThingOwner(&stranger);
    }

    // The caller owns the thing, while standing keeps a bare pointer to it. Once a thing is
    // destroyed, call make again or keep the toucher off before the next tick.
    std::unique_ptr<PhysicsThing> make(const char* configuration)
    {
        PhysicsThingParams params;
        params.kind = kContactTriggerKind;
        params.configuration = configuration;
        params.owner = &owner;
        std::unique_ptr<PhysicsThing> thing(PhysicsThing::create(params));
        thing->setScheduler(&clock);
        standing.trigger = thing.get();
        return thing;
    }
    ContactTriggerThing& trigger(const std::unique_ptr<PhysicsThing>& thing)
    {
        return *dynamic_cast<ContactTriggerThing*>(thing.get());
    }
    // Ticks with the toucher on or off the trigger.
    void ticks(int count, bool on)
    {
        // Each pass moves the clock by one tick, so successive calls continue the count: 12, then
        // 2, then 4 cover ticks 1 to 18.
        standing.on = on;
        for (int i = 0; i < count; ++i)
            clock.run(clock.nextTick + 1, 1.0f);
    }
    std::vector<u32> startTicks(s32 id) const
    {
        // Repeats are kept, so two starts in one tick would show as the same number twice and fail
        // the comparison.
        std::vector<u32> out;
        for (const Recorder::Start& start : object.starts)
            if (start.id == id)
                out.push_back(start.tick);
        return out;
    }

    // The order of these members matters: the tasks take the addresses of the clock and the owner,
    // so those are built before them and destroyed after them.
    Scheduler clock;
    OwnerNode owner;
    Recorder object;
    std::unique_ptr<zym::Thing> toucher = std::make_unique<zym::Thing>(nullptr);
    zym::Thing stranger{nullptr};
    Standing standing{&clock};
    TouchProbe probe{&clock, &owner.values[kPlatformTouch]};
};

TEST_F(ContactTrigger, KindThreeIsTheTriggerWithItsDefaults)
{
    std::unique_ptr<PhysicsThing> thing = make(nullptr);
    ContactTriggerThing* made = dynamic_cast<ContactTriggerThing*>(thing.get());
    ASSERT_NE(made, nullptr);
    // FLT_MAX stands for no recurrence, as no contact lasts that long.
    EXPECT_EQ(made->recurInterval(), FLT_MAX);
    EXPECT_EQ(made->pulseEndTick(), 0u);
    EXPECT_EQ(made->command().id, 0);
    EXPECT_TRUE(made->command().children.empty());
    EXPECT_EQ(made->group(), SCHED_BEFORE_CRITTER);
}

TEST_F(ContactTrigger, ARecurringTriggerFiresAtOnceThenEachIntervalAndAgainAfterLeaving)
{
    std::unique_ptr<PhysicsThing> thing = make("recur 1;touchTestWave");
    ticks(12, true); // ticks 1 .. 12
    ticks(2, false); // 13, 14
    ticks(4, true);  // 15 .. 18
    // The first contact fires at 1, then every 4 ticks: 5 and 9. The next would be 13, but the
    // toucher has left by then. Coming back at 15 fires at once, and the following one, 19, lies
    // past the run.
    EXPECT_EQ(startTicks(kWaveId), (std::vector<u32>{1, 5, 9, 15}));
    // touch reads 1 in exactly the tick after each trigger
    EXPECT_EQ(probe.ticks, (std::vector<u32>{2, 6, 10, 16}));
}

TEST_F(ContactTrigger, WithoutRecurASecondTriggerNeedsLeavingFirst)
{
    std::unique_ptr<PhysicsThing> thing = make("touchTestWave");
    ticks(6, true); // 1 .. 6: one trigger however long it stays
    EXPECT_EQ(startTicks(kWaveId), std::vector<u32>{1});
    ticks(2, false); // 7, 8
    ticks(2, true);  // 9, 10
    EXPECT_EQ(startTicks(kWaveId), (std::vector<u32>{1, 9}));
    EXPECT_EQ(probe.ticks, (std::vector<u32>{2, 10}));
}

TEST_F(ContactTrigger, TheTriggerStopsTickingWhenNoContactRemains)
{
    std::unique_ptr<PhysicsThing> thing = make("");
    ticks(1, true); // 1: an empty configuration pulses and starts nothing
    EXPECT_TRUE(thing->isQueued());
    // The pulse is still up between ticks 1 and 2. The probe sees it early in tick 2, and it is
    // down again by the check after tick 4.
    EXPECT_EQ(owner.values[kPlatformTouch], 1.0f);
    EXPECT_TRUE(object.starts.empty());
    ticks(3, false); // 2 .. 4
    EXPECT_EQ(probe.ticks, std::vector<u32>{2});
    EXPECT_EQ(trigger(thing).contactCount(), 0u);
    EXPECT_FALSE(thing->isQueued());
    EXPECT_EQ(owner.values[kPlatformTouch], 0.0f);

    ticks(1, true); // 5: a death ends the record at the next run
    toucher.reset();
    // Standing holds a bare pointer to the toucher and must forget it before the clock runs again.
    standing.toucher = nullptr;
    ticks(1, false); // 6
    EXPECT_EQ(trigger(thing).contactCount(), 0u);
    EXPECT_FALSE(thing->isQueued());
}

// A deleted character's body may stay on the plate until it goes itself: the trigger neither asks
// its queries of the destroyed object nor starts anything on it, with queries or without.
TEST_F(ContactTrigger, ABodyWhoseObjectIsDestroyedTriggersNothingMore)
{
    for (const char* configuration : {"recur 1;touchTestWave", "recur 1;query !NoTarget;touchTestWave"}) {
        SCOPED_TRACE(configuration);
        // The probe lives as long as the fixture, so the pulse seen with the first configuration
        // must not count for the second.
        probe.ticks.clear();
        // A recorder apart from the fixture's own, so that it can be destroyed in the middle of
        // the test while the body lives on.
        auto owned = std::make_unique<Recorder>();
        owned->tick = &clock.currentTick;
        GameObjectManager& manager = GameObjectManager::instance();
        manager.removeThingOwner(toucher.get());
        manager.setThingOwner(toucher.get(), owned.get());
        std::unique_ptr<PhysicsThing> thing = make(configuration);
        ticks(2, true);
        const auto waves = [&] {
            return std::count_if(owned->starts.begin(), owned->starts.end(),
                                 [](const Recorder::Start& start) { return start.id == kWaveId; });
        };
        // These two show that the trigger did fire while the object lived; without them the later
        // check for no further pulse could pass on a trigger that never worked. The lambda reads
        // the recorder and must not be called after the reset below.
        ASSERT_EQ(waves(), 1);
        ASSERT_EQ(probe.ticks.size(), 1u);
        // Its owner's destructor takes the body out of the owner map; the body touches on.
        manager.removeThingOwner(toucher.get());
        owned.reset();
        // A trigger still firing would pulse in ticks 5 and 9 of this contact, and the probe's
        // count would rise above 1.
        ticks(8, true); // two recur intervals
        EXPECT_EQ(probe.ticks.size(), 1u) << "no further pulse";
        EXPECT_EQ(trigger(thing).contactCount(), 1u) << "the body's record stays while it touches";
        ticks(2, false);
    }
}

TEST_F(ContactTrigger, QueriesStrangersAndOtherEvents)
{
    struct Case {
        const char* configuration;
        bool triggers;
    };
    // The recorder answers no query, so "NoTarget" fails.
    const Case cases[] = {{"query !NoTarget;touchTestWave", true},
                          {"query NoTarget;touchTestWave", false},
                          {"query NoTarget || AlwaysTrue;touchTestWave", false}};
    for (const Case& c : cases) {
        object.starts.clear();
        probe.ticks.clear();
        // Each case gets a new trigger, so neither a contact record nor a running interval carries
        // over from the one before.
        std::unique_ptr<PhysicsThing> thing = make(c.configuration);
        ticks(2, true);
        EXPECT_EQ(!object.starts.empty(), c.triggers) << c.configuration;
        EXPECT_EQ(!probe.ticks.empty(), c.triggers) << c.configuration;
        EXPECT_EQ(trigger(thing).contactCount(), 1u) << "a record either way";
        ticks(3, false);
    }

    std::unique_ptr<PhysicsThing> thing = make("");
    // From here the contact comes from a body without an owner: it leaves no record and raises no
    // touch value.
    standing.toucher = &stranger; // belongs to no game object
    ticks(2, true);
    EXPECT_EQ(trigger(thing).contactCount(), 0u);
    EXPECT_EQ(owner.values[kPlatformTouch], 0.0f);

    zym::ThingEvent contact{2, &stranger, {0, 0, 0}, nullptr};
    zym::ThingEvent other{3, nullptr, {0, 0, 0}, nullptr};
    thing->notifyOwner(contact);
    thing->notifyOwner(other);
    // The list covers the whole test, so it also shows that none of the contacts reported in the
    // ticks above reached the owner.
    EXPECT_EQ(owner.messages, std::vector<s32>{3}); // contacts stay with the trigger
}

TEST_F(ContactTrigger, ConfigurationGrammar)
{
    struct Case {
        std::string text;
        bool accepted;
        f32 recur;
        size_t queries;
        size_t behaviours;
    };
    // "recur 1" has 7 characters, and with 248 semicolons the text is exactly 255 long, the most
    // accepted. The empty pieces between semicolons do nothing, so only the length decides this
    // case and the next.
    const std::string longest = "recur 1" + std::string(248, ';');
    const Case cases[] = {
        {"", true, FLT_MAX, 0, 0},
        {"recur 2.5;query !NoTarget;touchTestWave", true, 2.5f, 1, 1},
        {"RECUR 3 ; ; ;  Query NoTarget", true, 3.0f, 1, 0},
        {"query;query bad-name", true, FLT_MAX, 0, 0}, // queries that do not parse are dropped
        {"touchTestWave;touchTestWave 2 \"x\"", true, FLT_MAX, 0, 2},
        {"recur 1" + std::string(72, ' ') + "5", true, 1.0f, 0, 0}, // a piece keeps 79 characters
        {longest, true, 1.0f, 0, 0},
        {longest + ";", false, FLT_MAX, 0, 0}, // over 255 characters
        {"touchTestWave;recur", false, FLT_MAX, 0, 0},
        {"recur abc;touchTestWave", false, FLT_MAX, 0, 0},
        {"recur 2x", false, FLT_MAX, 0, 0},
    };
    // A new trigger with the defaults for each text, so a rejected one must still show FLT_MAX and
    // no children. For "touchTestWave;recur" this means that the good first piece is not kept
    // either.
    for (const Case& c : cases) {
        std::unique_ptr<PhysicsThing> thing = make(nullptr);
        ContactTriggerThing& made = trigger(thing);
        // In the text with 72 spaces, 7 + 72 = 79 characters fill the piece and the "5" is cut off
        // as the 80th, so the interval is 1.
        EXPECT_EQ(made.configure(c.text.c_str()), c.accepted) << c.text;
        EXPECT_EQ(made.recurInterval(), c.recur) << c.text;
        EXPECT_EQ(made.queryCount(), c.queries) << c.text;
        EXPECT_EQ(made.command().children.size(), c.behaviours) << c.text;
    }

    std::unique_ptr<PhysicsThing> thing = make("touchTestWave 2.5 \"hi\"");
    const BehaviorCommand& command = *trigger(thing).command().children.at(0);
    EXPECT_EQ(command.id, kWaveId);
    // Two values come from the text and the third is the owner's node, added after them. The count
    // is asserted because the lines below index the list.
    ASSERT_EQ(command.values.size(), 3u);
    EXPECT_EQ(command.values[0]->getTag(), kParamFloat);
    EXPECT_EQ(command.values[1]->getTag(), kParamString);
    EXPECT_EQ(command.values[2]->getTag(), kParamNode);
    EXPECT_EQ(command.values[2]->getNode(), &owner.node);
}

} // namespace
