/*
 * Runs short Lua snippets against live node graphs and checks what scripts can read, write and
 * find. The fixture registers the node binding and the lookup functions, then tests push nodes as
 * Lua globals or set the scene's level graph and let scripts look nodes up by name or path. run()
 * gives back an empty string when the snippet succeeds, so a failed Lua assert shows up as error
 * text, while softer problems are read from lastScriptWarning(). The last test calls the C++
 * lookups directly to fix the order in which graphs are searched.
 */
#include "scene/NodeScript.h"

#include "scene/LevelGraphLookup.h"
#include "scene/LevelGraphLookupScript.h"
#include "script/ScriptState.h"
#include "tests/scene/ProbeNode.h"
#include "tests/scene/SceneContextScope.h"
#include "tests/script/ScriptFixture.h"
#include "tests/support/NodeGraphs.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>
#include <string>

namespace {

using resbuild::NodeGraphDescription;

// The tests rely on details of this graph: gate and tower share a parent, clock has a typed, an
// extra and a string attribute, and the last node's name is made of digits so that a Lua number
// can name it. Indices 1 to 3 below follow the order of this list.
NodeGraphDescription castle()
{
    NodeGraphDescription description;
    description.nodes = {graphNode("transform", "keep"), graphNode("locator", "gate"),
                         graphNode("locator", "tower"), graphNode("timer", "clock", {{"rate", 2.0f}}),
                         graphNode("locator", "12")};
    description.nodes[1].parent = "keep";
    description.nodes[2].parent = "keep";
    description.nodes[3].extras = {{"speed", 3.0f}};
    description.nodes[3].strings = {{"label", "bell tower"}};
    return description;
}

class NodeScripts : public ScriptFixture {
protected:
    void SetUp() override
    {
        // The registrars are set before the base SetUp runs, so that they are in place when it
        // prepares the script state.
        scriptStateRegistrars().nodeBinding = registerNodeScriptBinding;
        scriptStateRegistrars().gameObjectInterface = registerNodeLookupScripts;
        ScriptFixture::SetUp();
    }
    void TearDown() override
    {
        // The reverse of SetUp: the script state is taken down first, then the global registrars
        // are reset so that other tests do not inherit them.
        ScriptFixture::TearDown();
        scriptStateRegistrars() = ScriptStateRegistrars{};
    }
    void setGlobalNode(const char* name, Node* node)
    {
        NodeLuaBinding::pushNode(L, node);
        lua_setglobal(L, name);
    }

