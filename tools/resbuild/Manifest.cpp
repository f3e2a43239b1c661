/*
 * Runs a Lua manifest and turns the tables in the list it returns into resources of the output
 * file. The script runs to its end first; then the entries are read in order, and the
 * four-character type picks a writer from a shared table, with a plain byte copy for unlisted
 * types. Music streams are the exception: they gather in one set that is added after the last
 * entry. A failing writer's message gains the entry's name and then the path and entry number on
 * its way out, and entries read before a failure stay in the output writer.
 */
#include "tools/resbuild/Manifest.h"

#include "tools/resbuild/BodyWriter.h"
#include "tools/resbuild/DataTableWriter.h"
#include "tools/resbuild/FontWriter.h"
#include "tools/resbuild/LevelWriter.h"
#include "tools/resbuild/ListResourceWriter.h"
#include "tools/resbuild/NodeGraphWriter.h"
#include "tools/resbuild/PhysicsPackfileWriter.h"
#include "tools/resbuild/ScriptResourceWriter.h"
#include "tools/resbuild/SoundResourceWriter.h"
#include "tools/resbuild/SurfaceShaderWriter.h"
#include "tools/resbuild/SurfaceWriter.h"

#include <lua.hpp>

#include <cstdio>
#include <map>
#include <memory>

namespace resbuild {

namespace {

bool writeTableEntry(lua_State* L, int entry, const std::string&, ResourceData& out, std::string& error);
bool writeScriptEntry(lua_State* L, int entry, const std::string& folder, ResourceData& out,
                      std::string& error);

// Built on the first call, so a registration made during static initialisation finds the table
// ready. The reference lets registerEntryWriter change the same map that readEntry searches.
std::map<ResourceTag, EntryWriter>& entryWriters()
{
    static std::map<ResourceTag, EntryWriter> writers = {
        {makeResourceTag("tabl"), writeTableEntry},         {makeResourceTag("lua!"), writeScriptEntry},
        {makeResourceTag("hkx "), writePhysicsEntry},       {makeResourceTag("surf"), writeSurfaceEntry},
        {makeResourceTag("gshd"), writeSurfaceShaderEntry}, {makeResourceTag("wave"), writeSoundEntry},
        {makeResourceTag("rvbw"), writeReverbEntry},        {makeResourceTag("node"), writeNodeGraphEntry},
        {makeResourceTag("font"), writeFontEntry},          {makeResourceTag("levl"), writeLevelEntry},
        {makeResourceTag("body"), writeBodyEntry},          {makeResourceTag("banm"), writeAnimationEntry},
        {makeResourceTag("minf"), writeListEntry}};
    return writers;
}

// Keeps the slash, so a file name can be appended directly: "a/b/m.lua" gives "a/b/", and a bare
// "m.lua" gives an empty string.
std::string folderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool readFileBytes(const std::string& path, std::vector<u8>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    u8 buffer[65536];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + count);
    // A count of zero ends the loop at the file's end and on a read error alike; the error flag
    // tells them apart.
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

// The string field of the table at index, or null.
const char* stringField(lua_State* L, int index, const char* key)
{
    lua_getfield(L, index, key);
    // lua_isstring would also accept numbers; the exact type test makes a numeric field count as
    // absent.
    const char* value = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : nullptr;
    lua_pop(L, 1); // the string stays alive as the table's field
    return value;
}

bool writeBytesEntry(lua_State* L, int entry, const std::string& folder, ResourceData& out,
                     std::string& error)
{
    // `text` wins over `file` when both are given, and its explicit length keeps zero bytes inside
    // the string.
    lua_getfield(L, entry, "text");
    if (lua_type(L, -1) == LUA_TSTRING) {
        size_t length = 0;
        const char* text = lua_tolstring(L, -1, &length);
        out.append(text, u32(length));
        lua_pop(L, 1);
        return true;
    }
    lua_pop(L, 1);
    const char* file = stringField(L, entry, "file");
    if (!file) {
        error = "needs a `file` or a `text`";
        return false;
    }
    // The folder is the main manifest's, also for entries that came from an included file in
    // another folder.
    const std::string path = file[0] == '/' ? std::string(file) : folder + file;
    std::vector<u8> bytes;
    if (!readFileBytes(path, bytes)) {
        error = "cannot read " + path;
        return false;
    }
    out.append(bytes.data(), u32(bytes.size()));
    return true;
}

// A script's source from `file` or `text`, behind the script resource's two header words.
bool writeScriptEntry(lua_State* L, int entry, const std::string& folder, ResourceData& out,
                      std::string& error)
{
    ResourceData source;
    if (!writeBytesEntry(L, entry, folder, source, error))
        return false;
    out = writeScriptResource(std::string(source.bytes().begin(), source.bytes().end()));
    return true;
}

// The entry of a type without a writer: its bytes, or with `chunk = true` the same bytes behind the
// script resource's header words, the layout the game reads 'raw ' resources in.
bool writeUntypedEntry(lua_State* L, int entry, const std::string& folder, ResourceData& out,
                       std::string& error)
{
    lua_getfield(L, entry, "chunk");
    const bool chunk = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return (chunk ? writeScriptEntry : writeBytesEntry)(L, entry, folder, out, error);
}

bool writeTableEntry(lua_State* L, int entry, const std::string&, ResourceData& out, std::string& error)
{
    std::vector<std::string> columns;
    lua_getfield(L, entry, "columns");
    if (!lua_istable(L, -1)) {
        error = "needs a `columns` list";
        lua_pop(L, 1);
        return false;
    }
    for (int i = 1;; ++i) {
        lua_rawgeti(L, -1, i);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            break;
        }
        // An item that is neither string nor number gets an empty name but still takes its place,
        // so later columns keep their cell numbers.
        columns.emplace_back(lua_tostring(L, -1) ? lua_tostring(L, -1) : "");
        lua_pop(L, 1);
    }
    lua_pop(L, 1);

