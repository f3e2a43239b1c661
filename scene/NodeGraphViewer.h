// The debug-menu entries that inspect node graphs: the node inspector window, the entry that opens
// a graph's page and the entry that lists a graph's nodes. Each holds a weak handle linked into
// the graph's handle list, so it can tell when the graph has gone; destroying one unlinks the
// handle, and does nothing to a graph that is already gone.
#pragma once

#include "core/DebugMenu.h"
#include "core/IntrusiveList.h"
#include "core/Types.h"
#include "scene/NodeGraph.h"

class NodeInspectorWindow : public DebugMenuWindow {
public:
    NodeInspectorWindow(NodeGraph* graph, u32 nodeIndex) : handle(graph), nodeIndex(nodeIndex) {}
    ~NodeInspectorWindow() override;
    Node* node() const; // null once the graph is gone

    WeakObjectRef<NodeGraph> handle;
    u32 nodeIndex;
};

class NodeGraphLinkEntry : public DebugMenuItem {
public:
    explicit NodeGraphLinkEntry(NodeGraph* graph) : handle(graph) {}
    ~NodeGraphLinkEntry() override;
    // The label: the graph's name, or "NodeGraph has vanished" once it is gone.
    void refresh() override;

    WeakObjectRef<NodeGraph> handle;
};

class NodeGraphExpandEntry : public DebugMenuItem {
public:
    explicit NodeGraphExpandEntry(NodeGraph* graph) : handle(graph) {}
    ~NodeGraphExpandEntry() override;

    WeakObjectRef<NodeGraph> handle;
};
