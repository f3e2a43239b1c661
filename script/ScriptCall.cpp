/*
 * Runs script globals, referenced functions, engine work and short texts on g_luaState. Each entry
 * point notes the stack top before it pushes anything and restores it before returning, so the
 * caller's stack keeps its height whatever the call left. Calls and engine work go through
 * scriptCallOrDie, while a text goes through scriptPCall and comes back as false on an error.
 */
#include "script/ScriptCall.h"

#include "script/ScriptState.h"

#include <lua.hpp>

#include <cstring>

namespace {

// Calls the function on top of the stack (above top) with the arguments; a failure is fatal.
void callOnTop(lua_State* L, const ScriptArgument* args, int count, ScriptResult* result)
{
    for (int i = 0; i < count; ++i) {
        if (args[i].text)
            lua_pushstring(L, args[i].text);
        else
            lua_pushnumber(L, args[i].number);
    }
    scriptCallOrDie(L, count, result ? 1 : 0);
    if (result) {
        result->isNumber = lua_isnumber(L, -1) != 0;
        result->isTrue = lua_toboolean(L, -1) != 0;
        result->number = result->isNumber ? lua_tonumber(L, -1) : 0.0;
        if (lua_istable(L, -1))
            result->table = LuaRef::fromTop(L);
        else
            result->table.clear();
    }
}

} // namespace

bool callOptionalGlobal(const char* name, const ScriptArgument* args, int count, ScriptResult* result)
{
    lua_State* L = g_luaState;
    if (!L || !name)
        return false;
    const int top = lua_gettop(L);
    scriptGetGlobal(L, name);
    if (!lua_isfunction(L, -1)) {
        lua_settop(L, top);
        return false;
    }
    callOnTop(L, args, count, result);
    lua_settop(L, top);
    return true;
}

bool callScriptFunction(const LuaRef& function, const ScriptArgument* args, int count)
{
    lua_State* L = g_luaState;
    if (!L || function.empty())
        return false;
    const int top = lua_gettop(L);
    function.push(L);
    if (!lua_isfunction(L, -1)) {
        lua_settop(L, top);
        return false;
    }
    callOnTop(L, args, count, nullptr);
    lua_settop(L, top);
    return true;
}

namespace {

struct WorkCall {
    ScriptWork body;
    void* data;
};

int workBody(lua_State* L)
{
    const WorkCall* call = static_cast<const WorkCall*>(lua_touserdata(L, 1));
    // The pointer has been read, so the frame can be emptied and body starts on a clean stack.
    lua_settop(L, 0);
    call->body(call->data);
    return 0;
}

} // namespace

bool runScriptWork(ScriptWork body, void* data)
{
    lua_State* L = g_luaState;
    if (!L || !body)
        return false;
    const int top = lua_gettop(L);
    // Lives in this frame until the protected call has returned, so its address can travel as
    // light userdata.
    WorkCall call{body, data};
    lua_pushcfunction(L, workBody);
    lua_pushlightuserdata(L, &call);
    scriptCallOrDie(L, 1, 0);
    lua_settop(L, top);
    return true;
}

bool runScriptText(const char* text)
{
    lua_State* L = g_luaState;
    if (!L || !text)
        return false;
    const int top = lua_gettop(L);
    // The text serves as its own chunk name. When compiling fails, && skips the run, and the
    // message on top is then the compiler's.
    bool ran = luaL_loadbuffer(L, text, std::strlen(text), text) == 0 && scriptPCall(L, 0, 0) == 0;
    if (!ran)
        scriptWarning("%s", scriptValueText(L, -1) ? scriptValueText(L, -1) : "");
    lua_settop(L, top);
    return ran;
}
