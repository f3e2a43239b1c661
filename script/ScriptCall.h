// Engine calls of script globals that a script may or may not define (the level list, music and
// layout hooks) and of short script texts. A global that is no function is skipped; a call that
// fails ends the program, since the engine goes on from its answer.
#pragma once

#include "script/LuaRef.h"

struct ScriptArgument {
    const char* text; // a string when not null, else the number
    double number;
};

inline ScriptArgument scriptTextArgument(const char* text)
{
    return {text ? text : "", 0.0};
}
inline ScriptArgument scriptNumberArgument(double number)
{
    return {nullptr, number};
}

// The one result of a call.
struct ScriptResult {
    LuaRef table; // the result when it is a table; empty otherwise
    bool isNumber = false;
    double number = 0.0; // a number, or a string that converts to one
    bool isTrue = false; // neither nil nor false
};

// Calls the global of g_luaState with the arguments through the protected call with "_TRACEBACK",
// for one result when result is given; a script error ends the program ("   ... error: ...").
// False, with nothing called, when there is no state or the global is no function.
bool callOptionalGlobal(const char* name, const ScriptArgument* args, int count,
                        ScriptResult* result = nullptr);

// Calls the referenced function of g_luaState with the arguments, for no results, through the
// protected call with "_TRACEBACK"; a script error ends the program. False, with nothing called,
// when there is no state or the reference holds no function.
bool callScriptFunction(const LuaRef& function, const ScriptArgument* args, int count);

// Engine work that reads what scripts answered the engine (result tables, tables the engine
// keeps): body runs on g_luaState under the protected call with "_TRACEBACK", so a read that
// raises ends the program as a failed engine call does, whichever script called the engine code
// that does the work. False, with nothing run, without a state.
using ScriptWork = void (*)(void* data);
bool runScriptWork(ScriptWork body, void* data);

// Compiles the text as a chunk of g_luaState and runs it under the protected call; an error only
// becomes a script warning. False on an error or without a state.
bool runScriptText(const char* text);
