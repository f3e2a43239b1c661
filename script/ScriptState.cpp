#include "script/ScriptState.h"

#include "core/Log.h"
#include "core/Memory.h"
#include "core/String.h"
#include "script/LuaRef.h"
#include "script/LuaVector.h"
#include "script/ScriptNumbers.h"
#include "script/ScriptResource.h"
#include "script/ScriptSandbox.h"
#include "script/ScriptTables.h"
#include "script/ScriptTask.h"

#include <lua.hpp>

#include <cmath>
#include <cstdarg>
#include <cstring>

lua_State* g_luaState = nullptr;

namespace {

constexpr int kWarningCapacity = 160;
char warningText[kWarningCapacity];

bool panicking = false;

// An error outside any protected call: the library would end the process bare. Route it through
// the fatal-error routine instead, with the traceback when the handler can still give one.
int scriptPanic(lua_State* L)
{
    const char* message = scriptValueText(L, -1);
    if (!panicking) {
        panicking = true;
        lua_pushstring(L, "_TRACEBACK");
        lua_rawget(L, LUA_GLOBALSINDEX);
        lua_pushvalue(L, -2);
        if (lua_pcall(L, 1, 1, 0) == 0 && lua_isstring(L, -1))
            message = lua_tostring(L, -1);
    }
    fatalError("   ... error: %s\n", message ? message : "");
}

void openLibrary(lua_State* L, lua_CFunction open, const char* name)
{
    lua_pushcfunction(L, open);
    lua_pushstring(L, name);
    lua_call(L, 1, 0);
}

void setGlobalFunction(lua_State* L, const char* name, lua_CFunction function)
{
    lua_pushcfunction(L, function);
    lua_setfield(L, LUA_GLOBALSINDEX, name);
}

// Sets table[name] (the table on top) unless it already holds a value.
void setMissingField(lua_State* L, const char* name, lua_CFunction function)
{
    lua_getfield(L, -1, name);
    const bool missing = lua_isnil(L, -1);
    lua_pop(L, 1);
    if (missing) {
        lua_pushcfunction(L, function);
        lua_setfield(L, -2, name);
    }
}

// --- The older library generation the scripts were written for -------------------------------

// table.setn (t, n): this generation keeps no hidden size, so only a numeric field "n" of the
// table follows the new size; table.getn keeps answering the table's length.
int w_tableSetn(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    const int size = luaL_checkint(L, 2);
    lua_getfield(L, 1, "n");
    if (lua_type(L, -1) == LUA_TNUMBER) {
        lua_pushinteger(L, size);
        lua_setfield(L, 1, "n");
    }
    return 0;
}

int w_power(lua_State* L)
{
    lua_pushnumber(L, std::pow(luaL_checknumber(L, 1), luaL_checknumber(L, 2)));
    return 1;
}

int w_fmod(lua_State* L)
{
    lua_pushnumber(L, std::fmod(luaL_checknumber(L, 1), luaL_checknumber(L, 2)));
    return 1;
}

int w_gmatchMissing(lua_State* L)
{
    return luaL_error(L, "string.gfind is not available");
}

// require (name) without the package library: a name already in _LOADED answers its value;
// otherwise the 'lua!' resource of that name runs with the name as its argument, and its result
// (true when it returns nothing) is kept in _LOADED. Nothing is read from the file system.
int w_require(lua_State* L)
{
    const char* name = luaL_checkstring(L, 1);
    lua_settop(L, 1);
    lua_getfield(L, LUA_GLOBALSINDEX, "_LOADED");
    if (!lua_istable(L, 2))
        return luaL_error(L, "_LOADED is not a table");
    lua_getfield(L, 2, name);
    if (lua_toboolean(L, -1))
        return 1;
    lua_pop(L, 1);
    const int status = loadScriptResource(L, name);
    if (status < 0)
        return luaL_error(L, "could not load package `%s'", name);
    if (status != 0)
        return lua_error(L);
    lua_pushvalue(L, 1);
    lua_call(L, 1, 1);
    if (!lua_isnil(L, -1))
        lua_setfield(L, 2, name);
    else
        lua_pop(L, 1);
    lua_getfield(L, 2, name);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        lua_pushboolean(L, 1);
        lua_pushvalue(L, -1);
        lua_setfield(L, 2, name);
    }
    return 1;
}

