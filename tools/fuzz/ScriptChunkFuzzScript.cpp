#include "tools/fuzz/ResourceTypeTargets.h"

#include "script/ScriptState.h"

#include <lua.hpp>

// One bare state for the whole run: loading compiles only, so no game function is needed, and the
// stack is emptied after each chunk so that it never grows.
void loadScriptChunkForFuzz(const char* name)
{
    static lua_State* L = luaL_newstate();
    (void)loadScriptResource(L, name);
    lua_settop(L, 0);
}
