// Pooled dynamic effects: short effects spawned very often (hits, blocks, sparks) come from one
// process-wide pool that keeps the instances of each 'node' resource and reuses them once their
// content reports that it is done, instead of building a graph for every hit. A DynamicGraphTask
// watches each spawned instance and returns it to the pool when its control node's autoUnload
// rises.
//
// The pooled instances belong to the game's instance list like every instance (see
// NodeGraphInstance.h); the pool holds them through weak slots. Whoever deletes an instance first
// (level teardown, a purge, killAllDynamicGraphs) is the only one: the others find the slot empty.
#pragma once

#include "core/IntrusiveList.h"
#include "core/Matrix.h"
#include "core/Scheduler.h"
#include "core/Types.h"
#include "scene/CellIdList.h"
#include "scene/NodeGraphInstance.h"

#include <map>
#include <memory>
#include <vector>

class EffectHandle;
class GraphOwner;
class DynamicEffectPool;

// The sound spawned with a pooled effect.
struct EffectSoundDesc {
    const void* wave = nullptr; // 'wave' resource; null: no sound
    f32 volume = 0.0f;          // dB
    f32 minDistance = 0.0f;
    f32 maxDistance = 0.0f;
    u8 positional = 0;
};

struct DynamicEffectSlot {
    NodeGraphInstance* getInstance() const { return link.target(); }

    WeakObjectRef<NodeGraphInstance> link;
    u8 inUse = 0;
};

// Runs every tick on the game scheduler (group SCHED_FX) while its slot's instance plays.
class DynamicGraphTask final : public Task {
public:
    DynamicGraphTask(DynamicEffectPool& pool, DynamicEffectSlot& slot, Scheduler* scheduler);
    void run() override;

    DynamicEffectPool& pool;
    DynamicEffectSlot* slot; // not owned
};

class DynamicEffectPool {
public:
    static constexpr u32 kTaskRoom = 50;

    DynamicEffectPool();
    ~DynamicEffectPool(); // killAll
    DynamicEffectPool(const DynamicEffectPool&) = delete;
    DynamicEffectPool& operator=(const DynamicEffectPool&) = delete;

    // The process-wide pool, made on first use.
    static DynamicEffectPool& instance();

    // A free slot of the resource restarted, or a new instance; null when maxInstances (above 0)
    // slots of it exist and all are in use. The handle is attached to the instance; scheduler null
    // means the game scheduler; runLast queues the instance after every other task of its group.
    DynamicEffectSlot* acquire(NodeGraphResource* node, const EffectSoundDesc& sound, const CellIdList& cells,
                               u32 flags, GraphOwner* owner, const Matrix44* matrix, Scheduler* scheduler,
                               EffectHandle& handle, s32 maxInstances, bool runLast);
    // Makes count parked instances of the resource (not in use).
    void preallocate(NodeGraphResource* node, u32 count);
    // Parks a slot's instance out of sight, reset and unqueued, and frees the slot for reuse.
    void recycle(DynamicEffectSlot& slot);
    // Drops the slots whose instance is gone, and the tasks that watched them.
    void purgeDead();
    // Deletes every pooled instance that still exists, every slot and every task.
    void killAll();

    void addTask(DynamicGraphTask* task) { tasks.push_back(task); }
    void removeTask(DynamicGraphTask* task); // from the list; not deleted

    const std::vector<std::unique_ptr<DynamicEffectSlot>>* slotsOf(const NodeGraphResource* node) const;
    DynamicEffectSlot* findSlot(const NodeGraphInstance* instance) const; // null for none or null
    const std::vector<DynamicGraphTask*>& runningTasks() const { return tasks; }
    int slotCount() const; // over every resource, in use or parked

private:
    std::unique_ptr<DynamicEffectSlot> newSlot(NodeGraphResource* node, const CellIdList& cells,
                                               GraphOwner* owner, const Matrix44* matrix,
                                               Scheduler* scheduler, bool runLast);
    // Drops the list's slots whose instance is gone, and the tasks that watched them.
    void dropDeadSlots(std::vector<std::unique_ptr<DynamicEffectSlot>>& list);
    // The resource's slot list, made empty on its first use.
    std::vector<std::unique_ptr<DynamicEffectSlot>>& slotsFor(const NodeGraphResource* node);

    // Looked up by resource; walked in firstUse's order, never in the map's order of addresses.
    std::map<const NodeGraphResource*, std::vector<std::unique_ptr<DynamicEffectSlot>>> slots;
    std::vector<const NodeGraphResource*> firstUse; // every key of slots, in the order it came
    std::vector<DynamicGraphTask*> tasks; // owned
};

// Spawns a pooled effect watched by a task, holding no handle on it; null for a null resource or
// a full pool.
DynamicEffectSlot* spawnDynamicGraph(DynamicEffectPool& pool, NodeGraphResource* node,
                                     const EffectSoundDesc& sound, const CellIdList& cells, GraphOwner* owner,
                                     const Matrix44* matrix, Scheduler* scheduler, s32 maxInstances,
                                     bool runLast);
// Ends every pooled effect; the loading screen calls it when it starts.
void killAllDynamicGraphs(DynamicEffectPool& pool);
