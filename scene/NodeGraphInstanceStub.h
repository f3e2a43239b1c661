// STAND-IN for the dynamic node-graph instances, until graph instances are built: what the game
// instance's purge and release handling use of them (the dead flag, the definition's address, the
// running graph and the request that makes it end itself). NodeGraphInstance replaces this header;
// its users then name it.
#pragma once

#include "core/Types.h"

class NodeGraph;

class NodeGraphInstanceStub {
public:
    static constexpr u32 kDead = 1; // flags bit: waiting to be deleted

    NodeGraphInstanceStub(const void* definition, NodeGraph* runningGraph)
        : definition(definition), runningGraph(runningGraph)
    {}
    virtual ~NodeGraphInstanceStub() = default;

    // Forced, or without a running graph: marks the instance dead at once. Otherwise sets the
    // instance's input 0 to 1.0 and has the running graph evaluated again, so that it ends itself.
    void setInputTrue(bool force);
    bool isDead() const { return (flags & kDead) != 0; }

    u32 flags = 0;
    const void* definition;  // inside some loaded resource file's data area
    NodeGraph* runningGraph; // not owned; may be null
    f32 input0 = 0.0f;       // 1.0: the running graph is to end itself
};
