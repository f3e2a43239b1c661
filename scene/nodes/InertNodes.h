// Nodes of the catalogue types whose own behaviour is not built yet: they keep their record and
// attributes, answer the lookups and kind queries of their base ("locator", "dag" or the plain
// node), and do nothing when evaluated, so a graph that names them still builds and runs. The
// plain "locator" type is such a node by nature.
#pragma once

#include "scene/Node.h"

class InertNode : public Node {
public:
    void evaluate(u32) override {}
};

class InertDagNode : public DagNode {
public:
    void evaluate(u32) override {}
};

class LocatorNode : public Locator {
public:
    void evaluate(u32) override {}
};
