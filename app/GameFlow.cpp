/*
 * Runs a stack of game states by name. Requests only append records stamped with an absolute clock
 * time; update advances the clock, runs the due records and then updates the stacked states. The
 * map owns the state objects while the stack borrows their pointers, so one object may sit in
 * several entries. The order is init, registerState, update each frame, then shutdown, which
 * returns the machine to its uninitialised state.
 */
#include "app/GameFlow.h"

#include "core/Log.h"

#include <cstring>

GameFlow* g_gameFlow = nullptr;

namespace {

// A name as the machine keeps it: cut to 63 characters, null as the empty name.
FixedString<kStateNameCapacity> stateKey(const char* name)
{
    return FixedString<kStateNameCapacity>(name);
}

} // namespace

GameFlow::GameFlow()
{
    queue.reserve(4);
    clear();
}

GameFlow::~GameFlow()
{
    shutdown();
}

void GameFlow::init()
{
    initialised = true;
    startPending = true;
    stack.reserve(12);
}

bool GameFlow::registerState(const char* name, zuvo::ZUvoGameState* state)
{
    if (!initialised)
        return false;
    const FixedString<kStateNameCapacity> key = stateKey(name);
    // emplace leaves an existing entry alone, so a duplicate name keeps its first object. Register
    // an object under one name only, because clear deletes once per map entry.
    if (!states.emplace(key.c_str(), state).second)
        return false;
    // The first state is stacked without a callback; the update that finds startPending set calls
    // its onEnter.
    if (states.size() == 1)
        pushEntry(key.c_str(), state);
    return true;
}

zuvo::ZUvoGameState* GameFlow::findState(const char* name) const
{
    const auto found = states.find(stateKey(name).c_str());
    return found == states.end() ? nullptr : found->second;
}

zuvo::ZUvoGameState* GameFlow::currentState() const
{
    return stack.empty() ? nullptr : stack.back().state;
}

// The pointer leads into the stack entry, so copy the name before anything pushes or pops.
const char* GameFlow::topName() const
{
    return stack.empty() ? nullptr : stack.back().name.c_str();
}

const char* GameFlow::nameAt(int index) const
{
    return index >= 0 && index < depth() ? stack[index].name.c_str() : nullptr;
}

void GameFlow::enqueue(u32 kind, const char* name, f32 due, bool clearQueue)
{
    if (clearQueue)
        queue.clear();
    queue.push_back({kind, stateKey(name), due});
}

void GameFlow::pushState(const char* name, f32 delay, bool clearQueue)
{
    enqueue(TRANSITION_PUSH, name, clock + delay, clearQueue);
}

void GameFlow::changeState(const char* name, f32 delay, bool clearQueue)
{
    enqueue(TRANSITION_CHANGE, name, clock + delay, clearQueue);
}

void GameFlow::popState(int count, f32 delay, bool clearQueue)
{
    // Cleared once here, because passing clearQueue to each enqueue would drop the pops just
    // queued. At clock 10, a count of 3 and a delay of 0.5 give due times 10.5, 0 and 0; the zeros
    // still wait behind the first.
    if (clearQueue)
        queue.clear();
    // Only the first waits: the others are due at once, so they all run in the same update.
    for (int i = 0; i < count; ++i)
        enqueue(TRANSITION_POP, nullptr, i == 0 ? clock + delay : 0.0f, false);
}

void GameFlow::popToBottom(f32 delay, bool clearQueue)
{
    enqueue(TRANSITION_POP_TO_BOTTOM, nullptr, clock + delay, clearQueue);
}

void GameFlow::update(f32 dt)
{
    if (startPending) {
        startPending = false;
        if (zuvo::ZUvoGameState* top = currentState())
            top->onEnter(kInvalidStateName);
    }
    // Advanced before the queue is read, so a zero-delay request made by a transition callback is
    // due within this same loop, while one made by a state's update waits for the next call.
    clock += dt;

    // Taken off the queue before it runs, so callbacks may queue (or clear) freely.
    while (!queue.empty() && queue.front().due <= clock) {
        const TransitionRecord record = queue.front();
        queue.erase(queue.begin());
        runRecord(record);
    }

    // depth() is read again on each pass, so the loop stops if a state's update empties the stack.
    // The flag is true for a covered state.
    for (int i = depth() - 1; i >= 0 && i < depth(); --i)
        stack[i].state->update(dt, i != depth() - 1);
}

zuvo::ZUvoGameState* GameFlow::transitionTarget(const char* name, const char* operation) const
{
    zuvo::ZUvoGameState* state = findState(name);
    if (!state)
        logPrintf("GameFlow::%s - no game state is registered as \"%s\"; the transition is ignored\n",
                  operation, name);
    return state;
}

void GameFlow::runRecord(const TransitionRecord& record)
{
    switch (record.kind) {
    case TRANSITION_PUSH:
    case TRANSITION_CHANGE:
        enterState(record);
        return;
    case TRANSITION_POP:
        popOne();
        return;
    case TRANSITION_POP_TO_BOTTOM:
        // Each state on the way down is resumed and then exited: a depth of 4 takes three full
        // pops.
        while (depth() >= 2)
            popOne();
        return;
    }
}

// A push covers the old top state; a change exits it and takes its place.
void GameFlow::enterState(const TransitionRecord& record)
{
    // Copied because topName points into an entry that a change removes before onEnter needs the
    // name.
    const FixedString<kStateNameCapacity> old(topName());
    const char* name = record.name.c_str();
    // Only the top is compared; a name lower in the stack can be pushed again.
    if (std::strcmp(name, old.c_str()) == 0)
        return;
    const bool push = record.kind == TRANSITION_PUSH;
    zuvo::ZUvoGameState* next = transitionTarget(name, push ? "pushState" : "changeState");
    if (!next)
        return;
    if (zuvo::ZUvoGameState* top = currentState()) {
        if (push) {
            top->onPause(name);
        } else {
            top->onExit(name);
            stack.pop_back();
        }
    }
    pushEntry(name, next);
    logPrintf("GameFlow: entered \"%s\"\n", name);
    next->onEnter(old.c_str());
}

void GameFlow::pushEntry(const char* name, zuvo::ZUvoGameState* state)
{
    stack.push_back({stateKey(name), state});
}

// The bottom entry is never popped.
void GameFlow::popOne()
{
    if (depth() < 2)
        return;
    // A copy, since onResume receives the name after the entry is gone.
    const StackEntry popped = stack.back();
    popped.state->onExit(stack[depth() - 2].name.c_str());
    stack.pop_back();
    stack.back().state->onResume(popped.name.c_str());
}

template <typename Pass> void GameFlow::renderPass(Pass pass)
{
    for (int i = 0; i < depth(); ++i)
        (stack[i].state->*pass)(i != depth() - 1);
}

void GameFlow::renderViews()
{
    renderPass(&zuvo::ZUvoGameState::renderPass1);
}
void GameFlow::renderScreens()
{
    renderPass(&zuvo::ZUvoGameState::renderPass2);
}
void GameFlow::render2D()
{
    renderPass(&zuvo::ZUvoGameState::renderPass3);
}

void GameFlow::shutdown()
{
    // Lets the destructor follow an explicit shutdown without exiting or deleting anything twice.
    if (!initialised)
        return;
    for (int i = depth() - 1; i >= 0; --i)
        stack[i].state->onExit(kInvalidStateName);
    clear();
}

void GameFlow::clear()
{
    stack.clear();
    for (auto& [name, state] : states)
        delete state;
    states.clear();
    queue.clear();
    startPending = false;
    initialised = false;
    clock = 0.0f;
}
