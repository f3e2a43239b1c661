#include "script/LuaVector.h"

#include "core/String.h"
#include "core/Vector.h"
#include "script/LuaRef.h"
#include "script/ScriptState.h"

#include <lua.hpp>

#include <cstring>

int vectorMetatableRef = kLuaNoRef;

namespace {

// Handed out in place of a missing vector; cleared again before every hand-out, so a caller that
// writes through it cannot change what the next one reads.
f32 zeroVector[3];

Vec3 operandAt(lua_State* L, int index)
{
    const f32* v = LuaVector::get(L, index);
    return {v[0], v[1], v[2]};
}

int pushVector(lua_State* L, const Vec3& v)
{
    LuaVector::push(L, v.x, v.y, v.z);
    return 1;
}

f32 numberAt(lua_State* L, int index)
{
    return f32(lua_tonumber(L, index));
}

constexpr int kVectorTextCapacity = 192; // three "%f" of the largest floats and the frame

void pushVectorText(lua_State* L, const Vec3& v)
{
    char text[kVectorTextCapacity];
    formatBounded(text, kVectorTextCapacity, "{x = %f, y = %f, z = %f}", double(v.x), double(v.y),
                  double(v.z));
    lua_pushstring(L, text);
}

// The text a value contributes to a concatenation: strings and numbers their own, vectors their
// text form, anything else the type's name and address, as the library's tostring gives it.
void pushValueText(lua_State* L, int index)
{
    if (const char* own = scriptValueText(L, index))
        lua_pushstring(L, own);
    else if (LuaVector::is(L, index))
        pushVectorText(L, operandAt(L, index));
    else
        lua_pushfstring(L, "%s: %p", luaL_typename(L, index), lua_topointer(L, index));
}

int w_length(lua_State* L)
{
    lua_pushnumber(L, vec3Length(operandAt(L, 1)));
    return 1;
}

int w_lengthSquared(lua_State* L)
{
    lua_pushnumber(L, vec3LengthSq(operandAt(L, 1)));
    return 1;
}

// The component a key names: 0, 1 or 2, or -1. Keys are read as text, so v[1] names nothing.
int componentOf(lua_State* L, int index)
{
    const char* key = scriptValueText(L, index);
    if (!key || !key[0] || key[1])
        return -1;
    return key[0] == 'x' ? 0 : key[0] == 'y' ? 1 : key[0] == 'z' ? 2 : -1;
}

int w_index(lua_State* L)
{
    const int component = componentOf(L, 2);
    if (component >= 0) {
        lua_pushnumber(L, LuaVector::get(L, 1)[component]);
        return 1;
    }
    const char* key = scriptValueText(L, 2);
    if (key && std::strcmp(key, "length") == 0)
        lua_pushcfunction(L, w_length);
    else if (key && std::strcmp(key, "lengthSquared") == 0)
        lua_pushcfunction(L, w_lengthSquared);
    else
        lua_pushnil(L);
    return 1;
}

int w_newindex(lua_State* L)
{
    const int component = componentOf(L, 2);
    if (component >= 0)
        LuaVector::get(L, 1)[component] = numberAt(L, 3);
    return 0;
}

int w_add(lua_State* L)
{
    return pushVector(L, operandAt(L, 1) + operandAt(L, 2));
}

int w_sub(lua_State* L)
{
    return pushVector(L, operandAt(L, 1) - operandAt(L, 2));
}

// v * w per component, v * s scaled; s * v is taken as v * s.
int w_mul(lua_State* L)
{
    const int vectorAt = LuaVector::is(L, 1) ? 1 : 2;
    const int otherAt = 3 - vectorAt;
    const Vec3 a = operandAt(L, vectorAt);
    if (LuaVector::is(L, otherAt)) {
        const Vec3 b = operandAt(L, otherAt);
        return pushVector(L, {a.x * b.x, a.y * b.y, a.z * b.z});
    }
    return pushVector(L, a * numberAt(L, otherAt));
}

// v / s multiplies by the reciprocal (a zero divisor gives infinities, never an error); s / v
// divides the number by each component.
int w_div(lua_State* L)
{
    if (!LuaVector::is(L, 1) && LuaVector::is(L, 2)) {
        const f32 s = numberAt(L, 1);
        const Vec3 b = operandAt(L, 2);
        return pushVector(L, {s / b.x, s / b.y, s / b.z});
    }
    return pushVector(L, operandAt(L, 1) * (1.0f / numberAt(L, 2)));
}

int w_unm(lua_State* L)
{
    return pushVector(L, -operandAt(L, 1));
}

int w_eq(lua_State* L)
{
    const Vec3 a = operandAt(L, 1), b = operandAt(L, 2);
    lua_pushboolean(L, a.x == b.x && a.y == b.y && a.z == b.z);
    return 1;
}

int w_tostring(lua_State* L)
{
    pushVectorText(L, operandAt(L, 1));
    return 1;
}

int w_concat(lua_State* L)
{
    pushValueText(L, 1);
    pushValueText(L, 2);
    lua_concat(L, 2);
    return 1;
}

int w_dotProduct(lua_State* L)
{
    lua_pushnumber(L, vec3Dot(operandAt(L, 1), operandAt(L, 2)));
    return 1;
}

int w_unitVector(lua_State* L)
{
    return pushVector(L, vec3Normalized(operandAt(L, 1))); // a zero vector stays as it is
}

const luaL_Reg kMetamethods[] = {
    {"__tostring", w_tostring}, {"__index", w_index},   {"__newindex", w_newindex}, {"__add", w_add},
    {"__sub", w_sub},           {"__div", w_div},       {"__mul", w_mul},           {"__eq", w_eq},
    {"__unm", w_unm},           {"__concat", w_concat}, {nullptr, nullptr},
};

void buildMetatable(lua_State* L)
{
    lua_newtable(L);
    for (const luaL_Reg* entry = kMetamethods; entry->name; ++entry) {
        lua_pushcfunction(L, entry->func);
        lua_setfield(L, -2, entry->name);
    }
    vectorMetatableRef = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_pushcfunction(L, w_dotProduct);
    lua_setfield(L, LUA_GLOBALSINDEX, "dot_product");
    lua_pushcfunction(L, w_unitVector);
    lua_setfield(L, LUA_GLOBALSINDEX, "unit_vector");
}

} // namespace

