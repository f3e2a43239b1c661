/*
 * Tests the effect node, which starts a named effect graph, and the effect control node inside
 * that graph, which trades values with it and can end or detach it. The fixture writes effect
 * graphs to a resource file, loads them as a group and builds level graphs on its own scheduler. A
 * test sets attributes, ticks the graph and the clock together, then reads the node or the running
 * instance. Effects must be loaded before the tick that starts them. Two tests take another path:
 * one binds instances directly to a test owner, the other corrupts written records and reads the
 * load error.
 */
#include "scene/nodes/EffectNodes.h"

#include "audio/SoundDefinition.h"
#include "core/ByteBuffer.h"
#include "core/GameSchedulers.h"
#include "core/ResourceManager.h"
#include "scene/NodeGraphInstance.h"
#include "tests/scene/GraphOwners.h"
#include "tests/scene/SceneContextScope.h"
#include "tests/support/NodeGraphs.h"
#include "tests/support/ResourceFiles.h"
#include "tests/support/TempDir.h"
#include "tools/resbuild/SoundResourceWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using resbuild::NodeDescription;
using resbuild::NodeGraphDescription;

using Pairs = std::vector<std::pair<std::string, std::string>>;

NodeGraphDescription graphOf(std::vector<NodeDescription> nodes,
                             std::vector<resbuild::NodeConnectionDescription> connections = {})
{
    NodeGraphDescription description;
    description.nodes = std::move(nodes);
    description.connections = std::move(connections);
    return description;
}

// The pairs become extra attributes of the node, and values sets starting values by attribute
// name, so it may name pair attributes as well as fixed ones.
NodeDescription effectNode(const char* name, const char* effect, Pairs pairs,
                           std::vector<std::pair<std::string, f32>> values = {})
{
    NodeDescription node = graphNode("effect", name, std::move(values));
    node.effectName = effect;
    node.pairs = std::move(pairs);
    return node;
}

// The node is named "control" in each graph, so a graph built from these helpers should hold one
// at most if it is looked up by name.
NodeDescription controlNode(Pairs pairs, std::vector<std::pair<std::string, f32>> values = {})
{
    NodeDescription node = graphNode("effectControl", "control", std::move(values));
    node.pairs = std::move(pairs);
    return node;
}

// The first name of a pair is an input that travels from the effect node to the control, the
// second an output that travels back.
const Pairs kOnePair = {{"colour", "glow"}};
const Pairs kThreePairs = {{"a", "x"}, {"b", "y"}, {"c", "z"}};

// The game scheduler, a scene context and loaded effect files for one test.
class EffectNodes : public testing::Test {
protected:
    EffectNodes()
    {
        // Node types have to be registered before a test builds a graph, and the game scheduler
        // has to be set before an effect starts.
        installNodeTypes();
        gameScheduler = &clock;
    }
    ~EffectNodes() override
    {
        // The order matters: level graphs go first because their nodes refer to running effects,
        // then the instances, and the resource groups last because the instances are built from
        // their data. Leaving graphs to the member destructors would be too late, since those run
        // after this body has already destroyed the groups.
        graphs.clear();
        deleteAllInstances(scene.instances);
        gameScheduler = nullptr;
        for (ResourceGroup* group : groups) {
            group->unloadAll();
            destroyResourceGroup(group);
        }
    }

