#include "scene/NodePageBuilders.h"

#include "scene/NodeGraphDebugPages.h"
#include "scene/NodeGraphInstance.h"
#include "scene/ParticleSystem.h"
#include "scene/nodes/ParticleNodes.h"
#include "tests/scene/SceneContextScope.h"
#include "tests/support/NodeGraphs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using resbuild::NodeDescription;
using resbuild::NodeGraphDescription;

std::vector<std::string> labelsOf(const DebugMenuItem* item)
{
    std::vector<std::string> labels;
    for (const DebugMenuItem* child : item->children)
        labels.emplace_back(child->label.c_str());
    return labels;
}

// The page's items between the index line and the attribute block: what the builders added.
std::vector<std::string> inspectorItems(const DebugMenuItem* page)
{
    std::vector<std::string> labels = labelsOf(page);
    auto first = labels.begin() + 2;
    auto last =
        std::find_if(first, labels.end(), [](const std::string& l) { return l.rfind("Attributes", 0) == 0; });
    return {first, last};
}

NodeDescription child(const char* type, const char* name, const char* parent)
{
    NodeDescription node = graphNode(type, name);
    node.parent = parent;
    return node;
}

struct HeldPage {
    HeldPage(NodeGraph* graph, Node* node) : page(new GraphNodePage(graph, node)) { page->addReference(); }
    ~HeldPage() { page->release(); }
    GraphNodePage* page;
};

class NodeInspectorsTest : public testing::Test {
protected:
    NodeInspectorsTest()
    {
        installNodeTypes();
        description.name = "rig";
        description.nodes = {graphNode("transform", "root"), child("transform", "arm", "root"),
                             child("transform", "longerName", "root"), child("locator", "tip", "arm")};
    }
    ~NodeInspectorsTest() override
    {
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

    auto* parentItem = dynamic_cast<GraphNodeItem*>(tip.page->children[2]);
    ASSERT_NE(parentItem, nullptr);
    parentItem->activate();
    ASSERT_NE(DebugModeController::instance().menu.top(), nullptr);
    EXPECT_STREQ(DebugModeController::instance().menu.top()->label.c_str(), "arm");

    GraphResource resource(description);
    ASSERT_TRUE(resource.error.empty()) << resource.error;
    auto* instance = new NodeGraphInstance(nullptr);
    ASSERT_TRUE(
        instance->bind(resource.resource(), CellIdList(), nullptr, defaultHeapAllocators[1], nullptr));
    HeldPage instanceRoot(instance, instance->findNodeByName("root"));
    EXPECT_EQ(inspectorItems(instanceRoot.page)[0], "Parent: <root>");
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
    std::vector<std::string> children = labelsOf(heading);
    std::sort(children.begin(), children.end());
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
    Scheduler scheduler;
    BuiltGraph graph(d, &scheduler);
    ASSERT_TRUE(graph.built) << graph.data.error;
    auto* node = static_cast<ParticleSystemNode*>(graph["sparks"]);
    ASSERT_TRUE(node->thing && node->thing->system);
    const ParticleSystem& system = *node->thing->system;
    char counts[100];
    std::snprintf(counts, sizeof counts, "Particles: %d active, %d alloc, 50 max", system.block.used(),
                  system.block.capacity());

    HeldPage page(&graph.graph, node);
    const std::vector<std::string> items = inspectorItems(page.page);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0], "Parent: <none>");
    EXPECT_EQ(items[1], counts);
    EXPECT_EQ(items[2], "Particle Renderer: look [pRendererB]");
    EXPECT_EQ(items[3], "Particle Components:");
    EXPECT_EQ(labelsOf(page.page->children[5]),
              (std::vector<std::string>{"jet  [pEmitter]", "pull [pGravity]"}));
    ASSERT_NE(dynamic_cast<GraphNodeItem*>(page.page->children[4]), nullptr) << "the renderer opens its page";

    HeldPage barePage(&graph.graph, graph["bare"]);
    const std::vector<std::string> bareItems = inspectorItems(barePage.page);
    ASSERT_EQ(bareItems.size(), 4u);
    EXPECT_EQ(bareItems[2], "Particle Renderer: <none>");
    EXPECT_EQ(bareItems[3], "Particle Components: <none>");
}

TEST_F(NodeInspectorsTest, PlatformsShowTheirGroundType)
{
    NodeGraphDescription d;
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
