#include "gameobject/behavior/BehaviorSet.h"

#include "gameobject/SharedFlag.h"
#include "gameobject/behavior/Behavior.h"
#include "gameobject/behavior/BehaviorCommand.h"

#include <cstring>
#include <deque>

BehaviorSet::~BehaviorSet()
{
    // Here rather than in the dispatcher's destructor: the behaviours leave byId as they go.
    destroyAllStacks();
}

BehaviorBase* BehaviorSet::createAndRegister(BehaviorCommand& command)
{
    BehaviorBase* behavior = nullptr;
    if (!createBehavior(command, behavior) || !behavior)
        return nullptr;
    byId.emplace(command.id, behavior); // after the entries of the same id
    return behavior;
}

BehaviorBase* BehaviorSet::startTreeOn(BehaviorCommand& command, FrameStack* stack)
{
    command.setHost(this);
    command.parentStack = stack;
    for (BehaviorCommand* child : command.children)
        if (!startTreeOn(*child, stack))
            return nullptr;
    return createAndRegister(command);
}

WeakObjectRef<BehaviorBase> BehaviorSet::startBehavior(BehaviorCommand& command)
{
    FrameScope scope(*this);
    FrameStack* stack = newStack(nullptr); // left empty by a failure, it goes at the next pass
    return WeakObjectRef<BehaviorBase>(startTreeOn(command, stack));
}

WeakObjectRef<BehaviorBase> BehaviorSet::startExclusive(BehaviorCommand& command)
{
    FrameScope scope(*this);
    pushExclusive();
    return WeakObjectRef<BehaviorBase>(startTreeOn(command, current));
}

WeakObjectRef<BehaviorBase> BehaviorSet::startWithId(s32 id, bool exclusive)
{
    BehaviorCommand command(id, nullptr, 1);
    return WeakObjectRef<BehaviorBase>(exclusive ? startExclusive(command).target()
                                                 : startBehavior(command).target());
}

WeakObjectRef<BehaviorBase> BehaviorSet::startById(s32 id)
{
    return startWithId(id, false);
}

WeakObjectRef<BehaviorBase> BehaviorSet::startExclusiveById(s32 id)
{
    return startWithId(id, true);
}

BehaviorSet::Index::iterator BehaviorSet::find(const BehaviorBase* behavior)
{
    for (auto at = byId.begin(); at != byId.end(); ++at)
        if (at->second == behavior)
            return at;
    return byId.end();
}

void BehaviorSet::forgetBehavior(const BehaviorBase* behavior)
{
    const auto entry = find(behavior);
    if (entry == byId.end())
        return;
    if (entry == cursor) {
        ++cursor;
        cursorOnNext = true;
    }
    byId.erase(entry);
}

void BehaviorSet::remove(BehaviorBase* behavior)
{
    if (!behavior)
        return;
    behavior->stop(); // its onStop may change the index: look the entry up afterwards
    behavior->state = FRAME_DONE;
    forgetBehavior(behavior);
}

void BehaviorSet::endAllOfId(s32 id, bool raiseFlags)
{
    // The behaviours there are now, by weak reference: an onStop may start, remove or delete
    // behaviours, and those it starts are not ended here.
    std::deque<WeakObjectRef<BehaviorBase>> ending;
    const auto [first, last] = byId.equal_range(id);
    for (auto at = first; at != last; ++at)
        ending.emplace_back(at->second);
    for (WeakObjectRef<BehaviorBase>& reference : ending) {
        BehaviorBase* behavior = reference.target();
        if (!behavior || find(behavior) == byId.end())
            continue;
        if (raiseFlags)
            behavior->flag->set = 1;
        remove(behavior);
    }
}

void BehaviorSet::killById(s32 id)
{
    endAllOfId(id, false);
}

void BehaviorSet::killAllById(s32 id)
{
    endAllOfId(id, true);
}

bool BehaviorSet::contains(s32 id) const
{
    return byId.find(id) != byId.end();
}

bool BehaviorSet::containsBehavior(const BehaviorBase* behavior) const
{
    for (const auto& [id, listed] : byId)
        if (listed == behavior)
            return true;
    return false;
}

int BehaviorSet::countById(s32 id) const
{
    return int(byId.count(id));
}

int BehaviorSet::countByName(const char* name) const
{
    int count = 0;
    for (const auto& [id, behavior] : byId) {
        const char* own = behavior->getName();
        if (own && name && std::strcmp(own, name) == 0)
            ++count;
    }
    return count;
}

BehaviorBase* BehaviorSet::nth(int index) const
{
    if (index < 0)
        return nullptr;
    for (const auto& [id, behavior] : byId)
        if (index-- == 0)
            return behavior;
    return nullptr;
}

BehaviorBase* BehaviorSet::firstById(s32 id)
{
    cursorOnNext = false;
    cursor = id == -1 ? byId.begin() : byId.lower_bound(id);
    if (cursor == byId.end() || (id != -1 && cursor->first != id))
        return nullptr;
    return cursor->second;
}

BehaviorBase* BehaviorSet::nextById(s32 id)
{
    if (cursor == byId.end())
        return nullptr;
    if (!cursorOnNext)
        ++cursor;
    cursorOnNext = false;
    while (cursor != byId.end() && id != -1 && cursor->first != id)
        ++cursor;
    return cursor == byId.end() ? nullptr : cursor->second;
}

void BehaviorSet::update(f32 dt)
{
    frameTime = dt;
    clock += dt;
    run();
}