    // Loads a file of effect graphs (and the sound of each name given one).
    void loadEffects(const std::vector<std::pair<std::string, NodeGraphDescription>>& effects,
                     const std::vector<std::string>& sounds = {})
    {
        resbuild::ResourceFileWriter writer;
        // A failed assertion in here returns from this helper alone, so the calling test runs on
        // without its effects and reports further failures.
        for (const auto& [name, description] : effects) {
            resbuild::ResourceData graph;
            std::string error;
            ASSERT_TRUE(resbuild::writeNodeGraph(description, graph, error)) << error;
            writer.add(name.c_str(), kNodeGraphTag, graph);
        }
        for (const std::string& sound : sounds)
            writer.add(sound.c_str(), kSoundDefinitionTag,
                       resbuild::writeSoundDefinition(resbuild::sineTone(0.01f, 440.0f, 0.2f, 8000)));
        // The group count keeps file names apart when a test loads more than once: effects0.res,
        // then effects1.res.
        const std::string file = "effects" + std::to_string(groups.size()) + ".res";
        writeResourceFile(file, writer);
        groups.push_back(createResourceGroup(1 << 20, 8));
        groups.back()->load(file.c_str(), false, true);
    }

    // The graph is held through a unique_ptr, so a reference returned earlier stays valid when a
    // later call makes the vector grow. The check is an EXPECT because a fatal ASSERT cannot be
    // used in a function that returns a value.
    BuiltGraph& level(const NodeGraphDescription& description)
    {
        graphs.push_back(std::make_unique<BuiltGraph>(description, &clock));
        EXPECT_TRUE(graphs.back()->built);
        return *graphs.back();
    }

    // The pass comes first, so attributes set by the test are evaluated before the clock moves on
    // by one tick of a sixtieth of a second.
    void tick(BuiltGraph& graph)
    {
        graph.passes(1);
        clock.run(clock.currentTick + 1, 1.0f / 60.0f);
    }

    // The cast is unchecked: the name must belong to an effect node of this graph.
    static EffectNode& effectOf(BuiltGraph& graph, const char* name)
    {
        return *static_cast<EffectNode*>(graph[name]);
    }

    TempDir dir;
    Scheduler clock;
    std::vector<ResourceGroup*> groups;
    scenetest::SceneContextScope scene;
    std::vector<std::unique_ptr<BuiltGraph>> graphs;
};

// An effect node has 11 fixed attributes, then its P inputs, then its P outputs. With two pairs
// in0 is 11, in1 is 12, out0 is 13 and out1 is 14; an unknown name gives -1.
TEST_F(EffectNodes, AnswerTheirPairNamesInAnyCase)
{
    BuiltGraph& graph = level(
        graphOf({effectNode("fx", "fx/none", {{"in0", "out0"}, {"in1", "out1"}}), controlNode(kThreePairs)}));
    Node& effect = *graph["fx"];
    EXPECT_EQ(effect.findAttribute("IN0"), 11);
    EXPECT_EQ(effect.findAttribute("out1"), 14);
    EXPECT_EQ(effect.findAttribute("out2"), -1);
    char name[kAttributeNameCapacity];
    effect.getAttributeName(13, name);
    EXPECT_STREQ(name, "out0");
    effect.getAttributeName(4, name);
    EXPECT_STREQ(name, "loadEffect");

    // The control node has 4 fixed attributes before its pairs. With three pairs "b" is 4 + 1 = 5,
    // "x" is 4 + 3 = 7 and "z" is 4 + 3 + 2 = 9.
    Node& control = *graph["control"];
    EXPECT_EQ(control.findAttribute("B"), 5);
    EXPECT_EQ(control.findAttribute("z"), 9);
    control.getAttributeName(7, name);
    EXPECT_STREQ(name, "x");
    EXPECT_EQ(control.asEffectControl(), &control);
}

