// The script vector type: a 12-byte userdata of three floats (x, y, z) with a metatable for
// component access, arithmetic, comparison and a text form. The engine pushes vectors for the
// positions it hands to scripts and reads the ones scripts pass.
#pragma once

#include "core/Types.h"

struct lua_State;
struct Vec3;

class LuaVector {
public:
    // Pushes a new vector; the first push builds the metatable and sets the globals
    // "dot_product" and "unit_vector".
    static void push(lua_State* L, const f32* xyz);
    static void push(lua_State* L, f32 x, f32 y, f32 z);
    static void push(lua_State* L, const Vec3& v);
    // A full userdata carrying the vector metatable; always false before the first push.
    static bool is(lua_State* L, int index);
    // The vector's own floats (writes change the script value), or the shared zero vector.
    static f32* get(lua_State* L, int index);
};

// Registry reference of the vector metatable; -2 until the first push.
extern int vectorMetatableRef;

// Releases the metatable reference so that the next push builds a fresh metatable.
void resetVectorMetatable();
// Forgets the reference without touching the state (the state is new or about to close).
void forgetVectorMetatable();
