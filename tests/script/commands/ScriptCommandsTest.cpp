/*
 * Runs the script commands as Lua source on the fixture's state, then reads the outcome back from
 * Lua globals, the timer and timeclock lists and the scheduler. SetUp binds the commands and makes
 * the fixture's own scheduler answer for the script schedulers, so script time moves on when a
 * test calls tick(). Commands leave timers, timeclocks and tasks in lists that outlive a single
 * call, and TearDown empties them before the base fixture is torn down.
 */
#include "script/commands/ScriptCommands.h"

#include "core/Scheduler.h"
#include "script/LevelScriptManager.h"
#include "script/LuaRef.h"
#include "script/ScriptCommand.h"
#include "script/ScriptHost.h"
#include "script/ScriptTask.h"
#include "script/ZUvoBeh_Timer.h"
#include "tests/script/ScriptFixture.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <set>
#include <string>

namespace {

class ScriptCommandsTest : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        scheduler.secondsPerTick = 1.0f / 30.0f;
        scheduler.tickRate = 30.0f;
        answerScriptSchedulers(scheduler, true);
        // Installed as a hook rather than called here; the level script commands are bound through
        // it, so it is set before the level script functions are registered.
        scriptStateRegistrars().levelScriptCommands = registerLevelScriptCommands;
        registerLevelScriptFunctions(L);
        registerPickupCommands(L);
        registerGameScriptCommands(L);
        ASSERT_EQ(run(kLevelVariableScripts), "");
    }
    void TearDown() override
    {
        // Timers, timeclocks and script tasks go while the scheduler and the Lua state still
        // exist; the scheduler is a member and dies with the fixture.
        destroyAllTimers();
        destroyAllTimeclocks();
        scheduler.clear();
        cancelAllScriptTasks();
        // These two are reached through functions and outlast the fixture, so they return to their
        // defaults; otherwise the next test would start with this one's hook.
        scriptStateRegistrars() = ScriptStateRegistrars{};
        scriptHost() = ScriptHost{};
        ScriptFixture::TearDown();
    }

    void tick(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            scheduler.run(scheduler.currentTick + 1, 1.0f);
    }

    Scheduler scheduler;
};

TEST_F(ScriptCommandsTest, EveryCommandIsAGlobalOfItsOwnName)
{
    std::set<std::string> names;
    const ScriptCommandInfo* table = scriptCommandTable();
    for (int i = 0; i < kScriptCommandCount; ++i) {
        const ScriptCommandInfo& info = table[i];
        names.insert(info.name);
        lua_getfield(L, LUA_GLOBALSINDEX, info.name);
        EXPECT_TRUE(lua_iscfunction(L, -1)) << info.name;
        lua_pop(L, 1);
        const std::string name = info.name;
        const char* prefix = info.registrar == COMMANDS_LEVEL_SCRIPT ? "LuaCommand_"
                             : info.registrar == COMMANDS_PICKUP     ? "cPickup_"
                                                                     : "c";
        // rfind with start position 0 can match at index 0 alone, which makes it a "starts with"
        // test.
        EXPECT_EQ(name.rfind(prefix, 0), 0u) << name;
        EXPECT_NE(info.function, nullptr) << name << " has its body";
    }
    // The set drops duplicates, so the sizes agree just when no two commands share a name.
    EXPECT_EQ(names.size(), size_t(kScriptCommandCount));
    // Pins the row as well as the lookup: a command inserted above row 44 of the table moves this
    // index.
    EXPECT_EQ(findScriptCommand("cActor_Teleport"), &table[44]);
    EXPECT_EQ(findScriptCommand("cActor_Unknown"), nullptr);
}

TEST_F(ScriptCommandsTest, TableCommandsFailOnAnArgumentThatIsNoTable)
{
    const std::string error = run("cActor_Teleport()");
    EXPECT_NE(error.find("attempt to index a nil value"), std::string::npos) << error;
    EXPECT_EQ(run("cActor_Teleport({actor = 'troll', location = 'spot.3'})"), "");
    EXPECT_EQ(run("cActor_IceDragon_LookSee()"), ""); // reads no parameter
    EXPECT_EQ(run("cPickup_Coin('coin01') cPickup_Onion()"), "");
}

TEST_F(ScriptCommandsTest, CommandsThatReadNothingAcceptNoArgument)
{
    new ZUvoBeh_Timer(3.0f, "never", nullptr);
    EXPECT_EQ(run("cKillTimers() LuaCommand_Assert()"), "");
    EXPECT_TRUE(timerList().empty());
}

// Without a level the list can place, a chalice or parchment counts as found already.
TEST_F(ScriptCommandsTest, VerificationsAnswerOneBoolean)
{
    EXPECT_EQ(run("assert(cPickup_VerifyPickup(0, 'coin') == true and cPickup_VerifyChalice(3) == false "
                  "and cPickup_VerifyParchment() == false)"),
              "");
    EXPECT_EQ(run("assert(select('#', cPickup_Coin('coin')) == 0)"), "");
}

