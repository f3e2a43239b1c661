/*
 * Tests the expression node, which runs a small stack program over its extra attributes on a graph
 * pass. One test feeds a program through connections and checks that its variable survives between
 * passes; the other runs a program that has neither inputs nor variables.
 */
#include "scene/nodes/ExpressionNode.h"

#include "tests/support/NodeGraphs.h"

#include <gtest/gtest.h>

namespace {

using resbuild::NodeDescription;
using resbuild::NodeGraphDescription;

// out = a * k + total, total += a: one input, one output, one variable that lives across passes.
NodeDescription accumulator()
{
    NodeDescription node = graphNode("expression", "acc");
    // The extra attributes are listed with the inputs first and the outputs after them; the
    // program addresses both by index within their own group.
    node.extras = {{"a", 0.0f}, {"out", 0.0f}};
    node.expression.constants = {10.0f};
    node.expression.variables = 1;
    node.expression.inputs = 1;
    node.expression.outputs = 1;
    // The byte after a load or store is its index. The output is stored before the variable is
    // updated, so it uses the total of earlier passes.
    node.expression.code = {
        u8(ExprOp::LOAD_INPUT),
        0,
        u8(ExprOp::LOAD_CONST),
        0,
        u8(ExprOp::OP_MUL),
        u8(ExprOp::LOAD_VAR),
        0,
        u8(ExprOp::OP_ADD),
        u8(ExprOp::STORE_OUTPUT),
        0,
        u8(ExprOp::LOAD_VAR),
        0,
        u8(ExprOp::LOAD_INPUT),
        0,
        u8(ExprOp::OP_ADD),
        u8(ExprOp::STORE_VAR),
        0,
        u8(ExprOp::END),
    };
    return node;
}

TEST(ExpressionNode, RunsItsProgramOverItsExtraAttributesAndKeepsItsVariables)
{
    NodeGraphDescription description;
    description.nodes = {graphNode("timer", "source"), accumulator(), graphNode("timer", "sink")};
    description.connections = {wire("source.startTime", "acc.a"), wire("acc.out", "sink.stopTime")};
    BuiltGraph graph(description);
    ASSERT_TRUE(graph.built);
    graph.passes(1);
    graph.set("source", "startTime", 2.0f);
    graph.passes(1);
    // The total was still 0 when the output was computed: 2 * 10 + 0 = 20. The same pass then
    // raises it to 2.
    EXPECT_EQ(graph.value("acc", "out"), 20.0f);
    EXPECT_EQ(graph.value("sink", "stopTime"), 20.0f);
    graph.set("source", "startTime", 3.0f);
    graph.passes(1);
    EXPECT_EQ(graph.value("acc", "out"), 32.0f); // 3 * 10 + 2 from the last pass
    // The total now holds both inputs, 2 + 3 = 5.
    EXPECT_EQ(static_cast<ExpressionNode*>(graph["acc"])->variables[0], 5.0f);
}

TEST(ExpressionNode, AProgramWithoutInputsGetsNone)
{
    NodeDescription node = graphNode("expression", "constant");
    node.extras = {{"out", 0.0f}};
    node.expression = {
        {7.5f}, 0, 0, 1, {u8(ExprOp::LOAD_CONST), 0, u8(ExprOp::STORE_OUTPUT), 0, u8(ExprOp::END)}};
    NodeGraphDescription description;
    description.nodes = {node};
    BuiltGraph graph(description);
    ASSERT_TRUE(graph.built);
    // With a variable count of 0 the node allocates no storage, so code that reads variables must
    // expect null.
    EXPECT_EQ(static_cast<ExpressionNode*>(graph["constant"])->variables, nullptr);
    graph.passes(1);
    EXPECT_EQ(graph.value("constant", "out"), 7.5f);
}

} // namespace