    scenetest::SceneContextScope scene;
};

TEST_F(NodeScripts, ReadTypedExtraAndStringAttributesByName)
{
    BuiltGraph graph(castle());
    ASSERT_TRUE(graph.built);
    setGlobalNode("clock", graph["clock"]);
    // One lookup by name covers three stores: rate is in the timer's attribute table, speed among
    // the extras and label among the strings.
    EXPECT_EQ(run("assert(clock.rate == 2) assert(clock.speed == 3) assert(clock.label == 'bell tower')"),
              "");
    // A missing attribute reads as nil with a warning; it raises no error, so the script goes on.
    EXPECT_EQ(run("assert(clock.lodVisibility == nil)"), ""); // no such attribute of a timer
    EXPECT_STREQ(lastScriptWarning(),
                 "The attribute lodVisibility was not found (so we couldn't get the value) on "
                 "node clock, check your lua script");
    EXPECT_EQ(run("assert(tostring(clock) == 'clock')"), "");
}

TEST_F(NodeScripts, WritesGoThroughTheDirtyRulesAndReadAsNumbers)
{
    BuiltGraph graph(castle());
    ASSERT_TRUE(graph.built);
    // Evaluating first sets the evaluated flag, so the checks below can tell which writes clear
    // it.
    graph.graph.evaluate();
    Node* clock = graph["clock"];
    setGlobalNode("clock", clock);
    // Writing the value already held changes nothing, so the graph remains evaluated.
    EXPECT_EQ(run("clock.rate = 2"), ""); // its value
    EXPECT_TRUE(graph.graph.evaluated);
    // A string that reads as a number is converted. The new value lands in slot 2, the index of
    // rate, sets bit 2 of the dirty mask and clears the evaluated flag.
    EXPECT_EQ(run("clock.rate = '4.5'"), "");
    EXPECT_EQ(clock->values[2], 4.5f);
    EXPECT_FALSE(graph.graph.evaluated);
    EXPECT_NE(clock->dirtyMask & (1u << 2), 0u);
    const char* zeroes[] = {"clock.rate = 'fast'", "clock.rate = true", "clock.rate = nil"};
    for (const char* code : zeroes) {
        // Set back to 1 before each write, so that a 0 left by the previous snippet cannot pass
        // for a result of this one.
        clock->values[2] = 1.0f;
        EXPECT_EQ(run(code), "");
        EXPECT_EQ(clock->values[2], 0.0f) << code;
    }
    EXPECT_EQ(run("clock.label = 5"), ""); // string attributes cannot be written
    EXPECT_STREQ(lastScriptWarning(),
                 "The attribute label was not found (so we couldn't set the value) on node "
                 "clock, check your lua script");
}

TEST_F(NodeScripts, AValueOutlivesItsGraphAndThenRefersToNothing)
{
    auto graph = std::make_unique<BuiltGraph>(castle());
    ASSERT_TRUE(graph->built);
    setGlobalNode("clock", (*graph)["clock"]);
    // getGraph is not a global; scripts reach it through the metatable of a node value. It returns
    // the graph's address as userdata.
    EXPECT_EQ(run("g = getmetatable(clock).getGraph(clock)"), "");
    lua_getglobal(L, "g");
    EXPECT_EQ(lua_touserdata(L, -1), &graph->graph);
    lua_pop(L, 1);
    // Destroys the graph while Lua still holds the node value. Reads then give nil and writes are
    // ignored, both without an error.
    graph.reset();
    EXPECT_EQ(run("assert(tostring(clock) == '<deleted node>') assert(clock.rate == nil) clock.rate = 3"),
              "");
    EXPECT_EQ(run("assert(isNode(clock))"), "");
    lua_getglobal(L, "clock");
    // The value keeps its kind though its node is gone: isNode stays true and toNode returns null,
    // so callers need the null check even after isNode.
    EXPECT_TRUE(NodeLuaBinding::isNode(L, -1));
    EXPECT_EQ(NodeLuaBinding::toNode(L, -1), nullptr);
    lua_pop(L, 1);
    EXPECT_EQ(run("collectgarbage('collect')"), "");
}

TEST_F(NodeScripts, OnlyNodeValuesAreTakenForNodes)
{
    BuiltGraph graph(castle());
    ASSERT_TRUE(graph.built);
    setGlobalNode("clock", graph["clock"]);
    lua_pushlightuserdata(L, graph["clock"]); // a pointer that is no node value
    lua_setglobal(L, "pointer");
    // Calls the metatable's functions directly with foreign values: a light userdata, a table and
    // a bare proxy. Reads give nil, writes do nothing and getGraph returns no values at all, which
    // select('#') tells apart from a single nil.
    EXPECT_EQ(run("local mt = getmetatable(clock)\n"
                  "assert(mt.__index(pointer, 'rate') == nil)\n"
                  "mt.__newindex(pointer, 'rate', 7)\n"
                  "assert(select('#', mt.getGraph(pointer)) == 0)\n"
                  "assert(select('#', mt.getGraph({})) == 0)\n"
                  "assert(mt.__tostring(newproxy()) == '<deleted node>')\n"
                  "assert(not isNode(pointer)) assert(not isNode(5))"),
              "");
    EXPECT_EQ(graph["clock"]->values[2], 2.0f);
    lua_pushlightuserdata(L, graph["clock"]);
    EXPECT_EQ(graphFromArg(L, -1), nullptr);
    // The pushed pointer is still the one entry on the stack, so graphFromArg left the stack
    // balanced on its failing path too.
    EXPECT_EQ(lua_gettop(L), 1);
    lua_pop(L, 1);
}

TEST_F(NodeScripts, FindNodeLooksInTheGivenGraphThenWalksTheLevel)
{
    BuiltGraph level(castle());
    NodeGraphDescription other;
    // Uses the name gate again but as a timer, so the two graphs hold different nodes under one
    // name.
    other.nodes = {graphNode("timer", "gate")};
    BuiltGraph dynamic(other);
    ASSERT_TRUE(level.built && dynamic.built);
    scene.levelGraph = &level.graph;
    setGlobalNode("otherGate", dynamic["gate"]);

    EXPECT_EQ(run("assert(tostring(findNode('gate')) == 'gate')"), "");
    // Both nodes print as 'gate', so this call goes through the C API to compare the pointer
    // itself. The name comes first here and the node second; the call with 'tower' below uses the
    // opposite order, and both are accepted.
    lua_getglobal(L, "findNode");
    lua_pushstring(L, "gate");
    lua_getglobal(L, "otherGate");
    ASSERT_EQ(lua_pcall(L, 2, 1, 0), 0);
    EXPECT_EQ(NodeLuaBinding::toNode(L, -1), dynamic["gate"]);
    lua_pop(L, 1);
    EXPECT_EQ(run("assert(tostring(findNode(otherGate, 'tower')) == 'tower')"), ""); // not there: the walk
    EXPECT_EQ(run("assert(tostring(findNode(12)) == '12')"), "");
    EXPECT_EQ(run("assert(findNode('moat') == nil)"), "");
    EXPECT_STREQ(lastScriptWarning(), "Warning: find_node(moat) couldn't find your node\n");
    // A missing name raises a script error, unlike a name that is not found, which gives nil.
    EXPECT_NE(run("findNode()").find("find_node: No node name supplied!"), std::string::npos);
    EXPECT_NE(run("findShapeNode(otherGate)").find("find_shapenode: No node name supplied!"),
              std::string::npos);
    EXPECT_EQ(run("assert(findShapeNode('clock') == nil)"), ""); // a timer is not placed
    EXPECT_EQ(run("assert(tostring(findShapeNode('tower')) == 'tower')"), "");
    // The graph is a local and is destroyed before the fixture's scene, so the pointer to it is
    // cleared first.
    scene.levelGraph = nullptr;
}

TEST_F(NodeScripts, ChildrenAndPaths)
{
    BuiltGraph level(castle());
    ASSERT_TRUE(level.built);
    scene.levelGraph = &level.graph;
    // Children come in the reverse of the description's order: gate is listed before tower, yet
    // tower is the first child. The warning checked next comes from the last call, which asks a
    // locator for its children.
    EXPECT_EQ(run("local keep = findNode('keep')\n"
                  "local first = getFirstChild(keep)\n"
                  "local second = getNextChild(first)\n"
                  "assert(tostring(first) == 'tower' and tostring(second) == 'gate')\n"
                  "assert(getNextChild(second) == nil)\n"
                  "assert(getFirstChild(first) == nil)"),
              "");
    EXPECT_STREQ(lastScriptWarning(), "luaGetFirstChild: First argument should be a group/transform node\n");
    EXPECT_EQ(run("assert(getFirstChild(findNode('keep'), 1) == nil)"), "");
    // keep has no parent, so it is not a child node and has no next sibling.
    EXPECT_EQ(run("assert(getNextChild(findNode('keep')) == nil)"), "");
    EXPECT_STREQ(lastScriptWarning(), "luaGetNodeChild: First argument should be a child node\n");
    EXPECT_EQ(run("assert(tostring(findNodeByPath('clock')) == 'clock')"), "");
    EXPECT_EQ(run("assert(findNodeByPath('clock/inner') == nil)"), ""); // a timer embeds no graph
    EXPECT_STREQ(lastScriptWarning(), "findNodeByPath: Couldn't find node (clock/inner)!\n");
    EXPECT_NE(run("findNodeByPath()").find("findNodeByPath: First arg must be the node name!\n"),
              std::string::npos);
    // The node clock exists, but the 256-character segment before the slash matches nothing, so
    // the whole path must resolve to null.
    const std::string longSegment(256, 's');
    EXPECT_EQ(resolveNodePath((longSegment + "/clock").c_str(), nullptr), nullptr);
    scene.levelGraph = nullptr;
}

TEST_F(NodeScripts, LocatorLookupsFollowTheirSearchOrder)
{
    NodeGraphDescription levelDescription;
    // The level uses both names for nodes that are not locators, one placed (a transform) and one
    // not placed (a timer), to show which of them stops a search.
    levelDescription.nodes = {graphNode("transform", "hidden"), graphNode("timer", "shadowed"),
                              graphNode("locator", "here")};
    NodeGraphDescription dynamicDescription;
    dynamicDescription.nodes = {graphNode("locator", "hidden"), graphNode("locator", "shadowed")};
    BuiltGraph level(levelDescription);
    GraphResource dynamicData(dynamicDescription);
    ASSERT_TRUE(level.built && dynamicData.error.empty());
    scene.levelGraph = &level.graph;
    auto* dynamic = new NodeGraphInstance(nullptr); // joins the scene's instance list
    ASSERT_TRUE(
        dynamic->bind(dynamicData.resource(), CellIdList(), nullptr, defaultHeapAllocators[1], nullptr));
    auto dynamicNode = [&](const char* name) { return dynamic->findNodeByName(name); };
    // A placed node without a locator view hides the later graph's locator of that name.
    EXPECT_EQ(findLocatorNode(nullptr, "hidden"), nullptr);
    // A node that is not placed does not.
    EXPECT_EQ(findLocatorNode(nullptr, "shadowed"), dynamicNode("shadowed")->asLocator());
    // With a graph given, that graph is searched before the level, so its own locator is found
    // despite the level's transform. The name here is missing from it, and the search falls back
    // to the level.
    EXPECT_EQ(findLocatorNode(dynamic, "hidden"), dynamicNode("hidden")->asLocator());
    EXPECT_EQ(findLocatorNode(dynamic, "here"), level["here"]->asLocator());
    // A dag lookup passes over the level's timer as well, whereas findNamedNode takes the first
    // node of that name whatever its type.
    EXPECT_EQ(findDagNode(nullptr, "shadowed"), dynamicNode("shadowed")->asDag());
    EXPECT_EQ(findNamedNode(nullptr, "shadowed"), level["shadowed"]);
    // Deleted by hand while the resource it is bound to still exists; this fixture does not delete
    // instances itself.
    delete dynamic;
    EXPECT_TRUE(scene.instances.empty()) << "a deleted instance leaves the list";
    scene.levelGraph = nullptr;
}

} // namespace
