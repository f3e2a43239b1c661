/*
 * Builds small node graphs in memory, opens a debug page on one node and compares the labels that
 * page shows for that kind of node. A test fills a NodeGraphDescription, turns it into a live
 * graph through BuiltGraph or a bound NodeGraphInstance, wraps a page in HeldPage and reads it
 * with inspectorItems or labelsUnder. The fixture registers the node types before a graph is built
 * and empties the shared debug menu afterwards. One further test damages expression source records
 * and expects the graph to be refused with a given reason.
 */
#include "scene/NodePageBuilders.h"

#include "scene/NodeGraphDebugPages.h"
#include "scene/NodeGraphInstance.h"
#include "scene/ParticleSystem.h"
#include "scene/nodes/ExpressionNode.h"
#include "scene/nodes/ParticleNodes.h"
#include "tests/scene/SceneContextScope.h"
#include "tests/support/MenuRows.h"
#include "tests/support/NodeGraphs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using resbuild::NodeDescription;
using resbuild::NodeGraphDescription;

// The page's items between the index line and the attribute block: what the builders added.
std::vector<std::string> inspectorItems(const DebugMenuItem* page)
{
    std::vector<std::string> labels = labelsOf(page);
    // Two lines come before the builders' items, so item n here is page->children[n + 2]; the
    // tests use that shift to reach the menu item behind a label. The page must hold at least two
    // children, or this iterator would pass the end.
    auto first = labels.begin() + 2;
    // Without a label that starts with "Attributes" the search yields end(), and the whole rest of
    // the page is returned.
    auto last =
        std::find_if(first, labels.end(), [](const std::string& l) { return l.rfind("Attributes", 0) == 0; });
    return {first, last};
}

// Places a node under another one by name; the tests here keep a node of that name in the same
// description.
NodeDescription child(const char* type, const char* name, const char* parent)
{
    NodeDescription node = graphNode(type, name);
    node.parent = parent;
    return node;
}

// Holds its own reference to a page for the length of a scope. Clearing the debug menu meanwhile
// cannot free the page, and it is given up with release() rather than delete because its lifetime
// is counted.
struct HeldPage {
    HeldPage(NodeGraph* graph, Node* node) : page(new GraphNodePage(graph, node)) { page->addReference(); }
    ~HeldPage() { page->release(); }
    GraphNodePage* page;
};

// Shares one small tree among the tests: root holds arm and longerName, and arm holds the locator
// tip. Tests that need other node types build their own description and leave this one unused.
class NodeInspectorsTest : public testing::Test {
protected:
    NodeInspectorsTest()
    {
        // The types have to be registered before a graph that names them is built.
        installNodeTypes();
        description.name = "rig";
        description.nodes = {graphNode("transform", "root"), child("transform", "arm", "root"),
                             child("transform", "longerName", "root"), child("locator", "tip", "arm")};
    }
    ~NodeInspectorsTest() override
    {
        // The menu is a singleton, so pages left in it would reach the next test. It is emptied
        // before the instances are deleted, so that no page in it still refers to a deleted
        // instance's nodes.
        DebugModeController::instance().menu.clear();
        deleteAllInstances(scene.instances);
    }

    NodeGraphDescription description;
    scenetest::SceneContextScope scene;
};

TEST_F(NodeInspectorsTest, DagParentsReadNoneForLevelRootsRootForInstanceRootsAndNameTheTransform)
{
    BuiltGraph level(description);
    ASSERT_TRUE(level.built);
    HeldPage root(&level.graph, level["root"]);
    EXPECT_EQ(inspectorItems(root.page), (std::vector<std::string>{"Parent: <none>", "Children:"}));
    HeldPage tip(&level.graph, level["tip"]);
    EXPECT_EQ(inspectorItems(tip.page), std::vector<std::string>{"Parent: arm [transform]"})
        << "a locator is a dag node but no transform: no children list";

    // children[2] is the first line after the two leading ones, here the parent line. It is a
    // GraphNodeItem, so activating it puts the page of arm on top of the menu.
    auto* parentItem = dynamic_cast<GraphNodeItem*>(tip.page->children[2]);
    ASSERT_NE(parentItem, nullptr);
    parentItem->activate();
    ASSERT_NE(DebugModeController::instance().menu.top(), nullptr);
    EXPECT_STREQ(DebugModeController::instance().menu.top()->label.c_str(), "arm");

    GraphResource resource(description);
    ASSERT_TRUE(resource.error.empty()) << resource.error;
    // Allocated with new because deleteAllInstances deletes it through the scene's instance list.
    auto* instance = new NodeGraphInstance(nullptr);
    ASSERT_TRUE(
        instance->bind(resource.resource(), CellIdList(), nullptr, defaultHeapAllocators[1], nullptr));
    HeldPage instanceRoot(instance, instance->findNodeByName("root"));
    EXPECT_EQ(inspectorItems(instanceRoot.page)[0], "Parent: <root>");
    // The resource is a local and would be destroyed before the fixture's destructor deletes the
    // instance bound to it, so the fixture's clean-up is done early, in the same order.
    DebugModeController::instance().menu.clear();
    deleteAllInstances(scene.instances); // before the resource goes
}

