/*
 * Builds small node graphs from descriptions and checks how NodeGraph runs, looks up, saves and
 * frees its nodes. Setting an attribute to a new value marks its node; a pass then runs the marked
 * nodes in stored order and hands changed values along the connections, which marks further nodes.
 * Probe nodes log their index and dirty mask in ProbeNode::runs(), a list shared by all graphs, so
 * tests clear it before they measure. The live limit and the current physics world are shared too,
 * and the tests that change them set them back at the end.
 */
#include "scene/NodeGraph.h"

#include "core/ByteBuffer.h"
#include "physics/PhysicsWorld.h"
#include "scene/NodeGraphViewer.h"
#include "scene/nodes/TransformNode.h"
#include "tests/scene/ProbeNode.h"
#include "tests/support/NodeGraphs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

using resbuild::NodeGraphDescription;

// Node i is named "p" plus i, so the number in a name is also the stored index that probeOrder()
// reports.
NodeGraphDescription probes(int count)
{
    NodeGraphDescription description;
    for (int i = 0; i < count; ++i)
        description.nodes.push_back(graphNode("testProbe", ("p" + std::to_string(i)).c_str()));
    return description;
}

std::string end(int node, const char* attribute)
{
    return "p" + std::to_string(node) + "." + attribute;
}

class NodeGraphRun : public testing::Test {
protected:
    void SetUp() override { ProbeNode::runs().clear(); }
    // Builds and runs the first pass, then forgets it.
    void start(BuiltGraph& graph)
    {
        ASSERT_TRUE(graph.built);
        // A new graph has its nodes marked. This pass uses those marks up, so what a test sees
        // afterwards comes from its own changes.
        graph.graph.evaluate();
        ProbeNode::runs().clear();
    }
};

TEST_F(NodeGraphRun, FirstPassRunsEveryNodeWithAFullMask)
{
    BuiltGraph graph(probes(3));
    ASSERT_TRUE(graph.built);
    EXPECT_TRUE(graph.graph.isActive());
    graph.graph.evaluate();
    ASSERT_EQ(probeOrder(), (std::vector<s32>{0, 1, 2}));
    for (const ProbeRun& run : ProbeNode::runs())
        EXPECT_EQ(run.mask, kDirtyAll);
    ProbeNode::runs().clear();
    graph.graph.evaluate(); // nothing changed
    EXPECT_TRUE(ProbeNode::runs().empty());
}

// A write marks the node only if the value differs from the stored one. NaN compares unequal even
// to itself, so the second round, which writes NaN over NaN, counts as a change again and the log
// grows from 1 run to 2.
TEST_F(NodeGraphRun, OnlyChangedValuesMarkAndNaNAlwaysDoes)
{
    BuiltGraph graph(probes(1));
    start(graph);
    graph.set("p0", "a5", 0.0f); // its current value
    EXPECT_TRUE(graph.graph.evaluated);
    graph.passes(1);
    EXPECT_TRUE(ProbeNode::runs().empty());
    for (int pass = 0; pass < 2; ++pass) {
        graph.set("p0", "a5", std::numeric_limits<f32>::quiet_NaN());
        graph.passes(1);
        ASSERT_EQ(ProbeNode::runs().size(), size_t(pass + 1));
        EXPECT_EQ(ProbeNode::runs().back().mask, 1u << 5);
    }
}

// Attributes 0 to 29 have a mask bit each, while 30 and above share bit 31: a33 gives 1 << 31, not
// a shift by 33. Bit 30 is kept for kDirtyParentMatrix, so a write to a30 must not look like a
// moved parent.
TEST_F(NodeGraphRun, HighAttributesShareBit31AndWritesNeverSetBit30)
{
    BuiltGraph graph(probes(1));
    start(graph);
    const struct {
        const char* attribute;
        u32 mask;
    } cases[] = {{"a0", 1u}, {"a29", 1u << 29}, {"a30", 1u << 31}, {"a33", 1u << 31}};
    for (const auto& c : cases) {
        graph.set("p0", c.attribute, 7.0f);
        graph.passes(1);
        ASSERT_FALSE(ProbeNode::runs().empty()) << c.attribute;
        EXPECT_EQ(ProbeNode::runs().back().mask, c.mask) << c.attribute;
        EXPECT_EQ(ProbeNode::runs().back().mask & kDirtyParentMatrix, 0u);
    }
}

