/*
 * Runs command and function bodies as C functions under scriptProtectedCall, so that an error in
 * them comes back as a status instead of jumping over frames that hold references. The body and
 * its context travel in a small struct in the caller's frame, passed as light userdata. Once the
 * call has returned and the references are released, the run functions raise the message again
 * with lua_error.
 */
#include "script/ScriptCommand.h"

#include "script/LuaRef.h"
#include "script/ScriptState.h"

#include <lua.hpp>

#include <cctype>
#include <climits>
#include <cstring>

namespace {

// The entry points fill one of body and bodyWith and leave the other null; a null body selects
// bodyWith, the one that takes the context.
struct CommandCall {
    ScriptCommandBody body;
    ScriptCommandBodyWith bodyWith;
    const void* context;
    const LuaRef* params;
};

int protectedCommandBody(lua_State* L)
{
    const CommandCall* call = static_cast<const CommandCall*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    return call->body ? call->body(L, *call->params) : call->bodyWith(L, *call->params, call->context);
}

// The parameters are released before this returns, on both ways out.
int callCommand(lua_State* L, ScriptCommandBody body, ScriptCommandBodyWith bodyWith, const void* context,
                int* results)
{
    const LuaRef params = LuaRef::fromTop(L);
    const CommandCall call{body, bodyWith, context, &params};
    // Taken after fromTop has popped the parameters, so that the difference below counts just what
    // the call left: a body that returns 2 gives 2.
    const int base = lua_gettop(L);
    lua_pushcfunction(L, protectedCommandBody);
    lua_pushlightuserdata(L, const_cast<CommandCall*>(&call));
    const int status = scriptProtectedCall(L, 1, LUA_MULTRET, false);
    *results = lua_gettop(L) - base;
    return status;
}

int runCommandCall(lua_State* L, ScriptCommandBody body, ScriptCommandBodyWith bodyWith, const void* context)
{
    int results = 0;
    // No object with a destructor is alive here: the error unwinds into the calling script.
    if (callCommand(L, body, bodyWith, context, &results) != 0)
        return lua_error(L);
    return results;
}

struct FunctionCall {
    ScriptFunctionBody body;
    void* context;
};

int protectedFunctionBody(lua_State* L)
{
    const FunctionCall* call = static_cast<const FunctionCall*>(lua_touserdata(L, 1));
    // Takes out the pointer alone, so the script's own arguments move back to index 1 and up,
    // where body expects them.
    lua_remove(L, 1);
    return call->body(L, call->context);
}

} // namespace

int callScriptFunctionBody(lua_State* L, ScriptFunctionBody body, void* context)
{
    FunctionCall call{body, context};
    const int arguments = lua_gettop(L);
    // The function and its pointer go beneath the arguments already there: a, b becomes function,
    // pointer, a, b, called with 2 + 1 arguments.
    lua_pushcfunction(L, protectedFunctionBody);
    lua_insert(L, 1);
    lua_pushlightuserdata(L, &call);
    lua_insert(L, 2);
    return scriptProtectedCall(L, arguments + 1, LUA_MULTRET, false);
}

int runScriptFunction(lua_State* L, ScriptFunctionBody body, void* context)
{
    if (callScriptFunctionBody(L, body, context) != 0)
        return lua_error(L);
    // The call consumed the whole former stack, so what is left are the results alone.
    return lua_gettop(L);
}

int callScriptCommand(lua_State* L, ScriptCommandBodyWith body, const void* context, int* results)
{
    return callCommand(L, nullptr, body, context, results);
}

int raiseScriptError(lua_State* L)
{
    return lua_error(L);
}

int runScriptCommand(lua_State* L, ScriptCommandBody body)
{
    return runCommandCall(L, body, nullptr, nullptr);
}

int runScriptCommand(lua_State* L, ScriptCommandBodyWith body, const void* context)
{
    return runCommandCall(L, nullptr, body, context);
}

s32 markerIdFromQualifiedName(const char* name)
{
    const char* stop = name ? std::strrchr(name, '.') : nullptr;
    if (!stop || !std::isdigit(static_cast<unsigned char>(stop[1])))
        return -1;
    long long id = 0;
    // Stopping once id passes INT_MAX keeps a long run of digits from overflowing the long long.
    // Reading also ends at the first other character: "door.12x" gives 12, and "a.3.7" gives 7.
    for (const char* p = stop + 1; std::isdigit(static_cast<unsigned char>(*p)) && id <= INT_MAX; ++p)
        id = id * 10 + (*p - '0');
    return id > INT_MAX ? -1 : s32(id);
}
