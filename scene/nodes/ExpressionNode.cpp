/*
 * Validates an expression node's record and runs its compiled program over the node's attribute
 * array. checkExpressionDefinition answers null for a good record, else a text naming the fault.
 * init and evaluate read the program without checking it again, so the record must have passed
 * first. The variables init allocates keep their values between evaluations and go back to the
 * graph's allocator in the destructor.
 */
#include "scene/nodes/ExpressionNode.h"

#include "core/Allocator.h"
#include "scene/NodeGraph.h"

namespace {

// count texts through the table at field, every one terminated inside the graph.
bool holdsTexts(const RelPtr<const RelPtr<const char>>& field, u32 count, const NodeResourceBounds& bounds)
{
    const RelPtr<const char>* table = field.get();
    if (count == 0)
        return true;
    // The size is computed in 64 bits: a count of 0x40000000 would wrap to 0 in 32 bits and pass
    // as an empty table.
    if (!table || !bounds.holds(table, u64(count) * 4))
        return false;
    for (u32 i = 0; i < count; ++i)
        if (!bounds.holdsText(table[i].get()))
            return false;
    return true;
}

const char* checkExpressionSourceInfo(const ExpressionDefinition& record, const ExpressionProgram& program,
                                      const NodeResourceBounds& bounds)
{
    const auto* info = reinterpret_cast<const ExpressionSourceInfo*>(record.sourceInfo.get());
    if (!info)
        return nullptr;
    if (!bounds.holds(info, sizeof(ExpressionSourceInfo)))
        return "the expression's source information lies outside the graph";
    if (!holdsTexts(info->variableNames, program.variableCount, bounds))
        return "a variable name of the expression lies outside the graph or is not terminated";
    if (!holdsTexts(info->lines, info->lineCount, bounds))
        return "a line of the expression lies outside the graph or is not terminated";
    return nullptr;
}

} // namespace

const char* checkExpressionDefinition(const NodeDefinition& definition, const NodeResourceBounds& bounds)
{
    // Static because the returned text points into it; a later failing check may overwrite it.
    static ExpressionError reason;
    const auto& record = reinterpret_cast<const ExpressionDefinition&>(definition);
    const ExpressionProgram* program = record.program.get();
    if (!program)
        return "no program";
    if (!bounds.holds(program, record.programSize, false))
        return "the program lies outside the graph";
    if (!verifyExpression(program, record.programSize, reason))
        return reason.c_str();
    // evaluate counts back from the end of the attributes by this sum, so a larger one would start
    // before the array.
    if (u32(program->inputCount) + program->outputCount > definition.attributeCount)
        return "the program's inputs and outputs are more than the node's attributes";
    return checkExpressionSourceInfo(record, *program, bounds);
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
    // With 10 attributes, 3 inputs and 2 outputs, the inputs start at 10 - 2 - 3 = 5 and the
    // outputs at 8.
    f32* inputs = program->inputCount ? values + count - program->outputCount - program->inputCount : nullptr;
    f32* outputs = program->outputCount ? values + count - program->outputCount : nullptr;
    evaluateExpression(program, inputs, outputs, variables);
}
