// One tick of 1 000 running graph instances, each following an owner that moved since the last
// tick (a root transform carrying an arm and a locator, hung from the instance's placement),
// against the floor: the same 1 000 graphs run directly by the node-graph runtime, each root
// transform hung from a placement group of its own that the floor moves, and each graph evaluated
// in turn. The difference is what the instances add: following the owners and the scheduler.
#include "bench/CounterReporter.h"
#include "bench/GraphResourceBlock.h"
#include "bench/RatioSummary.h"
#include "bench/RunBenchmarks.h"
#include "body/BodyNode.h"
#include "core/Allocator.h"
#include "core/Scheduler.h"
#include "gameobject/GameObjectGenerator.h"
#include "scene/GraphOwner.h"
#include "scene/NodeGraphInstance.h"
#include "scene/nodes/NodeTypes.h"
#include "scene/nodes/TransformNode.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kInstances = 1000;

// An owner that stands where the benchmark puts it and asks nothing else.
class MovingOwner : public GraphOwner {
public:
    void getWorldMatrix(Matrix44& out) const override { out = matrix; }
    void getCells(CellIdList&) const override {}
    void getEffectInputs(std::vector<f32>&) override {}
    void setEffectOutputs(const std::vector<f32>&) override {}
    u32 findBone(const char*) const override { return 0; }
    void getBoneSnapshot(u32, TransformSnapshot&) const override {}

    Matrix44 matrix;
};

// The effect graph every instance and every floor graph is built from.
resbuild::NodeGraphDescription effectDescription()
{
    resbuild::NodeDescription root;
    root.type = "transform";
    root.name = "root";
    resbuild::NodeDescription arm = root;
    arm.name = "arm";
    arm.parent = "root";
    arm.values = {{"translateZ", 1.0f}};
    resbuild::NodeDescription tip;
    tip.type = "locator";
    tip.name = "tip";
    tip.parent = "arm";
    resbuild::NodeGraphDescription description;
    description.nodes = {root, arm, tip};
    return description;
}

void runningInstances(benchmark::State& state)
{
    GraphResourceBlock effect(effectDescription());
    if (!effect.ready) {
        state.SkipWithError("the effect graph did not build");
        return;
    }
    Scheduler clock;
    std::vector<std::unique_ptr<MovingOwner>> owners;
    std::vector<std::unique_ptr<NodeGraphInstance>> instances;
    for (int i = 0; i < kInstances; ++i) {
        owners.push_back(std::make_unique<MovingOwner>());
        mat44Identity(owners.back()->matrix);
        instances.push_back(std::make_unique<NodeGraphInstance>(&clock));
        if (!instances.back()->bind(effect.resource(), CellIdList(), owners.back().get(),
                                    defaultHeapAllocators[1], nullptr)) {
            state.SkipWithError("an instance did not build");
            return;
        }
    }
    f32 x = 0.0f;
    for (auto _ : state) {
        x += 0.01f;
        for (const std::unique_ptr<MovingOwner>& owner : owners)
            owner->matrix.m[3][0] = x;
        clock.run(clock.currentTick + 1, 1.0f);
    }
    state.counters["per_tick"] = perIteration(state);
}

void directGraphs(benchmark::State& state)
{
    GraphResourceBlock effect(effectDescription());
    if (!effect.ready) {
        state.SkipWithError("the effect graph did not build");
        return;
    }
    std::vector<std::unique_ptr<NodeGraph>> graphs;
    std::vector<TransformGroup> placements(kInstances);
    for (int i = 0; i < kInstances; ++i) {
        graphs.push_back(std::make_unique<NodeGraph>(nullptr, SCHED_FX));
        if (!graphs.back()->build(defaultHeapAllocators[1], effect.resource(), nullptr, CellIdList(),
                                  nullptr)) {
            state.SkipWithError("a graph did not build");
            return;
        }
        graphs.back()->evaluate();
        placements[graphs.size() - 1].addChild(graphs.back()->findNodeByName("root")->asTransform());
    }
    Matrix44 placement;
    mat44Identity(placement);
    for (auto _ : state) {
        placement.m[3][0] += 0.01f;
        for (size_t i = 0; i < graphs.size(); ++i) {
            placements[i].setMatrix(placement);
            graphs[i]->evaluate();
        }
    }
    state.counters["per_tick"] = perIteration(state);
}

} // namespace

BENCHMARK(runningInstances);
BENCHMARK(directGraphs);

int main(int argc, char** argv)
{
    registerBodyNodeType();
    registerNodeTypes();
    registerGameObjectGeneratorNode();
    NodeGraph::liveLimit = 2 * kInstances + 10;
    CounterReporter reporter("per_tick");
    if (!runBenchmarks(argc, argv, reporter))
        return 1;
    const double instances = reporter.value("runningInstances");
    const double floor = reporter.value("directGraphs");
    if (instances > 0 && floor > 0) {
        std::printf("graph instances, %d following moving owners: %.2f us per tick, floor %.2f us, "
                    "ratio to floor %.2f\n",
                    kInstances, instances * 1e6, floor * 1e6, instances / floor);
        reportRatio("graph instances, 1 000 following owners", instances / floor, 2.0);
    }
    return 0;
}