void installOlderNames(lua_State* L)
{
    lua_pushstring(L, "Lua 5.1 (work)");
    lua_setfield(L, LUA_GLOBALSINDEX, "_VERSION");
    lua_newtable(L);
    lua_setfield(L, LUA_GLOBALSINDEX, "_LOADED");
    setGlobalFunction(L, "require", w_require);
    setGlobalFunction(L, "__pow", w_power);

    lua_getfield(L, LUA_GLOBALSINDEX, "table");
    lua_pushcfunction(L, w_tableSetn); // the library's own raises "obsolete"
    lua_setfield(L, -2, "setn");
    lua_pop(L, 1);

    lua_getfield(L, LUA_GLOBALSINDEX, "math");
    setMissingField(L, "mod", w_fmod);
    lua_pop(L, 1);

    lua_getfield(L, LUA_GLOBALSINDEX, "string");
    lua_getfield(L, -1, "gfind");
    const bool hasGfind = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (!hasGfind) {
        lua_getfield(L, -1, "gmatch");
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            lua_pushcfunction(L, w_gmatchMissing);
        }
        lua_setfield(L, -2, "gfind");
    }
    lua_pop(L, 1);
}

// --- Core globals -------------------------------------------------------------------------------

int w_doresource(lua_State* L)
{
    if (lua_gettop(L) == 0 || lua_isnil(L, 1))
        return luaL_error(L, "doresource() requires a resource name");
    const char* name = luaL_checkstring(L, 1);
    const int status = loadScriptResource(L, name);
    if (status < 0)
        return luaL_error(L, "script resource '%s' not found", name);
    if (status != 0)
        return lua_error(L);
    lua_call(L, 0, LUA_MULTRET);
    return lua_gettop(L) - 1;
}

int w_dprint(lua_State* L)
{
    const int count = lua_gettop(L);
    for (int i = 1; i <= count; ++i) {
        if (lua_type(L, i) == LUA_TNUMBER) {
            lua_pushstring(L, scriptNumberText(lua_tonumber(L, i)));
            lua_replace(L, i);
        }
    }
    return 0;
}

// The handler's name as a string of g_luaState, held by a registry reference, so that a call
// reads the global without hashing and interning the name's text each time. The text's address
// tells that the reference still holds that very string (a foreign state, or an entry replaced
// through the registry global, takes the long way).
int tracebackNameRef = kLuaNoRef;
const char* tracebackNameText = nullptr;

void keepTracebackName(lua_State* L)
{
    lua_pushstring(L, "_TRACEBACK");
    tracebackNameText = lua_tostring(L, -1);
    tracebackNameRef = luaL_ref(L, LUA_REGISTRYINDEX);
}

void pushTraceback(lua_State* L)
{
    // lua_tostring gives null for what is neither a string nor a number, and a number's text is a
    // string of its own: only the kept string itself passes the address test.
    if (tracebackNameRef != kLuaNoRef) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, tracebackNameRef);
        if (lua_tostring(L, -1) == tracebackNameText) {
            lua_rawget(L, LUA_GLOBALSINDEX);
            return;
        }
        lua_pop(L, 1);
    }
    lua_pushstring(L, "_TRACEBACK");
    lua_rawget(L, LUA_GLOBALSINDEX);
}

} // namespace

ScriptStateRegistrars& scriptStateRegistrars()
{
    static ScriptStateRegistrars registrars;
    return registrars;
}

void* luaHeapAlloc(void*, void* block, std::size_t, std::size_t newSize)
{
    if (newSize == 0) {
        memFree(block);
        return nullptr;
    }
    if (newSize > 0xFFFFFFFFu)
        return nullptr; // the heap wrappers count in 32 bits
    if (!block)
        return memAlloc(u32(newSize));
    return memRealloc(block, u32(newSize));
}

