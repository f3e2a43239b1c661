// Pieces of the framework's render hook that stand on their own: the camera shake drawn from the
// rumble motor levels, the fog record chosen for the camera's cell, and the perspective frustum.
#pragma once

#include "core/Quat.h"
#include "core/Types.h"
#include "render/particles/EffectCamera.h"
#include "scene/World.h"
#include "scene/draw/Renderer.h"
#include "ui/widgets/UIManager.h"
#include "ui/widgets/Widget.h"

namespace fw {

using zym::kNoCell;

// A quarter turn about X, composed onto every camera orientation before it is set: the game's
// cameras look along +Y with +Z up, the renderer's along -Z with +Y up.
constexpr Quat kCameraQuarterTurn = {0.70710677f, 0.0f, 0.0f, 0.70710677f};

// The top camera as the renderer draws with it (without the shake): the effects' camera query.
// False while the game has no camera.
bool effectCameraView(EffectCamera& camera);

// (axis sin(angle / 2) / |axis|, cos(angle / 2)); the identity when |axis|^2 |angle| is below the
// smallest normal float.
void axisAngleQuaternion(Quat& out, const Vec3& axis, f32 angle);

// Turns the orientation about its own X axis by an angle drawn from [-a, a] radians, then about its
// new own Y axis by one drawn from [-b, b]. Unchanged (and no number drawn) when both are 0.
void applyCameraShake(Quat& orientation, f32 a, f32 b);

// The fog record for the camera's cell: the cell's own (cellFog, ignored for kNoCell), with the
// override distances when the override is on; for kNoCell white fog with the override distances
// or none. *backgroundColour is set when the renderer's background should take the fog colour.
FogRecord chooseFog(u16 cellId, const FogRecord& cellFog, bool fogOverride, f32 overrideNear, f32 overrideFar,
                    bool* backgroundColour);

struct Frustum {
    f32 left, right, bottom, top;
};
// The off-centre frustum of a field of view (degrees) on a screen of that size, corrected by the
// display's two frame-size values.
Frustum perspectiveFrustum(f32 fieldOfView, f32 screenWidth, f32 screenHeight, f32 frameSizeA,
                           f32 frameSizeB);

// The user interface's 3D scene cell: a black backdrop, an orthographic camera at (0, -4.8, 0)
// looking along +Y over the interface's frame, the cell drawn with the manager's text projection at 2.
void drawInterfaceScene(UIManager& manager);
// "render/Menu/draw extents": four white lines around each child of a visible root that the root
// shows and that is visible with all its parents. Nothing without a root.
void drawWidgetExtents(Widget* root);

// Forgets what the render hook keeps between frames (the movie-mode parity and frame counter, the
// test pattern), as at the start of the process.
void resetRenderHookState();

} // namespace fw