TEST_F(NodeGraphRun, ForwardConnectionsRunInThePassAndBackwardOnesInTheNext)
{
    // Marks are kept in blocks of 32 nodes, so 41 probes put node 40 into block 1 and let a
    // connection cross between blocks.
    NodeGraphDescription description = probes(41);
    description.connections = {
        wire(end(3, "a1").c_str(), end(7, "a0").c_str()), wire(end(7, "a1").c_str(), end(3, "a0").c_str()),
        wire(end(40, "a1").c_str(), end(2, "a0").c_str()), wire(end(2, "a1").c_str(), end(40, "a0").c_str())};
    BuiltGraph graph(description);
    start(graph);

    // A probe passes its a0 on as a1. Node 3 writes 5 into node 7, which comes later in the order
    // and so still runs in this pass.
    graph.set("p3", "a0", 5.0f);
    graph.passes(1);
    EXPECT_EQ(probeOrder(), (std::vector<s32>{3, 7}));
    EXPECT_EQ(graph.value("p7", "a1"), 5.0f);
    // 7 hands 5 back to 3, which already holds it: the next pass finds nothing to do.
    graph.passes(1);
    EXPECT_EQ(probeOrder(), (std::vector<s32>{3, 7}));

    ProbeNode::runs().clear();
    // Node 7 writes 9 into node 3, which the pass has already gone by. The mark stays, evaluated
    // is false, and the next pass runs 3. That one hands 9 back to node 7, which holds it already,
    // so the circle comes to rest.
    graph.set("p7", "a0", 9.0f);
    graph.passes(1);
    EXPECT_EQ(probeOrder(), (std::vector<s32>{7}));
    EXPECT_FALSE(graph.graph.evaluated);
    graph.passes(1);
    EXPECT_EQ(probeOrder(), (std::vector<s32>{7, 3}));

    ProbeNode::runs().clear();
    graph.set("p2", "a0", 4.0f); // block 0 into block 1: reached later in the same pass
    graph.passes(1);
    EXPECT_EQ(probeOrder(), (std::vector<s32>{2, 40}));
    ProbeNode::runs().clear();
    graph.set("p40", "a0", 6.0f); // block 1 back into block 0: the next pass
    graph.passes(2);
    EXPECT_EQ(probeOrder(), (std::vector<s32>{40, 2}));
}

// A pass visits only the blocks of 32 nodes that hold a mark: marks far apart, across many blocks
// and in the last one, all run, forward in the pass and backward in the next, as in a small graph.
TEST_F(NodeGraphRun, MarksFarApartInALargeGraphRunInStoredOrder)
{
    // The first 131 blocks hold 4192 nodes, which leaves 8 for the last one, 4192 to 4199. Node
    // 4199 in the cases is the very last.
    constexpr int kCount = 4200; // 132 blocks, the last one partly used
    NodeGraphDescription description = probes(kCount);
    // One connection leads far forward, one far back, and one from the last node of block 63
    // (2047) to the first of block 64 (2048).
    description.connections = {wire(end(5, "a1").c_str(), end(4100, "a0").c_str()),
                               wire(end(4100, "a1").c_str(), end(70, "a0").c_str()),
                               wire(end(2047, "a1").c_str(), end(2048, "a0").c_str())};
    BuiltGraph graph(description);
    start(graph);

    const struct {
        std::vector<int> set; // nodes given a new a0, in this order
        std::vector<s32> firstPass;
        std::vector<s32> secondPass;
    } cases[] = {
        {{5}, {5, 4100}, {70}},
        {{4199, 3000, 64, 2047}, {64, 2047, 2048, 3000, 4199}, {}},
        {{4100, 0}, {0, 4100}, {70}},
    };
    // Keeps growing across the cases, so a write never repeats the stored value. In the third case
    // node 4100 gets 7 while it still holds the 2 that node 5 handed it in the first.
    f32 value = 1.0f;
    for (const auto& c : cases) {
        for (int node : c.set)
            graph.set(("p" + std::to_string(node)).c_str(), "a0", value += 1.0f);
        graph.passes(1);
        EXPECT_EQ(probeOrder(), c.firstPass);
        ProbeNode::runs().clear();
        graph.passes(1);
        EXPECT_EQ(probeOrder(), c.secondPass);
        ProbeNode::runs().clear();
        graph.passes(1);
        EXPECT_TRUE(ProbeNode::runs().empty());
    }
    // Marks the nodes without changing their values, so the connections find nothing new to pass
    // on and each node runs once.
    graph.graph.resetNodes();
    graph.passes(1);
    EXPECT_EQ(ProbeNode::runs().size(), size_t(kCount));
}

