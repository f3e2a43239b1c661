// The one table of animation names of the whole program. Every animation request, every species
// animation table and every channel state uses its indices: 0 means no animation, 1 to 97 are the
// fixed names, 98 to 168 are free slots that the attack-data readers name at run time and clear
// again when the combat data is reset. The names are not copied; their owners keep them alive.
// Main thread only.
#pragma once

#include "core/Types.h"

struct AnimNameEntry {
    const char* name = nullptr; // null: free (or index 0)
    s32 syncGroup = 0;          // two indices of one nonzero group may keep the playback phase
};

class AnimNameTable {
public:
    static constexpr int kSize = 169;
    static constexpr int kFirstFree = 98; // the first run-time slot
    static constexpr int kIdle = 1;
    static constexpr int kWalk = 2;
    static constexpr int kRun = 3;

    static int size() { return kSize; }
    static AnimNameEntry* entries(); // kSize entries

    // Null for a free entry, index 0 and every index outside the table.
    static const char* name(int index);
    // 0 outside the table.
    static s32 syncGroup(int index);
    // Both nonzero, the first one's group nonzero and both groups equal.
    static bool sameSyncGroup(int first, int second);
    // The first index holding exactly this name (case-sensitive); 0 when none does.
    static int find(const char* name);
    // Empties the run-time slots 98 to 168 (their groups stay).
    static void clearRunTimeNames();
};

// Adds a name unless some entry has it already: the first free slot from 98 on takes the pointer
// and the group (truncated toward zero). A full table drops the name.
void registerAnimName(const char* name, f32 syncGroup);
