/*
 * Publishes a script global whose field reads and writes land in C functions, and uses it to
 * expose the debug options by path. The userdata holds no data; both handlers look the option up
 * in DebugOptionRegistry on every access, so nothing is cached between calls.
 */
#include "script/ScriptTables.h"

#include "core/DebugOption.h"
#include "script/ScriptNumbers.h"
#include "script/ScriptState.h"

#include <lua.hpp>

void registerFieldTable(lua_State* L, const char* globalName, ScriptFieldFunction index,
                        ScriptFieldFunction newIndex)
{
    lua_settop(L, 0);
    lua_newuserdata(L, 0);
    lua_newtable(L);
    lua_pushcfunction(L, index);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, newIndex);
    lua_setfield(L, -2, "__newindex");
    lua_setmetatable(L, -2);
    lua_setfield(L, LUA_GLOBALSINDEX, globalName);
}

const char* fieldKeyText(lua_State* L, int index)
{
    return scriptValueText(L, index);
}

void registerOptionsTable(lua_State* L)
{
    registerFieldTable(L, "options", optionsIndex, optionsNewIndex);
}

int optionsIndex(lua_State* L)
{
    const char* path = fieldKeyText(L, 2);
    DebugOption* option = path ? DebugOptionRegistry::instance().find(path) : nullptr;
    if (!option)
        return 0;
    lua_pushnumber(L, option->value);
    return 1;
}

int optionsNewIndex(lua_State* L)
{
    const char* path = fieldKeyText(L, 2);
    DebugOption* option = path ? DebugOptionRegistry::instance().find(path) : nullptr;
    // lua_tonumber answers 0 for a value that is no number, so assigning nil stores 0.
    if (option)
        option->setValue(scriptInteger(lua_tonumber(L, 3)));
    return 0;
}
