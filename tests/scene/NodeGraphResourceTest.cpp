/*
 * Damages a sound node graph in one place at a time and expects checkNodeGraphResource to refuse
 * it with a reason that names the place. The in-memory cases patch the block a GraphResource holds
 * and call the check directly. The load cases patch the written data before it goes into a
 * resource file and expect loading to end the process with exit code 3. Both start from
 * soundGraph(), built anew for each case, and many expected texts quote its node indexes and
 * counts, so a change to that graph can mean changes in the tables.
 */
#include "scene/NodeGraphResource.h"

#include "core/ResourceFile.h"
#include "physics/PhysicsWorld.h"
#include "scene/nodes/ExpressionNode.h"
#include "scene/nodes/SignalNodes.h"
#include "scene/nodes/TransformNode.h"
#include "tests/support/NodeGraphs.h"
#include "tests/support/ResourceFiles.h"
#include "tests/support/TempDir.h"

#include "tests/script/ScriptFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using resbuild::NodeGraphDescription;

// A sound graph with something of everything the check looks at.
NodeGraphDescription soundGraph()
{
    NodeGraphDescription description;
    description.name = "checked";
    // The order gives the indexes that the damage tables use: transform 0, locator 1, combiner 2,
    // expression 3, blendWeighted 4. Index 5 is therefore the first one out of range, as in
    // "parent index 5 of 5 nodes".
    description.nodes = {graphNode("transform", "root"), graphNode("locator", "spot"),
                         graphNode("combiner", "sum"), graphNode("expression", "twice"),
                         graphNode("blendWeighted", "mix")};
    description.nodes[1].parent = "root";
    description.nodes[1].cells = {1, 2};
    description.nodes[1].strings = {{"tag", "spot"}};
    description.nodes[2].combinerOperator = "plus";
    description.nodes[2].inputCount = 2;
    description.nodes[3].extras = {{"in", 0.0f}, {"out", 0.0f}};
    description.nodes[3].expression = {{2.0f}, 0, 1, 1, {3, 0, 2, 0, 13, 6, 0, 0}};
    description.nodes[4].inputCount = 2;
    // As the connection that leaves the combiner, this becomes connection 0 of node 2, which the
    // curve, target attribute and circle cases patch.
    resbuild::NodeConnectionDescription curve = wire("sum.output", "twice.in");
    curve.curve = {{0.0f, 0.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}};
    description.connections = {wire("root.translateX", "sum.inputs[0]"), curve, wire("twice", "mix")};
    description.links = {{"door", "spot"}};
    description.saved = {"sum"};
    description.physics.addBody("root", description.physics.addBox(1, 1, 1), phys::MOTION_FIXED, 0, 0, 0);
    description.physics.addSystemOfAll("checked");
    return description;
}

PhysicsPackfileResource& physicsOf(const GraphResource& data)
{
    return *reinterpret_cast<PhysicsPackfileResource*>(
        const_cast<u8*>(data.resource()->physicsSection.get()));
}

// The record's offset counts from the address of the offset field itself, not from the start of
// the graph. With offset 64 the packfile begins 64 bytes after that field; the case that stores
// -64 makes it begin before it.
u8* packfileOf(const GraphResource& data)
{
    PhysicsPackfileResource& record = physicsOf(data);
    return reinterpret_cast<u8*>(&record.offset) + record.offset;
}

// Takes two hops, from the node list to a relative pointer and from there to the record. Nothing
// checks the index here, so it must be below the graph's node count.
NodeDefinition& recordOf(const GraphResource& data, u32 index)
{
    return *data.resource()->nodes.get()[index].get();
}

NodeConnection& connectionOf(const GraphResource& data, u32 node, u32 k)
{
    return const_cast<NodeConnection&>(recordOf(data, node).connections.get()[k]);
}

// The reason is matched as a substring, so a case can pin down the node and the number without
// repeating the whole text. The field what is printed when the damage goes unnoticed.
struct DamageCase {
    const char* what;
    std::function<void(GraphResource&)> damage;
    const char* reason; // a part of the reason
};

