/*
 * Tests the nodes that tie graphs to shared game state: game state and latch nodes bound to
 * registry variables, save controls that follow the restore point, and help nodes that show a
 * text. Variables are found by name in one registry, so a value written by one graph's pass
 * reaches other graphs, for a game state node at its own next pass and for a latch at once through
 * a listener. The scene context supplies the restore point name and the help display.
 */
#include "scene/nodes/GameStateNodes.h"

#include "scene/NodeGraph.h"
#include "tests/scene/SceneContextScope.h"
#include "tests/support/NodeGraphs.h"
#include "scene/HelpTextDisplay.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace {

using resbuild::NodeDescription;
using resbuild::NodeGraphDescription;

NodeGraphDescription one(NodeDescription node)
{
    NodeGraphDescription description;
    description.nodes = {std::move(node)};
    return description;
}

NodeDescription gameState(const char* name, std::vector<std::string> variables)
{
    NodeDescription node = graphNode("gameState", name);
    node.variables = std::move(variables);
    return node;
}

NodeDescription latch(const char* name, const char* variable,
                      std::vector<std::pair<std::string, f32>> values = {})
{
    NodeDescription node = graphNode("latch", name, std::move(values));
    node.variables = {variable};
    return node;
}

// The registry is shared by the whole process, so it is cleared on both sides of a test to keep
// variables from leaking into the next one.
class GameStateNodes : public testing::Test {
protected:
    void SetUp() override { GameStateRegistry::instance().clear(); }
    void TearDown() override { GameStateRegistry::instance().clear(); }
    // Creates the variable if it does not exist yet, so a test can give it a value before any
    // graph binds to it.
    GameStateVariable& variable(const char* name) { return *GameStateRegistry::instance().findOrAdd(name); }
};

TEST_F(GameStateNodes, GraphsShareVariablesByName)
{
    variable("door").value = 2.0f;
    // The empty name in the middle keeps its slot: "door" is value0, value1 is unbound and "lever"
    // is value2.
    BuiltGraph first(one(gameState("gs", {"door", "", "lever"})));
    BuiltGraph second(one(gameState("gs", {"door"})));
    ASSERT_TRUE(first.built && second.built);
    first.passes(1);
    second.passes(1);
    EXPECT_EQ(first.value("gs", "value0"), 2.0f); // the variable's value on the first pass
    EXPECT_EQ(second.value("gs", "value0"), 2.0f);

    first.set("gs", "value0", 5.0f);
    first.set("gs", "value1", 9.0f); // unbound: stays in the node
    first.passes(1);
    EXPECT_EQ(variable("door").value, 5.0f);
    // The variable already holds 5, but the second node picks it up in its own pass and shows the
    // old value until then.
    EXPECT_EQ(second.value("gs", "value0"), 2.0f);
    second.passes(1);
    EXPECT_EQ(second.value("gs", "value0"), 5.0f);
    EXPECT_EQ(first.value("gs", "value1"), 9.0f);
    EXPECT_EQ(GameStateRegistry::instance().find(""), nullptr); // an empty name binds nothing
}

TEST_F(GameStateNodes, LatchFollowsItsInputOrItsVariable)
{
    variable("count").value = 3.0f;
    // update is 0, so the input of 7 is ignored and the latch shows the variable's 3 instead.
    BuiltGraph graph(one(latch("held", "count", {{"input", 7.0f}})));
    BuiltGraph follower(one(latch("follow", "count", {{"update", 1.0f}})));
    ASSERT_TRUE(graph.built && follower.built);
    EXPECT_EQ(graph.value("held", "output"), 3.0f); // from the variable at once
    graph.passes(1);
    EXPECT_EQ(graph.value("held", "output"), 3.0f); // update is 0

    follower.set("follow", "input", 11.0f);
    follower.passes(1);
    EXPECT_EQ(variable("count").value, 11.0f);
    EXPECT_EQ(graph.value("held", "output"), 11.0f); // told through its listener
    // The listener changed an output outside a pass, so the graph is marked as not evaluated and
    // the change can travel on in the next one.
    EXPECT_FALSE(graph.graph.evaluated);

    variable("count").set(4.0f);
    // set tells the follower too: its output becomes 4 without a pass, even though its input is
    // still 11 and update is 1.
    EXPECT_EQ(follower.value("follow", "output"), 4.0f);
}

