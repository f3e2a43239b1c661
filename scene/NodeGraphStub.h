// Stand-in for the scene's node graphs, their nodes and the dynamic node-graph instances, until
// the node-graph runtime is built: the few members the game instance and the level lookups use,
// with the behaviour those uses rely on. The runtime's NodeGraph, Node and NodeGraphInstance
// replace this header; its users then name those classes.
#pragma once

#include "core/Types.h"

#include <vector>

class LocatorStub {
public:
    virtual ~LocatorStub() = default;
};

// A node that puts the player at its place.
class PlayerLocationStub {
public:
    virtual ~PlayerLocationStub() = default;
    virtual void apply() = 0;
};

class NodeStub {
public:
    explicit NodeStub(const char* name) : name(name) {}
    virtual ~NodeStub() = default;

    // The node's views; null when it has none of that kind. The player-location view is asked of
    // the dag view.
    virtual NodeStub* asDag() { return nullptr; }
    virtual LocatorStub* asLocator() { return nullptr; }
    virtual PlayerLocationStub* asPlayerLocation() { return nullptr; }

    const char* name; // the definition's name; not owned
};

class NodeGraphStub {
public:
    // The first node whose name equals the text exactly; null when none does.
    NodeStub* findNodeByName(const char* name) const;

    std::vector<NodeStub*> nodes; // not owned
    f32 input0 = 0.0f;            // set to 1.0 to make the graph end itself
    bool evaluated = true;        // cleared when an input changed
};

class NodeGraphInstanceStub {
public:
    static constexpr u32 kDead = 1; // flags bit: waiting to be deleted

    NodeGraphInstanceStub(const void* definition, NodeGraphStub* runningGraph)
        : definition(definition), runningGraph(runningGraph)
    {}
    virtual ~NodeGraphInstanceStub() = default;

    // Forced, or without a running graph: marks the instance dead at once. Otherwise asks the
    // running graph to end itself (input 0 set to 1.0, the graph to be evaluated again).
    void setInputTrue(bool force);
    bool isDead() const { return (flags & kDead) != 0; }

    u32 flags = 0;
    const void* definition;      // inside some loaded resource file's data area
    NodeGraphStub* runningGraph; // not owned; may be null
};