    std::vector<std::vector<TableCell>> rows;
    lua_getfield(L, entry, "rows");
    if (!lua_istable(L, -1) && !lua_isnil(L, -1)) {
        error = "`rows` must be a list of rows";
        lua_pop(L, 1);
        return false;
    }
    // The `rows` value, table or nil, is back on top of the stack whenever the loop ends, so one
    // pop below fits both. The first item that is not a table ends the rows.
    for (int r = 1; lua_istable(L, -1); ++r) {
        lua_rawgeti(L, -1, r);
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            break;
        }
        std::vector<TableCell> row;
        // Cells are read by column, so nil in a row constructor makes an empty cell.
        for (int c = 1; c <= int(columns.size()); ++c) {
            lua_rawgeti(L, -1, c);
            // Goes by the Lua type, so the string "12" stays text while 12 becomes a number.
            // Numbers narrow to 32-bit floats: 16777217 becomes 16777216.
            if (lua_type(L, -1) == LUA_TNUMBER)
                row.push_back(TableCell::number(f32(lua_tonumber(L, -1))));
            else if (lua_type(L, -1) == LUA_TSTRING)
                row.push_back(TableCell::text(lua_tostring(L, -1)));
            else
                row.push_back(TableCell::empty());
            lua_pop(L, 1);
        }
        rows.push_back(std::move(row));
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    out = writeDataTable(columns, rows);
    return true;
}

// Spaces fill a short code, so "hkx" finds the writer listed under "hkx "; characters past the
// fourth are ignored.
ResourceTag tagFromCode(const char* code)
{
    char padded[4] = {' ', ' ', ' ', ' '};
    for (int i = 0; i < 4 && code[i]; ++i)
        padded[i] = code[i];
    return makeResourceTag(padded);
}

// include(file): runs another Lua file, named relative to the manifest's folder, in the same
// state and answers its first result, so manifests share entries and helper functions. Only Lua
// values are alive here, since a failure raises a script error.
int includeFile(lua_State* L)
{
    luaL_checkstring(L, 1);
    if (lua_tostring(L, 1)[0] == '/') {
        // Both branches leave the full path on top of the stack, where luaL_loadfile takes it.
        lua_settop(L, 1);
    } else {
        lua_pushvalue(L, lua_upvalueindex(1));
        lua_pushvalue(L, 1);
        lua_concat(L, 2);
    }
    if (luaL_loadfile(L, lua_tostring(L, -1)) != 0)
        return lua_error(L);
    // Unprotected, so an error in the included file travels on to the protected call around the
    // script. A file that returns nothing answers nil, and a second include of the same file runs
    // it again.
    lua_call(L, 0, 1);
    return 1;
}

struct LuaCloser {
    void operator()(lua_State* L) const { lua_close(L); }
};

// The io, os and package libraries are not opened, so manifests run without them.
void openSafeLibraries(lua_State* L)
{
    const luaL_Reg libraries[] = {
        {"", luaopen_base},
        {LUA_TABLIBNAME, luaopen_table},
        {LUA_STRLIBNAME, luaopen_string},
        {LUA_MATHLIBNAME, luaopen_math},
    };
    for (const luaL_Reg& library : libraries) {
        lua_pushcfunction(L, library.func);
        lua_pushstring(L, library.name);
        lua_call(L, 1, 0);
    }
}

bool readEntry(lua_State* L, int entry, const std::string& folder, ResourceFileWriter& writer,
               MusicStreamSet& music, std::string& error)
{
    const char* name = stringField(L, entry, "name");
    const char* type = stringField(L, entry, "type");
    if (!name || !type || !type[0]) {
        error = "needs a `name` and a `type`";
        return false;
    }
    const ResourceTag tag = tagFromCode(type);
    lua_getfield(L, entry, "missing");
    const bool missing = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    // Tested before the type picks a writer, so an entry marked missing needs no data fields.
    if (missing) {
        writer.addMissing(name, tag);
        return true;
    }
    // Taken before the writer table is searched, so a writer registered for this tag is not
    // called.
    if (tag == makeResourceTag("musc")) {
        // A stream's data go into the file's streamed data, laid out once every entry is read.
        PcmSamples samples;
        if (!readSampleSource(L, entry, folder, samples, error)) {
            error = std::string("\"") + name + "\": " + error;
            return false;
        }
        music.add(name, samples);
        return true;
    }
    ResourceData data;
    auto custom = entryWriters().find(tag);
    const EntryWriter write = custom != entryWriters().end() ? custom->second : writeUntypedEntry;
    if (!write(L, entry, folder, data, error)) {
        error = std::string("\"") + name + "\": " + error;
        return false;
    }
    writer.add(name, tag, std::move(data));
    return true;
}

} // namespace

