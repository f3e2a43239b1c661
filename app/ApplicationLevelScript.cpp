/*
 * Runs a level's script with its optional start and end hooks, and reads the start-up defaults
 * table, all in the one global script state. Running the resource may define the hooks as globals;
 * the start hook follows at once, and the level's end calls the other. Without a script state no
 * script runs, and each function leaves the stack at the height it found.
 */
#include "app/ApplicationLevelScript.h"

#include "app/Application.h"
#include "script/LuaRef.h"
#include "script/ScriptCall.h"
#include "script/ScriptState.h"

#include <lua.hpp>

namespace {

void callLevelHook(const char* hook, const char* levelName)
{
    const ScriptArgument argument = scriptTextArgument(levelName);
    callOptionalGlobal(hook, &argument, 1);
}

} // namespace

bool runLevelScriptResource(const char* scriptName, const char* levelName)
{
    lua_State* L = g_luaState;
    if (!L)
        return false;
    const int top = lua_gettop(L);
    // A result of 2 alone counts as not found; after any other the start hook is still called.
    const bool found = runScriptResource(scriptName, L) != 2;
    if (found)
        callLevelHook("onLevelStart", levelName);
    lua_settop(L, top);
    return found;
}

void endLevelScript(const char* levelName)
{
    lua_State* L = g_luaState;
    if (!L)
        return;
    const int top = lua_gettop(L);
    callLevelHook("onLevelEnd", levelName);
    // Globals outlive the level, so a next script without hooks would otherwise run these.
    lua_pushnil(L);
    scriptSetGlobal(L, "onLevelStart");
    lua_pushnil(L);
    scriptSetGlobal(L, "onLevelEnd");
    lua_settop(L, top);
}

namespace fw {

void Application::readElementDefaults()
{
    // One reference for the process: the application keeps only its address.
    static LuaRef* reference = new LuaRef;
    reference->clear();
    elementDefaults = nullptr;
    lua_State* L = g_luaState;
    if (!L)
        return;
    const int top = lua_gettop(L);
    scriptGetGlobal(L, "elemDefaults");
    if (!lua_istable(L, -1)) {
        lua_settop(L, top);
        return;
    }
    lua_pushstring(L, "levelName");
    scriptGetTable(L);
    // A name already set wins over the table's.
    if (lua_type(L, -1) == LUA_TSTRING && !hasLevelName())
        setLevelName(lua_tostring(L, -1));
    lua_pop(L, 1);
    lua_pushstring(L, "playerName");
    scriptGetTable(L);
    if (lua_type(L, -1) == LUA_TSTRING && !hasPlayerName(0))
        setPlayerName(lua_tostring(L, -1), 0);
    lua_pop(L, 1);
    lua_pushstring(L, "minLoadTime");
    scriptGetTable(L);
    // A numeric string such as "2.5" passes too.
    minLoadTime = lua_isnumber(L, -1) ? f32(lua_tonumber(L, -1)) : 1.0f;
    // Leaves the table itself on top for the reference.
    lua_pop(L, 1);
    *reference = LuaRef::fromTop(L);
    elementDefaults = reference;
    lua_settop(L, top);
}

} // namespace fw
