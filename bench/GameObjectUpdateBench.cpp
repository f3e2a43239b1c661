// Cost of one manager pass (GameObjectManager::updateAll) over 10 000 game objects against the
// floor: a plain loop calling the same objects' own frame. The difference is the pass itself: the
// walk over the creation-order list, the suspended test and the empty flush at its end.
#include "bench/CounterReporter.h"
#include "bench/RatioSummary.h"
#include "bench/RunBenchmarks.h"
#include "gameobject/GameObjectManager.h"
#include "tests/support/GameObjects.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

constexpr int kObjects = 10000;
constexpr f32 kFrame = 1.0f / 60.0f;

// An object without behaviours that counts its updates.
class CountingObject final : public objecttest::PlainObject {
public:
    void update(f32) override { ++updates; }

    u64 updates = 0;
};

// Both runs walk the same objects, made once, so neither gains from where the allocator put them.
struct BenchObjects {
    GameObjectManager manager;
    std::vector<CountingObject*> objects; // in the manager's creation order
};

BenchObjects& benchObjects()
{
    static BenchObjects* made = [] {
        auto* bench = new BenchObjects;
        for (int i = 0; i < kObjects; ++i) {
            bench->objects.push_back(new CountingObject);
            bench->manager.adopt(bench->objects.back());
        }
        bench->manager.updateAll(kFrame); // the first updates out of the way
        return bench;
    }();
    return *made;
}

u64 totalUpdates(const std::vector<CountingObject*>& objects)
{
    u64 total = 0;
    for (const CountingObject* object : objects)
        total += object->updates;
    return total;
}

void managerPasses(benchmark::State& state)
{
    GameObjectManager& manager = benchObjects().manager;
    const std::vector<CountingObject*>& objects = benchObjects().objects;
    const u64 before = totalUpdates(objects);

    for (auto _ : state) {
        manager.updateAll(kFrame);
        benchmark::ClobberMemory();
    }

    const u64 ran = totalUpdates(objects) - before;
    if (ran != u64(state.iterations()) * objects.size())
        state.SkipWithError("an object missed its update");
    state.counters["per_object"] = secondsPer(double(ran));
}

void floorLoop(benchmark::State& state)
{
    const std::vector<CountingObject*>& objects = benchObjects().objects;
    for (auto _ : state) {
        for (CountingObject* object : objects)
            object->updateFrame(kFrame);
        benchmark::ClobberMemory();
    }
    state.counters["per_object"] = secondsPer(double(state.iterations()) * double(objects.size()));
}

} // namespace

BENCHMARK(managerPasses);
BENCHMARK(floorLoop);

int main(int argc, char** argv)
{
    CounterReporter reporter("per_object");
    if (!runBenchmarks(argc, argv, reporter))
        return 1;
    const double passed = reporter.value("managerPasses");
    const double floor = reporter.value("floorLoop");
    if (passed > 0 && floor > 0)
        std::printf(
            "game-object update, %d objects: %6.2f ns per object, floor %6.2f ns, ratio to floor %5.2f\n",
            kObjects, passed * 1e9, floor * 1e9, passed / floor);
    if (passed > 0 && floor > 0)
        reportRatio("game-object update, 10 000 objects", passed / floor, 2.0);
    benchObjects().manager.destroyAll();
    return 0;
}
