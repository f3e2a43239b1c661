/*
 * Checks signal nodes by building small graphs, running a known number of passes and reading
 * attributes back by name. Tests that depend on time put their graph on the fixture's scheduler
 * and step it with tick; the others build a graph without a scheduler and call passes themselves.
 * Some tests also look at a node's dirty mask, which is zero once it has nothing left to do and
 * stays set while it wants another pass.
 */
#include "scene/nodes/SignalNodes.h"

#include "tests/support/NodeGraphs.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using resbuild::NodeGraphDescription;

NodeGraphDescription one(resbuild::NodeDescription node)
{
    NodeGraphDescription description;
    description.nodes = {std::move(node)};
    return description;
}

// A graph on a scheduler of its own, stepped one tick at a time.
class Clocked : public testing::Test {
protected:
    Clocked() { scheduler.secondsPerTick = 1.0f / 30.0f; }
    void tick(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            scheduler.run(scheduler.currentTick + 1, 1.0f);
    }
    // Graphs are locals of the test bodies, so they are destroyed before the scheduler they run
    // on.
    Scheduler scheduler;
};

TEST_F(Clocked, ToggleWithoutATimeJumpsAndSettlesOnTheNextPass)
{
    BuiltGraph graph(one(graphNode("toggle", "t", {{"turnOn", 1.0f}})), &scheduler);
    ASSERT_TRUE(graph.built);
    tick();
    EXPECT_EQ(graph.value("t", "output"), 1.0f);
    // The output is already at its goal; this second pass lets state and stable follow and the
    // mask empty.
    tick();
    EXPECT_EQ(graph.value("t", "state"), 1.0f);
    EXPECT_EQ(graph.value("t", "stable"), 1.0f);
    EXPECT_EQ(graph.value("t", "unstable"), 0.0f);
    EXPECT_EQ(graph["t"]->dirtyMask, 0u); // asleep
}

// Steps of 1/64 add up exactly; with 1/30 s steps float rounding leaves the sum just short of 1
// after 60 passes, so the ramp takes a 61st.
TEST_F(Clocked, ToggleRampsOverItsOnTime)
{
    scheduler.secondsPerTick = 1.0f / 32.0f;
    BuiltGraph graph(one(graphNode("toggle", "t", {{"onTime", 2.0f}})), &scheduler);
    ASSERT_TRUE(graph.built);
    tick(); // the first pass settles at 0
    graph.set("t", "turnOn", 1.0f);
    int passes = 0;
    // 2 s at 1/32 s a tick makes 64 steps. The cap of 100 ends the loop if the output never
    // arrives, and the inner check leaves out the last pass, which is already stable.
    while (graph.value("t", "output") < 1.0f && passes < 100) {
        tick();
        ++passes;
        if (graph.value("t", "output") < 1.0f) {
            EXPECT_EQ(graph.value("t", "unstable"), 1.0f);
        }
    }
    EXPECT_EQ(passes, 64);
    EXPECT_EQ(graph.value("t", "stable"), 1.0f);
}

TEST_F(Clocked, LockedToggleIgnoresCommandsWhileItRamps)
{
    BuiltGraph graph(one(graphNode("toggle", "t", {{"onTime", 1.0f}, {"offTime", 1.0f}, {"lock", 1.0f}})),
                     &scheduler);
    ASSERT_TRUE(graph.built);
    tick();
    graph.set("t", "turnOn", 1.0f);
    tick(3);
    // Three ticks cover about a tenth of the 1 s ramp, so these commands arrive in the middle of
    // it.
    graph.set("t", "turnOn", 0.0f);
    graph.set("t", "turnOff", 1.0f); // ignored: still ramping up
    tick();
    EXPECT_EQ(graph.value("t", "goal"), 1.0f);
    // Dropped before the ramp ends, since a settled toggle would obey it. About 26 ticks of ramp
    // remain, so 40 are enough.
    graph.set("t", "turnOff", 0.0f);
    tick(40);
    EXPECT_EQ(graph.value("t", "output"), 1.0f);
    graph.set("t", "turnOn", 1.0f);
    graph.set("t", "toggle", 1.0f); // settled: the toggle wins over turnOn
    tick();
    EXPECT_EQ(graph.value("t", "goal"), 0.0f);
}

