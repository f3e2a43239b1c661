// The camera and screen commands: a colour dip of the screen with callbacks at its turning points,
// the camera shake, the current camera back on the player and where sound is heard from. The
// command bodies are declared in ScriptCommands.h; this header holds the colour names of the dip
// and the stand-in for the camera's platformer control.
#pragma once

#include "core/Types.h"

class CameraObject;
namespace fw {
class GameObjectBase;
}
class ZUvoCam_3Platformer;

// The level flow's fade colour of a "fadeType", compared ignoring case: "white", "blue" and
// "green"; null and any other text black.
u32 cameraFadeColour(const char* fadeType);

// The top of the game instance's camera stack; null without a game instance, a stack or a camera.
CameraObject* currentCamera();

// STAND-IN for the camera subsystem's interface query (interface 8, the platformer camera
// control) and the control's change of target with a blend; the camera subsystem replaces it.
namespace platformerCameraStub {
ZUvoCam_3Platformer* platformerControl(CameraObject* camera); // null for a camera without one
// Follows the target (null: none) from now on, blending over blendTime seconds.
void setTarget(ZUvoCam_3Platformer& camera, fw::GameObjectBase* target, f32 blendTime);
f32 lastBlendTime(); // of the last setTarget; -1 before any
void reset();        // lastBlendTime back to -1
} // namespace platformerCameraStub