// The effect name selects the graph, and for a name under fx/ also the sound of the same last part
// under sounds/. A start is counted when loadEffect rises and an effect really comes up.
TEST_F(EffectNodes, PlayTheGraphAndTheSoundOfAnFxNameAndCountEachStart)
{
    loadEffects(
        {{"fx/fx_lamp", graphOf({controlNode(kOnePair)})}, {"interface/glow", graphOf({controlNode({})})}},
        {"sounds/fx_lamp"});
    BuiltGraph& graph =
        level(graphOf({effectNode("lamp", "fx/fx_lamp", kOnePair), effectNode("glow", "interface/glow", {}),
                       effectNode("none", "fx/missing", {}, {{"loadEffect", 1.0f}})}));
    EffectNode& lamp = effectOf(graph, "lamp");
    EffectNode& glow = effectOf(graph, "glow");
    graph.set("lamp", "loadEffect", 1.0f);
    graph.set("glow", "loadEffect", 1.0f);
    tick(graph);
    // Fatal, because the next line reads through the pointer.
    ASSERT_NE(lamp.effect.getInstance(), nullptr);
    EXPECT_EQ(lamp.effect.getInstance()->owner(), &lamp);
    EXPECT_NE(lamp.soundResource, nullptr) << "sounds/fx_lamp";
    EXPECT_NE(glow.effect.getInstance(), nullptr);
    EXPECT_EQ(glow.soundResource, nullptr) << "not under fx/";
    EXPECT_EQ(effectOf(graph, "none").effect.getInstance(), nullptr) << "neither resource exists";
    EXPECT_EQ(graph.value("lamp", "fxTotal"), 1.0f);

    // The fall to 0 needs a tick of its own. Without it the node would see 1 in both evaluations,
    // and there would be no second rise to count.
    graph.set("lamp", "loadEffect", 0.0f);
    tick(graph);
    graph.set("lamp", "loadEffect", 1.0f);
    tick(graph);
    EXPECT_EQ(graph.value("lamp", "fxTotal"), 2.0f);
    // Its loadEffect has been 1 since the build, yet a start that finds nothing to play leaves the
    // total at 0.
    EXPECT_EQ(graph.value("none", "fxTotal"), 0.0f);
}

// loadEffect stays at 1 throughout, so becoming visible is enough to start an effect that was
// asked for while hidden; no new rise is needed.
TEST_F(EffectNodes, StartOnlyWhileVisible)
{
    loadEffects({{"fx/fx_lamp", graphOf({controlNode(kOnePair)})}});
    BuiltGraph& graph = level(graphOf(
        {effectNode("lamp", "fx/fx_lamp", kOnePair, {{"loadEffect", 1.0f}, {"lodVisibility", 0.0f}})}));
    tick(graph);
    EffectNode& lamp = effectOf(graph, "lamp");
    EXPECT_EQ(lamp.effect.getInstance(), nullptr) << "hidden by its lod";
    graph.set("lamp", "lodVisibility", 1.0f);
    tick(graph);
    EXPECT_NE(lamp.effect.getInstance(), nullptr);
}

// The effect node and its effect's control node pass min(P, n) values each way: an effect node of
// one pair against a control of three, and the other way round.
TEST_F(EffectNodes, PassTheValuesBothSidesHave)
{
    // The controls' outputs start with distinct values, so the number that arrives in the effect
    // node tells which output it came from.
    loadEffects({{"fx/three", graphOf({controlNode(kThreePairs, {{"x", 7.0f}, {"y", 8.0f}, {"z", 9.0f}})})},
                 {"fx/one", graphOf({controlNode(kOnePair, {{"glow", 5.0f}})})}});
    // The "y" of the large node starts at -1 as a marker: its effect has one output, so the second
    // slot must keep that value.
    BuiltGraph& graph = level(graphOf(
        {effectNode("small", "fx/three", kOnePair, {{"colour", 2.0f}}),
         effectNode("large", "fx/one", kThreePairs, {{"a", 3.0f}, {"b", 4.0f}, {"c", 6.0f}, {"y", -1.0f}})}));
    graph.set("small", "loadEffect", 1.0f);
    graph.set("large", "loadEffect", 1.0f);
    // Several ticks let the effects start and the values cross in both directions before anything
    // is checked.
    for (int i = 0; i < 3; ++i)
        tick(graph);

    NodeGraphInstance* three = effectOf(graph, "small").effect.getInstance();
    ASSERT_NE(three, nullptr);
    const Node& bigControl = *three->controlNode();
    // Index 4 is the control's first input, after its 4 fixed attributes. The node's "colour" of 2
    // lands there, while input 5 has no counterpart and keeps 0.
    EXPECT_EQ(bigControl.values[4], 2.0f) << "the one input";
    EXPECT_EQ(bigControl.values[5], 0.0f);
    EXPECT_EQ(graph.value("small", "glow"), 7.0f) << "the first output only";
    // One pair gives 11 + 1 + 1 = 13 attributes, so copying all three control outputs would run
    // past the end of the node's values.
    EXPECT_EQ(graph["small"]->attributeCount(), 13) << "nothing written past its pairs";

    NodeGraphInstance* one = effectOf(graph, "large").effect.getInstance();
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->controlNode()->values[4], 3.0f);
    // With P = 3 the first output is 11 + 3 + 0 = 14, named "x", and it takes the 5 of the
    // control's "glow". The node's own pair count places the output, not the count of the control.
    EXPECT_EQ(graph.value("large", "x"), 5.0f) << "output j at 11 + P + j";
    EXPECT_EQ(graph.value("large", "y"), -1.0f);
}

