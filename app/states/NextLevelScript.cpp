// The end-of-level screen's script globals. Each acts only while "next level" is the top state
// (not, for instance, while the autosave covers it) and hands the work to State_NextLevel, so the
// count itself is tested without a script state.
#include "app/states/State_NextLevel.h"

#include "script/ScriptState.h"

#include <lua.hpp>

namespace {

int w_stateNextLevel_Anim_Coins(lua_State*)
{
    if (State_NextLevel* state = topNextLevelState())
        state->startCoinCount();
    return 0;
}

int w_stateNextLevel_Anim_Coins_GetMax(lua_State* L)
{
    const State_NextLevel* state = topNextLevelState();
    lua_pushnumber(L, state ? lua_Number(state->shownCoins()) : 0);
    return 1;
}

int w_stateNextLevel_Anim_Coins_GetDone(lua_State* L)
{
    const State_NextLevel* state = topNextLevelState();
    lua_pushnumber(L, state && state->coinCountDone() ? 1 : 0);
    return 1;
}

int w_stateNextLevel_MenuDone(lua_State*)
{
    if (State_NextLevel* state = topNextLevelState())
        state->menuDone();
    return 0;
}

const luaL_Reg kNextLevelFunctions[] = {
    {"stateNextLevel_Anim_Coins", w_stateNextLevel_Anim_Coins},
    {"stateNextLevel_Anim_Coins_GetMax", w_stateNextLevel_Anim_Coins_GetMax},
    {"stateNextLevel_Anim_Coins_GetDone", w_stateNextLevel_Anim_Coins_GetDone},
    {"stateNextLevel_MenuDone", w_stateNextLevel_MenuDone},
    {nullptr, nullptr},
};

// Each step does a bounded amount of work, so a cycle ends within a bounded number of them; the
// cap only guards against a collector that never settles.
constexpr int kMaxCollectorSteps = 100000;

} // namespace

void registerNextLevelScripts(lua_State* L)
{
    for (const luaL_Reg* f = kNextLevelFunctions; f->name; ++f)
        lua_register(L, f->name, f->func);
}

void collectScriptGarbageUntilSteady()
{
    lua_State* L = g_luaState;
    if (!L)
        return;
    int before = lua_gc(L, LUA_GCCOUNT, 0);
    for (int step = 0; step < kMaxCollectorSteps; ++step) {
        lua_gc(L, LUA_GCSTEP, 0);
        const int after = lua_gc(L, LUA_GCCOUNT, 0);
        if (after == before)
            break;
        before = after;
    }
}
