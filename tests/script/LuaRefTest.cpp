/*
 * Checks how LuaRef, a C++ handle to a Lua value, is created, copied, compared, read, written and
 * moved along paths. Most tests build a value from a Lua expression, take it off the stack into a
 * reference and read it back with defaults that reveal a failed read. Writes go the other way and
 * are checked by Lua assertions. Several tests finish by checking that the stack is empty, since a
 * leftover value would shift what later calls find there.
 */
#include "script/LuaRef.h"
#include "script/LuaVector.h"
#include "tests/script/ScriptFixture.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

namespace {

class LuaRefTest : public ScriptFixture {
protected:
    // A reference to the value of a script expression.
    LuaRef value(const char* expression)
    {
        const std::string code = std::string("return ") + expression;
        EXPECT_EQ(luaL_dostring(L, code.c_str()), 0) << lua_tostring(L, -1);
        return LuaRef::fromTop(L);
    }
};

TEST_F(LuaRefTest, NilAndEmptyReferences)
{
    lua_pushnil(L);
    const LuaRef nilRef = LuaRef::fromTop(L);
    EXPECT_EQ(nilRef.ref, kLuaNilRef);
    // A read by position on nil gives the default, whereas a read by key raises a Lua error, as
    // the last test shows.
    EXPECT_EQ(nilRef.getFloatAt(0, 3.5f), 3.5f);
    const LuaRef empty;
    // Never assigned and nil are two different marks. Assigning from a reference that was never
    // set yields the nil mark, so the difference is not carried over.
    EXPECT_EQ(empty.ref, kLuaNoRef);
    LuaRef copy;
    copy.assign(empty);
    EXPECT_EQ(copy.ref, kLuaNilRef);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaRefTest, CopiesTakeTheirOwnSlotAndReleaseIt)
{
    LuaRef table = value("{speed = 4}");
    LuaRef second(table);
    // The slots differ but the references compare equal: equality looks at the Lua value, not the
    // slot number. Clearing one therefore leaves the other readable.
    EXPECT_NE(second.ref, table.ref);
    EXPECT_TRUE(second == table);
    table.clear();
    EXPECT_EQ(second.getFloat("speed", 0.0f), 4.0f);
    LuaRef third = value("{}");
    EXPECT_FALSE(third == second);
    third = second;
    EXPECT_TRUE(third == second);
}

// One row holds a Lua table and a key, with the result expected from each of the three readers.
struct ReadCase {
    const char* table;
    // Not a path: "a.b" finds the field with that literal name. "12" finds the number index 12,
    // while "#12" finds the string key '12'. "_x" finds x.
    const char* key;
    f32 floatValue;   // getFloat with default -1
    bool boolValue;   // getBool with default true
    const char* text; // getString with default "dflt"
};

// Number, bool and text rules side by side; each row is one field read three ways.
const ReadCase kReadCases[] = {
    {"{v = 2.5}", "v", 2.5f, true, "2.5"},
    {"{v = '2.5'}", "v", 2.5f, true, "2.5"},
    {"{v = ' 7 '}", "v", 7.0f, true, " 7 "},
    {"{v = 'abc'}", "v", -1.0f, true, "abc"},
    {"{v = 0}", "v", 0.0f, false, "0"},
    {"{v = '0'}", "v", 0.0f, false, "0"},
    {"{v = 2}", "v", 2.0f, true, "2"},
    {"{v = 0.1}", "v", 0.1f, true, "0.1"},
    {"{v = false}", "v", -1.0f, false, "dflt"},
    {"{v = {}}", "v", -1.0f, true, "dflt"},
    {"{}", "v", -1.0f, true, "dflt"},
    {"{[12] = 5}", "12", 5.0f, true, "5"},
    {"{['a.b'] = 3, a = {b = 9}}", "a.b", 3.0f, true, "3"},
    {"{x = 6}", "_x", 6.0f, true, "6"},
    {"{['12'] = 1}", "#12", 1.0f, true, "1"},
};

class LuaRefReads : public LuaRefTest, public testing::WithParamInterface<ReadCase> {};

TEST_P(LuaRefReads, FollowTheCoercionAndKeyRules)
{
    // The defaults -1 and "dflt" appear in no table, so seeing one means the read fell back. A
    // true bool may be the value or the default; the rows expecting false are the ones that prove
    // a bool was read.
    const ReadCase& c = GetParam();
    const LuaRef t = value(c.table);
    EXPECT_FLOAT_EQ(t.getFloat(c.key, -1.0f), c.floatValue) << c.table;
    EXPECT_EQ(t.getBool(c.key, true), c.boolValue) << c.table;
    EXPECT_STREQ(t.getString(c.key, "dflt"), c.text) << c.table;
    EXPECT_EQ(lua_gettop(L), 0);
}

// Each row becomes its own test, so a new rule needs just a new row.
INSTANTIATE_TEST_SUITE_P(Fields, LuaRefReads, testing::ValuesIn(kReadCases));

TEST_F(LuaRefTest, KeyedReadsUseMetamethodsAndIndexedReadsDoNot)
{
    // The table is empty, so the 11 can come from __index alone. The read by position bypasses it
    // and gives its default.
    const LuaRef t = value("setmetatable({}, {__index = function(t, k) return 11 end})");
    EXPECT_EQ(t.getFloat("anything", 0.0f), 11.0f);
    EXPECT_EQ(t.getFloatAt(0, -1.0f), -1.0f);
}

TEST_F(LuaRefTest, IndexedReads)
{
    const LuaRef t = value("{1.5, true, 'x', {}, 7}");
    // These readers count from 0, so position 0 is Lua's element 1. getBoolAt is also stricter
    // than getBool, which turns a number into a bool.
    EXPECT_EQ(t.getFloatAt(0, 0.0f), 1.5f);
    EXPECT_TRUE(t.getBoolAt(1, false));
    EXPECT_TRUE(t.getBoolAt(0, true)); // numbers are no booleans here
    EXPECT_STREQ(t.getStringAt(2, nullptr), "x");
    EXPECT_STREQ(t.getStringAt(4, nullptr), "7");
    EXPECT_EQ(t.kindAt(0), kLuaKindNumber);
    EXPECT_EQ(t.kindAt(1), kLuaKindBoolean);
    EXPECT_EQ(t.kindAt(2), kLuaKindString);
    EXPECT_EQ(t.kindAt(3), kLuaKindTable);
    EXPECT_EQ(t.kindAt(9), kLuaKindNone);
    EXPECT_EQ(t.length(), 5);
    LuaRef inner;
    // getTableAt counts from 1, unlike the readers above: 4 is the empty table that kindAt found
    // at 3.
    EXPECT_TRUE(t.getTableAt(4, inner));
    EXPECT_EQ(inner.count(), 0);
    EXPECT_FALSE(t.getTableAt(1, inner));
}

TEST_F(LuaRefTest, KindOfTakesTheKeyAsItIs)
{
    // The address of a fixture member serves as a pointer value that is easy to recognise. It goes
    // through a global because a Lua table expression has no way to write a pointer.
    lua_pushlightuserdata(L, &L);
    lua_setfield(L, LUA_GLOBALSINDEX, "somePointer");
    const LuaRef t = value("{s = 'text', n = '12', b = false, p = somePointer, ['1'] = 1}");
    EXPECT_EQ(t.kindOf("s"), kLuaKindString);
    // A string that reads as a number is reported as a number, so '12' and 12 cannot be told apart
    // by kind.
    EXPECT_EQ(t.kindOf("n"), kLuaKindNumber);
    EXPECT_EQ(t.kindOf("b"), kLuaKindBoolean);
    EXPECT_EQ(t.kindOf("p"), kLuaKindPointer);
    EXPECT_EQ(t.kindOf("1"), kLuaKindNumber); // the string key "1", not index 1
    EXPECT_EQ(t.getPointer("p", nullptr), &L);
    EXPECT_EQ(t.getPointer("s", nullptr), nullptr);
}

TEST_F(LuaRefTest, VectorReads)
{
    const f32 fallback[3] = {7, 8, 9};
    f32 out[4];
    // Components fall back one by one: 1 is taken, '2' is converted, and 'x' gives way to the
    // third fallback, 9.
    value("{v = {1, '2', 'x'}}").getVector3("v", out, fallback);
    EXPECT_EQ(std::vector<f32>(out, out + 3), (std::vector<f32>{1, 2, 9}));
    LuaVector::push(L, 5, 6, 7);
    lua_setfield(L, LUA_GLOBALSINDEX, "someVector");
    value("{v = someVector}").getVector3("v", out, fallback);
    EXPECT_EQ(std::vector<f32>(out, out + 3), (std::vector<f32>{5, 6, 7}));
    // A field that is neither a table nor a vector yields the whole fallback.
    value("{v = 4}").getVector3("v", out, fallback);
    EXPECT_EQ(std::vector<f32>(out, out + 3), (std::vector<f32>{7, 8, 9}));
    const f32 four[4] = {0, 0, 0, 1};
    // The nil in the middle does not end the read: 2 is still taken as the third component, and
    // the missing fourth becomes 1.
    value("{q = {0.5, nil, 2}}").getVector4("q", out, four);
    EXPECT_EQ(std::vector<f32>(out, out + 4), (std::vector<f32>{0.5f, 0, 2, 1}));
}

TEST_F(LuaRefTest, ChildTablesInTraversalOrder)
{
    const LuaRef t = value("{x = {tag = 1}, y = 5, z = {tag = 2}}");
    LuaRef first, second, untouched;
    EXPECT_EQ(t.getChildTable(0, first), 0);
    EXPECT_EQ(t.getChildTable(1, second), 1);
    EXPECT_FALSE(first == second);
    // Lua does not fix the order in which it visits string keys, so the test compares the sum of
    // both tags, 1 + 2, instead of expecting x first.
    EXPECT_EQ(first.getFloat("tag", 0) + second.getFloat("tag", 0), 3.0f);
    // There is no third table, yet the call returns 2, just as a successful one would. The output
    // reference that stays empty is what tells the caller.
    EXPECT_EQ(t.getChildTable(2, untouched), 2);
    EXPECT_TRUE(untouched.empty());
    // count() includes the plain number y, while getChildTable skips it.
    EXPECT_EQ(t.count(), 3);
}

TEST_F(LuaRefTest, StringByOrderAndOwnText)
{
    const LuaRef t = value("{'only'}");
    EXPECT_STREQ(t.getStringByOrder(0), "only");
    EXPECT_EQ(t.getStringByOrder(1), nullptr);
    EXPECT_STREQ(value("3.25").toString(), "3.25");
    // A table has no text of its own, so the result is null and not an empty string.
    EXPECT_EQ(value("{}").toString(), nullptr);
}

TEST_F(LuaRefTest, DescendWalksPaths)
{
    LuaRef t = value("{a = {b = {[3] = {c = {mark = 1}}}}}");
    // descend moves the reference itself, so the later read starts from the table at the end of
    // the path.
    EXPECT_TRUE(t.descend("a.b[3].c"));
    EXPECT_EQ(t.getFloat("mark", 0.0f), 1.0f);

    LuaRef partial = value("{a = {mark = 2}}");
    // On failure the reference does not return to its start. A caller that still needs the start
    // has to keep a copy.
    EXPECT_FALSE(partial.descend("a.z"));
    EXPECT_EQ(partial.getFloat("mark", 0.0f), 2.0f); // left on t.a

    LuaRef indexed = value("{{mark = 3}}");
    // A path step made of digits finds the number index without brackets.
    EXPECT_TRUE(indexed.descend("1"));
    EXPECT_EQ(indexed.getFloat("mark", 0.0f), 3.0f);

    LuaRef bracketed = value("{levels = {[2] = {name = {mark = 4}}}}");
    EXPECT_TRUE(bracketed.descend("levels[2].name"));
    EXPECT_EQ(bracketed.getFloat("mark", 0.0f), 4.0f);

    LuaRef unchanged = value("{mark = 5}");
    // An empty path succeeds and stays where it is.
    EXPECT_TRUE(unchanged.descend(""));
    EXPECT_EQ(unchanged.getFloat("mark", 0.0f), 5.0f);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaRefTest, GlobalPathsAndGlobalTables)
{
    run("settings = {camera = {fov = 70}}");
    EXPECT_EQ(LuaRef::fromGlobalPath("settings.camera").getFloat("fov", 0.0f), 70.0f);
    LuaRef made;
    made.createGlobalTable("madeHere");
    made.setNumber("count", 3);
    EXPECT_EQ(run("assert(madeHere.count == 3)"), "");
    // The empty path stands for the table of globals, so the second path is followed from there.
    const LuaRef viaParent(LuaRef::fromGlobalPath(""), "settings.camera");
    EXPECT_EQ(viaParent.getFloat("fov", 0.0f), 70.0f);
}

TEST_F(LuaRefTest, Writes)
{
    LuaRef t;
    t.createGlobalTable("out");
    t.setFloat("f", 0.5f);
    t.setBool("b", true);
    t.setString("s", "text");
    t.setPointer("p", &t);
    const f32 v[3] = {1, 2, 3};
    t.setVector3("v", v);
    const f32 q[4] = {4, 5, 6, 7};
    // Five entries, one more than the vector writes. The fifth is still 9 afterwards, which shows
    // that an existing table is filled in place and not replaced.
    run("out.q = {9, 9, 9, 9, 9}");
    t.setVector4("q", q);
    t.setNumber("n", 12);
    EXPECT_EQ(run("assert(out.f == 0.5 and out.b == true and out.s == 'text')"), "");
    EXPECT_EQ(run("assert(type(out.p) == 'userdata' and out.n == 12)"), "");
    EXPECT_EQ(run("assert(#out.v == 3 and out.v[1] == 1 and out.v[3] == 3)"), "");
    EXPECT_EQ(run("assert(out.q[1] == 4 and out.q[4] == 7 and out.q[5] == 9)"), "");
    run("out.w = 5");
    t.setVector2("w", v); // a field holding no table becomes one
    EXPECT_EQ(run("assert(out.w[1] == 1 and out.w[2] == 2)"), "");
}

TEST_F(LuaRefTest, SetFromStackSkipsNil)
{
    LuaRef held = value("{}");
    lua_pushnil(L);
    // Storing nil lets go of the table held before and leaves the reference empty.
    held.setFromStack(-1);
    EXPECT_TRUE(held.empty());
    lua_pushnumber(L, 4);
    held.setFromStack(-1);
    EXPECT_STREQ(held.toString(), "4");
    lua_settop(L, 0);
}

TEST_F(LuaRefTest, OrderingFollowsIdentity)
{
    const LuaRef a = value("{}"), b = value("{}");
    // Which of the two tables comes first is not fixed, but exactly one comparison may be true.
    // Together with a < a being false, this is what ordered containers rely on.
    EXPECT_NE(a < b, b < a);
    EXPECT_FALSE(a < a);
}

// Carries the reference into the C function below, whose lambda may not capture if it is to be
// passed to Lua.
const LuaRef* readInsideCall = nullptr;

TEST_F(LuaRefTest, IndexingErrorInsideAProtectedCall)
{
    lua_pushnil(L);
    // Lives outside the protected call, so the error does not jump over its destructor.
    const LuaRef nilRef = LuaRef::fromTop(L);
    readInsideCall = &nilRef;
    lua_pushcfunction(L, [](lua_State*) {
        readInsideCall->getFloat("x", 0.0f); // raises: no destructor may be alive in this frame
        return 0;
    });
    ASSERT_NE(lua_pcall(L, 0, 0, 0), 0);
    // The whole message is compared. It has no script name or line in front, because the failed
    // index happens in a C function and not in a Lua chunk.
    EXPECT_STREQ(lua_tostring(L, -1), "attempt to index a nil value");
    lua_settop(L, 0);
}

} // namespace
