#include "app/Application.h"

#include "app/GameFlow.h"
#include "app/GameTasks.h"
#include "core/GameSchedulers.h"
#include "core/Language.h"
#include "core/Memory.h"
#include "core/ResourceManager.h"
#include "core/Scheduler.h"
#include "render/DeviceStubs.h"
#include "render/DisplaySettings.h"
#include "render/Frame.h"
#include "render/GfxInit.h"

#include <cfenv>
#include <new>

fw::Application* g_app = nullptr;

namespace fw {

f32 g_farClipDefault = 10000.0f;
s32 g_particleRunUp = 60;
InputRecorderSettings g_inputRecorder;
ProfileSoundSettings g_profileSound;
void* Application::g_debugFont = nullptr;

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
    uiStub::registerWidgetFactories();
    uiStub::ensurePrintTextQueue();
}

Application::~Application()
{
    if (levelState == LEVEL_RUNNING)
        Application::endLevel();
    uiStub::destroyPrintTextQueue();
    delete g_gameFlow;
    g_gameFlow = nullptr;
    elementDefaults = nullptr;
    cameraObject = nullptr;
    if (gameContextStub::exists())
        gameContextStub::destroy();
    if (applicationScheduler == appScheduler)
        applicationScheduler = nullptr;
    destroyScheduler(appScheduler);
    appScheduler = nullptr;
    movie = nullptr;
    for (Updater*& updater : updaters) {
        delete updater;
        updater = nullptr;
    }
    destroyUIManager();
    if (rumble.registered)
        RumbleSourcesStub::instance().remove(&rumble);
}

void Application::configureDisplay()
{
    displaySettings->setAppFlag(kAppFlagGlowSource, true);
    displaySettings->setAppFlag(kAppFlagDownsampleChain, true);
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
    font = uiStub::defaultFont();
}

bool Application::isLoading()
{
    return ResourceManager::isBusy();
}

void Application::setDebugFontByName(const char* name)
{
    setDebugFont(ResourceManager::find(name, makeResourceTag("font")));
}

ResourceGroup* Application::getResourceGroup(s32 key)
{
    const auto found = resourceGroups.find(key);
    return found == resourceGroups.end() ? nullptr : found->second;
}

void Application::registerCutsceneCallbacks()
{
    scriptStub::registerCutsceneCallbacks();
}

void Application::destroyUIManager()
{
    if (uiManager)
        uiStub::destroyUIManager(uiManager);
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
        gameObjectsStub::notifyPause();
    ++simulationPauseCount;
}

// The counters stop at zero: a resume or unblock without its pause or block changes nothing, so a
// caller that releases "all" by looping until the count is zero ends.
void Application::resumeSimulation()
{
    if (simulationPauseCount <= 0)
        return;
    --simulationPauseCount;
    if (simulationPauseCount == 0)
        gameObjectsStub::notifyResume();
}

void Application::unblockInput()
{
    if (inputBlockCount > 0)
        --inputBlockCount;
    inputStub::latchPadButtons();
}

void Application::setPendingValue(u32 value)
{
    pendingValue = value;
    pendingValueCompanion = 0;
}

s32 Application::run(s32 argc, char** argv)
{
    language = initLanguage();
    scratchBlock = memAllocZeroed(kScratchAreaSize);
    ScratchArea::instance().init(scratchBlock, kScratchAreaSize);
    displaySettings = createDisplaySettings();
    parseCommandLine(argc, argv);
    // What the rest of the program relies on: single-precision arithmetic rounded to nearest, with
    // floating-point exceptions masked (the default of the environment).
    std::feclearexcept(FE_ALL_EXCEPT);
    std::fesetround(FE_TONEAREST);
    createHeaps();
    configureDisplay();
    startPlatform();

    while (!runFramePass()) {
    }

    shutDownPlatform();
    return 0;
}

// The platform in its fixed order: device and window, sound, input and the scene's tables, the
// shadow material, the voices, the physics kit, the font.
void Application::startPlatform()
{
    gfx::init(*displaySettings, 1.0f);
    uiStub::computeScale();
    setLanguage(language);
    if (!soundDisabled) {
        soundStub::startSoundSystem();
        soundStub::startMusicStreams();
        soundStub::startMusicThemeTask();
    }
    inputStub::startInput();
    sceneStub::registerCategoryNames();
    sceneStub::initSkinnedBodyTables();
    resetLinkNodePool();
    sceneStub::updateShadowDirection();
    sceneStub::createShadowStageBinding();
    soundStub::initActiveVoices();
    physicsKitStub::setAllocationHooks(physicsKitAllocate, physicsKitRelease);
    physicsKitStub::startBaseSystem();
    loadFont();
}

void Application::shutDownPlatform()
{
    if (isLevelRunning())
        endLevel();
    if (isAnySoundPlaying())
        soundStub::stopPlayingActiveVoices();
    if (soundStub::musicPlayerExists()) {
        soundStub::stopAllMusicStreams(1.0f);
        soundStub::destroyMusicPlayer();
    }
    if (soundStub::soundSystemExists())
        soundStub::releaseSoundSystem();
    for (const auto& [key, group] : resourceGroups)
        group->releaseFiles(2);
    gfx::shutdown();
    freeDisplaySettings(displaySettings);
    displaySettings = nullptr;
    physicsKitStub::shutDown();
    ScratchArea::instance() = ScratchArea{};
    memFree(scratchBlock);
    scratchBlock = nullptr;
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
