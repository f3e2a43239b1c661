#include "scene/NodeScript.h"

#include "core/IntrusiveList.h"
#include "core/String.h"
#include "scene/NodeGraph.h"
#include "scene/NodeType.h"
#include "script/ScriptState.h"

#include <lua.hpp>

#include <new>

namespace {

// The payload of a node value: the weak handle into the graph's handle list and the node's index.
struct NodeValue {
    WeakObjectRef<NodeGraph> graph;
    u32 index = 0; // 16 bits used
};

int metatableRef = LUA_NOREF;

int w_gc(lua_State* L);

// The reference may be left over from a state that was closed: it holds the node metatable only
// when the table it names carries this binding's "__gc".
bool metatableLive(lua_State* L)
{
    if (metatableRef == LUA_NOREF)
        return false;
    lua_rawgeti(L, LUA_REGISTRYINDEX, metatableRef);
    bool live = lua_istable(L, -1);
    if (live) {
        lua_getfield(L, -1, "__gc");
        live = lua_tocfunction(L, -1) == w_gc;
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return live;
}

NodeValue* nodeValueAt(lua_State* L, int index)
{
    return NodeLuaBinding::isNode(L, index) ? static_cast<NodeValue*>(lua_touserdata(L, index)) : nullptr;
}

// The attribute index of a name: the node's extra attributes first, then its type's table.
int attributeIndex(const Node& node, const char* name)
{
    int index = node.findAttribute(name);
    if (index < 0 && node.descriptor)
        if (const NodeAttributeDef* def = node.descriptor->findAttributeByName(name))
            index = def->index;
    return index < int(node.attributeCount()) ? index : -1;
}

constexpr const char* kGetMissing =
    "The attribute %s was not found (so we couldn't get the value) on node %s, check your lua script";
constexpr const char* kSetMissing =
    "The attribute %s was not found (so we couldn't set the value) on node %s, check your lua script";

// The diagnostic is composed in 127 characters and goes where script warnings go.
void reportMissing(const char* format, const char* attribute, const Node& node)
{
    char text[128];
    formatBounded(text, sizeof text, format, attribute, node.getName());
    scriptWarning("%s", text);
}

int w_index(lua_State* L)
{
    const char* key = lua_tostring(L, 2);
    Node* node = NodeLuaBinding::toNode(L, 1);
    if (!key || !node)
        return 0;
    const int index = attributeIndex(*node, key);
    if (index >= 0) {
        lua_pushnumber(L, node->values[index]);
        return 1;
    }
    if (const char* text = node->findStringAttribute(key)) {
        lua_pushstring(L, text);
        return 1;
    }
    reportMissing(kGetMissing, key, *node);
    return 0;
}

int w_newindex(lua_State* L)
{
    const f32 value = f32(lua_tonumber(L, 3)); // 0 for anything that does not read as a number
    const char* key = lua_tostring(L, 2);
    Node* node = NodeLuaBinding::toNode(L, 1);
    if (!key || !node)
        return 0;
    const int index = attributeIndex(*node, key);
    if (index < 0) {
        reportMissing(kSetMissing, key, *node);
        return 0;
    }
    node->setFloatAttribute(u32(index), value);
    return 0;
}

int w_tostring(lua_State* L)
{
    Node* node = NodeLuaBinding::toNode(L, 1);
    lua_pushstring(L, node ? node->getName() : "<deleted node>");
    return 1;
}

int w_gc(lua_State* L)
{
    if (NodeValue* value = nodeValueAt(L, 1))
        value->graph.~WeakObjectRef();
    return 0;
}

const luaL_Reg kNodeMetatable[] = {
    {"__tostring", w_tostring},
    {"__index", w_index},
    {"__newindex", w_newindex},
    {"__gc", w_gc},
    {"getGraph", NodeLuaBinding::getGraph},
    {nullptr, nullptr},
};

} // namespace

void NodeLuaBinding::createMetatable(lua_State* L)
{
    lua_newtable(L);
    for (const luaL_Reg* entry = kNodeMetatable; entry->name; ++entry) {
        lua_pushstring(L, entry->name);
        lua_pushcfunction(L, entry->func);
        lua_settable(L, -3);
    }
    metatableRef = luaL_ref(L, LUA_REGISTRYINDEX);
}

void NodeLuaBinding::pushNode(lua_State* L, Node* node)
{
    if (!metatableLive(L))
        createMetatable(L);
    auto* value = new (lua_newuserdata(L, sizeof(NodeValue))) NodeValue();
    value->index = node ? u32(node->index) & 0xFFFF : 0;
    value->graph.set(node ? node->graph : nullptr);
    lua_rawgeti(L, LUA_REGISTRYINDEX, metatableRef);
    lua_setmetatable(L, -2);
}

bool NodeLuaBinding::isNode(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TUSERDATA || metatableRef == LUA_NOREF || !lua_getmetatable(L, index))
        return false;
    lua_rawgeti(L, LUA_REGISTRYINDEX, metatableRef);
    const bool same = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return same;
}

NodeGraph* NodeLuaBinding::toGraph(lua_State* L, int index)
{
    NodeValue* value = nodeValueAt(L, index);
    return value ? value->graph.target() : nullptr;
}

Node* NodeLuaBinding::toNode(lua_State* L, int index)
{
    NodeValue* value = nodeValueAt(L, index);
    NodeGraph* graph = value ? value->graph.target() : nullptr;
    return graph ? graph->node(value->index) : nullptr;
}

// Only node values answer: any other userdata's payload is no node value.
int NodeLuaBinding::getGraph(lua_State* L)
{
    if (!isNode(L, 1))
        return 0;
    lua_pushlightuserdata(L, toGraph(L, 1)); // null once the graph is gone
    return 1;
}

void registerNodeScriptBinding(lua_State* L)
{
    NodeLuaBinding::createMetatable(L);
}
