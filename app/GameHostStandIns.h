// STAND-IN for the hook of app/GameHostHooks whose owner is not built yet: the listen-from-camera
// flag, until the cameras' work gives the camera objects a flag of their own.
#pragma once

#include "core/Types.h"

namespace hostHooksStub {

u8* cameraListenFlag();

} // namespace hostHooksStub
