/*
 * Runs timed work as a ring of stacks, ticking the top frame of each and turning its answer into a
 * deletion, a split or the end of the turn. Ticks may change the ring and the chains under a
 * running pass, so current tells whether the stack being run still exists and passNext holds the
 * place to go on from. An exclusive start moves the other stacks to a side ring, and its frame
 * brings them back when it is reached.
 */
#include "gameobject/behavior/DispatchFrame.h"

#include "core/Log.h"
#include "core/Memory.h"
#include "core/SpareBlocks.h"

namespace {

// Whether the frame is still in the stack's chain. Only addresses are compared: the frame may have
// been deleted during its tick.
bool holds(const FrameStack* stack, const DispatchFrame* frame)
{
    for (const DispatchFrame* at = stack->top; at; at = at->next)
        if (at == frame)
            return true;
    return false;
}

void deleteIfHeld(FrameStack* stack, DispatchFrame* frame)
{
    if (holds(stack, frame))
        delete frame;
}

// Cuts the frames above `frame` off its stack; they move, in their order, to a stack of their own.
void splitAbove(FrameDispatcher& dispatcher, FrameStack* stack, DispatchFrame* frame)
{
    DispatchFrame* chain = stack->top;
    DispatchFrame* lowest = chain;
    // Needs the frame to be in the chain but not on top, as the caller checks. With A above B
    // above the frame, the walk stops at B, whose link is cut; the frame becomes the top, and A
    // and B move over together.
    while (lowest->next != frame)
        lowest = lowest->next;
    lowest->next = nullptr;
    stack->top = frame;
    dispatcher.newStack(chain);
}

} // namespace

void FrameRing::insertBefore(FrameRing* position)
{
    unlink();
    next = position;
    prev = position->prev;
    prev->next = this;
    position->prev = this;
}

void FrameRing::unlink()
{
    prev->next = next;
    next->prev = prev;
    next = prev = this;
}

namespace {

// A behaviour tree gets a stack of its own when it starts and gives it back when it ends: spare
// stacks are kept for the next one.
using SpareStacks = SpareBlocks<u32(sizeof(FrameStack)), 64>;

} // namespace

void* FrameStack::operator new(std::size_t size)
{
    return size == sizeof(FrameStack) ? SpareStacks::take() : memAllocZeroed(u32(size));
}

void FrameStack::operator delete(void* block, std::size_t size)
{
    if (size == sizeof(FrameStack))
        SpareStacks::give(block);
    else
        memFree(block);
}

DispatchFrame::~DispatchFrame()
{
    if (!stack)
        return;
    for (DispatchFrame** link = &stack->top; *link; link = &(*link)->next) {
        if (*link == this) {
            *link = next;
            return;
        }
    }
}

const char* DispatchFrame::getName() const
{
    return "unknown dispatch frame";
}

void* DispatchFrame::operator new(std::size_t size)
{
    return memAllocZeroed(u32(size));
}

void DispatchFrame::operator delete(void* block)
{
    memFree(block);
}

FrameDispatcher::~FrameDispatcher()
{
    destroyAllStacks();
}

void FrameDispatcher::run()
{
    BH_ASSERT(!passNext, "a frame dispatcher's pass was started inside its own pass");
    if (passNext)
        return;
    for (FrameRing* at = ring.next; at != &ring; at = passNext) {
        FrameStack* stack = static_cast<FrameStack*>(at);
        passNext = stack->next;
        current = stack;
        runStack(stack);
    }
    passNext = nullptr;
    current = nullptr;
}

void FrameDispatcher::runStack(FrameStack* stack)
{
    // A finished frame hands the turn to the one below at once, so a chain of frames that each
    // answer FRAME_DONE empties, and its stack is freed, within a single pass.
    while (current == stack) {
        DispatchFrame* frame = stack->top;
        if (!frame) {
            destroyAndFreeStack(stack);
            return;
        }
        const int code = frame->tick();
        // The stack was destroyed during the tick, with its frames, or its turn is over.
        if (current != stack || code == FRAME_RUNNING || !actOnAnswer(stack, frame, code))
            return;
    }
}

bool FrameDispatcher::actOnAnswer(FrameStack* stack, DispatchFrame* frame, int code)
{
    switch (code) {
    case FRAME_DONE:
        deleteIfHeld(stack, frame);
        return true;
    case FRAME_DONE_WAIT:
        deleteIfHeld(stack, frame);
        if (!stack->top)
            destroyAndFreeStack(stack);
        return false;
    case FRAME_KILL_STACK:
        destroyAndFreeStack(stack);
        return false;
    case FRAME_SPLIT:
        // The frames above are moved off, so this frame is on top again and is ticked once more in
        // the same turn. When it pushed nothing or was deleted there is nothing to split, and the
        // default case decides.
        if (stack->top != frame && holds(stack, frame)) {
            splitAbove(*this, stack, frame);
            return true;
        }
        [[fallthrough]];
    // Any other top, even null, counts as progress: a frame that deleted itself lets the one below
    // run, and an empty stack is freed by runStack.
    default:
        // Asked to run the stack again while nothing above the frame changed: it would be
        // ticked for ever within this pass. Its stack's turn ends as if it were running.
        if (stack->top == frame) {
            BH_ASSERT(false, "a frame asked to be run again without pushing a frame above itself");
            return false;
        }
        return true;
    }
}

