#include "scene/nodes/ExpressionNode.h"

#include "core/Allocator.h"
#include "scene/NodeGraph.h"

const char* checkExpressionDefinition(const NodeDefinition& definition, const NodeResourceBounds& bounds)
{
    static ExpressionError reason;
    const auto& record = reinterpret_cast<const ExpressionDefinition&>(definition);
    const ExpressionProgram* program = record.program.get();
    if (!program)
        return "no program";
    if (!bounds.holds(program, record.programSize, false))
        return "the program lies outside the graph";
    if (!verifyExpression(program, record.programSize, reason))
        return reason.c_str();
    if (u32(program->inputCount) + program->outputCount > definition.attributeCount)
        return "the program's inputs and outputs are more than the node's attributes";
    return nullptr;
}

ExpressionNode::~ExpressionNode()
{
    if (variables && graph)
        graph->nodeAllocator().release(variables);
}

bool ExpressionNode::init(NodeBuildContext& context)
{
    const u8 count = expressionDefinition().program->variableCount;
    if (count == 0)
        return true;
    variables = static_cast<f32*>(context.allocator->allocate(u32(count) * sizeof(f32)));
    return variables != nullptr;
}

void ExpressionNode::evaluate(u32)
{
    const ExpressionProgram* program = expressionDefinition().program.get();
    const u32 count = attributeCount();
    f32* inputs = program->inputCount ? values + count - program->outputCount - program->inputCount : nullptr;
    f32* outputs = program->outputCount ? values + count - program->outputCount : nullptr;
    evaluateExpression(program, inputs, outputs, variables);
}
