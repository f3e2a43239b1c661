/*
 * Runs a behaviour's life as a stack frame: construction takes the shared flag and pushes the
 * frame, tick advances it, and destruction takes it out of its host. Within a tick a pending
 * resume comes first, then the check of flag and target, then an update if one is due. Derived
 * classes do their work in the virtual hooks, and every ending by stop, kill or finish passes
 * through the stopped mark, which limits onStop to one run.
 */
#include "gameobject/behavior/Behavior.h"

#include "gameobject/GameObject.h"
#include "gameobject/ScriptNames.h"
#include "gameobject/SharedFlag.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "gameobject/behavior/BehaviorSet.h"

namespace {

[[maybe_unused]] const fw::RTTI* const registered[] = {
    &zuvo::ZUvoGameObjectBehavior::classRecord(),
    &GameObjectBehavior::classRecord(),
};

} // namespace

BehaviorBase::BehaviorBase(BehaviorCommand& command)
    : host(command.host), id(command.id), interval(command.interval), startStack(command.parentStack)
{
    // Either branch leaves a cell in flag, which tick and kill read without a null check.
    if (command.flagHolder && *command.flagHolder)
        SharedFlag::share(flag, *command.flagHolder);
    else
        SharedFlag::create(flag);
    if (startStack)
        FrameDispatcher::pushFrame(startStack, this);
}

BehaviorBase::~BehaviorBase()
{
    // Marks the behaviour stopped first, so a stop call during destruction returns without
    // reaching onStop.
    stopped = 1;
    if (host)
        host->forgetBehavior(this);
    SharedFlag::release(flag);
}

int BehaviorBase::tick()
{
    const f32 frameTime = host ? host->frameTime : 0.0f;
    age += frameTime;
    elapsed += frameTime;
    if (resumePending) {
        // Running is set before onResume, so the hook can still choose another state.
        state = FRAME_RUNNING;
        onResume();
        resumePending = 0;
    }
    // Checked before the state, so a raised flag or a lost target ends even a behaviour that is
    // not running.
    if (flag->set || isTargetGone()) {
        stop();
        state = FRAME_DONE;
        return state;
    }
    // Ticks count only while running. With interval 3 and frames of 0.02 seconds, the third tick
    // updates with about 0.06 seconds elapsed.
    if (state == FRAME_RUNNING && ++tickCount >= interval) {
        if (firstUpdatePending) {
            firstUpdatePending = 0;
            onFirstUpdate();
        }
        const bool ended = state == FRAME_DONE || state == FRAME_DONE_WAIT || state == FRAME_KILL_STACK;
        // onFirstUpdate may have ended the behaviour or started a child; update is then skipped
        // and the counters keep their values.
        if (!ended && !resumePending) {
            update(elapsed);
            tickCount = 0;
            elapsed = 0.0f;
        }
        if (resumePending)
            onSuspend();
    }
    return state;
}

const char* BehaviorBase::getName() const
{
    return BehaviorNames::nameFromId(id);
}

const char* BehaviorBase::getCategory() const
{
    return "default category";
}

void BehaviorBase::stop()
{
    if (stopped)
        return;
    // Set before the hook, so an onStop that calls stop or finish does not run itself again.
    stopped = 1;
    onStop();
}

void BehaviorBase::kill()
{
    // The other holders of the flag stop at their own next tick; only this behaviour stops at
    // once.
    flag->set = 1;
    stop();
}

void BehaviorBase::finish()
{
    stop();
    state = FRAME_DONE;
}

void BehaviorBase::abortFromScript()
{
    finish();
}

bool BehaviorBase::startChild(BehaviorCommand& command, WeakObjectRef<BehaviorBase>& child, bool runNow)
{
    // Above this behaviour: on the stack it is in now, which a split may have made another than
    // the one it was started on.
    FrameStack* own = stack ? stack : startStack;
    // Without a host or a stack the reference becomes null, which the next test reports as failure
    // before any state changes.
    child.set(host && own ? host->startTreeOn(command, own) : nullptr);
    if (!child.target())
        return false;
    resumePending = 1;
    state = runNow ? 0 : FRAME_RUNNING;
    return true;
}

ObjectBehavior::ObjectBehavior(BehaviorCommand& command, fw::GameObjectBase* target)
    : BehaviorBase(command), object(target)
{}

const char* ObjectBehavior::getCategory() const
{
    return "gameObjectBehavior";
}

namespace zuvo {

ZUvoGameObjectBehavior::ZUvoGameObjectBehavior(BehaviorCommand& command, ZUvoGameObject* target)
    : ObjectBehavior(command, target), zuvoObject(target)
{}

const char* ZUvoGameObjectBehavior::getCategory() const
{
    return "zuvogameobjectbehavior";
}

const fw::RTTI& ZUvoGameObjectBehavior::classRecord()
{
    static const fw::RTTI record("zuvo::ZUvoGameObjectBehavior", nullptr);
    return record;
}

} // namespace zuvo

GameObjectBehavior::GameObjectBehavior(BehaviorCommand& command, GameObject* target)
    : ZUvoGameObjectBehavior(command, target), gameObject(target)
{}

const char* GameObjectBehavior::getCategory() const
{
    return "gameobjectbehavior";
}

const fw::RTTI& GameObjectBehavior::classRecord()
{
    // The parent is given by name and has to match the string in that class's own record exactly.
    static const fw::RTTI record("GameObjectBehavior", "zuvo::ZUvoGameObjectBehavior");
    return record;
}