void LuaVector::push(lua_State* L, const f32* xyz)
{
    push(L, xyz[0], xyz[1], xyz[2]);
}

void LuaVector::push(lua_State* L, f32 x, f32 y, f32 z)
{
    if (vectorMetatableRef == kLuaNoRef)
        buildMetatable(L);
    f32* payload = static_cast<f32*>(lua_newuserdata(L, 3 * sizeof(f32)));
    payload[0] = x;
    payload[1] = y;
    payload[2] = z;
    lua_rawgeti(L, LUA_REGISTRYINDEX, vectorMetatableRef);
    lua_setmetatable(L, -2);
}

bool LuaVector::is(lua_State* L, int index)
{
    if (vectorMetatableRef == kLuaNoRef || lua_type(L, index) != LUA_TUSERDATA)
        return false;
    if (!lua_getmetatable(L, index))
        return false;
    lua_rawgeti(L, LUA_REGISTRYINDEX, vectorMetatableRef);
    const bool same = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return same;
}

f32* LuaVector::get(lua_State* L, int index)
{
    if (is(L, index))
        return static_cast<f32*>(lua_touserdata(L, index));
    zeroVector[0] = zeroVector[1] = zeroVector[2] = 0.0f;
    return zeroVector;
}

void resetVectorMetatable()
{
    if (vectorMetatableRef >= 0 && g_luaState)
        luaL_unref(g_luaState, LUA_REGISTRYINDEX, vectorMetatableRef);
    vectorMetatableRef = kLuaNoRef;
}

void forgetVectorMetatable()
{
    vectorMetatableRef = kLuaNoRef;
}
