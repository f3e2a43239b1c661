// The owner of moving part objects in their tests: a node of a platform's 27 attributes with no
// graph, answering a settable instance and keeping the kinds of the messages it receives.
#pragma once

#include "scene/Node.h"
#include "scene/NodeGraphResource.h"
#include "scene/PhysicsThing.h"

#include <vector>

namespace parttest {

struct OwnerNode : PhysicsThingOwner {
    struct Plain : Node {
        void evaluate(u32) override {}
    };
    OwnerNode()
    {
        definition.attributeCount = 27;
        node.definition = &definition;
        node.values = values;
    }
    void onMessage(zym::ThingEvent& event) override { messages.push_back(event.kind); }
    void* getInstance() const override { return instance; }
    Node* ownerNode() override { return &node; }

    NodeDefinition definition{};
    f32 values[27] = {};
    Plain node;
    std::vector<s32> messages;
    void* instance = nullptr;
};

} // namespace parttest
