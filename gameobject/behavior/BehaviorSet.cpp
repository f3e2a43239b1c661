#include "gameobject/behavior/BehaviorSet.h"

#include "gameobject/SharedFlag.h"
#include "gameobject/behavior/Behavior.h"
#include "gameobject/behavior/BehaviorCommand.h"

#include <algorithm>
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
    // After the entries of the same id; a walk's cursor stays on its entry.
    const auto at = std::upper_bound(byId.begin(), byId.end(), command.id,
                                     [](s32 id, const IndexEntry& entry) { return id < entry.id; });
    const std::size_t position = std::size_t(at - byId.begin());
    byId.insert(at, IndexEntry{command.id, behavior});
    if (position <= cursor)
        ++cursor;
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

std::size_t BehaviorSet::find(const BehaviorBase* behavior) const
{
    for (std::size_t at = 0; at < byId.size(); ++at)
        if (byId[at].behavior == behavior)
            return at;
    return byId.size();
}

void BehaviorSet::forgetBehavior(const BehaviorBase* behavior)
{
    const std::size_t entry = find(behavior);
    if (entry == byId.size())
        return;
    // The entries after it move down by one: the cursor follows its own, and an erased cursor
    // entry leaves it on the next one.
    if (entry == cursor)
        cursorOnNext = true;
    else if (entry < cursor)
        --cursor;
    byId.erase(byId.begin() + std::ptrdiff_t(entry));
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
    for (const IndexEntry& entry : byId)
        if (entry.id == id)
            ending.emplace_back(entry.behavior);
    for (WeakObjectRef<BehaviorBase>& reference : ending) {
        BehaviorBase* behavior = reference.target();
        if (!behavior || find(behavior) == byId.size())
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

namespace {

// The first entry of the id, or the end.
BehaviorSet::Index::const_iterator lowerBound(const BehaviorSet::Index& index, s32 id)
{
    return std::lower_bound(
        index.begin(), index.end(), id,
        [](const BehaviorSet::IndexEntry& entry, s32 wanted) { return entry.id < wanted; });
}

} // namespace

bool BehaviorSet::contains(s32 id) const
{
    const auto at = lowerBound(byId, id);
    return at != byId.end() && at->id == id;
}

bool BehaviorSet::containsBehavior(const BehaviorBase* behavior) const
{
    return find(behavior) != byId.size();
}

int BehaviorSet::countById(s32 id) const
{
    int count = 0;
    for (auto at = lowerBound(byId, id); at != byId.end() && at->id == id; ++at)
        ++count;
    return count;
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
    cursor = id == -1 ? 0 : std::size_t(lowerBound(byId, id) - byId.begin());
    if (cursor == byId.size() || (id != -1 && byId[cursor].id != id))
        return nullptr;
    return byId[cursor].behavior;
}

BehaviorBase* BehaviorSet::nextById(s32 id)
{
    if (cursor >= byId.size())
        return nullptr;
    if (!cursorOnNext)
        ++cursor;
    cursorOnNext = false;
    while (cursor < byId.size() && id != -1 && byId[cursor].id != id)
        ++cursor;
    return cursor >= byId.size() ? nullptr : byId[cursor].behavior;
}

void BehaviorSet::update(f32 dt)
{
    frameTime = dt;
    clock += dt;
    run();
}
