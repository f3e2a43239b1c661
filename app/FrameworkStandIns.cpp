#include "app/FrameworkStandIns.h"

#include "app/World.h"
#include "app/level/LevelLaunch.h"
#include "physics/PhysicsWorld.h"
#include "render/Frame.h"
#include "render/Renderer.h"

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

namespace soundStub {
void startSoundSystem()
{
    note("sound.startSoundSystem");
}
void startMusicStreams()
{
    note("sound.startMusicStreams");
}
void startMusicThemeTask()
{
    note("sound.startMusicThemeTask");
}
void initActiveVoices()
{
    note("sound.initActiveVoices");
}
bool isAnyVoicePlaying()
{
    return false;
}
void stopPlayingActiveVoices()
{
    note("sound.stopPlayingActiveVoices");
}
bool musicPlayerExists()
{
    return false;
}
void stopAllMusicStreams(f32)
{
    note("sound.stopAllMusicStreams");
}
void destroyMusicPlayer()
{
    note("sound.destroyMusicPlayer");
}
bool soundSystemExists()
{
    return false;
}
void releaseSoundSystem()
{
    note("sound.releaseSoundSystem");
}
void setMasterBusVolume(f32)
{
    note("sound.setMasterBusVolume");
}
void setListener(const Vec3&, const Quat&, const Vec3&)
{
    note("sound.setListener");
}
VoiceStub* startVoice(const void*, u32)
{
    note("sound.startVoice");
    return nullptr;
}
void letGo(VoiceStub*)
{
    note("sound.letGo");
}
} // namespace soundStub

RumbleSourcesStub& RumbleSourcesStub::instance()
{
    static RumbleSourcesStub sources;
    return sources;
}

void RumbleSourcesStub::add(RumbleSourceStub* source)
{
    const bool keep = source->intensityA >= 0.0f && source->intensityB >= 0.0f &&
                      source->intensityC >= 0.0f && source->intensityD >= 0.0f;
    if (!keep) {
        remove(source);
        return;
    }
    if (!contains(source))
        sources.push_back(source);
    source->registered = true;
}

void RumbleSourcesStub::remove(RumbleSourceStub* source)
{
    sources.erase(std::remove(sources.begin(), sources.end(), source), sources.end());
    source->registered = false;
}

bool RumbleSourcesStub::contains(const RumbleSourceStub* source) const
{
    return std::find(sources.begin(), sources.end(), source) != sources.end();
}

void RumbleSourcesStub::getMotorLevels(f32* a, f32* b) const
{
    *a = 0.0f;
    *b = 0.0f;
}

void RumbleSourcesStub::update(const Vec3&, f32)
{
    note("input.updateRumbleSources");
}

namespace inputStub {

namespace {
f32 rumbleLevels[kPlayerPads] = {};
} // namespace

void startInput()
{
    note("input.startInput");
}
void latchPadButtons()
{
    note("input.latchPadButtons");
}

void setPadRumbleLevel(int pad, f32 level)
{
    if (pad >= 0 && pad < kPlayerPads)
        rumbleLevels[pad] = level;
}

f32 padRumbleLevel(int pad)
{
    return pad >= 0 && pad < kPlayerPads ? rumbleLevels[pad] : 0.0f;
}

} // namespace inputStub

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
void ensurePrintTextQueue()
{
    note("ui.ensurePrintTextQueue");
}
void destroyPrintTextQueue()
{
    note("ui.destroyPrintTextQueue");
}
void computeScale()
{
    note("ui.computeScale");
}
bool menuActive(int)
{
    return false;
}
void feedPad(UIManagerStub*, int, f32)
{
    note("ui.feedPad");
}
void drawPrintTextQueue()
{
    note("ui.drawPrintTextQueue");
}
void drawWidgets(UIManagerStub*)
{
    note("ui.drawWidgets");
}
void begin2D()
{
    note("ui.begin2D");
}
void flushBatch()
{
    note("ui.flushBatch");
}
void drawQuad(const f32*, f32, f32, f32, f32)
{
    note("ui.drawQuad");
}
void* defaultFont()
{
    return nullptr;
}

} // namespace uiStub

namespace gameObjectsStub {
void updateAll(f32)
{
    note("objects.updateAll");
}
void notifyPause()
{
    note("objects.notifyPause");
}
void notifyResume()
{
    note("objects.notifyResume");
}
} // namespace gameObjectsStub

namespace scriptStub {
void collectGarbageStep()
{
    note("script.collectGarbageStep");
}
void runScriptText(const char*)
{
    note("script.runScriptText");
}
void registerCutsceneCallbacks()
{
    note("script.registerCutsceneCallbacks");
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
bool takeLevelRequest(char*, int)
{
    return false;
}
void tickPhysicsPreStep(f32)
{
    note("physics.preStep");
}
void tickPhysicsPostStep(f32)
{
    note("physics.postStep");
}
void updateCaches()
{
    note("context.updateCaches");
}
f32 faderVolume()
{
    return 1.0f;
}

void faderColour(f32 colour[4])
{
    for (int i = 0; i < 4; ++i)
        colour[i] = 0.0f;
}

bool hasCamera()
{
    return false;
}
f32 cameraFieldOfView()
{
    return 60.0f;
}
bool cameraHasCell()
{
    return false;
}
bool cameraHidesHud()
{
    return false;
}

void cameraPosition(Vec3& position)
{
    position = {0.0f, 0.0f, 0.0f};
}
void cameraOrientation(Quat& orientation)
{
    orientation = kQuatIdentity;
}
u16 cameraCellId()
{
    return 0xFFFF;
}
f32 cameraDistanceScale()
{
    return 1.0f;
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

namespace movieStub {
bool isPlaying()
{
    return false;
}
void update(void*)
{
    note("movie.update");
}
void freeMovie(void*)
{
    note("movie.freeMovie");
}
} // namespace movieStub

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
    Matrix44 identity;
    mat44Identity(identity);
    gfx::setWorld(identity);
}
} // namespace rendererStub

namespace sceneStub {
void registerCategoryNames()
{
    note("scene.registerCategoryNames");
}
void initSkinnedBodyTables()
{
    note("body.initSkinnedBodyTables");
}
void updateShadowDirection()
{
    note("render.updateShadowDirection");
}
void createShadowStageBinding()
{
    note("render.createShadowStageBinding");
}
void updateSceneTimers(f32)
{
    note("scene.updateSceneTimers");
}
void advanceMaterialClock(f32)
{
    note("render.advanceMaterialClock");
}
void drawDebugTexts()
{
    note("render.drawDebugTexts");
}
bool debugMenuOpen()
{
    return false;
}
void drawDebugMenu()
{
    note("debug.drawDebugMenu");
}
} // namespace sceneStub

bool listenerOwnedByApplication = true;
