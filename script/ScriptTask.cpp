/*
 * Runs Lua coroutines as scheduler tasks and lets them wait on engine activities. A spawn function
 * puts the Lua function on top of its arguments, startThread moves them onto a new thread, and run
 * resumes it and reads what it yielded. Pending handles from one yield form a chain through
 * chainNext and chainPrev; completeTaskHandle shortens the chain or, through wakeWaitingTask,
 * queues the owner again. Live tasks sit in one global list, and a handle finds its owner through
 * ownerLink, whose null list means that the owner pointer must not be used.
 */
#include "script/ScriptTask.h"

#include "script/ScriptNumbers.h"
#include "script/ScriptState.h"

#include <lua.hpp>

#include <cstring>
#include <new>

int taskHandleMetatableRef = kLuaNoRef;

namespace {

ScriptTask* firstTask = nullptr;
ScriptTask* lastTask = nullptr;

// The task whose thread is being resumed: a cancel that reaches it then is carried out once the
// resume has returned, since the library is still running the thread.
ScriptTask* runningTask = nullptr;
bool runningTaskCancelled = false;

void linkHandleNode(HandleList& list, HandleNode& node)
{
    node.list = &list;
    node.next = list.first;
    list.first = &node;
}

void detachHandleNode(HandleNode& node)
{
    LinkedNode::unlink(&node);
    node.list = nullptr;
    node.next = nullptr;
}

// Takes a handle out of its chain, joining its neighbours; the owner's chain start follows.
void unlinkFromChain(TaskHandle* handle)
{
    if (handle->chainPrev)
        handle->chainPrev->chainNext = handle->chainNext;
    if (handle->chainNext)
        handle->chainNext->chainPrev = handle->chainPrev;
    // The owner may already be deleted, so ownerLink is tested before owner is read.
    if (handle->ownerLink.list && handle->owner->waitChain == handle)
        handle->owner->waitChain = handle->chainNext;
    handle->chainNext = nullptr;
    handle->chainPrev = nullptr;
}

void markFinished(TaskHandle* handle, ScriptTask* owner)
{
    handle->finished = 1;
    if (owner && owner->waitChain == handle)
        owner->waitChain = nullptr;
}

int abortTaskHandle(lua_State* L)
{
    TaskHandle* handle = toTaskHandle(L, 1);
    if (handle && handle->waitable) {
        handle->waitable->abort();
        delete handle->waitable;
        handle->waitable = nullptr;
    }
    return 0;
}

int taskHandleIndex(lua_State* L)
{
    TaskHandle* handle = toTaskHandle(L, 1);
    const char* key = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : nullptr;
    if (!handle || !key) {
        lua_pushnil(L);
    } else if (std::strcmp(key, "finished") == 0) {
        lua_pushboolean(L, !handle->waitable || handle->waitable->isDone());
    } else if (std::strcmp(key, "abort") == 0) {
        lua_pushcfunction(L, abortTaskHandle);
    } else {
        lua_pushnil(L);
    }
    return 1;
}

// "__gc" sits in the task-handle metatable only, so its argument is always a handle.
int detachTaskHandle(lua_State* L)
{
    TaskHandle* handle = static_cast<TaskHandle*>(lua_touserdata(L, 1));
    if (!handle)
        return 0;
    delete handle->waitable;
    handle->waitable = nullptr;
    // The chain goes first: unlinkFromChain needs ownerLink still linked to move the owner's
    // waitChain off this handle.
    unlinkFromChain(handle);
    detachHandleNode(handle->ownerLink);
    return 0;
}

// The function is on top of L with argumentCount arguments below it.
bool spawnFunctionOnTop(Scheduler* scheduler, int group, lua_State* L, int argumentCount)
{
    // On refusal only the function is popped and the arguments stay on L. Only nil is refused
    // here; another value that cannot be called fails in the first resume, which ends the task.
    if (lua_isnil(L, -1) || !scheduler) {
        lua_pop(L, 1);
        return false;
    }
    ScriptTask* task = new ScriptTask(scheduler, group);
    task->startThread(L, argumentCount);
    task->scheduleAt(scheduler->currentTick + 1);
    return true;
}

// With 3 values on the stack, a count of 5 becomes 3 and -1 becomes 0.
int clampedArgumentCount(lua_State* L, int argumentCount)
{
    const int available = lua_gettop(L);
    return argumentCount < 0 ? 0 : argumentCount > available ? available : argumentCount;
}

} // namespace

