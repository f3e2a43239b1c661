// STAND-IN for the game-state variable registry of the node-graph work: the named float variables
// with their listeners, with the interface that work gives them (findOrAdd, find, nameOf, notify),
// kept in a plain map. It exists so that the script "gamestate" table can be built and tested
// now; the registry's own implementation (hash table, 79-character names, clear with
// releaseBindings) replaces this file.
#pragma once

#include "core/Types.h"

#include <vector>

class GameStateListener {
public:
    virtual void onVariableChanged() = 0;
    virtual void releaseBindings() = 0;

protected:
    ~GameStateListener() = default;
};

struct GameStateVariable {
    f32 value = 0.0f;
    std::vector<GameStateListener*> listeners; // in the order they were added

    void addListener(GameStateListener* listener); // once only
    void removeListener(GameStateListener* listener);
    void notify(); // onVariableChanged of every listener, in list order
};

class GameStateRegistry {
public:
    static constexpr int kNameCapacity = 80; // names are cut to 79 characters

    static GameStateVariable* findOrAdd(const char* name); // never null; null is the empty name
    static GameStateVariable* find(const char* name);
    static const char* nameOf(const GameStateVariable* variable); // "<unknown>" when none
    static int count();
};
