// Stand-ins for the neighbouring subsystems the application framework starts, stops and calls
// every frame but that are not built yet: the physics kit, the user interface, the
// script state, the game context, the level lifecycle and the scene. Each takes the "none" path its
// subsystem defines (no camera, no level, no menu open) and notes the call in a log that tests can
// switch on to check the framework's order. Each subsystem's own work replaces its namespace here
// with the real calls; nothing below is meant to survive that.
#pragma once

#include "core/Quat.h"
#include "core/Types.h"

#include <vector>

class Scheduler;
struct Font;

namespace standin {

// The call log: off by default, so a long run does not grow it. Entries are the string literals
// the stand-ins pass.
void setLogging(bool on);
void note(const char* call);
const std::vector<const char*>& calls();
void clearCalls();

} // namespace standin

// The physics kit's base system and its system allocation hooks.
namespace physicsKitStub {
using AllocateHook = void* (*)(u32 size, u32 alignment);
using ReleaseHook = void (*)(void* block);
void setAllocationHooks(AllocateHook allocate, ReleaseHook release);
void startBaseSystem();
void shutDown(); // per-thread memory, then the base system
} // namespace physicsKitStub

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
void registerWidgetFactories();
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

// Game objects: the manager's per-frame update and its pause notifications.
// The script state: the collector steps of the render hook.
namespace scriptStub {
void collectGarbageSteps(int steps); // one collector step after another
void runScriptText(const char* text);
} // namespace scriptStub

// Level launch functions.
namespace launchStub {
void launchNextLevelFromMenu();
} // namespace launchStub

// The frame renderer's record of one cell's fog, as the render hook hands it on.
struct FogRecordStub {
    u32 word;
    f32 start;
    f32 end;
    f32 colour[4];
    u8 endBytes[2];
};

// The game context: made by the game's start-up, so absent for the framework alone. Everything
// answers "no context" except the camera queries, which
// answer from the top of the game instance's camera stack.
namespace gameContextStub {
bool exists();
Scheduler* scheduler(); // the context's own game scheduler; null
void updateCaches();
// The game instance's fader colour; (0, 0, 0, 0) while there is no fader.
void faderColour(f32 colour[4]);
bool hasCamera(); // the stack has a top camera
// The top camera's lens, cell, placement and flags; meaningful only while hasCamera answers true.
f32 cameraFieldOfView(); // degrees
bool cameraHasCell();
bool cameraHidesHud();
void cameraPosition(Vec3& position);
// In the camera's own frame: identity looks along +y with +z up; the render hook turns it into the view's.
void cameraOrientation(Quat& orientation);
u16 cameraCellId(); // 0xFFFF: none
f32 cameraDistanceScale();
void setCameraScreenSize(f32 width, f32 height);
void copyFrustumPlanes();
// The fog record of a cell of the running level.
void cellFog(u16 cellId, FogRecordStub* fog);
// The fog of the first environment volume holding the position; false when none supplies one.
bool environmentVolumeFog(const Vec3& position, FogRecordStub* fog);
bool hasOverlay();
void drawOverlay();
// The current camera's world transform, read and set again; nothing without a camera.
void refreshCameraTransform();
void destroy();
} // namespace gameContextStub

// The level lifecycle and movies: level loading, the level's requests and the movie record.
namespace levelStub {
void updateLoading(f32 dt);
void requestLevel(const char* name);
void warpPlayerToStart();
void endLevel();
} // namespace levelStub

// The frame renderer and the current camera of the game context's camera stack: each renderer
// call goes to the game instance's renderer when there is one.
namespace rendererStub {
void setFog(const FogRecordStub& fog);
void setBackgroundColour(const f32 colour[4]);
void setDistanceScale(f32 scale);
void gather(const void* startCell); // null: no start cell
void renderScene();
void setIdentityWorld();
// One cell seen from the eye; glowOnly: only its glowing parts.
void drawCellView(const void* cell, const Vec3& eye, bool glowOnly);
} // namespace rendererStub

// The navigation mesh's debug drawing: the triangles within range of a position. No navigation
// mesh exists yet, so nothing is drawn.
namespace navMeshStub {
void drawAround(const Vec3& position, f32 lineWidth, f32 range);
} // namespace navMeshStub

// Scene, bodies, shadows and the render side the framework starts or calls.
namespace sceneStub {
void registerCategoryNames();
void updateShadowDirection();
void createShadowStageBinding();
void updateSceneTimers(f32 dt);
void advanceMaterialClock(f32 dt);
void drawDebugTexts(); // the debug labels' own: drawDebugText3D, then clearDebugText
} // namespace sceneStub

// Whether the application sets the sound listener; a camera behaviour clears it while it exists.
extern bool listenerOwnedByApplication;
