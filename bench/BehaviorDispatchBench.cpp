// Cost of one dispatcher pass (BehaviorSet::update) over many behaviour sets, each running three
// pooled behaviours on stacks of their own, against the floor: a plain loop calling the same
// behaviours' tick. The difference is the pass itself: the clock, the walk over the ring of
// stacks with its place mark, and acting on each answer.
#include "bench/CounterReporter.h"
#include "bench/RatioSummary.h"
#include "bench/RunBenchmarks.h"
#include "gameobject/behavior/Behavior.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "gameobject/behavior/BehaviorFactory.h"
#include "gameobject/behavior/BehaviorSet.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr int kSets = 10000;
constexpr int kBehaviorsPerSet = 3;
constexpr f32 kFrame = 1.0f / 60.0f;

BehaviorFactoryList& benchFactories()
{
    static BehaviorFactoryList factories;
    return factories;
}

// A pooled behaviour that keeps running, counting its updates.
class RunningBehavior final : public BehaviorBase {
public:
    explicit RunningBehavior(BehaviorCommand& command) : BehaviorBase(command) {}
    void update(f32) override { ++updates; }

    static void* operator new(std::size_t) = delete;
    static void operator delete(RunningBehavior* instance, std::destroying_delete_t)
    {
        pool.destroy(instance);
    }

    static PooledBehaviorFactory<RunningBehavior> pool;
    int poolSlot = -1;
    u64 updates = 0;
};

PooledBehaviorFactory<RunningBehavior> RunningBehavior::pool("RunningBehavior", kSets* kBehaviorsPerSet,
                                                             benchFactories());

class RunningSet final : public BehaviorSet {
public:
    ~RunningSet() override { destroyAllStacks(); }
    bool createBehavior(BehaviorCommand& command, BehaviorBase*& behavior) override
    {
        behavior = RunningBehavior::pool.create(command);
        return behavior != nullptr;
    }
};

// kSets sets of three running behaviours each; behaviors receives every behaviour, set by set.
std::vector<std::unique_ptr<RunningSet>> makeSets(std::vector<BehaviorBase*>& behaviors)
{
    RunningBehavior::pool.reserveInitial();
    std::vector<std::unique_ptr<RunningSet>> sets;
    for (int i = 0; i < kSets; ++i) {
        sets.push_back(std::make_unique<RunningSet>());
        for (int b = 0; b < kBehaviorsPerSet; ++b)
            behaviors.push_back(sets.back()->startById(b + 1).target());
    }
    return sets;
}

u64 totalUpdates(const std::vector<BehaviorBase*>& behaviors)
{
    u64 total = 0;
    for (BehaviorBase* behavior : behaviors)
        total += static_cast<RunningBehavior*>(behavior)->updates;
    return total;
}

void setPasses(benchmark::State& state)
{
    std::vector<BehaviorBase*> behaviors;
    auto sets = makeSets(behaviors);
    for (const auto& set : sets)
        set->update(kFrame); // the first updates out of the way
    const u64 before = totalUpdates(behaviors);

    for (auto _ : state) {
        for (const auto& set : sets)
            set->update(kFrame);
        benchmark::ClobberMemory();
    }

    const u64 ran = totalUpdates(behaviors) - before;
    if (ran != u64(state.iterations()) * behaviors.size())
        state.SkipWithError("a behaviour missed its update");
    state.counters["per_behavior"] = secondsPer(double(ran));
    sets.clear();
    RunningBehavior::pool.destroyAll();
}

void floorLoop(benchmark::State& state)
{
    std::vector<BehaviorBase*> behaviors;
    auto sets = makeSets(behaviors);
    for (const auto& set : sets)
        set->update(kFrame);
    for (auto _ : state) {
        for (BehaviorBase* behavior : behaviors) {
            behavior->tick();
        }
        benchmark::ClobberMemory();
    }
    state.counters["per_behavior"] = secondsPer(double(state.iterations()) * double(behaviors.size()));
    sets.clear();
    RunningBehavior::pool.destroyAll();
}

} // namespace

BENCHMARK(setPasses);
BENCHMARK(floorLoop);

int main(int argc, char** argv)
{
    CounterReporter reporter("per_behavior");
    if (!runBenchmarks(argc, argv, reporter))
        return 1;
    const double passed = reporter.value("setPasses");
    const double floor = reporter.value("floorLoop");
    if (passed > 0 && floor > 0)
        std::printf(
            "behaviour dispatch, %d sets of %d: %6.2f ns per behaviour tick, floor %6.2f ns, ratio to "
            "floor %5.2f\n",
            kSets, kBehaviorsPerSet, passed * 1e9, floor * 1e9, passed / floor);
    if (passed > 0 && floor > 0)
        reportRatio("behaviour dispatch, 10 000 sets of 3", passed / floor, 2.0);
    return 0;
}