TEST_F(NodeGraphRun, UnchangedValuesStopAndTriggersAlwaysPass)
{
    NodeGraphDescription description = probes(3);
    // The first connection scales by 0, so p1 is offered 3 * 0 = 0, the value it already has, and
    // stays unmarked. The second names no attributes and is a trigger: it carries no value to
    // compare and marks p2 with kDirtyRun whenever p0 runs.
    description.connections = {wire("p0.a1", "p1.a0", 0.0f), wire("p0", "p2")};
    BuiltGraph graph(description);
    start(graph);
    graph.set("p0", "a0", 3.0f);
    graph.passes(1);
    ASSERT_EQ(probeOrder(), (std::vector<s32>{0, 2})); // 3 * 0 changes nothing in p1
    EXPECT_EQ(ProbeNode::runs()[1].mask, kDirtyRun);
}

TEST_F(NodeGraphRun, CurveConnectionsMapTheScaledValue)
{
    NodeGraphDescription description = probes(2);
    // The factor 2 applies before the curve and 0.5 after it. An input of 2.5 becomes 5, the curve
    // turns that into 10, and half of it, 5, arrives in p1.
    resbuild::NodeConnectionDescription curve = wire("p0.a1", "p1.a0", 2.0f, 0.5f);
    curve.curve = {{0.0f, 0.0f, 2.0f, 2.0f}, {10.0f, 20.0f, 2.0f, 2.0f}}; // value = 2 t
    description.connections = {curve};
    BuiltGraph graph(description);
    start(graph);
    graph.set("p0", "a0", 2.5f);
    graph.passes(1);
    EXPECT_FLOAT_EQ(graph.value("p1", "a0"), 5.0f); // curve(2.5 * 2) * 0.5
}

TEST(NodeGraphBuild, AnUnknownTypeLeavesTheGraphInactive)
{
    NodeGraphDescription description = probes(2);
    description.nodes.push_back(graphNode("noSuchType", "mystery"));
    // Declared before the graph and so destroyed after it, which lets the graph leave the queue
    // while the scheduler still exists.
    Scheduler scheduler;
    BuiltGraph graph(description, &scheduler);
    EXPECT_FALSE(graph.built);
    EXPECT_FALSE(graph.graph.isActive());
    EXPECT_FALSE(graph.graph.isQueued());
    ProbeNode::runs().clear();
    graph.graph.evaluate();
    EXPECT_TRUE(ProbeNode::runs().empty());

    // A built graph that is built again and fails leaves the scheduler too.
    GraphResource good(probes(1));
    // The same NodeGraph object takes sound data and joins the scheduler. It is then given its
    // first data again, where the unknown type makes the build fail; a graph left queued after
    // that would be run without being active.
    ASSERT_TRUE(graph.graph.build(defaultHeapAllocators[0], good.resource(), nullptr, CellIdList(), nullptr));
    EXPECT_TRUE(graph.graph.isQueued());
    EXPECT_FALSE(
        graph.graph.build(defaultHeapAllocators[0], graph.data.resource(), nullptr, CellIdList(), nullptr));
    EXPECT_FALSE(graph.graph.isQueued());
    EXPECT_FALSE(graph.graph.isActive());
}