FrameStack* FrameDispatcher::newStack(DispatchFrame* chain)
{
    FrameStack* stack = new FrameStack;
    stack->dispatcher = this;
    appendStack(stack);
    for (DispatchFrame* frame = chain; frame; frame = frame->next)
        frame->stack = stack;
    stack->top = chain;
    return stack;
}

void FrameDispatcher::appendStack(FrameStack* stack)
{
    stack->insertBefore(&ring);
    // passNext equals the ring while the last stack is being run; pointing it at the newcomer gets
    // that stack ticked in the same pass.
    if (passNext == &ring)
        passNext = stack;
}

void FrameDispatcher::pushFrame(FrameStack* stack, DispatchFrame* frame)
{
    frame->next = stack->top;
    frame->stack = stack;
    stack->top = frame;
}

void FrameDispatcher::destroyStack(FrameStack* stack)
{
    if (stack == current)
        current = nullptr;
    while (stack->top)
        delete stack->top;
    stack->handles.clear();
    // Must come before unlink, after which the stack's next points at itself and the pass would
    // lose its place.
    passOver(stack);
    stack->unlink();
}

void FrameDispatcher::destroyAndFreeStack(FrameStack* stack)
{
    destroyStack(stack);
    delete stack;
}

void FrameDispatcher::destroyAllStacksButCurrent()
{
    // From the front again after each one: a frame's destructor may take other stacks with it.
    FrameRing* at = ring.next;
    while (at != &ring) {
        if (at == current) {
            at = at->next;
            continue;
        }
        destroyAndFreeStack(static_cast<FrameStack*>(at));
        at = ring.next;
    }
}

void FrameDispatcher::destroyAllStacks()
{
    if (current)
        destroyAndFreeStack(current);
    destroyAllStacksButCurrent();
}

void FrameDispatcher::pushExclusive()
{
    BH_ASSERT(current, "an exclusive start needs a current stack");
    if (!current)
        return;
    // Tops are suspended before the exclusive frame is pushed, so the current stack's own work
    // gets the call rather than that frame; ExclusiveFrame::tick later gives the matching resume.
    for (FrameRing* at = ring.next; at != &ring; at = at->next) {
        if (DispatchFrame* top = static_cast<FrameStack*>(at)->top)
            top->suspend();
    }
    ExclusiveFrame* frame = new ExclusiveFrame(this);
    for (FrameRing* at = ring.next; at != &ring;) {
        FrameRing* following = at->next;
        if (at != current) {
            passOver(static_cast<FrameStack*>(at));
            at->insertBefore(&frame->parked);
        }
        at = following;
    }
    pushFrame(current, frame);
}

bool FrameDispatcher::deliver(FrameStack* stack, const ObjectMessage* message)
{
    while (DispatchFrame* frame = stack->top) {
        if (frame->handleMessage(message))
            return true;
        deleteIfHeld(stack, frame);
    }
    return false;
}

ExclusiveFrame::~ExclusiveFrame()
{
    while (!parked.empty())
        dispatcher->destroyAndFreeStack(static_cast<FrameStack*>(parked.next));
}

FrameStack* ExclusiveFrame::unparkFirst()
{
    if (parked.empty())
        return nullptr;
    FrameStack* stack = static_cast<FrameStack*>(parked.next);
    dispatcher->appendStack(stack);
    return stack;
}

int ExclusiveFrame::tick()
{
    while (FrameStack* stack = unparkFirst())
        if (stack->top)
            stack->top->resume();
    // Saved while this frame still exists, since no member may be read after the deletion. The
    // parked ring is already empty by then, so the destructor takes no stack with it.
    FrameStack* home = stack;
    delete this;
    if (home && home->top)
        home->top->resume();
    return 0;
}

bool ExclusiveFrame::handleMessage(const ObjectMessage* message)
{
    while (FrameStack* stack = unparkFirst()) {
        if (stack->top)
            stack->top->resume();
        FrameDispatcher::deliver(stack, message);
    }
    // This frame does not delete itself here: the false answer makes deliver delete it and offer
    // the message to the frames below.
    return false;
}

FrameScope::FrameScope(FrameDispatcher& dispatcher) : dispatcher(dispatcher)
{
    // Inside a pass or an outer scope the existing current stack is used, and the destructor then
    // leaves it alone.
    if (dispatcher.current)
        return;
    dispatcher.current = dispatcher.newStack(nullptr);
    created.set(dispatcher.current);
    madeOne = true;
}

FrameScope::~FrameScope()
{
    if (!madeOne)
        return;
    dispatcher.current = nullptr;
    // The weak reference reads null if the stack was destroyed during the scope; a stack that
    // gained frames stays in the ring for a pass to run.
    FrameStack* stack = created.target();
    if (stack && !stack->top)
        dispatcher.destroyAndFreeStack(stack);
}
