// The game-object functions of the level scripts: plain globals of the one script state that find
// game objects (by player slot, by generator name), make and delete them, start, query and kill
// their behaviours, warp them, make them speak, attach effects to their bodies, aim the camera,
// look up scene nodes, fade the screen and turn script seconds into scheduler ticks. They keep no
// game state of their own: each call is translated into calls on the game-object framework, the
// scene, the bodies, sound, the camera and the game instance.
//
// Calls that start something lasting (a behaviour, a line of dialogue, a sound) hand the script a
// task handle, and may suspend the calling script on it; a CompletionWatcher on the scheduler
// marks the handle complete once the thing is over.
#pragma once

#include "core/IntrusiveList.h"
#include "core/Scheduler.h"
#include "core/Types.h"
#include "gameobject/GameObjectBase.h"
#include "gameobject/behavior/Behavior.h"
#include "script/ScriptTask.h"

struct lua_State;
typedef int (*lua_CFunction)(lua_State* L);

class Node;

// Sets the globals getPlayer .. fadeOut, in their fixed order; called once while the script state
// is set up (it is the state's game-object registrar).
void registerGameObjectScriptApi(lua_State* L);

// Replaces the placeholders "__c_beginCutscene" and "__c_endCutscene" of g_luaState with the
// application's handlers; nothing without a state.
void registerCutsceneFunctions(lua_CFunction begin, lua_CFunction end);

// The scheduler the calling script runs on: the global "__scheduler" (a light userdata, or a full
// one whose payload is the scheduler), else the game scheduler, else the game instance's; null
// when there is none.
Scheduler* currentScheduler(lua_State* L);

// An object id as scripts see it: the unsigned 32-bit id as a float.
void pushObjectId(lua_State* L, s32 id);

// Starts the behaviour of a command that holds script tables as engine work on the main state
// (runScriptWork): the behaviour reads them as it starts, and a read that raises is then the
// level's own error instead of a raise through a half-started behaviour into the calling script.
// The behaviour started, or null.
BehaviorBase* startBehaviorReadingTables(fw::GameObjectBase& object, BehaviorCommand& command);

// Leaves on top the task handle of a behaviour started on the object: watched on the calling
// script's scheduler, which completes it when the behaviour ends.
void pushBehaviorHandle(lua_State* L, fw::GameObjectBase* object, BehaviorBase* behavior);

// Watches one wait: a behaviour of an object, a busy object (a sound voice) or a sound node's
// playing flag. It runs once per tick on the scheduler in group SCHED_FX, completes the task
// handle when the wait is over and destroys itself the tick after, or as soon as nothing is left to
// watch. Nothing else owns it.
//
// A sound node's wait is a busy wait on the watcher itself (busy while the node plays), so the
// script stays suspended until the sound has ended.
class CompletionWatcher final : public Task, public BusyWaitObject {
public:
    // Queued for the tick after this one on the scheduler (nothing queued without one).
    CompletionWatcher(Scheduler* scheduler, fw::GameObjectBase* object, BehaviorBase* behavior,
                      BusyWaitObject* waitable, Node* soundNode);
    // Releases the handle reference while it still names a task handle; a handle still waiting on
    // the watcher is completed first.
    ~CompletionWatcher() override;

    void run() override;
    void cancel() override; // the scheduler was cleared: the watcher goes

    // Pushes the watcher's task handle (a busy handle for the waitable or the sound node, else a
    // behaviour handle, without a behaviour when there is none), keeps a registry reference to it
    // and pushes it again: one value is left on the stack.
    void pushWaitHandle(lua_State* L);

    // The busy query of a sound wait: the sound node's playing flag, or whether the voice the
    // script's sound handle names (decoded afresh each time) still plays.
    bool isActive() override;
    void stop() override {}
    void releaseWhenDone() override {}

    int handleRef = -2; // the task handle's registry reference; none until pushed
    const void* soundHandle = nullptr; // a script's sound handle, set before pushWaitHandle
    WeakObjectRef<fw::GameObjectBase> object;
    WeakObjectRef<BehaviorBase> behavior;
    BusyWaitObject* waitable = nullptr; // not owned
    Node* soundNode = nullptr;          // not owned; its playing flag is polled
    bool finished = false;

    static int liveCount(); // watchers alive, for tests
};
