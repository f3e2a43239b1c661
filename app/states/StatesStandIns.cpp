/*
 * Spawns nothing; runAutoSpawns just passes its name to standin::note.
 */
#include "app/states/StatesStandIns.h"

#include "app/FrameworkStandIns.h"

namespace levelObjectsFlowStub {
void runAutoSpawns()
{
    standin::note("objects.runAutoSpawns");
}
} // namespace levelObjectsFlowStub
