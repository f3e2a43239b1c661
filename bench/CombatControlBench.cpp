// Cost of one frame of the fighting control for 100 fighters in mixed states: each control's tick
// (pending change, timers, the records' stored handlers, stopping at a state change) and its
// update (the movement step), against the floor: a plain loop calling one stored handler per
// fighter. The fighters have owners but no bodies, so what is measured is the state machine
// itself; every 30 frames the mix of states is entered again, as hits and inputs would.
#include "bench/CounterReporter.h"
#include "bench/RatioSummary.h"
#include "bench/RunBenchmarks.h"
#include "combat/CombatControl.h"
#include "combat/CombatOwner.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kFighters = 100;
constexpr int kRemixFrames = 30;
constexpr f32 kFrame = 1.0f / 60.0f;

// States with one or two records each, and two that push none.
constexpr s32 kMix[] = {CS_GROUND, CS_AIR,   CS_JUMP,  CS_GUARD,  CS_HIT,     CS_DOWN,       CS_FLOAT,
                        CS_DIZZY,  CS_SLEEP, CS_SPAWN, CS_WAKEUP, CS_CHARMED, CS_CUSTOMANIM, 9};

class BenchOwner final : public CombatOwner {
public:
    fw::GameObjectBase* gameObject() override { return nullptr; }
};

struct Fighters {
    Fighters()
    {
        for (int i = 0; i < kFighters; ++i) {
            controls.push_back(std::make_unique<CombatControl>());
            controls.back()->owner = &owner;
        }
        remix();
    }
    void remix()
    {
        int i = 0;
        for (auto& control : controls) {
            control->setState(kMix[i % int(std::size(kMix))], false, 0);
            if (control->records.empty())
                control->records.emplace_back(CS_NONE, &CombatControl::updateGround);
            ++i;
        }
    }

    BenchOwner owner;
    std::vector<std::unique_ptr<CombatControl>> controls;
};

void controlFrames(benchmark::State& state)
{
    Fighters fighters;
    int frame = 0;
    for (auto _ : state) {
        for (auto& control : fighters.controls) {
            control->tick(&kFrame);
            control->update(kFrame);
        }
        if (++frame == kRemixFrames) {
            frame = 0;
            fighters.remix();
        }
        benchmark::ClobberMemory();
    }
    state.counters["per_fighter"] = secondsPer(double(state.iterations()) * kFighters);
}

void floorLoop(benchmark::State& state)
{
    Fighters fighters;
    std::vector<CombatStateRecord> stored;
    for (auto& control : fighters.controls)
        stored.push_back(control->records.front());
    for (auto _ : state) {
        for (std::size_t i = 0; i < stored.size(); ++i) {
            CombatControl& control = *fighters.controls[i];
            (control.*stored[i].handler)(&kFrame, &stored[i]);
        }
        benchmark::ClobberMemory();
    }
    state.counters["per_fighter"] = secondsPer(double(state.iterations()) * kFighters);
}

} // namespace

BENCHMARK(controlFrames);
BENCHMARK(floorLoop);

int main(int argc, char** argv)
{
    CounterReporter reporter("per_fighter");
    if (!runBenchmarks(argc, argv, reporter))
        return 1;
    const double frames = reporter.value("controlFrames");
    const double floor = reporter.value("floorLoop");
    if (frames > 0 && floor > 0) {
        std::printf("fighting control, %d fighters: %6.2f ns per tick and update, floor %6.2f ns, ratio to "
                    "floor %5.2f\n",
                    kFighters, frames * 1e9, floor * 1e9, frames / floor);
        reportRatio("fighting control tick and update, 100 fighters", frames / floor, 4.0);
    }
    return 0;
}