TEST_F(NodeInspectorsTest, TransformsListTheirChildrenPaddedWithTheirTypes)
{
    BuiltGraph level(description);
    ASSERT_TRUE(level.built);
    HeldPage root(&level.graph, level["root"]);
    DebugMenuItem* heading = root.page->children[3];
    ASSERT_STREQ(heading->label.c_str(), "Children:");
    // Taking the highlight off sets the row state anew, so the check sees the heading's resting
    // colour.
    heading->setHighlighted(false);
    EXPECT_EQ(heading->rowState, ROW_SUBMENU) << "a section title keeps the sub-menu colour";
    std::vector<std::string> children = labelsOf(heading);
    // Sorting keeps the check independent of the order in which the transform lists its children.
    std::sort(children.begin(), children.end());
    // Names are padded to the longest in the list, then one space follows. longerName has 10
    // characters, so the 3 of arm are followed by 7 + 1 = 8 spaces.
    EXPECT_EQ(children, (std::vector<std::string>{"arm        [transform]", "longerName [transform]"}));
    static_cast<GraphNodeItem*>(heading->children[0])->activate();
    ASSERT_NE(DebugModeController::instance().menu.top(), nullptr);

    HeldPage leaf(&level.graph, level["longerName"]);
    EXPECT_EQ(inspectorItems(leaf.page),
              (std::vector<std::string>{"Parent: root [transform]", "Children: <none>"}));
}

TEST_F(NodeInspectorsTest, ParticleSystemsShowTheirCountsRendererAndComponents)
{
    NodeGraphDescription d;
    NodeDescription sparks = graphNode("pSystem", "sparks", {{"enable", 1}});
    sparks.maxParticles = 50;
    sparks.renderer = "look";
    sparks.components = {"jet", "pull"};
    NodeDescription bare = graphNode("pSystem", "bare");
    d.nodes = {graphNode("pRendererB", "look"), graphNode("pEmitter", "jet"), graphNode("pGravity", "pull"),
               sparks, bare};
    // Declared before the graph so that it is destroyed after the graph that was given its
    // address.
    Scheduler scheduler;
    BuiltGraph graph(d, &scheduler);
    ASSERT_TRUE(graph.built) << graph.data.error;
    auto* node = static_cast<ParticleSystemNode*>(graph["sparks"]);
    // The expected text below is read from the live system, so both pointers must be set before
    // going on.
    ASSERT_TRUE(node->thing && node->thing->system);
    const ParticleSystem& system = *node->thing->system;
    char counts[100];
    // The active and allocated counts come from the system's own block, which keeps the test free
    // of assumptions about how much is allocated up front. Just the 50 is fixed, from maxParticles
    // above.
    std::snprintf(counts, sizeof counts, "Particles: %d active, %d alloc, 50 max", system.block.used(),
                  system.block.capacity());

    HeldPage page(&graph.graph, node);
    const std::vector<std::string> items = inspectorItems(page.page);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0], "Parent: <none>");
    EXPECT_EQ(items[1], counts);
    EXPECT_EQ(items[2], "Particle Renderer: look [pRendererB]");
    EXPECT_EQ(items[3], "Particle Components:");
    // children[5] is items[3], the components heading. Padding follows the longest name of this
    // list, pull with 4 characters, so jet gets two spaces.
    EXPECT_EQ(labelsOf(page.page->children[5]),
              (std::vector<std::string>{"jet  [pEmitter]", "pull [pGravity]"}));
    ASSERT_NE(dynamic_cast<GraphNodeItem*>(page.page->children[4]), nullptr) << "the renderer opens its page";

    HeldPage barePage(&graph.graph, graph["bare"]);
    const std::vector<std::string> bareItems = inspectorItems(barePage.page);
    ASSERT_EQ(bareItems.size(), 4u);
    EXPECT_EQ(bareItems[2], "Particle Renderer: <none>");
    EXPECT_EQ(bareItems[3], "Particle Components: <none>");
}

