// Node graphs for tests: the creator list filled once per program, descriptions made short, and
// graphs built from resbuild output after the load check, as a loaded file would be.
#pragma once

#include "core/Allocator.h"
#include "scene/NodeGraph.h"
#include "scene/NodeGraphResource.h"
#include "scene/NodeType.h"
#include "tools/resbuild/NodeGraphWriter.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

struct ExtraNodeType {
    const char* name;
    NodeCreateFn create;
};

// Registers the built-in types, the game-object generator and the program's own test types at
// the first call only: the creator list is sorted by its first lookup, so a program passes the
// same list from every test.
void installNodeTypes(std::vector<ExtraNodeType> extra = {});

resbuild::NodeDescription graphNode(const char* type, const char* name,
                                    std::vector<std::pair<std::string, f32>> values = {});
resbuild::NodeConnectionDescription wire(const char* from, const char* to, f32 inputScale = 1.0f,
                                         f32 outputScale = 1.0f);

// A written and checked resource in a 32-byte aligned block of its own.
class GraphResource {
public:
    explicit GraphResource(const resbuild::NodeGraphDescription& description);
    explicit GraphResource(const resbuild::ResourceData& data);
    ~GraphResource();
    GraphResource(const GraphResource&) = delete;
    GraphResource& operator=(const GraphResource&) = delete;

    NodeGraphResource* resource() const { return reinterpret_cast<NodeGraphResource*>(block); }
    u8* bytes() const { return block; }

    u32 size = 0;
    std::string error; // why writing or the check failed; empty when it did not
    u8* block = nullptr;

private:
    void adopt(const resbuild::ResourceData& data);
};

// A graph built from a description on the heap allocator; `built` says whether build succeeded.
class BuiltGraph {
public:
    explicit BuiltGraph(const resbuild::NodeGraphDescription& description, Scheduler* scheduler = nullptr,
                        const CellIdList& cells = CellIdList());

    Node* operator[](const char* name) const { return graph.findNodeByName(name); }
    // The value of "node.attribute" (an attribute name of the node's type or its extra ones).
    f32 value(const char* node, const char* attribute) const;
    void set(const char* node, const char* attribute, f32 v);
    int attributeOf(const char* node, const char* attribute) const;
    // Evaluation passes, each with the scheduler's step time as it stands.
    void passes(int count);

    GraphResource data;
    NodeGraph graph;
    bool built = false;
};

// Writes the description once per case, lets the case spoil the written graph and expects the
// load check to refuse it with a reason holding the case's. A case names itself (what), damages
// the graph (spoil) and gives the part of the reason it expects.
template <typename Case, std::size_t N>
void expectGraphRefusals(const resbuild::NodeGraphDescription& description, const Case (&cases)[N])
{
    for (const Case& c : cases) {
        GraphResource data(description);
        ASSERT_EQ(data.error, "");
        c.spoil(data);
        const char* reason = checkNodeGraphResource(data.block, data.size);
        ASSERT_NE(reason, nullptr) << c.what;
        EXPECT_NE(std::string(reason).find(c.reason), std::string::npos) << c.what << ": " << reason;
    }
}
