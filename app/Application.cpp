#include "app/Application.h"

#include "ai/AICookie.h"
#include "app/DebugMenuHost.h"
#include "app/DebugRootPage.h"
#include "app/GameFlow.h"
#include "app/GameTasks.h"
#include "app/Screen2D.h"
#include "audio/AudioStartup.h"
#include "audio/SoundVoices.h"
#include "body/BodyInstance.h"
#include "core/DebugMenu.h"
#include "core/GameSchedulers.h"
#include "core/Language.h"
#include "core/Log.h"
#include "core/Memory.h"
#include "core/ReleaseHandle.h"
#include "core/ResourceFile.h"
#include "core/ResourceManager.h"
#include "core/ResourcePool.h"
#include "core/Scheduler.h"
#include "core/StepClock.h"
#include "gameobject/GameObjectManager.h"
#include "input/InputManager.h"
#include "input/InputMapping.h"
#include "physics/OverlapVolume.h"
#include "physics/PhysicsWorld.h"
#include "platform/os/Os.h"
#include "render/Device.h"
#include "render/DisplaySettings.h"
#include "render/Frame.h"
#include "render/GfxInit.h"
#include "render/Movie.h"
#include "render/RenderOptions.h"
#include "render/text/Font.h"
#include "render/text/UIUnits.h"
#include "scene/ThingCategory.h"
#include "scene/draw/FallbackShadows.h"
#include "script/commands/GameObjectScriptApi.h"
#include "ui/PrintText.h"
#include "ui/hud/PauseMenu.h"
#include "ui/widgets/TextWidget.h"
#include "ui/widgets/WidgetFactory.h"

#include <algorithm>
#include <cfenv>
#include <new>

fw::Application* g_app = nullptr;

