// The engine side of level scripting: the six native functions through which a level's data
// scripts hand their templates, groups and markers to the engine ("cnd_GObjTempl_Update" and its
// sisters), the hooks of the script-side level script manager when a level loads, resets or is
// cleared, and runLevelScript, the one way engine code and commands start a named level script.
#pragma once

struct lua_State;

// Registers the level script commands (through the game's registrar), then cnd_GObjTempl_Update,
// cnd_GObjGroups_Update, cnd_GObjTempl_AutoSpawn, cnd_Marker_Update, cnd_MkGroups_Update and
// cnd_RunScript_NoWait. Returns true.
bool registerLevelScriptFunctions(lua_State* L);

// Starts a thread on the application's scheduler that calls
// "game_level_scriptManager_runScript" (name) on a later tick. False for a null or empty name,
// when that global is not a function, or without a scheduler. L's stack is left as it was.
bool runLevelScript(lua_State* L, const char* scriptName);
// The same with "game_level_scriptManager_autoRun_Scripts" and no argument, on g_luaState.
bool autoRunLevelScripts();

// Sets up the scripts of a loaded level; returns whether its script resource was found and run.
// It adds to what the level already holds: the clearing is the unload's (clearLevelScriptLists).
bool onLevelLoadedScripts(const char* levelScriptName);
// Level start, restart (false: the level variables survive) and teardown.
void resetLevelScriptVars(bool resetVariables);
// Drops the level's script lists, variables, level data and running script threads: the game
// calls it when a level is unloaded.
void clearLevelScriptLists();
