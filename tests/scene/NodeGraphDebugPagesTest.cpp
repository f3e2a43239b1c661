/*
 * Checks the debug menu pages that show the running node graphs, from the list of instances down
 * to a single node. The tests build graphs from descriptions, bind instances to them and compare
 * the row labels with the expected text. An instance joins the scene's list, which is where the
 * list page finds it, and it must be deleted before the resource it plays. Pages can outlive their
 * graph, so several tests delete an instance under an open page and expect a notice in its place.
 */
#include "scene/NodeGraphDebugPages.h"

#include "scene/NodeGraphInstance.h"
#include "scene/NodeType.h"
#include "tests/scene/SceneContextScope.h"
#include "tests/scene/SceneFixtures.h"
#include "tests/support/MenuRows.h"
#include "tests/support/NodeGraphs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using resbuild::NodeDescription;
using resbuild::NodeGraphDescription;

// The parent is given by name, so it has to match the name of another node in the same
// description.
NodeDescription child(const char* type, const char* name, const char* parent)
{
    NodeDescription node = graphNode(type, name);
    node.parent = parent;
    return node;
}

class NodeGraphDebugPagesTest : public testing::Test {
protected:
    // The node types have to be known before a graph that names them is built and bound.
    NodeGraphDebugPagesTest() { installNodeTypes(); }
    ~NodeGraphDebugPagesTest() override
    {
        // The menu is shared by the process, so windows opened by a test are closed here instead
        // of staying for the next one.
        DebugModeController::instance().menu.clear();
        deleteAllInstances(scene.instances); // before the resources go
    }

    // Builds a resource from the description and binds a new instance to it, without cells or an
    // owner. The caller must not count on owning the result: the instance sits in the scene's
    // list, and the fixture deletes what is left there. The checks do not stop a test, so the
    // instance is returned even if binding failed.
    NodeGraphInstance* play(const NodeGraphDescription& description)
    {
        resources.push_back(std::make_unique<GraphResource>(description));
        EXPECT_TRUE(resources.back()->error.empty()) << resources.back()->error;
        auto* instance = new NodeGraphInstance(nullptr);
        EXPECT_TRUE(instance->bind(resources.back()->resource(), CellIdList(), nullptr,
                                   defaultHeapAllocators[1], nullptr));
        return instance;
    }

    // Held by pointer, so that a resource stays at its address when a later call to play makes the
    // vector grow.
    std::vector<std::unique_ptr<GraphResource>> resources;
    scenetest::SceneContextScope scene;
};

TEST_F(NodeGraphDebugPagesTest, TheListWithoutInstancesSaysSo)
{
    Held<DynamicGraphListItem> entry(new DynamicGraphListItem);
    EXPECT_STREQ(entry->label.c_str(), "Dynamic NodeGraph debug...");
    entry->activate();
    entry->activate(); // a second visit rebuilds rather than appends
    EXPECT_EQ(labelsOf(entry.item), (std::vector<std::string>{"Select a dynamic nodegraph: 0 total",
                                                              "No dynamic nodegraphs loaded"}));
}

