// Reading the combat script tables: every loader walks a global table's entries in the script's
// own traversal order and reads numbers, texts and bit lists from each entry with its defaults.
#pragma once

#include "core/Types.h"
#include "script/LuaRef.h"

#include <string>
#include <vector>

namespace combat {

// The global of that name; empty without a script state (nothing to read then).
LuaRef globalTable(const char* name);

struct TableEntry {
    bool hasKeyText = false; // a string key, or a number key given as its text
    std::string keyText;
    LuaRef value;
};

// Every entry of the table in traversal order; empty for a non-table. The references are taken
// in one pass, so readers may run script reads of their own on them afterwards.
std::vector<TableEntry> entriesOf(const LuaRef& table);

// A decimal text's integer: blanks, an optional sign and the leading digits, saturating at the s32
// range; no digits give 0.
s32 decimalInteger(const char* text);

// The integer of a script number under key (truncated toward zero, saturating; NaN gives 0).
s32 readInteger(const LuaRef& table, const char* key, s32 fallback);
// The integer of list element i (from 0); fallback for a missing or non-number element.
s32 readIntegerAt(const LuaRef& list, int i, s32 fallback);
// The text under key, copied; fallback when missing.
std::string readText(const LuaRef& table, const char* key, const char* fallback = "");
// A text key read as a decimal integer ("texgroup"): a number or a digit text.
s32 readDecimalKey(const LuaRef& table, const char* key);

// The list under key of bit numbers 0..63 as a 64-bit set; numbers outside 0..63 are ignored.
// Nothing when the key holds no table.
u64 readBitList(const LuaRef& table, const char* key);
inline bool hasBit(u64 bits, int n)
{
    return n >= 0 && n < 64 && (bits >> n) & 1u;
}

// Whether the reference holds a table: entries of outside data may be anything.
bool isTable(const LuaRef& value);

// The sub-table under key into out; false when the key holds no table.
bool subTable(const LuaRef& table, const char* key, LuaRef& out);

} // namespace combat

