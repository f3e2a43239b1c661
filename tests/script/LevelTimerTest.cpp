/*
 * Steps a game scheduler and an application scheduler by hand to check how level timers and
 * timeclocks count, store their time and start scripts. Timers count on game ticks; on expiry they
 * ask for a level script, which runs on a later application tick and logs its name and that tick.
 * Counts tied to a variable pass through two Lua functions, so scripts can read and change them
 * while a timer runs. Most expected numbers follow from a step of 1/30 second and from the first
 * count falling on game tick 2.
 */
#include "core/Scheduler.h"
#include "script/ScriptHost.h"
#include "script/ScriptTask.h"
#include "script/ZUvoBeh_Timer.h"
#include "tests/script/ScriptFixture.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

namespace {

// These three globals feed the host callbacks, which capture nothing. A test can change them
// halfway, to freeze the game or take the scheduler away; SetUp restores them.
Scheduler* gameScheduler = nullptr;
Scheduler* appScheduler = nullptr;
bool frozen = false;

// Level variables held by the script, and a level script manager that logs what it is asked to
// run, with the tick it runs at.
const char* kLevelScripts = R"(
    vars = {}
    function levelVariableLookup(name) return vars[name] end
    function levelVariableChange(name, value) vars[name] = value end
    ran = {}
    function game_level_scriptManager_runScript(name) ran[#ran + 1] = name .. '@' .. now() end
)";

int w_now(lua_State* L)
{
    lua_pushnumber(L, appScheduler->currentTick);
    return 1;
}

class LevelTimerTest : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        // One tick is 1/30 second on both schedulers, and the counts expected below depend on it.
        for (Scheduler* s : {&game, &app}) {
            s->secondsPerTick = 1.0f / 30.0f;
            s->tickRate = 30.0f;
        }
        gameScheduler = &game;
        appScheduler = &app;
        frozen = false;
        scriptHost().gameScheduler = [] { return gameScheduler; };
        scriptHost().applicationScheduler = [] { return appScheduler; };
        scriptHost().isFrozen = [] { return frozen; };
        lua_register(L, "now", w_now);
        ASSERT_EQ(run(kLevelScripts), "");
    }
    void TearDown() override
    {
        // Timers go first and explicitly, because clearing the scheduler does not remove them from
        // their list and they would leak into the next test.
        destroyAllTimers();
        destroyAllTimeclocks();
        game.clear();
        app.clear();
        scriptHost() = ScriptHost{};
        ScriptFixture::TearDown();
    }

    // One frame: a game tick, then an application tick (which runs the level script threads).
    void tick(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            // The game goes first, so a timer that expires on game tick 4 sees the application
            // scheduler still at tick 3.
            game.run(game.currentTick + 1, 1.0f);
            app.run(app.currentTick + 1, 1.0f);
        }
    }

    // Reads the Lua table directly rather than through the lookup function, so it still works in
    // tests that remove that function.
    f32 variable(const char* name)
    {
        const std::string expression = std::string("vars['") + name + "']";
        return f32(scriptNumber(L, expression.c_str()));
    }

    std::string ran() { return scriptValue(L, "table.concat(ran, ' ')"); }

    Scheduler game, app;
};

TEST_F(LevelTimerTest, LookupAndChangeGoThroughTheScripts)
{
    callLevelVariableChange("doors", 3.0f);
    EXPECT_EQ(callLevelVariableLookup("doors"), 3.0f);
    // An unknown variable and a null name both read as 0, so callers cannot tell them from a
    // stored zero.
    EXPECT_EQ(callLevelVariableLookup("unknown"), 0.0f);
    EXPECT_EQ(callLevelVariableLookup(nullptr), 0.0f);
    callLevelVariableChange(nullptr, 1.0f);
    run("levelVariableLookup = nil levelVariableChange = 5");
    EXPECT_EQ(callLevelVariableLookup("doors"), 0.0f);
    callLevelVariableChange("doors", 9.0f); // no function: dropped
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LevelTimerTest, TimerCountsDownItsOwnSecondsAndRunsItsScript)
{
    // Queued for game tick 2; used up on tick 4; the level script starts one application tick
    // later.
    new ZUvoBeh_Timer(0.09f, "onTimer", nullptr);
    // The count goes from 0.09 to about 0.057 on tick 2 and 0.023 on tick 3. That is less than one
    // step, so tick 4 ends the timer.
    tick(5);
    EXPECT_EQ(ran(), "onTimer@5");
    EXPECT_TRUE(timerList().empty());
}

TEST_F(LevelTimerTest, TimerOfZeroSecondsExpiresOnItsFirstTick)
{
    new ZUvoBeh_Timer(0.0f, "now", nullptr);
    // Zero seconds do not expire inside the constructor; the timer stays listed until its first
    // tick.
    EXPECT_EQ(timerList().size(), 1u);
    tick(2);
    EXPECT_TRUE(timerList().empty());
    tick(1);
    EXPECT_EQ(ran(), "now@3");
}

