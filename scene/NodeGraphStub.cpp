/*
 * Searches a graph's nodes by name and ends an instance directly or through its running graph.
 */
#include "scene/NodeGraphStub.h"

#include <cstring>

NodeStub* NodeGraphStub::findNodeByName(const char* name) const
{
    for (NodeStub* node : nodes)
        if (node && node->name && std::strcmp(node->name, name) == 0)
            return node;
    return nullptr;
}

void NodeGraphInstanceStub::setInputTrue(bool force)
{
    if (force || !runningGraph) {
        flags |= kDead;
        return;
    }
    // A repeated request changes nothing, so it does not cause another evaluation.
    if (runningGraph->input0 != 1.0f) {
        runningGraph->input0 = 1.0f;
        runningGraph->evaluated = false;
    }
}
