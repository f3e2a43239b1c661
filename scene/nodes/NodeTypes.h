// The built-in node types: their create functions, registered by name at game start-up, and the
// layouts of their definition records, against which the resource check measures each record.
#pragma once

#include "scene/NodeGraphResource.h"
#include "scene/NodeType.h"

// Enters the create function of every built-in type into the process-wide creator list, in the
// order the catalogue gives. The game's start-up calls it once, before any graph is built.
void registerNodeTypes();

using NodeDefinitionCheck = const char* (*)(const NodeDefinition& definition,
                                            const NodeResourceBounds& bounds);

// The type names of a graph's nodes, for the checks of the node indices a record holds. They run
// once every record of the graph has passed its own check.
struct NodeGraphTypeNames {
    const NodeDefinition* const* definitions;
    u32 count;

    // The type name of the node at index; null outside the graph.
    const char* typeOf(s32 index) const;
};

using NodeDefinitionLinkCheck = const char* (*)(const NodeDefinition& definition,
                                                const NodeGraphTypeNames& nodes);

struct NodeDefinitionLayout {
    const char* type;
    u32 size;                                    // bytes of the record
    NodeDefinitionCheck check;                   // null: nothing beyond the size to check
    NodeDefinitionLinkCheck linkCheck = nullptr; // null: the record names no other node
};

// The layout of a type whose record carries fields of its own; null for the others.
const NodeDefinitionLayout* findNodeDefinitionLayout(const char* type);

// The "body" node is built by the bodies, above the scene (body/BodyNode.h): they hand in its
// create function and record layout before registerNodeTypes runs (the game's start-up calls
// registerBodyNodeType first). Until then a "body" node is built inert and its record is checked
// for nothing of its own.
void setBodyNodeType(NodeCreateFn create, const NodeDefinitionLayout& layout);
