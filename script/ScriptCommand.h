// The shape every script command shares: it takes the table on top of the script stack as its
// parameters (a LuaRef, popped), reads what it needs with defaults, and answers a count of
// results. A parameter read on a value that cannot be indexed raises the library's indexing error
// in the calling script; the reference is released on every way out, that error included.
#pragma once

#include "core/Types.h"

struct lua_State;
class LuaRef;

using ScriptCommandBody = int (*)(lua_State* L, const LuaRef& params);
using ScriptCommandBodyWith = int (*)(lua_State* L, const LuaRef& params, const void* context);

// Pops the parameter table into a reference, runs body with the calling thread as the reading
// stack and returns its result count. A script error inside body is raised again on L once the
// reference is released. body runs on a fresh frame: it pushes its results and returns how many.
int runScriptCommand(lua_State* L, ScriptCommandBody body);
int runScriptCommand(lua_State* L, ScriptCommandBodyWith body, const void* context);

// The marker id of a qualified marker name ("door.12" gives 12): the decimal number after the last
// full stop; -1 without a full stop or with nothing after it.
s32 markerIdFromQualifiedName(const char* name);