void createScriptState()
{
    if (g_luaState)
        closeScriptState();
    lua_State* L = lua_newstate(luaHeapAlloc, nullptr);
    if (!L)
        fatalError("Out of memory -- allocation of %d bytes failed.", 0);
    g_luaState = L;
    LuaRef::setReadingStack(nullptr);
    lua_atpanic(L, scriptPanic);
    panicking = false;
    forgetScriptCountWarnings();

    openLibrary(L, luaopen_base, ""); // with the coroutine library
    openLibrary(L, luaopen_string, LUA_STRLIBNAME);
    openLibrary(L, luaopen_table, LUA_TABLIBNAME);
    openLibrary(L, luaopen_math, LUA_MATHLIBNAME);
    openLibrary(L, luaopen_debug, LUA_DBLIBNAME);
    installOlderNames(L);

    lua_getfield(L, LUA_GLOBALSINDEX, LUA_DBLIBNAME);
    lua_getfield(L, -1, "traceback");
    lua_setfield(L, LUA_GLOBALSINDEX, "_TRACEBACK");
    lua_pop(L, 1);
    keepTracebackName(L);

    openLibrary(L, luaopen_os, LUA_OSLIBNAME);
    openLibrary(L, luaopen_io, LUA_IOLIBNAME);
    confineScriptLibraries(L);

    registerScriptCoreFunctions(L);

    lua_pushvalue(L, LUA_REGISTRYINDEX);
    lua_setfield(L, LUA_GLOBALSINDEX, "registry");
    lua_pushstring(L, "winpc");
    lua_setfield(L, LUA_GLOBALSINDEX, "platform");
    lua_settop(L, 0);

    const ScriptStateRegistrars& registrars = scriptStateRegistrars();
    if (registrars.gameObjectInterface)
        registrars.gameObjectInterface(L);
    if (registrars.nodeBinding)
        registrars.nodeBinding(L);

    taskHandleMetatableRef = kLuaNoRef;
    forgetVectorMetatable();
}

void closeScriptState()
{
    if (!g_luaState)
        return;
    cancelAllScriptTasks();
    lua_close(g_luaState); // finalizers still recognise their handles
    g_luaState = nullptr;
    LuaRef::setReadingStack(nullptr);
    tracebackNameRef = kLuaNoRef;
    tracebackNameText = nullptr;
    taskHandleMetatableRef = kLuaNoRef;
    forgetVectorMetatable();
}

int registerScriptCoreFunctions(lua_State* L)
{
    setGlobalFunction(L, "doresource", w_doresource);
    setGlobalFunction(L, "dprint", w_dprint);
    const ScriptStateRegistrars& registrars = scriptStateRegistrars();
    if (registrars.gamestateTable)
        registrars.gamestateTable(L);
    registerOptionsTable(L);
    if (registrars.soundFunctions)
        registrars.soundFunctions(L);
    if (registrars.musicThemeFunctions)
        registrars.musicThemeFunctions(L);
    return 0;
}

int scriptPCall(lua_State* L, int argumentCount, int resultCount)
{
    return scriptProtectedCall(L, argumentCount, resultCount, true);
}

namespace {

int tracedCall(lua_State* L, int argumentCount, int resultCount)
{
    // With a known result count the handler's place is counted from the top, before the call and
    // after it (under the results, or under the error message).
    pushTraceback(L);
    lua_insert(L, -(argumentCount + 2));
    if (resultCount == LUA_MULTRET) {
        const int handler = lua_gettop(L) - argumentCount - 1;
        const int status = lua_pcall(L, argumentCount, resultCount, handler);
        lua_remove(L, handler);
        return status;
    }
    const int status = lua_pcall(L, argumentCount, resultCount, -(argumentCount + 2));
    lua_remove(L, status == 0 ? -(resultCount + 1) : -2);
    return status;
}

int getTableBody(lua_State* L)
{
    lua_gettable(L, 1);
    return 1;
}

int setTableBody(lua_State* L)
{
    lua_settable(L, 1);
    return 0;
}

// A table without a metatable: an ordinary get or a set with a string key cannot raise on it.
bool plainTable(lua_State* L, int index)
{
    if (!lua_istable(L, index))
        return false;
    if (!lua_getmetatable(L, index))
        return true;
    lua_pop(L, 1);
    return false;
}

} // namespace

int scriptProtectedCall(lua_State* L, int argumentCount, int resultCount, bool traceback)
{
    lua_State* previous = LuaRef::setReadingStack(L);
    const int status =
        traceback ? tracedCall(L, argumentCount, resultCount) : lua_pcall(L, argumentCount, resultCount, 0);
    LuaRef::setReadingStack(previous);
    return status;
}

bool scriptRaiseIsCaught(lua_State* L)
{
    lua_Debug running;
    return lua_getstack(L, 0, &running) != 0;
}

namespace {

// Whether an ordinary access of the table at index may run unprotected: it cannot raise, or the
// raise reaches a protected call.
bool accessIsSafe(lua_State* L, int index)
{
    return plainTable(L, index) || scriptRaiseIsCaught(L);
}

// Calls body on the top count values under the protected call; a failure is fatal.
void accessProtected(lua_State* L, lua_CFunction body, int count, int results)
{
    lua_pushcfunction(L, body);
    lua_insert(L, -(count + 1));
    scriptCallOrDie(L, count, results);
}

} // namespace