TEST_F(ScriptCommandsTest, TimerAssignRunsItsScriptThroughTheManager)
{
    ASSERT_EQ(run("LuaCommand_TimerAssign({value = '0.05', scriptToCall = 'boom', variable = 'fuse'})"), "");
    // A delay of 0.05 s is one and a half ticks at 1/30 s each, so the timer is still listed here
    // and the six ticks below are ample.
    ASSERT_EQ(timerList().size(), 1u);
    EXPECT_EQ(run("assert(math.abs(vars.fuse - 0.05) < 1e-6)"), "");
    tick(6);
    EXPECT_TRUE(timerList().empty());
    EXPECT_EQ(run("assert(ran[1] == 'boom' and #ran == 1)"), "");
}

TEST_F(ScriptCommandsTest, ACommandWithTwoTablesReadsTheLast)
{
    run("LuaCommand_TimerAssign({variable = 'first'}, {variable = 'second'})");
    ASSERT_EQ(timerList().size(), 1u);
    EXPECT_EQ(timerList().front()->variable, "second");
}

TEST_F(ScriptCommandsTest, TimeclockStartsOnceAndStops)
{
    run("LuaCommand_Timeclock_Start({variable = 'lap'}) LuaCommand_Timeclock_Start({variable = 'lap'})");
    EXPECT_EQ(timeclockList().size(), 1u);
    // The first tick adds no time: 31 ticks give 30 steps of 1/30 s, which is 1.0. The tolerance
    // absorbs the rounding of the summed steps.
    tick(31);
    EXPECT_EQ(run("assert(math.abs(vars.lap - 1.0) < 1e-4)"), "");
    run("LuaCommand_Timeclock_Stop({variable = 'other'})");
    EXPECT_EQ(timeclockList().size(), 1u);
    run("LuaCommand_Timeclock_Stop({variable = 'lap'})");
    EXPECT_TRUE(timeclockList().empty());
    run("LuaCommand_Timeclock_Start({}) LuaCommand_Timeclock_Stop({})"); // no name: the empty one
    EXPECT_TRUE(timeclockList().empty());
}

TEST_F(ScriptCommandsTest, AnIndexingErrorEndsOnlyTheCallingThread)
{
    // "bad" resumes first and raises by indexing the number 7, before it can write to the log.
    // "good" resumes a tick later, which shows that the scheduler went on after the error.
    ASSERT_EQ(run("log = {} "
                  "function bad() coroutine.yield(1) cActor_Teleport(7) log[#log + 1] = 'bad' end "
                  "function good() coroutine.yield(2) LuaCommand_TimerAssign({value = 9}) log[#log + 1] = "
                  "'good' end"),
              "");
    ASSERT_TRUE(spawnScriptTaskByName("bad", &scheduler, SCHED_FREE, L));
    ASSERT_TRUE(spawnScriptTaskByName("good", &scheduler, SCHED_FREE, L));
    tick(5);
    EXPECT_EQ(run("assert(#log == 1 and log[1] == 'good')"), "");
    // The timer that "good" assigned runs for 9 s, or 270 ticks, so it is still pending after
    // five.
    EXPECT_EQ(timerList().size(), 1u);
    // The error left a command halfway through reading its argument; the reading stack must be
    // back on the main state, not on the thread that ended.
    EXPECT_EQ(LuaRef::readingStack(), L);
    EXPECT_EQ(scriptTaskCount(), 0);
}

TEST_F(ScriptCommandsTest, KillScriptsKeepsTheCallingThread)
{
    // The killer yields once more after cKillScripts, so its log entry proves that it stayed
    // scheduled. Twelve ticks pass the sleeper's tenth, so a surviving sleeper would have logged
    // too.
    ASSERT_EQ(run("log = {} function sleeper() coroutine.yield(10) log[#log + 1] = 'sleeper' end "
                  "function killer() coroutine.yield(1) cKillScripts({}) coroutine.yield(1) log[#log + 1] = "
                  "'killer' end"),
              "");
    ASSERT_TRUE(spawnScriptTaskByName("sleeper", &scheduler, SCHED_FREE, L));
    ASSERT_TRUE(spawnScriptTaskByName("killer", &scheduler, SCHED_FREE, L));
    tick(12);
    EXPECT_EQ(run("assert(#log == 1 and log[1] == 'killer')"), "");
}

TEST_F(ScriptCommandsTest, RegisteringAgainRebindsTheSameGlobals)
{
    run("cActor_Teleport = nil LuaCommand_TimerAssign = nil");
    registerGameScriptCommands(L);
    registerLevelScriptCommands(L);
    EXPECT_EQ(run("assert(cActor_Teleport and LuaCommand_TimerAssign)"), "");
}

TEST(ScriptCommand, QualifiedMarkerNames)
{
    // The id is what follows the last dot, so "path.to.7" gives 7. No dot, no digits, or a number
    // too large for 32 bits gives -1, as does null.
    EXPECT_EQ(markerIdFromQualifiedName("door.12"), 12);
    EXPECT_EQ(markerIdFromQualifiedName("path.to.7"), 7);
    EXPECT_EQ(markerIdFromQualifiedName("door"), -1);
    EXPECT_EQ(markerIdFromQualifiedName("door."), -1);
    EXPECT_EQ(markerIdFromQualifiedName("door.x"), -1);
    EXPECT_EQ(markerIdFromQualifiedName("door.99999999999"), -1);
    EXPECT_EQ(markerIdFromQualifiedName(nullptr), -1);
}

} // namespace
