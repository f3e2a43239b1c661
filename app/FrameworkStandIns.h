// Stand-ins for the neighbouring subsystems the application framework starts, stops and calls
// every frame but that are not built yet: the camera operations and the game context's cache
// update. Each takes the "none" path its subsystem defines (nothing to hide) and notes the call
// in a log that tests can switch on to check the framework's order. Each subsystem's own work
// replaces its namespace here with the real calls; nothing below is meant to survive that.
#pragma once

#include "core/Quat.h"
#include "core/Types.h"

#include <vector>

namespace standin {

// The call log: off by default, so a long run does not grow it. Entries are the string literals
// the stand-ins pass.
void setLogging(bool on);
void note(const char* call);
const std::vector<const char*>& calls();
void clearCalls();

} // namespace standin

// The camera operations the frame reads that no camera carries yet - its hide-HUD flag, its
// screen-size operation and its world transform - until the cameras' work gives the platformer
// camera and the camera-man their own; and the game context's per-frame cache update, which
// nothing in the game fills yet. Each answers "none".
namespace gameContextStub {
void updateCaches();
bool cameraHidesHud(); // the current camera's hide-HUD flag
void setCameraScreenSize(f32 width, f32 height);
// The current camera's world transform, read and set again; nothing without a camera.
void refreshCameraTransform();
} // namespace gameContextStub