// --- Waitables ---------------------------------------------------------------------------------

bool BusyWaitable::isDone()
{
    return !watched || !watched->isActive();
}

void BusyWaitable::abort()
{
    if (!watched)
        return;
    watched->stop();
    watched->releaseWhenDone();
}

LifetimeWaitable::LifetimeWaitable(LifetimeWaitObject* object) : watched(object)
{
    if (object)
        linkHandleNode(object->lifetimeReferences(), reference);
}

LifetimeWaitable::~LifetimeWaitable()
{
    detachHandleNode(reference);
}

bool LifetimeWaitable::isDone()
{
    return reference.list == nullptr;
}

void LifetimeWaitable::abort()
{
    if (reference.list)
        watched->abortFromScript();
}

// --- The task ----------------------------------------------------------------------------------

ScriptTask::ScriptTask(Scheduler* scheduler, int group) : Task(scheduler, group)
{
    listPrev = lastTask;
    if (lastTask)
        lastTask->listNext = this;
    else
        firstTask = this;
    lastTask = this;
}

ScriptTask::~ScriptTask()
{
    (listPrev ? listPrev->listNext : firstTask) = listNext;
    (listNext ? listNext->listPrev : lastTask) = listPrev;
    if (threadRef >= 0 && g_luaState)
        luaL_unref(g_luaState, LUA_REGISTRYINDEX, threadRef);
    waitedHandles.clear(); // the handles of the wait outlive the task, detached
}

// The task may be gone when this returns, so a caller must read listNext beforehand.
void ScriptTask::cancel()
{
    if (runningTask == this)
        runningTaskCancelled = true;
    else
        delete this;
}

void ScriptTask::startThread(lua_State* L, int argumentCount)
{
    thread = lua_newthread(L);
    // The registry reference keeps the thread from being collected; luaL_ref also pops it, which
    // leaves the function on top again.
    threadRef = luaL_ref(L, LUA_REGISTRYINDEX);
    // A raw set: the globals' own metamethods (a script may have set some) cannot stop a spawn
    // halfway.
    lua_pushstring(L, "__scheduler");
    lua_pushlightuserdata(L, scheduler);
    lua_rawset(L, LUA_GLOBALSINDEX);
    // With a, b, f on L and a count of 2, the thread ends up with f, a, b, the order lua_resume
    // expects.
    lua_xmove(L, thread, 1); // the function, on top
    lua_xmove(L, thread, argumentCount);
    pendingArgs = argumentCount;
}

void ScriptTask::queueNow()
{
    if (scheduler)
        scheduleNow();
}

// Lua 5.1 resumes without a message handler, and errors inside threads are dropped anyway, so the
// traceback handler of engine calls plays no part here.
void ScriptTask::run()
{
    waitChain = nullptr;
    if (threadEnded) {
        delete this; // resuming a finished thread fails, which ends the task
        return;
    }
    // Only the first resume passes arguments; after that the count is 0, so a yield in the script
    // returns no values.
    const int arguments = pendingArgs;
    pendingArgs = 0;
    // Saved and put back so that a run nested inside this resume leaves the outer task's cancel
    // mark intact.
    ScriptTask* outer = runningTask;
    const bool outerCancelled = runningTaskCancelled;
    runningTask = this;
    runningTaskCancelled = false;
    const int status = lua_resume(thread, arguments);
    const bool cancelled = runningTaskCancelled;
    runningTask = outer;
    runningTaskCancelled = outerCancelled;
    // An empty stack ends the task, whether the function returned or yielded without values.
    if (cancelled || (status != 0 && status != LUA_YIELD) || lua_gettop(thread) == 0) {
        delete this;
        return;
    }
    // Values returned by the function are treated like a last yield: after return 30 the task
    // stays for 30 ticks, and the run after that wait deletes it.
    threadEnded = status == 0;
    takeYieldedValues();
}

