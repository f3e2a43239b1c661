// Node values of the scripts: a full userdata that refers weakly to one node of a graph, used
// like a table (reading a field reads the attribute of that name, assigning writes it). The value
// stays a valid script value when its graph goes, and then refers to nothing.
#pragma once

struct lua_State;
class Node;
class NodeGraph;

class NodeLuaBinding {
public:
    // Pushes a node value: a userdata with the node metatable (made first when need be) whose
    // handle is linked into the node's graph (left empty for a node without a graph).
    static void pushNode(lua_State* L, Node* node);
    // A full userdata whose metatable is the node metatable.
    static bool isNode(lua_State* L, int index);
    // The node of a node value while its graph exists; null for anything else.
    static Node* toNode(lua_State* L, int index);
    // The graph of a node value; null for anything else or once the graph is gone.
    static NodeGraph* toGraph(lua_State* L, int index);
    // Builds the node metatable ("__tostring", "__index", "__newindex", "__gc", "getGraph") and
    // keeps it through a registry reference.
    static void createMetatable(lua_State* L);
    // The "getGraph" function of node values, for the callers that look for it in a metatable.
    static int getGraph(lua_State* L);
};

// The script state's node binding: the node metatable of a new state.
void registerNodeScriptBinding(lua_State* L);
