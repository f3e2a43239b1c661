// What scripts may reach outside their state. Level scripts come with data a player may have
// downloaded, so the libraries the state opens are narrowed to what game code needs: os keeps its
// clock and calendar; io opens files to read only in the game's data folder (the working folder)
// and in the game's own user folders, and to write only in those user folders; the loaders refuse
// precompiled chunks, since a crafted one can break out of the interpreter; debug keeps traceback
// and getinfo. Each function taken away is replaced by one that raises "<name> is not available
// to scripts", so a script learns at once what it may not do.
#pragma once

#include <cstddef>

struct lua_State;

// Narrows the base, os, io and debug libraries of L, which must be open already.
void confineScriptLibraries(lua_State* L);

enum ScriptFileAccess {
    SCRIPT_FILE_READ,
    SCRIPT_FILE_WRITE, // any mode that writes, appends or updates
};

enum ScriptPathAnswer {
    SCRIPT_PATH_ALLOWED,    // canonical holds the path to open
    SCRIPT_PATH_OUTSIDE,    // the file lies in no folder the access may reach
    SCRIPT_PATH_UNRESOLVED, // a folder on the way is missing, or the name is a dangling link
};

// Where a file name of a script leads: the name is resolved as the game resolves names
// (backslashes, any case), then every "..", "." and symbolic link is taken out before its folder
// is checked. canonical receives the path to open when the answer is SCRIPT_PATH_ALLOWED.
ScriptPathAnswer confineScriptPath(const char* path, ScriptFileAccess access, char* canonical,
                                   std::size_t capacity);

// The access a mode of fopen asks for: reading only when it starts with 'r' and has no '+'.
ScriptFileAccess scriptFileAccess(const char* mode);

// True for a chunk the library would take as precompiled: its first byte is the signature's.
bool isPrecompiledChunk(const char* bytes, std::size_t size);
