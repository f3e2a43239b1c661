// LuaRef: the engine's handle on one script value, kept alive through a slot of the registry of
// g_luaState, with typed reads by key, index or dotted path, each with a default. Script commands
// read their parameter tables through it; game objects keep tables and callbacks in it.
//
// Text results point into the script state's own string storage (or, for numbers, into a few
// rotating static buffers): copy them before the next script operation.
#pragma once

#include "core/Types.h"

struct lua_State;

constexpr s32 kLuaNoRef = -2;  // empty: no value
constexpr s32 kLuaNilRef = -1; // the library's reference of nil

// Kind codes of kindOf and kindAt.
constexpr int kLuaKindNone = 0;   // nil, or a type without a code of its own
constexpr int kLuaKindString = 1; // a string that is no number
constexpr int kLuaKindNumber = 2; // a number, or a string convertible to one
constexpr int kLuaKindBoolean = 3;
constexpr int kLuaKindTable = 4;
constexpr int kLuaKindPointer = 5; // light userdata

class LuaRef {
public:
    LuaRef() = default;
    LuaRef(const LuaRef& other);
    LuaRef(LuaRef&& other) noexcept;
    // References the parent's value, then descends the path when there is one (the outcome of the
    // descent is not reported).
    LuaRef(const LuaRef& parent, const char* path);
    ~LuaRef();
    LuaRef& operator=(const LuaRef& other); // an empty other makes this empty
    LuaRef& operator=(LuaRef&& other) noexcept;

    static LuaRef fromTop(lua_State* L); // pops the top value (nil, or an empty stack, gives -1)
    static LuaRef fromStack(int index);  // a copy of the value at the index of the reading stack
    static LuaRef fromGlobalPath(const char* path);

    void setFromStack(int index);        // clears; references the value unless it is nil
    LuaRef& assign(const LuaRef& other); // an empty other gives -1 (nil)
    LuaRef& copyFrom(const LuaRef& other) { return assign(other); }
    void setGlobals();
    void createGlobalTable(const char* name); // a new empty table, also stored in that global
    void createTable();                       // a new empty table of its own
    void clear();                             // releases and becomes empty
    void release(); // releases the slot, keeps the number (the owner is about to drop the object)
    void push(lua_State* L) const; // nil for an empty reference

    // Keyed reads: an ordinary get of t[key] under the key rule. On a value that cannot be indexed
    // they raise the library's indexing error, like a script's own t[key], and so does a raising
    // metamethod. Every ordinary get and set here reads as scriptGetTable: where the raise would
    // reach no protected call (engine code reading outside any call), it ends the program as a
    // failed engine call does.
    f32 getFloat(const char* key, f32 fallback) const;
    const char* getString(const char* key, const char* fallback) const;
    bool getBool(const char* key, bool fallback) const;
    void* getPointer(const char* key, void* fallback) const;
    void getVector2(const char* key, f32* out, const f32* fallback) const;
    void getVector3(const char* key, f32* out, const f32* fallback) const; // also a vector value
    void getVector4(const char* key, f32* out, const f32* fallback) const;
    int kindOf(const char* key) const; // the key as a plain string
    // t[key] (the key as a plain string) into out when it is a table; else false, out untouched.
    bool getTable(const char* key, LuaRef& out) const;

    // Indexed reads t[i + 1], raw; defaults on anything but a table.
    f32 getFloatAt(int i, f32 fallback) const;
    bool getBoolAt(int i, bool fallback) const; // booleans only
    const char* getStringAt(int i, const char* fallback) const;
    int kindAt(int i) const;
    bool getTableAt(int index, LuaRef& out) const; // t[index] itself, 1-based
    // The n-th (from 0) table value in traversal order into out and n; else out untouched and the
    // number of table values seen.
    int getChildTable(int n, LuaRef& out) const;
    int count() const;                         // entries of every key
    const char* getStringByOrder(int n) const; // null past the last entry
    const char* toString() const;              // the text of the value itself, null if none
    int length() const;                        // the table length, as getn

    // Walks down a path such as a.b[3].c; false (left on the last table reached) when a step is no
    // table. The first step indexes like a keyed read.
    bool descend(const char* path);

    // Writes t[key] with an ordinary set, the key always a plain string; the reference itself stays.
    void setNumber(const char* key, int value) const;
    void setFloat(const char* key, f32 value) const;
    void setBool(const char* key, bool value) const;
    void setString(const char* key, const char* value) const;
    void setPointer(const char* key, void* value) const;
    // t[key] becomes (or stays) a table whose elements 1..n are the floats, set raw.
    void setVector2(const char* key, const f32* value) const;
    void setVector3(const char* key, const f32* value) const;
    void setVector4(const char* key, const f32* value) const;

    bool operator==(const LuaRef& other) const; // raw equality of the values
    bool operator!=(const LuaRef& other) const { return !(*this == other); }
    bool operator<(const LuaRef& other) const; // by the values' identity addresses

    bool empty() const { return ref == kLuaNoRef; }

    // The stack every operation works on: g_luaState's unless a script command has made its
    // calling thread current, so that an indexing error ends the calling script and no other.
    static lua_State* readingStack();
    static lua_State* setReadingStack(lua_State* L); // returns the previous one; null: g_luaState

    s32 ref = kLuaNoRef;

private:
    void pushKeyed(lua_State* L, const char* key) const; // pushes t[key] by the key rule
    void pushAt(lua_State* L, int index) const;          // pushes t[index] raw; nil if no table
    void setVector(const char* key, const f32* value, int count) const;
    lua_State* beginFieldWrite(const char* key) const; // pushes t and the key
    void takeTop(lua_State* L); // replaces the slot by a reference to the top value (popped)
};
