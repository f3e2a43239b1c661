/*
 * Hands out effect instances by reusing the first idle slot of a resource or building a new one,
 * and takes them back when they finish. A spawned slot gets a task that polls its instance every
 * tick; once autoUnload is non-zero the task recycles the slot and deletes itself. Slots are
 * allocated one by one, so the raw pointers that tasks and callers hold survive the growth of a
 * list. Removing a slot must therefore also remove the tasks that watch it.
 */
#include "scene/DynamicEffectPool.h"

#include "scene/EffectHandle.h"

#include <algorithm>

namespace {

constexpr u32 kLastInGroup = 0xFFFFFF; // the creation-sequence bits of a task's order word
const Vec3 kParkedPosition = {-1.0f, -1.0f, -100.0f};
const Vec3 kPreallocatedPosition = {-1000.0f, -1000.0f, -1000.0f};

// The matrix a sound plays at: the given one, else the owner's; null with neither.
const Matrix44* soundMatrix(const Matrix44* matrix, GraphOwner* owner, Matrix44& storage)
{
    // The result may point into storage, so the caller must keep that alive as long as it uses the
    // matrix.
    if (matrix || !owner)
        return matrix;
    mat44Identity(storage);
    owner->getWorldMatrix(storage);
    return &storage;
}

} // namespace

DynamicGraphTask::DynamicGraphTask(DynamicEffectPool& pool, DynamicEffectSlot& slot, Scheduler* scheduler)
    : Task(scheduler, SCHED_FX), pool(pool), slot(&slot)
{
    // The first check falls on the next tick, the same delay acquire gives a restarted instance.
    if (scheduler)
        scheduleAt(scheduler->currentTick + 1);
}

void DynamicGraphTask::run()
{
    NodeGraphInstance* instance = slot->getInstance();
    Node* control = instance ? instance->controlNode() : nullptr;
    if (control && control->values[NodeGraphInstance::kAutoUnload] == 0.0f) {
        scheduleAt(scheduler->currentTick + 1);
        return;
    }
    // Gone, finished, or without a control node (never recycled: its slot stays in use).
    if (control)
        pool.recycle(*slot);
    // Off the pool's list before the delete, or killAll would delete the task a second time.
    pool.removeTask(this);
    delete this;
}

DynamicEffectPool::DynamicEffectPool()
{
    // Room to start with, not a limit.
    tasks.reserve(kTaskRoom);
}

DynamicEffectPool::~DynamicEffectPool()
{
    killAll();
}

DynamicEffectPool& DynamicEffectPool::instance()
{
    static DynamicEffectPool pool;
    return pool;
}

std::unique_ptr<DynamicEffectSlot> DynamicEffectPool::newSlot(NodeGraphResource* node,
                                                              const CellIdList& cells, GraphOwner* owner,
                                                              const Matrix44* matrix, Scheduler* scheduler,
                                                              bool runLast)
{
    auto* instance = new NodeGraphInstance(scheduler, SCHED_FX);
    if (runLast)
        instance->orderWord |= kLastInGroup;
    // A failed bind still gets its slot; its instance never runs.
    instance->bind(node, cells, owner, effectAllocator(), matrix);
    auto slot = std::make_unique<DynamicEffectSlot>();
    // The slot only observes the instance; destroying the slot does not delete it.
    slot->link.set(instance);
    return slot;
}

