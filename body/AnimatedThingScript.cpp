// The start of an animated thing's animation script: a script task with the owner's id.
#include "body/AnimatedThing.h"
#include "script/ScriptState.h"
#include "script/ScriptTask.h"

#include <lua.hpp>

bool startAnimScript(const LuaRef& script, Scheduler* scheduler, int group, s32 objectId)
{
    if (!g_luaState)
        return false;
    const int top = lua_gettop(g_luaState);
    // The owner's id is the single argument counted by the 1 below; the stack is then cut back to
    // its entry height whether or not the task started.
    lua_pushnumber(g_luaState, objectId);
    const bool started = spawnScriptTask(scheduler, group, script, 1, g_luaState);
    lua_settop(g_luaState, top);
    return started;
}

LuaRef findAnimScript(const char* character, const char* animation)
{
    lua_State* L = g_luaState;
    if (!L)
        return LuaRef();
    const int top = lua_gettop(L);
    scriptGetGlobal(L, "anim_sound_effects");
    const char* const path[] = {character, animation, "script"};
    for (const char* key : path) {
        // The value on top must be a table before it is indexed, so an unknown character or
        // animation ends the search here with an empty reference.
        if (!lua_istable(L, -1)) {
            lua_settop(L, top);
            return LuaRef();
        }
        lua_pushstring(L, key ? key : "");
        scriptGetTable(L);
    }
    if (!lua_isfunction(L, -1)) {
        lua_settop(L, top);
        return LuaRef();
    }
    LuaRef script = LuaRef::fromTop(L);
    lua_settop(L, top);
    return script;
}
