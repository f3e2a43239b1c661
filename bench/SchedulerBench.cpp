// Cost of one task run through the scheduler (wheel drain, order check, unlink, the virtual run
// and the task's own requeue) against the floor: the least the same work needs, a virtual call on
// the same kind of objects whose run appends the task's pointer to the bucket of its next tick and
// group (one vector per wheel slot and group, walked in group order, the order inside a group not
// kept). Tasks are spread over the 32 groups and over the wheel slots (periods of 1 to 8 ticks,
// first wake ticks over the whole wheel).
#include "bench/CounterReporter.h"
#include "bench/RatioSummary.h"
#include "bench/RunBenchmarks.h"
#include "core/Scheduler.h"

#include <benchmark/benchmark.h>

#include <bit>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

class RequeueingTask : public Task {
public:
    RequeueingTask(Scheduler* scheduler, int group, u32 period) : Task(scheduler, group), period(period) {}
    void run() override
    {
        ++runs;
        scheduleAt(scheduler->currentTick + period);
    }
    u32 period;
    u64 runs = 0;
};

// Buckets of task pointers, one per wheel slot and group: the cheapest structure that still
// queues every run task for a later tick and runs each tick's tasks group by group.
struct FloorBuckets {
    void add(u32 tick, int group, Task* task)
    {
        const u32 slot = tick & (kWheelSlots - 1);
        due[slot][group].push_back(task);
        groupsDue[slot] |= 1u << group;
    }
    std::vector<Task*> due[kWheelSlots][kSchedulerGroups];
    u32 groupsDue[kWheelSlots] = {}; // bit g: the slot's bucket of group g is not empty
    u32 tick = 1;
};

// The same layout and the same virtual slot; its run requeues it into the buckets.
class FloorTask : public Task {
public:
    FloorTask(FloorBuckets& buckets, int group, u32 period)
        : buckets(buckets), slotGroup(group), period(period)
    {}
    void run() override
    {
        ++runs;
        buckets.add(buckets.tick + period, slotGroup, this);
    }
    FloorBuckets& buckets;
    int slotGroup;
    u32 period;
    u64 runs = 0;
};

// One tick of the floor: the non-empty groups of the tick's slot in order, each bucket swapped out
// before it runs so that requeues into the same slot wait for its next turn.
void floorTick(FloorBuckets& buckets, std::vector<Task*>& running)
{
    const u32 slot = buckets.tick & (kWheelSlots - 1);
    while (const u32 pending = buckets.groupsDue[slot]) {
        const int group = std::countr_zero(pending);
        buckets.groupsDue[slot] &= ~(1u << group);
        running.swap(buckets.due[slot][group]);
        for (Task* task : running)
            task->run();
        running.clear();
    }
    ++buckets.tick;
}

constexpr int kTaskCounts[] = {10, 1000, 100000};

void schedulerTicks(benchmark::State& state)
{
    const int count = int(state.range(0));
    auto scheduler = std::make_unique<Scheduler>();
    std::vector<std::unique_ptr<RequeueingTask>> tasks;
    for (int i = 0; i < count; ++i) {
        tasks.push_back(std::make_unique<RequeueingTask>(scheduler.get(), i % kSchedulerGroups, 1 + i % 8));
        tasks.back()->scheduleAt(scheduler->nextTick + 1 + u32(i % kWheelSlots));
    }
    scheduler->run(scheduler->currentTick + kWheelSlots, 1.0f); // every task has run once
    u64 before = 0;
    for (const auto& task : tasks)
        before += task->runs;

    for (auto _ : state)
        scheduler->run(scheduler->currentTick + 1, 1.0f);

    u64 after = 0;
    for (const auto& task : tasks)
        after += task->runs;
    state.counters["per_task"] = secondsPer(double(after - before));
}

void floorLoop(benchmark::State& state)
{
    const int count = int(state.range(0));
    auto buckets = std::make_unique<FloorBuckets>();
    std::vector<std::unique_ptr<FloorTask>> tasks;
    for (int i = 0; i < count; ++i) {
        tasks.push_back(std::make_unique<FloorTask>(*buckets, i % kSchedulerGroups, 1 + i % 8));
        const u32 first = buckets->tick + 1 + u32(i % kWheelSlots);
        buckets->add(first, i % kSchedulerGroups, tasks.back().get());
    }
    std::vector<Task*> running;
    for (int i = 0; i < kWheelSlots; ++i) // every task has run once
        floorTick(*buckets, running);
    u64 before = 0;
    for (const auto& task : tasks)
        before += task->runs;

    for (auto _ : state) {
        floorTick(*buckets, running);
        benchmark::ClobberMemory();
    }

    u64 after = 0;
    for (const auto& task : tasks)
        after += task->runs;
    state.counters["per_task"] = secondsPer(double(after - before));
}

} // namespace

BENCHMARK(schedulerTicks)->Arg(10)->Arg(1000)->Arg(100000);
BENCHMARK(floorLoop)->Arg(10)->Arg(1000)->Arg(100000);

int main(int argc, char** argv)
{
    CounterReporter reporter("per_task");
    if (!runBenchmarks(argc, argv, reporter))
        return 1;
    for (int count : kTaskCounts) {
        char scheduledName[64];
        char floorName[64];
        std::snprintf(scheduledName, sizeof scheduledName, "schedulerTicks/%d", count);
        std::snprintf(floorName, sizeof floorName, "floorLoop/%d", count);
        const double scheduled = reporter.value(scheduledName);
        const double floor = reporter.value(floorName);
        if (scheduled <= 0 || floor <= 0)
            continue;
        std::printf("scheduler, %6d tasks: %7.2f ns per task run, floor %6.2f ns, ratio to floor %5.2f\n",
                    count, scheduled * 1e9, floor * 1e9, scheduled / floor);
        char path[64];
        std::snprintf(path, sizeof path, "scheduler, %d tasks", count);
        reportRatio(path, scheduled / floor, count >= 100000 ? 4.0 : 2.0);
    }
    return 0;
}
