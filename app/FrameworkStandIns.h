// Stand-ins for the neighbouring subsystems the application framework starts, stops and calls
// every frame but that are not built yet: the user interface, the parts of the game context the
// game instance does not hold yet, the navigation mesh and the scene's timers. Each takes the
// "none" path its subsystem defines (no menu open, no overlay, nothing to draw) and notes the call
// in a log that tests can switch on to check the framework's order. Each subsystem's own work
// replaces its namespace here with the real calls; nothing below is meant to survive that.
#pragma once

#include "core/Quat.h"
#include "core/Types.h"

#include <vector>

struct FogRecord;
struct Font;

namespace standin {

// The call log: off by default, so a long run does not grow it. Entries are the string literals
// the stand-ins pass.
void setLogging(bool on);
void note(const char* call);
const std::vector<const char*>& calls();
void clearCalls();

} // namespace standin

// User interface: the UI manager, its widgets and the menu controllers' per-player flags. begin2D
// and defaultFont are the font's own (Font::begin2D, Font::getDefault), flushBatch the batcher's.
// A widget as the draw-extents outlines read it: centre and size in screen pixels.
struct WidgetStub {
    f32 screenX = 0.0f;
    f32 screenY = 0.0f;
    f32 width = 0.0f;
    f32 height = 0.0f;
    bool visible = true;
    bool shown = true; // its parent shows it
    WidgetStub* parent = nullptr;
    std::vector<WidgetStub*> children; // not owned
};
// The user interface's manager; the framework names it UIManager already.
struct UIManager {
    s32 drawingMode = 0;        // 2 while the scene cell draws, else 0
    void* sceneCell = nullptr;  // the interface's 3D scene cell; null: none
    WidgetStub* root = nullptr; // the current root widget; null: none
};
using UIManagerStub = UIManager;
namespace uiStub {
UIManagerStub* createUIManager();
void destroyUIManager(UIManagerStub* manager);
void computeScale();
// No menu controller runs; inline, so the pass's per-player loop folds away until one does.
inline bool menuActive(int)
{
    return false;
}
void feedPad(UIManagerStub* manager, int player, f32 dt);
void drawWidgets(UIManagerStub* manager);
void begin2D(); // screen-space 2D drawing at scale (1, 1), no alignment
void flushBatch();
void drawQuad(const f32 colour[4], f32 x, f32 y, f32 width, f32 height);
void drawLine(const f32 colour[4], f32 x0, f32 y0, f32 x1, f32 y1);
bool visibleWithParents(const WidgetStub* widget);
// The interface's frame: half its width and height in its own units.
void halfExtents(f32* x, f32* y);
const Font* defaultFont();
} // namespace uiStub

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
bool hasOverlay();
void drawOverlay();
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
