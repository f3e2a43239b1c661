#include "script/commands/LevelExitStandIns.h"

#include "app/FrameworkStandIns.h"
#include "script/ScriptCommand.h"

namespace playerControlStub {
void requestStop()
{
    standin::note("player.requestStop");
}
void stopMoving()
{
    standin::note("player.stopMoving");
}
} // namespace playerControlStub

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