// The counts are chosen to reach different rules: 70000 nodes are refused for the number itself,
// while 60000 get past that and fail because the list would run beyond the block. Adding 0x100000
// to an offset moves its target by 1 MiB, far past the end of this small graph.
const DamageCase kDamageCases[] = {
    {"too many nodes", [](GraphResource& d) { d.resource()->nodeCount = 70000; }, "70000 nodes"},
    {"node list outside", [](GraphResource& d) { d.resource()->nodeCount = 60000; },
     "the node list lies outside"},
    {"record outside",
     [](GraphResource& d) {
         const_cast<RelPtr<NodeDefinition>&>(d.resource()->nodes.get()[1]).offset += 0x100000;
     },
     "node 1: its record lies outside"},
    {"type name outside", [](GraphResource& d) { recordOf(d, 0).typeWord = 0x10000000; },
     "node 0: its type name lies outside the graph"},
    {"record inside another's",
     [](GraphResource& d) {
         // A plain record of an unknown type ("root", node 0's name) among node 0's pivot values,
         // listed as node 2.
         auto* inside = reinterpret_cast<NodeDefinition*>(reinterpret_cast<u8*>(&recordOf(d, 0)) +
                                                          offsetof(TransformDefinition, scalePivot));
         const char* typeName = recordOf(d, 0).name.get();
         *inside = NodeDefinition{};
         // The type word holds the distance from itself to the name: with the word at byte 200 and
         // the name at byte 340 it would be 140. It has to be set after the record is cleared,
         // which zeroes it.
         inside->typeWord = u32(typeName - reinterpret_cast<const char*>(&inside->typeWord));
         // Clearing left these at 0, which as a self-relative offset would point each field at
         // itself. The case of the link without a name uses 1 in the same way.
         inside->name.offset = inside->initialValues.offset = inside->extraAttributes.offset = 1;
         inside->connections.offset = inside->firstIncoming.offset = 1;
         auto& slot = const_cast<RelPtr<NodeDefinition>&>(d.resource()->nodes.get()[2]);
         slot.offset = s32(reinterpret_cast<u8*>(inside) - reinterpret_cast<u8*>(&slot));
     },
     "node 2: its record begins inside the record of node 0"},
    {"cached type word", [](GraphResource& d) { recordOf(d, 2).typeWord = kCachedCreatorBit | 3; },
     "node 2: its type word holds no type name"},
    {"attribute count below the type's", [](GraphResource& d) { recordOf(d, 0).attributeCount = 5; },
     "node 0: 5 attributes, a \"transform\" node has 10"},
    {"initial values outside", [](GraphResource& d) { recordOf(d, 4).attributeCount = 60000; },
     "node 4: its 60000 initial values lie outside"},
    {"parent index",
     [](GraphResource& d) { reinterpret_cast<DagDefinition&>(recordOf(d, 1)).parentIndex = 5; },
     "node 1: parent index 5 of 5 nodes"},
    {"cells outside",
     [](GraphResource& d) { reinterpret_cast<LocatorDefinition&>(recordOf(d, 1)).cellCount = 1u << 30; },
     "node 1: its 1073741824 cell ids lie outside"},
    {"combiner inputs",
     [](GraphResource& d) { reinterpret_cast<CombinerDefinition&>(recordOf(d, 2)).inputCount = 17; },
     "more than 16 inputs"},
    {"blend inputs",
     [](GraphResource& d) { reinterpret_cast<BlendWeightedDefinition&>(recordOf(d, 4)).inputCount = 11; },
     "more than 10 inputs"},
    {"program jumps out",
     [](GraphResource& d) {
         auto& record = reinterpret_cast<ExpressionDefinition&>(recordOf(d, 3));
         const_cast<u8*>(expressionCode(record.program.get()))[0] = u8(ExprOp::CTRL_JMP);
     },
     "node 3 (\"expression\")"},
    {"program needs more attributes",
     [](GraphResource& d) {
         auto& record = reinterpret_cast<ExpressionDefinition&>(recordOf(d, 3));
         const_cast<ExpressionProgram*>(record.program.get())->inputCount = 200;
     },
     "inputs and outputs are more than"},
    {"connection target node", [](GraphResource& d) { connectionOf(d, 0, 0).targetNode = 9; },
     "node 0: connection 0 leads to node 9 of 5"},
    {"connection source node", [](GraphResource& d) { connectionOf(d, 0, 0).sourceNode = 2; },
     "but leaves node 2"},
    {"connection source attribute", [](GraphResource& d) { connectionOf(d, 0, 0).sourceAttribute = 10; },
     "reads attribute 10 of 10"},
    {"connection target attribute", [](GraphResource& d) { connectionOf(d, 2, 0).targetAttribute = 200; },
     "writes attribute 200 of node 3"},
    {"curve outside",
     [](GraphResource& d) { const_cast<AnimCurve*>(connectionOf(d, 2, 0).curve.get())->keyCount = 9999; },
     "the curve of connection 0"},
    {"incoming chain in a circle",
     [](GraphResource& d) {
         // This connection leads into node 3. Its next pointer is aimed back at the connection
         // itself, so a walk along node 3's incoming chain would meet the same element again and
         // never reach an end.
         NodeConnection& in = connectionOf(d, 2, 0);
         in.nextSameTarget.offset =
             s32(reinterpret_cast<u8*>(&in) - reinterpret_cast<u8*>(&in.nextSameTarget));
     },
     "run in a circle"},
    {"saved node", [](GraphResource& d) { const_cast<u32*>(d.resource()->savedNodes.get())[0] = 5; },
     "saved node 0 is node 5 of 5"},
    {"link node",
     [](GraphResource& d) { const_cast<NodeLinkRecord*>(d.resource()->links.get())[0].nodeIndex = 7; },
     "link 0 names node 7 of 5"},
    {"link without a name",
     [](GraphResource& d) { const_cast<NodeLinkRecord*>(d.resource()->links.get())[0].name.offset = 1; },
     "the name of link 0"},
    {"display order",
     [](GraphResource& d) { const_cast<u16*>(d.resource()->debugInfo->entries.get())[4] = 5; },
     "display entry 4 is node 5 of 5"},
    {"display order off its 2-byte boundary",
     [](GraphResource& d) {
         // The entries are 2 bytes wide, so moving their start back by one byte leaves them at an
         // odd address.
         const_cast<NodeGraphDebugInfo*>(d.resource()->debugInfo.get())->entries.offset -= 1;
     },
     "the graph's display order lies outside the graph or is not aligned"},
    {"physics section outside",
     [](GraphResource& d) { const_cast<RelPtr<const u8>&>(d.resource()->physicsSection).offset += 0x100000; },
     "the physics section lies outside the graph"},
    {"physics packfile past the graph's end", [](GraphResource& d) { physicsOf(d).size += 0x10000; },
     "the physics section: the packfile lies outside the resource"},
    {"physics packfile before its record", [](GraphResource& d) { physicsOf(d).offset = -64; },
     "the physics section: the packfile lies outside the resource"},
    {"physics packfile with a user tag", [](GraphResource& d) { packfileOf(d)[8] = 1; },
     "the packfile's user tag is not 0"},
    {"physics packfile that does not load", [](GraphResource& d) { packfileOf(d)[0] = 'x'; },
     "the physics section: bad packfile"},
    {"rotation order",
     [](GraphResource& d) { reinterpret_cast<TransformDefinition&>(recordOf(d, 0)).axisOrder = 6; },
     "node 0 (\"transform\"): the rotation order is none of the six"},
};

