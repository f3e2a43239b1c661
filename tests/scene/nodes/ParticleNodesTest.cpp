// The particle node types built from written graphs: the system wired from its definition, the
// parameters copied from the attributes, the sinks' published counters, and the load check of
// the node indices the records hold.
#include "scene/nodes/ParticleNodes.h"

#include "core/Scheduler.h"
#include "scene/NodeGraph.h"
#include "tests/support/NodeGraphs.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

using resbuild::NodeDescription;
using resbuild::NodeGraphDescription;

// A system with a renderer, an emitter, gravity, a plane deflector and a sink by age.
NodeGraphDescription fountain()
{
    // The order of the nodes matters to the tests below: the system is last, so nodes.back()
    // reaches it, and the load check counts on index 0 for the renderer, 1 for the emitter and 5
    // for the system.
    NodeGraphDescription d;
    NodeDescription system =
        graphNode("pSystem", "sparks", {{"enable", 1}, {"emitRate", 30}, {"updateRate", 20}});
    system.maxParticles = 200;
    system.renderer = "look";
    system.maxDrawDistance = 80.0f;
    // Listed by name and not in running order; the built system sorts its components by priority.
    system.components = {"jet", "pull", "floor", "fade"};
    d.nodes = {
        graphNode("pRendererB", "look",
                  {{"enable", 1}, {"blendMode", 3}, {"size1", 0.2f}, {"size2", 0.05f}, {"rps", 0.5f}}),
        graphNode(
            "pEmitter", "jet",
            {{"emitRate", 40}, {"velocityBaseZ", 5}, {"velocityVarianceX", 1}, {"localPositionZ", 0.5f}}),
        graphNode("pGravity", "pull", {{"magnitude", 30}}),
        graphNode("pPlaneDeflector", "floor", {{"normalFactor", 0.5f}, {"tangentalFactor", 0.8f}}),
        graphNode("pSink", "fade", {{"maxAge", 1.5f}}),
        system,
    };
    return d;
}

// The cast is unchecked, so the name must be that of a pSystem node.
ParticleSystemNode& systemNode(const BuiltGraph& graph, const char* name = "sparks")
{
    return *static_cast<ParticleSystemNode*>(graph[name]);
}

// Goes from the node to the component it holds and then to C. Neither cast is checked, so C has to
// match the node's type.
template <typename C> C& componentOf(const BuiltGraph& graph, const char* name)
{
    return *static_cast<C*>(static_cast<ParticleComponentNode*>(graph[name])->getComponent());
}

TEST(ParticleNodes, TheSystemLinksItsComponentsTheIntegratorAndItsRenderer)
{
    installNodeTypes();
    Scheduler scheduler;
    BuiltGraph graph(fountain(), &scheduler);
    ASSERT_TRUE(graph.built) << graph.data.error;
    graph.passes(1);
    ParticleSystemNode& node = systemNode(graph);
    ParticleSystem& system = *node.thing->system;
    // Four components come from the description, and the shared integrator is added as the fifth
    // without being listed.
    ASSERT_EQ(system.components.size(), 5u);
    EXPECT_EQ(system.components.front(), &ParticleIntegrator::instance()) << "priority -9 sorts first";
    EXPECT_EQ(system.components.back(), &componentOf<ParticlePlaneDeflector>(graph, "floor"))
        << "priority 5 last";
    EXPECT_EQ(system.block.max, 200);
    EXPECT_EQ(system.renderer, static_cast<ParticleRendererNode*>(graph["look"])->getRenderer());
    EXPECT_EQ(node.thing->maxDrawDistance, 80.0f);
    // Rates per second are stored as periods, so 30 becomes 1/30 s and 20 becomes 1/20 s.
    EXPECT_FLOAT_EQ(node.thing->emitPeriod, 1.0f / 30.0f);
    EXPECT_FLOAT_EQ(node.thing->updatePeriod, 1.0f / 20.0f);
    EXPECT_TRUE(system.active);
}

