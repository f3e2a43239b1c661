/*
 * Checks the vector value of the script language from both sides: by script text run in a fresh
 * state, and by direct calls of push, is and get on its stack. Each table row is Lua code that
 * asserts what it expects, and it passes when the run gives back an empty error text. The separate
 * tests cover when the globals appear, what pointer engine code receives, and what a new metatable
 * means for older values.
 */
#include "script/LuaVector.h"
#include "tests/script/ScriptFixture.h"

#include <gtest/gtest.h>
#include <lua.hpp>

namespace {

// lua_tonumber answers 0 for an argument that is absent or not a number, so vec() gives zeros. The
// casts narrow each component to single precision, which is why vec(0.1, 0, 0).x differs from the
// double 0.1.
int w_vec(lua_State* L)
{
    LuaVector::push(L, f32(lua_tonumber(L, 1)), f32(lua_tonumber(L, 2)), f32(lua_tonumber(L, 3)));
    return 1;
}

class LuaVectorTest : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        lua_register(L, "vec", w_vec);
    }
};

struct VectorCase {
    const char* what;
    const char* code; // runs with vec(x, y, z) available; must not raise
};

// The rows also fix the lenient cases: a non-number assigned to x stores 0, and adding 5 leaves
// the vector as it was. In the division row v.z is 0 / 0, a NaN, which is the one number that
// differs from itself.
const VectorCase kVectorCases[] = {
    {"components", "local v = vec(1, 2, 3) assert(v.x == 1 and v.y == 2 and v.z == 3)"},
    {"unknown keys", "local v = vec(1, 2, 3) assert(v.w == nil and v.len == nil and v[1] == nil)"},
    {"length", "local v = vec(3, 4, 0) assert(type(v.length) == 'function' and v:length() == 5)"},
    {"lengthSquared", "assert(vec(1, 2, 2):lengthSquared() == 9)"},
    {"assign number", "local v = vec(1, 2, 3) v.y = 9 assert(v.y == 9)"},
    {"assign non-number", "local v = vec(1, 2, 3) v.x = 'abc' assert(v.x == 0)"},
    {"assign other key", "local v = vec(1, 2, 3) v.q = 1 v[1] = 5 assert(v.q == nil and v == vec(1, 2, 3))"},
    {"add", "assert(vec(1, 2, 3) + vec(1, 1, 1) == vec(2, 3, 4))"},
    {"add non-vector", "assert(vec(1, 2, 3) + 5 == vec(1, 2, 3))"},
    {"sub", "assert(vec(1, 2, 3) - vec(1, 1, 1) == vec(0, 1, 2))"},
    {"scale", "assert(vec(1, 2, 3) * 2 == vec(2, 4, 6))"},
    {"scale first", "assert(2 * vec(1, 2, 3) == vec(2, 4, 6))"},
    {"product", "assert(vec(1, 2, 3) * vec(2, 2, 2) == vec(2, 4, 6))"},
    {"divide", "assert(vec(2, 4, 6) / 2 == vec(1, 2, 3))"},
    {"divide by zero",
     "local v = vec(1, -1, 0) / 0 assert(v.x == math.huge and v.y == -math.huge and v.z ~= v.z)"},
    {"number over vector", "assert(8 / vec(2, 4, 8) == vec(4, 2, 1))"},
    {"negate", "assert(-vec(1, -2, 3) == vec(-1, 2, -3))"},
    {"equal values", "local a, b = vec(1, 2, 3), vec(1, 2, 3) assert(a == b and rawequal(a, b) == false)"},
    {"unequal", "assert(vec(1, 2, 3) ~= vec(1, 2, 4))"},
    {"text", "assert(tostring(vec(1, 2.5, -3)) == '{x = 1.000000, y = 2.500000, z = -3.000000}')"},
    {"string first", "assert('at ' .. vec(0, 0, 1) == 'at {x = 0.000000, y = 0.000000, z = 1.000000}')"},
    {"vector first", "assert(vec(1, 0, 0) .. '!' == '{x = 1.000000, y = 0.000000, z = 0.000000}!')"},
    {"number first", "assert(5 .. vec(0, 0, 0) == '5{x = 0.000000, y = 0.000000, z = 0.000000}')"},
    {"two vectors",
     "assert(vec(1, 1, 1) .. vec(2, 2, 2) == "
     "'{x = 1.000000, y = 1.000000, z = 1.000000}{x = 2.000000, y = 2.000000, z = 2.000000}')"},
    {"unit of zero", "local v = vec(0, 0, 0) assert(unit_vector(v) == vec(0, 0, 0))"},
    {"unit", "local v = vec(0, 3, 4) local u = unit_vector(v) assert(math.abs(u.y - 0.6) < 1e-6 and "
             "math.abs(u.z - 0.8) < 1e-6)"},
    {"unit is new", "local v = vec(0, 3, 4) unit_vector(v) assert(v.y == 3)"},
    {"dot", "local a = vec(1, 2, 3) assert(dot_product(a, vec(4, 5, 6)) == 32)"},
    {"dot with non-vector", "local a = vec(1, 2, 3) assert(dot_product(a, {1, 2, 3}) == 0)"},
    {"single precision", "assert(vec(0.1, 0, 0).x ~= 0.1)"},
};

