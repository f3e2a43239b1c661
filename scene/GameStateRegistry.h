// Game state variables: named float values that outlive graphs and levels (a door opened in one
// level, a count of collected items), shared by node graphs, level scripts and the debug menus.
// Each variable holds its value and the listeners told whenever it is set. Main thread only.
#pragma once

#include "core/String.h"
#include "core/Types.h"

#include <string>
#include <vector>

class GameStateListener {
public:
    virtual void onVariableChanged() = 0; // a variable it is bound to was set
    // Leave every variable it is bound to and forget them: the registry is being cleared.
    virtual void releaseBindings() = 0;

protected:
    ~GameStateListener() = default;
};

class GameStateVariable {
public:
    GameStateVariable();
    ~GameStateVariable(); // frees the listener list, telling no one
    GameStateVariable(const GameStateVariable&) = delete;
    GameStateVariable& operator=(const GameStateVariable&) = delete;

    void addListener(GameStateListener* listener); // at the end, unless it is listed already
    void removeListener(GameStateListener* listener);
    // onVariableChanged of every listener in list order; a listener may leave the list meanwhile.
    void notify();
    // Stores the value and notifies, also when the value is unchanged.
    void set(f32 newValue);
    bool hasListener(const GameStateListener* listener) const;

    struct ListenerLink {
        ListenerLink* next;
        ListenerLink* prev;
        GameStateListener* listener; // null in the head
    };

    f32 value = 0.0f;
    ListenerLink listeners; // the head of a circular list
};

class GameStateRegistry {
public:
    static constexpr int kNameCapacity = 80; // names are cut to 79 characters

    GameStateRegistry();
    ~GameStateRegistry(); // clears
    GameStateRegistry(const GameStateRegistry&) = delete;
    GameStateRegistry& operator=(const GameStateRegistry&) = delete;

    // The process-wide registry, made on first use and cleared at exit.
    static GameStateRegistry& instance();

    GameStateVariable* findOrAdd(const char* name); // never null; null is the empty name
    GameStateVariable* find(const char* name) const;
    const char* nameOf(const GameStateVariable* variable) const; // "<unknown>" when none holds it
    void listNames(std::vector<std::string>& out) const;         // table order; out is cleared first
    // Every listener of every variable is taken off its list and asked to release its bindings;
    // then the variables are freed and the table emptied.
    void clear();
    u32 count() const { return entryCount; }
    u32 bucketCount() const { return u32(buckets.size()); }

private:
    struct Entry {
        FixedString<kNameCapacity> name;
        GameStateVariable* variable;
        Entry* next;
    };

    u32 bucketOf(const char* name) const;
    void grow();

    std::vector<Entry*> buckets;
    u32 entryCount = 0;
};
