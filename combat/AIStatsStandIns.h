// STAND-IN until the AI's statistics block exists: the block each species carries, kept at the
// program's defaults. The AI's own block and its "aiStats" reader replace this; they live above
// the combat code, so the species then takes the block through a face the start-up fills.
#pragma once

#include "core/Types.h"

class LuaRef;

namespace aiStats {

struct AIStats {
    char seePlayerCommand[64] = {}; // the command run on seeing the player; "" none
    f32 cowardChance = 0.0f;        // the chance that the character flees
    f32 sightRadius = 0.0f;         // how far it sees the player
    f32 hearingRadius = 0.0f;       // how far it hears the player
    f32 values[8] = {};             // the rest of the default block: nothing tuned
};

// The program's default block.
const AIStats& defaults();
// Reads a species' "aiStats" sub-table into stats; until the AI exists nothing is read.
void readFromTable2(AIStats& stats, const LuaRef& table);

} // namespace aiStats
