// The game-state machine: a stack of named game states over a table of state objects, changed only
// through a queue of timed transitions, so that a state may ask for a change from inside its own
// callbacks and the change happens at a known point of a later update. One machine per program.
//
// The three render passes map onto the state's passes in their order: renderViews calls
// renderPass1 (after each view's scene), renderScreens renderPass2 (after the viewport is the whole
// screen again), render2D renderPass3 (after the on-screen text and the print-text queue).
#pragma once

#include "app/ZUvoGameState.h"
#include "core/String.h"
#include "core/Types.h"

#include <map>
#include <string>
#include <vector>

// Stands for "no state" where a callback expects a name: the previous name of the first state
// entered and the next name of every state exited at shutdown.
constexpr const char* kInvalidStateName = "invalid state";

constexpr int kStateNameCapacity = 64; // 63 characters and the terminator

enum TransitionKind : u32 {
    TRANSITION_PUSH = 0,
    TRANSITION_CHANGE = 1,
    TRANSITION_POP = 2,
    TRANSITION_POP_TO_BOTTOM = 3,
};

struct TransitionRecord {
    u32 kind;                             // a TransitionKind
    FixedString<kStateNameCapacity> name; // push and change; empty for the pops
    f32 due;                              // the clock value from which the record may run
};

class GameFlow {
public:
    GameFlow();  // uninitialised: registration is refused until init
    ~GameFlow(); // shutdown
    GameFlow(const GameFlow&) = delete;
    GameFlow& operator=(const GameFlow&) = delete;

    void init(); // registration allowed; the next update enters the bottom state

    // Takes ownership when it returns true. False when not initialised or when the name (cut to 63
    // characters; null is the empty name) is taken; the caller then keeps the object. The first
    // state registered becomes the bottom of the stack.
    bool registerState(const char* name, zuvo::ZUvoGameState* state);
    zuvo::ZUvoGameState* findState(const char* name) const; // null when not registered
    zuvo::ZUvoGameState* currentState() const;              // the top state; null when none
    const char* topName() const;                            // null when the stack is empty
    const char* nameAt(int index) const;                    // 0 is the bottom; null outside
    int depth() const { return int(stack.size()); }
    bool hasPendingTransitions() const { return !queue.empty(); }
    f32 clockSeconds() const { return clock; }

    // Queue a transition due `delay` seconds from now on the machine's clock, behind every record
    // already queued (clearQueue drops those first). Names are cut to 63 characters.
    void pushState(const char* name, f32 delay, bool clearQueue);
    void changeState(const char* name, f32 delay, bool clearQueue);
    void popState(int count, f32 delay, bool clearQueue); // count records; below 1 queues nothing
    void popToBottom(f32 delay, bool clearQueue);

    // Runs the due records in order (stopping at the first one not yet due), then updates every
    // stacked state from the top down. A push or change to a name that is not registered is
    // refused with a warning and leaves the stack as it was.
    void update(f32 dt);

    // Bottom first, so the top state draws over those it covers.
    void renderViews();
    void renderScreens();
    void render2D();

    void shutdown(); // exits every stacked state from the top down, then clear
    void clear();    // deletes every state and empties everything; uninitialised again

private:
    struct StackEntry {
        FixedString<kStateNameCapacity> name;
        zuvo::ZUvoGameState* state; // owned by `states`
    };

    void enqueue(u32 kind, const char* name, f32 due, bool clearQueue);
    void runRecord(const TransitionRecord& record);
    void enterState(const TransitionRecord& record);
    void pushEntry(const char* name, zuvo::ZUvoGameState* state);
    void popOne();
    // The state a push or change would enter; null (with the warning) when none is registered.
    zuvo::ZUvoGameState* transitionTarget(const char* name, const char* operation) const;
    template <typename Pass> void renderPass(Pass pass);

    std::vector<StackEntry> stack;                      // bottom first
    std::map<std::string, zuvo::ZUvoGameState*> states; // keys at most 63 characters, byte order
    std::vector<TransitionRecord> queue;                // first in, first out
    bool startPending = false;
    bool initialised = false;
    f32 clock = 0.0f; // seconds given to update since the last clear
};

// The program's machine, published by the game's start-up; null before.
extern GameFlow* g_gameFlow;
