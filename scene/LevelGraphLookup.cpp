#include "scene/LevelGraphLookup.h"

NodeStub* findNodeInGraph(const NodeGraphStub& graph, const char* name)
{
    return graph.findNodeByName(name);
}

LocatorStub* findLocatorInGraph(const NodeGraphStub& graph, const char* name)
{
    NodeStub* node = graph.findNodeByName(name);
    return node ? node->asLocator() : nullptr;
}