TEST(ParticleNodes, ParametersAreCopiedAtEveryEvaluation)
{
    installNodeTypes();
    Scheduler scheduler;
    BuiltGraph graph(fountain(), &scheduler);
    ASSERT_TRUE(graph.built) << graph.data.error;
    graph.passes(1);
    // References to the live components: the checks after the second pass read the same objects
    // again.
    const ParticleEmitter& jet = componentOf<ParticleEmitter>(graph, "jet");
    EXPECT_EQ(jet.emitRate, 40.0f);
    EXPECT_EQ(jet.velocityBase.z, 5.0f);
    EXPECT_EQ(jet.velocityVariance.x, 1.0f);
    EXPECT_EQ(jet.getLocalPosition().z, 0.5f);
    EXPECT_EQ(componentOf<ParticleGravity>(graph, "pull").magnitude, 30.0f);
    EXPECT_EQ(componentOf<ParticlePlaneDeflector>(graph, "floor").tangentalFactor, 0.8f);
    EXPECT_EQ(componentOf<ParticleSink>(graph, "fade").maxAge, 1.5f);
    const ParticleRenderer& look = *static_cast<ParticleRendererNode*>(graph["look"])->getRenderer();
    EXPECT_EQ(look.blendMode, 4) << "blendMode 3 stores 4";
    EXPECT_EQ(look.size1, 0.2f);
    EXPECT_EQ(look.rps, 0.5f);

    graph.set("jet", "emitRate", -5.0f);
    // The period is the reciprocal of the rate, and 0 has none, so the earlier 1/30 has to
    // survive.
    graph.set("sparks", "emitRate", 0.0f);
    graph.set("sparks", "enable", 0.0f);
    graph.passes(1);
    EXPECT_EQ(jet.emitRate, 0.0f) << "an emitter's rate is clamped to 0";
    EXPECT_FLOAT_EQ(systemNode(graph).thing->emitPeriod, 1.0f / 30.0f)
        << "a system's rate of 0 keeps its period";
    EXPECT_FALSE(systemNode(graph).thing->system->active);

    // Modes arrive as floats from data: past the integer range or not a number, they keep the
    // renderer in one of its modes.
    for (const f32 mode : {1e27f, -1e27f, std::numeric_limits<f32>::quiet_NaN()}) {
        // Converting a float outside the integer range, or one that is not a number, is undefined
        // in C++, so the value has to be bounded before it becomes a mode.
        graph.set("look", "blendMode", mode);
        graph.set("look", "maxSizeMode", mode);
        graph.passes(1);
        EXPECT_GE(look.blendMode, 0) << mode;
    }
}

TEST(ParticleNodes, BurstEmittersTakeTheirTargetsAndWholeCounts)
{
    installNodeTypes();
    NodeGraphDescription d;
    // The count of 2.9 is cut to 2 and not rounded to 3.
    NodeDescription burst = graphNode("pBurstEmitter", "zap", {{"maxCount", 2.9f}, {"spacing", 0.1f}});
    // Targets are given by node name and end up as component pointers; the first entry is checked
    // to be the component of "end a" and not its node.
    burst.targets = {"end a", "end b"};
    d.nodes = {graphNode("pNull", "end a"), graphNode("pNull", "end b"), burst};
    Scheduler scheduler;
    BuiltGraph graph(d, &scheduler);
    ASSERT_TRUE(graph.built) << graph.data.error;
    graph.passes(1);
    const ParticleBurstEmitter& zap = componentOf<ParticleBurstEmitter>(graph, "zap");
    EXPECT_EQ(zap.maxCount, 2);
    ASSERT_EQ(zap.targets.size(), 2u);
    EXPECT_EQ(zap.targets[0], static_cast<ParticleComponentNode*>(graph["end a"])->getComponent());
}

// A sink whose justSunk feeds another node runs on every pass; one whose counters nobody reads
// runs only when its inputs change.
TEST(ParticleNodes, WiredSinksKeepPublishingTheirCounters)
{
    installNodeTypes();
    NodeGraphDescription d = fountain();
    d.nodes.push_back(graphNode("pSink", "quiet", {{"maxAge", 1}}));
    d.nodes.push_back(graphNode("locator", "reader"));
    // This wire makes the difference between the two sinks: "fade" has a reader for justSunk,
    // "quiet" has none.
    d.connections = {wire("fade.justSunk", "reader.localPositionX")};
    Scheduler scheduler;
    BuiltGraph graph(d, &scheduler);
    ASSERT_TRUE(graph.built) << graph.data.error;
    // Lets the new nodes evaluate once, so that "quiet" has no pending change left when the
    // counters are altered.
    graph.passes(1);
    auto& fade = componentOf<ParticleSink>(graph, "fade");
    auto& quiet = componentOf<ParticleSink>(graph, "quiet");
    // The counters are written straight into the components, so no particles have to be run. That
    // is no attribute change, and "quiet" cannot notice it.
    fade.justSunk = 3;
    fade.totalSunk = 7;
    quiet.totalSunk = 4;
    graph.passes(1);
    EXPECT_EQ(graph.value("fade", "justSunk"), 3.0f);
    // The total has no reader of its own; it is published because the wired justSunk makes the
    // whole node run.
    EXPECT_EQ(graph.value("fade", "totalSunk"), 7.0f);
    EXPECT_EQ(graph.value("reader", "localPositionX"), 3.0f);
    EXPECT_EQ(graph.value("quiet", "totalSunk"), 0.0f) << "not evaluated again";
    // A new input makes "quiet" evaluate again, and the 4 that was waiting in its component now
    // reaches the attribute.
    graph.set("quiet", "maxAge", 2.0f);
    graph.passes(1);
    EXPECT_EQ(graph.value("quiet", "totalSunk"), 4.0f);
}

