// Script text run on a Lua state and values read back, for tests: the few lines that every test of
// script functions would otherwise repeat.
#pragma once

#include <string>

struct lua_State;

// Runs a chunk; the error text when it fails, else "". The stack is emptied either way.
std::string runScript(lua_State* L, const char* code);

// The global's value as text: a string's or number's text, "true"/"false", otherwise "nil".
std::string scriptGlobal(lua_State* L, const char* name);

// The value of an expression as text: booleans "true"/"false", numbers with all 17 digits (so a
// rounding to single precision shows), strings themselves, anything else "nil"; "error: " and the
// message when the expression fails. The stack is left as it was.
std::string scriptValue(lua_State* L, const char* expression);

// The value of an expression as a number, 0 for a value that is none; an expression that fails
// fails the test.
double scriptNumber(lua_State* L, const char* expression);
