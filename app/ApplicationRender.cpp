// The framework's render hook: one whole frame, from the scene through the game states' passes and
// the 2D layers to the movie-mode capture and the present.
#include "ai/navigation/NavMesh.h"
#include "ai/navigation/NavMeshDraw.h"
#include "app/Application.h"
#include "app/FrameworkOptions.h"
#include "app/GameFlow.h"
#include "app/RenderHook.h"
#include "app/Screen2D.h"
#include "app/ScreenFader.h"
#include "app/World.h"
#include "combat/CombatMaths.h"
#include "core/DebugMenu.h"
#include "core/Random.h"
#include "core/ResourceManager.h"
#include "input/RumbleSource.h"
#include "render/DebugText.h"
#include "render/Frame.h"
#include "render/Movie.h"
#include "render/PrimBatch.h"
#include "render/text/Font.h"
#include "render/text/UIUnits.h"
#include "scene/CameraStack.h"
#include "scene/EnvironmentVolume.h"
#include "scene/draw/LevelRecord.h"
#include "scene/draw/Renderer.h"
#include "script/ScriptState.h"
#include "ui/PrintText.h"
#include "ui/widgets/UIManager.h"
#include "ui/widgets/Widget.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace fw {

namespace {

constexpr f32 kPi = 3.14159265358979f;
constexpr int kGarbageStepsPerFrame = 8;
constexpr s32 kClearDepth = 2;
constexpr f32 kNavigationMeshLineWidth = 0.25f;
// The combat debug display's lines: depth-tested, no alpha test.
constexpr u32 kDebugLineState = PrimBatch::kNoAlphaTest | PrimBatch::kDepthLessEqual;

// A turn about the orientation's own axis: the turn in its frame, then the orientation.
void turnAboutOwnAxis(Quat& orientation, const Vec3& localAxis, f32 angle)
{
    Quat turn;
    axisAngleQuaternion(turn, localAxis, angle);
    quatMultiply(orientation, turn, orientation);
}

// Each step and texture lookup of the frame that keeps state between frames.
struct RenderHookState {
    DebugOption* showTestPattern = nullptr;
    // Set at the first lookup whatever its result, so a missing texture is not searched for again
    // each frame.
    bool testPatternLooked = false;
    const void* testPattern = nullptr; // "interface/tvtestpattern.tif"
    u32 movieParity = 1;
    s32 movieFrame = 0;
};

// Built at the first call and kept for the process; render() and the reset below share this one
// record.
RenderHookState& hookState()
{
    static RenderHookState state;
    return state;
}

} // namespace

// The option pointer survives the reset because a null one would make render() register the option
// a second time. The rest goes back to its defaults: the test pattern is looked up again and the
// movie files count from 0.
void resetRenderHookState()
{
    DebugOption* option = hookState().showTestPattern;
    hookState() = RenderHookState{};
    hookState().showTestPattern = option;
}

// The axis may have any length but zero, since the sine is divided by it. Axis (0, 0, 2) with an
// angle of pi gives s = 1 / 2 and the quaternion (0, 0, 1, 0). A zero axis or a vanishing angle
// gives the identity before that division is reached. The angle is in radians.
void axisAngleQuaternion(Quat& out, const Vec3& axis, f32 angle)
{
    const f32 lengthSquared = vec3Dot(axis, axis);
    if (lengthSquared * std::fabs(angle) < FLT_MIN) {
        out = kQuatIdentity;
        return;
    }
    const f32 s = std::sin(angle * 0.5f) / std::sqrt(lengthSquared);
    out = {axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f)};
}

// Draws a fresh angle for each axis on every call, up to a radians either way about local x and
// then b about local y. With both at zero it returns early, so the pose stays exact and no random
// numbers are used up.
void applyCameraShake(Quat& orientation, f32 a, f32 b)
{
    if (a == 0.0f && b == 0.0f)
        return;
    turnAboutOwnAxis(orientation, {1.0f, 0.0f, 0.0f}, randomRange(-a, a));
    turnAboutOwnAxis(orientation, {0.0f, 1.0f, 0.0f}, randomRange(-b, b));
}