// Replaces a writer already listed for the tag, built-in ones included, for the entries read from
// then on.
void registerEntryWriter(ResourceTag tag, EntryWriter writer)
{
    entryWriters()[tag] = writer;
}

bool readManifest(const std::string& path, ResourceFileWriter& writer, std::string& error)
{
    std::unique_ptr<lua_State, LuaCloser> state(luaL_newstate());
    lua_State* L = state.get();
    if (!L) {
        error = path + ": cannot create a script state";
        return false;
    }
    openSafeLibraries(L);
    const std::string folder = folderOf(path);
    // The folder becomes the closure's first upvalue, which includeFile puts before relative
    // names.
    lua_pushstring(L, folder.c_str());
    lua_pushcclosure(L, includeFile, 1);
    lua_setglobal(L, "include");
    // Either failure leaves its error value on top of the stack. A script may raise a table, which
    // lua_tostring answers with null, and then the fixed message is used.
    if (luaL_loadfile(L, path.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
        error = lua_tostring(L, -1) ? lua_tostring(L, -1) : path + ": cannot run";
        return false;
    }
    if (!lua_istable(L, -1)) {
        error = path + ": the manifest must return a table of entries";
        return false;
    }
    const int entries = lua_gettop(L);
    MusicStreamSet music;
    for (int i = 1;; ++i) {
        lua_rawgeti(L, entries, i);
        // The first nil ends the list, so entries after a gap are not read.
        if (lua_isnil(L, -1))
            break;
        if (!lua_istable(L, -1)) {
            error = path + ": entry " + std::to_string(i) + " is not a table";
            return false;
        }
        if (!readEntry(L, lua_gettop(L), folder, writer, music, error)) {
            error = path + ": entry " + std::to_string(i) + " " + error;
            return false;
        }
        lua_pop(L, 1);
    }
    // Reached only when every entry was read; a failing entry returns earlier, and then no stream
    // is added.
    if (!music.empty())
        music.addTo(writer);
    return true;
}

} // namespace resbuild