// --- Level-switch and expression pages ------------------------------------------------------------

TEST_F(NodeInspectorsTest, LevelSwitchesShowTheirThreeTexts)
{
    NodeDescription exit = graphNode("levelSwitch", "exit");
    exit.levelPath = "levels/tower";
    exit.startSpotName = "gate";
    BuiltGraph graph(NodeGraphDescription{"", {exit}, {}, {}, {}, {}});
    ASSERT_TRUE(graph.built);
    HeldPage page(&graph.graph, graph["exit"]);
    EXPECT_EQ(inspectorItems(page.page),
              (std::vector<std::string>{"Cut Scene: <none>", "To Level: levels/tower", "To Location: gate"}));
}

// output[0] = input[0] > 2 ? total : (total = 5): a jump, a label, constants, a named variable.
NodeDescription chooser(bool withSource)
{
    NodeDescription node = graphNode("expression", "calc");
    // The expression type has no attributes in its own table or its parents', so input and output
    // are added as extra attributes of the node.
    node.extras = {{"input[0]", 0.0f}, {"output[0]", 0.0f}};
    node.expression.constants = {2.0f, 5.0f};
    node.expression.variables = 1;
    node.expression.inputs = 1;
    node.expression.outputs = 1;
    // The code takes 17 bytes, operands included. CTRL_JZ sits at byte 5 and its operand at byte
    // 6; the jump counts from the operand, so 6 + 6 = 12, the LOAD_CONST 1 that begins the else
    // branch. Inserting bytes between the jump and its target means changing that 6, and the
    // listings expected below as well.
    node.expression.code = {
        u8(ExprOp::LOAD_INPUT), 0, u8(ExprOp::LOAD_CONST),   0, u8(ExprOp::OP_GT), u8(ExprOp::CTRL_JZ),    6,
        u8(ExprOp::LOAD_VAR),   0, u8(ExprOp::STORE_OUTPUT), 0, u8(ExprOp::END),   u8(ExprOp::LOAD_CONST), 1,
        u8(ExprOp::STORE_VAR),  0, u8(ExprOp::END)};
    if (withSource) {
        node.expressionNames = {"total"};
        node.expressionLines = {"if (input[0] > 2) output[0] = total;", "else total = 5;"};
    }
    return node;
}

// Matches the whole label, so a heading whose count changed, such as "Constants : 3", is reported
// as not found. ADD_FAILURE records that without leaving the function, since a fatal ASSERT cannot
// be used where a value is returned.
std::vector<std::string> labelsUnder(const DebugMenuItem* page, const std::string& heading)
{
    for (const DebugMenuItem* item : page->children)
        if (heading == item->label.c_str())
            return labelsOf(item);
    ADD_FAILURE() << "no item " << heading;
    return {};
}

TEST_F(NodeInspectorsTest, ExpressionsShowTheirTextValuesAndCodeWithLabels)
{
    NodeGraphDescription d;
    d.nodes = {graphNode("timer", "clock"), chooser(true), graphNode("timer", "sink")};
    // The wires supply the names shown in the listing: the input is labelled with its source and
    // the output with its target.
    d.connections = {wire("clock.currentTime", "calc.input[0]"), wire("calc.output[0]", "sink.stopTime")};
    BuiltGraph graph(d);
    ASSERT_TRUE(graph.built) << graph.data.error;
    // After one pass the clock's time is not above 2, so the jump is taken and the else branch
    // stores constant 1 in the variable.
    graph.passes(1); // total becomes 5
    HeldPage page(&graph.graph, graph["calc"]);
    EXPECT_EQ(inspectorItems(page.page),
              (std::vector<std::string>{"Expression:", "Constants : 2", "Variables : 1", "Code : 17 bytes"}));
    EXPECT_EQ(labelsUnder(page.page, "Expression:"),
              (std::vector<std::string>{"if (input[0] > 2) output[0] = total;", "else total = 5;"}));
    EXPECT_EQ(labelsUnder(page.page, "Constants : 2"),
              (std::vector<std::string>{"0 : 2.000000", "1 : 5.000000"}));
    EXPECT_EQ(labelsUnder(page.page, "Variables : 1"), std::vector<std::string>{"total : 5.000000"});
    // The number in brackets belongs to the operation, not its position: both LOAD_CONST lines
    // carry 2 and both END lines carry 0. A label gets a line of its own just before the
    // instruction it marks.
    EXPECT_EQ(labelsUnder(page.page, "Code : 17 bytes"),
              (std::vector<std::string>{
                  "[ 3] LOAD_INPUT 0 (clock.currentTime)", "[ 2] LOAD_CONST 0 (2.000000)", "[22] OP_GT",
                  "[ 9] CTRL_JZ 6 (_label_0)", "[ 5] LOAD_VAR 0 (total)",
                  "[ 6] STORE_OUTPUT 0 (sink.stopTime)", "[ 0] END",
                  "_label_0:", "[ 2] LOAD_CONST 1 (5.000000)", "[ 7] STORE_VAR 0 (total)", "[ 0] END"}));
}

