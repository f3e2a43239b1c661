#include "script/ScriptSandbox.h"

#include "platform/os/FileSystem.h"
#include "platform/os/UserFiles.h"

#include <lua.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr std::size_t kPathCapacity = 4096;

// ---- Folders --------------------------------------------------------------------------------

bool insideFolder(const std::string& path, const std::string& folder)
{
    if (folder.empty() || path.compare(0, folder.size(), folder) != 0)
        return false;
    return path.size() == folder.size() || folder.back() == '/' || path[folder.size()] == '/';
}

// The canonical folders an access may reach: the game's user folders, and for reading the data
// folder too, which is the working folder the resource files are read from.
int reachableFolders(ScriptFileAccess access, std::string (&folders)[3])
{
    int count = 0;
    std::string path;
    for (os::UserFolder user : {os::USER_FOLDER_DATA, os::USER_FOLDER_STATE})
        if (os::gameFolder(user, path) && os::canonicalPath(path.c_str(), folders[count]))
            ++count;
    if (access == SCRIPT_FILE_READ && os::canonicalPath(".", folders[count]))
        ++count;
    return count;
}

// ---- Refusals ---------------------------------------------------------------------------------
// A refusal raises its error where the script called, as luaL_error does: only Lua values and
// plain arrays are alive in the functions below when they raise.

int w_refused(lua_State* L)
{
    return luaL_error(L, "%s is not available to scripts", lua_tostring(L, lua_upvalueindex(1)));
}

int raiseWithPosition(lua_State* L)
{
    luaL_where(L, 1);
    lua_insert(L, -2);
    lua_concat(L, 2);
    return lua_error(L);
}

int refusePrecompiled(lua_State* L, const char* function)
{
    lua_pushfstring(L, "%s: precompiled chunks are refused; scripts carry source text", function);
    return raiseWithPosition(L);
}

struct LibraryRule {
    const char* library;
    const char* const* kept; // null-terminated; every other function of the library is refused
};

const char* const kOsKept[] = {"clock", "date", "difftime", "time", nullptr};
// open, lines, input and output stay confined (see below); popen and tmpfile go.
const char* const kIoKept[] = {"close",  "flush", "input", "lines", "open",
                               "output", "read",  "type",  "write", nullptr};
// "_TRACEBACK" is debug.traceback; the rest could reach into other functions' upvalues, locals,
// environments, metatables and the registry, or hook every call.
const char* const kDebugKept[] = {"getinfo", "traceback", nullptr};

const LibraryRule kLibraryRules[] = {
    {LUA_OSLIBNAME, kOsKept},
    {LUA_IOLIBNAME, kIoKept},
    {LUA_DBLIBNAME, kDebugKept},
};

bool listed(const char* const* names, const char* name)
{
    for (; *names; ++names)
        if (std::strcmp(*names, name) == 0)
            return true;
    return false;
}

// Replaces every function of the library that its rule does not keep by one that refuses.
void refuseUnkept(lua_State* L, const LibraryRule& rule)
{
    lua_getfield(L, LUA_GLOBALSINDEX, rule.library);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    const int table = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, table) != 0) {
        const bool refuse = lua_type(L, -2) == LUA_TSTRING && lua_isfunction(L, -1) &&
                            !listed(rule.kept, lua_tostring(L, -2));
        lua_pop(L, 1);
        if (refuse) {
            lua_pushvalue(L, -1);
            lua_pushfstring(L, "%s.%s", rule.library, lua_tostring(L, -1));
            lua_pushcclosure(L, w_refused, 1);
            lua_rawset(L, table); // an existing field: the traversal goes on
        }
    }
    lua_pop(L, 1);
}

// ---- Confined file functions ----------------------------------------------------------------
// Each wrapper keeps the library's own function as its upvalue and hands it the canonical path.

