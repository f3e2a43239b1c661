#include "app/GameHostStandIns.h"

#include "scene/CameraStack.h"
#include "script/commands/CameraCommands.h"

namespace hostHooksStub {

// The game-object manager has no range object yet: every sound is accepted.
bool rangeAccepts(const Vec3&)
{
    return true;
}

// Camera objects carry no listen-from-camera flag yet: one flag serves whichever camera is active.
u8* cameraListenFlag()
{
    static u8 flag = 0;
    return currentCamera() ? &flag : nullptr;
}

// There are no ragdolls yet: no ragdoll has a body instance.
const void* ragdollInstance(u64)
{
    return nullptr;
}

} // namespace hostHooksStub
