/*
 * Moves queued tasks towards their tick and runs them there. A far task waits in the overflow
 * list, passes to a wheel slot as its tick comes near, is spliced into its group's list when the
 * tick starts, and is unlinked just before it runs; scheduleAt() and scheduleNow() choose where on
 * that path it enters. Their choice rests on currentTick, nextTick and currentGroup, which run()
 * keeps up to date: the two ticks are equal when idle and differ by one inside a tick. Appends to
 * a group's list must also set its bit in dueGroups, or run() steps over it.
 */
#include "core/Scheduler.h"

#include "core/Log.h"
#include "core/Memory.h"

#include <bit>
#include <cstdlib>
#include <new>

u32 taskSequenceCounter = 0;

namespace {

const char* const kGroupNames[] = {
    "SCHED_FREE",    "SCHED_INPUT",          "SCHED_LUA",
    nullptr,         "SCHED_MAIN_NODEGRAPH", "SCHED_BEFORE_CRITTER",
    "SCHED_CRITTER", "SCHED_CRITTER_AI",     "SCHED_CRITTER_FXMARKERS",
    "SCHED_FX",      "SCHED_PARTICLES",      "SCHED_PURGE",
};

// Keeps the sequence out of the group byte. It wraps to 0 after 0x00ffffff, so order words reflect
// creation order within one span of 2^24 tasks.
constexpr u32 kSequenceMask = 0x00ffffff;

// Group 6 with the counter at 0x12 gives 0x06000013. Within one group the high bytes are equal, so
// comparing whole words compares sequences.
u32 makeOrderWord(int group)
{
    BH_ASSERT(group >= 0 && group < kSchedulerGroups, "task group out of range");
    // Masked so that a bad group can never index past the group lists.
    return (++taskSequenceCounter & kSequenceMask) | u32(group & (kSchedulerGroups - 1)) << 24;
}

// The task must be in no list. In an empty list head->prev is the head itself, so the same four
// writes serve without a special case.
void appendTask(Task* head, Task* task)
{
    Task* last = head->prev;
    task->prev = last;
    task->next = head;
    last->next = task;
    head->prev = task;
}

void detachTask(Task* task)
{
    task->prev->next = task->next;
    task->next->prev = task->prev;
    task->next = nullptr;
    task->prev = nullptr;
}

// Top-down merge sort of a null-terminated chain of count tasks; returns the new first task.
Task* sortTasksBySequence(Task* chain, u32 count)
{
    if (count < 2)
        return chain;
    if (count == 2) {
        Task* second = chain->next;
        if (second->orderWord < chain->orderWord) {
            chain->next = nullptr;
            second->next = chain;
            return second;
        }
        return chain;
    }
    // Five tasks split into two and three; the left part is cut off with a null so that each half
    // is a chain of its own.
    const u32 leftCount = count / 2;
    Task* leftLast = chain;
    for (u32 i = 1; i < leftCount; ++i)
        leftLast = leftLast->next;
    Task* right = leftLast->next;
    leftLast->next = nullptr;
    Task* left = sortTasksBySequence(chain, leftCount);
    right = sortTasksBySequence(right, count - leftCount);

    Task* first = nullptr;
    Task** tail = &first;
    while (left && right) {
        Task** taken = left->orderWord < right->orderWord ? &left : &right;
        *tail = *taken;
        // The tail must take the address of this task's link before the chain steps past it. Only
        // next links are kept here; sortGroup() rebuilds prev.
        tail = &(*taken)->next;
        *taken = (*taken)->next;
    }
    *tail = left ? left : right;
    return first;
}

Scheduler* processScheduler = nullptr;

void destroyProcessScheduler()
{
    // Undoes the placement new in instance() by hand. The pointer is cleared last, so a cancel()
    // that calls instance() during the teardown still gets this scheduler.
    processScheduler->~Scheduler();
    memFree(processScheduler);
    processScheduler = nullptr;
}

} // namespace

const char* schedulerGroupName(int group)
{
    const int named = int(sizeof kGroupNames / sizeof kGroupNames[0]);
    if (group >= 0 && group < named && kGroupNames[group])
        return kGroupNames[group];
    return "Unknown Group";
}

Task::Task() : orderWord(makeOrderWord(0)) {}

Task::Task(Scheduler* scheduler, int group) : scheduler(scheduler), orderWord(makeOrderWord(group)) {}

Task::~Task()
{
    unlink();
}

void Task::cancel() {}

void* Task::operator new(std::size_t size)
{
    return memAllocZeroed(u32(size));
}

void Task::operator delete(void* block)
{
    memFree(block);
}

void Task::unlink()
{
    // The group's dueGroups bit may stay set after its last task leaves; run() copes by testing
    // the list as well.
    if (next)
        detachTask(this);
}

void Task::setScheduler(Scheduler* newScheduler)
{
    // Must come first, or the task would stay in a list of the old scheduler while pointing at the
    // new one.
    unlink();
    scheduler = newScheduler;
}

