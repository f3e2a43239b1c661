// Finding places of the running level by name: one search order over the level's node graph and
// its dynamic node-graph instances, for the node itself or one of its views.
#pragma once

#include "scene/NodeGraphStub.h"

#include <vector>

template <typename T> using GraphFinder = T* (*)(const NodeGraphStub& graph, const char* key);

// The first non-null answer of the finder: the level graph first (none may be loaded), then each
// dynamic instance's running graph in creation order. A null key finds nothing.
template <typename T>
T* findInLevelGraphs(const NodeGraphStub* levelGraph, const std::vector<NodeGraphInstanceStub*>& instances,
                     const char* key, GraphFinder<T> finder)
{
    if (!key)
        return nullptr;
    if (levelGraph)
        if (T* found = finder(*levelGraph, key))
            return found;
    for (const NodeGraphInstanceStub* instance : instances)
        if (instance && instance->runningGraph)
            if (T* found = finder(*instance->runningGraph, key))
                return found;
    return nullptr;
}

// The finders: the node of that name, and that node's locator view.
NodeStub* findNodeInGraph(const NodeGraphStub& graph, const char* name);
LocatorStub* findLocatorInGraph(const NodeGraphStub& graph, const char* name);
