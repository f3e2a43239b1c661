/*
 * Registers the two node types used by the scene tests and records each probe evaluation. The
 * environment builds the type descriptors before installing the node creators, and probes then
 * append to one log shared by the program. Since that log is never emptied here, a test that wants
 * only its own runs has to clear it.
 */
#include "tests/scene/ProbeNode.h"

#include "scene/NodeType.h"
#include "tests/support/NodeGraphs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class SceneTypesEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        // The table holds bare pointers into names, so the strings are members and live as long as
        // the table.
        for (int i = 0; i < kAttributes; ++i) {
            names[i] = "a" + std::to_string(i);
            table[i] = {i, names[i].c_str(), 3, 0.0f};
        }
        descriptor =
            std::make_unique<NodeTypeDescriptor>(&rootNodeType(), "testProbe", false, kAttributes, 0, table);
        control = std::make_unique<NodeTypeDescriptor>(&rootNodeType(), "testControl", false, 6, 2, kControl);
        installNodeTypes(
            {{"testProbe", createNodeOf<ProbeNode>}, {"testControl", createNodeOf<ControlProbe>}});
    }
    // Before the process exits: the type registry goes with the other static objects.
    void TearDown() override
    {
        descriptor.reset();
        control.reset();
    }

private:
    static constexpr int kAttributes = 34;
    std::string names[kAttributes];
    NodeAttributeDef table[kAttributes];
    std::unique_ptr<NodeTypeDescriptor> descriptor;
    std::unique_ptr<NodeTypeDescriptor> control;
    static constexpr NodeAttributeDef kControl[] = {
        {0, "autoUnload", 5, 0.0f},   {1, "requestUnload", 5, 0.0f}, {2, "forceUnload", 5, 0.0f},
        {3, "detachEffect", 5, 0.0f}, {4, "fxIn", 3, 0.0f},          {5, "fxOut", 3, 0.0f},
    };
};

// Registered during static initialisation, before the tests run. GoogleTest takes ownership of the
// environment, so it must not be deleted here.
testing::Environment* const environment = testing::AddGlobalTestEnvironment(new SceneTypesEnvironment);

} // namespace

void ProbeNode::evaluate(u32 dirtyMask)
{
    runs().push_back({index, dirtyMask});
    values[1] = values[0];
}

std::vector<ProbeRun>& ProbeNode::runs()
{
    static std::vector<ProbeRun> log;
    return log;
}

// Runs of node 2 and then node 0 give {2, 0}; repeated runs stay in the list.
std::vector<s32> probeOrder()
{
    std::vector<s32> order;
    for (const ProbeRun& run : ProbeNode::runs())
        order.push_back(run.node);
    return order;
}
