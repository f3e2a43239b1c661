/*
 * Makes node graphs for tests from descriptions. GraphResource writes a description to bytes and
 * keeps them in an aligned block with any error found; BuiltGraph builds a live graph from that
 * block, and its accessors read and set attributes by node and attribute name. Node types are
 * registered before the build.
 */
#include "tests/support/NodeGraphs.h"

#include "body/BodyNode.h"
#include "core/Memory.h"
#include "gameobject/GameObjectGenerator.h"
#include "scene/nodes/NodeTypes.h"

#include <gtest/gtest.h>

#include <cstring>

// Registration runs once per process, so extra types count only on the first call, which must come
// before the first BuiltGraph.
void installNodeTypes(std::vector<ExtraNodeType> extra)
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    registerBodyNodeType();
    registerNodeTypes();
    registerGameObjectGeneratorNode();
    for (const ExtraNodeType& type : extra)
        registerNodeCreator(type.name, type.create);
}

resbuild::NodeDescription graphNode(const char* type, const char* name,
                                    std::vector<std::pair<std::string, f32>> values)
{
    resbuild::NodeDescription node;
    node.type = type;
    node.name = name;
    node.values = std::move(values);
    return node;
}

resbuild::NodeConnectionDescription wire(const char* from, const char* to, f32 inputScale, f32 outputScale)
{
    resbuild::NodeConnectionDescription connection;
    connection.from = from;
    connection.to = to;
    connection.inputScale = inputScale;
    connection.outputScale = outputScale;
    return connection;
}

GraphResource::GraphResource(const resbuild::NodeGraphDescription& description)
{
    resbuild::ResourceData data;
    if (!resbuild::writeNodeGraph(description, data, error))
        return;
    adopt(data);
}

GraphResource::GraphResource(const resbuild::ResourceData& data)
{
    adopt(data);
}

void GraphResource::adopt(const resbuild::ResourceData& data)
{
    size = data.size();
    // An empty resource still gets a 4-byte block.
    block = static_cast<u8*>(memAllocAligned(kNodeGraphAlignment, size ? size : 4));
    std::memcpy(block, data.bytes().data(), size);
    // A failed check leaves its reason in error but keeps the block, which the destructor frees.
    if (const char* reason = checkNodeGraphResource(block, size))
        error = reason;
}

GraphResource::~GraphResource()
{
    if (block)
        memFreeAligned(block);
}

BuiltGraph::BuiltGraph(const resbuild::NodeGraphDescription& description, Scheduler* scheduler,
                       const CellIdList& cells)
    : data(description), graph(scheduler, SCHED_MAIN_NODEGRAPH)
{
    installNodeTypes();
    EXPECT_EQ(data.error, "");
    // A resource with an error is reported above and never built.
    if (data.error.empty())
        built = graph.build(defaultHeapAllocators[0], data.resource(), nullptr, cells, nullptr);
}

// The node's own attributes are searched before those of its descriptor, so they win when names
// match. An unknown node or attribute gives -1.
int BuiltGraph::attributeOf(const char* node, const char* attribute) const
{
    Node* found = graph.findNodeByName(node);
    if (!found)
        return -1;
    const int extra = found->findAttribute(attribute);
    if (extra >= 0)
        return extra;
    const NodeAttributeDef* def =
        found->descriptor ? found->descriptor->findAttributeByName(attribute) : nullptr;
    return def ? def->index : -1;
}

f32 BuiltGraph::value(const char* node, const char* attribute) const
{
    const int index = attributeOf(node, attribute);
    EXPECT_GE(index, 0) << node << "." << attribute;
    // An index of 0 or more proves the node exists, so the second lookup needs no null check.
    return index >= 0 ? graph.findNodeByName(node)->values[index] : 0.0f;
}

void BuiltGraph::set(const char* node, const char* attribute, f32 v)
{
    const int index = attributeOf(node, attribute);
    // A missing attribute fails the test and returns here, before the node is used.
    ASSERT_GE(index, 0) << node << "." << attribute;
    graph.findNodeByName(node)->setFloatAttribute(u32(index), v);
}

// Evaluates the graph count times in a row; zero or a negative count does nothing.
void BuiltGraph::passes(int count)
{
    for (int i = 0; i < count; ++i)
        graph.evaluate();
}
