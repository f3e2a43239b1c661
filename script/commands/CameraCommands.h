// The camera and screen commands: a colour dip of the screen with callbacks at its turning points,
// the camera shake, the current camera back on the player and where sound is heard from. The
// command bodies are declared in ScriptCommands.h; this header holds the colour names of the dip
// and the current camera.
#pragma once

#include "core/Types.h"

class CameraObject;

// The level flow's fade colour of a "fadeType", compared ignoring case: "white", "blue" and
// "green"; null and any other text black.
u32 cameraFadeColour(const char* fadeType);

// The top of the game instance's camera stack; null without a game instance, a stack or a camera.
CameraObject* currentCamera();
