// The four behaviour base classes. A behaviour is a dispatch frame that does timed work for one
// game object: made from a command by its object's behaviour set, ticked while it is the top of
// its stack, updated every `interval` ticks, stopped once, and deleted by its stack when its tick
// answers a final state. Behaviours started together share one flag, so that raising it ends them
// all; scripts can wait for a behaviour to go.
#pragma once

#include "core/IntrusiveList.h"
#include "core/RTTI.h"
#include "core/Types.h"
#include "gameobject/GameObject.h"
#include "gameobject/behavior/DispatchFrame.h"
#include "script/ScriptTask.h"

class BehaviorCommand;
class BehaviorSet;
struct SharedFlag;

class BehaviorBase : public DispatchFrame, public HandleTarget, public LifetimeWaitObject {
public:
    // Shares the command's flag holder's cell (or takes a new one) and pushes itself on the
    // command's parent stack, whose top it becomes.
    explicit BehaviorBase(BehaviorCommand& command);
    // No onStop of the derived class runs here. Leaves its set's index and its stack, releases the
    // flag and nulls every weak reference to it.
    ~BehaviorBase() override;

    int tick() override;
    void suspend() override { onSuspend(); }
    void resume() override { onResume(); }
    const char* getName() const override; // the registered name of the id; null when unknown

    virtual const char* getCategory() const;
    virtual void onFirstUpdate() {}
    virtual void update(f32 /*elapsed*/) {}
    virtual void onSuspend() {}
    virtual void onResume() {}
    virtual void onStop() {}
    virtual bool isTargetGone() const { return false; }

    void stop();   // onStop, once only
    void kill();   // raises the shared flag, then stop
    void finish(); // stop, then done
    void setRunning() { state = FRAME_RUNNING; }
    void setDoneWait() { state = FRAME_DONE_WAIT; }
    void setKillStack() { state = FRAME_KILL_STACK; }

    // Starts the command above this behaviour on its own stack; when the child has ended this
    // behaviour resumes. With runNow the child's first tick comes in this same pass. False, with a
    // null reference and this behaviour left as it was, when the child could not be made.
    bool startChild(BehaviorCommand& command, WeakObjectRef<BehaviorBase>& child, bool runNow);

    HandleList& lifetimeReferences() override { return handles; }
    void abortFromScript() override; // stop, then done

    SharedFlag* flag = nullptr;  // shared with the behaviours started together; never null
    BehaviorSet* host = nullptr; // not owned
    int state = FRAME_RUNNING;   // what tick answers
    u8 stopped = 0;              // onStop has run
    s32 id = -1;
    f32 age = 0.0f;                   // seconds over all ticks
    f32 elapsed = 0.0f;               // seconds since the last update
    s32 interval = 1;                 // ticks from one update to the next
    s32 tickCount = 0;                // ticks counted towards interval
    u8 resumePending = 0;             // a child runs above; resume at the next tick
    u8 firstUpdatePending = 1;        // onFirstUpdate before the first update
    FrameStack* startStack = nullptr; // not owned; the stack the behaviour was pushed on
};

// A behaviour that works on one game object and ends once that object is gone.
class ObjectBehavior : public BehaviorBase {
public:
    ObjectBehavior(BehaviorCommand& command, fw::GameObjectBase* target); // target may be null
    const char* getCategory() const override;
    bool isTargetGone() const override { return object.isTargetGone(); }

    WeakObjectRef<fw::GameObjectBase> object;
};

namespace zuvo {

class ZUvoGameObjectBehavior : public ObjectBehavior {
public:
    ZUvoGameObjectBehavior(BehaviorCommand& command, ZUvoGameObject* target);
    const char* getCategory() const override;
    virtual const fw::RTTI& getClassRecord() const { return classRecord(); }
    static const fw::RTTI& classRecord(); // "ZUvoGameObjectBehavior"

    WeakObjectRef<ZUvoGameObject> zuvoObject; // the same object
};

} // namespace zuvo

class GameObjectBehavior : public zuvo::ZUvoGameObjectBehavior {
public:
    GameObjectBehavior(BehaviorCommand& command, GameObject* target);
    const char* getCategory() const override;
    bool isTargetGone() const override { return gameObject.isTargetGone(); }
    const fw::RTTI& getClassRecord() const override { return classRecord(); }
    static const fw::RTTI& classRecord(); // "GameObjectBehavior", child of "ZUvoGameObjectBehavior"

    WeakObjectRef<GameObject> gameObject; // the same object
};
