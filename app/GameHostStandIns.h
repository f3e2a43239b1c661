// STAND-INS for the hooks of app/GameHostHooks whose owners are not built yet: the listen-from-camera
// flag and the top state's camera object, until the cameras' work gives the camera objects a flag
// of their own and makes the active camera a game object.
#pragma once

#include "core/Types.h"

namespace fw {
class GameObjectBase;
}

namespace hostHooksStub {

u8* cameraListenFlag();
// The object the top game state answers for a request: request 8, the active camera object, is
// none while no camera is a game object; no other request answers one.
fw::GameObjectBase* topStateObject(s32 request);

} // namespace hostHooksStub

// ---- the level goals that count hits of hit-type flag 23 (LevelGoals::countFlaggedHit), until the
// level goals exist: a count of the level's flagged hits ----
namespace levelGoalsStub {
u32& flaggedHits(); // 0 at start; tests reset it
void countFlaggedHit();
} // namespace levelGoalsStub