TEST(NodeGraphBuild, LevelGraphsResetTheGlowSettings)
{
    // These two are moved away from the expected 0 and 30 first, so that finding those values
    // shows that the build wrote them.
    levelGlowSettings.glowMode = 3.0f;
    levelGlowSettings.dofFocalDist = 5.0f;
    BuiltGraph graph(probes(1));
    EXPECT_EQ(levelGlowSettings.glowMode, 0.0f);
    EXPECT_EQ(levelGlowSettings.glowAmount, 1.0f);
    EXPECT_EQ(levelGlowSettings.dofFocalDist, 30.0f);
}

TEST(NodeGraphBuild, TheLiveLimitRefusesFurtherBuilds)
{
    const s32 limit = NodeGraph::liveLimit;
    // Leaves room for exactly one more live graph, however many exist already. The first graph
    // takes it, the second is refused, and the end of the inner scope frees the place for the
    // later one.
    NodeGraph::liveLimit = NodeGraph::liveCount + 1;
    {
        BuiltGraph first(probes(1));
        EXPECT_TRUE(first.built);
        BuiltGraph second(probes(1));
        EXPECT_FALSE(second.built);
    }
    BuiltGraph later(probes(1)); // the first one is gone
    EXPECT_TRUE(later.built);
    NodeGraph::liveLimit = limit;
}

TEST(NodeGraphBuild, TransformsDrivenByConnectionsAndTheirChildrenAreAnimated)
{
    NodeGraphDescription description;
    description.nodes = {graphNode("testProbe", "driver"), graphNode("transform", "door"),
                         graphNode("transform", "hinge"), graphNode("transform", "fixed"),
                         graphNode("transform", "still")};
    description.nodes[2].parent = "door";
    description.nodes[3].parent = "door";
    // A child of the driven door like the hinge, but its identity frame does not follow the
    // parent, so the door's motion does not make it animated.
    description.nodes[3].frameKind = FRAME_IDENTITY;
    description.connections = {wire("driver.a1", "door.rotateZ")};
    BuiltGraph graph(description);
    ASSERT_TRUE(graph.built);
    EXPECT_EQ(graph["door"]->asTransform()->animated, 1);
    EXPECT_EQ(graph["hinge"]->asTransform()->animated, 1);
    EXPECT_EQ(graph["fixed"]->asTransform()->animated, 0);
    EXPECT_EQ(graph["still"]->asTransform()->animated, 0);
}

TEST(NodeAttributes, NamesComeFromTheExtrasOrTheTypeAndAreCut)
{
    NodeGraphDescription description;
    description.nodes = {graphNode("timer", "clock")};
    const std::string longName(50, 'x');
    // A timer has 7 typed attributes, 0 to 6, so the extras take indexes 7 and 8. Index 9 is past
    // the end and gives an empty name.
    description.nodes[0].extras = {{"speed", 2.0f}, {longName, 0.0f}};
    BuiltGraph graph(description);
    ASSERT_TRUE(graph.built);
    Node* clock = graph["clock"];
    char name[kAttributeNameCapacity];
    clock->getAttributeName(2, name);
    EXPECT_STREQ(name, "rate");
    clock->getAttributeName(7, name);
    EXPECT_STREQ(name, "speed");
    clock->getAttributeName(8, name);
    // The 50 characters are cut to 39, which leaves room for the terminating zero in the caller's
    // buffer.
    EXPECT_EQ(std::string(name), longName.substr(0, 39));
    clock->getAttributeName(9, name);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(clock->findAttribute("speed"), 7);
    EXPECT_EQ(clock->findAttribute("rate"), -1); // typed attributes go through the descriptor
    EXPECT_EQ(clock->values[7], 2.0f);
}

