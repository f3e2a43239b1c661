// The set-up screen's script globals. The network ones answer as a program without a transport
// does; the set-up ones act only while "netmatch" is the current state (the launch whatever the
// state) and hand the work to State_NetMatch and the lobby's operations.
#include "app/states/State_NetMatch.h"

#include "script/ScriptNumbers.h"

#include <lua.hpp>

namespace {

constexpr lua_Number kSessionState = 2; // what "cState_NetMatch_GetState" always answers

// Returning 0 tells Lua that no results were pushed, so a script that assigns from one of these
// calls gets nil.
int w_nothing(lua_State*)
{
    return 0;
}

int w_cState_NetMatch_GetState(lua_State* L)
{
    lua_pushnumber(L, kSessionState);
    return 1;
}

int w_cState_NetMatch_IsSplitscreen(lua_State* L)
{
    lua_pushboolean(L, 0);
    return 1;
}

// Pushes the names first and the number after them, and answers no values at all without a current
// state or while setupActive is set. Each buffer is cut to an empty string before it is pushed, so
// the stored names are emptied too.
int w_cState_NetMatch_JoinList_GetData(lua_State* L)
{
    State_NetMatch* state = currentNetMatchState();
    if (!state || state->setupActive)
        return 0;
    for (char* name : state->joinNames) {
        name[0] = '\0';
        lua_pushstring(L, name);
    }
    lua_pushnumber(L, lua_Number(state->joinCount - state->joinOffset));
    // This must equal the number of pushes above: one for each element of joinNames, plus the
    // number.
    return State_NetMatch::kJoinNames + 1;
}

int w_cState_NetMatch_GameSetup_GetOptionValue(lua_State* L)
{
    const State_NetMatch* state = currentNetMatchState();
    if (!state)
        return 0;
    // The index is taken from the last argument, so a call with (4, 7) reads 7 and a call without
    // arguments reads index 0.
    const int last = lua_gettop(L);
    const s32 index = last > 0 ? scriptInteger(lua_tonumber(L, last)) : 0;
    lua_pushnumber(L, lua_Number(state->optionValue(index)));
    return 1;
}

int w_cState_NetMatch_GameSetup_IncDec(lua_State* L)
{
    State_NetMatch* state = currentNetMatchState();
    if (!state)
        return 0;
    const s32 action = scriptInteger(lua_tonumber(L, 1));
    const s32 player = scriptInteger(lua_tonumber(L, 2));
    // A strict type test keeps an absent row apart from row 0. The string "3" counts as absent
    // here, although lua_tonumber would convert it.
    const bool hasRow = lua_type(L, 3) == LUA_TNUMBER;
    const s32 row = hasRow ? scriptInteger(lua_tonumber(L, 3)) : 0;
    state->incDec(action, player, hasRow, row);
    return 0;
}

int w_cState_NetMatch_GameSetup_Launch(lua_State*)
{
    // No check for a current state precedes this call, unlike in the option functions above.
    netMatchLobby::launchMatch();
    return 0;
}

// The null entry ends the loop in registerNetMatchScripts and must stay last.
const luaL_Reg kNetMatchFunctions[] = {
    {"cState_NetMatch_GetState", w_cState_NetMatch_GetState},
    {"cState_NetMatch_IsSplitscreen", w_cState_NetMatch_IsSplitscreen},
    {"cState_NetMatch_Create", w_nothing},
    {"cState_NetMatch_Search", w_nothing},
    {"cState_NetMatch_Join", w_nothing},
    {"cState_NetMatch_JoinList_IncDec", w_nothing},
    {"cState_NetMatch_JoinList_GetData", w_cState_NetMatch_JoinList_GetData},
    {"cState_NetMatch_GameSetup_GetOptionValue", w_cState_NetMatch_GameSetup_GetOptionValue},
    {"cState_NetMatch_GameSetup_IncDec", w_cState_NetMatch_GameSetup_IncDec},
    {"cState_NetMatch_GameSetup_Launch", w_cState_NetMatch_GameSetup_Launch},
    {nullptr, nullptr},
};

} // namespace

void registerNetMatchScripts(lua_State* L)
{
    for (const luaL_Reg* f = kNetMatchFunctions; f->name; ++f)
        lua_register(L, f->name, f->func);
}
