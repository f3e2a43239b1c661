#include "tools/resbuild/NodeGraphWriter.h"

#include "core/ResourceImage.h"
#include "scene/NodeGraph.h"
#include "scene/nodes/SignalNodes.h"
#include "scene/nodes/TransformNode.h"
#include "tests/support/NodeGraphs.h"
#include "tests/support/TempDir.h"
#include "tools/resbuild/Manifest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

const char* kDoorManifest = R"(
    return {
        { name = "fx/door", type = "node", graph = "door",
          nodes = {
              { name = "clock", type = "timer", values = { rate = 1, stopTime = 10, enable = 1 } },
              { name = "sum", type = "combiner", operator = "plus", inputs = 2, values = { ["inputs[1]"] = 0.5 } },
              { name = "hinge", type = "transform", rotatePivot = { 1, 2, 3 }, kind = 4, nameLookup = true },
              { name = "spot", type = "locator", parent = "hinge", cells = { 4, 5 },
                extras = { { "weight", 2 } }, strings = { tag = "front" } },
          },
          connections = { { from = "clock.currentTime", to = "sum.inputs[0]", scale = 2 },
                          { from = "clock", to = "spot" } },
          links = { door = "hinge" },
          saved = { "clock" } },
    })";

TEST(NodeGraphManifest, WritesAGraphTheLoaderAcceptsAndTheRuntimeBuilds)
{
    installNodeTypes();
    TempDir dir;
    writeWholeFile(dir.file("door.lua"), kDoorManifest);
    resbuild::ResourceFileWriter writer;
    std::string error;
    ASSERT_TRUE(resbuild::readManifest(dir.file("door.lua"), writer, error)) << error;
    const std::vector<u8> file = writer.build();
    auto image = std::make_unique<ResourceImage>();
    ResourceTypeRegistry registry;
    registerStandardResourceTypes(registry);
    loadResourceImage(*image, file.data(), file.size(), "door.res", registry, true);
    const ResourceDirectoryEntry* entry =
        ResourceDirectory::find(resourceDirectory(image->area, image->header()), "fx/door");
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->tag, kNodeGraphTag);
    auto* resource = reinterpret_cast<NodeGraphResource*>(entry->data.get());
    const ResourceMetaEntries meta = resourceMetaEntries(image->area, image->header());
    EXPECT_EQ(checkNodeGraphResource(resource, meta.first[0].size), nullptr);

    NodeGraph graph(nullptr, SCHED_MAIN_NODEGRAPH);
    ASSERT_TRUE(graph.build(defaultHeapAllocators[0], resource, nullptr, CellIdList(), nullptr));
    EXPECT_STREQ(graph.graphName(), "door");
    EXPECT_EQ(graph.findLinkNode("door"), graph.node(2));
    Node* sum = graph.node(1);
    EXPECT_EQ(sum->values[1], 0.5f);
    EXPECT_EQ(reinterpret_cast<const CombinerDefinition*>(sum->definition)->inputCount, 2u);
    const TransformDefinition& hinge = graph.node(2)->asTransform()->transformDefinition();
    EXPECT_EQ(hinge.rotatePivot[2], 3.0f);
    EXPECT_EQ(hinge.frameKind, 4);
    EXPECT_EQ(hinge.nameLookup, 1);
    Locator* spot = graph.node(3)->asLocator();
    EXPECT_EQ(spot->parentGroup, &graph.node(2)->asTransform()->group);
    EXPECT_EQ(spot->cellId(), 4);
    EXPECT_EQ(spot->values[spot->findAttribute("weight")], 2.0f);
    EXPECT_STREQ(spot->findStringAttribute("tag"), "front");
    EXPECT_EQ(resource->savedNodeCount, 1u);

    graph.evaluate();
    EXPECT_EQ(sum->values[17], 0.5f); // currentTime 0 (no scheduler) times 2, plus 0.5
    graph.clear();
    image->release();
}

TEST(NodeGraphManifest, ReportsNamesThatDoNotResolve)
{
    installNodeTypes();
    const struct {
        const char* nodes;
        const char* message;
    } cases[] = {
        {"nodes = { { name = 'a', type = 'timer', values = { speed = 1 } } }",
         "node a (timer) has no attribute speed"},
        {"nodes = { { name = 'a', type = 'locator', parent = 'b' } }", "node a: no parent node b"},
        {"nodes = { { name = 'a', type = 'combiner', operator = 'sideways' } }", "unknown combiner operator"},
        {"nodes = { { name = 'a', type = 'timer' } }, connections = { { from = 'a.rate', to = 'b.rate' } }",
         "no node b"},
        {"nodes = { { name = 'a', type = 'timer' } }, connections = { { from = 'a.rate', to = 'a.pace' } }",
         "no such attribute"},
        {"nodes = { { name = 'a', type = 'timer' } }, connections = { { from = 'a.rate', to = 'a' } }",
         "needs a target attribute"},
        {"nodes = { { name = 'a', type = 'timer' } }, saved = { 'b' }", "saved node b"},
        {"nodes = { { name = 'a', type = 'timer' } }, links = { l = 'b' }", "link l names no node"},
        {"graph = 'x'", "needs a `nodes` list"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        writeWholeFile(dir.file("bad.lua"),
                       std::string("return { { name = 'g', type = 'node', ") + c.nodes + " } }");
        resbuild::ResourceFileWriter writer;
        std::string error;
        EXPECT_FALSE(resbuild::readManifest(dir.file("bad.lua"), writer, error)) << c.nodes;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

} // namespace
