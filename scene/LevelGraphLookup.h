// Finding places of the running level by name: one search order over the level's node graph and
// its dynamic node-graph instances, for a node or one of its views, and the lookups engine code and
// scripts share (locators, dag nodes, named nodes, node paths through embedded graphs).
#pragma once

#include "scene/NodeGraph.h"
#include "scene/NodeGraphInstance.h"

#include <vector>

template <typename T> using GraphFinder = T* (*)(const NodeGraph& graph, const char* key);

// The first non-null answer of the finder: the level graph first (none may be loaded), then each
// graph instance in creation order. A null key finds nothing.
template <typename T>
T* findInLevelGraphs(const NodeGraph* levelGraph, const std::vector<NodeGraphInstance*>& instances,
                     const char* key, GraphFinder<T> finder)
{
    if (!key)
        return nullptr;
    if (levelGraph)
        if (T* found = finder(*levelGraph, key))
            return found;
    for (const NodeGraphInstance* instance : instances)
        if (instance)
            if (T* found = finder(*instance, key))
                return found;
    return nullptr;
}

// The finders: the node of that name, its dag view, and its locator view.
Node* findNodeInGraph(const NodeGraph& graph, const char* name);
DagNode* findDagInGraph(const NodeGraph& graph, const char* name);
Locator* findLocatorInGraph(const NodeGraph& graph, const char* name);

// With a graph, that graph's node of the name when it is a locator; otherwise the locator of the
// first node of the name that is placed, in the graph walk. A name that first resolves to a placed
// node without a locator view hides a locator of that name in a later graph.
Locator* findLocatorNode(const NodeGraph* graph, const char* name);
// The node's dag view: the given graph's node first, then the first placed node of the walk.
DagNode* findDagNode(const NodeGraph* graph, const char* name);
// The given graph's node of that name, else the first of the walk.
Node* findNamedNode(const NodeGraph* graph, const char* name);
// "a/b/c": node a (of the given graph, or of the level graph without one) embeds a graph holding
// b, which embeds one holding c. Segments before the last are at most 255 characters.
Node* resolveNodePath(const char* path, const NodeGraph* graph);
