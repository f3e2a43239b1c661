// Stand-ins for the neighbouring subsystems the application framework starts, stops and calls
// every frame but that are not built yet: the parts of the game context the game instance does
// not hold yet, the navigation mesh and the scene's timers. Each takes the
// "none" path its subsystem defines (no menu open, no overlay, nothing to draw) and notes the call
// in a log that tests can switch on to check the framework's order. Each subsystem's own work
// replaces its namespace here with the real calls; nothing below is meant to survive that.
#pragma once

#include "core/Quat.h"
#include "core/Types.h"

#include <vector>

struct FogRecord;

namespace standin {

// The call log: off by default, so a long run does not grow it. Entries are the string literals
// the stand-ins pass.
void setLogging(bool on);
void note(const char* call);
const std::vector<const char*>& calls();
void clearCalls();

} // namespace standin

// The game context's parts that neither the game instance nor its camera stack holds: its
// per-frame cache update, the cameras' hide-HUD flag, screen-size operation and world transform,
// the environment volumes and the overlay object. Each answers "none" until the camera family's
// cameras carry those operations, the scene's environment volumes land and the user interface
// builds its overlay object.
namespace gameContextStub {
void updateCaches();
bool cameraHidesHud(); // the current camera's hide-HUD flag
void setCameraScreenSize(f32 width, f32 height);
// The fog of the first environment volume holding the position; false when none supplies one.
bool environmentVolumeFog(const Vec3& position, FogRecord* fog);
// The current camera's world transform, read and set again; nothing without a camera.
void refreshCameraTransform();
} // namespace gameContextStub

// The navigation mesh's debug drawing: the triangles within range of a position. No navigation
// mesh exists yet, so nothing is drawn.
namespace navMeshStub {
void drawAround(const Vec3& position, f32 lineWidth, f32 range);
} // namespace navMeshStub

// The scene's process-wide timer list and its per-frame update: nothing to update until the
// scene's timers land.
namespace sceneStub {
void updateSceneTimers(f32 dt);
} // namespace sceneStub

// Whether the application sets the sound listener; a camera behaviour clears it while it exists.
extern bool listenerOwnedByApplication;
