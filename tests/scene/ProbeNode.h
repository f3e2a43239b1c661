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

// "testControl", the control node of graph instances in these tests: autoUnload, requestUnload,
// forceUnload, detachEffect, then pairs of an input and an output (one pair unless the description
// repeats it). Its evaluation does nothing.
class ControlProbe : public Node {
public:
    void evaluate(u32) override {}
    Node* asEffectControl() override { return this; }
};

// The order in which the probes of the last passes ran.
std::vector<s32> probeOrder();
