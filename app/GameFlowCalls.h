// Calls of script globals by name from the game's own code: the game states' menu hooks and the
// combat code's sound hooks. A global that is not a function is skipped; a script error in the
// call ends the program, since the caller goes on from it.
#pragma once

#include "core/Types.h"

struct lua_State;

void callLuaGlobal(const char* name);              // no arguments, no results
void callLuaFunction(const char* name, u32 value); // one number, the value taken as unsigned
void registerGameFlowScripts(lua_State* L);        // "change_gameState"
// The main thread's side of the function timer: one call per finished wait, each of the function
// the timer slot names at that moment. Run once per frame, at the start of the pre-update.
void runFinishedFunctionTimers();
