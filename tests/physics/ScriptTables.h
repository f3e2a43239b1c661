// A script state holding the tables a test defines, for the length of the test.
#pragma once

#include "script/ScriptState.h"

#include <gtest/gtest.h>
#include <lua.hpp>

struct ScriptTables {
    explicit ScriptTables(const char* code)
    {
        createScriptState();
        const int status = luaL_dostring(g_luaState, code);
        EXPECT_EQ(status, 0) << (status ? lua_tostring(g_luaState, -1) : "");
        lua_settop(g_luaState, 0);
    }
    ~ScriptTables() { closeScriptState(); }
};
