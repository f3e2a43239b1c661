// The "expression" node: a compiled expression program run over the node's extra attributes (its
// inputs, then its outputs, the last ones of the node) and persistent variables of its own.
#pragma once

#include "scene/ExpressionProgram.h"
#include "scene/Node.h"

struct ExpressionDefinition {
    NodeDefinition node;
    u32 programSize; // bytes of the program block: header, constants and code
    RelPtr<const ExpressionProgram> program;
    RelPtr<const u8> sourceInfo; // read only by the debug pages
};
static_assert(sizeof(ExpressionDefinition) == 0x28);

// The program must be there, lie inside the graph, pass verifyExpression and find its inputs and
// outputs among the node's attributes.
const char* checkExpressionDefinition(const NodeDefinition& definition, const NodeResourceBounds& bounds);

class ExpressionNode : public Node {
public:
    ~ExpressionNode() override;
    bool init(NodeBuildContext& context) override; // the zero-filled variables
    void evaluate(u32 dirtyMask) override;

    const ExpressionDefinition& expressionDefinition() const
    {
        return *reinterpret_cast<const ExpressionDefinition*>(definition);
    }

    f32* variables = nullptr; // from the graph's allocator; null when the program has none
};
