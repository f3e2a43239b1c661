// The tick scheduler: everything that runs every tick, or after some ticks, is a Task queued on a
// Scheduler. Tasks carry an absolute wake tick; near ones wait in a 64-slot wheel, far ones in one
// overflow list, and each tick runs the due tasks group by group (32 groups, lower first), each
// group in creation order. A task runs once per scheduling: to run again it queues itself again.
//
// Rules callers keep:
// - Tasks belong to whoever created them, never to the scheduler; deleting a task unlinks it, so
//   an owner may delete a queued task at any time, and a task may delete itself inside run().
// - A task sits in at most one list. Queueing a task that is already queued moves it.
// - Main thread only; nothing is locked.
#pragma once

#include "core/Types.h"

#include <cstddef>

class Scheduler;

// The named groups; 3 and 12..31 have no name but are free to use.
enum SchedulerGroup : int {
    SCHED_FREE = 0,
    SCHED_INPUT = 1,
    SCHED_LUA = 2,
    SCHED_MAIN_NODEGRAPH = 4,
    SCHED_BEFORE_CRITTER = 5,
    SCHED_CRITTER = 6,
    SCHED_CRITTER_AI = 7,
    SCHED_CRITTER_FXMARKERS = 8,
    SCHED_FX = 9,
    SCHED_PARTICLES = 10,
    SCHED_PURGE = 11,
};

constexpr int kSchedulerGroups = 32;
constexpr int kWheelSlots = 64;

// The name the performance logger prints for a group; "Unknown Group" for unnamed ones.
const char* schedulerGroupName(int group);

// Incremented once per constructed Task (list heads included); the low 24 bits order a group.
extern u32 taskSequenceCounter;

class Task {
public:
    Task(); // no scheduler, group 0
    // Links nothing. group is 0..31.
    Task(Scheduler* scheduler, int group);
    virtual ~Task(); // unlinks the task when it is queued
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    virtual void run() = 0;
    // Called when the scheduler is cleared while the task is queued; the task is already unlinked.
    virtual void cancel();

    // Heap tasks come zero-filled from the process heap; exhaustion is fatal.
    static void* operator new(std::size_t size);
    static void operator delete(void* block);

    void setScheduler(Scheduler* scheduler); // unlinks the task first
    // Queues the task for an absolute tick (there is no relative form: pass currentTick + n). A
    // tick below the scheduler's nextTick means due now: the group's list, run in the pass that
    // processes the group (so a task that queues itself for the current tick inside run() runs
    // again in the same pass). Otherwise the wheel within 64 ticks, else the overflow list.
    void scheduleAt(u32 wakeTick);
    // At the next opportunity: later in this tick when the group is still to come, else at the
    // start of the next tick; never again in the group pass that is running.
    void scheduleNow();
    void unlink(); // out of whatever list holds it; nothing when not queued

    bool isQueued() const { return next != nullptr; }
    int group() const { return int(orderWord >> 24); }

    Task* next = nullptr;           // null when in no list
    Task* prev = nullptr;           // null when in no list
    Scheduler* scheduler = nullptr; // not owned; null until set
    u32 wakeTick = 0;
    u32 orderWord = 0; // creation sequence in the low 24 bits, group in the high 8
};

// Head of a circular doubly linked list of tasks; an empty list points at itself both ways.
class SentinelTask final : public Task {
public:
    SentinelTask();
    void run() override {}
    void cancel() override {}

    bool empty() const { return next == this; }
};

class Scheduler {
public:
    using AfterTaskCallback = void (*)();
    using GroupCallback = void (*)(s32 group);

    Scheduler();  // tick 1, idle, no callbacks, timing fields 0, every list empty
    ~Scheduler(); // clears (every queued task is cancelled) first
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // The process-wide scheduler, made on first call and destroyed at process exit.
    static Scheduler* instance();

    // Processes ticks nextTick .. targetTick - 1; the usual call is run(currentTick + 1, scale).
    // The scaled timing fields are updated even when no tick is processed.
    void run(u32 targetTick, f32 timeScale);
    // Cancels every queued task: groups in order, then the wheel slots, then the overflow list.
    // The tick counters stay.
    void clear();

    // The list scheduleAt would choose for that tick and group.
    SentinelTask* listFor(u32 wakeTick, int group);
    // Whether a task due at wakeTick in group is still ahead of the scheduler's position.
    bool isAhead(u32 wakeTick, int group) const;
    // Puts a list in ascending orderWord when it is not already.
    static void sortGroup(SentinelTask* head);
    // Tasks queued in any list: the groups' due lists, the wheel and the overflow list.
    int queuedCount() const;

    u32 currentTick = 1;                           // the tick being processed; after a run, equal to nextTick
    u32 nextTick = 1;                              // the first tick not yet processed
    s32 currentGroup = -1;                         // the group being processed; -1 when idle
    AfterTaskCallback afterTaskCallback = nullptr; // after every task run
    GroupCallback groupCallback = nullptr;         // before each non-empty group; -1 at the end of each tick
    f32 secondsPerTick = 0.0f;                     // set by the owner before each run
    f32 tickRate = 0.0f;                           // set by the owner before each run: 1 / secondsPerTick
    f32 scaledSecondsPerTick = 0.0f;               // time scale * secondsPerTick, from the last run
    f32 scaledTickRate = 0.0f;                     // tickRate / time scale, from the last run
    SentinelTask groups[kSchedulerGroups];
    SentinelTask wheel[kWheelSlots]; // slot t & 63 holds the tasks due at tick t
    SentinelTask overflow;           // tasks due 64 or more ticks ahead

private:
    friend class Task;

    void appendDue(Task* task); // to the tail of its group's list
    void pullOverflow();
    void drainWheelSlot();

    // Bit g set when an append may have put group g's list out of order, so that a list known to
    // be in order is not walked again before it runs.
    u32 unsortedGroups = 0;
    // Bit g set whenever a task is appended to group g's list, cleared as the group's pass starts:
    // a group whose bit is clear has an empty list, so a tick steps over it without looking.
    u32 dueGroups = 0;
};

// One tick of the process-wide scheduler at time scale 1.
void tickInstance();

// Takes the first task until the list is empty, unlinks it and calls its cancel().
void cancelTaskList(Task* head);
bool taskListContains(const Task* head, const Task* task);
