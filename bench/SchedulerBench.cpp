// Cost of one task run through the scheduler (wheel drain, order check, unlink, the virtual run
// and the task's own requeue) against the floor: a plain loop making the same virtual call on the
// same kind of objects. Tasks are spread over the 32 groups and over the wheel slots (periods of 1
// to 8 ticks, first wake ticks over the whole wheel).
#include "bench/CounterReporter.h"
#include "bench/RatioSummary.h"
#include "core/Scheduler.h"

#include <benchmark/benchmark.h>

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

// The same layout and the same virtual slot, minus the requeue.
class FloorTask : public Task {
public:
    void run() override { ++runs; }
    u64 runs = 0;
};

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
    state.counters["per_task"] =
        benchmark::Counter(double(after - before), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void floorLoop(benchmark::State& state)
{
    const int count = int(state.range(0));
    std::vector<std::unique_ptr<FloorTask>> owned;
    std::vector<Task*> tasks;
    for (int i = 0; i < count; ++i) {
        owned.push_back(std::make_unique<FloorTask>());
        tasks.push_back(owned.back().get());
    }
    for (auto _ : state) {
        for (Task* task : tasks) {
            benchmark::DoNotOptimize(task);
            task->run();
        }
        benchmark::ClobberMemory();
    }
    state.counters["per_task"] = benchmark::Counter(
        double(state.iterations()) * count, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(schedulerTicks)->Arg(10)->Arg(1000)->Arg(100000);
BENCHMARK(floorLoop)->Arg(10)->Arg(1000)->Arg(100000);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    CounterReporter reporter("per_task");
    benchmark::RunSpecifiedBenchmarks(&reporter);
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
    benchmark::Shutdown();
    return 0;
}
