// A fresh script state per test, closed again afterwards, with helpers to run script text.
#pragma once

#include "core/Scheduler.h"
#include "script/ScriptHost.h"
#include "script/ScriptState.h"
#include "tests/support/CaseNames.h"
#include "tests/support/Scripts.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

// Level script functions keeping the level variables in the table `vars` and listing the scripts
// run by name in `ran`.
constexpr const char* kLevelVariableScripts =
    "vars = {} function levelVariableLookup(n) return vars[n] end "
    "function levelVariableChange(n, v) vars[n] = v end "
    "ran = {} function game_level_scriptManager_runScript(n) ran[#ran + 1] = n end";

// The script host answers `scheduler` as its application scheduler, and as its game scheduler too
// when `game` is set, until they are set again.
inline void answerScriptSchedulers(Scheduler& scheduler, bool game)
{
    static Scheduler* answered = nullptr;
    answered = &scheduler;
    scriptHost().applicationScheduler = [] { return answered; };
    if (game)
        scriptHost().gameScheduler = [] { return answered; };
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
