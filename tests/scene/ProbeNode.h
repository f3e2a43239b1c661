// A node type of the scene tests: "testProbe" has 34 plain attributes (a0 .. a33, so that the high
// dirty bit can be reached) and, when evaluated, logs its index and dirty mask and copies a0 into
// a1, so chains of probes carry values. The program's environment registers it before any test.
#pragma once

#include "scene/Node.h"

#include <vector>

struct ProbeRun {
    s32 node;
    u32 mask;
};

class ProbeNode : public Node {
public:
    void evaluate(u32 dirtyMask) override;

    static std::vector<ProbeRun>& runs(); // every evaluation, in order
};

// The order in which the probes of the last passes ran.
std::vector<s32> probeOrder();