void scriptGetTable(lua_State* L)
{
    if (accessIsSafe(L, -2)) {
        lua_gettable(L, -2);
        return;
    }
    lua_pushvalue(L, -2);
    lua_pushvalue(L, -2);
    accessProtected(L, getTableBody, 2, 1);
    lua_remove(L, -2);
}

void scriptSetTable(lua_State* L)
{
    if (accessIsSafe(L, -3)) {
        lua_settable(L, -3);
        return;
    }
    lua_pushvalue(L, -3);
    lua_insert(L, -3);
    accessProtected(L, setTableBody, 3, 0);
}

void scriptGetGlobal(lua_State* L, const char* name)
{
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    lua_pushstring(L, name ? name : "");
    scriptGetTable(L);
    lua_remove(L, -2);
}

void scriptSetGlobal(lua_State* L, const char* name)
{
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    lua_insert(L, -2);
    lua_pushstring(L, name ? name : "");
    lua_insert(L, -2);
    scriptSetTable(L);
    lua_pop(L, 1);
}

void scriptFatalError(lua_State* L, const char* prefix)
{
    const char* message = scriptValueText(L, -1);
    fatalError("%s: %s\n", prefix ? prefix : "   ... error", message ? message : "");
}

bool scriptCallOrDie(lua_State* L, int argumentCount, int resultCount)
{
    if (scriptPCall(L, argumentCount, resultCount) != 0)
        scriptFatalError(L, nullptr);
    return true;
}

int runScriptResource(const char* name, lua_State* L)
{
    const int status = loadScriptResource(L, name);
    if (status < 0)
        return 2;
    if (status != 0 || scriptPCall(L, 0, LUA_MULTRET) != 0)
        scriptFatalError(L, nullptr);
    collectScriptGarbage();
    lua_settop(L, 0);
    return 0;
}

void collectScriptGarbage()
{
    if (g_luaState)
        lua_gc(g_luaState, LUA_GCCOLLECT, 0);
}

namespace {
u64 garbageStepsRun = 0;
} // namespace

void stepScriptGarbage(int steps)
{
    lua_State* L = g_luaState;
    if (!L)
        return;
    for (int i = 0; i < steps; ++i) {
        lua_gc(L, LUA_GCSTEP, 0); // a step size of 0: the threshold drops to the memory in use
        ++garbageStepsRun;
    }
}

u64 scriptGarbageStepsRun()
{
    return garbageStepsRun;
}

void collectScriptGarbageFully()
{
    lua_State* L = g_luaState;
    if (!L)
        return;
    for (int pass = 0; pass < 64; ++pass) {
        const int before = lua_gc(L, LUA_GCCOUNT, 0);
        lua_gc(L, LUA_GCCOLLECT, 0);
        if (lua_gc(L, LUA_GCCOUNT, 0) == before)
            break;
    }
}

int scriptMemoryKilobytes()
{
    return g_luaState ? lua_gc(g_luaState, LUA_GCCOUNT, 0) : 0;
}

std::string scriptGlobalFieldText(const char* table, const char* field)
{
    std::string text;
    lua_State* L = g_luaState;
    if (!L)
        return text;
    scriptGetGlobal(L, table);
    if (lua_istable(L, -1)) {
        lua_pushstring(L, field ? field : "");
        scriptGetTable(L);
        if (lua_isstring(L, -1))
            text = lua_tostring(L, -1);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return text;
}

int loadScriptResource(lua_State* L, const char* name)
{
    const ScriptChunk chunk = findScriptChunk(name);
    if (!chunk.bytes)
        return -1;
    if (isPrecompiledChunk(chunk.bytes, chunk.size)) {
        lua_pushfstring(L, "%s: precompiled chunks are refused; script resources carry source text", name);
        return LUA_ERRSYNTAX;
    }
    return luaL_loadbuffer(L, chunk.bytes, chunk.size, name);
}

const char* scriptNumberText(double value)
{
    constexpr int kBuffers = 8;
    static char buffers[kBuffers][32];
    static int next = 0;
    char* buffer = buffers[next];
    next = (next + 1) % kBuffers;
    formatBounded(buffer, 32, "%.8g", double(f32(value)));
    return buffer;
}

const char* scriptValueText(lua_State* L, int index)
{
    switch (lua_type(L, index)) {
    case LUA_TSTRING:
        return lua_tostring(L, index);
    case LUA_TNUMBER:
        return scriptNumberText(lua_tonumber(L, index));
    default:
        return nullptr;
    }
}

void scriptWarning(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    formatBoundedV(warningText, kWarningCapacity, format, args);
    va_end(args);
}

const char* lastScriptWarning()
{
    return warningText;
}
