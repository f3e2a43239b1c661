// One evaluation pass of a 10 000-node graph (100 chains of 100 "blendWeighted" nodes, each
// feeding the next) in which 1% of the nodes changed since the last pass, against the floor: the
// same nodes as plain records in a flat array, where a change marks its node in a bit set and the
// pass finds the marked nodes in stored order, recomputes them and passes their outputs on. (A
// pass cannot be handed its dirty nodes: finding them, in order, is part of its work.) The changed
// attribute is a weight the node does not use, so each dirty node runs once and its unchanged
// output stops at the next node, in both programs.
#include "bench/CounterReporter.h"
#include "bench/GraphResourceBlock.h"
#include "bench/RatioSummary.h"
#include "bench/RunBenchmarks.h"
#include "body/BodyNode.h"
#include "core/Allocator.h"
#include "core/Memory.h"
#include "gameobject/GameObjectGenerator.h"
#include "scene/NodeGraph.h"
#include "scene/nodes/NodeTypes.h"
#include "tools/resbuild/NodeGraphWriter.h"

#include <benchmark/benchmark.h>

#include <bit>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kChains = 100;
constexpr int kChainLength = 100;
constexpr int kNodes = kChains * kChainLength;
constexpr int kDirtyPerPass = kNodes / 100;
constexpr int kDirtySets = 64;
constexpr u32 kUnusedWeight = 15; // weight[5]: past the one input in use
constexpr u32 kInputCount = 1;

// kDirtySets sets of kDirtyPerPass node indices, spread over the graph, the same for both runs.
std::vector<int> dirtyNodes()
{
    std::vector<int> nodes;
    u32 state = 12345;
    for (int i = 0; i < kDirtySets * kDirtyPerPass; ++i) {
        state = state * 1664525u + 1013904223u;
        nodes.push_back(int(state >> 8) % kNodes);
    }
    return nodes;
}

std::string nodeName(int i)
{
    std::string name = "n";
    name += std::to_string(i);
    return name;
}

resbuild::NodeGraphDescription chainDescription()
{
    resbuild::NodeGraphDescription description;
    for (int i = 0; i < kNodes; ++i) {
        resbuild::NodeDescription node;
        node.type = "blendWeighted";
        node.name = nodeName(i);
        node.inputCount = kInputCount;
        node.values = {{"input[0]", 1.0f}};
        description.nodes.push_back(std::move(node));
        if (i % kChainLength != kChainLength - 1) {
            resbuild::NodeConnectionDescription link;
            link.from = nodeName(i) + ".output";
            link.to = nodeName(i + 1) + ".input[0]";
            description.connections.push_back(std::move(link));
        }
    }
    return description;
}

struct ChainGraph {
    ChainGraph() : data(chainDescription()), graph(nullptr, SCHED_MAIN_NODEGRAPH)
    {
        if (!data.ready)
            return;
        built = graph.build(defaultHeapAllocators[0], data.resource(), nullptr, CellIdList(), nullptr);
        graph.evaluate();
    }
    ~ChainGraph() { graph.clear(); }

    GraphResourceBlock data;
    NodeGraph graph;
    bool built = false;
};

void graphPass(benchmark::State& state)
{
    ChainGraph chains;
    if (!chains.built) {
        state.SkipWithError("the chain graph did not build");
        return;
    }
    const std::vector<int> dirty = dirtyNodes();
    f32 value = 0.0f;
    size_t set = 0;
    for (auto _ : state) {
        value += 1.0f;
        const int* nodes = &dirty[set * kDirtyPerPass];
        for (int i = 0; i < kDirtyPerPass; ++i)
            chains.graph.node(u32(nodes[i]))->setFloatAttribute(kUnusedWeight, value);
        chains.graph.evaluate();
        set = (set + 1) % kDirtySets;
    }
    state.counters["per_pass"] = perIteration(state);
}

// The same nodes as plain records, and the same work for the dirty ones.
struct PlainNode {
    f32 input[10];
    f32 weight[10];
    f32 output;
    s32 next; // -1 at the end of a chain
};

struct PlainGraph {
    std::vector<PlainNode> nodes;
    std::vector<u64> dirty; // one bit per node

    void mark(int i) { dirty[size_t(i) >> 6] |= u64(1) << (i & 63); }
    void setWeight(int i, u32 k, f32 value)
    {
        PlainNode& node = nodes[size_t(i)];
        if (node.weight[k] == value)
            return;
        node.weight[k] = value;
        mark(i);
    }
    void pass()
    {
        for (size_t w = 0; w < dirty.size(); ++w) {
            u64 word = dirty[w];
            if (!word)
                continue;
            dirty[w] = 0;
            while (word) {
                const int i = int(w * 64) + std::countr_zero(word);
                word &= word - 1;
                PlainNode& node = nodes[size_t(i)];
                f32 sum = 0.0f;
                for (u32 k = 0; k < kInputCount; ++k)
                    sum += node.input[k] * node.weight[k];
                node.output = sum;
                if (node.next < 0 || nodes[size_t(node.next)].input[0] == sum)
                    continue;
                nodes[size_t(node.next)].input[0] = sum;
                mark(node.next);
                if (size_t(node.next) >> 6 == w) { // later in this word: this pass
                    word |= dirty[w];
                    dirty[w] = 0;
                }
            }
        }
    }
};

void floorLoop(benchmark::State& state)
{
    PlainGraph plain;
    plain.nodes.resize(kNodes);
    plain.dirty.assign((kNodes + 63) / 64, 0);
    for (int i = 0; i < kNodes; ++i) {
        plain.nodes[size_t(i)] = PlainNode{};
        plain.nodes[size_t(i)].input[0] = 1.0f;
        for (f32& w : plain.nodes[size_t(i)].weight)
            w = 1.0f;
        plain.nodes[size_t(i)].next = i % kChainLength == kChainLength - 1 ? -1 : i + 1;
    }
    const std::vector<int> dirty = dirtyNodes();
    f32 value = 0.0f;
    size_t set = 0;
    for (auto _ : state) {
        value += 1.0f;
        const int* indices = &dirty[set * kDirtyPerPass];
        for (int i = 0; i < kDirtyPerPass; ++i)
            plain.setWeight(indices[i], kUnusedWeight - 10, value);
        plain.pass();
        benchmark::ClobberMemory();
        set = (set + 1) % kDirtySets;
    }
    state.counters["per_pass"] = perIteration(state);
}

} // namespace

BENCHMARK(graphPass);
BENCHMARK(floorLoop);

int main(int argc, char** argv)
{
    registerBodyNodeType();
    registerNodeTypes();
    registerGameObjectGeneratorNode();
    CounterReporter reporter("per_pass");
    if (!runBenchmarks(argc, argv, reporter))
        return 1;
    const double graph = reporter.value("graphPass");
    const double floor = reporter.value("floorLoop");
    if (graph > 0 && floor > 0)
        std::printf("node graph pass, %d nodes in %d chains, %d dirty: %.2f us per pass, floor %.2f us, "
                    "ratio to floor %.2f\n",
                    kNodes, kChains, kDirtyPerPass, graph * 1e6, floor * 1e6, graph / floor);
    if (graph > 0 && floor > 0)
        reportRatio("node-graph pass, 10 000 nodes, 100 dirty", graph / floor, 3.0);
    return 0;
}