namespace fw {

f32 g_farClipDefault = 10000.0f;
ProfileSoundSettings g_profileSound;
const Font* Application::g_debugFont = nullptr;

namespace {

struct LanguageText {
    s32 id;
    const char* text;
};

// Each table ends with the id 8; an id not in a table answers its first row.
const LanguageText kLanguageNames[] = {
    {0, "U.S. English"}, {1, "French"}, {2, "Italian"}, {3, "German"},
    {4, "Spanish"},      {5, "Dutch"},  {6, "Swedish"}, {8, nullptr},
};
const LanguageText kLanguageCodes[] = {
    {0, "eng"}, {3, "ger"}, {5, "dut"}, {6, "swe"}, {1, "fre"}, {2, "ita"}, {4, "spa"}, {8, nullptr},
};

const char* lookUpLanguage(const LanguageText* table, s32 id)
{
    for (const LanguageText* row = table; row->id != 8; ++row)
        if (row->id == id)
            return row->text;
    return table[0].text;
}

// The second row of the display-standard table with every switch of the application off.
constexpr u32 kDisplayStandardKey = 2;

Scheduler* createScheduler()
{
    return new (memAllocZeroed(sizeof(Scheduler))) Scheduler;
}

void destroyScheduler(Scheduler* scheduler)
{
    scheduler->~Scheduler();
    memFree(scheduler);
}

} // namespace

DisplaySettings* createDisplaySettings()
{
    auto* settings = new (memAllocZeroed(sizeof(DisplaySettings))) DisplaySettings;
    settings->init(kDisplayStandardKey);
    for (u8& flag : settings->appFlags)
        flag = 0;
    return settings;
}

void freeDisplaySettings(DisplaySettings* settings)
{
    memFree(settings);
}

Application::Application()
{
    createUIManager();
    farClip = g_farClipDefault;
    appScheduler = createScheduler();
    appScheduler->groupCallback = schedulerGroupName;
    applicationScheduler = appScheduler;
    registerWidgetTypes();
    textWidgetSystemFont = &font;
    widgetDisplayIsAnamorphic = [] { return gfx::g_displaySettings.anamorphic != 0; };
    getPrintTextQueue();
    installDebugMenuHost();
    gfx::setDisplayHost(this);
}

Application::~Application()
{
    // The menu's pages may point into the game going away: close it while the game is whole.
    DebugModeController::instance().reset();
    if (levelState == LEVEL_RUNNING)
        Application::endLevel();
    // No frame comes to finish an unload under way: the sounds it holds back are let through
    // again, for whatever plays after the application.
    if (levelState == LEVEL_UNLOADING)
        SoundVoices::setIgnoreNewSounds(false);
    if (cookieCrumbs) // a level destroyed while it unloads
        AICookieRegistry::destroy(cookieCrumbs);
    cookieCrumbs = nullptr;
    destroyPrintTextQueue();
    delete g_gameFlow;
    g_gameFlow = nullptr;
    elementDefaults = nullptr;
    cameraObject.reset();
    // The game instance is the game application's: its destructor has taken it down by now.
    if (applicationScheduler == appScheduler)
        applicationScheduler = nullptr;
    destroyScheduler(appScheduler);
    appScheduler = nullptr;
    memFree(movie);
    movie = nullptr;
    for (Updater*& updater : updaters) {
        delete updater;
        updater = nullptr;
    }
    destroyUIManager();
    if (textWidgetSystemFont == &font)
        textWidgetSystemFont = nullptr;
    rumble.unregister();
    if (gfx::displayHost() == this)
        gfx::setDisplayHost(nullptr);
}

void Application::configureDisplay()
{
    displaySettings->setAppFlag(kAppFlagGlowSource, true);
    displaySettings->setAppFlag(kAppFlagDownsampleChain, true);
}

bool Application::pauseMenuOpen()
{
    return PauseMenu::instance().open;
}

const char* Application::getLanguageName(s32 id)
{
    return lookUpLanguage(kLanguageNames, id);
}
const char* Application::getLanguageCode(s32 id)
{
    return lookUpLanguage(kLanguageCodes, id);
}

FixedString<kAppNameCapacity> Application::getLocalisedFolder()
{
    FixedString<kAppNameCapacity> folder;
    folder.format("loc/%s", getLanguageCode(language));
    return folder;
}

s32 Application::initLanguage()
{
    // The window layer keeps both for the whole run: its class name and error captions, and the
    // window's title. A second run in one process replaces the copies of the first.
    static char* titleCopies[2] = {};
    memFree(titleCopies[0]);
    memFree(titleCopies[1]);
    titleCopies[0] = getWindowTitle();
    titleCopies[1] = getWindowTitle();
    applicationTitle = titleCopies[0];
    windowTitle = titleCopies[1];
    return ::getLanguage();
}

void Application::loadFont()
{
    font = Font::getDefault();
}

bool Application::isLoading()
{
    return ResourceManager::isBusy();
}

void Application::setDebugFontByName(const char* name)
{
    setDebugFont(static_cast<const Font*>(ResourceManager::find(name, makeResourceTag("font"))));
}

ResourceGroup* Application::getResourceGroup(s32 key)
{
    const auto found = resourceGroups.find(key);
    return found == resourceGroups.end() ? nullptr : found->second;
}

bool Application::isAnySoundPlaying()
{
    return SoundVoices::isAnySoundPlaying();
}

bool Application::isGroupSoundPlaying(s32 key)
{
    const ResourceGroup* group = getResourceGroup(key);
    if (!group)
        return false;
    for (const FileRecord& record : group->files) {
        const ReleaseHandle* area = record.file ? record.file->releaseHandle() : nullptr;
        if (area && SoundVoices::isDataInUse(area->address, area->size))
            return true;
    }
    return false;
}

namespace {

bool holds(const std::vector<s32>& ids, s32 id)
{
    return std::binary_search(ids.begin(), ids.end(), id);
}

} // namespace

void Application::freeze()
{
    if (freezeCount++ != 0)
        return;
    // Under a simulation pause every object is suspended already; the freeze holds them all, so
    // that the pause's end does not set the game going under the menu.
    const bool pauseHoldsAll = isSimulationPaused();
    GameObjectManager& manager = GameObjectManager::instance();
    const GameObjectManager::ObjectList objects = manager.objects();
    frozenObjects.clear();
    for (fw::GameObjectBase* object : objects) {
        if (!object->suspended || pauseHoldsAll)
            frozenObjects.push_back(object->objectId);
        manager.setSuspended(object, true);
    }
    std::sort(frozenObjects.begin(), frozenObjects.end());
}

void Application::unfreeze()
{
    if (freezeCount <= 0)
        return;
    if (--freezeCount != 0)
        return;
    const std::vector<s32> held = std::move(frozenObjects);
    frozenObjects.clear();
    if (isSimulationPaused())
        return; // the pause's end resumes everything
    GameObjectManager& manager = GameObjectManager::instance();
    for (const s32 id : held)
        manager.setSuspended(manager.findObject(id), false); // gone meanwhile: nothing
}

void Application::thawGroup(s32 group)
{
    GameObjectManager& manager = GameObjectManager::instance();
    GameObjectManager::ObjectList objects;
    if (!manager.copyGroup(group, objects))
        return;
    for (fw::GameObjectBase* object : objects) {
        const auto at = std::lower_bound(frozenObjects.begin(), frozenObjects.end(), object->objectId);
        if (at != frozenObjects.end() && *at == object->objectId)
            frozenObjects.erase(at);
        manager.setSuspended(object, false);
    }
}

DebugMenuWindow* Application::createDebugMenuWindow()
{
    auto* window = new RootDebugWindow;
    window->populate();
    return window;
}

InputMapping* Application::createInputMapping()
{
    return new InputMapping;
}

void Application::playMovie(const char* name, const char* captionName, const f32*, bool stretch,
                            const u32* audioTrack)
{
    memFree(movie);
    movie = new (memAllocZeroed(sizeof(MovieSettings))) MovieSettings;
    const ResourceGroup* group = permanentGroup();
    movie->allocator = group ? group->pool : nullptr;
    movie->audioTrack = *audioTrack;
    Movie::open(*movie, name, captionName);
    const f32 screenWidth = gfx::getScreenSize()[0];
    const f32 screenHeight = gfx::getScreenSize()[1];
    if (stretch) {
        movie->scaleX = screenWidth / Movie::width();
        movie->scaleY = screenHeight / Movie::height();
    } else {
        movie->x = (screenWidth - Movie::width()) * 0.5f;
        movie->y = (screenHeight - Movie::height()) * 0.5f;
    }
    moviePlaying = true;
}

void Application::closeMovie()
{
    if (movie)
        Movie::close();
}

bool Application::isMoviePlaying()
{
    return movie && Movie::isPlaying();
}

namespace {

// The scripts' cut-scene calls, answered by the running application.
int scriptBeginCutscene(lua_State*)
{
    if (g_app)
        g_app->beginCutscene();
    return 0;
}

int scriptEndCutscene(lua_State*)
{
    if (g_app)
        g_app->endCutscene();
    return 0;
}

} // namespace

void Application::registerCutsceneCallbacks()
{
    registerCutsceneFunctions(scriptBeginCutscene, scriptEndCutscene);
}

void Application::destroyUIManager()
{
    delete uiManager;
    uiManager = nullptr;
}

void Application::setFogOverrideRange(f32 nearValue, f32 farValue)
{
    fogOverrideNear = nearValue;
    fogOverrideFar = farValue;
    setFarClip(farValue * 1.2f);
}

void Application::pauseSimulation()
{
    if (simulationPauseCount == 0)
        GameObjectManager::instance().suspendAll();
    ++simulationPauseCount;
}

// The counters stop at zero: a resume or unblock without its pause or block changes nothing, so a
// caller that releases "all" by looping until the count is zero ends.
void Application::resumeSimulation()
{
    if (simulationPauseCount <= 0)
        return;
    --simulationPauseCount;
    if (simulationPauseCount != 0)
        return;
    GameObjectManager& manager = GameObjectManager::instance();
    if (freezeCount == 0) {
        manager.resumeAll();
        return;
    }
    const GameObjectManager::ObjectList objects = manager.objects();
    for (fw::GameObjectBase* object : objects)
        if (!holds(frozenObjects, object->objectId))
            manager.setSuspended(object, false);
}

void Application::unblockInput()
{
    if (inputBlockCount > 0)
        --inputBlockCount;
    for (int player = 0; player < kPlayerSlots; ++player)
        latchHeldButtons(InputManager::instance()->pad(player));
}

void Application::setPendingValue(u32 value)
{
    pendingValue = value;
    pendingValueCompanion = 0;
}

s32 Application::run(s32 argc, char** argv)
{
    language = initLanguage();
    initScratchArea();
    displaySettings = createDisplaySettings();
    parseCommandLine(argc, argv);
    // A headless run counts its waits in fixed steps, so it meets the same frames on every run.
    stepClock().setFixedSteps(os::headless());
    // What the rest of the program relies on: single-precision arithmetic rounded to nearest, with
    // floating-point exceptions masked (the default of the environment).
    std::feclearexcept(FE_ALL_EXCEPT);
    std::fesetround(FE_TONEAREST);
    createHeaps();
    configureDisplay();
    startPlatform();

    while (!runFramePass()) {
    }
    if (const int signal = os::quitSignal())
        logPrintf("Quit requested by signal %d; shutting down\n", signal);

    shutDownPlatform();
    return 0;
}

// The platform in its fixed order: device and window, sound, input and the scene's tables, the
// shadow material, the voices, the physics kit, the font.
void Application::startPlatform()
{
    gfx::init(*displaySettings, 1.0f);
    computeUIUnits(gfx::getScreenSize()[0], gfx::getScreenSize()[1]);
    setLanguage(language);
    // The voice pool is made here too, so every caller of the voices works when the game is silent.
    startSoundAndMusic(soundDisabled, isDemoDataSet(), language);
    InputManager::instance()->init();
    ThingCategory::registerNames();
    BodyInstance::initSharedItem();
    resetLinkNodePool();
    gfx::updateShadowDirection(0);
    gfx::fallbackShadows().material.getStageBinding();
    PhysicsKit::setAllocationHooks(physicsKitAllocate, physicsKitRelease);
    PhysicsKit::init();
    screen2D::installTimingDisplay();
    loadFont();
}

void Application::shutDownPlatform()
{
    if (isLevelRunning())
        endLevel();
    if (isAnySoundPlaying())
        SoundVoices::stopAll(false);
    stopSoundAndMusic();
    for (const auto& [key, group] : resourceGroups)
        group->releaseFiles(2);
    gfx::shutdown();
    freeDisplaySettings(displaySettings);
    displaySettings = nullptr;
    PhysicsKit::shutdown();
    releaseAllBodyLists();
    releaseScratchArea();
}

void* physicsKitAllocate(u32 size, u32 alignment)
{
    return memAllocAligned(alignment < 4 ? 4 : alignment, size);
}

void physicsKitRelease(void* block)
{
    if (block)
        memFreeAligned(block);
}

} // namespace fw