TEST_F(NodeGraphDebugPagesTest, GraphItemsShowTheSourceTailAndTurnIntoDeletedGraphs)
{
    NodeGraphDescription named;
    // This name has 49 characters and the label shows only the last 30, which start in the middle
    // of a folder: "older/name/for/the/sparks.node".
    named.name = "effects/very/long/folder/name/for/the/sparks.node";
    named.nodes = {graphNode("transform", "root")};
    // Without a name the label says "unknown source", but the nodes are still counted.
    NodeGraphDescription unnamed;
    unnamed.nodes = {graphNode("transform", "a"), graphNode("transform", "b")};
    NodeGraphInstance* first = play(named);
    NodeGraphInstance* second = play(unnamed);

    Held<DynamicGraphListItem> entry(new DynamicGraphListItem);
    entry->activate();
    ASSERT_EQ(entry->children.size(), 3u);
    EXPECT_STREQ(entry->children[0]->label.c_str(), "Select a dynamic nodegraph: 2 total");
    const std::string tail = named.name.substr(named.name.size() - 30);
    char firstLabel[100];
    // The expected label is printed with the same pointer format as the page's, so the test does
    // not depend on how the platform writes an address.
    std::snprintf(firstLabel, sizeof firstLabel, "0: Graph 0x%p [%s] 1 nodes", static_cast<void*>(first),
                  tail.c_str());
    EXPECT_EQ(std::string(entry->children[1]->label.c_str()), firstLabel);
    char secondLabel[100];
    std::snprintf(secondLabel, sizeof secondLabel, "1: Graph 0x%p [unknown source] 2 nodes",
                  static_cast<void*>(second));
    EXPECT_EQ(std::string(entry->children[2]->label.c_str()), secondLabel);

    auto* item = static_cast<DynamicGraphItem*>(entry->children[1]);
    EXPECT_TRUE(item->expand(true));
    // The cells are unknown rather than none because this test sets no cell table on the scene.
    EXPECT_EQ(labelsOf(item), (std::vector<std::string>{"Dynamic cells: <unknown>", "root"}));
    EXPECT_FALSE(item->expand(false));
    EXPECT_TRUE(item->children.empty()) << "leaving the graph removes its page";

    // The item still holds the address of the deleted instance. From here on it may show that
    // address but not read through it.
    delete first;
    item->refresh();
    char deadLabel[100];
    // The index and the address stay in the label, while the name gives way to a notice and the
    // node count to -1.
    std::snprintf(deadLabel, sizeof deadLabel, "0: Graph 0x%p [deleted graph] -1 nodes",
                  static_cast<void*>(first));
    EXPECT_EQ(std::string(item->label.c_str()), deadLabel);
    item->expand(true);
    EXPECT_TRUE(item->children.empty()) << "a dead graph builds no page";
}

TEST_F(NodeGraphDebugPagesTest, TheGraphPageNestsNodesUnderTheirParentsSortedWithoutCase)
{
    NodeGraphDescription description;
    description.name = "tree";
    // The children of root are listed as zeta, Beta, alpha. A sort that minds case would put Beta
    // first, so alpha, Beta, zeta shows that case is ignored.
    description.nodes = {graphNode("transform", "root"),      child("transform", "zeta", "root"),
                         child("transform", "Beta", "root"),  child("transform", "leaf", "Beta"),
                         child("transform", "alpha", "root"), graphNode("transform", "other")};
    NodeGraphInstance* instance = play(description);
    Held<DebugMenuItem> page(new DebugMenuItem("page"));
    buildGraphPage(page.item, instance);
    // The top level is not sorted: root stays ahead of other, as in the description.
    ASSERT_EQ(labelsOf(page.item), (std::vector<std::string>{"Dynamic cells: <unknown>", "root", "other"}));
    DebugMenuItem* root = page->children[1];
    ASSERT_EQ(labelsOf(root), (std::vector<std::string>{"alpha", "Beta", "zeta"}));
    // After sorting, Beta is at index 1, and its own child hangs below it rather than below root.
    EXPECT_EQ(labelsOf(root->children[1]), std::vector<std::string>{"leaf"});
    EXPECT_TRUE(page->children[2]->children.empty());
}

TEST_F(NodeGraphDebugPagesTest, TheCellsLineNamesEachCellOrMarksAMissingOne)
{
    scenetest::ensureScratchArea();
    // A cell's id is its position in this list: yard is 0, hall 1, cellar 2 and attic 3.
    scenetest::LevelBlock level({scenetest::namedCell("yard"), scenetest::namedCell("hall"),
                                 scenetest::namedCell("cellar"), scenetest::namedCell("attic")},
                                {});
    zym::World cells;
    cells.init(level.definition(), 0);
    scene.cellTable = &cells;
    NodeGraphDescription description;
    description.nodes = {graphNode("transform", "root")};
    NodeGraphInstance* instance = play(description);

    // A known cell adds its name and a space. Id 40 has no cell and adds " <0>", with the space in
    // front and none behind, so the third line reads "yard  <0>hall ".
    const struct {
        std::vector<u16> ids;
        const char* line;
    } cases[] = {
        {{}, "Dynamic cells: <none>"},
        {{3}, "Dynamic cells: attic "},
        {{0, 40, 1}, "Dynamic cells: yard  <0>hall "},
    };
    for (const auto& c : cases) {
        // The cells are written straight into the instance, and a new page is built for each case,
        // since the line is composed when the page is built.
        instance->cells = CellIdList();
        for (u16 id : c.ids)
            instance->cells.add(id);
        Held<DebugMenuItem> page(new DebugMenuItem("page"));
        buildGraphPage(page.item, instance);
        ASSERT_FALSE(page->children.empty());
        EXPECT_STREQ(page->children[0]->label.c_str(), c.line);
    }
    // The world is local to this test, while the instance lives until the fixture is destroyed.
    // The scene must drop the pointer first, or that later deletion could reach a dead table.
    scene.cellTable = nullptr;
    cells.destroy();
}

