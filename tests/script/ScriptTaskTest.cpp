/*
 * Runs Lua coroutines as scheduler tasks and checks when they resume, what they wait for and how
 * they end. spawn() starts a thread, tick() advances the scheduler, and scripts call mark(), which
 * stores "what@tick" in a Lua table that log() joins, so one expected string states both order and
 * time. Handles from handle(i) watch an Activity, and a test ends such a wait with
 * completeTaskHandle(). The functions registered with Lua are plain functions, so they reach the
 * fixture's scheduler and activities through globals that SetUp fills afresh for each test.
 */
#include "script/ScriptTask.h"

#include "core/Scheduler.h"
#include "script/LuaRef.h"
#include "tests/script/ScriptFixture.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <vector>

namespace {

// An activity a handle can watch: busy until the test says otherwise.
struct Activity : BusyWaitObject {
    bool isActive() override { return busy; }
    void stop() override { stops += 1; }
    void releaseWhenDone() override { releases += 1; }
    bool busy = true;
    int stops = 0;
    int releases = 0;
};

// The handles that wait for this object sit in references; clearing that list finishes them.
struct Behaviour : LifetimeWaitObject {
    HandleList& lifetimeReferences() override { return references; }
    void abortFromScript() override { aborts += 1; }
    HandleList references;
    int aborts = 0;
};

Scheduler* testScheduler = nullptr;
std::vector<Activity*> activities;
// In order of creation, so handles[0] belongs to the first handle() call of the test.
std::vector<TaskHandle*> handles;

// now(): the tick being processed.
int w_now(lua_State* L)
{
    lua_pushnumber(L, testScheduler->currentTick);
    return 1;
}

// handle(i): a task handle watching activity i.
int w_handle(lua_State* L)
{
    // The index counts from 0, unlike Lua's arrays: handle(0) watches first and handle(1) watches
    // second.
    makeBusyWaitHandle(L, activities[size_t(lua_tonumber(L, 1))]);
    handles.push_back(toTaskHandle(L, -1));
    return 1;
}

int w_lifetimeHandle(lua_State* L)
{
    // With no object to wait for, the handle is finished from the start.
    makeLifetimeWaitHandle(L, nullptr);
    return 1;
}

int w_killOthers(lua_State* L)
{
    // Called from a coroutine, L is that coroutine, which tells the function whose task to spare.
    cancelScriptTasksExcept(L);
    return 0;
}

class ScriptTaskTest : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        testScheduler = &scheduler;
        scheduler.secondsPerTick = 1.0f / 30.0f;
        scheduler.tickRate = 30.0f;
        activities = {&first, &second};
        handles.clear();
        lua_register(L, "now", w_now);
        lua_register(L, "handle", w_handle);
        lua_register(L, "lifetimeHandle", w_lifetimeHandle);
        lua_register(L, "killOthers", w_killOthers);
        run("log = {} function mark(what) log[#log + 1] = what .. '@' .. now() end");
    }
    void TearDown() override
    {
        // Clearing cancels the queued threads while the fixture's Lua state is still there.
        scheduler.clear();
        ScriptFixture::TearDown();
    }

    void tick(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            scheduler.run(scheduler.currentTick + 1, 1.0f);
    }

    // Defines thread() from code and spawns it; the first resume is on the next tick.
    void spawn(const char* body)
    {
        // Each spawn() redefines the global thread. The function is looked up at once, so a task
        // spawned earlier keeps its own body.
        const std::string code = std::string("function thread(...) ") + body + " end";
        ASSERT_EQ(run(code.c_str()), "");
        ASSERT_TRUE(spawnScriptTaskByName("thread", &scheduler, SCHED_FREE, L));
    }

    std::string log()
    {
        lua_getfield(L, LUA_GLOBALSINDEX, "log");
        std::string text;
        for (int i = 1; i <= int(lua_objlen(L, -1)); ++i) {
            lua_rawgeti(L, -1, i);
            text += (text.empty() ? "" : " ") + std::string(lua_tostring(L, -1));
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        return text;
    }

    Scheduler scheduler;
    Activity first, second;
};

