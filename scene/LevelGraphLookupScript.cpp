/*
 * Gives scripts node lookups by name and by path, steps between child nodes and a test for node
 * values. The lookups share one course: scanArguments gathers a name and perhaps a graph, the
 * level graph lookup searches, and the node or nil is pushed. A missing name raises a Lua error,
 * while a failed search warns and returns nil, so a script can test the result.
 */
#include "scene/LevelGraphLookupScript.h"

#include "core/String.h"
#include "scene/LevelGraphLookup.h"
#include "scene/NodeScript.h"
#include "script/ScriptState.h"

#include <lua.hpp>

namespace {

struct NodeQuery {
    FixedString<260> name; // empty: none given
    bool hasName = false;
    NodeGraph* graph = nullptr;
};

// The first string or number argument is the name; a later argument may bring a graph.
NodeQuery scanArguments(lua_State* L)
{
    NodeQuery query;
    const int top = lua_gettop(L);
    for (int i = 1; i <= top; ++i) {
        // Until a name is found, an argument that is no text is tried as a graph, so (node,
        // "door") and ("door", node) give the same query. Once both are set, further arguments
        // change nothing.
        if (!query.hasName) {
            if (const char* text = scriptValueText(L, i)) {
                // The text is copied into the query, cut to 259 characters.
                query.name.assign(text);
                query.hasName = true;
                continue;
            }
        }
        if (!query.graph)
            query.graph = graphFromArg(L, i);
    }
    return query;
}

void pushNodeOrNil(lua_State* L, Node* node)
{
    if (node)
        NodeLuaBinding::pushNode(L, node);
    else
        lua_pushnil(L);
}

// The function name passed in is used in the messages alone; wantDag chooses between the search
// for placed nodes and the one for nodes of any kind.
int findNodeForScript(lua_State* L, const char* function, bool wantDag)
{
    const NodeQuery query = scanArguments(L);
    if (!query.hasName)
        return luaL_error(L, "%s: No node name supplied!", function);
    const char* name = query.name.c_str();
    // The graph may be null, in which case the search covers just the level's own graphs.
    Node* node = wantDag ? findDagNode(query.graph, name) : findNamedNode(query.graph, name);
    if (!node)
        scriptWarning("Warning: %s(%s) couldn't find your node\n", function, name);
    pushNodeOrNil(L, node);
    return 1;
}

} // namespace

int scriptFindNode(lua_State* L)
{
    return findNodeForScript(L, "find_node", false);
}

int scriptFindShapeNode(lua_State* L)
{
    return findNodeForScript(L, "find_shapenode", true);
}

int scriptFindNodeByPath(lua_State* L)
{
    const NodeQuery query = scanArguments(L);
    if (!query.hasName)
        return luaL_error(L, "findNodeByPath: First arg must be the node name!\n");
    // A given graph is the one starting point here: when the path fails in it, the level graph is
    // not tried. Without one the path starts in the level graph.
    Node* node = resolveNodePath(query.name.c_str(), query.graph);
    if (!node)
        scriptWarning("findNodeByPath: Couldn't find node (%s)!\n", query.name.c_str());
    pushNodeOrNil(L, node);
    return 1;
}

namespace {

// getFirstChild and getNextChild: exactly one node argument with the view, else the warning; the
// node the view leads to, or nil.
int pushRelative(lua_State* L, DagNode* (*relative)(Node& node, bool& hasView), const char* warning)
{
    // With no argument or more than one, node stays null and hasView false, which leads to the
    // warning and nil.
    Node* node = lua_gettop(L) == 1 ? NodeLuaBinding::toNode(L, 1) : nullptr;
    bool hasView = false;
    DagNode* found = node ? relative(*node, hasView) : nullptr;
    // The warning depends on the view and not on the result, so a group without children, or the
    // last child of a group, gives nil silently. A script can loop until nil without filling the
    // log.
    if (!hasView)
        scriptWarning("%s", warning);
    pushNodeOrNil(L, found);
    return 1;
}

DagNode* firstChildOf(Node& node, bool& hasView)
{
    TransformGroup* group = node.asGroup();
    hasView = group != nullptr;
    return group ? group->firstChild : nullptr;
}

DagNode* nextSiblingOf(Node& node, bool& hasView)
{
    DagNode* child = node.asChild();
    hasView = child != nullptr;
    return child ? child->nextSibling : nullptr;
}

} // namespace

int scriptGetFirstChild(lua_State* L)
{
    return pushRelative(L, firstChildOf,
                        "luaGetFirstChild: First argument should be a group/transform node\n");
}

int scriptGetNextChild(lua_State* L)
{
    return pushRelative(L, nextSiblingOf, "luaGetNodeChild: First argument should be a child node\n");
}

int scriptIsNode(lua_State* L)
{
    lua_pushboolean(L, NodeLuaBinding::isNode(L, 1));
    return 1;
}

namespace {

// The row of nulls ends the registration loop and must stay last.
const luaL_Reg kNodeLookupFunctions[] = {
    {"findNode", scriptFindNode},
    {"findShapeNode", scriptFindShapeNode},
    {"findNodeByPath", scriptFindNodeByPath},
    {"getFirstChild", scriptGetFirstChild},
    {"getNextChild", scriptGetNextChild},
    {"isNode", scriptIsNode},
    {nullptr, nullptr},
};

} // namespace

// Only the node binding's own getter is trusted to answer a graph: the pointer a foreign native
// "getGraph" returned would be taken for a graph unchecked.
NodeGraph* graphFromArg(lua_State* L, int index)
{
    const int top = lua_gettop(L);
    // A negative index counts from the top, which moves with the pushes below, so it is made
    // absolute first: with three values on the stack, -1 becomes 3.
    if (index < 0)
        index = top + 1 + index;
    NodeGraph* graph = nullptr;
    // Nothing is pushed when the value has no metatable; the final lua_settop copes with either
    // case.
    if (lua_getmetatable(L, index) && lua_istable(L, -1)) {
        lua_getfield(L, -1, "getGraph");
        if (lua_tocfunction(L, -1) == NodeLuaBinding::getGraph) {
            // The getter takes the value itself as its one argument, and the call replaces both
            // function and argument with one result.
            lua_pushvalue(L, index);
            lua_call(L, 1, 1);
            // Any other result, such as nil, leaves the graph null.
            if (lua_type(L, -1) == LUA_TLIGHTUSERDATA)
                graph = static_cast<NodeGraph*>(lua_touserdata(L, -1));
        }
    }
    // Drops whatever the path taken has pushed: nothing, the metatable alone, or the metatable
    // with the field or the result. scanArguments relies on this, as it goes on reading arguments
    // by index.
    lua_settop(L, top);
    return graph;
}

void registerNodeLookupScripts(lua_State* L)
{
    for (const luaL_Reg* f = kNodeLookupFunctions; f->name; ++f)
        lua_register(L, f->name, f->func);
}
