// A fresh script state per test, closed again afterwards, with helpers to run script text.
#pragma once

#include "script/ScriptState.h"
#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

// Runs a chunk on the state; the error text when it fails, else "".
inline std::string runScript(lua_State* L, const char* code)
{
    std::string error;
    if (luaL_dostring(L, code) != 0) {
        const char* text = lua_tostring(L, -1);
        error = text ? text : "(no text)";
    }
    lua_settop(L, 0);
    return error;
}

// The global's value as text ("nil" for anything that has none).
inline std::string scriptGlobal(lua_State* L, const char* name)
{
    lua_getfield(L, LUA_GLOBALSINDEX, name);
    const char* text = lua_tostring(L, -1);
    std::string value = text                   ? text
                        : lua_isboolean(L, -1) ? (lua_toboolean(L, -1) ? "true" : "false")
                                               : "nil";
    lua_pop(L, 1);
    return value;
}

class ScriptFixture : public testing::Test {
protected:
    void SetUp() override
    {
        createScriptState();
        L = g_luaState;
    }
    void TearDown() override { closeScriptState(); }

    // Runs a chunk on the main state; the error text when it fails, else "".
    std::string run(const char* code) { return runScript(L, code); }
    std::string global(const char* name) { return scriptGlobal(L, name); }

    lua_State* L = nullptr;
};

// Test names from a case table's "what" column.
template <typename Case> std::string caseName(const testing::TestParamInfo<Case>& info)
{
    return testNameOf(info.param.what);
}
