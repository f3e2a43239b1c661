// STAND-IN until the AI's statistics block exists: the block each species carries, kept at the
// program's defaults. The AI's own block and its "aiStats" reader replace this; they live above
// the combat code, so the species then takes the block through a face the start-up fills.
#pragma once

#include "core/Types.h"

class LuaRef;

namespace aiStats {

struct AIStats {
    f32 values[8] = {}; // the default block: nothing tuned
};

// The program's default block.
const AIStats& defaults();
// Reads a species' "aiStats" sub-table into stats; until the AI exists nothing is read.
void readFromTable2(AIStats& stats, const LuaRef& table);

} // namespace aiStats
