#include "script/LevelScriptManager.h"

#include "core/String.h"
#include "script/LevelScriptData.h"
#include "script/LuaRef.h"
#include "script/ScriptCommand.h"
#include "script/ScriptHost.h"
#include "script/ScriptNumbers.h"
#include "script/ScriptState.h"
#include "script/ScriptTask.h"
#include "script/ZUvoBeh_Timer.h"

#include <lua.hpp>

namespace {

LevelScriptData* installedLevelData = nullptr;

const f32 kZero[3] = {0.0f, 0.0f, 0.0f};
const f32 kUnitX[3] = {1.0f, 0.0f, 0.0f};
const f32 kUnitY[3] = {0.0f, 1.0f, 0.0f};
const f32 kUnitZ[3] = {0.0f, 0.0f, 1.0f};

// Entry values under a long key and a one-letter alias. Texts: the long key first, the alias only
// when it gives no text. Numbers, vectors and flags: the alias first, with the long key's value
// (or the default) as its default.
std::string entryText(const LuaRef& entry, const char* key, const char* alias, const char* fallback)
{
    const char* text = entry.getString(key, nullptr);
    if (!text && alias)
        text = entry.getString(alias, nullptr);
    return text ? text : fallback;
}

f32 entryNumber(const LuaRef& entry, const char* key, const char* alias, f32 fallback)
{
    return entry.getFloat(alias, entry.getFloat(key, fallback));
}

bool entryFlag(const LuaRef& entry, const char* key, const char* alias, bool fallback)
{
    const bool value = entry.getBool(key, fallback);
    return alias ? entry.getBool(alias, value) : value;
}

void entryVector(const LuaRef& entry, const char* key, const char* alias, const f32* fallback, f32* out)
{
    f32 value[3];
    entry.getVector3(key, value, fallback);
    entry.getVector3(alias, out, value);
}

// The entry's sub-table under the alias, else under the long key, into out; out empty when neither
// holds a table. The kinds are read first, so a read that raises leaves no reference behind.
void entryTable(const LuaRef& entry, const char* key, const char* alias, LuaRef& out)
{
    const char* found = entry.kindOf(alias) == kLuaKindTable ? alias
                        : entry.kindOf(key) == kLuaKindTable ? key
                                                             : nullptr;
    if (!found || !entry.getTable(found, out))
        out.clear();
}

// The keys of an entry's position and basis, by long key; the aliases are "p", "x", "y" and "z".
struct PlacementKeys {
    const char* position;
    const char* basisX;
    const char* basisY;
    const char* basisZ;
};
const PlacementKeys kTemplatePlacement = {"goPos", "goBasX", "goBasY", "goBasZ"};
const PlacementKeys kMarkerPlacement = {"mkPos", "mkBasX", "mkBasY", "mkBasZ"};

void readPlacement(const LuaRef& entry, const PlacementKeys& keys, f32* position, f32* x, f32* y, f32* z)
{
    entryVector(entry, keys.position, "p", kZero, position);
    entryVector(entry, keys.basisX, "x", kUnitX, x);
    entryVector(entry, keys.basisY, "y", kUnitY, y);
    entryVector(entry, keys.basisZ, "z", kUnitZ, z);
}

// The key of a group's index-th member.
FixedString<16> memberKey(const char* format, int index)
{
    FixedString<16> key;
    key.format(format, index);
    return key;
}

// 0 when the entry has a member 0, else 1.
int firstMemberIndex(const LuaRef& entry, const char* format)
{
    return entry.kindOf(memberKey(format, 0).c_str()) == kLuaKindNone ? 1 : 0;
}

// Whether one more member, after the `read` taken, is one the entry cannot hold: a table holds at
// most as many members as entries of its own (`entries`), whatever its metatable answers.
bool pastEntries(int read, int entries, const char* command, const char* key)
{
    if (read < entries)
        return false;
    scriptKeysCut({command, key, entries});
    return true;
}

// The records live in runScriptCommandInto's frame: a read that raises leaves none of their texts
// or references behind.
int templateUpdate(lua_State*, const LuaRef& entry, LevelTemplateEntry& record)
{
    record.name = entryText(entry, "goName", "n", "defName");
    record.typeName = entryText(entry, "goType", "t", "");
    readPlacement(entry, kTemplatePlacement, record.position, record.basisX, record.basisY, record.basisZ);
    entryTable(entry, "goProps", "r", record.properties);
    if (installedLevelData)
        installedLevelData->updateTemplate(record);
    return 0;
}

int objectGroupUpdate(lua_State*, const LuaRef& entry, LevelObjectGroupEntry& record)
{
    record.name = entryText(entry, "groupName", "n", "defName");
    record.visible = entryFlag(entry, "groupVis", nullptr, true);
    record.autoSpawn = entryFlag(entry, "groupAutoSpawn", "a", false);
    // Members are numbered from 0, or from 1 when there is no "go0".
    const int entries = entry.count();
    for (int i = firstMemberIndex(entry, "go%d");; ++i) {
        const FixedString<16> key = memberKey("go%d", i);
        const char* member = entry.getString(key.c_str(), nullptr);
        if (!member || !*member)
            break;
        if (pastEntries(int(record.members.size()), entries, "cnd_GObjGroups_Update", "go%d"))
            break;
        record.members.push_back(member);
    }
    if (installedLevelData)
        installedLevelData->updateObjectGroup(record);
    return 0;
}

int markerUpdate(lua_State*, const LuaRef& entry, LevelMarkerEntry& record)
{
    record.id = scriptInteger(entryNumber(entry, "mkID", "i", 0.0f));
    record.typeName = entryText(entry, "mkType", "t", "");
    readPlacement(entry, kMarkerPlacement, record.position, record.basisX, record.basisY, record.basisZ);
    record.linked = entryFlag(entry, "mkLinked", "l", false);
    entryTable(entry, "mkProps", "r", record.properties);
    if (installedLevelData)
        installedLevelData->updateMarker(record);
    return 0;
}

int markerGroupUpdate(lua_State*, const LuaRef& entry, LevelMarkerGroupEntry& record)
{
    record.name = entryText(entry, "groupName", "n", "defName");
    record.visible = entryFlag(entry, "groupVis", nullptr, true);
    const int entries = entry.count();
    for (int i = firstMemberIndex(entry, "mk%d");; ++i) {
        const FixedString<16> key = memberKey("mk%d", i);
        const s32 id = scriptInteger(entry.getFloat(key.c_str(), 0.0f));
        if (id == 0)
            break;
        if (pastEntries(int(record.ids.size()), entries, "cnd_MkGroups_Update", "mk%d"))
            break;
        record.ids.push_back(id);
    }
    if (installedLevelData)
        installedLevelData->updateMarkerGroup(record);
    return 0;
}

int runScriptNoWait(lua_State* L, const LuaRef& entry)
{
    runLevelScript(L, entry.getString("scriptToCall", nullptr));
    return 0;
}

int w_cnd_GObjTempl_Update(lua_State* L)
{
    return runScriptCommandInto(L, templateUpdate);
}
int w_cnd_GObjGroups_Update(lua_State* L)
{
    return runScriptCommandInto(L, objectGroupUpdate);
}
int w_cnd_Marker_Update(lua_State* L)
{
    return runScriptCommandInto(L, markerUpdate);
}
int w_cnd_MkGroups_Update(lua_State* L)
{
    return runScriptCommandInto(L, markerGroupUpdate);
}
int w_cnd_RunScript_NoWait(lua_State* L)
{
    return runScriptCommand(L, runScriptNoWait);
}

int w_cnd_GObjTempl_AutoSpawn(lua_State*)
{
    if (installedLevelData)
        installedLevelData->autoSpawnGroups();
    return 0;
}

const luaL_Reg kLevelFunctions[] = {
    {"cnd_GObjTempl_Update", w_cnd_GObjTempl_Update},
    {"cnd_GObjGroups_Update", w_cnd_GObjGroups_Update},
    {"cnd_GObjTempl_AutoSpawn", w_cnd_GObjTempl_AutoSpawn},
    {"cnd_Marker_Update", w_cnd_Marker_Update},
    {"cnd_MkGroups_Update", w_cnd_MkGroups_Update},
    {"cnd_RunScript_NoWait", w_cnd_RunScript_NoWait},
    {nullptr, nullptr},
};

// Calls a level hook when the global holds a function; a missing one is skipped. A failure is
// fatal.
void callLevelHook(lua_State* L, const char* name, const char* argument = nullptr)
{
    scriptGetGlobal(L, name);
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    int arguments = 0;
    if (argument) {
        lua_pushstring(L, argument);
        arguments = 1;
    }
    scriptCallOrDie(L, arguments, 0);
}

// A chunk that clears script data; a failure is left to the library and otherwise ignored.
void runChunk(lua_State* L, const char* chunk)
{
    const int top = lua_gettop(L);
    if (luaL_loadstring(L, chunk) == 0)
        scriptProtectedCall(L, 0, 0, false);
    lua_settop(L, top);
}

// clang-format off
const char* const kClearManagerScripts = "if ((game ~= nil) and (game.level ~= nil) and (game.level.scriptManager ~= nil)) then game.level.scriptManager.scripts = nil end";
// clang-format on
const char* const kClearLevel = "if (game ~= nil) then game.level = nil end";

} // namespace