// The definition record of node i inside a written resource.
template <typename T> T& record(GraphResource& data, u32 i)
{
    // Refers to the bytes of the resource itself, so a write through it is what the load check
    // will see. T must be the definition type of node i, since nothing verifies it.
    return reinterpret_cast<T&>(*data.resource()->nodes.get()[i].get());
}

TEST(ParticleNodes, TheLoadCheckHoldsNodeIndicesToTheirKinds)
{
    installNodeTypes();
    NodeGraphDescription d = fountain();
    NodeDescription burst = graphNode("pBurstEmitter", "zap");
    burst.targets = {"jet"};
    d.nodes.push_back(burst);
    // Positions in the description: fountain() fills 0 to 5 and "zap" is appended as 6. As
    // constants with constant initialisers they can be used in the lambdas without a capture,
    // which keeps those convertible to function pointers.
    const u32 kLook = 0, kJet = 1, kSystem = 5, kBurst = 6;
    struct Case {
        const char* what;
        void (*spoil)(GraphResource&);
        const char* reason;
    };
    // Each case damages one field of an otherwise valid graph. Indices are tried both at an
    // existing node of the wrong kind and past the seven nodes, and a count both too large and
    // negative.
    const Case cases[] = {
        {"a renderer index naming an emitter",
         [](GraphResource& g) { record<ParticleSystemDefinition>(g, kSystem).rendererIndex = s32(kJet); },
         "its renderer, node 1, is no particle renderer"},
        {"a renderer index past the graph",
         [](GraphResource& g) { record<ParticleSystemDefinition>(g, kSystem).rendererIndex = 99; },
         "is no particle renderer"},
        {"a component index naming the renderer",
         [](GraphResource& g) {
             // The index list is read-only through the definition, so the const is cast away to
             // damage its first entry.
             const_cast<s32&>(record<ParticleSystemDefinition>(g, kSystem).components.get()[0]) = s32(kLook);
         },
         "its component 0, node 0, is no particle component"},
        {"a component list past the graph",
         [](GraphResource& g) { record<ParticleSystemDefinition>(g, kSystem).componentCount = 1000000; },
         "component indices lie outside the graph"},
        {"a negative component count",
         [](GraphResource& g) { record<ParticleSystemDefinition>(g, kSystem).componentCount = -1; },
         "a component count of -1"},
        {"a burst target naming the system",
         [](GraphResource& g) {
             const_cast<s32&>(record<ParticleBurstEmitterDefinition>(g, kBurst).targets.get()[0]) =
                 s32(kSystem);
         },
         "its target 0, node 5, is no particle component"},
        {"a texture name running off the graph",
         [](GraphResource& g) { record<ParticleRendererDefinition>(g, kLook).texture.offset = 0x100000; },
         "its texture name lies outside the graph"},
    };
    expectGraphRefusals(d, cases);
}

TEST(ParticleNodes, TheWriterRefusesNamesOfOtherKinds)
{
    installNodeTypes();
    NodeGraphDescription d = fountain();
    // "jet" does exist but is an emitter, so the writer has to check the kind of the named node
    // and not just look up its name.
    d.nodes.back().renderer = "jet";
    resbuild::ResourceData out;
    std::string error;
    EXPECT_FALSE(resbuild::writeNodeGraph(d, out, error));
    EXPECT_NE(error.find("no particle renderer node jet"), std::string::npos) << error;
    // Starts from a fresh description, since the wrong renderer would otherwise still be there and
    // could be the error reported.
    d = fountain();
    d.nodes.back().components.push_back("look");
    EXPECT_FALSE(resbuild::writeNodeGraph(d, out, error));
    EXPECT_NE(error.find("no particle component node look"), std::string::npos) << error;
}

} // namespace
