// The game flow's script calls: "change_gameState", and the engine's calls of script globals by
// name with no argument or one number.
#include "app/GameFlow.h"
#include "app/GameFlowCalls.h"
#include "app/level/FunctionTimer.h"
#include "script/ScriptState.h"

#include <lua.hpp>

namespace {

// Calls the global with the arguments pushed by push (none when null); the stack is left as found.
template <typename Push> void callGlobal(const char* name, Push push)
{
    lua_State* L = g_luaState;
    if (!L)
        return;
    const int top = lua_gettop(L);
    scriptGetGlobal(L, name);
    if (lua_isfunction(L, -1)) {
        const int count = push(L);
        if (scriptPCall(L, count, 0) != 0)
            scriptFatalError(L, nullptr);
    }
    lua_settop(L, top);
}

// change_gameState(..., name): the last argument names the state (a number as its text). Without a
// usable name no state can be meant, so nothing is queued.
int w_change_gameState(lua_State* L)
{
    if (lua_gettop(L) == 0)
        return 0;
    const char* name = scriptValueText(L, lua_gettop(L));
    if (name && g_gameFlow)
        g_gameFlow->changeState(name, 0.0f, false);
    return 0;
}

} // namespace

void callLuaGlobal(const char* name)
{
    callGlobal(name, [](lua_State*) { return 0; });
}

void callLuaFunction(const char* name, u32 value)
{
    callGlobal(name, [value](lua_State* L) {
        lua_pushnumber(L, lua_Number(value));
        return 1;
    });
}

void registerGameFlowScripts(lua_State* L)
{
    lua_register(L, "change_gameState", w_change_gameState);
}

void runFinishedFunctionTimers()
{
    for (int calls = takeFinishedTimers(); calls > 0; --calls)
        callLuaGlobal(timerFunctionName().c_str());
}
