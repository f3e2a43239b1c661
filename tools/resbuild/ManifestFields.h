// Readers of the fields of manifest entries, shared by the entry writers. Each takes the table at
// `table` (an absolute index) and leaves the stack as it found it.
#pragma once

#include "core/Types.h"

#include <lua.hpp>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace resbuild::manifest {

inline std::string stringField(lua_State* L, int table, const char* key)
{
    lua_getfield(L, table, key);
    const char* text =
        lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER ? lua_tostring(L, -1) : "";
    std::string value = text;
    lua_pop(L, 1);
    return value;
}

inline f32 numberField(lua_State* L, int table, const char* key, f32 fallback)
{
    lua_getfield(L, table, key);
    const f32 value = lua_isnumber(L, -1) ? f32(lua_tonumber(L, -1)) : fallback;
    lua_pop(L, 1);
    return value;
}

// A whole number such as a packed 0xAARRGGBB colour, read without passing through a float (which
// would lose its low bits); the fallback when missing or out of the u32 range.
inline u32 u32Field(lua_State* L, int table, const char* key, u32 fallback)
{
    lua_getfield(L, table, key);
    const lua_Number number = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : -1.0;
    lua_pop(L, 1);
    return number >= 0.0 && number <= 4294967295.0 ? u32(number) : fallback;
}

inline bool boolField(lua_State* L, int table, const char* key)
{
    lua_getfield(L, table, key);
    const bool value = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return value;
}

// Calls each(index) for the list items 1, 2, ... of the field, each pushed at the top.
template <typename F> void forEachItem(lua_State* L, int table, const char* key, F each)
{
    lua_getfield(L, table, key);
    if (lua_istable(L, -1)) {
        const int list = lua_gettop(L);
        for (int i = 1;; ++i) {
            lua_rawgeti(L, list, i);
            if (lua_isnil(L, -1)) {
                lua_pop(L, 1);
                break;
            }
            each(lua_gettop(L));
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
}

// Calls each(key, value index) for the string keys of the field's table, in key order.
template <typename F> void forEachNamed(lua_State* L, int table, const char* key, F each)
{
    std::vector<std::string> keys;
    lua_getfield(L, table, key);
    if (lua_istable(L, -1)) {
        const int map = lua_gettop(L);
        lua_pushnil(L);
        while (lua_next(L, map)) {
            if (lua_type(L, -2) == LUA_TSTRING)
                keys.emplace_back(lua_tostring(L, -2));
            lua_pop(L, 1);
        }
        std::sort(keys.begin(), keys.end());
        for (const std::string& name : keys) {
            lua_getfield(L, map, name.c_str());
            each(name, lua_gettop(L));
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
}

template <typename T> std::vector<T> numberList(lua_State* L, int table, const char* key)
{
    std::vector<T> values;
    forEachItem(L, table, key, [&](int item) { values.push_back(T(lua_tonumber(L, item))); });
    return values;
}

template <size_t N> void numberArray(lua_State* L, int table, const char* key, std::array<f32, N>& out)
{
    const std::vector<f32> values = numberList<f32>(L, table, key);
    for (size_t i = 0; i < N && i < values.size(); ++i)
        out[i] = values[i];
}

inline std::vector<std::string> stringList(lua_State* L, int table, const char* key)
{
    std::vector<std::string> values;
    forEachItem(L, table, key, [&](int item) {
        const char* text = lua_tostring(L, item);
        values.emplace_back(text ? text : "");
    });
    return values;
}

} // namespace resbuild::manifest
