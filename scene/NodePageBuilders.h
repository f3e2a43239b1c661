// Extra items on the node pages of the developer menu for particular node types: a dag node's
// parent and a transform's children, each opening the named node's page; a particle system's
// counts and parts; a level switch's texts; an expression's text, values and code.
#pragma once

#include "core/DebugMenu.h"

#include <vector>

class Node;

// Registers the type-specific builders with the node inspector registry; runs once, later calls do
// nothing. The node pages call it the first time one is built.
void registerNodeInspectorPages();

// The heading "<heading>:" with one item per node, "<name padded to the longest> [<type>]", each
// opening that node's page; an empty list gives the single item "<heading>: <none>".
void addNodeList(DebugMenuItem* page, const char* heading, const std::vector<Node*>& nodes);
