/*
 * Serves one shared, immutable default block; the table reader changes nothing.
 */
#include "combat/AIStatsStandIns.h"

namespace aiStats {

const AIStats& defaults()
{
    static const AIStats block;
    return block;
}

void readFromTable2(AIStats&, const LuaRef&) {}

} // namespace aiStats