TEST(NodeLookups, NamesPathsLinksAndTheLookupByte)
{
    NodeGraphDescription description;
    description.name = "castle";
    description.nodes = {graphNode("transform", "root"), graphNode("locator", "a"), graphNode("locator", "b"),
                         graphNode("transform", "root"), graphNode("locator", "c"), graphNode("timer", "t")};
    description.nodes[1].parent = "root";
    description.nodes[2].parent = "root";
    description.nodes[3].nameLookup = true;
    description.nodes[4].parent = "root"; // the first of the name
    description.links = {{"gateLink", "t"}};
    BuiltGraph graph(description);
    ASSERT_TRUE(graph.built);
    NodeGraph& g = graph.graph;
    Node* first = g.node(0);
    Node* second = g.node(3);
    EXPECT_EQ(g.findNodeByName("root"), first);
    EXPECT_EQ(g.findNodeByPath("root"), first);
    // Node c is not below a, yet the path matches, because both are children of root. The result
    // is the node of the first segment, not that of the last.
    EXPECT_EQ(g.findNodeByPath("root|a|c"), first); // every further segment a child of the candidate
    EXPECT_EQ(g.findNodeByPath("root|zz"), nullptr);
    EXPECT_EQ(g.findNodeByPath("t|x"), nullptr); // not a transform
    // Unlike findNodeByName, this passes over node 0, which lacks the nameLookup flag, and answers
    // with node 3 of the same name.
    EXPECT_EQ(g.findTransformByName("root"), second->asTransform());
    EXPECT_EQ(g.findLinkNode("gateLink"), g.node(5));
    EXPECT_EQ(g.findLinkNode("other"), nullptr);
    EXPECT_STREQ(g.graphName(), "castle");
    EXPECT_EQ(g.findShapeNode("root"), nullptr); // three children
    EXPECT_FALSE(g.node(5)->hasOutgoingFrom(0));
    EXPECT_FALSE(g.node(5)->hasOutgoingFrom(kTriggerConnection));

    // Without a name in the description, graphName() gives null, while name() still gives a text
    // that can be shown.
    BuiltGraph unnamed(probes(1));
    EXPECT_EQ(unnamed.graph.graphName(), nullptr);
    EXPECT_STREQ(unnamed.graph.name(), "<unknown>");
}

TEST(NodeLookups, AParentThatIsNoTransformLeavesTheNodeUnplaced)
{
    NodeGraphDescription description;
    description.nodes = {graphNode("timer", "t"), graphNode("locator", "spot", {{"localPositionX", 4.0f}})};
    description.nodes[1].parent = "t";
    // One cell more than a locator hands out: 7 is dropped, and the first id, 3, serves as its
    // cellId().
    description.nodes[1].cells = {3, 9, 1, 2, 7};
    BuiltGraph graph(description);
    ASSERT_TRUE(graph.built);
    Locator* spot = graph["spot"]->asLocator();
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(spot->parentGroup, nullptr);
    Vec3 position;
    spot->getWorldPosition(position);
    EXPECT_EQ(position.x, 4.0f);
    CellIdList cells;
    spot->getCells(cells);
    EXPECT_EQ(cells.count(), 4); // the first four
    EXPECT_EQ(cells.ids[3], 2);
    EXPECT_EQ(spot->cellId(), 3);
}

TEST(NodeLookups, StringAttributesBySortedName)
{
    NodeGraphDescription description = probes(2);
    // Given out of order on purpose. The lookups ask for the names that sort last and first, and
    // for "delta", which is missing from between "beta" and "gamma".
    description.nodes[0].strings = {{"gamma", "third"}, {"alpha", "first"}, {"beta", "second"}};
    BuiltGraph graph(description);
    ASSERT_TRUE(graph.built);
    EXPECT_STREQ(graph["p0"]->findStringAttribute("gamma"), "third");
    EXPECT_STREQ(graph["p0"]->findStringAttribute("alpha"), "first");
    EXPECT_EQ(graph["p0"]->findStringAttribute("delta"), nullptr);
    EXPECT_EQ(graph["p1"]->findStringAttribute("alpha"), nullptr);
}