void Task::scheduleAt(u32 tick)
{
    BH_ASSERT(scheduler, "Task::scheduleAt - task has no scheduler");
    if (!scheduler)
        return;
    // Queueing again moves the task: one task in two lists would corrupt both.
    unlink();
    wakeTick = tick;
    // With nextTick at 11, tick 10 goes to the group's list, 11 to 74 to the wheel and 75 to
    // overflow. The first case uses appendDue() because the list alone would not set the group's
    // bits.
    if (tick < scheduler->nextTick)
        scheduler->appendDue(this);
    else
        appendTask(scheduler->listFor(tick, group()), this);
}

void Task::scheduleNow()
{
    BH_ASSERT(scheduler, "Task::scheduleNow - task has no scheduler");
    if (!scheduler)
        return;
    unlink();
    Scheduler& s = *scheduler;
    const bool insideTick = s.currentTick < s.nextTick;
    // While group 6 of tick 10 runs, a task of group 6 or lower goes to the slot of tick 11, and
    // one of group 7 joins its list for tick 10.
    if (insideTick && group() <= s.currentGroup) {
        wakeTick = s.currentTick + 1;
        appendTask(&s.wheel[wakeTick & (kWheelSlots - 1)], this);
        return;
    }
    // When idle, currentTick is the tick the next run() processes first, so its wheel slot is
    // drained then.
    wakeTick = s.currentTick;
    if (s.currentGroup < 0)
        appendTask(&s.wheel[wakeTick & (kWheelSlots - 1)], this);
    else
        s.appendDue(this);
}

SentinelTask::SentinelTask()
{
    next = this;
    prev = this;
}

Scheduler::Scheduler() = default;

Scheduler::~Scheduler()
{
    clear();
}

Scheduler* Scheduler::instance()
{
    if (!processScheduler) {
        processScheduler = new (memAllocZeroed(sizeof(Scheduler))) Scheduler;
        std::atexit(destroyProcessScheduler);
    }
    return processScheduler;
}

SentinelTask* Scheduler::listFor(u32 tick, int group)
{
    if (tick < nextTick)
        return &groups[group & (kSchedulerGroups - 1)];
    if (tick < nextTick + kWheelSlots)
        return &wheel[tick & (kWheelSlots - 1)];
    return &overflow;
}

bool Scheduler::isAhead(u32 tick, int group) const
{
    if (tick < currentTick)
        return false;
    if (tick >= nextTick)
        return true;
    // Reached only inside a tick, for that same tick. When idle the two ticks are equal and an
    // earlier test has answered, so a currentGroup of -1 is not cast here.
    return u32(currentGroup) < u32(group);
}

void Scheduler::run(u32 targetTick, f32 timeScale)
{
    scaledSecondsPerTick = timeScale * secondsPerTick;
    scaledTickRate = tickRate / timeScale;
    while (nextTick < targetTick) {
        currentTick = nextTick;
        nextTick = currentTick + 1;
        if (!overflow.empty())
            pullOverflow();
        drainWheelSlot();
        // The member is the loop counter, so a nested run leaves its mark on this one. Groups whose
        // bit is clear are empty and are stepped over at once.
        for (currentGroup = 0; currentGroup < kSchedulerGroups; ++currentGroup) {
            // With bits 3 and 6 set (0x48), the first pass finds 3 trailing zeros and runs group
            // 3; from 4 the shift leaves 0x4, and 4 + 2 gives group 6. Bits of lower groups are
            // shifted out and wait for the next tick.
            const u32 ahead = dueGroups >> currentGroup;
            if (!ahead) {
                // Past the last group, so that scheduleNow() from the end-of-tick callback picks
                // the next tick for every group.
                currentGroup = kSchedulerGroups;
                break;
            }
            currentGroup += std::countr_zero(ahead);
            const int group = currentGroup;
            dueGroups &= ~(1u << group);
            SentinelTask* head = &groups[group];
            // A set bit does not prove there is work: the tasks may have been unlinked, or a task
            // queued during the group's own pass set the bit again and already ran in it.
            if (head->empty())
                continue;
            if (groupCallback)
                groupCallback(group);
            // Tasks queued while the list runs are not sorted in; a flag they raise waits for the
            // next pass.
            if (unsortedGroups & (1u << group)) {
                unsortedGroups &= ~(1u << group);
                sortGroup(head);
            }
            while (!head->empty()) {
                // The first task: its prev is the head.
                Task* task = head->next;
                Task* following = task->next;
                // Unlinked before run(), so the task can queue or delete itself there; it is not
                // touched afterwards.
                head->next = following;
                following->prev = head;
                task->next = nullptr;
                task->prev = nullptr;
                task->run();
                if (afterTaskCallback)
                    afterTaskCallback();
            }
        }
        if (groupCallback)
            groupCallback(-1);
    }
    currentTick = nextTick;
    currentGroup = -1;
}

