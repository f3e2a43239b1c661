// The one script state of the game and the protected calls through which the engine reaches it:
// the set-up with the libraries (narrowed for scripts from downloaded data: script/ScriptSandbox.h)
// and the older names the scripts rely on, the "_TRACEBACK" message handler, script resources
// ('lua!'), the core globals "doresource" and "dprint", and the fatal end of an engine call that
// failed. The state lives until the process ends.
#pragma once

#include "core/Types.h"

#include <cstddef>
#include <string>

struct lua_State;

// The one state; set by createScriptState and never replaced while the game runs.
extern lua_State* g_luaState;

using ScriptRegistrar = void (*)(lua_State* L);

// Registrations of the game library that the set-up calls at its fixed points (the script library
// cannot call up into the game). The game fills these before createScriptState; unset ones are
// skipped.
struct ScriptStateRegistrars {
    ScriptRegistrar gamestateTable = nullptr;      // "gamestate", called just before "options"
    ScriptRegistrar soundFunctions = nullptr;      // then the sound globals
    ScriptRegistrar musicThemeFunctions = nullptr; // and the music-theme globals
    ScriptRegistrar gameObjectInterface = nullptr; // after "registry" and "platform" are set
    ScriptRegistrar nodeBinding = nullptr;         // after the game-object interface
    ScriptRegistrar levelScriptCommands = nullptr; // first of the level script functions
};
ScriptStateRegistrars& scriptStateRegistrars();

// realloc-style allocator on the process heap: size 0 frees; null when the heap refuses.
void* luaHeapAlloc(void* userData, void* block, std::size_t oldSize, std::size_t newSize);

// Builds the state with its libraries, handler, core globals and registrations; stores it in
// g_luaState. A second call closes the first state (tests); the game calls it once.
void createScriptState();
// Closes g_luaState and clears it: for tests and a clean shutdown, never in a running game.
void closeScriptState();

// "doresource" and "dprint", then "gamestate", "options", the sound and the music-theme globals.
int registerScriptCoreFunctions(lua_State* L);

// The function and its arguments are on top. Calls it with "_TRACEBACK" as the message handler and
// removes the handler again; returns the library's status (0 success). After a failure the
// message with its traceback is left on top.
int scriptPCall(lua_State* L, int argumentCount, int resultCount);
// Ends the program with the text on the stack top: "%s: %s\n" with the prefix, or "   ... error"
// when the prefix is null. A top that is neither a string nor a number gives an empty text.
[[noreturn]] void scriptFatalError(lua_State* L, const char* prefix);
// scriptPCall; a failure is fatal. Returns true.
bool scriptCallOrDie(lua_State* L, int argumentCount, int resultCount);

// The protected call under every engine path into script code and script values: scriptPCall's
// call, or without the handler a plain protected call, whose message stays as raised so that it can
// be raised again in a calling script. For the call's length L is the stack LuaRef works on (a
// script thread's own, when a thread called); the one before is back on every way out, the error's
// included, so no reference to a thread outlives the call.
int scriptProtectedCall(lua_State* L, int argumentCount, int resultCount, bool traceback);
// True when a raise on L reaches a protected call: a function is running on L, and the engine
// starts every script run through one (a thread's resume is one too).
bool scriptRaiseIsCaught(lua_State* L);

// Ordinary gets and sets of script values for engine code, metamethods included: scriptGetTable is
// lua_gettable(L, -2) (table and key on top, the key replaced by the value) and scriptSetTable is
// lua_settable(L, -3) (table, key and value on top; key and value popped). Where a raise would
// reach no protected call they run under one, and a failure ends the program as a failed engine
// call does ("   ... error: ..."); never a bare panic of the library.
void scriptGetTable(lua_State* L);
void scriptSetTable(lua_State* L);
// Pushes the global of that name, read as scriptGetTable reads.
void scriptGetGlobal(lua_State* L, const char* name);
// Sets the global of that name to the value on top (popped), as scriptSetTable sets.
void scriptSetGlobal(lua_State* L, const char* name);

// Runs the 'lua!' resource of that name: 2 when there is none (nothing touched), 0 after a
// successful run (garbage collected, stack emptied). Load and run errors are fatal.
int runScriptResource(const char* name, lua_State* L);

// A full collection of g_luaState, finalizers included.
void collectScriptGarbage();
// One incremental collector step of g_luaState after another: each lowers the collection
// threshold to the memory in use and runs one step. Nothing without a state.
void stepScriptGarbage(int steps);
// The incremental steps stepScriptGarbage has run since the process started.
u64 scriptGarbageStepsRun();
// Full collections of g_luaState until the memory in use, in whole KiB, no longer changes (at most
// 64): what a level left behind is gone, finalizers and what they released included.
void collectScriptGarbageFully();
// The memory g_luaState holds, in whole KiB; 0 without a state.
int scriptMemoryKilobytes();

// The text of the string (or number) field of a global table of g_luaState; "" without a state,
// when the global is no table, or when the field is neither a string nor a number.
std::string scriptGlobalFieldText(const char* table, const char* field);

// Loads the chunk of a 'lua!' resource under its name, refusing precompiled chunks. Returns the
// library's load status with the chunk or the message on top; null resource: nothing pushed, -1.
int loadScriptResource(lua_State* L, const char* name);

// The text the engine gives a script number: the single-precision value with "%.8g". The buffer
// is one of a few rotating static ones, valid until a few more numbers have been formatted.
const char* scriptNumberText(double value);

// Shared text rule: a string's own text, a number's scriptNumberText, otherwise null.
const char* scriptValueText(lua_State* L, int index);

// A script warning: formatted into a 160-byte buffer and shown nowhere.
void scriptWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The last warning's text, for tests and debugging.
const char* lastScriptWarning();