// Values are read from left to right, so "until_first" marks just the handles after it: in
// yield(a, "until_first", b) the end of b wakes the task at once, while the end of a leaves it
// waiting for b.
void ScriptTask::takeYieldedValues()
{
    bool sleeping = false;
    bool untilFirst = false;
    const int count = lua_gettop(thread);
    for (int i = 1; i <= count; ++i) {
        const int type = lua_type(thread, i);
        // A numeric string counts too. At tick 100, 2.7 wakes the task at 102, and 0 or -4 at 101.
        if ((type == LUA_TNUMBER || type == LUA_TSTRING) && lua_isnumber(thread, i)) {
            // Several numbers in one yield: the last one sets the wake tick.
            s32 ticks = scriptInteger(lua_tonumber(thread, i));
            if (ticks < 1)
                ticks = 1;
            if (scheduler)
                scheduleAt(scheduler->currentTick + u32(ticks));
            sleeping = true;
        } else if (TaskHandle* handle = toTaskHandle(thread, i)) {
            // A handle that is already done is passed over; if that goes for all of them and no
            // number was yielded, waitChain stays null and the task is queued at once.
            if (handle->waitable && !handle->waitable->isDone())
                waitOn(handle, sleeping, untilFirst);
        } else if (type == LUA_TSTRING && std::strcmp(lua_tostring(thread, i), "until_first") == 0) {
            untilFirst = true;
        }
    }
    if (sleeping)
        return; // a handle completing later queues the task again, moving it
    if (!waitChain)
        queueNow();
}

void ScriptTask::waitOn(TaskHandle* handle, bool sleeping, bool untilFirst)
{
    if (handle->finished) {
        // An earlier wait on this handle has been released: it joins this wait afresh, or its
        // completion would wake nobody.
        unlinkFromChain(handle);
        handle->finished = 0;
        handle->untilFirst = 0;
    }
    detachHandleNode(handle->ownerLink);
    linkHandleNode(waitedHandles, handle->ownerLink);
    handle->owner = this;
    // Without a sleep the task has to leave the queue, or it would run before the handle
    // completes.
    if (!sleeping && isQueued())
        unlink();
    // The sole handle of a chain has no neighbours either; it must not be pushed a second time.
    if (!handle->chainNext && !handle->chainPrev && waitChain != handle) {
        // New handles go in front: yield(a, b) gives the chain b, a, with waitChain at b.
        handle->chainNext = waitChain;
        if (waitChain)
            waitChain->chainPrev = handle;
        waitChain = handle;
    }
    if (untilFirst)
        handle->untilFirst = 1;
}

ScriptTask* firstScriptTask()
{
    return firstTask;
}

int scriptTaskCount()
{
    int count = 0;
    for (ScriptTask* task = firstTask; task; task = task->listNext)
        ++count;
    return count;
}

// --- Spawning and cancelling -------------------------------------------------------------------

bool spawnScriptTask(Scheduler* scheduler, int group, const LuaRef& function, int argumentCount, lua_State* L)
{
    if (!L)
        L = g_luaState;
    if (function.empty())
        return false;
    // Clamped before the push, or the function would be counted among its own arguments.
    argumentCount = clampedArgumentCount(L, argumentCount);
    function.push(L);
    return spawnFunctionOnTop(scheduler, group, L, argumentCount);
}

bool spawnScriptTaskWithStack(Scheduler* scheduler, int group, const LuaRef& function, lua_State* L)
{
    if (!L)
        L = g_luaState;
    if (function.empty())
        return false;
    const int argumentCount = lua_gettop(L);
    function.push(L);
    return spawnFunctionOnTop(scheduler, group, L, argumentCount);
}

bool spawnScriptTaskFromRef(int registryRef, lua_State* L, Scheduler* scheduler, int group)
{
    if (!L)
        L = g_luaState;
    if (registryRef == kLuaNoRef)
        return false;
    const int argumentCount = lua_gettop(L);
    // A negative reference other than kLuaNoRef, such as LUA_REFNIL, pushes nil, which
    // spawnFunctionOnTop refuses.
    if (registryRef >= 0)
        lua_rawgeti(L, LUA_REGISTRYINDEX, registryRef);
    else
        lua_pushnil(L);
    return spawnFunctionOnTop(scheduler, group, L, argumentCount);
}

