// A script state holding the tables a test defines, for the length of the test.
#pragma once

#include "script/ScriptState.h"
#include "tests/support/Scripts.h"

#include <gtest/gtest.h>

struct ScriptTables {
    explicit ScriptTables(const char* code)
    {
        createScriptState();
        EXPECT_EQ(runScript(g_luaState, code), "");
    }
    ~ScriptTables() { closeScriptState(); }
};
