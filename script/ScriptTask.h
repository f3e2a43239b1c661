// Script threads on the scheduler. A ScriptTask owns one coroutine of g_luaState and resumes it
// once per scheduled run; what the thread yields decides when it runs next: a number of ticks to
// sleep, task handles of engine activities to wait for, or anything else for the next
// opportunity. A TaskHandle is the script-side userdata of such an activity: scripts test it
// ("finished"), abort it (":abort()") or yield it.
#pragma once

#include "core/IntrusiveList.h"
#include "core/Scheduler.h"
#include "core/Types.h"
#include "script/LuaRef.h"

struct lua_State;
class ScriptTask;

// An engine activity a script can wait on; heap-allocated and owned by its handle.
class Waitable {
public:
    virtual ~Waitable() = default;
    virtual bool isDone() = 0;
    virtual void abort() = 0;
};

// What a busy wait watches: an object with a busy query, a stop and a release (the sound voice).
class BusyWaitObject {
public:
    virtual bool isActive() = 0;
    virtual void stop() = 0;
    virtual void releaseWhenDone() = 0; // frees itself once it has ended

protected:
    ~BusyWaitObject() = default;
};

// What a lifetime wait watches: a running behaviour instance. Its reference list is cleared when
// it is destroyed, which ends the wait.
class LifetimeWaitObject {
public:
    virtual HandleList& lifetimeReferences() = 0;
    // Unless the behaviour is already stopping: mark it stopping and stop it; then set its finished
    // flag.
    virtual void abortFromScript() = 0;

protected:
    ~LifetimeWaitObject() = default;
};

// Done when the object's busy query answers false; abort stops the object and lets it go.
class BusyWaitable final : public Waitable {
public:
    explicit BusyWaitable(BusyWaitObject* object) : watched(object) {}
    bool isDone() override;
    void abort() override;

    BusyWaitObject* watched; // not owned
};

// Done when the watched object has been destroyed, or when there never was one.
class LifetimeWaitable final : public Waitable {
public:
    explicit LifetimeWaitable(LifetimeWaitObject* object);
    ~LifetimeWaitable() override;
    bool isDone() override;
    void abort() override;

    HandleNode reference;                  // into the object's reference list
    LifetimeWaitObject* watched = nullptr; // meaningful only while reference is linked
};

// The payload of a task-handle userdata.
struct TaskHandle {
    HandleNode ownerLink;  // in the waitedHandles of the task that waits on it
    ScriptTask* owner;     // that task; meaningful only while ownerLink is linked
    TaskHandle* chainNext; // the neighbours in one yield's chain of handles
    TaskHandle* chainPrev;
    u8 untilFirst;      // this handle alone may end the wait
    Waitable* waitable; // owned; null once the activity has completed or been aborted
    u8 finished;        // the wait this handle took part in has been released
};

class ScriptTask final : public Task {
public:
    ScriptTask(Scheduler* scheduler, int group);
    ~ScriptTask() override;

    void run() override;
    void cancel() override; // deletes the task

    // Creates the thread, points "__scheduler" at this task's scheduler and moves the function
    // and then argumentCount arguments from the top of L's stack onto the thread.
    void startThread(lua_State* L, int argumentCount);
    // Queues the task at the next opportunity on its scheduler (nothing without one).
    void queueNow();

    HandleList waitedHandles;
    lua_State* thread = nullptr;
    int pendingArgs = 0;
    int threadRef = kLuaNoRef;
    TaskHandle* waitChain = nullptr; // first handle of the current wait; null when not waiting
    bool threadEnded = false;        // the function returned: the next run ends the task

    // scriptTaskList, in creation order.
    ScriptTask* listPrev = nullptr;
    ScriptTask* listNext = nullptr;

private:
    void takeYieldedValues();
    void waitOn(TaskHandle* handle, bool sleeping, bool untilFirst);
};

// The first live script task (creation order); follow listNext for the rest.
ScriptTask* firstScriptTask();
int scriptTaskCount();

// Spawning a script thread, first resumed on the scheduler's next tick. Each returns false and
// changes nothing when the function is empty or nil, or when there is no scheduler; a null state
// means g_luaState. group is 0..31 (level scripts use 0).
bool spawnScriptTask(Scheduler* scheduler, int group, const LuaRef& function, int argumentCount,
                     lua_State* L = nullptr); // the top argumentCount values
bool spawnScriptTaskWithStack(Scheduler* scheduler, int group, const LuaRef& function,
                              lua_State* L = nullptr); // every value on the stack
bool spawnScriptTaskFromRef(int registryRef, lua_State* L, Scheduler* scheduler, int group);
bool spawnScriptTaskByName(const char* globalName, Scheduler* scheduler, int group, lua_State* L = nullptr);

// Cancels every script task whose thread is not the given one.
void cancelScriptTasksExcept(lua_State* thread);
void cancelAllScriptTasks();

// Registry reference of the task-handle metatable; -2 until the first handle is pushed.
extern int taskHandleMetatableRef;

void pushTaskHandle(lua_State* L, Waitable* waitable); // takes the waitable
void makeBusyWaitHandle(lua_State* L, BusyWaitObject* object);
void makeLifetimeWaitHandle(lua_State* L, LifetimeWaitObject* object); // null: done at once
TaskHandle* toTaskHandle(lua_State* L, int index);                     // null for anything but a task handle
TaskHandle* taskHandleFromRef(int registryRef);

// The activity behind the handle has ended (called by the completion watchers).
void completeTaskHandle(TaskHandle* handle);
void wakeWaitingTask(TaskHandle* handle);
