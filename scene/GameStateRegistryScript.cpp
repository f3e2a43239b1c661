#include "scene/GameStateRegistryScript.h"

#include "scene/GameStateRegistry.h"
#include "script/ScriptTables.h"

#include <lua.hpp>

namespace {

// A key that is neither a string nor a number names the variable with the empty name.
GameStateVariable* variableOf(lua_State* L)
{
    const char* name = fieldKeyText(L, 2);
    return GameStateRegistry::instance().findOrAdd(name ? name : "");
}

} // namespace

void registerGamestateTable(lua_State* L)
{
    registerFieldTable(L, "gamestate", gamestateIndex, gamestateNewIndex);
}

int gamestateIndex(lua_State* L)
{
    lua_pushnumber(L, variableOf(L)->value);
    return 1;
}

int gamestateNewIndex(lua_State* L)
{
    GameStateVariable* variable = variableOf(L);
    variable->set(f32(lua_tonumber(L, 3))); // 0 for anything that is no number; every listener is told,
                                            // once, even when the value did not change
    return 0;
}