TEST_F(NodeGraphDebugPagesTest, GraphPagesWithoutNodesOrDebugInformationSaySo)
{
    // This graph has a node but no name, and its page reports missing debug information instead of
    // listing the node.
    NodeGraphDescription bare;
    bare.nodes = {graphNode("transform", "root")};
    Held<DebugMenuItem> page(new DebugMenuItem("page"));
    buildGraphPage(page.item, play(bare));
    EXPECT_EQ(labelsOf(page.item),
              (std::vector<std::string>{"Dynamic cells: <unknown>", "Debug info not present"}));

    // This one has a name but no nodes, which gets a different notice.
    NodeGraphDescription empty;
    empty.name = "empty";
    Held<DebugMenuItem> emptyPage(new DebugMenuItem("page"));
    buildGraphPage(emptyPage.item, play(empty));
    EXPECT_EQ(labelsOf(emptyPage.item),
              (std::vector<std::string>{"Dynamic cells: <unknown>", "Node graph is empty"}));
}

// Adds a graph of two nodes joined by three connections, one of each kind a page tells apart:
// attribute to attribute, node to node, and through a curve.
class NodePageTest : public NodeGraphDebugPagesTest {
protected:
    NodePageTest()
    {
        NodeDescription source = graphNode("transform", "src", {{"translateX", 2.5f}});
        source.strings = {{"note", "hello"}};
        NodeGraphDescription description;
        description.name = "pages";
        description.nodes = {source, graphNode("transform", "dst")};
        description.connections = {wire("src.translateX", "dst.translateY")};
        // Neither end names an attribute. The page shows such a connection as "[special]" at the
        // source and as lodVisibility at the target.
        description.connections.push_back(wire("src", "dst"));
        auto curved = wire("src.translateZ", "dst.translateX");
        // Having curve points is what turns the "(direct)" at the end of the row into "(curve)".
        curved.curve = {{0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f, 0.0f}};
        description.connections.push_back(curved);
        graph = play(description);
    }

    NodeGraphInstance* graph = nullptr;
};

TEST_F(NodePageTest, ANodePageListsTypeAttributesAndConnections)
{
    // The constructor already fills the page, so the rows can be read without activating it.
    Held<GraphNodePage> page(new GraphNodePage(graph, graph->findNodeByName("src")));
    EXPECT_STREQ(page->label.c_str(), "src");
    // Names are padded to 14 columns, so the colons line up. Only translateX was set by the
    // description; the other values are the type's defaults, with 1 for the visibility and the
    // scales and 0 for the rest.
    EXPECT_EQ(labelsOf(page.item), (std::vector<std::string>{
                                       "Node type: transform",
                                       "Node index: 0",
                                       "Parent: <root>",
                                       "Children: <none>",
                                       "Attributes:",
                                       "lodVisibility : 1.000000",
                                       "translateX    : 2.500000",
                                       "translateY    : 0.000000",
                                       "translateZ    : 0.000000",
                                       "rotateX       : 0.000000",
                                       "rotateY       : 0.000000",
                                       "rotateZ       : 0.000000",
                                       "scaleX        : 1.000000",
                                       "scaleY        : 1.000000",
                                       "scaleZ        : 1.000000",
                                       "String Attributes:",
                                       "note          : hello",
                                       "Inputs: <none>",
                                       "Outputs:",
                                       "translateX -> dst.translateY  (direct)",
                                       "[special] -> dst.lodVisibility  (direct)",
                                       "translateZ -> dst.translateX  (curve)",
                                   }));

    Held<GraphNodePage> target(new GraphNodePage(graph, graph->findNodeByName("dst")));
    std::vector<std::string> inputs;
    std::vector<std::string> tail;
    const std::vector<std::string> labels = labelsOf(target.item);
    // The attribute rows are skipped here, and the comparison starts at the first row after them.
    auto at = std::find(labels.begin(), labels.end(), "String Attributes: <none>");
    ASSERT_NE(at, labels.end());
    tail.assign(at, labels.end());
    EXPECT_EQ(tail.back(), "Outputs: <none>");
    // The six rows are the string attributes line, the inputs heading, three connections and the
    // outputs line.
    ASSERT_EQ(tail.size(), 6u);
    EXPECT_EQ(tail[1], "Inputs:");
    // The incoming chain's order is the resource's; every connection is listed once.
    std::vector<std::string> incoming(tail.begin() + 2, tail.end() - 1);
    // Sorting makes the comparison independent of the chain's order. The bracket sorts before the
    // letters, so the special connection comes first.
    std::sort(incoming.begin(), incoming.end());
    EXPECT_EQ(incoming,
              (std::vector<std::string>{"src.[special] -> lodVisibility", "src.translateX -> translateY",
                                        "src.translateZ -> translateX"}));
}