TEST_F(Clocked, TimerStopsAtItsEndOrWraps)
{
    scheduler.secondsPerTick = 0.5f;
    // This timer reaches 10 after 20 ticks and must hold there in the 21st, while the repeating
    // one carries the excess over: 10.5 - 10 = 0.5.
    BuiltGraph once(one(graphNode("timer", "c", {{"stopTime", 10.0f}, {"rate", 1.0f}, {"enable", 1.0f}})),
                    &scheduler);
    BuiltGraph again(
        one(graphNode("timer", "c",
                      {{"stopTime", 10.0f}, {"rate", 1.0f}, {"enable", 1.0f}, {"repeat", 1.0f}})),
        &scheduler);
    // Start and stop coincide, so the range has no length; the time must land on 4 although it
    // begins at 2.
    BuiltGraph stuck(one(graphNode("timer", "c",
                                   {{"startTime", 4.0f},
                                    {"stopTime", 4.0f},
                                    {"rate", 1.0f},
                                    {"enable", 1.0f},
                                    {"currentTime", 2.0f}})),
                     &scheduler);
    ASSERT_TRUE(once.built && again.built && stuck.built);
    tick(21); // 10.5 s
    EXPECT_EQ(once.value("c", "currentTime"), 10.0f);
    EXPECT_EQ(once["c"]->dirtyMask, 0u);
    EXPECT_FLOAT_EQ(again.value("c", "currentTime"), 0.5f);
    EXPECT_EQ(stuck.value("c", "currentTime"), 4.0f);
    again.set("c", "reset", 1.0f);
    tick();
    EXPECT_EQ(again.value("c", "currentTime"), 0.0f);
}

TEST_F(Clocked, DamperMovesAtItsRateAndRearmsWhileAway)
{
    BuiltGraph moving(one(graphNode("damper", "d", {{"enable", 1.0f}, {"goal", 1.0f}, {"rate", 3.0f}})),
                      &scheduler);
    BuiltGraph still(one(graphNode("damper", "d", {{"enable", 1.0f}, {"goal", 1.0f}})), &scheduler);
    ASSERT_TRUE(moving.built && still.built);
    // 3 per second is 0.1 a tick at 1/30 s, so five ticks cover half the way. distance is output
    // minus goal: 0.5 - 1 = -0.5.
    tick(5);
    EXPECT_FLOAT_EQ(moving.value("d", "output"), 0.5f);
    EXPECT_FLOAT_EQ(moving.value("d", "distance"), -0.5f);
    tick(10);
    EXPECT_EQ(moving.value("d", "output"), 1.0f);
    EXPECT_EQ(moving["d"]->dirtyMask, 0u);
    // Without a rate the output stays put, yet the node keeps asking for passes because it is away
    // from its goal.
    EXPECT_EQ(still.value("d", "output"), 0.0f);
    EXPECT_EQ(still["d"]->dirtyMask, kDirtyRun);
}