LevelScriptData* levelScriptData()
{
    return installedLevelData;
}
void setLevelScriptData(LevelScriptData* data)
{
    installedLevelData = data;
}

bool registerLevelScriptFunctions(lua_State* L)
{
    if (ScriptRegistrar commands = scriptStateRegistrars().levelScriptCommands)
        commands(L);
    for (const luaL_Reg* entry = kLevelFunctions; entry->name; ++entry)
        lua_register(L, entry->name, entry->func);
    return true;
}

bool runLevelScript(lua_State* L, const char* scriptName)
{
    if (!L || !scriptName || !*scriptName)
        return false;
    scriptGetGlobal(L, "game_level_scriptManager_runScript");
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    const LuaRef function = LuaRef::fromTop(L);
    lua_pushstring(L, scriptName);
    if (spawnScriptTask(scriptApplicationScheduler(), SCHED_FREE, function, 1, L))
        return true;
    lua_pop(L, 1);
    return false;
}

bool autoRunLevelScripts()
{
    lua_State* L = g_luaState;
    if (!L)
        return false;
    scriptGetGlobal(L, "game_level_scriptManager_autoRun_Scripts");
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    const LuaRef function = LuaRef::fromTop(L);
    return spawnScriptTask(scriptApplicationScheduler(), SCHED_FREE, function, 0, L);
}

