// Option and debug variables: integer switches and tuning values registered by slash-separated
// path in one process-wide registry. The code that owns a variable keeps its record pointer and
// reads `value` directly; the debug menu steps the variables and scripts set them by path.
#pragma once

#include "core/Memory.h"
#include "core/Types.h"

using DebugOptionCallback = void (*)(s32 value);

struct DebugOption {
    const char* path; // not copied: a constant string that outlives the registry
    s32 value;
    s32 minimum; // inclusive
    s32 limit;   // exclusive; 2 for an on/off switch
    DebugOptionCallback onChange;
    const char* const* labels; // one per value, indexed by value - minimum; null shows the number
    u8 menuHidden;             // 0: listed on the debug menu's option page

    // Each stores the new value and then calls onChange with it, when there is one.
    void setValue(s32 v); // no range check: scripts may store any integer
    void increment();     // from limit - 1 wraps to minimum
    void decrement();     // from minimum wraps to limit - 1

    // A value outside the new range becomes the minimum (and the callback hears of it); a value
    // inside is left alone, silently.
    void setRange(s32 newMinimum, s32 newLimit);
    void setLabels(const char* const* newLabels) { labels = newLabels; }
    bool isMenuHidden() const { return menuHidden != 0; }

    // The label of the current value; null without labels or while the value lies outside
    // [minimum, limit), which a script can bring about.
    const char* label() const;
    // The menu row: "path: label", or "path: value" when there is no label; the path is cut to 60
    // characters. Returns the bounded printf's result.
    int formatMenuText(char* buffer, int capacity) const;
};

// The settings a registration writes into a record. Null labels and a null callback mean "not
// given": a record that already has them keeps them.
struct DebugOptionSettings {
    s32 value = 0;
    s32 minimum = 0;
    s32 limit = 2;
    const char* const* labels = nullptr;
    int listInMenu = 0; // 1 or more clears menuHidden
    DebugOptionCallback onChange = nullptr;
};

// Records sorted by path in byte order (unsigned, case-sensitive), at most kCapacity of them, all
// carved from one block that lives as long as the registry.
class DebugOptionRegistry {
public:
    static constexpr int kCapacity = 200;

    DebugOptionRegistry(); // empty
    ~DebugOptionRegistry();
    DebugOptionRegistry(const DebugOptionRegistry&) = delete;
    DebugOptionRegistry& operator=(const DebugOptionRegistry&) = delete;

    // The process-wide registry, made on first use with the game's own variables already in it, so
    // a static initialiser of any source file can register or look up in any order.
    static DebugOptionRegistry& instance();

    // The record with this path, or a new one: value, range, labels and callback zero, hidden from
    // the menu. One path more than kCapacity is fatal.
    DebugOption* add(const char* path);
    // add, then the settings overwrite the record: a second registration of a path resets it to
    // the second site's settings. The callback is not called.
    DebugOption* define(const char* path, const DebugOptionSettings& settings);

    DebugOption* find(const char* path) const; // exact, case-sensitive; null when absent
    int count() const { return int(optionsEnd - options); }
    DebugOption* at(int index) const; // in path order; null outside 0 .. count - 1

private:
    static void registerGameOptions(DebugOptionRegistry& registry);

    DebugOption* options[kCapacity];
    DebugOption** optionsEnd = options;
    LinearArena arena;
    void* block = nullptr; // the arena's storage, sized for exactly kCapacity records
};

// Registration on the process-wide registry. Each stores the record in handle and returns it;
// every shape but the first overwrites value, minimum and limit, and labels and onChange when
// given.
DebugOption* registerDebugOption(DebugOption*& handle, const char* path);
DebugOption* registerDebugOption(DebugOption*& handle, const char* path, s32 value, s32 minimum, s32 limit,
                                 DebugOptionCallback onChange = nullptr);
DebugOption* registerDebugOption(DebugOption*& handle, const char* path, s32 value, s32 minimum, s32 limit,
                                 int listInMenu, DebugOptionCallback onChange);
DebugOption* registerDebugOption(DebugOption*& handle, const char* path, s32 value, s32 minimum, s32 limit,
                                 const char* const* labels, DebugOptionCallback onChange = nullptr);
DebugOption* registerDebugOption(DebugOption*& handle, const char* path, s32 value, s32 minimum, s32 limit,
                                 const char* const* labels, int listInMenu,
                                 DebugOptionCallback onChange = nullptr);

// Access by path for the script "options" table and the command line: an unknown path reads as
// absent and ignores writes.
DebugOption* findDebugOption(const char* path);
bool setDebugOptionValue(const char* path, s32 value); // false when no option has the path

// Set by the "dump mem leaks" option; the exit path of the application reads it.
extern bool g_dumpMemLeaksRequested;