bool spawnScriptTaskByName(const char* globalName, Scheduler* scheduler, int group, lua_State* L)
{
    if (!L)
        L = g_luaState;
    if (!globalName)
        return false;
    const int argumentCount = lua_gettop(L);
    scriptGetGlobal(L, globalName);
    return spawnFunctionOnTop(scheduler, group, L, argumentCount);
}

void cancelScriptTasksExcept(lua_State* thread)
{
    ScriptTask* task = firstTask;
    while (task) {
        // Read first, because cancel may delete the task. The task being resumed is only marked
        // and ends once its resume returns.
        ScriptTask* next = task->listNext;
        if (task->thread != thread)
            task->cancel();
        task = next;
    }
}

void cancelAllScriptTasks()
{
    cancelScriptTasksExcept(nullptr);
}

// --- Task handles ------------------------------------------------------------------------------

void pushTaskHandle(lua_State* L, Waitable* waitable)
{
    if (taskHandleMetatableRef == kLuaNoRef) {
        lua_newtable(L);
        lua_pushcfunction(L, detachTaskHandle);
        lua_setfield(L, -2, "__gc");
        lua_pushcfunction(L, taskHandleIndex);
        lua_setfield(L, -2, "__index");
        taskHandleMetatableRef = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    void* payload = lua_newuserdata(L, sizeof(TaskHandle));
    // Value initialisation leaves the flags and chain pointers at zero. The metatable with "__gc"
    // is attached last, when the handle is complete.
    TaskHandle* handle = new (payload) TaskHandle{};
    handle->waitable = waitable;
    lua_rawgeti(L, LUA_REGISTRYINDEX, taskHandleMetatableRef);
    lua_setmetatable(L, -2);
}

void makeBusyWaitHandle(lua_State* L, BusyWaitObject* object)
{
    pushTaskHandle(L, new BusyWaitable(object));
}

void makeLifetimeWaitHandle(lua_State* L, LifetimeWaitObject* object)
{
    pushTaskHandle(L, new LifetimeWaitable(object));
}

TaskHandle* toTaskHandle(lua_State* L, int index)
{
    if (taskHandleMetatableRef == kLuaNoRef || lua_type(L, index) != LUA_TUSERDATA)
        return nullptr;
    if (!lua_getmetatable(L, index))
        return nullptr;
    // Comparing with the registered metatable tells a task handle from other userdata. Both tables
    // are popped before index is used again, so a relative index such as -1 still fits.
    lua_rawgeti(L, LUA_REGISTRYINDEX, taskHandleMetatableRef);
    const bool same = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return same ? static_cast<TaskHandle*>(lua_touserdata(L, index)) : nullptr;
}

TaskHandle* taskHandleFromRef(int registryRef)
{
    lua_State* L = g_luaState;
    if (!L || registryRef < 0)
        return nullptr;
    lua_rawgeti(L, LUA_REGISTRYINDEX, registryRef);
    TaskHandle* handle = toTaskHandle(L, -1);
    lua_pop(L, 1);
    return handle;
}

void completeTaskHandle(TaskHandle* handle)
{
    delete handle->waitable;
    handle->waitable = nullptr;
    // The wait this handle took part in is over already, so it must not wake the task out of a
    // newer one.
    if (handle->finished)
        return;
    // After yield(a, b), the end of a only takes it out of the chain; b then has no neighbours, so
    // its end wakes the task.
    if (handle->untilFirst || (!handle->chainNext && !handle->chainPrev))
        wakeWaitingTask(handle);
    else
        unlinkFromChain(handle); // the wait goes on for the others
}

void wakeWaitingTask(TaskHandle* handle)
{
    ScriptTask* owner = handle->ownerLink.list ? handle->owner : nullptr;
    if (owner) {
        owner->queueNow();
        if (owner->waitChain == handle)
            owner->waitChain = nullptr;
    }
    // Both directions are walked, as the handle may sit in the middle of the chain. Marked handles
    // return early from completeTaskHandle and so queue nobody again.
    for (TaskHandle* other = handle->chainPrev; other; other = other->chainPrev)
        markFinished(other, owner);
    for (TaskHandle* other = handle->chainNext; other; other = other->chainNext)
        markFinished(other, owner);
    handle->finished = 1;
}