class LuaVectorScripts : public LuaVectorTest, public testing::WithParamInterface<VectorCase> {};

TEST_P(LuaVectorScripts, Run)
{
    EXPECT_EQ(run(GetParam().code), "") << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Vectors, LuaVectorScripts, testing::ValuesIn(kVectorCases), caseName<VectorCase>);

TEST_F(LuaVectorTest, GlobalsArriveWithTheFirstVector)
{
    // Registering vec does not define dot_product; the first push does, so this has to be read
    // before any push.
    EXPECT_EQ(global("dot_product"), "nil");
    EXPECT_FALSE(LuaVector::is(L, 1));
    LuaVector::push(L, 1, 2, 3);
    EXPECT_TRUE(LuaVector::is(L, -1));
    lua_pop(L, 1);
    EXPECT_EQ(run("assert(type(dot_product) == 'function' and type(unit_vector) == 'function')"), "");
}

TEST_F(LuaVectorTest, GetGivesTheScriptValueOrZeros)
{
    LuaVector::push(L, 1, 2, 3);
    // The pointer leads to the value's own components, so the second get reads the 8 written here.
    LuaVector::get(L, -1)[1] = 8;
    EXPECT_EQ(LuaVector::get(L, -1)[1], 8.0f);

    lua_newtable(L);
    lua_pushnumber(L, 4);
    lua_pushlightuserdata(L, &L);
    // From the bottom the stack holds the vector, the table, the number and the light userdata, so
    // -3 to -1 visit just the three that are no vector.
    for (int index = -3; index <= -1; ++index) {
        f32* zero = LuaVector::get(L, index);
        EXPECT_FALSE(LuaVector::is(L, index));
        EXPECT_EQ(zero[0] + zero[1] + zero[2], 0.0f);
        zero[0] = 5; // a careless writer cannot change the next hand-out
    }
    EXPECT_EQ(LuaVector::get(L, -1)[0], 0.0f);
    lua_settop(L, 0);
}

TEST_F(LuaVectorTest, ResetBuildsAFreshMetatable)
{
    LuaVector::push(L, 1, 2, 3);
    // Pops the vector but keeps it alive as a global, so that it can be tested after the reset.
    lua_setfield(L, LUA_GLOBALSINDEX, "old");
    resetVectorMetatable();
    EXPECT_EQ(vectorMetatableRef, -2);
    LuaVector::push(L, 1, 2, 3);
    // Puts the old value on top, which leaves the new one at -2.
    lua_getfield(L, LUA_GLOBALSINDEX, "old");
    EXPECT_TRUE(LuaVector::is(L, -2));
    EXPECT_FALSE(LuaVector::is(L, -1)); // the old value carries the old metatable
    lua_settop(L, 0);
}

} // namespace
