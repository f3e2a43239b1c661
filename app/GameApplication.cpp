// The game application's construction, start-up, game scripts and shutdown.
#include "app/GameApplication.h"

#include "ai/AIBrain.h"
#include "ai/NavBehaviors.h"
#include "ai/navigation/LevelNavMesh.h"
#include "ai/navigation/NavMesh.h"
#include "ai/navigation/NavMeshPhysics.h"
#include "app/DebugRootPage.h"
#include "app/GameFlow.h"
#include "app/GameHostHooks.h"
#include "app/GameTasks.h"
#include "app/GameValues.h"
#include "app/ScreenFader.h"
#include "app/World.h"
#include "app/states/DialogState.h"
#include "app/states/InitialState.h"
#include "app/states/IntroState.h"
#include "app/states/LoadingState.h"
#include "app/states/MemCardStates.h"
#include "app/states/MenuState.h"
#include "app/states/State_GamePlay.h"
#include "app/states/State_Movie.h"
#include "app/states/State_NetMatch.h"
#include "app/states/State_NextLevel.h"
#include "audio/MusicThemeManager.h"
#include "body/BodyNode.h"
#include "camera/CameraBehaviors.h"
#include "combat/CombatCharacterShrink.h"
#include "combat/CombatGlobals.h"
#include "combat/StyleMeter.h"
#include "core/DebugOption.h"
#include "core/GameSchedulers.h"
#include "core/Log.h"
#include "core/Memory.h"
#include "core/ResourceFile.h"
#include "core/ResourceManager.h"
#include "core/Scheduler.h"
#include "gameobject/GameObjectGenerator.h"
#include "gameobject/LevelObjects.h"
#include "gameobject/ScriptNames.h"
#include "input/InputMapping.h"
#include "multiplayer/net/NetEvent.h"
#include "physics/NavPhysicsFrame.h"
#include "platform/os/FileSystem.h"
#include "render/text/Font.h"
#include "scene/AabbTree.h"
#include "scene/CameraStack.h"
#include "scene/EnvironmentVolume.h"
#include "scene/NodeGraph.h"
#include "scene/draw/MeshPart.h"
#include "scene/draw/Renderer.h"
#include "scene/nodes/NodeTypes.h"
#include "script/ScriptState.h"
#include "script/commands/GameScriptRegistrars.h"
#include "ui/text/TextBoxManager.h"
#include "world/WorldObjectTypes.h"

#include <new>
#include <strings.h>
#include <unistd.h>

extern const void* const castleCameraRegistrar;

namespace {

// Resource groups of the game: key, budget, file records, in creation order.
struct GroupRow {
    s32 key;
    u32 bytes;
    u32 files;
};
const GroupRow kGameGroups[] = {
    {0, 67108864, 10}, {1, 67108864, 10}, {2, 67108864, 10},
    {3, 50331648, 50}, {5, 5242880, 10},  {4, 50331648, 10},
};
constexpr s32 kResidentGroup = 0;
constexpr s32 kLuaGroup = 2;
constexpr s32 kSoundGroup = 3;
constexpr s32 kFxGroup = 4;
constexpr s32 kDefaultGroup = 3;

// The physics kit's warnings the game does not want to hear.
constexpr s32 kLiveGraphLimit = 2000;
constexpr u32 kNavMeshTriangles = 5000;
constexpr int kCameraStackRoom = 2;
// The extents the environment volumes' tree is made for: the world and its smallest volumes.
constexpr f32 kEnvironmentWorldExtent = 10000.0f;
constexpr f32 kEnvironmentVolumeExtent = 1000.0f;
// Only the full game's data set holds the end-of-game menus.
constexpr const char* kEndGameMenuFile = "menu_end_game.res";

template <typename State> zuvo::ZUvoGameState* createState()
{
    return new State;
}

struct StateRow {
    const char* name;
    zuvo::ZUvoGameState* (*create)();
};

// The fourteen states in registration order; the first is the bottom of the stack.
const StateRow kGameStates[] = {
    {"initial", createState<InitialState>},
    {"intro", createState<IntroState>},
    {"loading", createState<LoadingState>},
    {"menustate", createState<MenuState>},
    {"movie", createState<State_Movie>},
    {"next level", createState<State_NextLevel>},
    {"game play", createState<State_GamePlay>},
    {"memcard load auto", createState<State_MemCard_Load_Auto>},
    {"memcard save auto", createState<State_MemCard_Save_Auto>},
    {"memcard readstats", createState<State_MemCard_ReadStats>},
    {"memcard delete", createState<State_MemCard_Delete>},
    {"memcard setup", createState<State_MemCard_Setup>},
    {"netmatch", createState<State_NetMatch>},
    {"dialogstate", createState<DialogState>},
};

Scheduler* createGameScheduler()
{
    auto* scheduler = new (memAllocZeroed(sizeof(Scheduler))) Scheduler;
    scheduler->groupCallback = fw::schedulerGroupName;
    return scheduler;
}

void destroyGameScheduler(Scheduler* scheduler)
{
    scheduler->~Scheduler();
    memFree(scheduler);
}

RumbleTask* g_rumbleTask = nullptr;

void drawTextBoxes()
{
    if (fw::World* world = fw::gameInstance(); world && world->helpTextBox)
        world->helpTextBox->drawAll();
}

// The game instance's text boxes, on the game scheduler, published as the scene's help display
// and drawn as the instance's overlay.
void createTextBoxes()
{
    fw::World* world = fw::gameInstance();
    if (!world || world->helpTextBox)
        return;
    world->helpTextBox = new TextBoxManager(world->scheduler, kDefaultFontName);
    world->helpDisplay = world->helpTextBox;
    world->overlay = drawTextBoxes;
}

} // namespace

