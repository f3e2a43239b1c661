/*
 * Marks an instance dead at once, or raises its input so the running graph ends itself.
 */
#include "scene/NodeGraphInstanceStub.h"

#include "scene/NodeGraph.h"

void NodeGraphInstanceStub::setInputTrue(bool force)
{
    if (force || !runningGraph) {
        flags |= kDead;
        return;
    }
    if (input0 != 1.0f) {
        input0 = 1.0f;
        runningGraph->evaluated = 0;
    }
}
