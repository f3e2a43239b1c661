// STAND-INS for the hooks of app/GameHostHooks whose owners are not built yet: each answers as the
// unset hook did, until the subsystem it names installs its own function in its place: the sounds'
// range test until the game-object framework's work gives the game-object manager its range query
// (an optional object with a position and a range test), the listen-from-camera flag until the
// camera objects carry their own.
#pragma once

#include "core/Types.h"

struct Vec3;

namespace hostHooksStub {

bool rangeAccepts(const Vec3& position);
u8* cameraListenFlag();

} // namespace hostHooksStub