TEST_F(EffectNodes, ReportWhetherTheEffectStillRuns)
{
    loadEffects({{"fx/fx_lamp", graphOf({controlNode(kOnePair)})}});
    BuiltGraph& graph = level(graphOf(
        {effectNode("lamp", "fx/fx_lamp", kOnePair, {{"loadEffect", 1.0f}}), graphNode("toggle", "watch")},
        {wire("lamp.fxActive", "watch.pause")}));
    tick(graph);
    EXPECT_EQ(graph.value("lamp", "fxActive"), 1.0f);
    // The effect ends behind the node's back here. The node has to notice that its instance is
    // gone, although loadEffect is still 1.
    deleteAllInstances(scene.instances);
    tick(graph);
    EXPECT_EQ(graph.value("lamp", "fxActive"), 0.0f) << "in the first pass after it ended";
}

// The saved state carries an armed flag, which is 0 here. Loading it into a new node must suppress
// the start that a rise of loadEffect would otherwise cause.
TEST_F(EffectNodes, AStateSavedWithNothingPlayingDoesNotPlayAgain)
{
    loadEffects({{"fx/fx_lamp", graphOf({controlNode(kOnePair)})}});
    BuiltGraph& graph = level(graphOf({effectNode("lamp", "fx/fx_lamp", kOnePair)}));
    tick(graph);
    ByteBuffer state;
    graph["lamp"]->saveState(state);
    EXPECT_EQ(effectOf(graph, "lamp").armed, 0);

    BuiltGraph& restored = level(graphOf({effectNode("lamp", "fx/fx_lamp", kOnePair)}));
    // The stream runs from the first byte to one past the last. The second stream below begins at
    // the start again, so the two loads do not depend on each other's position.
    NodeStateStream stream{state.begin, state.begin + state.size()};
    ASSERT_TRUE(restored["lamp"]->loadState(stream));
    // One byte short, the load has to report failure instead of reading beyond the end.
    NodeStateStream cut{state.begin, state.begin + state.size() - 1};
    EXPECT_FALSE(restored["lamp"]->loadState(cut)) << "the armed byte is missing";
    restored.set("lamp", "loadEffect", 1.0f);
    tick(restored);
    EXPECT_EQ(effectOf(restored, "lamp").effect.getInstance(), nullptr);
}

