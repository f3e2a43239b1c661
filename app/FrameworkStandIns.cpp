#include "app/FrameworkStandIns.h"

#include "app/ScreenFader.h"
#include "app/World.h"
#include "app/level/LevelLaunch.h"
#include "physics/PhysicsWorld.h"
#include "render/DebugText.h"
#include "render/Frame.h"
#include "render/PrimBatch.h"
#include "render/RenderOptions.h"
#include "render/text/Font.h"
#include "scene/CameraStack.h"
#include "scene/draw/FallbackShadows.h"
#include "scene/draw/RenderItem.h"
#include "scene/draw/Renderer.h"

#include <algorithm>

namespace standin {

namespace {

bool logging = false;

std::vector<const char*>& log()
{
    static std::vector<const char*> entries;
    return entries;
}

} // namespace

void setLogging(bool on)
{
    logging = on;
}

void note(const char* call)
{
    if (logging)
        log().push_back(call);
}

const std::vector<const char*>& calls()
{
    return log();
}
void clearCalls()
{
    log().clear();
}

} // namespace standin

using standin::note;

namespace physicsKitStub {
void setAllocationHooks(AllocateHook, ReleaseHook)
{
    note("physics.setAllocationHooks");
}
void startBaseSystem()
{
    note("physics.startBaseSystem");
    PhysicsKit::init(); // the layer needs no allocation hooks, only the solver's stack area
}
void shutDown()
{
    note("physics.shutDown");
}
} // namespace physicsKitStub

namespace uiStub {

UIManagerStub* createUIManager()
{
    note("ui.createUIManager");
    return new UIManagerStub;
}

void destroyUIManager(UIManagerStub* manager)
{
    note("ui.destroyUIManager");
    delete manager;
}

void registerWidgetFactories()
{
    note("ui.registerWidgetFactories");
}
void computeScale()
{
    note("ui.computeScale");
}
void feedPad(UIManagerStub*, int, f32)
{
    note("ui.feedPad");
}
void drawWidgets(UIManagerStub*)
{
    note("ui.drawWidgets");
}
void begin2D()
{
    note("ui.begin2D");
    Font::begin2D();
    Font::setTextTransform({1.0f, 1.0f});
}
void flushBatch()
{
    note("ui.flushBatch");
    PrimBatch::flush();
}
void drawQuad(const f32*, f32, f32, f32, f32)
{
    note("ui.drawQuad");
}
void drawLine(const f32*, f32, f32, f32, f32)
{
    note("ui.drawLine");
}
bool visibleWithParents(const WidgetStub* widget)
{
    for (; widget; widget = widget->parent)
        if (!widget->visible)
            return false;
    return true;
}
void halfExtents(f32* x, f32* y)
{
    *x = 320.0f;
    *y = 240.0f;
}
const Font* defaultFont()
{
    return Font::getDefault();
}

} // namespace uiStub

namespace scriptStub {
void collectGarbageSteps(int steps)
{
    if (!standin::logging)
        return;
    for (int i = 0; i < steps; ++i)
        note("script.collectGarbageStep");
}
void runScriptText(const char*)
{
    note("script.runScriptText");
}
} // namespace scriptStub

namespace launchStub {
void launchNextLevelFromMenu()
{
    note("launch.launchNextLevelFromMenu");
    ::launchNextLevelFromMenu();
}
} // namespace launchStub

