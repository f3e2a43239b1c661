// The debug-menu entries that inspect node graphs: the node inspector window, the entry that opens
// a graph's page and the entry that lists a graph's nodes. Each holds a weak handle linked into
// the graph's handle list, so it can tell when the graph has gone; destroying one unlinks the
// handle, and does nothing to a graph that is already gone.
#pragma once

#include "core/IntrusiveList.h"
#include "core/Types.h"
#include "scene/NodeGraph.h"

// STAND-INS for the debug menu's item and window bases, until the debug menus are built.
class DebugMenuItemStub {
public:
    virtual ~DebugMenuItemStub() = default;
};

class DebugMenuWindowStub {
public:
    virtual ~DebugMenuWindowStub() = default;
};

class NodeInspectorWindow : public DebugMenuWindowStub {
public:
    NodeInspectorWindow(NodeGraph* graph, u32 nodeIndex) : handle(graph), nodeIndex(nodeIndex) {}
    ~NodeInspectorWindow() override;
    Node* node() const; // null once the graph is gone

    WeakObjectRef<NodeGraph> handle;
    u32 nodeIndex;
};

class NodeGraphLinkEntry : public DebugMenuItemStub {
public:
    explicit NodeGraphLinkEntry(NodeGraph* graph) : handle(graph) {}
    ~NodeGraphLinkEntry() override;
    // The graph's name, or "NodeGraph has vanished" once it is gone.
    const char* label() const;

    WeakObjectRef<NodeGraph> handle;
};

class NodeGraphExpandEntry : public DebugMenuItemStub {
public:
    explicit NodeGraphExpandEntry(NodeGraph* graph) : handle(graph) {}
    ~NodeGraphExpandEntry() override;

    WeakObjectRef<NodeGraph> handle;
};
