// Script globals that give field-style access to an engine registry: a zero-sized userdata whose
// metatable reads and writes the registry by key. "options" reads and writes the option and debug
// variables by path; the game library builds "gamestate" the same way.
#pragma once

struct lua_State;

using ScriptFieldFunction = int (*)(lua_State* L);

// Empties the stack, makes the userdata with "__index" and "__newindex" and stores it in the
// global of that name.
void registerFieldTable(lua_State* L, const char* globalName, ScriptFieldFunction index,
                        ScriptFieldFunction newIndex);

// The key of a field access as text: a string unchanged, a number its text, otherwise null.
const char* fieldKeyText(lua_State* L, int index);

// "options": options[path] reads the variable's integer value (nil for an unknown path);
// assigning stores the value truncated toward zero and calls its change callback, without a range
// check; unknown paths ignore writes.
void registerOptionsTable(lua_State* L);
int optionsIndex(lua_State* L);
int optionsNewIndex(lua_State* L);