namespace gameContextStub {
bool exists()
{
    return false;
}
Scheduler* scheduler()
{
    return nullptr;
}
void updateCaches()
{
    note("context.updateCaches");
}
void faderColour(f32 colour[4])
{
    if (const Fader* fader = fw::gameScreenFader()) {
        fader->getColour(colour);
        return;
    }
    for (int i = 0; i < 4; ++i)
        colour[i] = 0.0f;
}

namespace {
// The top of the game instance's camera stack; null without a game instance, a stack or a camera.
const CameraObject* topCamera()
{
    const fw::World* game = fw::gameInstance();
    return game && game->cameraStack ? game->cameraStack->top() : nullptr;
}
} // namespace

bool hasCamera()
{
    return topCamera() != nullptr;
}
f32 cameraFieldOfView()
{
    const CameraObject* camera = topCamera();
    return camera ? camera->fieldOfView() : 60.0f;
}
bool cameraHasCell()
{
    const CameraObject* camera = topCamera();
    return camera && camera->currentCell();
}
bool cameraHidesHud()
{
    return false;
}

void cameraPosition(Vec3& position)
{
    const CameraObject* camera = topCamera();
    position = camera ? camera->position() : Vec3{0.0f, 0.0f, 0.0f};
}
void cameraOrientation(Quat& orientation)
{
    const CameraObject* camera = topCamera();
    orientation = camera ? camera->orientation() : kQuatIdentity;
}
u16 cameraCellId()
{
    const CameraObject* camera = topCamera();
    const fw::World* game = fw::gameInstance();
    return camera && game ? game->getCellId(camera->currentCell()) : 0xFFFF;
}
f32 cameraDistanceScale()
{
    const CameraObject* camera = topCamera();
    return camera ? camera->distanceScale() : 1.0f;
}
void setCameraScreenSize(f32, f32)
{
    note("context.setCameraScreenSize");
}
void copyFrustumPlanes()
{
    note("context.copyFrustumPlanes");
}
void cellFog(u16, FogRecordStub* fog)
{
    *fog = FogRecordStub{};
}
bool environmentVolumeFog(const Vec3&, FogRecordStub*)
{
    return false;
}
bool hasOverlay()
{
    return false;
}
void drawOverlay()
{
    note("context.drawOverlay");
}
void refreshCameraTransform()
{
    note("context.refreshCameraTransform");
}
void destroy()
{
    note("context.destroy");
}
} // namespace gameContextStub

namespace levelStub {
void updateLoading(f32)
{
    note("level.updateLoading");
}
void requestLevel(const char*)
{
    note("level.requestLevel");
}
void warpPlayerToStart()
{
    note("level.warpPlayerToStart");
}
void endLevel()
{
    note("level.endLevel");
}
} // namespace levelStub

namespace rendererStub {
namespace {
Renderer* gameRenderer()
{
    fw::World* game = fw::gameInstance();
    return game ? game->renderer : nullptr;
}
} // namespace

void setFog(const FogRecordStub& fog)
{
    note("renderer.setFog");
    if (Renderer* renderer = gameRenderer())
        renderer->setFog(
            {fog.word, fog.start, fog.end, {fog.colour[0], fog.colour[1], fog.colour[2], fog.colour[3]}});
}
void setBackgroundColour(const f32* colour)
{
    note("renderer.setBackgroundColour");
    if (Renderer* renderer = gameRenderer())
        std::copy(colour, colour + 4, renderer->backgroundColour);
}
void setDistanceScale(f32 scale)
{
    note("renderer.setDistanceScale");
    if (Renderer* renderer = gameRenderer())
        renderer->distanceScale = scale;
}
void gather(const void* startCell)
{
    note("renderer.gather");
    Renderer* renderer = gameRenderer();
    if (!renderer)
        return;
    const u16* cellId = static_cast<const u16*>(startCell);
    renderer->gather(cellId && renderer->cellTable ? renderer->cellTable->getCellById(*cellId) : nullptr);
}
void renderScene()
{
    note("renderer.renderScene");
    if (Renderer* renderer = gameRenderer())
        renderer->renderScene();
}
void setIdentityWorld()
{
    note("renderer.setIdentityWorld");
    static constexpr Matrix44 kIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    gfx::setWorld(kIdentity);
}
void drawCellView(const void* cell, const Vec3& eye, bool glowOnly)
{
    note("renderer.drawCellView");
    Renderer* renderer = gameRenderer();
    if (renderer && cell)
        renderer->drawCellView(static_cast<zym::Cell*>(const_cast<void*>(cell)), eye, glowOnly);
}
} // namespace rendererStub

namespace navMeshStub {
void drawAround(const Vec3&, f32, f32)
{
    note("navigation.drawAround");
}
} // namespace navMeshStub

namespace sceneStub {
void registerCategoryNames()
{
    note("scene.registerCategoryNames");
}
void updateShadowDirection()
{
    note("render.updateShadowDirection");
    gfx::updateShadowDirection(0);
}
void createShadowStageBinding()
{
    note("render.createShadowStageBinding");
    gfx::fallbackShadows().material.getStageBinding();
}
void updateSceneTimers(f32)
{
    note("scene.updateSceneTimers");
}
void advanceMaterialClock(f32 dt)
{
    note("render.advanceMaterialClock");
    ::advanceMaterialClock(dt);
}
void drawDebugTexts()
{
    note("render.drawDebugTexts");
    drawDebugText3D();
    clearDebugText();
}
} // namespace sceneStub

bool listenerOwnedByApplication = true;
