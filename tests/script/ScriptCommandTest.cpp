// The one shape of script functions whose work can raise, and the ordinary gets of engine code:
// a raise inside a body reaches the calling script with its own message, the stack LuaRef reads on
// is the calling thread's for the body and the one before afterwards, and what the caller's frame
// holds (a body's record) is released; a get that no protected call would catch ends the program
// as a failed engine call does.
#include "script/ScriptCommand.h"

#include "core/Log.h"
#include "core/Scheduler.h"
#include "script/LuaRef.h"
#include "script/ScriptTask.h"
#include "tests/script/ScriptFixture.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

namespace {

// A record that counts itself, with a text long enough to live on the heap.
int recordsAlive = 0;
struct CountedRecord {
    CountedRecord() { ++recordsAlive; }
    ~CountedRecord() { --recordsAlive; }
    CountedRecord(const CountedRecord&) = delete;
    CountedRecord& operator=(const CountedRecord&) = delete;
    std::string text = "a text that is kept on the heap, past any short-string buffer";
};

lua_State* stackInBody = nullptr;

int readWhat(lua_State* L, const LuaRef& params, CountedRecord& record)
{
    stackInBody = LuaRef::readingStack();
    record.text += params.getString("what", "");
    lua_pushstring(L, record.text.c_str());
    return 1;
}

int readWhatFunction(lua_State* L, void*)
{
    stackInBody = LuaRef::readingStack();
    const LuaRef table = LuaRef::fromStack(1); // reaches the body's own arguments
    lua_pushstring(L, table.getString("what", ""));
    return 1;
}

int w_intoRecord(lua_State* L)
{
    return runScriptCommandInto(L, readWhat);
}

int w_function(lua_State* L)
{
    return runScriptFunction(L, readWhatFunction);
}

struct ShapeCase {
    const char* what;
    const char* global; // registered as "shaped"
    lua_CFunction function;
};

const ShapeCase kShapes[] = {
    {"command into a record", "shaped", w_intoRecord},
    {"function", "shaped", w_function},
};

// The values a row's shape is given, and what the calling script gets back.
constexpr const char* kProbe = R"(
raising = setmetatable({}, { __index = function(t, k) error('hostile read of ' .. k, 0) end })
function probe()
    okPlain, plain = pcall(shaped, { what = 'kept' })
    okRaising, raised = pcall(shaped, raising)
end
)";

class ScriptShape : public ScriptFixture, public testing::WithParamInterface<ShapeCase> {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        lua_register(L, GetParam().global, GetParam().function);
        ASSERT_EQ(run(kProbe), "");
        recordsAlive = 0;
        stackInBody = nullptr;
    }
    void expectOutcome()
    {
        EXPECT_EQ(global("okPlain"), "true");
        EXPECT_NE(global("plain").find("kept"), std::string::npos) << global("plain");
        EXPECT_EQ(global("okRaising"), "false");
        EXPECT_EQ(global("raised"), "hostile read of what") << "the message as raised, no traceback";
        EXPECT_EQ(recordsAlive, 0);
        EXPECT_EQ(LuaRef::readingStack(), L);
    }
};

TEST_P(ScriptShape, ARaiseReachesTheCallingThreadAndLeavesNothingBehind)
{
    Scheduler scheduler;
    ASSERT_TRUE(spawnScriptTaskByName("probe", &scheduler, SCHED_FREE, L));
    scheduler.run(scheduler.currentTick + 2, 1.0f);
    EXPECT_EQ(scriptTaskCount(), 0);
    EXPECT_NE(stackInBody, L) << "the body read on the thread";
    expectOutcome();
}

TEST_P(ScriptShape, ARaiseReachesTheLevelsOwnFunction)
{
    lua_getglobal(L, "probe");
    scriptCallOrDie(L, 0, 0);
    EXPECT_EQ(stackInBody, L);
    expectOutcome();
}

INSTANTIATE_TEST_SUITE_P(Shapes, ScriptShape, testing::ValuesIn(kShapes), caseName<ShapeCase>);

int w_caught(lua_State* L)
{
    lua_pushboolean(L, scriptRaiseIsCaught(L));
    return 1;
}

class ScriptGets : public ScriptFixture {};

TEST_F(ScriptGets, ARaiseIsCaughtOnlyWhileSomethingRunsOnTheState)
{
    EXPECT_FALSE(scriptRaiseIsCaught(L)) << "engine code between calls";
    lua_register(L, "caught", w_caught);
    EXPECT_EQ(run("assert(caught())"), "");
    Scheduler scheduler;
    ASSERT_EQ(run("function probe() fromThread = caught() end"), "");
    ASSERT_TRUE(spawnScriptTaskByName("probe", &scheduler, SCHED_FREE, L));
    scheduler.run(scheduler.currentTick + 2, 1.0f);
    EXPECT_EQ(global("fromThread"), "true");
}

// Inside a call a raising metamethod raises as the script's own t[key] would; the get or set of
// engine code between calls runs protected and ends the program with the script's message.
TEST_F(ScriptGets, InsideACallAGetRaisesWithTheScriptsMessage)
{
    ASSERT_EQ(run("raising = setmetatable({}, { __index = function() error('hostile', 0) end })"), "");
    lua_pushcfunction(L, [](lua_State* state) {
        lua_getglobal(state, "raising");
        lua_pushstring(state, "key");
        scriptGetTable(state);
        return 0;
    });
    ASSERT_NE(lua_pcall(L, 0, 0, 0), 0);
    EXPECT_STREQ(lua_tostring(L, -1), "hostile");
    lua_settop(L, 0);
}

struct EngineAccess {
    const char* what;
    void (*access)(lua_State* L); // on the main state, outside every call
};

const EngineAccess kEngineAccesses[] = {
    {"get",
     [](lua_State* L) {
         lua_getglobal(L, "raising");
         lua_pushstring(L, "key");
         scriptGetTable(L);
     }},
    {"set",
     [](lua_State* L) {
         lua_getglobal(L, "raising");
         lua_pushstring(L, "key");
         lua_pushnumber(L, 1);
         scriptSetTable(L);
     }},
    {"global", [](lua_State* L) { scriptGetGlobal(L, "undefined"); }},
    {"reference read", [](lua_State*) { LuaRef::fromGlobalPath("raising").getFloat("speed", 0.0f); }},
};

class ScriptGetsDeathTest : public testing::TestWithParam<EngineAccess> {};

TEST_P(ScriptGetsDeathTest, OutsideEveryCallARaiseIsFatalWithTheScriptsMessage)
{
    EXPECT_EXIT(
        {
            createScriptState();
            lua_State* L = g_luaState;
            runScript(L, "raising = setmetatable({}, { __index = function() error('hostile', 0) end, "
                         "__newindex = function() error('hostile', 0) end }) "
                         "setmetatable(_G, { __index = function() error('hostile', 0) end })");
            GetParam().access(L);
        },
        testing::ExitedWithCode(kFatalExitCode), "   \\.\\.\\. error: hostile");
}

INSTANTIATE_TEST_SUITE_P(Accesses, ScriptGetsDeathTest, testing::ValuesIn(kEngineAccesses),
                         caseName<EngineAccess>);

} // namespace