void Scheduler::appendDue(Task* task)
{
    const int group = task->group();
    Task* head = &groups[group];
    // Only the tail needs checking: after 5 and 9, a 12 keeps the order and a 7 sets the bit.
    if (head->prev != head && task->orderWord < head->prev->orderWord)
        unsortedGroups |= 1u << group;
    dueGroups |= 1u << group;
    appendTask(head, task);
}

void Scheduler::pullOverflow()
{
    // An exact match is enough because ticks are processed one by one, moving this horizon by one
    // each time. A task for tick 100 is moved at tick 37, into slot 100 & 63 = 36.
    const u32 pulled = currentTick + (kWheelSlots - 1);
    SentinelTask* slot = &wheel[pulled & (kWheelSlots - 1)];
    Task* task = overflow.next;
    while (task != &overflow) {
        Task* following = task->next;
        if (task->wakeTick == pulled) {
            detachTask(task);
            appendTask(slot, task);
        }
        task = following;
    }
}

void Scheduler::drainWheelSlot()
{
    SentinelTask* slot = &wheel[currentTick & (kWheelSlots - 1)];
    if (slot->empty())
        return;
    // The slot's tasks move in runs of one group: a run is already linked in slot order, so it is
    // joined to its group's tail whole. Ordering is checked task by task, against the group's
    // tail for a run's first task and against the previous task inside a run, as appending the
    // tasks one by one would.
    Task* task = slot->next;
    while (task != slot) {
        // Words 0x06000005, 0x06000009, 0x09000002 and 0x06000007 make three runs; the last starts
        // below group 6's tail of 0x06000009, so that group is marked for sorting.
        const u32 word = task->orderWord;
        const u32 high = word >> 24;
        Task* first = task;
        Task* last = task;
        u32 lastWord = word;
        bool ordered = true;
        for (task = task->next; task != slot; task = task->next) {
            const u32 following = task->orderWord;
            if (following >> 24 != high)
                break;
            ordered &= following >= lastWord;
            lastWord = following;
            last = task;
        }
        const u32 group = high & (kSchedulerGroups - 1);
        Task* head = &groups[group];
        Task* tail = head->prev;
        if (tail != head && word < tail->orderWord)
            ordered = false;
        if (!ordered)
            unsortedGroups |= 1u << group;
        dueGroups |= 1u << group;
        // The walk already stands past this run, so overwriting last->next loses nothing.
        tail->next = first;
        first->prev = tail;
        last->next = head;
        head->prev = last;
    }
    // The tasks were spliced away without touching the slot's head, which still points at them
    // until reset here.
    slot->next = slot;
    slot->prev = slot;
}

void Scheduler::sortGroup(SentinelTask* head)
{
    u32 count = 0;
    bool ordered = true;
    for (Task* task = head->next; task != head; task = task->next) {
        // The first task is skipped because its prev is the list head, whose order word means
        // nothing here.
        if (count && task->orderWord < task->prev->orderWord)
            ordered = false;
        ++count;
    }
    if (ordered || count < 2)
        return;

    // Opens the ring into the null-terminated chain the sort needs; the loop below restores the
    // prev links and closes it.
    head->prev->next = nullptr;
    Task* first = sortTasksBySequence(head->next, count);
    Task* previous = head;
    for (Task* task = first; task; task = task->next) {
        previous->next = task;
        task->prev = previous;
        previous = task;
    }
    previous->next = head;
    head->prev = previous;
}

void Scheduler::clear()
{
    for (SentinelTask& head : groups)
        cancelTaskList(&head);
    for (SentinelTask& head : wheel)
        cancelTaskList(&head);
    cancelTaskList(&overflow);
}

int Scheduler::queuedCount() const
{
    int count = 0;
    const auto countList = [&count](const Task& head) {
        for (const Task* task = head.next; task != &head; task = task->next)
            ++count;
    };
    for (const SentinelTask& head : groups)
        countList(head);
    for (const SentinelTask& head : wheel)
        countList(head);
    countList(overflow);
    return count;
}

void tickInstance()
{
    Scheduler* scheduler = Scheduler::instance();
    // Between runs currentTick equals nextTick, so this target processes exactly one tick.
    scheduler->run(scheduler->currentTick + 1, 1.0f);
}

void cancelTaskList(Task* head)
{
    // Starts again from the head each time, because cancel() may delete other tasks in the list. A
    // cancel() that queues into this same list keeps the loop going.
    while (head->next != head) {
        Task* task = head->next;
        detachTask(task);
        task->cancel();
    }
}

bool taskListContains(const Task* head, const Task* task)
{
    // Compares addresses only and does not read the task; the head itself is not counted as a
    // member.
    for (const Task* entry = head->next; entry != head; entry = entry->next)
        if (entry == task)
            return true;
    return false;
}