namespace {
GameApplication* g_gameApplication = nullptr;
}

GameApplication* gameApplication()
{
    return g_gameApplication;
}

InputMapping* playerInputMapping(s32 player)
{
    if (!g_app || player < 0 || player >= fw::kUpdaterSlots)
        return nullptr;
    auto* input = static_cast<GameInputSlot*>(g_app->getUpdater(u32(player)));
    return input ? input->mapping.get() : nullptr;
}

GameValues& gameValues()
{
    if (g_gameApplication)
        return *g_gameApplication;
    static GameValues standalone;
    return standalone;
}

GameApplication::GameApplication()
{
    g_gameApplication = this;
    popup.markClosed();
    levelVersion.clear();
    levelEndScript.clear();
    dataFolder.parse("");
    nearClip = 0.5f;
}

GameApplication::~GameApplication()
{
    if (levelState == fw::LEVEL_RUNNING)
        endLevel();
    delete g_gameFlow;
    g_gameFlow = nullptr;
    delete g_rumbleTask;
    g_rumbleTask = nullptr;
    netPrototypes::releaseAll();
    // The hooks answer the game instance's scheduler and camera stack, which go next.
    clearGameHostHooks();
    // The physics frames' view of the navigation mesh goes with the game.
    if (NavPhysicsFrame::navMesh() == &NavMeshPhysics::game())
        NavPhysicsFrame::setNavMesh(nullptr);
    if (fw::World* world = fw::gameInstance()) {
        fw::setGameInstance(nullptr);
        delete world->cameraStack;
        world->cameraStack = nullptr;
        delete world->collisionTree; // the objects still in it are let go
        delete world->environmentVolumes;
        world->collisionTree = nullptr;
        delete world->screenFader;
        world->screenFader = nullptr;
        setMeshPartRenderer(nullptr);
        delete world->renderer;
        world->renderer = nullptr;
        if (world->scheduler) {
            if (gameScheduler == world->scheduler)
                gameScheduler = nullptr;
            destroyGameScheduler(world->scheduler);
            world->scheduler = nullptr;
        }
        delete world;
    }
    // The combat data that start-up read once goes with the game: the character rows, the bone
    // chains and the tables of the tuning.
    resetCombatGlobals();
    if (g_gameApplication == this)
        g_gameApplication = nullptr;
}

s32 GameApplication::run(s32 argc, char** argv)
{
    char cwd[260] = {};
    if (!getcwd(cwd, sizeof(cwd)))
        cwd[0] = '\0';
    Path folder(cwd);
    for (int step = 0; step < 3; ++step)
        folder = folder.parentDirectory();
    const std::string data = folder.toString() + "/data";
    dataFolder.parse(data.c_str());
    demoMode = !os::fileExists(kEndGameMenuFile);
    parseGameOptions(argc, argv);
    return Application::run(argc, argv);
}

void GameApplication::parseGameOptions(s32 argc, char** argv)
{
    for (s32 i = 1; i < argc; ++i) {
        if (strcasecmp(argv[i], "--nomusic") == 0) {
            musicDisabled = true;
            MusicThemeManager::instance().setVolume(-100.0f, 0.3f); // a gain of 1e-5
        } else if (strcasecmp(argv[i], "-language") == 0) {
            useLocalLuaAssets = false;
        }
    }
}

void GameApplication::createHeaps()
{
    for (const GroupRow& row : kGameGroups)
        addResourceGroup(row.key, createResourceGroup(row.bytes, row.files));
    setPermanentGroup(getResourceGroup(kDefaultGroup));
}

