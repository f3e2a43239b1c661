// The game application's script interface: what startLua registers, in its order, and the
// application's own script globals.
#include "app/GameApplication.h"

#include "ai/stats/AIStats.h"
#include "app/Credits.h"
#include "app/GameFlowCalls.h"
#include "app/MiscScripts.h"
#include "app/level/LevelLaunch.h"
#include "app/level/LevelStats.h"
#include "app/save/MemcardManager.h"
#include "app/states/LoadingState.h"
#include "app/states/MenuState.h"
#include "app/states/State_NetMatch.h"
#include "app/states/State_NextLevel.h"
#include "camera/CameraScript.h"
#include "combat/CombatKind.h"
#include "gameobject/Props.h"
#include "platform/window/Window.h"
#include "render/Device.h"
#include "script/LevelScriptManager.h"
#include "script/ScriptCall.h"
#include "script/ScriptState.h"
#include "script/ScriptTask.h"
#include "script/commands/ScriptCommands.h"
#include "script/commands/ScriptUtilityFunctions.h"
#include "world/WorldObjectTypes.h"

#include <lua.hpp>

namespace {

int w_cVolumes_Update(lua_State*)
{
    // Volumes are worked out afresh from the current profile, so a script calls this after
    // changing a setting. Without an application the call does nothing.
    if (GameApplication* app = gameApplication())
        app->applyVolumes(false);
    return 0;
}

int w_cGetBuildDateTime(lua_State* L)
{
    lua_pushstring(L, "");
    return 1;
}

int w_nothing(lua_State*)
{
    // Returning no results gives the caller nil. The names bound to this function exist so that
    // scripts calling them do not fail on a missing global.
    return 0;
}

int w_exitGame(lua_State*)
{
    // Posting only queues the message, so the calling script runs on to its end and the close is
    // handled later by the window's message loop. Without a window nothing happens.
    if (gfx::g_windowHandle)
        win::postMessage(gfx::g_windowHandle, win::WM_CLOSE, 0, 0);
    return 0;
}

int w_false(lua_State* L)
{
    lua_pushboolean(L, 0);
    return 1;
}

int w_isBrolkDemo(lua_State* L)
{
    const GameApplication* app = gameApplication();
    // Without an application the answer is false, unlike w_shouldUseLocalLuaAssets, which then
    // answers true.
    lua_pushboolean(L, app && app->demoMode);
    return 1;
}

int w_shouldUseLocalLuaAssets(lua_State* L)
{
    const GameApplication* app = gameApplication();
    lua_pushboolean(L, !app || app->useLocalLuaAssets);
    return 1;
}

int w_cRegionVersion(lua_State* L)
{
    lua_pushnumber(L, 1);
    return 1;
}

int w_enableControllerCheck(lua_State* L)
{
    (void)lua_toboolean(L, 1);
    return 0;
}

// The pair of nulls must stay last, because registerAll stops at the first null name. New
// functions go above it.
const luaL_Reg kApplicationFunctions[] = {
    {"cVolumes_Update", w_cVolumes_Update},
    {"cGetBuildDateTime", w_cGetBuildDateTime},
    {"queueAnimSound", w_queueAnimSound},
    {"soundPlay_Menu", w_soundPlay_Menu},
    {"shell_Goto_Minigames", w_nothing},
    {"exitGame", w_exitGame},
    {"secondsSinceLastTick", w_secondsSinceLastTick},
    {"isWidescreen", w_false},
    {"playWiimoteSound", w_nothing},
    {"returnToWiiMenu", w_nothing},
    {"continueWithoutSaving", w_nothing},
    {"isBrolkDemo", w_isBrolkDemo},
    {"deleteSaveFile", w_nothing},
    {"shouldUseLocalLuaAssets", w_shouldUseLocalLuaAssets},
    {"cRegionVersion", w_cRegionVersion},
    {"enableControllerCheck", w_enableControllerCheck},
    {nullptr, nullptr},
};

void registerAll(lua_State* L, const luaL_Reg* functions)
{
    // lua_register assigns a global, so a name registered twice keeps the later function.
    for (const luaL_Reg* f = functions; f->name; ++f)
        lua_register(L, f->name, f->func);
}

} // namespace

// Because a later registration replaces an earlier one of the same name, the order of these calls
// decides which function wins: the application's table overrides the groups before it, and the
// game flow's functions override the table.
void GameApplication::registerLuaGlobals(lua_State* L)
{
    registerMiscScripts(L);
    registerCreditScripts(L);
    // The value is Lua's LUA_NOREF, which refers to no registry entry.
    taskHandleMetatableRef = -2; // forgotten, not released: the script threads build it again
    registerMemcardScripts(L);
    registerLevelStatsScripts(L);
    registerLoadingScripts(L);
    registerLevelLaunchScripts(L);
    registerMenuStateScripts(L);
    registerPickupCommands(L);
    registerAIDefaultsFunction(L);
    registerNetMatchScripts(L);
    registerNextLevelScripts(L);
    registerAll(L, kApplicationFunctions);
    registerGameFlowScripts(L);
}

void GameApplication::startLua()
{
    // The Lua state must already exist when this runs, since each registration below writes into
    // it.
    lua_State* L = g_luaState;
    registerLevelScriptFunctions(L);
    registerCameraLuaFunctions(L);
    registerCutsceneCallbacks();
    registerScriptUtilityFunctions(L);
    registerLuaGlobals(L);
    registerGameScriptCommands(L);
    registerSpeciesCommand(L);
    worldObjectTypes::registerStartUpTypes();
    registerPropsScripts(L);
    // The init script runs only after all the registrations above, because its code may call those
    // functions as soon as it loads. A new group of script functions belongs before this line.
    runScriptResource("lua/init", L);
    // An optional call: if the scripts define no such function, start-up simply goes on.
    callOptionalGlobal("redefinePrint", nullptr, 0);
    readElementDefaults();
}
