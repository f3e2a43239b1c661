/*
 * Counts game time for level scripts, down in ZUvoBeh_Timer and up in ZUvoBeh_Timeclock. Each
 * object queues its first run and enters its list in its constructor, then queues itself again
 * after a run unless the timer has expired. A count kept in a level variable is fetched and stored
 * through Lua on each counted tick, so a script that changes the variable also changes the count.
 * cancel does nothing, so these tasks end through delete, which also takes them off their list.
 */
#include "script/ZUvoBeh_Timer.h"

#include "script/LevelScriptManager.h"
#include "script/ScriptHost.h"
#include "script/ScriptState.h"

#include <lua.hpp>

#include <algorithm>

namespace {

std::vector<ZUvoBeh_Timer*>& timers()
{
    static std::vector<ZUvoBeh_Timer*> list;
    return list;
}

std::vector<ZUvoBeh_Timeclock*>& timeclocks()
{
    static std::vector<ZUvoBeh_Timeclock*> list;
    return list;
}

template <typename T> void removeEvery(std::vector<T*>& list, T* item)
{
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

void scheduleNextTick(Task& task)
{
    if (task.scheduler)
        task.scheduleAt(task.scheduler->currentTick + 1);
}

// Pushes the named global when it is a function; false (nothing pushed) otherwise.
bool pushLevelVariableFunction(lua_State* L, const char* functionName)
{
    scriptGetGlobal(L, functionName);
    if (lua_isfunction(L, -1))
        return true;
    lua_pop(L, 1);
    return false;
}

f32 secondsPerTick(const Task& task)
{
    // Without a scheduler no time passes, so a count stands still.
    return task.scheduler ? task.scheduler->scaledSecondsPerTick : 0.0f;
}

} // namespace

f32 callLevelVariableLookup(const char* name)
{
    lua_State* L = g_luaState;
    if (!name || !L)
        return 0.0f;
    // Restoring this height drops whatever the call left, also on the path where no function was
    // pushed.
    const int top = lua_gettop(L);
    f32 value = 0.0f;
    if (pushLevelVariableFunction(L, "levelVariableLookup")) {
        lua_pushstring(L, name);
        scriptCallOrDie(L, 1, 1);
        value = f32(lua_tonumber(L, -1));
    }
    lua_settop(L, top);
    return value;
}

void callLevelVariableChange(const char* name, f32 value)
{
    lua_State* L = g_luaState;
    if (!name || !L)
        return;
    const int top = lua_gettop(L);
    if (pushLevelVariableFunction(L, "levelVariableChange")) {
        lua_pushstring(L, name);
        lua_pushnumber(L, value);
        scriptCallOrDie(L, 2, 1);
    }
    lua_settop(L, top);
}

ZUvoBeh_Timer::ZUvoBeh_Timer(f32 initialSeconds, const char* scriptName, const char* variableName)
    : Task(scriptGameScheduler(), SCHED_BEFORE_CRITTER), scriptToCall(scriptName ? scriptName : ""),
      variable(variableName ? variableName : "")
{
    if (!variable.empty())
        callLevelVariableChange(variable.c_str(), initialSeconds);
    else
        remaining = initialSeconds;
    scheduleNextTick(*this);
    timers().push_back(this);
}

ZUvoBeh_Timer::~ZUvoBeh_Timer()
{
    removeEvery(timers(), this);
}

void ZUvoBeh_Timer::run()
{
    if (!scriptGameFrozen()) {
        // A lookup that answers 0, as it does when the script function is missing, makes the timer
        // expire on this run.
        const f32 current = variable.empty() ? remaining : callLevelVariableLookup(variable.c_str());
        // With 0.05 seconds left and 0.02 per tick, two runs leave 0.03 and 0.01, and the third
        // starts the script.
        const f32 left = current - secondsPerTick(*this);
        if (left <= 0.0f) {
            // The variable keeps the last positive value it held.
            runLevelScript(g_luaState, scriptToCall.c_str());
            delete this;
            return;
        }
        if (variable.empty())
            remaining = left;
        else
            callLevelVariableChange(variable.c_str(), left);
    }
    // Queued even while the game is frozen, or the timer would never run again.
    scheduleNextTick(*this);
}

ZUvoBeh_Timeclock::ZUvoBeh_Timeclock(const char* variableName)
    : Task(scriptGameScheduler(), SCHED_BEFORE_CRITTER), variable(variableName ? variableName : "")
{
    scheduleNextTick(*this);
    timeclocks().push_back(this);
}

ZUvoBeh_Timeclock::~ZUvoBeh_Timeclock()
{
    removeEvery(timeclocks(), this);
}

void ZUvoBeh_Timeclock::run()
{
    if (!scriptGameFrozen())
        callLevelVariableChange(variable.c_str(),
                                callLevelVariableLookup(variable.c_str()) + secondsPerTick(*this));
    scheduleNextTick(*this);
}

const std::vector<ZUvoBeh_Timer*>& timerList()
{
    return timers();
}
const std::vector<ZUvoBeh_Timeclock*>& timeclockList()
{
    return timeclocks();
}

ZUvoBeh_Timeclock* findTimeclock(const char* name)
{
    const std::string wanted = name ? name : "";
    for (ZUvoBeh_Timeclock* clock : timeclocks())
        if (clock->variable == wanted)
            return clock;
    return nullptr;
}

void destroyAllTimers()
{
    // Each destructor erases its object from the list, so the loop starts again at the front
    // rather than iterating.
    while (!timers().empty())
        delete timers().front();
}

void destroyAllTimeclocks()
{
    while (!timeclocks().empty())
        delete timeclocks().front();
}