// A known cell keeps its own fog colour, and an override replaces only its two distances. Without
// a cell the fog is white, with the override's distances or zeros. The background flag simply
// repeats the override and is written before either return, so the caller can read it in both
// cases.
FogRecord chooseFog(u16 cellId, const FogRecord& cellFog, bool fogOverride, f32 overrideNear, f32 overrideFar,
                    bool* backgroundColour)
{
    *backgroundColour = fogOverride;
    if (cellId != kNoCell) {
        FogRecord fog = cellFog;
        if (fogOverride) {
            fog.start = overrideNear;
            fog.end = overrideFar;
        }
        return fog;
    }
    FogRecord fog{};
    for (f32& channel : fog.colour)
        channel = 1.0f;
    fog.start = fogOverride ? overrideNear : 0.0f;
    fog.end = fogOverride ? overrideFar : 0.0f;
    fog.endBytes[0] = 1;
    fog.endBytes[1] = 0;
    return fog;
}

// The field of view is horizontal and in degrees; the result holds the extents at distance 1. With
// 90 degrees, a 1280 by 720 screen and equal frame sizes, t is 1 and u is 0.5625, giving (-1, 1,
// -0.5625, 0.5625). The frame sizes correct the vertical extent only.
Frustum perspectiveFrustum(f32 fieldOfView, f32 screenWidth, f32 screenHeight, f32 frameSizeA, f32 frameSizeB)
{
    const f32 t = std::tan(fieldOfView * kPi / 180.0f * 0.5f);
    const f32 u = t * (screenHeight / screenWidth) * (frameSizeB / frameSizeA);
    return {-t, t, -u, u};
}

// Gives the top camera's pose with the same quarter turn as the scene but without the shake. When
// there is no camera it returns false and leaves the caller's record untouched.
bool effectCameraView(EffectCamera& camera)
{
    const CameraObject* top = topCamera();
    if (!top)
        return false;
    camera.position = top->position();
    quatMultiply(camera.orientation, kCameraQuarterTurn, top->orientation());
    return true;
}

namespace {

// The fog record of a cell of the running level's record; none for a cell the record lacks.
FogRecord levelCellFog(const LevelRecord* level, u16 cellId)
{
    FogRecord fog{};
    // The id indexes the record's cell array directly, so it must be below the count; otherwise
    // the zeroed fog goes back.
    if (!level || cellId >= level->definition()->cellCount)
        return fog;
    const LevelCellFog& cell = cellFog(level->definition()->cells()[cellId]);
    fog.word = cell.word;
    fog.start = cell.start;
    fog.end = cell.end;
    std::copy(cell.colour, cell.colour + 4, fog.colour);
    return fog;
}

// The navigation mesh around the camera (within the option's range) and the paths queued this
// frame, in the camera's view; without a camera the queued paths are only forgotten.
void drawNavigationDebug(const FrameworkOptions& options, const CameraObject* camera)
{
    if (!camera) {
        // Paths left in the queue would show up in a later frame, when they are out of date.
        forgetQueuedNavPathLines();
        return;
    }
    Matrix44 identity;
    mat44Identity(identity);
    gfx::setWorld(identity);
    // The option is both switch and range: 0 draws no mesh, while 25 draws it within 25 units of
    // the camera.
    if (options.showNavigationMesh->value != 0)
        drawNavMeshAround(NavMesh::instance(), camera->position(), kNavigationMeshLineWidth,
                          f32(options.showNavigationMesh->value));
    drawQueuedNavPathLines(kNavigationMeshLineWidth);
    PrimBatch::flush();
}

// The combat debug display's lines queued this frame, in the camera's view; without a camera they
// are only forgotten.
void drawCombatDebug(const CameraObject* camera)
{
    // Taken before the camera is checked, so that a frame that draws nothing still empties the
    // queue.
    const std::vector<CombatDebugLine> lines = takeCombatDebugLines();
    if (!camera || lines.empty())
        return;
    Matrix44 identity;
    mat44Identity(identity);
    gfx::setWorld(identity);
    u32 current = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const CombatDebugLine& line = lines[i];
        // The render state changes only where the colour does, so neighbouring lines of one colour
        // share it. The first line needs its own test: its colour may be 0, which is also the
        // starting value of current.
        if (i == 0 || line.colour != current) {
            current = line.colour;
            // The colour is packed with alpha in the top byte, then red, green and blue.
            // 0x80FF0000 becomes red 1, green 0, blue 0 and alpha 128 / 255, about 0.5.
            const f32 colour[4] = {f32((current >> 16) & 0xFF) / 255.0f, f32((current >> 8) & 0xFF) / 255.0f,
                                   f32(current & 0xFF) / 255.0f, f32(current >> 24) / 255.0f};
            PrimBatch::setRenderState(kDebugLineState, colour, nullptr, 0.0f);
        }
        const f32 from[3] = {line.from.x, line.from.y, line.from.z};
        const f32 to[3] = {line.to.x, line.to.y, line.to.z};
        PrimBatch::addLine3D(from, to);
    }
    PrimBatch::flush();
}

} // namespace

