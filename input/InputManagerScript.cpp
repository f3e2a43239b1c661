// The key-mapping script globals, and the calls back into scripts that report a key capture. Each
// global reads its arguments and hands them to InputManager, so the capture itself is tested
// without a script state.
#include "input/InputManager.h"
#include "script/LuaRef.h"
#include "script/ScriptState.h"

#include <lua.hpp>

namespace {

// waitForKeyPress(action, primary, onKeyCaptured, onKeyUnbound); a missing or unknown action
// starts no capture. A callback that is neither a function nor nil is refused before anything is
// kept, as a script error naming it: it would end the game when the capture fires.
int w_waitForKeyPress(lua_State* L)
{
    const char* const callbacks[2] = {"onKeyCaptured", "onKeyUnbound"};
    for (int i = 0; i < 2; ++i)
        if (!lua_isnoneornil(L, 3 + i) && !lua_isfunction(L, 3 + i))
            return luaL_error(L, "waitForKeyPress: '%s' takes a function or nil, not a %s", callbacks[i],
                              luaL_typename(L, 3 + i));
    const char* action = lua_tostring(L, 1);
    const bool primary = lua_toboolean(L, 2) != 0;
    lua_pushvalue(L, 3);
    LuaRef onKeyCaptured = LuaRef::fromTop(L);
    lua_pushvalue(L, 4);
    LuaRef onKeyUnbound = LuaRef::fromTop(L);
    InputManager::instance()->waitForKeyPress(action, primary, onKeyCaptured, onKeyUnbound);
    return 0;
}

int w_setKeyRemapping(lua_State* L)
{
    InputManager::instance()->setGameKeysActive(lua_toboolean(L, 1) != 0);
    return 0;
}

int w_resetKeyMapping(lua_State*)
{
    InputManager::instance()->resetKeyMapping();
    return 0;
}

const luaL_Reg kKeyMappingFunctions[] = {
    {"waitForKeyPress", w_waitForKeyPress},
    {"setKeyRemapping", w_setKeyRemapping},
    {"resetKeyMapping", w_resetKeyMapping},
    {nullptr, nullptr},
};

} // namespace

void registerKeyMappingScripts(lua_State* L)
{
    for (const luaL_Reg* f = kKeyMappingFunctions; f->name; ++f)
        lua_register(L, f->name, f->func);
}

void InputManager::reportKeyName(const LuaRef& callback, const char* name)
{
    lua_State* L = g_luaState;
    if (!L || callback.ref == kLuaNoRef || callback.ref == kLuaNilRef)
        return;
    // The text first: the lookup works on the same stack.
    const char* text = keyDisplayText(name);
    callback.push(L);
    lua_pushstring(L, text);
    scriptCallOrDie(L, 1, 1);
    lua_pop(L, 1);
}
