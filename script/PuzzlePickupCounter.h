// The HUD's puzzle-pickup counter as the puzzle items fill it: the item type it accepts, how many
// have come and how many are needed, and what the level learns of each: a level variable that
// mirrors the count, a level script run on every accepted item and one run when the count reaches
// the number needed. The HUD owns the counter and sets it up; the pickups feed it here.
#pragma once

#include "core/String.h"
#include "core/Types.h"

constexpr int kPuzzleCounterTextCapacity = 48; // 47 characters and the terminator

struct PuzzlePickupCounter {
    FixedString<kPuzzleCounterTextCapacity> expectedItem;  // the item type accepted
    u32 count = 0;                                         // items received so far
    u32 required = 0;                                      // items needed
    FixedString<kPuzzleCounterTextCapacity> variable;      // empty: no level variable
    FixedString<kPuzzleCounterTextCapacity> perItemScript; // empty: none
    FixedString<kPuzzleCounterTextCapacity> doneScript;    // empty: none
};

// Counts an item whose type equals the expected item ignoring case (a null type counts nothing):
// the count grows by 1 and goes to the level variable through "levelVariableChange" (a failure
// there is fatal), the per-item script starts, and the done script starts on the item that makes
// the count equal the number needed. Scripts start on a later tick, never inside the call.
void puzzleReceiveItem(const char* itemType, PuzzlePickupCounter& counter);
// The same for a counter kept in fields of its own (the HUD's): count is raised in place, before
// the level variable hears of it; an empty text names no variable or script.
void puzzleReceiveItem(const char* itemType, const char* expectedItem, u32& count, u32 required,
                       const char* variable, const char* perItemScript, const char* doneScript);
