#include "app/GameHostStandIns.h"

#include "scene/CameraStack.h"
#include "script/commands/CameraCommands.h"

namespace hostHooksStub {

// Camera objects carry no listen-from-camera flag yet: one flag serves whichever camera is active.
u8* cameraListenFlag()
{
    static u8 flag = 0;
    return currentCamera() ? &flag : nullptr;
}

fw::GameObjectBase* topStateObject(s32 request)
{
    (void)request;
    return nullptr;
}

} // namespace hostHooksStub

namespace levelGoalsStub {

u32& flaggedHits()
{
    static u32 count = 0;
    return count;
}

void countFlaggedHit()
{
    ++flaggedHits();
}

} // namespace levelGoalsStub
