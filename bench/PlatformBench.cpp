// One tick of 200 platforms moved by their graph: every platform's transform gets a new
// translation, the graph's pass composes the transforms, and each platform node moves its object
// (setTransform over its part, the object's bounds and the box-tree update). The floor sets the
// same matrices on the same parts directly, each part then computing its placement and bounds as
// it must before it is drawn. The difference is what the graph and the moving part
// objects add to moving the parts: the transforms, the node pass, the velocity bookkeeping and
// the box tree.
#include "bench/CounterReporter.h"
#include "bench/GraphResourceBlock.h"
#include "bench/RatioSummary.h"
#include "bench/RunBenchmarks.h"
#include "body/BodyNode.h"
#include "core/Allocator.h"
#include "core/Scheduler.h"
#include "gameobject/GameObjectGenerator.h"
#include "scene/AabbTree.h"
#include "scene/NodeGraph.h"
#include "scene/SceneContext.h"
#include "scene/draw/MeshPart.h"
#include "scene/nodes/NodeTypes.h"
#include "scene/nodes/PlatformNode.h"
#include "scene/nodes/TransformNode.h"
#include "tools/resbuild/LevelWriter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kPlatforms = 200;

// Each platform a transform "place<i>" with the platform "deck<i>" under it: one part, a box of
// two triangles, solid, so that it stands in the box tree.
resbuild::NodeGraphDescription platformsDescription()
{
    resbuild::NodePlatformPartDescription part;
    part.box = {-0.5f, -0.5f, -0.1f, 0.5f, 0.5f, 0.1f};
    part.model.vertices = resbuild::batchVertices(
        {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}}, 0xFFFFFFFFu);
    part.model.vertexCount = 4;
    part.model.indices = {0, 1, 2, 0, 2, 3};
    resbuild::NodeGraphDescription description;
    for (int i = 0; i < kPlatforms; ++i) {
        resbuild::NodeDescription place;
        place.type = "transform";
        place.name = "place" + std::to_string(i);
        place.values = {{"translateY", f32(i) * 2.0f}};
        resbuild::NodeDescription deck;
        deck.type = "platform";
        deck.name = "deck" + std::to_string(i);
        deck.parent = place.name;
        deck.platformParts = {part};
        description.nodes.push_back(place);
        description.nodes.push_back(deck);
    }
    return description;
}

// The published scene context with a box tree, and the built graph of the platforms.
struct PlatformScene {
    PlatformScene() : resource(platformsDescription()), graph(&clock, SCHED_MAIN_NODEGRAPH)
    {
        context.collisionTree = &tree;
        setSceneContext(&context);
        clock.secondsPerTick = 1.0f / 60.0f;
        clock.tickRate = 60.0f;
        ready = resource.ready &&
                graph.build(defaultHeapAllocators[0], resource.resource(), nullptr, CellIdList(), nullptr);
        for (int i = 0; ready && i < kPlatforms; ++i) {
            places.push_back(graph.findNodeByName(("place" + std::to_string(i)).c_str()));
            auto* deck =
                static_cast<PlatformNode*>(graph.findNodeByName(("deck" + std::to_string(i)).c_str()));
            objects.push_back(deck->object());
        }
        clock.run(clock.currentTick + 1, 1.0f);
    }
    ~PlatformScene()
    {
        graph.clear();
        setSceneContext(nullptr);
    }

    AabbTree tree;
    SceneContext context;
    Scheduler clock;
    GraphResourceBlock resource;
    NodeGraph graph;
    std::vector<Node*> places;
    std::vector<PhysicsThing*> objects;
    bool ready = false;
};

void platformsMovedByTheirGraph(benchmark::State& state)
{
    PlatformScene scene;
    if (!scene.ready) {
        state.SkipWithError("the platforms' graph did not build");
        return;
    }
    f32 x = 0.0f;
    for (auto _ : state) {
        x += 0.01f;
        for (Node* place : scene.places)
            place->setFloatAttribute(TransformNode::kTranslateX, x);
        scene.clock.run(scene.clock.currentTick + 1, 1.0f);
    }
    state.counters["per_tick"] = perIteration(state);
}

void partsMovedDirectly(benchmark::State& state)
{
    PlatformScene scene;
    if (!scene.ready) {
        state.SkipWithError("the platforms' graph did not build");
        return;
    }
    std::vector<Matrix44> matrices(kPlatforms);
    for (int i = 0; i < kPlatforms; ++i) {
        mat44Identity(matrices[i]);
        matrices[i].m[3][1] = f32(i) * 2.0f;
    }
    f32 x = 0.0f;
    for (auto _ : state) {
        x += 0.01f;
        for (int i = 0; i < kPlatforms; ++i) {
            matrices[i].m[3][0] = x;
            PhysicsThing& object = *scene.objects[i];
            // A part placed anew computes its placement and bounds before it is drawn.
            for (u32 k = 0; k < object.partCount(); ++k) {
                object.parts()[k].moveTo(matrices[i]);
                object.parts()[k].updateRenderBounds();
            }
        }
        benchmark::ClobberMemory();
    }
    state.counters["per_tick"] = perIteration(state);
}

} // namespace

BENCHMARK(platformsMovedByTheirGraph);
BENCHMARK(partsMovedDirectly);

int main(int argc, char** argv)
{
    registerBodyNodeType();
    registerNodeTypes();
    registerGameObjectGeneratorNode();
    CounterReporter reporter("per_tick");
    if (!runBenchmarks(argc, argv, reporter))
        return 1;
    const double moved = reporter.value("platformsMovedByTheirGraph");
    const double floor = reporter.value("partsMovedDirectly");
    if (moved > 0 && floor > 0) {
        std::printf(
            "platforms, %d moved by their graph: %.2f us per tick, floor %.2f us, ratio to floor %.2f\n",
            kPlatforms, moved * 1e6, floor * 1e6, moved / floor);
        reportRatio("platforms, 200 moved by their graph", moved / floor, 10.0);
    }
    return 0;
}