DynamicEffectSlot* DynamicEffectPool::acquire(NodeGraphResource* node, const EffectSoundDesc& sound,
                                              const CellIdList& cells, u32 flags, GraphOwner* owner,
                                              const Matrix44* matrix, Scheduler* scheduler,
                                              EffectHandle& handle, s32 maxInstances, bool runLast)
{
    // The reference stays valid while other resources are added, since map entries do not move.
    std::vector<std::unique_ptr<DynamicEffectSlot>>& list = slotsFor(node);
    if (!scheduler)
        scheduler = effectScheduler();
    // The sound starts before a slot is looked for, so it does not depend on whether one is found.
    if (sound.wave) {
        Matrix44 storage;
        const Matrix44* at = soundMatrix(matrix, owner, storage);
        startEffectSound(sound.wave, at, at && sound.positional, sound.volume, sound.minDistance,
                         sound.maxDistance);
    }

    DynamicEffectSlot* chosen = nullptr;
    for (const std::unique_ptr<DynamicEffectSlot>& slot : list) {
        NodeGraphInstance* instance = slot->getInstance();
        if (slot->inUse || !instance)
            continue;
        // Taken out of its queue before the scheduler and the order word change, since both decide
        // where it is queued.
        instance->unlink();
        instance->setScheduler(scheduler);
        if (runLast)
            instance->orderWord |= kLastInGroup;
        if (!owner)
            instance->setCells(cells);
        if (matrix)
            instance->setMatrix(*matrix);
        slot->inUse = 1;
        // A given matrix is already set, so the restart does not begin at the parked position.
        instance->restart();
        if (scheduler)
            instance->scheduleAt(scheduler->currentTick + 1);
        chosen = slot.get();
        break;
    }
    if (!chosen) {
        // Slots whose instance was deleted elsewhere (a purge, a teardown) would count against
        // the limit for ever.
        dropDeadSlots(list);
        // No idle slot with a live instance is left at this point, so the list's size is the
        // number in use. With a limit of 3 and three slots busy the result is null and the handle
        // stays unattached; 0 or less means no limit.
        if (maxInstances > 0 && list.size() >= size_t(maxInstances))
            return nullptr;
        list.push_back(newSlot(node, cells, owner, matrix, scheduler, runLast));
        chosen = list.back().get();
        chosen->inUse = 1;
    }
    handle.attach(chosen->getInstance(), flags, owner, matrix);
    return chosen;
}

void DynamicEffectPool::preallocate(NodeGraphResource* node, u32 count)
{
    std::vector<std::unique_ptr<DynamicEffectSlot>>& list = slotsFor(node);
    Matrix44 parked;
    mat44FromTranslation(parked, kPreallocatedPosition);
    // The new slots keep inUse at 0, so acquire can take them at once.
    for (u32 i = 0; i < count; ++i)
        list.push_back(newSlot(node, currentCellList(), nullptr, &parked, effectScheduler(), false));
}

void DynamicEffectPool::recycle(DynamicEffectSlot& slot)
{
    NodeGraphInstance* instance = slot.getInstance();
    // A second call for the same slot does nothing.
    if (!slot.inUse || !instance)
        return;
    Matrix44 parked;
    mat44FromTranslation(parked, kParkedPosition);
    instance->setMatrix(parked);
    instance->setCells(currentCellList());
    instance->linkOwner(nullptr);
    instance->unlink();
    instance->setExternallyDriven(false);
    // One direct run with the parked matrix and cells in place, outside the schedule. The unlink
    // after it removes any queueing the run leaves behind, so a parked instance takes no ticks.
    instance->run();
    instance->unlink();
    instance->resetNodes();
    // An autoUnload value left standing would make the next task recycle the slot at its first
    // check.
    for (u32 i = 0; i < instance->nodeCount(); ++i)
        instance->node(i)->resetValues();
    // Cleared last, so acquire cannot hand the slot out while it is still being parked.
    slot.inUse = 0;
}

std::vector<std::unique_ptr<DynamicEffectSlot>>& DynamicEffectPool::slotsFor(const NodeGraphResource* node)
{
    // An existing list is left alone and a new key is noted once, which keeps firstUse and the
    // map's keys in step.
    const auto [at, made] = slots.try_emplace(node);
    if (made)
        firstUse.push_back(node);
    return at->second;
}

void DynamicEffectPool::purgeDead()
{
    // A copy: what a dropped slot's task does on its way out may bring a new resource in.
    const std::vector<const NodeGraphResource*> nodes = firstUse;
    for (const NodeGraphResource* node : nodes)
        dropDeadSlots(slots[node]);
}