// forceUnload is enough by itself, while autoUnload and requestUnload take effect only together.
// The request is already visible in the instance's flags when bind returns, without a clock run.
TEST_F(EffectNodes, TheControlUnloadsDetachesAndHandsItsOutputsToTheOwner)
{
    const struct {
        const char* what;
        std::vector<std::pair<std::string, f32>> values;
        bool unloads;
    } cases[] = {
        {"force", {{"forceUnload", 1.0f}}, true},
        {"auto and request", {{"autoUnload", 1.0f}, {"requestUnload", 1.0f}}, true},
        {"auto alone", {{"autoUnload", 1.0f}}, false},
        {"request alone", {{"requestUnload", 1.0f}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GraphResource resource(graphOf({controlNode(kOnePair, c.values)}));
        scenetest::TestOwner owner;
        auto* instance = new NodeGraphInstance(&clock);
        ASSERT_TRUE(
            instance->bind(resource.resource(), CellIdList(), &owner, defaultHeapAllocators[1], nullptr));
        EXPECT_EQ((instance->flags & NodeGraph::kUnloadRequested) != 0, c.unloads);
        // The instance goes before the owner and the resource it was bound to, which leave scope
        // at the end of this round.
        delete instance;
    }

    GraphResource resource(graphOf({controlNode(kOnePair, {{"glow", 4.0f}})}));
    scenetest::TestOwner owner;
    auto* instance = new NodeGraphInstance(&clock);
    ASSERT_TRUE(instance->bind(resource.resource(), CellIdList(), &owner, defaultHeapAllocators[1], nullptr));
    // bind has already handed the control's outputs to the owner, one value for the one pair.
    EXPECT_EQ(owner.outputs, std::vector<f32>{4.0f});
    Node& control = *instance->controlNode();
    control.reset();
    EXPECT_EQ(control.values[EffectControlNode::kAutoUnload], 0.0f);
    // Detaching cuts the link to the owner once the clock has run but keeps the instance alive, so
    // the test still has to delete it.
    control.setFloatAttribute(EffectControlNode::kDetachEffect, 1.0f);
    clock.run(clock.currentTick + 1, 1.0f);
    EXPECT_EQ(instance->owner(), nullptr) << "detached";
    delete instance;
}

// Load checks of the two records, each made bad after writing.
TEST(EffectNodeCheck, RefusesNamesAndCountsOutsideTheRecord)
{
    installNodeTypes();
    // Finds the first node's record by following two offsets, each relative to the place where it
    // is stored. If the nodes field at 16 held 24, the table would start at 40; an entry there
    // holding 8 would put the record at 48.
    const auto recordOf = [](resbuild::ResourceData& data) {
        const u8* bytes = data.bytes().data();
        const u32 table = u32(offsetof(NodeGraphResource, nodes));
        s32 relative;
        std::memcpy(&relative, bytes + table, 4);
        const u32 first = table + u32(relative);
        std::memcpy(&relative, bytes + first, 4);
        return first + u32(relative);
    };
    // Each case overwrites one field of a valid record. One pair makes two extra attributes, so
    // the counts 40 and 4 are both too large, and the offset 0x100000 points far beyond such a
    // small graph.
    const struct {
        const char* what;
        NodeDescription node;
        u32 field;
        u32 value;
        const char* reason;
    } cases[] = {
        {"effect name", effectNode("fx", "fx/a", kOnePair), offsetof(EffectDefinition, effectName), 0x100000,
         "the effect name lies outside the graph"},
        {"effect count", effectNode("fx", "fx/a", kOnePair), offsetof(EffectDefinition, nameCount), 40,
         "its pair names name more attributes than it has"},
        {"effect names", effectNode("fx", "fx/a", kOnePair), offsetof(EffectDefinition, names), 0x100000,
         "its pair names lie outside the graph"},
        {"control count", controlNode(kOnePair), offsetof(EffectControlDefinition, nameCount), 4,
         "it counts more pair names than its extra attributes have"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        resbuild::ResourceData data;
        std::string error;
        ASSERT_TRUE(resbuild::writeNodeGraph(graphOf({c.node}), data, error)) << error;
        // The graph is written correctly first and then changed in one place, so a refusal can be
        // traced to that field.
        data.setU32(recordOf(data) + c.field, c.value);
        GraphResource resource(data);
        EXPECT_NE(resource.error.find(c.reason), std::string::npos) << resource.error;
    }
}

} // namespace