bool onLevelLoadedScripts(const char* levelScriptName)
{
    lua_State* L = g_luaState;
    if (!levelScriptName || !L)
        return false;
    const int top = lua_gettop(L);
    // No clear here: the level before was cleared when it was unloaded, and what this level's
    // own script defined and started as it loaded (templates, markers, script threads) is the
    // level's until its own unload.
    callLevelHook(L, "Cindral_OnLevelLoaded");
    const bool found = runScriptResource(levelScriptName, L) == 0;
    lua_settop(L, top);
    callLevelHook(L, "doLayerScripts", levelScriptName);
    if (found)
        callLevelHook(L, "game_level_scriptManager_assign");
    runChunk(L, "cnd_Script_List = nil");
    callLevelHook(L, "cndCmd_GObjGroups_GameLoadAll");
    callLevelHook(L, "cndCmd_GObjTempl_GameLoadAll");
    runChunk(L, "cnd_GObjGroup_List = nil");
    runChunk(L, "cnd_GObjTempl_List = nil");
    callLevelHook(L, "cndCmd_MkGroups_GameLoadAll");
    callLevelHook(L, "cndCmd_Marker_GameLoadAll");
    runChunk(L, "cnd_MkGroup_List = nil");
    runChunk(L, "cnd_Marker_List = nil");
    lua_settop(L, top);
    return found;
}

void resetLevelScriptVars(bool resetVariables)
{
    lua_State* L = g_luaState;
    if (!L)
        return;
    const int top = lua_gettop(L);
    if (resetVariables)
        callLevelHook(L, "levelVariablesReset");
    if (installedLevelData)
        installedLevelData->resetObjectGroups();
    destroyAllTimers();
    destroyAllTimeclocks();
    callLevelHook(L, "game_level_scriptManager_resetGameStateVars");
    cancelAllScriptTasks();
    lua_settop(L, top);
}

void clearLevelScriptLists()
{
    lua_State* L = g_luaState;
    if (!L)
        return;
    const int top = lua_gettop(L);
    runChunk(L, "cnd_GObjGroup_List = nil");
    runChunk(L, "cnd_GObjTempl_List = nil");
    runChunk(L, "cnd_Script_List = nil");
    runChunk(L, "cnd_MkGroup_List = nil");
    runChunk(L, "cnd_Marker_List = nil");
    callLevelHook(L, "levelVariablesReset");
    runChunk(L, kClearManagerScripts);
    runChunk(L, kClearLevel);
    if (installedLevelData)
        installedLevelData->destroyAll();
    cancelAllScriptTasks();
    lua_settop(L, top);
}
