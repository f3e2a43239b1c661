// Dispatch frames and frame stacks: the timed work of a game object. A frame stack is one strand
// of work whose frames form a singly linked chain from the stack's top frame down; only the top
// frame runs. A frame dispatcher keeps a ring of stacks and, once per object update, ticks the top
// frame of each and acts on the result code it answers. An exclusive frame parks every other stack
// of its dispatcher while the work above it runs alone.
#pragma once

#include "core/IntrusiveList.h"

#include <cstddef>

class DispatchFrame;
class FrameDispatcher;
struct ObjectMessage; // the game objects' message record

// Result codes of DispatchFrame::tick. Any other value (0 in practice) makes the dispatcher process
// the same stack again at once; a frame answers it only in a tick in which it pushed a frame above
// itself.
constexpr int FRAME_DONE = 1;       // delete the frame; the frame below runs in the same pass
constexpr int FRAME_SPLIT = 2;      // frames pushed above during the tick move to a new stack
constexpr int FRAME_RUNNING = 3;    // keep the frame; go on with the next stack
constexpr int FRAME_DONE_WAIT = 4;  // delete the frame; the frame below runs on the next pass
constexpr int FRAME_KILL_STACK = 5; // delete the stack with all its frames

// The links of a circular doubly linked ring of stacks. A ring's head is a bare pair of links; a
// pair on its own points at itself, so unlinking twice is harmless.
struct FrameRing {
    FrameRing() = default;
    ~FrameRing() { unlink(); }
    FrameRing(const FrameRing&) = delete;
    FrameRing& operator=(const FrameRing&) = delete;

    bool empty() const { return next == this; }
    void insertBefore(FrameRing* position); // unlinks first
    void unlink();

    FrameRing* next = this;
    FrameRing* prev = this;
};

// One strand of work. Weak references to a stack (through its HandleTarget base, the stack's
// reference list) read null once it is destroyed.
class FrameStack : public FrameRing, public HandleTarget {
public:
    // Stacks live on the process heap, zero-filled; spare ones are kept for the next start.
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size);

    DispatchFrame* top = nullptr;          // null when the stack is empty
    FrameDispatcher* dispatcher = nullptr; // not owned; the owner of the ring the stack was made in
};

class DispatchFrame {
public:
    DispatchFrame() = default;
    DispatchFrame(const DispatchFrame&) = delete;
    DispatchFrame& operator=(const DispatchFrame&) = delete;
    // Unlinks the frame from its stack's chain, wherever it lies; a frame in no stack touches none.
    // Frames are always deleted through this destructor; pooled frames give their storage back to
    // their pool in their own operator delete.
    virtual ~DispatchFrame();

    virtual int tick() = 0; // the result code the dispatcher acts on
    virtual void suspend() {}
    virtual void resume() {}
    virtual bool handleMessage(const ObjectMessage*) { return false; }
    virtual const char* getName() const; // behaviours answer their own names

    // Frames live on the process heap, zero-filled.
    static void* operator new(std::size_t size);
    static void operator delete(void* block);

    DispatchFrame* next = nullptr; // the frame below this one in the same stack
    FrameStack* stack = nullptr;   // not owned; null while the frame is in no stack
};

// A ring of stacks and the pass that runs them. Frames may, during their own tick, delete
// themselves, push frames, start or destroy stacks and delete frames of other stacks: the pass
// keeps its place as the ring entry after the stack being run, which every change to the ring
// keeps up to date, so it never reaches a freed stack or frame.
class FrameDispatcher {
public:
    FrameDispatcher() = default;
    FrameDispatcher(const FrameDispatcher&) = delete;
    FrameDispatcher& operator=(const FrameDispatcher&) = delete;
    virtual ~FrameDispatcher(); // every stack goes, with all its frames

    // One pass: the top frame of every stack of the ring, stacks appended meanwhile included.
    void run();

    // A new stack at the end of the ring, holding the chain of frames when one is given.
    FrameStack* newStack(DispatchFrame* chain);
    // The frame becomes the stack's top.
    static void pushFrame(FrameStack* stack, DispatchFrame* frame);
    // Deletes the stack's frames from the top down, nulls every weak reference to it and takes it
    // out of its ring; the caller frees it. A current stack stops being current.
    void destroyStack(FrameStack* stack);
    void destroyAndFreeStack(FrameStack* stack);
    void destroyAllStacksButCurrent();
    // The current stack first, then every other one.
    void destroyAllStacks();
    // Parks every stack but the current one under a new exclusive frame pushed on the current
    // stack; the caller pushes the exclusive work above it. Needs a current stack.
    void pushExclusive();
    // Offers the message to the stack's top frame; a frame that does not handle it is deleted and
    // the message goes to the frame below. False when the stack ran empty.
    static bool deliver(FrameStack* stack, const ObjectMessage* message);

    FrameRing ring;                // the stacks, in order
    FrameStack* current = nullptr; // the stack being worked on, during a pass or an open scope

private:
    friend class ExclusiveFrame;

    // Runs one stack's turn of the pass.
    void runStack(FrameStack* stack);
    // Acts on the answer of the stack's frame other than FRAME_RUNNING; true when the stack's
    // turn goes on.
    [[gnu::noinline]] bool actOnAnswer(FrameStack* stack, DispatchFrame* frame, int code);
    // The stack at the end of the ring; a pass at the ring's end goes on with it.
    void appendStack(FrameStack* stack);
    // Before the stack leaves the ring: a pass that would run it next runs the one after it.
    void passOver(const FrameStack* stack)
    {
        if (passNext == stack)
            passNext = stack->next;
    }

    // During a pass, the ring entry after the stack being run (the ring itself at the end);
    // null outside a pass. Stacks get no writes from the walk itself.
    FrameRing* passNext = nullptr;
};

// Parks the other stacks of its dispatcher while the work above it runs; when it is ticked (that
// work has ended) or handles a message, the parked stacks come back to the end of the ring.
class ExclusiveFrame : public DispatchFrame {
public:
    explicit ExclusiveFrame(FrameDispatcher* dispatcher) : dispatcher(dispatcher) {}
    ~ExclusiveFrame() override; // destroys the stacks still parked

    // Resumes and returns the parked stacks, deletes itself and resumes the frame below; answers 0.
    int tick() override;
    // Resumes each parked stack and delivers the message to it, returns them, and answers false.
    bool handleMessage(const ObjectMessage* message) override;

    FrameDispatcher* dispatcher; // not owned
    FrameRing parked;

private:
    // The first parked stack, taken back to the end of the dispatcher's ring; null when none.
    FrameStack* unparkFirst();
};

// Makes sure a dispatcher has a current stack while a start operation runs: one that finds none
// makes an empty one current, and on closing drops it again when it stayed empty.
class FrameScope {
public:
    explicit FrameScope(FrameDispatcher& dispatcher);
    ~FrameScope();
    FrameScope(const FrameScope&) = delete;
    FrameScope& operator=(const FrameScope&) = delete;

private:
    FrameDispatcher& dispatcher;
    WeakObjectRef<FrameStack> created; // the stack the scope made, while it exists
    bool madeOne = false;
};