TEST_F(NodePageTest, ChoosingAConnectionOpensTheNodeAtItsOtherEnd)
{
    Held<GraphNodePage> page(new GraphNodePage(graph, graph->findNodeByName("src")));
    GraphNodeItem* output = nullptr;
    // The loop keeps the last row that leads to a node. All three outputs of src end at dst, so
    // any of them would open the same page.
    for (DebugMenuItem* item : page->children)
        if (auto* link = dynamic_cast<GraphNodeItem*>(item))
            output = link;
    ASSERT_NE(output, nullptr);
    output->activate();
    // The new page is opened in the controller's own menu and not in the held page, so the result
    // is looked up there.
    DebugMenuWindow* top = DebugModeController::instance().menu.top();
    ASSERT_NE(top, nullptr);
    EXPECT_STREQ(top->label.c_str(), "dst");
}

TEST_F(NodePageTest, APageWhoseGraphDiedSaysItVanished)
{
    // Both the page and the item are made while the graph lives, because finding a node by name
    // needs it.
    Held<GraphNodePage> page(new GraphNodePage(graph, graph->findNodeByName("dst")));
    Held<GraphNodeItem> item(new GraphNodeItem(graph, graph->findNodeByName("src")));
    delete graph;
    // Filling the page again must replace all the old rows with the single notice, without
    // touching the node it was made for.
    page->populate();
    EXPECT_EQ(labelsOf(page.item), std::vector<std::string>{"NodeGraph has vanished"});
    // An item whose graph is gone opens nothing: it returns null, and no window reaches the menu.
    EXPECT_EQ(openNodePage(item.item), nullptr);
    EXPECT_EQ(DebugModeController::instance().menu.top(), nullptr);
}

// Outside the test because the builders are lambdas without captures and could not reach a local
// list.
std::vector<std::string> appliedOrder;

TEST_F(NodePageTest, InspectorBuildersRunFromTheRootTypeDown)
{
    // A registry of the test's own, so the builders added here stay out of other pages. They are
    // added out of order, to show that the type chain decides the order and not the registration.
    NodeInspectorRegistry registry;
    registry.add(NodeTypeDescriptor::find("transform"),
                 [](GraphNodePage*, Node*) { appliedOrder.push_back("transform"); });
    registry.add(NodeTypeDescriptor::find("node"),
                 [](GraphNodePage*, Node*) { appliedOrder.push_back("node"); });
    registry.add(NodeTypeDescriptor::find("dag"),
                 [](GraphNodePage*, Node*) { appliedOrder.push_back("dag"); });
    registry.add(NodeTypeDescriptor::find("locator"),
                 [](GraphNodePage*, Node*) { appliedOrder.push_back("locator"); });
    Held<GraphNodePage> page(new GraphNodePage(graph, graph->findNodeByName("src")));
    appliedOrder.clear();
    registry.apply(page.item, page->target->descriptor);
    // The chain of src runs from node through dag to transform. The locator type is not on it, so
    // its builder does not run.
    EXPECT_EQ(appliedOrder, (std::vector<std::string>{"node", "dag", "transform"}));
}

} // namespace