TEST(NodeGraphState, SavedValuesComeBackInAGraphBuiltWithThem)
{
    NodeGraphDescription description;
    description.nodes = {graphNode("timer", "clock"), graphNode("testProbe", "p")};
    description.nodes[1].extras = {{"count", 0.0f}};
    description.saved = {"clock", "p"};
    BuiltGraph graph(description);
    ASSERT_TRUE(graph.built);
    // Of a saved node, outputs and extras are stored but inputs are not: currentTime comes back as
    // 4.5, while rate falls back from 9 to its initial 0. Index 34 is the probe's first extra,
    // after a0 to a33.
    graph.graph.node(0)->values[6] = 4.5f; // currentTime, an output
    graph.graph.node(0)->values[2] = 9.0f; // rate, not saved
    graph.graph.node(1)->values[34] = 2.0f;
    ByteBuffer buffer;
    graph.graph.saveState(buffer);
    ASSERT_EQ(buffer.size(), 16u); // version, count, one output, one extra

    GraphResource data(description);
    NodeGraph restored(nullptr, SCHED_MAIN_NODEGRAPH);
    NodeStateStream stream{buffer.begin, buffer.writePos};
    ASSERT_TRUE(restored.build(defaultHeapAllocators[0], data.resource(), &stream, CellIdList(), nullptr));
    EXPECT_EQ(restored.node(0)->values[6], 4.5f);
    EXPECT_EQ(restored.node(0)->values[2], 0.0f);
    EXPECT_EQ(restored.node(1)->values[34], 2.0f);

    u32 words[4];
    std::memcpy(words, buffer.begin, sizeof words);
    words[0] = 3;
    NodeStateStream wrongVersion{reinterpret_cast<u8*>(words), reinterpret_cast<u8*>(words + 4)};
    EXPECT_FALSE(restored.loadState(wrongVersion));
    // The version is valid again, so the wrong count is now the only cause for refusal.
    words[0] = 2;
    words[1] = 1;
    NodeStateStream wrongCount{reinterpret_cast<u8*>(words), reinterpret_cast<u8*>(words + 4)};
    EXPECT_FALSE(restored.loadState(wrongCount));
    NodeStateStream onlyVersion{buffer.begin, buffer.begin + 4};
    EXPECT_FALSE(restored.loadState(onlyVersion));
    // A stream cut inside the last value reads zero bytes for the rest.
    NodeStateStream cut{buffer.begin, buffer.begin + 13};
    // The first 12 bytes hold the version, the count and 4.5, so one byte of the last value is
    // left. On a little-endian machine the first byte of 2.0f is 0, which makes the padded value
    // 0. The load still succeeds.
    EXPECT_TRUE(restored.loadState(cut));
    EXPECT_EQ(restored.node(0)->values[6], 4.5f);
    EXPECT_NE(restored.node(1)->values[34], 2.0f);
}

TEST(NodeGraphTask, RunsEachTickUntilSuspendedAndObeysExternalDriving)
{
    Scheduler scheduler;
    scheduler.secondsPerTick = 1.0f / 60.0f;
    BuiltGraph graph(probes(1), &scheduler);
    ASSERT_TRUE(graph.built);
    EXPECT_TRUE(graph.graph.isQueued());
    ProbeNode::runs().clear();
    // Each call changes the value and moves the scheduler on by one tick, so the number of logged
    // runs tells how many ticks evaluated the graph.
    auto tickWithChange = [&](f32 value) {
        graph.graph.node(0)->setFloatAttribute(0, value);
        scheduler.run(scheduler.currentTick + 1, 1.0f);
    };
    tickWithChange(1.0f);
    tickWithChange(2.0f);
    EXPECT_EQ(ProbeNode::runs().size(), 2u);
    graph.graph.suspend();
    EXPECT_FALSE(graph.graph.isQueued());
    tickWithChange(3.0f);
    EXPECT_EQ(ProbeNode::runs().size(), 2u);
    graph.graph.resume();
    // The 3 set while suspended and this 4 share one mark, so the count rises by one and not by
    // two.
    tickWithChange(4.0f);
    EXPECT_EQ(ProbeNode::runs().size(), 3u);

    graph.graph.setExternallyDriven(true);
    tickWithChange(5.0f);
    EXPECT_EQ(ProbeNode::runs().size(), 3u);
    // Lets a single tick evaluate the externally driven graph. That tick sets the request back to
    // 0, so it has to be made again for another pass.
    graph.graph.evaluateOnceRequest = 1;
    tickWithChange(6.0f);
    EXPECT_EQ(ProbeNode::runs().size(), 4u);
    EXPECT_EQ(graph.graph.evaluateOnceRequest, 0);
}