DebugMenuWindow* GameApplication::createDebugMenuWindow()
{
    auto* window = new GameRootDebugWindow;
    window->populate();
    return window;
}

InputMapping* GameApplication::createInputMapping()
{
    return new GameInputMapping;
}

void GameApplication::startUp()
{
    // The physics layer discards its errors and warnings (PhysicsKit::init): none to switch off.
    if (DebugOption* option = findDebugOption("shell/cheat/pause on freecam"))
        option->setValue(1);

    NodeGraph::liveLimit = kLiveGraphLimit;
    variableStep = true;

    registerBehaviorNames();
    combat::registerCombatBehaviors();
    aiBrain::install();
    // The navigation behaviours 45 to 47 of the complex objects.
    navBehaviors::install();
    // The camera-man's behaviours, the platformer camera and its behaviours, and the castle-smash
    // camera (behaviour 63), which registers itself: naming its registrar keeps it in the link.
    cameraBehaviors::install();
    static const void* const linkedCameras[] = {castleCameraRegistrar};
    (void)linkedCameras;
    registerQueryNames();
    registerGameObjectTypeNames();

    loadLanguageResources(0);
    if (ResourceGroup* resident = getResourceGroup(kResidentGroup)) {
        resident->load("interface.res", true, false);
        resident->load("system.res", true, false);
    }
    if (ResourceGroup* sounds = getResourceGroup(kSoundGroup))
        sounds->load("sounds.res", true, false);
    if (ResourceGroup* lua = getResourceGroup(kLuaGroup)) {
        lua->load("lua.res", false, false);
        // The legal screen's picture shares the group; the intro releases it when it ends.
        lua->load(getLegalScreenPath().c_str(), false, false);
    }

    // The lower layers' hooks into the game, then the game library's script registrations: the
    // state's set-up calls those.
    installGameHostHooks();
    installGameScriptRegistrars();
    createScriptState();
    registerBodyNodeType();
    registerNodeTypes();
    // Level graphs hold generators; the camera-man's behaviours and the generator's spawn hook
    // come with the game objects themselves.
    registerGameObjectGeneratorNode();
    // The navigation mesh: room ahead of the first level, the check of the levels' blocks, and
    // the physics frames' view of it.
    NavMesh::instance().reserve(kNavMeshTriangles);
    installLevelNavMeshCheck();
    NavPhysicsFrame::setNavMesh(&NavMeshPhysics::game());
    levelNamedAtStart = hasLevelName();
    installLevelObjects();
    installTemplateHooks();
    worldObjectTypes::registerAll();
    // The net events' prototypes, numbered in one fixed order (every peer registers the same).
    netPrototypes::registerAll();
    if (ResourceGroup* fx = getResourceGroup(kFxGroup))
        fx->load("fx.res", true, false);

    splitScreen = false;
    viewCameras[0].camera.reset();
    viewCameras[1].camera.reset();
    for (s32 player = 0; player < fw::kUpdaterSlots; ++player) {
        auto* slot = new GameInputSlot;
        slot->mapping.reset(createInputMapping());
        slot->mapping->player = player;
        updaters[player] = slot;
    }

    auto* world = new fw::World;
    fw::setGameInstance(world);
    world->scheduler = createGameScheduler();
    gameScheduler = world->scheduler;
    world->renderer = new Renderer;
    setMeshPartRenderer(world->renderer);
    world->cameraStack = new CameraStack;
    world->cameraStack->reserve(kCameraStackRoom);
    // The box tree scene objects enter, for the queries of the characters and the shadows.
    world->collisionTree = new AabbTree;
    world->environmentVolumes = new EnvironmentVolumeTree(kEnvironmentWorldExtent, kEnvironmentVolumeExtent);
    world->screenFader = new ScreenFader(Scheduler::instance());

    g_gameFlow = new GameFlow;
    g_gameFlow->init();
    registerGameStates();

    g_rumbleTask = new RumbleTask;
    StyleMeter::instance().loadConfig();
}

void GameApplication::registerGameStates()
{
    for (const StateRow& row : kGameStates) {
        zuvo::ZUvoGameState* state = row.create();
        if (!g_gameFlow->registerState(row.name, state))
            delete state;
    }
}

void GameApplication::startGameScripts()
{
    startLua();
    if (ResourceGroup* lua = getResourceGroup(kLuaGroup); lua && lua->findRecord("lua.res"))
        lua->releaseFile("lua.res", 2);
    StyleMeter::instance().loadConfig();
    for (fw::Updater* updater : updaters)
        if (updater)
            static_cast<GameInputSlot*>(updater)->mapping->load("controllerMaps");
    createTextBoxes();
}

RumbleTask* gameRumbleTask()
{
    return g_rumbleTask;
}
