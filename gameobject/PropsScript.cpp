// The property sets' script side: reading a script table into a set, and the level scripts'
// "cNewGoProps" and "cNewMkProps", which define the named sets.
#include "gameobject/Props.h"
#include "script/LuaRef.h"

#include <lua.hpp>

#include <cstring>

namespace {

// Reads the table at index into out. Texts stay in the table's own storage, so the table must stay
// on the stack while out is used.
void readTable(lua_State* L, int index, PropTable& out)
{
    lua_pushnil(L);
    while (lua_next(L, index) != 0) {
        // Only name keys; the key's type is tested before any conversion, which would upset
        // the traversal.
        if (lua_type(L, -2) == LUA_TSTRING) {
            const char* key = lua_tostring(L, -2);
            const int type = lua_type(L, -1);
            PropValue value{key, kPropString, false, 0.0f, nullptr};
            if (type == LUA_TSTRING && std::strcmp(key, "name") == 0) {
                out.name = lua_tostring(L, -1);
            } else if (type == LUA_TSTRING && std::strcmp(key, "goParent") == 0) {
                out.goParent = lua_tostring(L, -1);
            } else if (std::strcmp(key, "name") == 0 || std::strcmp(key, "goParent") == 0) {
                // neither an entry nor a name
            } else if (type == LUA_TNUMBER || (type == LUA_TSTRING && lua_isnumber(L, -1))) {
                value.type = kPropFloat;
                value.number = f32(lua_tonumber(L, -1));
                out.entries.push_back(value);
            } else if (type == LUA_TSTRING) {
                value.text = lua_tostring(L, -1);
                out.entries.push_back(value);
            } else if (type == LUA_TBOOLEAN) {
                value.type = kPropBool;
                value.flag = lua_toboolean(L, -1) != 0;
                out.entries.push_back(value);
            }
        }
        lua_pop(L, 1);
    }
}

// Builds a named set from the table at index 1 unless the name is taken; markerSet also looks at
// the GoProps list.
void defineNamedSet(lua_State* L, bool markerSet)
{
    if (lua_type(L, 1) != LUA_TTABLE)
        return;
    PropTable table;
    readTable(L, 1, table);
    if (ZUvoGameObjectGenProps::findGoProps(table.name) ||
        (markerSet && ZUvoGameObjectGenProps::findMkProps(table.name)))
        return;
    // Named sets live for the rest of the run.
    ZUvoGameObjectGenProps* set = ZUvoGameObjectGenProps::keepScriptSet(std::make_unique<ZUvoGameObjectGenProps>());
    set->initFromEntries(&table, nullptr, true, markerSet);
}

int w_cNewGoProps(lua_State* L)
{
    defineNamedSet(L, false);
    return 0;
}

int w_cNewMkProps(lua_State* L)
{
    defineNamedSet(L, true);
    return 0;
}

const luaL_Reg kPropsFunctions[] = {
    {"cNewGoProps", w_cNewGoProps},
    {"cNewMkProps", w_cNewMkProps},
    {nullptr, nullptr},
};

} // namespace

void ZUvoGameObjectGenProps::initFromTable(const LuaRef* table, ZUvoGameObjectGenProps* given,
                                           bool registerSet, bool markerSet)
{
    lua_State* L = LuaRef::readingStack();
    if (!table || table->empty() || !L) {
        initFromEntries(nullptr, given, registerSet, markerSet);
        return;
    }
    table->push(L);
    if (lua_type(L, -1) != LUA_TTABLE) {
        lua_pop(L, 1);
        initFromEntries(nullptr, given, registerSet, markerSet);
        return;
    }
    PropTable read;
    readTable(L, lua_gettop(L), read);
    initFromEntries(&read, given, registerSet, markerSet);
    lua_pop(L, 1);
}

void registerPropsScripts(lua_State* L)
{
    for (const luaL_Reg* f = kPropsFunctions; f->name; ++f)
        lua_register(L, f->name, f->func);
}