// The level's 3D scene through the camera, when a level is running: the camera's shaken pose,
// the frustum planes, the fog of its cell and of the environment volumes, the gather and the
// scene, then the game states' view pass. True when the camera is present (it has a cell).
bool Application::renderLevelScene(CameraObject* camera)
{
    World* game = gameInstance();
    Renderer* renderer = game ? game->renderer : nullptr;
    const f32 screenWidth = gfx::getScreenSize()[0];
    const f32 screenHeight = gfx::getScreenSize()[1];
    // A camera outside every cell counts as absent: the level is then gathered without a starting
    // cell, and the debug drawing in render() gets no camera.
    const bool cameraPresent = camera && camera->currentCell();
    if (isLevelRunning()) {
        if (cameraPresent) {
            const Vec3 position = camera->position();
            Quat orientation = camera->orientation();
            f32 motorA;
            f32 motorB;
            RumbleSources::instance().getSecondPair(&motorA, &motorB);
            // The shake turns a local copy, so the camera object keeps its own pose and the turns
            // do not add up from frame to frame.
            applyCameraShake(orientation, motorA, motorB);
            quatMultiply(orientation, kCameraQuarterTurn, orientation);
            gfx::setCamera(orientation, position);
            // Must follow setCamera, and the frustum render() has set before this call, as the
            // planes depend on both.
            game->frustumPlanes = *gfx::getWorldPlanes();

            zym::Cell* cell = camera->currentCell();
            const u16 cellId = game->getCellId(cell);
            const FogRecord cellFog = cellId != kNoCell ? levelCellFog(levelData, cellId) : FogRecord{};
            bool background = false;
            const FogRecord fog =
                chooseFog(cellId, cellFog, fogOverride, fogOverrideNear, fogOverrideFar, &background);
            // The background takes the fog's colour only under an override; otherwise the renderer
            // keeps the one it has.
            if (renderer && background)
                std::copy(fog.colour, fog.colour + 4, renderer->backgroundColour);
            if (renderer)
                renderer->setFog(fog);
            camera->setScreenSize(screenWidth, screenHeight);
            FogRecord volumeFog;
            // Set after the cell's fog, so a volume around the camera wins over both the cell and
            // the override.
            if (game->environmentVolumes && game->environmentVolumes->fogAt(position, volumeFog) && renderer)
                renderer->setFog(volumeFog);
            if (renderer) {
                renderer->distanceScale = camera->distanceScale();
                renderer->gather(cellId != kNoCell && renderer->cellTable
                                     ? renderer->cellTable->getCellById(cellId)
                                     : nullptr);
            }
        } else if (renderer) {
            // Resets the scale, which would otherwise still be that of the last camera.
            renderer->distanceScale = 1.0f;
            renderer->gather(nullptr);
        }
        if (renderer)
            renderer->renderScene();
        if (g_gameFlow)
            g_gameFlow->renderViews();
    }
    return cameraPresent;
}

