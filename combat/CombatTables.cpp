/*
 * Reads script tables into plain C++ values. The functions that touch the Lua stack directly first
 * ask for the reading stack, give an empty or false result without one, and leave the stack at the
 * height they found it. The keyed readers go through LuaRef and add number conversion, fallbacks
 * or a kind check.
 */
#include "combat/CombatTables.h"

#include "script/ScriptNumbers.h"

#include <lua.hpp>

namespace combat {

LuaRef globalTable(const char* name)
{
    if (!LuaRef::readingStack())
        return LuaRef();
    return LuaRef::fromGlobalPath(name);
}

// Entries come in lua_next order, which Lua leaves unspecified. A key that is neither string nor
// number still yields an entry, without key text.
std::vector<TableEntry> entriesOf(const LuaRef& table)
{
    std::vector<TableEntry> entries;
    lua_State* L = LuaRef::readingStack();
    if (!L || table.empty())
        return entries;
    const int top = lua_gettop(L);
    table.push(L);
    if (lua_istable(L, -1)) {
        lua_pushnil(L);
        while (lua_next(L, -2) != 0) {
            TableEntry entry;
            const int keyType = lua_type(L, -2);
            if (keyType == LUA_TSTRING || keyType == LUA_TNUMBER) {
                lua_pushvalue(L, -2); // a copy: converting the key itself would upset lua_next
                size_t length = 0;
                const char* text = lua_tolstring(L, -1, &length);
                entry.hasKeyText = text != nullptr;
                if (text)
                    entry.keyText.assign(text, length);
                lua_pop(L, 1);
            }
            // The copy is for the reference; the pop below then drops the original value and
            // leaves the key on top, where lua_next needs it.
            lua_pushvalue(L, -1);
            entry.value = LuaRef::fromTop(L);
            entries.push_back(std::move(entry));
            lua_pop(L, 1);
        }
    }
    lua_settop(L, top);
    return entries;
}

// Parses like atoi but saturates: " -12abc" gives -12, "0x10" gives 0 and "2147483648" gives
// 2147483647. Null gives 0.
s32 decimalInteger(const char* text)
{
    if (!text)
        return 0;
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\f' || *text == '\v')
        ++text;
    bool negative = false;
    if (*text == '-' || *text == '+')
        negative = *text++ == '-';
    s64 value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        // The cap is one above the largest s32, so that -2147483648 survives the negation below.
        if (value > s64(0x80000000))
            value = s64(0x80000000); // saturated: further digits cannot bring it back
    }
    if (negative)
        value = -value;
    if (value > 0x7fffffff)
        value = 0x7fffffff;
    return s32(value);
}

// The value travels as f32, which holds whole numbers exactly up to 16777216.
s32 readInteger(const LuaRef& table, const char* key, s32 fallback)
{
    return scriptInteger(table.getFloat(key, f32(fallback)));
}

s32 readIntegerAt(const LuaRef& list, int i, s32 fallback)
{
    return scriptInteger(list.getFloatAt(i, f32(fallback)));
}

std::string readText(const LuaRef& table, const char* key, const char* fallback)
{
    const char* text = table.getString(key, fallback);
    // Building a std::string from null is undefined, so a null result becomes an empty string.
    return text ? std::string(text) : std::string();
}

s32 readDecimalKey(const LuaRef& table, const char* key)
{
    return decimalInteger(table.getString(key, "0"));
}

bool isTable(const LuaRef& value)
{
    lua_State* L = LuaRef::readingStack();
    if (!L || value.empty())
        return false;
    value.push(L);
    const bool table = lua_istable(L, -1);
    lua_pop(L, 1);
    return table;
}

bool subTable(const LuaRef& table, const char* key, LuaRef& out)
{
    // On any other kind, out keeps its former value.
    if (table.kindOf(key) != kLuaKindTable)
        return false;
    out = LuaRef(table, key);
    return true;
}

u64 readBitList(const LuaRef& table, const char* key)
{
    LuaRef list;
    if (!subTable(table, key, list))
        return 0;
    u64 bits = 0;
    const int n = list.length();
    for (int i = 0; i < n; ++i) {
        const s32 bit = scriptInteger(list.getFloatAt(i, 0.0f));
        // Shifting a u64 by 64 or more is undefined, so numbers outside 0 to 63 are skipped. A
        // list of 0, 3, 3 gives 9; duplicates change nothing.
        if (bit >= 0 && bit < 64)
            bits |= u64(1) << bit;
    }
    return bits;
}

} // namespace combat
