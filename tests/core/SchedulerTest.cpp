#include "core/Scheduler.h"

#include "core/Log.h"
#include "platform/os/Os.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace {

struct Event {
    u32 tick;
    int id;
    bool operator==(const Event&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Event& event)
{
    return out << "{tick " << event.tick << ", task " << event.id << "}";
}

// Records each run as (tick, id), then does whatever the test gives it to do.
class Probe : public Task {
public:
    Probe(Scheduler* scheduler, int group, int id, std::vector<Event>* log)
        : Task(scheduler, group), id(id), log(log)
    {}
    void run() override
    {
        log->push_back({scheduler->currentTick, id});
        ++runs;
        if (action)
            action(*this);
    }
    void cancel() override { ++cancels; }

    int id;
    std::vector<Event>* log;
    std::function<void(Probe&)> action;
    int runs = 0;
    int cancels = 0;
};

void runTicks(Scheduler& scheduler, u32 count)
{
    scheduler.run(scheduler.currentTick + count, 1.0f);
}

struct DelayCase {
    u32 ahead;       // wake tick = nextTick + ahead, scheduled between runs
    bool inOverflow; // where it waits
};

// The wheel holds the next 64 ticks (0..63 ahead); 64 ahead is the first overflow tick.
const DelayCase kDelayCases[] = {
    {0, false}, {1, false}, {63, false}, {64, true}, {65, true}, {100, true}, {200, true}, {1000, true},
};

class SchedulerDelay : public testing::TestWithParam<DelayCase> {};

TEST_P(SchedulerDelay, RunsExactlyAtItsWakeTick)
{
    Scheduler scheduler;
    runTicks(scheduler, 7); // off tick 1, so slot arithmetic is not trivially aligned
    std::vector<Event> log;
    Probe probe(&scheduler, SCHED_FX, 1, &log);
    const u32 wake = scheduler.nextTick + GetParam().ahead;
    probe.scheduleAt(wake);
    EXPECT_EQ(taskListContains(&scheduler.overflow, &probe), GetParam().inOverflow);
    EXPECT_EQ(taskListContains(&scheduler.wheel[wake & 63], &probe), !GetParam().inOverflow);

    runTicks(scheduler, GetParam().ahead + 70);
    EXPECT_EQ(log, (std::vector<Event>{{wake, 1}}));
    EXPECT_FALSE(probe.isQueued());
}

INSTANTIATE_TEST_SUITE_P(Ticks, SchedulerDelay, testing::ValuesIn(kDelayCases));

TEST(Scheduler, BetweenRunsCurrentAndEarlierTicksRunInTheNextTick)
{
    Scheduler scheduler;
    runTicks(scheduler, 3);
    ASSERT_EQ(scheduler.currentTick, scheduler.nextTick);
    std::vector<Event> log;
    Probe current(&scheduler, SCHED_LUA, 1, &log);
    Probe earlier(&scheduler, SCHED_LUA, 2, &log);
    const u32 tick = scheduler.currentTick;
    current.scheduleAt(tick);
    earlier.scheduleAt(tick - 2);
    EXPECT_TRUE(taskListContains(&scheduler.wheel[tick & 63], &current));
    EXPECT_TRUE(taskListContains(&scheduler.groups[SCHED_LUA], &earlier));

    runTicks(scheduler, 2);
    EXPECT_EQ(log, (std::vector<Event>{{tick, 1}, {tick, 2}}));
}

TEST(Scheduler, RequeueForNowRunsInTheSamePassForNextTickInTheNext)
{
    Scheduler scheduler;
    std::vector<Event> log;
    Probe again(&scheduler, SCHED_FREE, 1, &log);
    Probe later(&scheduler, SCHED_FREE, 2, &log);
    Probe other(&scheduler, SCHED_FX, 3, &log);
    again.action = [](Probe& self) {
        if (self.runs < 3)
            self.scheduleAt(self.scheduler->currentTick);
    };
    later.action = [](Probe& self) {
        if (self.runs < 2)
            self.scheduleAt(self.scheduler->currentTick + 1);
    };
    again.scheduleAt(1);
    later.scheduleAt(1);
    other.scheduleAt(1);
    runTicks(scheduler, 3);
    // The requeued tasks go to the tail of the group being run, after the tasks already in it.
    EXPECT_EQ(log, (std::vector<Event>{{1, 1}, {1, 2}, {1, 1}, {1, 1}, {1, 3}, {2, 2}}));
}

TEST(Scheduler, GroupsRunInOrderAndTasksInCreationOrder)
{
    Scheduler scheduler;
    std::vector<Event> log;
    Probe fx(&scheduler, SCHED_FX, 1, &log);
    Probe luaFirst(&scheduler, SCHED_LUA, 2, &log);
    Probe luaSecond(&scheduler, SCHED_LUA, 3, &log);
    Probe luaThird(&scheduler, SCHED_LUA, 4, &log);
    Probe trigger(&scheduler, SCHED_FX, 5, &log);
    Probe luaFourth(&scheduler, SCHED_LUA, 6, &log);
    runTicks(scheduler, 5);
    const u32 tick = scheduler.nextTick + 2;
    // Queued against creation order. The trigger queues luaThird for its own tick after group 2
    // has run, so luaThird waits in the group list and the wheel's tasks land behind it: the
    // list must be sorted.
    luaFourth.scheduleAt(tick);
    luaSecond.scheduleAt(tick);
    fx.scheduleAt(tick);
    luaFirst.scheduleAt(tick);
    trigger.action = [&](Probe& self) { luaThird.scheduleAt(self.scheduler->currentTick); };
    trigger.scheduleAt(tick - 1);
    runTicks(scheduler, 3);
    EXPECT_EQ(log,
              (std::vector<Event>{{tick - 1, 5}, {tick, 2}, {tick, 3}, {tick, 4}, {tick, 6}, {tick, 1}}));
}

TEST(Scheduler, RunWithoutTicksOnlyUpdatesTheScaledTiming)
{
    Scheduler scheduler;
    scheduler.secondsPerTick = 0.02f;
    scheduler.tickRate = 50.0f;
    runTicks(scheduler, 4);
    std::vector<Event> log;
    Probe probe(&scheduler, SCHED_FREE, 1, &log);
    probe.scheduleAt(scheduler.currentTick);
    const u32 next = scheduler.nextTick;

    scheduler.run(next, 0.5f);
    scheduler.run(next - 3, 0.5f);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(scheduler.nextTick, next);
    EXPECT_EQ(scheduler.currentTick, next);
    EXPECT_EQ(scheduler.currentGroup, -1);
    EXPECT_FLOAT_EQ(scheduler.scaledSecondsPerTick, 0.01f);
    EXPECT_FLOAT_EQ(scheduler.scaledTickRate, 100.0f);
}

std::vector<int> callbackLog;

TEST(Scheduler, CallbacksSeeNonEmptyGroupsAndEveryTickEnd)
{
    callbackLog.clear();
    Scheduler scheduler;
    scheduler.groupCallback = [](s32 group) { callbackLog.push_back(group); };
    scheduler.afterTaskCallback = [] { callbackLog.push_back(100); };
    std::vector<Event> log;
    Probe a(&scheduler, SCHED_FX, 1, &log);
    Probe b(&scheduler, SCHED_LUA, 2, &log);
    Probe c(&scheduler, SCHED_LUA, 3, &log);
    a.scheduleAt(2);
    b.scheduleAt(2);
    c.scheduleAt(2);
    runTicks(scheduler, 3);
    EXPECT_EQ(callbackLog, (std::vector<int>{-1, 2, 100, 100, 9, 100, -1, -1}));
    scheduler.groupCallback = nullptr;
}

TEST(Scheduler, ClearCancelsEveryQueuedTaskOnce)
{
    Scheduler scheduler;
    runTicks(scheduler, 2);
    std::vector<Event> log;
    Probe due(&scheduler, 3, 1, &log);
    Probe wheel(&scheduler, 20, 2, &log);
    Probe far(&scheduler, 31, 3, &log);
    Probe idle(&scheduler, 0, 4, &log);
    due.scheduleAt(0);
    wheel.scheduleAt(scheduler.nextTick + 10);
    far.scheduleAt(scheduler.nextTick + 500);
    // A heap task whose cancel deletes it, as script tasks do.
    class SelfDeleting : public Task {
    public:
        explicit SelfDeleting(Scheduler* s) : Task(s, SCHED_LUA) {}
        void run() override {}
        void cancel() override { delete this; }
    };
    (new SelfDeleting(&scheduler))->scheduleAt(scheduler.nextTick + 1);
    const u32 current = scheduler.currentTick;
    const u32 next = scheduler.nextTick;
    EXPECT_EQ(scheduler.queuedCount(), 4) << "a due list, two wheel slots and the overflow list";

    scheduler.clear();
    EXPECT_EQ(scheduler.queuedCount(), 0);
    for (Probe* probe : {&due, &wheel, &far})
        EXPECT_EQ(probe->cancels, 1) << probe->id;
    EXPECT_EQ(idle.cancels, 0);
    EXPECT_EQ(scheduler.currentTick, current);
    EXPECT_EQ(scheduler.nextTick, next);
    runTicks(scheduler, 600);
    EXPECT_TRUE(log.empty());
}

TEST(Scheduler, QueueingAQueuedTaskMovesIt)
{
    Scheduler scheduler;
    std::vector<Event> log;
    Probe probe(&scheduler, SCHED_FX, 1, &log);
    probe.scheduleAt(200);
    probe.scheduleAt(10);
    probe.scheduleAt(0);
    probe.scheduleAt(5);
    EXPECT_EQ(scheduler.queuedCount(), 1);

    // Inside run, queueing twice (a script that yields two waits at once does this) leaves it in
    // the last list only.
    probe.action = [](Probe& self) {
        if (self.runs == 1) {
            self.scheduleAt(self.scheduler->currentTick + 3);
            self.scheduleAt(self.scheduler->currentTick + 100);
            self.scheduleAt(self.scheduler->currentTick + 2);
        }
    };
    runTicks(scheduler, 300);
    EXPECT_EQ(log, (std::vector<Event>{{5, 1}, {7, 1}}));
    EXPECT_EQ(scheduler.queuedCount(), 0);
}

// Logs its run, then deletes itself.
class SelfDeletingProbe : public Task {
public:
    SelfDeletingProbe(Scheduler* scheduler, int id, std::vector<Event>* log)
        : Task(scheduler, SCHED_FX), id(id), log(log)
    {}
    void run() override
    {
        log->push_back({scheduler->currentTick, id});
        delete this;
    }
    int id;
    std::vector<Event>* log;
};

TEST(Scheduler, TasksMayBeDeletedWhileQueuedAndInsideRun)
{
    Scheduler scheduler;
    std::vector<Event> log;
    Probe first(&scheduler, SCHED_FX, 1, &log);
    Probe* second = new Probe(&scheduler, SCHED_FX, 2, &log);
    Probe third(&scheduler, SCHED_FX, 3, &log);
    Task* selfDeleting = new SelfDeletingProbe(&scheduler, 4, &log);
    Probe* waiting = new Probe(&scheduler, SCHED_FX, 5, &log);
    // The first deletes the next task of its own group list.
    first.action = [&](Probe&) { delete second; };
    for (Task* task : std::initializer_list<Task*>{&first, second, &third, selfDeleting})
        task->scheduleAt(2);
    waiting->scheduleAt(40);
    delete waiting;
    runTicks(scheduler, 50);
    EXPECT_EQ(log, (std::vector<Event>{{2, 1}, {2, 3}, {2, 4}}));
    EXPECT_EQ(scheduler.queuedCount(), 0);
}

TEST(Scheduler, IsAheadFollowsThePosition)
{
    Scheduler scheduler;
    runTicks(scheduler, 9); // between runs: currentTick = nextTick = 10
    EXPECT_FALSE(scheduler.isAhead(9, 31));
    EXPECT_TRUE(scheduler.isAhead(10, 0));
    EXPECT_TRUE(scheduler.isAhead(11, 0));

    std::vector<Event> log;
    Probe inside(&scheduler, SCHED_FX, 1, &log);
    std::vector<bool> answers;
    inside.action = [&](Probe& self) {
        const u32 tick = self.scheduler->currentTick;
        for (int group : {SCHED_LUA, SCHED_FX, SCHED_PARTICLES})
            answers.push_back(self.scheduler->isAhead(tick, group));
        answers.push_back(self.scheduler->isAhead(tick - 1, 31));
        answers.push_back(self.scheduler->isAhead(tick + 1, 0));
    };
    inside.scheduleAt(10);
    runTicks(scheduler, 1);
    EXPECT_EQ(answers, (std::vector<bool>{false, false, true, false, true}));
}

TEST(Scheduler, ScheduleNowRunsAtTheNextOpportunity)
{
    Scheduler scheduler;
    runTicks(scheduler, 4);
    std::vector<Event> log;
    Probe before(&scheduler, SCHED_LUA, 1, &log);
    Probe same(&scheduler, SCHED_FX, 2, &log);
    Probe after(&scheduler, SCHED_PARTICLES, 3, &log);
    Probe waker(&scheduler, SCHED_FX, 4, &log);
    waker.action = [&](Probe&) {
        before.scheduleNow();
        same.scheduleNow();
        after.scheduleNow();
    };
    // Between runs: the first tick of the next run.
    const u32 tick = scheduler.currentTick;
    waker.scheduleNow();
    runTicks(scheduler, 3);
    EXPECT_EQ(log, (std::vector<Event>{{tick, 4}, {tick, 3}, {tick + 1, 1}, {tick + 1, 2}}));
}

TEST(Scheduler, SortGroupRestoresCreationOrder)
{
    Scheduler scheduler;
    std::vector<Event> log;
    std::vector<std::unique_ptr<Probe>> probes;
    for (int i = 0; i < 37; ++i)
        probes.push_back(std::make_unique<Probe>(&scheduler, SCHED_FX, i, &log));
    for (u32 count : {0u, 1u, 2u, 3u, 5u, 8u, 37u}) {
        std::vector<Probe*> order;
        for (u32 i = 0; i < count; ++i)
            order.push_back(probes[i].get());
        // A fixed scramble: reversed halves interleaved.
        std::reverse(order.begin(), order.end());
        std::stable_partition(order.begin(), order.end(), [](Probe* p) { return p->id % 3 == 1; });
        SentinelTask head;
        for (Probe* probe : order) {
            probe->next = &head; // append by hand: the list is not a scheduler's
            probe->prev = head.prev;
            head.prev->next = probe;
            head.prev = probe;
        }
        Scheduler::sortGroup(&head);
        std::vector<int> ids;
        for (Task* task = head.next; task != &head; task = task->next) {
            ids.push_back(static_cast<Probe*>(task)->id);
            EXPECT_EQ(task->next->prev, task);
        }
        std::vector<int> expected(count);
        for (u32 i = 0; i < count; ++i)
            expected[i] = int(i);
        EXPECT_EQ(ids, expected) << count;
        EXPECT_EQ(head.prev->next, &head);
        cancelTaskList(&head);
    }
}

// How the tasks of one test are queued: the order decides how a wheel slot's tasks fall into runs
// of one group, which the drain moves whole.
enum class QueueOrder {
    GroupRuns,   // by group, then creation: each slot holds long runs already in order
    Interleaved, // round robin over the groups: runs of one task
    Reversed,    // by group, creation order reversed inside each group
    Shuffled,    // a fixed pseudo-random order, some tasks queued twice
};

class SchedulerSlotShape : public testing::TestWithParam<QueueOrder> {};

TEST_P(SchedulerSlotShape, EachTickRunsByGroupThenCreation)
{
    Scheduler scheduler;
    std::vector<Event> log;
    std::vector<std::unique_ptr<Probe>> probes;
    constexpr int kProbes = 600;
    constexpr u32 kSpread = 4;
    for (int i = 0; i < kProbes; ++i)
        probes.push_back(std::make_unique<Probe>(&scheduler, (i * 7) % 13 + (i % 3) * 9, i, &log));
    runTicks(scheduler, 3);
    const u32 first = scheduler.nextTick;
    auto wakeOf = [&](const Probe& probe) { return first + u32(probe.id * 5 % kSpread); };

    std::vector<Probe*> order;
    for (auto& probe : probes)
        order.push_back(probe.get());
    auto byGroup = [](Probe* a, Probe* b) { return a->group() < b->group(); };
    switch (GetParam()) {
    case QueueOrder::GroupRuns:
        std::stable_sort(order.begin(), order.end(), byGroup);
        break;
    case QueueOrder::Interleaved:
        std::sort(order.begin(), order.end(), [](Probe* a, Probe* b) {
            return std::pair(a->id / 32, a->group()) < std::pair(b->id / 32, b->group());
        });
        break;
    case QueueOrder::Reversed:
        std::reverse(order.begin(), order.end());
        std::stable_sort(order.begin(), order.end(), byGroup);
        break;
    case QueueOrder::Shuffled: {
        u32 state = 99;
        for (size_t i = order.size() - 1; i > 0; --i) {
            state = state * 1664525u + 1013904223u;
            std::swap(order[i], order[(state >> 8) % (i + 1)]);
        }
        for (size_t i = 0; i < order.size(); i += 11)
            order.push_back(order[i]); // queued again: moved to the tail of its slot
        break;
    }
    }
    for (Probe* probe : order)
        probe->scheduleAt(wakeOf(*probe));
    // One task of each tick queues a task of a lower group for its own tick: that group has run,
    // so it waits in its list for the next tick, ahead of the slot's tasks.
    Probe late(&scheduler, 1, kProbes, &log);
    probes[kProbes - 1]->action = [&](Probe& self) { late.scheduleAt(self.scheduler->currentTick); };

    runTicks(scheduler, kSpread + 1);
    std::vector<std::tuple<u32, int, int>> expected;
    for (auto& probe : probes)
        expected.emplace_back(wakeOf(*probe), probe->group(), probe->id);
    const u32 lastWake = wakeOf(*probes[kProbes - 1]);
    expected.emplace_back(lastWake + 1, late.group(), late.id);
    std::sort(expected.begin(), expected.end());
    std::vector<Event> expectedLog;
    for (const auto& [tick, group, id] : expected)
        expectedLog.push_back({tick, id});
    EXPECT_EQ(log, expectedLog);
    EXPECT_EQ(scheduler.queuedCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Orders, SchedulerSlotShape,
                         testing::Values(QueueOrder::GroupRuns, QueueOrder::Interleaved, QueueOrder::Reversed,
                                         QueueOrder::Shuffled));

TEST(Scheduler, NestedRunRestartsTheOuterTickFromTheFirstGroup)
{
    Scheduler scheduler;
    std::vector<Event> log;
    Probe outer(&scheduler, SCHED_LUA, 1, &log);
    Probe early(&scheduler, SCHED_FREE, 2, &log);
    Probe later(&scheduler, SCHED_FX, 3, &log);
    Probe rejoin(&scheduler, SCHED_FREE, 4, &log);
    const u32 tick = scheduler.nextTick;
    outer.scheduleAt(tick);
    later.scheduleAt(tick);
    // Inside the outer tick the task runs the next tick itself (group 0, then the group 9 task
    // left from the outer tick), then queues a group-0 task as due: the outer loop goes on from
    // the group counter the nested run left, so it starts again from group 0 and runs it.
    outer.action = [&](Probe& self) {
        early.scheduleAt(tick + 1);
        self.scheduler->run(tick + 2, 1.0f);
        rejoin.scheduleAt(tick);
    };
    scheduler.run(tick + 1, 1.0f);
    EXPECT_EQ(log, (std::vector<Event>{{tick, 1}, {tick + 1, 2}, {tick + 1, 3}, {tick + 2, 4}}));
    EXPECT_EQ(scheduler.currentGroup, -1);
}

TEST(Scheduler, ProcessWideInstanceTicksOnce)
{
    Scheduler* scheduler = Scheduler::instance();
    EXPECT_EQ(Scheduler::instance(), scheduler);
    const u32 tick = scheduler->currentTick;
    std::vector<Event> log;
    Probe probe(scheduler, SCHED_LUA, 1, &log);
    probe.scheduleAt(tick);
    tickInstance();
    EXPECT_EQ(scheduler->currentTick, tick + 1);
    EXPECT_EQ(log, (std::vector<Event>{{tick, 1}}));
}

bool assertSeen = false;

TEST(Scheduler, GroupOutOfRangeIsReportedAndKeptInRange)
{
    setAssertHook([](const char*, const char*, const char*, int) {
        assertSeen = true;
        return false;
    });
    Scheduler scheduler;
    std::vector<Event> log;
    Probe probe(&scheduler, 40, 1, &log);
    setAssertHook(nullptr);
#ifndef NDEBUG
    EXPECT_TRUE(assertSeen);
#endif
    EXPECT_EQ(probe.group(), 8);
    probe.scheduleAt(0);
    runTicks(scheduler, 1);
    EXPECT_EQ(log.size(), 1u);
}

struct NameCase {
    int group;
    const char* name;
};

TEST(Scheduler, GroupNames)
{
    const NameCase cases[] = {
        {0, "SCHED_FREE"},    {1, "SCHED_INPUT"},          {2, "SCHED_LUA"},
        {3, "Unknown Group"}, {4, "SCHED_MAIN_NODEGRAPH"}, {8, "SCHED_CRITTER_FXMARKERS"},
        {11, "SCHED_PURGE"},  {12, "Unknown Group"},       {31, "Unknown Group"},
        {-1, "Unknown Group"}};
    for (const NameCase& c : cases)
        EXPECT_STREQ(schedulerGroupName(c.group), c.name) << c.group;
}

TEST(SchedulerDeathTest, ExhaustedHeapWhileCreatingTheInstanceIsFatal)
{
    // A fresh process: the instance must not exist yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            os::setHeapLimit(64);
            Scheduler::instance();
        },
        testing::ExitedWithCode(3), "Out of memory -- allocation of [0-9]+ bytes failed.");
}

} // namespace