struct SleepCase {
    const char* what;
    const char* yielded; // the expression the thread yields once
    int ticks;           // ticks until the next resume
};

// A sleep lasts at least one tick, so 0, -3 and 0.5 all resume on the next one. Fractions are cut,
// 2.9 to 2, and a numeric string counts as its number. 63 and 64 lie on either side of the wheel's
// limit, and the wait must be exact on both.
const SleepCase kSleepCases[] = {
    {"zero", "0", 1},
    {"negative", "-3", 1},
    {"fraction", "0.5", 1},
    {"truncates", "2.9", 2},
    {"numeric string", "'5'", 5},
    {"wheel edge", "63", 63},
    {"first overflow", "64", 64},
    {"overflow", "100", 100},
};

class ScriptTaskSleep : public ScriptTaskTest, public testing::WithParamInterface<SleepCase> {};

TEST_P(ScriptTaskSleep, ResumesAfterTheTicksItYields)
{
    const std::string body = std::string("mark('a') coroutine.yield(") + GetParam().yielded + ") mark('b')";
    spawn(body.c_str());
    const u32 start = scheduler.currentTick + 1; // spawned between ticks: first resumed a tick later
    // The nth tick() of a test processes tick n, and a thread spawned before the first one starts
    // on tick 2. A yield of 5 wakes it on tick 7, the last of the 5 + 2 run here, so waking even
    // one tick late would leave b out of the log.
    tick(GetParam().ticks + 2);
    const std::string expected =
        "a@" + std::to_string(start) + " b@" + std::to_string(start + GetParam().ticks);
    EXPECT_EQ(log(), expected);
    EXPECT_EQ(scriptTaskCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Yields, ScriptTaskSleep, testing::ValuesIn(kSleepCases), caseName<SleepCase>);

TEST_F(ScriptTaskTest, OverflowSleepWaitsOffTheWheel)
{
    spawn("coroutine.yield(100) mark('late')");
    tick(2);
    EXPECT_FALSE(scheduler.overflow.empty());
    // The thread yielded on tick 2, so it is due on tick 102, the last of these hundred.
    tick(100);
    EXPECT_EQ(log(), "late@102");
}

TEST_F(ScriptTaskTest, ArgumentsReachTheFirstResume)
{
    ASSERT_EQ(run("function thread(a, b) mark(a .. b) end"), "");
    lua_pushstring(L, "x");
    lua_pushstring(L, "y");
    // The function is pushed last so that fromTop() takes it and leaves the two arguments on top,
    // where the spawn uses them up.
    lua_getfield(L, LUA_GLOBALSINDEX, "thread");
    const LuaRef function = LuaRef::fromTop(L);
    ASSERT_TRUE(spawnScriptTask(&scheduler, SCHED_FREE, function, 2, L));
    EXPECT_EQ(lua_gettop(L), 0);
    tick(2);
    EXPECT_EQ(log(), "xy@2");
}

TEST_F(ScriptTaskTest, SpawningNothingFails)
{
    // An empty reference, an undefined global and a nil reference all name no function. None may
    // leave a counted task or a stack slot behind.
    EXPECT_FALSE(spawnScriptTask(&scheduler, SCHED_FREE, LuaRef(), 0, L));
    EXPECT_FALSE(spawnScriptTaskByName("undefined", &scheduler, SCHED_FREE, L));
    EXPECT_FALSE(spawnScriptTaskFromRef(kLuaNilRef, L, &scheduler, SCHED_FREE));
    EXPECT_EQ(scriptTaskCount(), 0);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ScriptTaskTest, SpawnNamesTheSchedulerForScripts)
{
    spawn("mark('ran')");
    lua_getfield(L, LUA_GLOBALSINDEX, "__scheduler");
    EXPECT_EQ(lua_touserdata(L, -1), &scheduler);
    lua_pop(L, 1);
    tick(2);
    EXPECT_EQ(log(), "ran@2");
}

TEST_F(ScriptTaskTest, ThreadsEndWhenTheyYieldOrReturnNothing)
{
    // A bare yield names nothing to wait for, which ends the task; the spare ticks give a wrong
    // resume the time to show.
    spawn("mark('a') coroutine.yield() mark('never')");
    tick(4);
    EXPECT_EQ(log(), "a@2");
    EXPECT_EQ(scriptTaskCount(), 0);
}

TEST_F(ScriptTaskTest, ErrorsEndTheThreadSilently)
{
    spawn("mark('a') error('oops')");
    tick(3);
    EXPECT_EQ(log(), "a@2");
    EXPECT_EQ(scriptTaskCount(), 0);
}

TEST_F(ScriptTaskTest, ReturnedValuesCountAsAYieldThenTheTaskEnds)
{
    spawn("mark('a') return function() mark('called') end");
    tick(5);
    EXPECT_EQ(log(), "a@2"); // the returned function is never resumed as a new body
    EXPECT_EQ(scriptTaskCount(), 0);
}

TEST_F(ScriptTaskTest, OtherValuesRunAgainAtTheNextOpportunity)
{
    // None of these values is a number or a handle, so there is nothing to wait for and the thread
    // goes on one tick later.
    spawn("mark('a') coroutine.yield('later', {}, true) mark('b')");
    tick(3);
    EXPECT_EQ(log(), "a@2 b@3");
}

TEST_F(ScriptTaskTest, TwoPendingHandlesWaitForBoth)
{
    spawn("local a, b = handle(0), handle(1) coroutine.yield(a, b) mark('woke')");
    tick(3);
    ASSERT_EQ(handles.size(), 2u);
    EXPECT_EQ(log(), "");
    first.busy = false;
    completeTaskHandle(handles[0]);
    tick(3);
    EXPECT_EQ(log(), "");
    second.busy = false;
    completeTaskHandle(handles[1]); // between ticks: the next tick resumes the thread
    tick();
    EXPECT_EQ(log(), "woke@7");
}

TEST_F(ScriptTaskTest, UntilFirstEndsTheWaitAtTheFirstCompletion)
{
    spawn("a, b = handle(0), handle(1) coroutine.yield('until_first', a, b) mark('woke') "
          "mark(tostring(a.finished))");
    tick(3);
    completeTaskHandle(handles[1]);
    // Completing b ends the wait as a whole, so this field is 1 on both handles. The script's
    // a.finished is a different question: it asks the activity, and first is still busy.
    EXPECT_EQ(handles[0]->finished, 1);
    EXPECT_EQ(handles[1]->finished, 1);
    tick();
    EXPECT_EQ(log(), "woke@4 false@4"); // the other handle still reports its own activity
}

TEST_F(ScriptTaskTest, AHandleWaitedOnAgainJoinsTheNewWait)
{
    // The completion of a ends the first wait on tick 4 and releases b with it. Yielded again, b
    // must still hold the thread until its own completion, which comes after tick 7 and wakes the
    // thread on tick 8.
    spawn("a, b = handle(0), handle(1) coroutine.yield('until_first', a, b) mark('one') "
          "coroutine.yield(b) mark('two')");
    tick(3);
    completeTaskHandle(handles[0]);
    tick(4);
    EXPECT_EQ(log(), "one@4");
    second.busy = false;
    completeTaskHandle(handles[1]);
    tick();
    EXPECT_EQ(log(), "one@4 two@8");
}

TEST_F(ScriptTaskTest, YieldingTheSameHandleTwiceWaitsOnce)
{
    spawn("local a = handle(0) coroutine.yield(a, a) mark('woke')");
    tick(3);
    // A second mention must not chain the handle to itself, and one completion has to be enough to
    // wake the thread.
    EXPECT_EQ(handles[0]->chainNext, nullptr);
    first.busy = false;
    completeTaskHandle(handles[0]);
    tick();
    EXPECT_EQ(log(), "woke@4");
}

TEST_F(ScriptTaskTest, FinishedHandlesDoNotSuspend)
{
    first.busy = false;
    spawn("local done = handle(0) local gone = lifetimeHandle() "
          "mark(tostring(done.finished) .. tostring(gone.finished)) coroutine.yield(done, gone) mark('b')");
    tick(3);
    EXPECT_EQ(log(), "truetrue@2 b@3");
}

TEST_F(ScriptTaskTest, HandleKeysAndAbort)
{
    ASSERT_EQ(run("h = handle(0) assert(h.finished == false and h.other == nil and h[1] == nil) h:abort() "
                  "assert(h.finished == true) h:abort()"),
              "");
    // Two aborts, but one stop and one release: the first abort finishes the handle although the
    // activity stays busy, and the second does nothing.
    EXPECT_EQ(first.stops, 1);
    EXPECT_EQ(first.releases, 1);
}

TEST_F(ScriptTaskTest, LifetimeHandleFinishesWhenTheObjectGoes)
{
    Behaviour behaviour;
    makeLifetimeWaitHandle(L, &behaviour);
    TaskHandle* handle = toTaskHandle(L, -1);
    ASSERT_NE(handle, nullptr);
    EXPECT_FALSE(handle->waitable->isDone());
    handle->waitable->abort();
    EXPECT_EQ(behaviour.aborts, 1);
    behaviour.references.clear(); // what its destruction does
    EXPECT_TRUE(handle->waitable->isDone());
    lua_settop(L, 0);
}

TEST_F(ScriptTaskTest, OtherValuesAreNoHandles)
{
    // A block of the right size is not enough to pass for a handle; its bytes were never set up.
    lua_newuserdata(L, sizeof(TaskHandle));
    lua_pushnumber(L, 1);
    EXPECT_EQ(toTaskHandle(L, -1), nullptr);
    EXPECT_EQ(toTaskHandle(L, -2), nullptr);
    lua_settop(L, 0);
}

TEST_F(ScriptTaskTest, KillingOtherScriptsKeepsTheCaller)
{
    spawn("coroutine.yield(5) mark('other')");
    spawn("coroutine.yield(5) mark('other')");
    ASSERT_EQ(run("function killer() killOthers() coroutine.yield(1) mark('killer') end"), "");
    ASSERT_TRUE(spawnScriptTaskByName("killer", &scheduler, SCHED_FREE, L));
    // The other two would wake on tick 7, that is 2 + 5, so eight ticks would show them had they
    // survived.
    tick(8);
    EXPECT_EQ(log(), "killer@3");
    EXPECT_EQ(scriptTaskCount(), 0);
}

TEST_F(ScriptTaskTest, CancellingTheRunningThreadEndsItAfterItsResume)
{
    spawn("killAll() mark('after')");
    // Registering after the spawn is early enough, because the body looks the name up when it
    // first runs. The cancel does not cut the running resume short, so mark() still logs.
    lua_register(L, "killAll", [](lua_State*) {
        cancelAllScriptTasks();
        return 0;
    });
    tick(3);
    EXPECT_EQ(log(), "after@2");
    EXPECT_EQ(scriptTaskCount(), 0);
}

TEST_F(ScriptTaskTest, ClearingTheSchedulerCancelsQueuedThreads)
{
    spawn("coroutine.yield(3) mark('never')");
    spawn("coroutine.yield(handle(0)) mark('never')");
    tick(2);
    EXPECT_EQ(scriptTaskCount(), 2);
    scheduler.clear();
    EXPECT_EQ(scriptTaskCount(), 1); // the waiting one is in no scheduler list
    cancelAllScriptTasks();
    EXPECT_EQ(scriptTaskCount(), 0);
    EXPECT_EQ(handles[0]->ownerLink.list, nullptr);
}

TEST_F(ScriptTaskTest, ThreadsRunInGroupOrderWithinATick)
{
    ASSERT_EQ(run("function late() mark('late') end function early() mark('early') end"), "");
    // Spawned in the opposite order, so that the groups, 0 before 9, decide and not the order of
    // spawning.
    ASSERT_TRUE(spawnScriptTaskByName("late", &scheduler, 9, L));
    ASSERT_TRUE(spawnScriptTaskByName("early", &scheduler, 0, L));
    tick(2);
    EXPECT_EQ(log(), "early@2 late@2");
}

} // namespace
