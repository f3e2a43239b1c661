/*
 * Runs Lua text on a given state and hands results back as C++ strings or numbers. scriptValue and
 * scriptNumber share pushValue, which leaves either the value or an error message on top of the
 * stack. Texts are copied before the stack is cut back, since Lua may free a string that nothing
 * refers to any more.
 */
#include "tests/support/Scripts.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstdio>

namespace {

// Pushes the value of the expression; false with the error text on top when it fails.
bool pushValue(lua_State* L, const char* expression)
{
    // "a + 1" becomes the chunk "return a + 1". Code that does not compile is not called, and an
    // expression without a result yields nil, because one result is asked for.
    const std::string code = std::string("return ") + expression;
    return luaL_loadstring(L, code.c_str()) == 0 && lua_pcall(L, 0, 1, 0) == 0;
}

} // namespace

std::string runScript(lua_State* L, const char* code)
{
    std::string error;
    if (luaL_dostring(L, code) != 0) {
        const char* text = lua_tostring(L, -1);
        // An error value need not be text: error({}) raises a table, for which lua_tostring gives
        // null.
        error = text ? text : "(no text)";
    }
    lua_settop(L, 0);
    return error;
}

std::string scriptGlobal(lua_State* L, const char* name)
{
    lua_getfield(L, LUA_GLOBALSINDEX, name);
    const char* text = lua_tostring(L, -1);
    std::string value = text                   ? text
                        : lua_isboolean(L, -1) ? (lua_toboolean(L, -1) ? "true" : "false")
                                               : "nil";
    lua_pop(L, 1);
    return value;
}

std::string scriptValue(lua_State* L, const char* expression)
{
    const int base = lua_gettop(L);
    std::string value = "nil";
    if (!pushValue(L, expression)) {
        const char* text = lua_tostring(L, -1);
        value = std::string("error: ") + (text ? text : "(no text)");
    } else if (lua_isboolean(L, -1)) {
        value = lua_toboolean(L, -1) ? "true" : "false";
    } else if (lua_type(L, -1) == LUA_TNUMBER) {
        // Only real numbers come here; lua_isnumber would also accept the string "010" and lose
        // its zero. A 0.1 rounded to single precision prints as 0.10000000149011612.
        char text[64];
        std::snprintf(text, sizeof(text), "%.17g", lua_tonumber(L, -1));
        value = text;
    } else if (lua_isstring(L, -1)) {
        value = lua_tostring(L, -1);
    }
    lua_settop(L, base);
    return value;
}

double scriptNumber(lua_State* L, const char* expression)
{
    const int base = lua_gettop(L);
    double value = 0.0;
    if (pushValue(L, expression)) {
        // A numeric string is converted as well: "10" gives 10.
        value = lua_tonumber(L, -1);
    } else {
        const char* text = lua_tostring(L, -1);
        ADD_FAILURE() << expression << ": " << (text ? text : "(no text)");
    }
    lua_settop(L, base);
    return value;
}