TEST_F(LevelTimerTest, TimerWithAVariableKeepsItsCountThere)
{
    new ZUvoBeh_Timer(1.0f, "done", "clock");
    EXPECT_EQ(variable("clock"), 1.0f);
    // Four ticks hold three counts, on ticks 2 to 4, so 0.1 second is gone.
    tick(4);
    EXPECT_NEAR(variable("clock"), 0.9f, 1e-5);
    run("vars.clock = 0.04"); // scripts may change a running timer's time
    // The first tick writes about 0.007. The second finds less than one step left and ends the
    // timer without writing, so that value remains.
    tick(2);
    EXPECT_TRUE(timerList().empty());
    EXPECT_NEAR(variable("clock"), 0.04f - 1.0f / 30.0f, 1e-5); // the last positive value
}

TEST_F(LevelTimerTest, TimerWithoutLookupCountsFromZero)
{
    run("levelVariableLookup = nil");
    // Each count begins by reading the variable. With no lookup function it reads 0, so the five
    // seconds are lost and the first count ends the timer.
    new ZUvoBeh_Timer(5.0f, "done", "clock");
    tick(2);
    EXPECT_TRUE(timerList().empty());
}

TEST_F(LevelTimerTest, TwoTimersOnOneVariableCountTwiceAsFastAndBothRun)
{
    new ZUvoBeh_Timer(0.08f, "first", "shared");
    new ZUvoBeh_Timer(0.08f, "second", "shared");
    // Tick 2 is the first count, and both timers subtract from the same variable: 0.08 becomes
    // about 0.013.
    tick(2);
    EXPECT_NEAR(variable("shared"), 0.08f - 2.0f / 30.0f, 1e-5);
    // Tick 3: less than a tick is left; the first expires without writing, the second reads the
    // same value and expires too.
    tick(2);
    EXPECT_TRUE(timerList().empty());
    EXPECT_EQ(ran(), "first@4 second@4");
}

TEST_F(LevelTimerTest, FrozenGameCountsNothingButKeepsTicking)
{
    new ZUvoBeh_Timer(0.05f, "done", nullptr);
    new ZUvoBeh_Timeclock("elapsed");
    frozen = true;
    tick(10);
    EXPECT_EQ(timerList().size(), 1u);
    EXPECT_EQ(variable("elapsed"), 0.0f);
    frozen = false;
    // Both objects are long past their first tick, so all three ticks count, unlike after
    // construction. The timer needs two: 0.05 falls to about 0.017, then runs out.
    tick(3);
    EXPECT_TRUE(timerList().empty());
    EXPECT_NEAR(variable("elapsed"), 3.0f / 30.0f, 1e-6);
}

TEST_F(LevelTimerTest, TimeclockAddsOneSecondOverThirtyTicks)
{
    run("vars.elapsed = 2");
    new ZUvoBeh_Timeclock("elapsed");
    // The clock adds to the value already stored. Tick 1 passes without a count, so 31 ticks give
    // 30 steps, and 2 becomes 3.
    tick(31);
    EXPECT_NEAR(variable("elapsed"), 3.0f, 1e-5);
    EXPECT_EQ(findTimeclock("elapsed"), timeclockList().front());
    EXPECT_EQ(findTimeclock("other"), nullptr);
    // Deleting a clock also takes it off the list, so no separate removal is needed.
    delete findTimeclock("elapsed");
    EXPECT_TRUE(timeclockList().empty());
}

TEST_F(LevelTimerTest, ClearingTheGameSchedulerLeavesTheTimersUnrun)
{
    new ZUvoBeh_Timer(0.0f, "never", nullptr);
    // Drops the queued tick. The timer stays listed but nothing calls it any more, so its script
    // does not start.
    game.clear();
    tick(3);
    EXPECT_EQ(ran(), "");
    EXPECT_EQ(timerList().size(), 1u);
}

TEST_F(LevelTimerTest, TimerWithoutSchedulerWaitsForDestruction)
{
    // Must be set before the timer is built. The timer is still listed, so destroyAllTimers can
    // find it although it was never queued.
    gameScheduler = nullptr;
    new ZUvoBeh_Timer(0.0f, "never", nullptr);
    tick(2);
    EXPECT_EQ(timerList().size(), 1u);
    destroyAllTimers();
    EXPECT_TRUE(timerList().empty());
}

// Runs without the fixture and builds its state in the child process. A missing lookup function
// reads as 0, but one that raises an error ends the program with code 3.
TEST(LevelTimerDeathTest, FailingLookupIsFatal)
{
    EXPECT_EXIT(
        {
            createScriptState();
            luaL_dostring(g_luaState,
                          "function levelVariableLookup(name) error('no table for ' .. name) end");
            callLevelVariableLookup("gate");
        },
        testing::ExitedWithCode(3), "   \\.\\.\\. error: .*no table for gate");
}

} // namespace