TEST_F(NodeInspectorsTest, AnExpressionWithoutSourceNamesItsVariablesByIndex)
{
    BuiltGraph graph(NodeGraphDescription{"", {chooser(false)}, {}, {}, {}, {}});
    ASSERT_TRUE(graph.built) << graph.data.error;
    HeldPage page(&graph.graph, graph["calc"]);
    const std::vector<std::string> items = inspectorItems(page.page);
    ASSERT_EQ(items.size(), 3u) << "no text";
    // No pass has run on this graph, so the variable still holds 0.
    EXPECT_EQ(labelsUnder(page.page, "Variables : 1"), std::vector<std::string>{"$var0 : 0.000000"});
    const std::vector<std::string> code = labelsUnder(page.page, "Code : 17 bytes");
    // Ten instructions and one label line.
    ASSERT_EQ(code.size(), 11u);
    // An input or output that is not wired has no name to show.
    EXPECT_EQ(code[0], "[ 3] LOAD_INPUT 0 (<unknown>)");
    EXPECT_EQ(code[4], "[ 5] LOAD_VAR 0 ($var0)");
    EXPECT_EQ(code[5], "[ 6] STORE_OUTPUT 0 (<unknown>)");
}

TEST(ExpressionSourceRecords, NamesAndLinesMustLieInsideTheGraph)
{
    // The lambdas capture nothing, so they convert to plain function pointers. Each one spoils a
    // single field of the built resource, and reason is the text expected for the refusal.
    struct Case {
        const char* what;
        void (*spoil)(GraphResource&);
        const char* reason;
    };
    static const Case cases[] = {
        {"block outside",
         [](GraphResource& data) {
             // Node 0 is the expression, the one node in the description. The pointer is stored as
             // a relative offset, so overwriting it as an s32 moves its target 0x100000 bytes
             // ahead.
             auto& record = *reinterpret_cast<ExpressionDefinition*>(data.resource()->nodes.get()[0].get());
             reinterpret_cast<s32&>(record.sourceInfo) = 0x100000;
         },
         "source information"},
        {"line count past the end",
         [](GraphResource& data) {
             auto& record = *reinterpret_cast<ExpressionDefinition*>(data.resource()->nodes.get()[0].get());
             const_cast<ExpressionSourceInfo*>(
                 reinterpret_cast<const ExpressionSourceInfo*>(record.sourceInfo.get()))
                 ->lineCount = 0x40000000;
         },
         "a line of the expression"},
        {"variable name outside",
         [](GraphResource& data) {
             auto& record = *reinterpret_cast<ExpressionDefinition*>(data.resource()->nodes.get()[0].get());
             const auto* info = reinterpret_cast<const ExpressionSourceInfo*>(record.sourceInfo.get());
             // A negative offset tests the other side: the name would start before the graph's
             // data rather than after it.
             reinterpret_cast<s32&>(const_cast<RelPtr<const char>*>(info->variableNames.get())[0]) =
                 -0x100000;
         },
         "a variable name of the expression"},
    };
    // This is a plain TEST without the fixture, so the types are registered here.
    installNodeTypes();
    expectGraphRefusals(NodeGraphDescription{"", {chooser(true)}, {}, {}, {}, {}}, cases);
}

TEST_F(NodeInspectorsTest, PlatformsShowTheirGroundType)
{
    NodeGraphDescription d;
    // The platform is a dag node, so its parent line comes before the ground type, which prints
    // platformKind as a number.
    NodeDescription plate = child("platform", "plate", "deck");
    plate.platformKind = 3;
    d.nodes = {graphNode("transform", "deck"), plate};
    Scheduler scheduler;
    BuiltGraph graph(d, &scheduler);
    ASSERT_TRUE(graph.built) << graph.data.error;
    HeldPage page(&graph.graph, graph["plate"]);
    EXPECT_EQ(inspectorItems(page.page),
              (std::vector<std::string>{"Parent: deck [transform]", "GroundType: 3"}));
}

} // namespace
