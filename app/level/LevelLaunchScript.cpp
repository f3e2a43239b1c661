// The launch, save-request and timer script globals; each hands its arguments to LevelLaunch or
// the function timer.
#include "app/level/FunctionTimer.h"
#include "app/level/LevelLaunch.h"
#include "app/save/MemcardManager.h"
#include "app/save/Profile.h"
#include "script/ScriptNumbers.h"
#include "script/ScriptState.h"

#include <lua.hpp>

namespace {

int w_launchSinglePlayerGame_FromMenu(lua_State*)
{
    launchWithVoiceLine();
    return 0;
}

// The order matters: the profile is reset first, so the save requested next is for the fresh
// profile, and only then does the voice line start the launch.
int w_launchSinglePlayerNewGame_FromMenu(lua_State*)
{
    currentProfile().reset();
    MemcardManager::instance().profileDirty = 1;
    pushGameState("memcard save auto");
    launchWithVoiceLine();
    return 0;
}

int w_launchMultiPlayerGame_FromMenu(lua_State*)
{
    launchNextLevelMultiPlayer();
    return 0;
}

int w_launchSinglePlayerGame(lua_State*)
{
    launchNextLevelSinglePlayer();
    return 0;
}

int w_autoSaveGameWinPC(lua_State*)
{
    // A demo profile is left unsaved: neither the dirty flag nor the save state is touched.
    if (currentProfile().demoMode)
        return 0;
    MemcardManager::instance().profileDirty = 1;
    pushGameState("memcard save auto");
    return 0;
}

int w_autoSaveOptionsWinPC(lua_State*)
{
    if (currentProfile().demoMode)
        return 0;
    // Options have their own dirty flag, so this request does not mark the profile's progress as
    // changed.
    MemcardManager::instance().optionsDirty = 1;
    pushGameState("memcard save auto");
    return 0;
}

int w_autoSaveMemStick(lua_State*)
{
    const Profile& profile = currentProfile();
    // Unlike the two requests above, this one raises no dirty flag itself; it pushes the save
    // state only for a loaded profile outside demo mode.
    if (profile.beenLoaded() && !profile.demoMode)
        pushGameState("memcard save auto");
    return 0;
}

int w_autoLoadMemStick(lua_State*)
{
    // A profile already loaded is not loaded again, so repeated calls from scripts keep the
    // progress made since.
    if (!currentProfile().beenLoaded())
        pushGameState("memcard load auto");
    return 0;
}

// setNextFuncTimer(seconds, name): a name that is neither a string nor a number starts no timer,
// since no function could be called by it.
int w_setNextFuncTimer(lua_State* L)
{
    // lua_tonumber answers 0 for a missing or non-numeric argument, so the timer is then started
    // with 0 seconds.
    const s32 seconds = scriptInteger(lua_tonumber(L, 1));
    const char* name = scriptValueText(L, 2);
    if (name)
        startFunctionTimer(seconds, name);
    return 0;
}

// Keeps script names callable that have no work to do here: arguments are ignored and no value is
// returned, so the calling script simply goes on.
int w_nothing(lua_State*)
{
    return 0;
}

// The row of nulls must stay last, since registration stops at the first null name.
const luaL_Reg kLaunchFunctions[] = {
    {"launchSinglePlayerGame_FromMenu", w_launchSinglePlayerGame_FromMenu},
    {"launchSinglePlayerNewGame_FromMenu", w_launchSinglePlayerNewGame_FromMenu},
    {"launchMultiPlayerGame_FromMenu", w_launchMultiPlayerGame_FromMenu},
    {"launchSinglePlayerGame", w_launchSinglePlayerGame},
    {"autoSaveGameWinPC", w_autoSaveGameWinPC},
    {"autoSaveOptionsWinPC", w_autoSaveOptionsWinPC},
    {"autoSaveMemStick", w_autoSaveMemStick},
    {"autoLoadMemStick", w_autoLoadMemStick},
    {"setNextFuncTimer", w_setNextFuncTimer},
    {"enableLoadingPS2", w_nothing},
    {"disableLoadingPS2", w_nothing},
    {"launchMinigames", w_nothing},
    {"launchWispMovie", w_nothing},
    {"launchWispDemo", w_nothing},
    {nullptr, nullptr},
};

} // namespace

void registerLevelLaunchScripts(lua_State* L)
{
    // lua_register makes each function a global and replaces a global that already has that name.
    for (const luaL_Reg* f = kLaunchFunctions; f->name; ++f)
        lua_register(L, f->name, f->func);
}