TEST_F(GameStateNodes, ClearingTheRegistryUnbindsEveryNode)
{
    BuiltGraph graph(one(gameState("gs", {"door"})));
    BuiltGraph held(one(latch("l", "door")));
    ASSERT_TRUE(graph.built && held.built);
    auto* node = static_cast<GameStateNode*>(graph["gs"]);
    GameStateRegistry::instance().clear();
    // The nodes hold pointers to registry variables, so clearing has to null them; otherwise the
    // next pass would write through a pointer to a variable that is gone.
    EXPECT_EQ(node->bindings[0], nullptr);
    EXPECT_EQ(static_cast<LatchNode*>(held["l"])->binding, nullptr);
    graph.set("gs", "value0", 1.0f);
    graph.passes(1);
    EXPECT_EQ(GameStateRegistry::instance().find("door"), nullptr); // nothing wrote it back
}

TEST_F(GameStateNodes, SaveControlFollowsTheRestorePoint)
{
    scenetest::SceneContextScope scene;
    scene.restorePointName.assign("bridge");
    NodeGraphDescription description;
    const char* names[] = {"gate", "bridge", "tower"};
    for (const char* name : names) {
        description.nodes.push_back(graphNode("gameSaveControl", name));
        description.nodes.back().text = name;
    }
    // Index 2 is "tower". It starts as both active and restored, which lets the checks below tell
    // apart what gets recomputed and what is left alone.
    description.nodes[2].values = {{"active", 1.0f}, {"restored", 1.0f}};
    BuiltGraph graph(description);
    ASSERT_TRUE(graph.built);
    EXPECT_EQ(graph.value("bridge", "active"), 1.0f);
    EXPECT_EQ(graph.value("gate", "active"), 0.0f);
    // This pass uses up the changes left from the build, so the dirty bits checked below come from
    // applyLevelStart.
    graph.passes(1);

    GameSaveControlNode::applyLevelStart(graph.graph, scene.restorePointName.c_str());
    EXPECT_EQ(graph.value("bridge", "restored"), 1.0f);
    EXPECT_EQ(graph.value("tower", "active"), 0.0f);
    EXPECT_EQ(graph.value("tower", "restored"), 1.0f); // only the matching node is touched
    // The dirty mask has one bit per attribute, at the attribute's index.
    EXPECT_NE(graph["bridge"]->dirtyMask & (1u << GameSaveControlNode::RESTORED), 0u);
    EXPECT_EQ(graph["gate"]->dirtyMask, 0u); // nothing changed there
}

// Logs "+" for a show and "-" for a hide, so repeated calls stay visible. The set of showing texts
// is separate, which lets a test end a text without a hide call.
class RecordingHelp : public HelpTextDisplay {
public:
    void show(const char* text) override
    {
        showing.insert(text);
        log += "+";
    }
    void hide(const char* text) override
    {
        showing.erase(text);
        log += "-";
    }
    void moveSelection(const char*, s32) override {}
    s32 selectedAnswer(const char*) override { return 0; }
    bool isShowing(const char* text) override { return showing.count(text) > 0; }
    std::set<std::string> showing;
    std::string log;
};

TEST_F(GameStateNodes, HelpNodeShowsItsTextUntilItIsDoneAndAgainAfterARelease)
{
    scenetest::SceneContextScope scene;
    RecordingHelp help;
    scene.helpDisplay = &help;
    NodeDescription node = graphNode("helpnode", "hint");
    node.text = "help_jump";
    {
        // The graph lives in an inner block so that it is destroyed before the last check, while
        // the display it calls from its destructor still exists.
        BuiltGraph graph(one(node));
        ASSERT_TRUE(graph.built);
        graph.passes(2);
        EXPECT_EQ(help.log, "");
        graph.set("hint", "activate", 1.0f);
        // Three passes with activate at 1 still make a single show, because the node acts on the
        // rise and not on the level.
        graph.passes(3);
        EXPECT_EQ(help.log, "+");
        EXPECT_EQ(graph.value("hint", "isDone"), 0.0f);
        // Emptying the set leaves the log alone, so the node learns that the text has ended by
        // asking isShowing.
        help.showing.clear(); // the text ran out
        graph.passes(2);
        EXPECT_EQ(graph.value("hint", "isDone"), 1.0f);
        EXPECT_EQ(graph["hint"]->dirtyMask, 0u);
        graph.set("hint", "activate", 1.0f); // unchanged: nothing
        graph.passes(2);
        EXPECT_EQ(help.log, "+");
        // The release needs its own pass. The fall and the new rise together add "-+" to the log,
        // and the text shows again although it was done.
        graph.set("hint", "activate", 0.0f);
        graph.passes(1);
        graph.set("hint", "activate", 1.0f);
        graph.passes(1);
        EXPECT_EQ(help.log, "+-+");
    }
    EXPECT_EQ(help.log, "+-+-"); // the node hides its text as it goes
}

} // namespace