void DynamicEffectPool::dropDeadSlots(std::vector<std::unique_ptr<DynamicEffectSlot>>& list)
{
    // A partition rather than a remove: the dead slots must stay intact at the tail, because the
    // loop below compares their addresses with those the tasks hold.
    auto dead =
        std::stable_partition(list.begin(), list.end(), [](const std::unique_ptr<DynamicEffectSlot>& slot) {
            return slot->getInstance() != nullptr;
        });
    // A task still watching a dropped slot would read freed memory: it goes with the slot.
    for (auto at = dead; at != list.end(); ++at)
        for (DynamicGraphTask* task : std::vector<DynamicGraphTask*>(tasks))
            if (task->slot == at->get()) {
                // The loop walks a copy of the task list because this call erases from the real
                // one.
                removeTask(task);
                delete task;
            }
    list.erase(dead, list.end());
}

void DynamicEffectPool::killAll()
{
    const std::vector<const NodeGraphResource*> nodes = firstUse;
    for (const NodeGraphResource* node : nodes)
        for (std::unique_ptr<DynamicEffectSlot>& slot : slots[node])
            if (NodeGraphInstance* instance = slot->getInstance()) {
                instance->requestUnload(false);
                instance->clear();
                delete instance; // leaves the game's instance list; the slot reads empty
            }
    // From here the tasks' slot pointers dangle, so the tasks may only be deleted, not run.
    slots.clear();
    firstUse.clear();
    const std::vector<DynamicGraphTask*> running = tasks;
    // Emptied before the deletes, so the pool's list never holds a deleted task.
    tasks.clear();
    for (DynamicGraphTask* task : running)
        delete task;
}

void DynamicEffectPool::removeTask(DynamicGraphTask* task)
{
    tasks.erase(std::remove(tasks.begin(), tasks.end(), task), tasks.end());
}

const std::vector<std::unique_ptr<DynamicEffectSlot>>*
DynamicEffectPool::slotsOf(const NodeGraphResource* node) const
{
    // A plain find, unlike slotsFor, so that asking about a resource does not add an entry for it.
    const auto at = slots.find(node);
    return at == slots.end() ? nullptr : &at->second;
}

int DynamicEffectPool::slotCount() const
{
    int count = 0;
    // Slots whose instance is gone still count until dropDeadSlots removes them.
    for (const auto& [node, list] : slots)
        count += int(list.size());
    return count;
}

DynamicEffectSlot* DynamicEffectPool::findSlot(const NodeGraphInstance* instance) const
{
    if (!instance)
        return nullptr;
    // The instance's own resource picks the list, so the pointer must refer to a live instance.
    const auto at = slots.find(instance->resource);
    if (at != slots.end())
        for (const std::unique_ptr<DynamicEffectSlot>& slot : at->second)
            if (slot->getInstance() == instance)
                return slot.get();
    return nullptr;
}

DynamicEffectSlot* spawnDynamicGraph(DynamicEffectPool& pool, NodeGraphResource* node,
                                     const EffectSoundDesc& sound, const CellIdList& cells, GraphOwner* owner,
                                     const Matrix44* matrix, Scheduler* scheduler, s32 maxInstances,
                                     bool runLast)
{
    if (!node)
        return nullptr;
    EffectHandle temporary;
    DynamicEffectSlot* slot =
        pool.acquire(node, sound, cells, 0, owner, matrix, scheduler, temporary, maxInstances, runLast);
    // The watcher runs on the game scheduler even when the effect itself was given another one.
    if (slot)
        pool.addTask(new DynamicGraphTask(pool, *slot, effectScheduler()));
    temporary.release(); // flags 0: the instance keeps running
    return slot;
}

void killAllDynamicGraphs(DynamicEffectPool& pool)
{
    pool.killAll();
}
