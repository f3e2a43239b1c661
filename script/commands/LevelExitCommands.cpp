// "cLevel_Exit", "cLevel_CheckPoint" and the level advance. The level order is script data: the
// engine learns it only from the level list's two functions, called on the main script state.
#include "script/commands/LevelExitCommands.h"

#include "app/Application.h"
#include "app/GameApplication.h"
#include "app/GameFlow.h"
#include "app/GameValues.h"
#include "app/World.h"
#include "app/level/LevelFlow.h"
#include "app/level/LevelStats.h"
#include "app/save/MemcardManager.h"
#include "app/states/LoadingState.h"
#include "app/states/State_NextLevel.h"
#include "combat/Combat.h"
#include "core/Quat.h"
#include "core/String.h"
#include "gameobject/GameObjTempl.h"
#include "gameobject/Props.h"
#include "script/LuaRef.h"
#include "script/ScriptCall.h"
#include "script/ScriptCommand.h"
#include "script/ScriptNumbers.h"
#include "script/ScriptState.h"
#include "script/commands/PlayerCommands.h"
#include "script/commands/ScriptCommands.h"
#include "ui/hud/Hud.h"

#include <lua.hpp>

#include <string>

namespace {

constexpr const char* kLevelDataOfFile = "levelList_getData_FromLevelFile";
constexpr const char* kNextLevelOfPlace = "levelList_getNextLevel_FromIndex";
constexpr const char* kDemoNextState = "menustate";
constexpr const char* kDemoNextLevel = "levels/menu";
constexpr const char* kLoadingState = "loading";
constexpr const char* kDefaultVersion = "default";
constexpr f32 kDefaultExitFade = 1.0f; // seconds

const char* currentLevelPath()
{
    return g_app ? g_app->getLevelName() : nullptr;
}

// The level's record in the profile and its money.
void settleLevel()
{
    LevelStats& stats = LevelStats::instance();
    stats.onLevelEnd();
    MemcardManager::instance().recordLevelFinished(currentLevelPath(), gameValues().levelVersion.c_str());
    currentProfile().addDinars(stats.computeAward(0xFFFFFFFF, LevelAwardTexts{}));
    Hud::instance().coinTimer = 0.0f; // the saved coin total changed
}

void leaveDemoLevel()
{
    LevelFlow::instance().teardown();
    setNextStateName(kDemoNextState);
    setNextLevelPath(kDemoNextLevel);
    if (g_gameFlow)
        g_gameFlow->changeState(kLoadingState, 0.0f, false);
}

// A field of a level-list answer; 0 when the answer is no table.
s32 placeOf(const LuaRef& data, const char* key)
{
    return data.empty() ? 0 : scriptInteger(data.getFloat(key, 0.0f));
}

// The next level from the level list; false when the list cannot name one.
bool advanceByLevelList(bool skipMenus)
{
    const char* path = currentLevelPath();
    if (!hasText(path))
        return false;
    const ScriptArgument fileArgs[2] = {scriptTextArgument(path),
                                        scriptTextArgument(gameValues().levelVersion.c_str())};
    ScriptResult data;
    if (!callOptionalGlobal(kLevelDataOfFile, fileArgs, 2, &data))
        return false;
    const ScriptArgument placeArgs[2] = {scriptNumberArgument(placeOf(data.table, "chapterIndex")),
                                         scriptNumberArgument(placeOf(data.table, "levelIndex"))};
    ScriptResult next;
    // The last level answers nil.
    if (!callOptionalGlobal(kNextLevelOfPlace, placeArgs, 2, &next) || next.table.empty())
        return false;
    // The readers' texts live in rotating buffers: copy each before the next read.
    const char* fileText = next.table.getString("levelFile", nullptr);
    if (!hasText(fileText))
        return false;
    const std::string file = fileText;
    const char* version = next.table.getString("levelVersion", nullptr);
    g_showEndOfLevelMenus = !skipMenus;
    setNextLevelVersion(hasText(version) ? version : kDefaultVersion);
    setNextLevelPath(file.c_str());
    if (g_gameFlow)
        g_gameFlow->changeState(kNextLevelStateName, 0.0f, false);
    return true;
}

void stopPlayer()
{
    gameValues().playerControl = false;
    if (Combat* player = Combat::findPlayerCombat())
        stopCharacterMoving(*player);
}

int levelExit(lua_State*, const LuaRef& params)
{
    const bool skipMenus = params.getBool("skip_EndOfLevel_Menus", false);
    const f32 fadeTime = params.getFloat("fadeTime", kDefaultExitFade);
    LevelFlow& flow = LevelFlow::instance();
    if (fadeTime > 0.0f) {
        // A second exit during the fade keeps the first one's clock.
        if (flow.exitRemaining == 0.0f)
            flow.exitRemaining = flow.exitDuration = fadeTime;
        flow.exitSkipMenus = skipMenus ? 1 : 0;
    } else {
        // The level is left now: a fade still running must not advance a second time.
        flow.exitRemaining = 0.0f;
        gotoNextLevel(&skipMenus);
    }
    stopPlayer();
    return 0;
}

int levelCheckPoint(lua_State*, const LuaRef& params)
{
    const char* location = params.getString("location", nullptr);
    const Marker* marker =
        hasText(location) ? MarkerManager::instance().findByQualifiedName(location) : nullptr;
    LevelFlow& flow = LevelFlow::instance();
    if (!marker) {
        flow.setOnReSpawn(params.getString("onReSpawn", nullptr));
        return 0;
    }
    const FixedString<kLevelFlowNameCapacity> onReSpawn(params.getString("onReSpawn", nullptr));
    const bool autoSpawn = params.getBool("autoSpawn_on_Respawn", true);
    const Vec3 position = marker->getPosition();
    Quat rotation;
    quatFromMatrix(rotation, marker->transform);
    const f32 place[3] = {position.x, position.y, position.z};
    const f32 orientation[4] = {rotation.x, rotation.y, rotation.z, rotation.w};
    flow.setCheckpoint(autoSpawn, place, orientation, onReSpawn.c_str(), markerCell(*marker));
    // Without a player the checkpoint names no character, so the respawn uses the default one.
    if (!Combat::findPlayerCombat())
        flow.checkpointCharacter.clear();
    return 0;
}

} // namespace

namespace {

void leaveLevel(bool skip)
{
    settleLevel();
    if (gameValues().demoMode) {
        leaveDemoLevel();
        return;
    }
    if (!advanceByLevelList(skip))
        if (GameApplication* game = gameApplication())
            game->requestMenu(false);
}

} // namespace

int gotoNextLevel(const bool* skipMenus)
{
    // The level is settled and left as engine work on the main state, reading the level list's
    // answers on the way: a read that raises is the level's own error, whichever script asked for
    // the exit, and no level is left half settled.
    bool skip = skipMenus && *skipMenus;
    if (!runScriptWork([](void* data) { leaveLevel(*static_cast<bool*>(data)); }, &skip))
        leaveLevel(skip);
    return 1;
}

int Game_ScriptCommands::cmd_Level_Exit(lua_State* L)
{
    return runScriptCommand(L, levelExit);
}

int Game_ScriptCommands::cmd_Level_CheckPoint(lua_State* L)
{
    return runScriptCommand(L, levelCheckPoint);
}

zym::Cell* markerCell(const Marker& marker)
{
    const char* name = marker.getString("cell", nullptr);
    const fw::World* world = fw::gameInstance();
    if (!name || !*name || !world || !world->cellTable)
        return nullptr;
    return world->cellTable->findCellByName(name);
}
