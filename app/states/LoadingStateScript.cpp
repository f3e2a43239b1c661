// The loading state's script functions over the next-level names.
#include "app/states/LoadingState.h"

#include "app/save/MemcardManager.h"
#include "script/ScriptCall.h"

#include <lua.hpp>

#include <string>

namespace {

// The topmost argument as a string: a number is converted; any other value is the empty name.
const char* topText(lua_State* L)
{
    // With no argument the top is 0 and the empty name results. A number is converted in place on
    // the Lua stack, so the returned pointer belongs to Lua and is good only while that value
    // stays there; the callers hand it straight to a setter that copies it.
    const int top = lua_gettop(L);
    if (top >= 1 && (lua_type(L, top) == LUA_TSTRING || lua_type(L, top) == LUA_TNUMBER)) {
        return lua_tostring(L, top);
    }
    return "";
}

int w_setNextLevelName(lua_State* L)
{
    setNextLevelPath(topText(L));
    return 0;
}
int w_setNextLevelVersionName(lua_State* L)
{
    setNextLevelVersion(topText(L));
    return 0;
}
int w_setNextGameState(lua_State* L)
{
    setNextStateName(topText(L));
    return 0;
}
int w_getCurLevelAndVersion(lua_State* L)
{
    const Profile& profile = currentProfile();
    // The chapter goes first, so a script receives the results in the order chapter, level.
    lua_pushnumber(L, lua_Number(profile.chapNext));
    lua_pushnumber(L, lua_Number(profile.lvlNext));
    return 2;
}

// Carries the arguments and results of one lookup through the single data pointer, since the work
// function captures nothing. The strings stay the caller's and must outlive the call.
struct LevelQuery {
    double chapter;
    double level;
    std::string* file;
    std::string* version;
    // Says that the script function was called, not that a level exists: an empty answer still
    // sets it and leaves both strings empty.
    bool found;
};

// The level list's answer is read as engine work on the main state: one that raises is the
// level's own error.
bool levelAtIndex(double chapter, double level, std::string& file, std::string& version)
{
    LevelQuery query{chapter, level, &file, &version, false};
    runScriptWork(
        [](void* data) {
            LevelQuery& q = *static_cast<LevelQuery*>(data);
            const ScriptArgument args[2] = {scriptNumberArgument(q.chapter), scriptNumberArgument(q.level)};
            ScriptResult result;
            if (!callOptionalGlobal("levelList_getData_FromIndex", args, 2, &result))
                return;
            *q.file = result.table.empty() ? "" : result.table.getString("levelFile", "");
            *q.version = result.table.empty() ? "" : result.table.getString("levelVersion", "");
            q.found = true;
        },
        &query);
    return query.found;
}

int w_setContinueLevelAndVersion(lua_State*)
{
    const Profile& profile = currentProfile();
    std::string file;
    std::string version;
    // Without an answer from the level list, the next-level names keep their old values.
    if (!levelAtIndex(profile.chapNext, profile.lvlNext, file, version)) {
        return 0;
    }
    if (file.empty()) {
        // A position with no level file falls back to chapter 1, level 1. This second lookup
        // replaces the version too, so file and version come from the same entry.
        levelAtIndex(1, 1, file, version);
    }
    setNextLevelPath(file.c_str());
    setNextLevelVersion(version.c_str());
    return 0;
}

const luaL_Reg kLoadingFunctions[] = {
    {"setNextLevelName", w_setNextLevelName},
    {"setNextLevelVersionName", w_setNextLevelVersionName},
    {"setNextGameState", w_setNextGameState},
    {"getCurLevelAndVersion", w_getCurLevelAndVersion},
    {"setContinueLevelAndVersion", w_setContinueLevelAndVersion},
    {nullptr, nullptr},
};

} // namespace

void registerLoadingScripts(lua_State* L)
{
    // The null row ends the loop, so a new function has to be added above it.
    for (const luaL_Reg* f = kLoadingFunctions; f->name; ++f) {
        lua_register(L, f->name, f->func);
    }
}
