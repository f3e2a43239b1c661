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

// What the content tools keep of an expression's text for the debug pages: the program's variable
// names (variableCount of them) and the lines of the expression.
struct ExpressionSourceInfo {
    u32 unused00;
    RelPtr<const RelPtr<const char>> variableNames;
    u32 lineCount;
    RelPtr<const RelPtr<const char>> lines;
};
static_assert(sizeof(ExpressionSourceInfo) == 0x10);

// The program must be there, lie inside the graph, pass verifyExpression and find its inputs and
// outputs among the node's attributes. Source information, when there is any, lies inside the
// graph with every name and line terminated there.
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
    // The definition's source information; null when it has none.
    const ExpressionSourceInfo* sourceInfo() const
    {
        return reinterpret_cast<const ExpressionSourceInfo*>(expressionDefinition().sourceInfo.get());
    }

    f32* variables = nullptr; // from the graph's allocator; null when the program has none
};
