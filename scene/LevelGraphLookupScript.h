// The node functions of the scripts: findNode, findShapeNode, findNodeByPath, getFirstChild,
// getNextChild and isNode, and the reading of a graph-bearing argument they share with the
// game-object functions.
#pragma once

class NodeGraph;
struct lua_State;

// The graph of a node value (the native "getGraph" of its metatable); null for any other value.
// The stack is left as it was.
NodeGraph* graphFromArg(lua_State* L, int index);

// The script functions themselves, for registrars that set them among their own globals.
int scriptFindNode(lua_State* L);
int scriptFindShapeNode(lua_State* L);
int scriptFindNodeByPath(lua_State* L);
int scriptGetFirstChild(lua_State* L);
int scriptGetNextChild(lua_State* L);
int scriptIsNode(lua_State* L);

// The six node functions as globals (findNode .. isNode).
void registerNodeLookupScripts(lua_State* L);
