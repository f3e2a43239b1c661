#include "script/ScriptCommand.h"

#include "script/LuaRef.h"

#include <lua.hpp>

#include <cctype>
#include <climits>
#include <cstring>

namespace {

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

int runCommandCall(lua_State* L, ScriptCommandBody body, ScriptCommandBodyWith bodyWith, const void* context)
{
    int status;
    int results;
    {
        const LuaRef params = LuaRef::fromTop(L);
        const CommandCall call{body, bodyWith, context, &params};
        lua_State* previous = LuaRef::setReadingStack(L);
        const int base = lua_gettop(L);
        lua_pushcfunction(L, protectedCommandBody);
        lua_pushlightuserdata(L, const_cast<CommandCall*>(&call));
        status = lua_pcall(L, 1, LUA_MULTRET, 0);
        results = lua_gettop(L) - base;
        LuaRef::setReadingStack(previous);
    }
    // No object with a destructor is alive here: the error unwinds into the calling script.
    if (status != 0)
        return lua_error(L);
    return results;
}

} // namespace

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
    for (const char* p = stop + 1; std::isdigit(static_cast<unsigned char>(*p)) && id <= INT_MAX; ++p)
        id = id * 10 + (*p - '0');
    return id > INT_MAX ? -1 : s32(id);
}
