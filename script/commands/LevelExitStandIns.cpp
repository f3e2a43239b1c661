/*
 * Holds a single coin counter that callers change through a reference.
 */
#include "script/commands/LevelExitStandIns.h"

namespace hudCoinsStub {
s32& coinCounter()
{
    static s32 counter = 0;
    return counter;
}
void resetCoinCounter()
{
    coinCounter() = 0;
}
} // namespace hudCoinsStub
