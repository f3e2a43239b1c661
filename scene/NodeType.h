// Node types: what all nodes of one type share (name, parent type, a table of named, typed float
// attributes with defaults), kept in one registry sorted by name, and the creator list that maps a
// type name to the function making its nodes. Attribute indices run on along the parent chain, so
// code written against a base type reads the same indices on every derived node.
#pragma once

#include "core/Allocator.h"
#include "core/String.h"
#include "core/Types.h"

#include <new>
#include <vector>

class Node;
class NodeGraph;
struct NodeDefinition;

// Type codes: the low three bits are the kind of quantity, the rest flags. Only the output flag is
// acted on at run time (those values are saved with the graph state); the others are carried.
enum NodeAttributeKind : u32 {
    NODE_ATTR_TIME = 0,
    NODE_ATTR_DISTANCE = 1,
    NODE_ATTR_ANGLE = 2,
    NODE_ATTR_NUMBER = 3,
    NODE_ATTR_UNIT = 4, // 0 to 1
    NODE_ATTR_SWITCH = 5,
};
constexpr u32 kNodeAttrKindMask = 7;
constexpr u32 kNodeAttrOutput = 0x100;

struct NodeAttributeDef {
    s32 index; // global: the type's firstIndex plus the entry's position
    const char* name;
    u32 typeCode;
    f32 defaultValue;
};

class NodeTypeDescriptor {
public:
    // Sets firstIndex from the parent and inserts itself into the registry before the first entry
    // whose name is not less than its own. With ownsCopies the name and the table (names included)
    // are copied to the heap and freed again by the destructor.
    NodeTypeDescriptor(const NodeTypeDescriptor* parent, const char* name, bool ownsCopies, s32 totalCount,
                       s32 repeatCount, const NodeAttributeDef* attributes);
    ~NodeTypeDescriptor();
    NodeTypeDescriptor(const NodeTypeDescriptor&) = delete;
    NodeTypeDescriptor& operator=(const NodeTypeDescriptor&) = delete;

    const char* getName() const { return name; }
    // Binary search of the registry by name (unsigned byte order); null when none.
    static const NodeTypeDescriptor* find(const char* name);
    // The registry in name order, for tests and the debug pages.
    static const std::vector<const NodeTypeDescriptor*>& registry();

    // The entry of a global index, searched up the parents; past totalCount the index falls into
    // the repeating group. Null for an index past totalCount of a type without one, or below 0.
    const NodeAttributeDef* getAttribute(s32 index) const;
    // The first entry of that exact name, own table first, then the parents'; null when none.
    const NodeAttributeDef* findAttributeByName(const char* name) const;
    // Whether this type is `ancestor` or derives from it.
    bool isKindOf(const NodeTypeDescriptor* ancestor) const;

    const NodeTypeDescriptor* parent; // null only for the root "node"
    const char* name;
    s32 firstIndex;
    s32 totalCount;
    s32 repeatCount;                    // how many of the last own attributes repeat past totalCount; 0: none
    const NodeAttributeDef* attributes; // totalCount - firstIndex entries
    u8 ownsCopies;
};

// The type catalogue's descriptors are built by static registrars in NodeCatalogue.cpp; lookups
// call this so that every program that looks types up links that file in.
void linkNodeTypeCatalogue();
const NodeTypeDescriptor& rootNodeType();

// Takes the definition record and the graph's allocator; returns a node constructed in memory from
// that allocator, or null when the allocator has none.
using NodeCreateFn = Node* (*)(const NodeDefinition* definition, Allocator& allocator);

struct NodeCreatorEntry {
    FixedString<260> name;                // at most 259 characters
    const NodeTypeDescriptor* descriptor; // of the full name, when registered; null when none
    NodeCreateFn create;
};

// Appended to in registration order and sorted by name on the first lookup. Entries appended after
// that sort are not sorted in, and records keep the positions they resolved: the list must be
// complete before the first graph is built. A name added again replaces its entry's creator.
class NodeCreatorList {
public:
    void add(const char* name, NodeCreateFn create);
    // Position of the entry whose name (cut to 259 characters) equals name; -1 when none.
    int find(const char* name);
    const NodeCreatorEntry* at(int position) const; // null outside the list
    int count() const { return int(entries.size()); }
    bool sorted() const { return isSorted; }

private:
    std::vector<NodeCreatorEntry> entries;
    bool isSorted = false;
};

// The process-wide creator list, made on first use.
NodeCreatorList& nodeCreators();
void registerNodeCreator(const char* name, NodeCreateFn create);
int findNodeCreator(const char* name);

// Creates the node of one definition record for the graph, resolving the type name on first use
// and caching the creator's position in the record's type word (bit 31 set, bit 30 clear). Sets the
// node's descriptor, definition and graph; null for an unknown type or a failed creation.
Node* createNode(NodeDefinition* definition, NodeGraph& graph);

// A node class's create function: memory from the allocator, the node constructed in it.
template <typename T> Node* createNodeOf(const NodeDefinition*, Allocator& allocator)
{
    void* memory = allocator.allocate(u32(sizeof(T)));
    return memory ? new (memory) T() : nullptr;
}