TEST_F(Clocked, RandomNumbersDrawFromTheGameGeneratorAndBlendWhenSmooth)
{
    BuiltGraph every(
        one(graphNode("randomNumber", "r", {{"enable", 1.0f}, {"minNumber", 2.0f}, {"maxNumber", 4.0f}})),
        &scheduler);
    ASSERT_TRUE(every.built);
    f32 last = every.value("r", "output");
    int changes = 0;
    // The first comparison is with the value the node had after the build. Four changes in five
    // passes suffice, so one draw equal to the last does not fail the test.
    for (int i = 0; i < 5; ++i) {
        tick();
        const f32 now = every.value("r", "output");
        EXPECT_GE(now, 2.0f);
        EXPECT_LT(now, 4.0f);
        changes += now != last;
        last = now;
    }
    EXPECT_GE(changes, 4); // a new value on every pass

    BuiltGraph smooth(
        one(graphNode(
            "randomNumber", "r",
            {{"enable", 1.0f}, {"maxNumber", 1.0f}, {"updateTime", 1.0f}, {"smoothTransition", 1.0f}})),
        &scheduler);
    ASSERT_TRUE(smooth.built);
    // A reference to the live node, so previous and current are read after the ticks. Half way
    // through the update, values of 0.2 and 0.8 would give 0.5.
    const auto& node = *static_cast<RandomNumberNode*>(smooth["r"]);
    EXPECT_EQ(smooth.value("r", "output"), node.previous);
    tick(15); // half of the update time
    EXPECT_NEAR(smooth.value("r", "output"), node.previous + (node.current - node.previous) * 0.5f, 1e-5f);
}

TEST(SignalNodes, BlendWeightedSumsTheInputsInUse)
{
    // Weights that are not listed count as 1, so the sum is 1 * 1 + 2 * 0.5 + 3 * 1 = 5.
    // inputCount keeps the fourth input out.
    resbuild::NodeDescription blend = graphNode("blendWeighted", "b",
                                                {{"input[0]", 1.0f},
                                                 {"input[1]", 2.0f},
                                                 {"input[2]", 3.0f},
                                                 {"input[3]", 100.0f},
                                                 {"weight[1]", 0.5f}});
    blend.inputCount = 3;
    BuiltGraph graph(one(blend));
    ASSERT_TRUE(graph.built);
    graph.passes(1);
    EXPECT_EQ(graph.value("b", "output"), 5.0f);
}

TEST(SignalNodes, MathNodeAndCombinerWriteTheirOutputs)
{
    NodeGraphDescription description;
    description.nodes = {
        graphNode("mathNode", "m", {{"function", 16.9f}, {"in0X", 1.0f}, {"in1Y", 1.0f}}),
        graphNode("combiner", "c", {{"inputs[0]", 3.0f}, {"inputs[1]", 4.0f}, {"inputs[2]", 50.0f}})};
    description.nodes[1].combinerOperator = "times";
    description.nodes[1].inputCount = 2;
    // The wire replaces the 4 given to inputs[1] with the z of the cross product, so the result is
    // 3 * 1. One pass must carry the value from one node to the other.
    description.connections = {wire("m.out0Z", "c.inputs[1]")};
    BuiltGraph graph(description);
    ASSERT_TRUE(graph.built);
    graph.passes(1);
    EXPECT_EQ(graph.value("m", "out0Z"), 1.0f); // x cross y
    EXPECT_EQ(graph.value("c", "output"), 3.0f);
}

TEST(SignalNodes, SelectSumAddsOncePerIndexChange)
{
    resbuild::NodeDescription sum =
        graphNode("combiner", "s", {{"inputs[0]", 1.0f}, {"inputs[1]", 10.0f}, {"index", 1.0f}});
    sum.combinerOperator = "selectsum";
    sum.inputCount = 2;
    BuiltGraph graph(one(sum));
    ASSERT_TRUE(graph.built);
    graph.passes(1); // the first mask holds every bit, the index's too
    EXPECT_EQ(graph.value("s", "output"), 10.0f);
    // A changed input adds nothing by itself; the new 2 counts only when the index moves to it,
    // giving 10 + 2 = 12.
    graph.set("s", "inputs[0]", 2.0f);
    graph.passes(1);
    EXPECT_EQ(graph.value("s", "output"), 10.0f);
    graph.set("s", "index", 0.0f);
    graph.passes(1);
    EXPECT_EQ(graph.value("s", "output"), 12.0f);
}

} // namespace
