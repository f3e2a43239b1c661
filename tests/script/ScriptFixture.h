// A fresh script state per test, closed again afterwards, with helpers to run script text.
#pragma once

#include "script/ScriptState.h"
#include "tests/support/CaseNames.h"
#include "tests/support/Scripts.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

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
