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
#include <vector>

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

// The level scripts engine code starts through runLevelScript, as they run: a scheduler answered
// as the application scheduler while attached, and the script manager's runScript of
// kLevelVariableScripts listing each script it is given in `ran`.
class LevelScriptsRan {
public:
    void attach(lua_State* state)
    {
        L = state;
        answerScriptSchedulers(scheduler, false);
        runScript(L, "ran = {} function game_level_scriptManager_runScript(n) ran[#ran + 1] = n end");
    }
    void detach()
    {
        scheduler.clear();
        scriptHost().applicationScheduler = nullptr;
        L = nullptr;
    }
    // Every script started so far, in order: the scheduler runs two ticks first, so that each
    // started script has had its turn.
    std::vector<std::string> ran()
    {
        for (int i = 0; i < 2; ++i)
            scheduler.run(scheduler.currentTick + 1, 1.0f);
        std::vector<std::string> names;
        lua_getfield(L, LUA_GLOBALSINDEX, "ran");
        for (int i = 1; lua_istable(L, -1); ++i) {
            lua_rawgeti(L, -1, i);
            if (!lua_isstring(L, -1)) {
                lua_pop(L, 1);
                break;
            }
            names.emplace_back(lua_tostring(L, -1));
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        return names;
    }
    // The scripts started so far run and are forgotten.
    void forget()
    {
        ran();
        runScript(L, "ran = {}");
    }

    Scheduler scheduler;
    lua_State* L = nullptr;
};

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