void Application::render()
{
    // A playing movie skips the whole frame, the script garbage steps and the present included.
    if (Movie::isPlaying())
        return;
    // Collecting in a few steps each frame spreads the cost instead of stalling one frame.
    stepScriptGarbage(kGarbageStepsPerFrame);
    gfx::beginFrame();

    const FrameworkOptions& options = frameworkOptions();
    RenderHookState& state = hookState();
    CameraObject* camera = topCamera();
    World* game = gameInstance();
    const f32 screenWidth = gfx::getScreenSize()[0];
    const f32 screenHeight = gfx::getScreenSize()[1];
    const f32* frameSize = gfx::getAspectPair();
    const f32 fieldOfView = camera ? camera->fieldOfView() : 60.0f;
    const Frustum frustum =
        perspectiveFrustum(fieldOfView, screenWidth, screenHeight, frameSize[0], frameSize[1]);
    // Set before the scene, which reads its culling planes back from this frustum and the camera.
    gfx::setFrustum(frustum.left, frustum.right, frustum.bottom, frustum.top, nearClip, farClip);
    gfx::setViewport(0, 0, s32(screenWidth), s32(screenHeight));

    const bool cameraPresent = renderLevelScene(camera);
    // Without a camera in a cell the text is neither drawn nor cleared, unlike the navigation and
    // combat lines below, which are dropped.
    if (cameraPresent) {
        drawDebugText3D();
        clearDebugText();
    }
    drawNavigationDebug(options, cameraPresent ? camera : nullptr);
    drawCombatDebug(cameraPresent ? camera : nullptr);
    if (g_gameFlow)
        g_gameFlow->renderScreens();

    // Kept because the 2D passes and the interface's orthographic camera replace it; it is put
    // back just before the frame ends.
    const Matrix44 projection = gfx::g_frame.projection;
    screen2D::begin2D();
    renderOverlay();
    if (game && game->overlay)
        game->overlay();
    // Hides the game states' 2D pass and the interface together. The overlays and the queued print
    // text are drawn regardless.
    const bool hudHidden =
        (camera && camera->hidesHud()) || options.movieMode->value != 0 || options.disableHud->value != 0;
    getPrintTextQueue().draw();
    if (!hudHidden) {
        if (g_gameFlow)
            g_gameFlow->render2D();
        // Sends out the game states' quads first, so that the interface lands on top of them.
        screen2D::flushBatch();
        renderUserInterface();
    }
    // The interface may have changed the projection and world matrix, so the 2D set-up is made
    // again for the layers that follow.
    screen2D::begin2D();

    if (!state.showTestPattern)
        registerDebugOption(state.showTestPattern, "render/show test pattern", 0, 0, 2);
    if (state.showTestPattern->value != 0) {
        if (!state.testPatternLooked) {
            state.testPatternLooked = true;
            state.testPattern = ResourceManager::find("interface/tvtestpattern.tif", makeResourceTag("surf"));
        }
        if (state.testPattern) {
            static constexpr f32 kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
            // The 2D origin is the screen's centre: at 1280 by 720 the quad starts at (-640, -360)
            // and covers the screen.
            const f32 w = f32(s32(screenWidth));
            const f32 h = f32(s32(screenHeight));
            screen2D::drawQuad(kWhite, -0.5f * w, -0.5f * h, w, h);
            screen2D::flushBatch();
        }
    }

    if (options.fadeOut->value != 0) {
        f32 colour[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // clear while the game has no fader
        if (const Fader* fader = gameScreenFader())
            fader->getColour(colour);
        // An alpha of zero would change nothing on screen, so the full-screen quad is skipped.
        // Drawn here, the fade covers the scene, HUD and test pattern, while the debug menu below
        // stays readable.
        if (colour[3] != 0.0f) {
            const f32 w = f32(s32(screenWidth));
            const f32 h = f32(s32(screenHeight));
            screen2D::begin2D();
            screen2D::drawQuad(colour, -0.5f * w, -0.5f * h, w, h);
            screen2D::flushBatch();
        }
    }

    const bool simulationRuns = !isSimulationPaused();
    const bool movieMode = options.movieMode->value != 0;
    DebugModeController& debugMenu = DebugModeController::instance();
    // The menu is left out while movie frames are being captured, so it does not end up in the
    // pictures; pausing the simulation brings it back.
    if (debugMenu.isMenuOpen() && !(movieMode && simulationRuns))
        debugMenu.menu.draw();
    if (movieMode && simulationRuns) {
        // Saves every second frame. The parity starts at 1, so the first frame flips it to 0 and
        // saves nothing, the second flips it back and writes frame00000.tga, and the fourth writes
        // frame00001.tga. Paused frames do not reach this flip.
        state.movieParity ^= 1;
        if (state.movieParity == 1) {
            FixedString<32> name;
            name.format("frame%05d.tga", state.movieFrame);
            gfx::saveScreenshotTGA(name.c_str());
            ++state.movieFrame;
        }
    }

    gfx::setProjection(projection);
    // Ends the scene, presents and counts the frame.
    gfx::endFrame();
}

void Application::renderUserInterface()
{
    if (!uiManager)
        return;
    uiManager->textProjection = 2;
    // The cell exists only between the making and removal of the level's interface cell; without
    // one the widgets are drawn alone.
    if (uiManager->uiCell)
        drawInterfaceScene(*uiManager);
    Matrix44 identity;
    mat44Identity(identity);
    gfx::setWorld(identity);
    uiManager->frameTime = frameTime;
    uiManager->draw();
    uiManager->textProjection = 0;
    // The widgets' batch goes out before the outlines, which therefore lie over them.
    screen2D::flushBatch();
    if (frameworkOptions().menuDrawExtents->value != 0)
        drawWidgetExtents(uiManager->topController());
}

// The interface's own 3D cell behind its widgets: a black backdrop, an orthographic camera on the
// interface's frame (the user-interface units each way) looking along +Y from (0, -4.8, 0).
void drawInterfaceScene(UIManager& manager)
{
    static constexpr f32 kOpaqueBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    s32 x;
    s32 y;
    s32 width;
    s32 height;
    gfx::getViewport(&x, &y, &width, &height);
    gfx::clearRect(x, y, width, height, kOpaqueBlack, kClearDepth);

    const Vec3 eye = {0.0f, -4.8f, 0.0f};
    Matrix44 view;
    mat44LookAt(view, eye, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    gfx::setView(view);
    Matrix44 world;
    mat44Identity(world);
    gfx::setWorld(world);
    // The depth range runs to both sides of the eye, so objects behind it are not cut away. Being
    // orthographic, the eye's distance does not change their size.
    gfx::setOrtho(-uiUnitsWidth, uiUnitsWidth, -uiUnitsHeight, uiUnitsHeight, 10000.0f, -10000.0f);
    gfx::clear(kOpaqueBlack, kClearDepth);

    manager.textProjection = 2;
    if (const World* game = gameInstance(); game && game->renderer)
        game->renderer->drawCellView(static_cast<zym::Cell*>(manager.uiCell), eye, false);
}

// A white outline around each child the root shows that is visible with all its parents, when the
// root itself is visible: centred on the child's screen position, in the widgets' pixel frame.
void drawWidgetExtents(Widget* root)
{
    if (!root || !root->visible)
        return;
    static constexpr f32 kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const TextPen screen = Font::getScreenSize();
    const f32 halfWidth = f32(s32(screen.x)) * 0.5f;
    const f32 halfHeight = f32(s32(screen.y)) * 0.5f;
    for (int i = 0; i < root->childCount(); ++i) {
        Widget* child = root->getChild(i);
        if (!child || !root->includesChild(child, i) || !child->isVisibleInTree())
            continue;
        Vec2 centre = {0.0f, 0.0f};
        Widget::getScreenPosition(child, root, &centre);
        Vec2 extent;
        child->getCurrentSize(&extent);
        // Positions and sizes are in half screens from the centre. On a 1280-wide screen halfWidth
        // is 640, so a centre of 0.5 and an extent of 0.25 give left = 0.375 * 640 = 240 and right
        // = 0.625 * 640 = 400.
        const f32 left = (centre.x - extent.x * 0.5f) * halfWidth;
        const f32 right = (centre.x + extent.x * 0.5f) * halfWidth;
        const f32 bottom = (centre.y - extent.y * 0.5f) * halfHeight;
        const f32 top = (centre.y + extent.y * 0.5f) * halfHeight;
        screen2D::drawLine(kWhite, left, bottom, right, bottom);
        screen2D::drawLine(kWhite, right, bottom, right, top);
        screen2D::drawLine(kWhite, right, top, left, top);
        screen2D::drawLine(kWhite, left, top, left, bottom);
    }
    // One flush after the loop sends all the outlines together.
    screen2D::flushBatch();
}

} // namespace fw