class NodeGraphCheck : public testing::TestWithParam<DamageCase> {};

TEST_P(NodeGraphCheck, RefusesDamage)
{
    installNodeTypes();
    GraphResource data(soundGraph());
    // An error already present here would make the later refusal prove nothing about the damage.
    ASSERT_EQ(data.error, "");
    GetParam().damage(data);
    const char* reason = checkNodeGraphResource(data.bytes(), data.size);
    // A null reason means the graph was accepted. The test has to stop then, since building a
    // std::string from null is undefined.
    ASSERT_NE(reason, nullptr) << GetParam().what;
    EXPECT_NE(std::string(reason).find(GetParam().reason), std::string::npos) << reason;
}

INSTANTIATE_TEST_SUITE_P(Damage, NodeGraphCheck, testing::ValuesIn(kDamageCases), caseName<DamageCase>);

TEST(NodeGraphCheck, AcceptsWhatTheWriterWritesAndRefusesAShortOrMisalignedBlock)
{
    GraphResource data(soundGraph());
    EXPECT_EQ(data.error, "");
    EXPECT_NE(checkNodeGraphResource(data.bytes(), 16), nullptr);
    // The size shrinks by the one byte the start moves, so the range still ends where the block
    // ends and alignment is left as the reason.
    EXPECT_STREQ(checkNodeGraphResource(data.bytes() + 1, data.size - 1),
                 "the graph is not aligned to 4 bytes");
}

struct LoadDamage {
    const char* what;
    void (*damage)(resbuild::ResourceData& graph);
    const char* message;
};

const LoadDamage kLoadDamages[] = {
    {"link table", [](resbuild::ResourceData& g) { g.setU32(offsetof(NodeGraphResource, linkCount), 1000); },
     "node graph: the link table lies outside the graph"},
    {"packfile past the end",
     [](resbuild::ResourceData& g) {
         const u32 record = offsetof(NodeGraphResource, physicsSection) + g.u32At(0);
         g.setU32(record, g.u32At(record) + 4096);
     },
     "node graph: the physics section: the packfile lies outside the resource"},
};

class NodeGraphCheckDeathTest : public testing::TestWithParam<LoadDamage> {};

TEST_P(NodeGraphCheckDeathTest, BrokenGraphsAreRefusedAsTheirFileLoads)
{
    TempDir dir;
    resbuild::ResourceData graph;
    std::string error;
    // The sound graph is written first and damaged afterwards, so the writer never sees the damage
    // and cannot refuse it.
    ASSERT_TRUE(resbuild::writeNodeGraph(soundGraph(), graph, error)) << error;
    GetParam().damage(graph);
    resbuild::ResourceFileWriter writer;
    writer.add("fx/broken", kNodeGraphTag, graph);
    writeResourceFile("graphs.res", writer);
    // EXPECT_EXIT runs the load in a child process, so its exit does not end the test run. The
    // expected text is a regular expression searched for in the child's stderr, where a dot
    // matches any character.
    EXPECT_EXIT(loadResourceFile("graphs.res", 0, true, nullptr), testing::ExitedWithCode(3),
                std::string("load of \"graphs.res\" failed: ") + GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Damage, NodeGraphCheckDeathTest, testing::ValuesIn(kLoadDamages),
                         caseName<LoadDamage>);

} // namespace
