// The shape every script function of ours whose work can raise shares (a read of a script value,
// a metamethod, a callback): its work runs as a body under a protected call on the calling state,
// which is the stack LuaRef reads on meanwhile; what the caller holds is released after the call
// has returned; only then is a script error raised again, in the calling script. Lua raises by
// longjmp, so a body keeps nothing with a destructor, and changes no state it would have to put
// back, across a call that can raise: what must outlive a raise lives in the caller's frame.
//
// A script command takes the table on top of the script stack as its parameters (a LuaRef,
// popped), reads what it needs with defaults, and answers a count of results. A parameter read on
// a value that cannot be indexed raises the library's indexing error in the calling script.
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
// The same without the raise: the library's status, the result count in results, and after a
// failure the message on top for the caller to raise once it has released what it holds.
int callScriptCommand(lua_State* L, ScriptCommandBodyWith body, const void* context, int* results);
// Raises the message on top of L in the calling script (lua_error).
int raiseScriptError(lua_State* L);

// A command whose body fills a record that owns memory (texts, lists, references): the record
// lives in this frame, outside the protected call, so a raise inside body leaves nothing of it
// behind.
template <typename Record>
using ScriptCommandBodyInto = int (*)(lua_State* L, const LuaRef& params, Record& out);

template <typename Record> int runScriptCommandInto(lua_State* L, ScriptCommandBodyInto<Record> body)
{
    struct Call {
        ScriptCommandBodyInto<Record> body;
        Record* record;
    };
    const ScriptCommandBodyWith adapter = [](lua_State* state, const LuaRef& params, const void* context) {
        const Call* call = static_cast<const Call*>(context);
        return call->body(state, params, *call->record);
    };
    int status;
    int results = 0;
    {
        Record record{};
        const Call call{body, &record};
        status = callScriptCommand(L, adapter, &call, &results);
    }
    return status != 0 ? raiseScriptError(L) : results;
}

// A script function's body: it runs on a frame holding the function's own arguments, pushes its
// results and returns how many.
using ScriptFunctionBody = int (*)(lua_State* L, void* context);

// Runs body under the protected call with L as the reading stack and returns its result count; a
// script error inside body is raised again on L once the call has returned.
int runScriptFunction(lua_State* L, ScriptFunctionBody body, void* context = nullptr);
// The same for a caller that holds something to release first: the library's status, with the
// results on top after success and the message on top after a failure (the caller raises it).
int callScriptFunctionBody(lua_State* L, ScriptFunctionBody body, void* context = nullptr);

// The marker id of a qualified marker name ("door.12" gives 12): the decimal number after the last
// full stop; -1 without a full stop or with nothing after it.
s32 markerIdFromQualifiedName(const char* name);
