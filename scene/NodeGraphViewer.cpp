/*
 * Resolves weak graph handles afresh at each use, so a vanished graph gives null or a substitute
 * label, and resets them on destruction.
 */
#include "scene/NodeGraphViewer.h"

NodeInspectorWindow::~NodeInspectorWindow()
{
    handle.reset();
}

Node* NodeInspectorWindow::node() const
{
    NodeGraph* graph = handle.target();
    return graph ? graph->node(nodeIndex) : nullptr;
}

NodeGraphLinkEntry::~NodeGraphLinkEntry()
{
    handle.reset();
}

void NodeGraphLinkEntry::refresh()
{
    NodeGraph* graph = handle.target();
    setLabel(graph ? graph->name() : "NodeGraph has vanished");
}

NodeGraphExpandEntry::~NodeGraphExpandEntry()
{
    handle.reset();
}