TEST(NodeGraphLife, ClearingRemovesItsBodiesAndDestructionEmptiesEveryHandle)
{
    PhysicsWorld physics;
    // Has to come before the build, which puts the graph's bodies into the current world.
    setCurrentPhysicsWorld(&physics);
    NodeGraphDescription description = probes(2);
    description.physics.addBody("p0", description.physics.addBox(1, 1, 1), phys::MOTION_FIXED, 0, 0, 0);
    description.physics.addSystemOfAll("probes");
    // Held by pointer so that the graph can be destroyed while the weak reference, the link entry
    // and the window that watch it live on.
    auto graph = std::make_unique<BuiltGraph>(description);
    ASSERT_TRUE(graph->built);
    EXPECT_NE(physics.findSystem(PhysicsOwnerKey(&graph->graph)), nullptr)
        << "its bodies came with the build";
    WeakObjectRef<NodeGraph> weak(&graph->graph);
    NodeGraphLinkEntry entry(&graph->graph);
    auto window = std::make_unique<NodeInspectorWindow>(&graph->graph, 1u);
    EXPECT_EQ(window->node(), graph->graph.node(1));
    entry.refresh();
    EXPECT_STREQ(entry.label.c_str(), "<unknown>");
    // Removes the nodes and the physics system but leaves the graph object alive, so its address
    // still works as the owner key in the next line.
    graph->graph.clear();
    EXPECT_EQ(physics.findSystem(PhysicsOwnerKey(&graph->graph)), nullptr);
    EXPECT_EQ(graph->graph.nodeCount(), 0u);
    EXPECT_FALSE(graph->graph.isActive());
    graph.reset();
    EXPECT_EQ(weak.target(), nullptr);
    EXPECT_EQ(window->node(), nullptr);
    entry.refreshTree();
    EXPECT_STREQ(entry.label.c_str(), "NodeGraph has vanished");
    window.reset(); // its handle is already detached
    // The world is a local of this test, so the global pointer must let go of it before it is
    // destroyed.
    setCurrentPhysicsWorld(nullptr);
}

TEST(NodeGraphHelpers, ResetMarksEveryWordAndInitialiseRestoresTheValues)
{
    BuiltGraph graph(probes(33));
    ASSERT_TRUE(graph.built);
    NodeGraph& g = graph.graph;
    g.evaluate();
    // Writing to values directly skips the comparison and the marking that setFloatAttribute does,
    // so this alone would not make the node run.
    g.node(32)->values[0] = 8.0f;
    g.resetNodes();
    EXPECT_EQ(g.dirtyBits[0], 0xFFFFFFFFu);
    // Node 32 is the only node in this word, yet all 32 bits are set. The pass at the end must
    // skip the 31 bits without a node and log exactly 33 runs.
    EXPECT_EQ(g.dirtyBits[1], 0xFFFFFFFFu);
    EXPECT_EQ(g.node(32)->dirtyMask, kDirtyAll);
    EXPECT_EQ(g.evaluated, 0);
    g.initialiseNodes();
    EXPECT_EQ(g.node(32)->values[0], 0.0f);
    ProbeNode::runs().clear();
    g.evaluate();
    EXPECT_EQ(ProbeNode::runs().size(), 33u);
}

} // namespace