int callWrapped(lua_State* L)
{
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// Puts the canonical path of the file name at index in its place, or raises when it lies outside.
ScriptPathAnswer confineArgument(lua_State* L, int index, const char* function, ScriptFileAccess access)
{
    const char* path = luaL_checkstring(L, index);
    char canonical[kPathCapacity];
    const ScriptPathAnswer answer = confineScriptPath(path, access, canonical, sizeof canonical);
    if (answer == SCRIPT_PATH_OUTSIDE)
        luaL_error(L, "%s: '%s' is outside the game's folders", function, path);
    if (answer == SCRIPT_PATH_ALLOWED) {
        lua_pushstring(L, canonical);
        lua_replace(L, index);
    }
    return answer;
}

const char* missingText()
{
    return std::strerror(ENOENT);
}

int w_open(lua_State* L)
{
    const ScriptFileAccess access = scriptFileAccess(luaL_optstring(L, 2, "r"));
    if (confineArgument(L, 1, "io.open", access) == SCRIPT_PATH_UNRESOLVED) {
        // As the library answers a file it cannot open.
        lua_pushnil(L);
        lua_pushfstring(L, "%s: %s", lua_tostring(L, 1), missingText());
        lua_pushinteger(L, ENOENT);
        return 3;
    }
    return callWrapped(L);
}

// io.lines, io.input and io.output: a file name opens a file, nothing (or a file) does not.
int confineNamedFile(lua_State* L, const char* function, ScriptFileAccess access)
{
    if (lua_isstring(L, 1) && confineArgument(L, 1, function, access) == SCRIPT_PATH_UNRESOLVED)
        return luaL_error(L, "%s: %s: %s", function, lua_tostring(L, 1), missingText());
    return callWrapped(L);
}

int w_lines(lua_State* L)
{
    return confineNamedFile(L, "io.lines", SCRIPT_FILE_READ);
}

int w_input(lua_State* L)
{
    return confineNamedFile(L, "io.input", SCRIPT_FILE_READ);
}

int w_output(lua_State* L)
{
    return confineNamedFile(L, "io.output", SCRIPT_FILE_WRITE);
}

// ---- Loaders ------------------------------------------------------------------------------------

int w_loadstring(lua_State* L)
{
    std::size_t size = 0;
    const char* chunk = luaL_checklstring(L, 1, &size);
    if (isPrecompiledChunk(chunk, size))
        return refusePrecompiled(L, "loadstring");
    return callWrapped(L);
}

struct PieceReader {
    bool first = true;
    bool precompiled = false;
};

// load's reader: the script's function gives the chunk piece by piece; a first piece that starts
// a precompiled chunk ends the reading, and load raises its refusal afterwards.
const char* readPiece(lua_State* L, void* data, std::size_t* size)
{
    auto* reader = static_cast<PieceReader*>(data);
    luaL_checkstack(L, 2, "too many nested functions");
    lua_pushvalue(L, 1);
    lua_call(L, 0, 1);
    *size = 0;
    if (lua_isnil(L, -1))
        return nullptr;
    if (!lua_isstring(L, -1))
        luaL_error(L, "reader function must return a string");
    lua_replace(L, 3); // the reserved slot keeps the piece alive while the parser reads it
    const char* piece = lua_tolstring(L, 3, size);
    if (reader->first && *size > 0) {
        reader->first = false;
        if (isPrecompiledChunk(piece, *size)) {
            reader->precompiled = true;
            *size = 0;
            return nullptr;
        }
    }
    return piece;
}

int w_load(lua_State* L)
{
    const char* chunkName = luaL_optstring(L, 2, "=(load)");
    luaL_checktype(L, 1, LUA_TFUNCTION);
    lua_settop(L, 3);
    PieceReader reader;
    const int status = lua_load(L, readPiece, &reader, chunkName);
    if (reader.precompiled)
        return refusePrecompiled(L, "load");
    if (status == 0)
        return 1;
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

struct FileReader {
    std::FILE* file;
    bool extraLine; // the skipped "#" line still counts as a line
    char buffer[LUAL_BUFFERSIZE];
};

const char* readFile(lua_State*, void* data, std::size_t* size)
{
    auto* reader = static_cast<FileReader*>(data);
    if (reader->extraLine) {
        reader->extraLine = false;
        *size = 1;
        return "\n";
    }
    if (std::feof(reader->file)) {
        *size = 0;
        return nullptr;
    }
    *size = std::fread(reader->buffer, 1, sizeof reader->buffer, reader->file);
    return *size > 0 ? reader->buffer : nullptr;
}

// loadfile's and dofile's load of the named file, read as the library reads it (a first line
// starting with "#" is skipped). Leaves the path and the chunk, or the path and a message, and
// answers the load's status; refusals raise.
int loadConfinedFile(lua_State* L, const char* function)
{
    if (lua_isnoneornil(L, 1))
        return luaL_error(L, "%s from standard input is not available to scripts", function);
    lua_settop(L, 1);
    lua_pushfstring(L, "@%s", luaL_checkstring(L, 1)); // the chunk is named as the script named it
    const ScriptPathAnswer answer = confineArgument(L, 1, function, SCRIPT_FILE_READ);
    FileReader reader;
    reader.file = answer == SCRIPT_PATH_ALLOWED ? os::openFile(lua_tostring(L, 1), "rb") : nullptr;
    if (!reader.file) {
        lua_pushfstring(L, "cannot open %s", lua_tostring(L, 2) + 1);
        lua_remove(L, 2);
        return LUA_ERRFILE;
    }
    int c = std::getc(reader.file);
    reader.extraLine = c == '#';
    if (reader.extraLine) {
        while ((c = std::getc(reader.file)) != EOF && c != '\n') {
        }
        if (c == '\n')
            c = std::getc(reader.file);
    }
    const char first = char(c);
    if (c != EOF && isPrecompiledChunk(&first, 1)) {
        std::fclose(reader.file);
        return refusePrecompiled(L, function);
    }
    std::ungetc(c, reader.file);
    int status = lua_load(L, readFile, &reader, lua_tostring(L, 2));
    if (std::ferror(reader.file)) {
        lua_pop(L, 1);
        lua_pushfstring(L, "cannot read %s", lua_tostring(L, 2) + 1);
        status = LUA_ERRFILE;
    }
    std::fclose(reader.file);
    lua_remove(L, 2);
    return status;
}

int w_loadfile(lua_State* L)
{
    if (loadConfinedFile(L, "loadfile") == 0)
        return 1;
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

int w_dofile(lua_State* L)
{
    if (loadConfinedFile(L, "dofile") != 0)
        return lua_error(L);
    lua_call(L, 0, LUA_MULTRET);
    return lua_gettop(L) - 1;
}

struct Wrapper {
    const char* library; // null: a global
    const char* name;
    lua_CFunction function;
};

const Wrapper kWrappers[] = {
    {LUA_IOLIBNAME, "open", w_open},       {LUA_IOLIBNAME, "lines", w_lines},
    {LUA_IOLIBNAME, "input", w_input},     {LUA_IOLIBNAME, "output", w_output},
    {nullptr, "loadstring", w_loadstring}, {nullptr, "load", w_load},
    {nullptr, "loadfile", w_loadfile},     {nullptr, "dofile", w_dofile},
};

void installWrapper(lua_State* L, const Wrapper& wrapper)
{
    if (wrapper.library)
        lua_getfield(L, LUA_GLOBALSINDEX, wrapper.library);
    else
        lua_pushvalue(L, LUA_GLOBALSINDEX);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_getfield(L, -1, wrapper.name);
    lua_pushcclosure(L, wrapper.function, 1);
    lua_setfield(L, -2, wrapper.name);
    lua_pop(L, 1);
}

} // namespace

void confineScriptLibraries(lua_State* L)
{
    for (const LibraryRule& rule : kLibraryRules)
        refuseUnkept(L, rule);
    for (const Wrapper& wrapper : kWrappers)
        installWrapper(L, wrapper);
}

ScriptPathAnswer confineScriptPath(const char* path, ScriptFileAccess access, char* canonical,
                                   std::size_t capacity)
{
    std::string resolved;
    if (!os::canonicalPath(os::resolvePath(path).c_str(), resolved) || resolved.size() >= capacity)
        return SCRIPT_PATH_UNRESOLVED;
    std::string folders[3];
    const int count = reachableFolders(access, folders);
    for (int i = 0; i < count; ++i) {
        if (insideFolder(resolved, folders[i])) {
            std::memcpy(canonical, resolved.c_str(), resolved.size() + 1);
            return SCRIPT_PATH_ALLOWED;
        }
    }
    return SCRIPT_PATH_OUTSIDE;
}

ScriptFileAccess scriptFileAccess(const char* mode)
{
    return mode[0] == 'r' && !std::strchr(mode, '+') ? SCRIPT_FILE_READ : SCRIPT_FILE_WRITE;
}

bool isPrecompiledChunk(const char* bytes, std::size_t size)
{
    return size > 0 && bytes[0] == LUA_SIGNATURE[0];
}
