// The developer-menu pages that browse the live graph instances: the list of instances, one page
// per graph (its cells and its nodes as a tree) and one page per node (type, index, type-specific
// items, attribute values and connections). Every item holds a weak handle on its graph, so a
// graph that dies while its page is open shows "deleted graph" or "NodeGraph has vanished" and is
// never touched again.
#pragma once

#include "core/DebugMenu.h"
#include "core/IntrusiveList.h"
#include "core/Types.h"
#include "scene/NodeGraph.h"

#include <map>

class NodeTypeDescriptor;

// The menu entry "Dynamic NodeGraph debug...": activating it fills it with the list page.
class DynamicGraphListItem : public DebugMenuItem {
public:
    DynamicGraphListItem();
    void activate() override;
};

// Appends the list page of the published scene context's instances to the item.
void buildDynamicGraphList(DebugMenuItem* page);

// One graph instance of the list: expanding it builds the graph page, collapsing removes it.
class DynamicGraphItem : public DebugMenuItem {
public:
    DynamicGraphItem(NodeGraph* graph, const char* labelText);
    ~DynamicGraphItem() override { handle.reset(); }
    void refresh() override; // "<label> [<source>] <n> nodes"
    bool expand(bool on) override;

    WeakObjectRef<NodeGraph> handle;
    FixedString<kDebugMenuLabelCapacity> text;
};

// Appends the graph page (cells line and node tree) to the item; nothing for a null graph.
void buildGraphPage(DebugMenuItem* page, NodeGraph* graph);

// An item that refers to one node of a graph; activating it opens that node's page.
class GraphNodeItem : public DebugMenuItem {
public:
    GraphNodeItem(NodeGraph* graph, Node* node);
    ~GraphNodeItem() override { handle.reset(); }
    void activate() override;
    Node* node() const { return handle.target() ? target : nullptr; } // null once the graph is gone

    WeakObjectRef<NodeGraph> handle;
    Node* target;
};

// The page of one node.
class GraphNodePage : public DebugMenuWindow {
public:
    GraphNodePage(NodeGraph* graph, Node* node);
    ~GraphNodePage() override { handle.reset(); }
    // Rebuilds the items from the node, or shows "NodeGraph has vanished" once the graph is gone.
    void populate() override;
    Node* node() const { return handle.target() ? target : nullptr; }

    WeakObjectRef<NodeGraph> handle;
    Node* target;
};

// Pushes the page of the item's node on the game's menu stack; nothing when the item refers to no
// node (or the graph is gone). Returns the page, or null.
GraphNodePage* openNodePage(DebugMenuItem* item);
// An item naming the node, added to the parent, that opens the node's page when chosen.
GraphNodeItem* addNodeLink(DebugMenuItem* parent, Node* node, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Page builders per node type; a node page runs those of its type's ancestors from the root down.
class NodeInspectorRegistry {
public:
    using Builder = void (*)(GraphNodePage* page, Node* node);

    static NodeInspectorRegistry& instance();
    void add(const NodeTypeDescriptor* descriptor, Builder builder);
    void apply(GraphNodePage* page, const NodeTypeDescriptor* descriptor);
    void clear() { builders.clear(); }

    std::multimap<const NodeTypeDescriptor*, Builder> builders;
};
