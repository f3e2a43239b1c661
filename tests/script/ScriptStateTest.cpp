/*
 * Checks the Lua state that the set-up builds, the protected call, and the way an unhandled error
 * ends the program. Most tests run on the fixture's state L: run() gives back the error text of a
 * script, so an empty string means that each assert in it held. Tests of the C++ helpers also
 * check the stack height, because a slot left behind or taken by mistake would upset their
 * callers. The death tests use no fixture; each creates a state in its child process and expects
 * exit code 3 with a given text on stderr.
 */
#include "script/ScriptState.h"
#include "script/LuaRef.h"
#include "tests/script/ScriptFixture.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstring>

namespace {

using ScriptState = ScriptFixture;

// Each row is a script that must run without error in the state's set-up: the names of the older
// library generation the game's scripts rely on, and the globals the set-up adds.
struct ScriptCase {
    const char* what;
    const char* code;
};

// table.setn rewrites an n that exists, but on a table without one it changes nothing, so {1, 2,
// 3} still counts 3 after setn(t, 1). math.mod(-7, 3) takes the sign of the dividend and gives -1,
// where the % operator gives 2. select('#') in the dprint row tells no result from a nil result.
const ScriptCase kSetUpCases[] = {
    {"version", "assert(_VERSION == 'Lua 5.1 (work)')"},
    {"gfind", "local t = {} for w in string.gfind('a bb ccc', '%a+') do t[#t + 1] = w end "
              "assert(table.concat(t, ',') == 'a,bb,ccc')"},
    {"setn keeps n", "local t = {n = 5, 1, 2} table.setn(t, 2) assert(t.n == 2)"},
    {"setn without n", "local t = {1, 2, 3} table.setn(t, 1) assert(table.getn(t) == 3 and t.n == nil)"},
    {"getn", "assert(table.getn({4, 5, 6}) == 3)"},
    {"foreach", "local s = 0 table.foreach({a = 1, b = 2}, function(k, v) s = s + v end) assert(s == 3)"},
    {"foreachi", "local s = '' table.foreachi({'x', 'y'}, function(i, v) s = s .. i .. v end) "
                 "assert(s == '1x2y')"},
    {"mod", "assert(math.mod(7, 3) == 1 and math.mod(-7, 3) == -1)"},
    {"pi", "assert(math.abs(math.pi - 3.14159265) < 1e-6)"},
    {"__pow", "assert(__pow(2, 10) == 1024)"},
    {"_LOADED", "assert(type(_LOADED) == 'table' and next(_LOADED) == nil)"},
    {"require answers _LOADED", "_LOADED.mine = {v = 7} assert(require('mine').v == 7)"},
    {"require missing", "local ok, e = pcall(require, 'nowhere') "
                        "assert(not ok and string.find(e, \"could not load package `nowhere'\", 1, true))"},
    {"coroutine", "assert(type(coroutine.create) == 'function')"},
    {"os and io", "assert(type(os.time) == 'function' and type(io.write) == 'function')"},
    {"no package library", "assert(package == nil)"},
    {"standard globals stay", "assert(print and dofile and loadfile and loadstring and require)"},
    {"traceback", "assert(_TRACEBACK == debug.traceback)"},
    {"registry", "assert(type(registry) == 'table')"},
    {"platform", "assert(platform == 'winpc')"},
    {"core globals", "assert(type(doresource) == 'function' and type(dprint) == 'function')"},
    {"options table", "assert(type(options) == 'userdata')"},
    {"dprint answers nothing", "assert(select('#', dprint(1.5, 'x')) == 0)"},
};

class ScriptSetUp : public ScriptFixture, public testing::WithParamInterface<ScriptCase> {};

TEST_P(ScriptSetUp, ScriptRuns)
{
    // Comparing the text instead of a flag puts Lua's own message into the failure report.
    EXPECT_EQ(run(GetParam().code), "") << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Names, ScriptSetUp, testing::ValuesIn(kSetUpCases), caseName<ScriptCase>);

TEST_F(ScriptState, RegistryGlobalIsTheRegistryItself)
{
    lua_getfield(L, LUA_GLOBALSINDEX, "registry");
    // Raw equality of two tables compares identity, so a copy of the registry would not pass.
    EXPECT_TRUE(lua_rawequal(L, -1, LUA_REGISTRYINDEX));
}

TEST_F(ScriptState, StackIsEmptyAfterSetUp)
{
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ScriptState, ProtectedCallRemovesTheHandlerOnSuccess)
{
    run("function twice(x) return x * 2 end");
    // A marker below the call. The message handler occupies a slot while the call runs, and the
    // marker shows that taking it out again did not disturb what lay beneath.
    lua_pushstring(L, "below");
    lua_getfield(L, LUA_GLOBALSINDEX, "twice");
    lua_pushnumber(L, 21);
    ASSERT_EQ(scriptPCall(L, 1, 1), 0);
    ASSERT_EQ(lua_gettop(L), 2);
    EXPECT_EQ(lua_tonumber(L, -1), 42);
    EXPECT_STREQ(lua_tostring(L, 1), "below");
}

TEST_F(ScriptState, ProtectedCallLeavesMessageWithTracebackOnFailure)
{
    run("function fails() error('broken') end");
    lua_pushstring(L, "below");
    lua_getfield(L, LUA_GLOBALSINDEX, "fails");
    // No results are asked for, yet a failure still leaves one value, the message, so two slots
    // remain with the marker.
    ASSERT_NE(scriptPCall(L, 0, 0), 0);
    ASSERT_EQ(lua_gettop(L), 2);
    const char* message = lua_tostring(L, -1);
    ASSERT_NE(message, nullptr);
    EXPECT_NE(std::strstr(message, "broken"), nullptr);
    EXPECT_NE(std::strstr(message, "stack traceback:"), nullptr);
    EXPECT_STREQ(lua_tostring(L, 1), "below");
}

// The handler is the global's value at the time of the call, on whichever state is called.
TEST_F(ScriptState, ProtectedCallUsesTheHandlerTheGlobalHoldsThen)
{
    // Level 0 keeps error() from putting the position in front, so the message can be compared
    // whole.
    run("function fails() error('broken', 0) end");
    lua_State* other = luaL_newstate();
    luaL_openlibs(other);
    luaL_dostring(other, "function fails() error('broken', 0) end "
                         "_TRACEBACK = function(m) return 'other state: ' .. m end");
    // Round 0 meets the handler of the set-up, round 1 a replacement made after calls have already
    // run. The other state is called in both rounds, so a handler remembered from an earlier call
    // or from L would give the wrong text.
    for (int round = 0; round < 2; ++round) {
        if (round == 1)
            run("_TRACEBACK = function(m) return 'replaced: ' .. m end");
        lua_getfield(L, LUA_GLOBALSINDEX, "fails");
        ASSERT_NE(scriptPCall(L, 0, 0), 0);
        const char* message = lua_tostring(L, -1);
        ASSERT_NE(message, nullptr);
        if (round == 0)
            EXPECT_NE(std::strstr(message, "stack traceback:"), nullptr) << message;
        else
            EXPECT_STREQ(message, "replaced: broken");
        lua_settop(L, 0);

        lua_getfield(other, LUA_GLOBALSINDEX, "fails");
        ASSERT_NE(scriptPCall(other, 0, 0), 0);
        EXPECT_STREQ(lua_tostring(other, -1), "other state: broken");
        lua_settop(other, 0);
    }
    lua_close(other);
}

TEST_F(ScriptState, CallingAnUndefinedGlobalFails)
{
    lua_getfield(L, LUA_GLOBALSINDEX, "noSuchFunction");
    EXPECT_NE(scriptPCall(L, 0, 0), 0);
}

TEST_F(ScriptState, DoresourceArgumentErrors)
{
    // A missing argument and an explicit nil get the same message, while a table gets the usual
    // argument error. The true passed to string.find turns patterns off; otherwise the parentheses
    // would be read as a capture.
    EXPECT_EQ(run("local ok, e = pcall(doresource) assert(not ok) "
                  "assert(string.find(e, 'doresource() requires a resource name', 1, true))"),
              "");
    EXPECT_EQ(run("local ok, e = pcall(doresource, nil) "
                  "assert(string.find(e, 'doresource() requires a resource name', 1, true))"),
              "");
    EXPECT_EQ(
        run("local ok, e = pcall(doresource, {}) "
            "assert(string.find(e, 'bad argument #1 to', 1, true) and string.find(e, 'string expected'))"),
        "");
    EXPECT_EQ(run("local ok, e = pcall(doresource, 'levels/none') "
                  "assert(string.find(e, \"script resource 'levels/none' not found\", 1, true))"),
              "");
}

TEST_F(ScriptState, RunScriptResourceWithoutResourceTouchesNothing)
{
    lua_pushnumber(L, 1);
    // Only the return value reports the missing resource: no message is pushed, and the number
    // below stays.
    EXPECT_EQ(runScriptResource("levels/none", L), 2);
    EXPECT_EQ(lua_gettop(L), 1);
}

TEST_F(ScriptState, NumbersTakeTheirSinglePrecisionText)
{
    // A float has 24 significant bits, so 16777217, which is 2^24 + 1, rounds to 16777216. 0.1
    // must still come out short, without the digits of its rounding error.
    EXPECT_STREQ(scriptNumberText(0.1), "0.1");
    EXPECT_STREQ(scriptNumberText(16777217.0), "16777216");
    EXPECT_STREQ(scriptNumberText(-2.5), "-2.5");
}

TEST_F(ScriptState, GlobalFieldTextReadsStringAndNumberFieldsOfATable)
{
    ASSERT_EQ(run("t = { name = 'troll', count = 3, flag = true, sub = {} } s = 'text'"), "");
    // Global, field and expected text. Strings can be indexed through their metatable, so s.len
    // would find a function, but the answer must be empty as for a missing table.
    const char* const cases[][3] = {
        {"t", "name", "troll"},  {"t", "count", "3"}, {"t", "flag", ""},
        {"t", "sub", ""},        {"t", "none", ""},   {"s", "len", ""}, // a string global is no table
        {"nothing", "name", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scriptGlobalFieldText(c[0], c[1]), c[2]) << c[0] << "." << c[1];
    EXPECT_EQ(lua_gettop(L), 0);
    closeScriptState();
    EXPECT_EQ(scriptGlobalFieldText("t", "name"), "") << "without a state";
    createScriptState();
}

TEST_F(ScriptState, WarningsAreFormattedAndCut)
{
    // Of the whole text 159 characters are kept: the 9 of "Warning: " and 150 of the 300 letters.
    const std::string longText(300, 'w');
    scriptWarning("Warning: %s", longText.c_str());
    EXPECT_EQ(std::strlen(lastScriptWarning()), 159u);
    EXPECT_EQ(std::strncmp(lastScriptWarning(), "Warning: www", 12), 0);
}

TEST_F(ScriptState, HeapAllocatorFreesOnZeroAndGrows)
{
    // One function serves all of Lua's memory requests: a null block allocates, a larger size
    // grows and may move the block, and size 0 frees it and returns null. Byte 15 is the last of
    // the old block, so its 7 shows that the contents were carried over to the end.
    void* block = luaHeapAlloc(nullptr, nullptr, 0, 16);
    ASSERT_NE(block, nullptr);
    std::memset(block, 7, 16);
    block = luaHeapAlloc(nullptr, block, 16, 4096);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(static_cast<unsigned char*>(block)[15], 7);
    EXPECT_EQ(luaHeapAlloc(nullptr, block, 4096, 0), nullptr);
}

// --- Fatal ends ----------------------------------------------------------------------------------

void failWith(const char* code)
{
    // The failed call leaves its error value on top, where scriptFatalError() picks it up; the
    // null prefix selects the default one. Code that does not fail lets this function return, and
    // the death test then fails.
    createScriptState();
    luaL_loadstring(g_luaState, code);
    if (scriptPCall(g_luaState, 0, 0) != 0)
        scriptFatalError(g_luaState, nullptr);
}

TEST(ScriptStateDeathTest, FailedEngineCallEndsWithMessageAndTraceback)
{
    EXPECT_EXIT(failWith("error('the gate is stuck')"), testing::ExitedWithCode(3),
                "   \\.\\.\\. error: .*the gate is stuck\n"
                "stack traceback:");
}

TEST(ScriptStateDeathTest, TableErrorValueGivesNoText)
{
    // debug.traceback returns a message that is not a string untouched, and a table has no text of
    // its own, so the line ends right after the prefix.
    EXPECT_EXIT(failWith("error({})"), testing::ExitedWithCode(3), "   \\.\\.\\. error: \n");
}

TEST(ScriptStateDeathTest, PrefixReplacesTheDefault)
{
    EXPECT_EXIT(
        {
            createScriptState();
            lua_pushnumber(g_luaState, 12.5);
            scriptFatalError(g_luaState, "startup");
        },
        testing::ExitedWithCode(3), "startup: 12\\.5\n");
}

TEST(ScriptStateDeathTest, ErrorOutsideProtectedCallIsFatalNotABarePanic)
{
    // The comma expression pushes the nil first and then yields the state, so fromTop() finds the
    // nil on top. Indexing it happens outside any protected call, where plain Lua would go to its
    // panic function.
    EXPECT_EXIT(
        {
            createScriptState();
            const LuaRef nothing = LuaRef::fromTop((lua_pushnil(g_luaState), g_luaState));
            nothing.getFloat("speed", 1.0f);
        },
        testing::ExitedWithCode(3), "   \\.\\.\\. error: attempt to index a nil value");
}

TEST(ScriptStateDeathTest, CallOrDieEndsOnFailure)
{
    EXPECT_EXIT(
        {
            createScriptState();
            lua_getfield(g_luaState, LUA_GLOBALSINDEX, "redefinePrint");
            scriptCallOrDie(g_luaState, 0, 0);
        },
        testing::ExitedWithCode(3), "   \\.\\.\\. error: .*attempt to call a nil value");
}

} // namespace
