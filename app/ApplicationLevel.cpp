// The framework's level lifecycle: one level at a time, loaded into resource group 2, started once
// its files are in and the minimum load time has passed, ended through "onLevelEnd" and an unload
// that waits for the sound voices to fall silent. Also the framework's resource groups, localised
// paths and the "elemDefaults" script table.
#include "app/Application.h"

#include "ai/AICookie.h"
#include "ai/navigation/LevelNavMesh.h"
#include "ai/navigation/NavMesh.h"
#include "app/ApplicationLevelScript.h"
#include "app/ScreenFader.h"
#include "app/World.h"
#include "app/level/LevelObjectFlow.h"
#include "audio/SoundVoices.h"
#include "core/DebugMenu.h"
#include "core/GameSchedulers.h"
#include "core/Log.h"
#include "core/NameTable.h"
#include "core/ResourceFile.h"
#include "core/ResourceManager.h"
#include "core/Scheduler.h"
#include "gameobject/GameObjTempl.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/behavior/BehaviorFactory.h"
#include "physics/NavPhysicsFrame.h"
#include "physics/PhysicsContactListener.h"
#include "render/Frame.h"
#include "scene/CameraStack.h"
#include "scene/NodeGraph.h"
#include "scene/NodeGraphInstance.h"
#include "scene/draw/LevelRecord.h"
#include "scene/draw/Renderer.h"
#include "scene/nodes/GameObjectNode.h"
#include "script/ScriptState.h"

#include <cstdio>
#include <cstring>

namespace fw {

namespace {

// Passes spent waiting for silent voices during an unload; process-wide, as the game keeps one.
s32 g_unloadRetryCount = 0;
constexpr s32 kUnloadRetries = 10;
constexpr int kUnloadSchedulerTicks = 5;

constexpr u32 kFrameworkGroupBytes = 33554432; // 32 MiB
constexpr u32 kFrameworkGroupFiles = 10;
constexpr s32 kLanguageGroup = 1;
constexpr s32 kLevelGroup = 2;
constexpr s32 kDefaultGroup = 3;

// Where the player stands when the level has no start spot.
PlayerPlacement g_defaultStartRecord = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, 0};

const char* kStartSpotNode = "startspot";

ResourceGroup* groupOf(Application& app, s32 key)
{
    return app.getResourceGroup(key);
}

// Queued into the group of that key; null when the group does not exist.
ResourceFile* queueInto(Application& app, s32 key, const char* name, bool pinned, bool wait)
{
    ResourceGroup* group = groupOf(app, key);
    return group ? group->load(name, pinned, wait) : nullptr;
}

// The level record named like the level in the level's file; fatal when the file is loaded but
// holds none, since every later step of the start reads it.
LevelRecord* findLevelRecord(const ResourceFile* file, const char* levelName)
{
    if (!file || file->state() != RESOURCE_FILE_LOADED)
        fatalError("Application::startLevel - level file \"%s.res\" did not load", levelName);
    const ResourceDirectoryEntry* entry = ResourceDirectory::find(file->directory(), levelName);
    if (!entry || entry->tag != makeResourceTag("levl") || !entry->data.get())
        fatalError("Application::startLevel - \"%s.res\" holds no 'levl' record named \"%s\"", levelName,
                   levelName);
    return reinterpret_cast<LevelRecord*>(entry->data.get());
}

void cancelGameSchedulerTasks()
{
    if (gameScheduler)
        gameScheduler->clear();
}

// The level graph's lights go into the static cells whose records name them, and come out again
// before the graph that owns them goes. A graph whose build failed never runs and lights nothing:
// the cells keep no lights of it.
bool levelLightsLinkable(const World& world, const void* levelData)
{
    return world.levelGraph && world.levelGraph->isActive() && world.cellTable && levelData;
}

void linkLevelLights(World& world, const void* levelData)
{
    if (levelLightsLinkable(world, levelData))
        world.cellTable->linkLevelLights(static_cast<const LevelRecord*>(levelData)->definition(),
                                         world.levelGraph->lightTable, world.levelGraph->lightCount);
}

void unlinkLevelLights(World& world, const void* levelData)
{
    if (levelLightsLinkable(world, levelData))
        world.cellTable->unlinkLevelLights(static_cast<const LevelRecord*>(levelData)->definition(),
                                           world.levelGraph->lightTable, world.levelGraph->lightCount);
}

// Tears the level's graphs, objects and per-level context down; shared by unload and restart.
void clearLevelContents(World& world, const void* levelData)
{
    deleteAllInstances(world.dynamicInstances);
    world.purgeDeadObjects();
    unlinkLevelLights(world, levelData);
    delete world.levelGraph;
    world.levelGraph = nullptr;
    GameObjectManager::instance().destroyAll();
    // The objects' destructors hand their character bodies to the deferred delete.
    world.purgeDeadObjects();
    world.updateCaches();
    if (world.cameraStack)
        world.cameraStack->clear();
    world.playerWords[0].reset();
    world.playerWords[1].reset();
}

// The frame renderer's level data (its cell table is the world's cells); nothing without one.
void initRenderer(const void* levelData, s32 capacity)
{
    World* world = gameInstance();
    if (world && world->renderer && levelData)
        world->renderer->init(static_cast<const LevelRecord*>(levelData), capacity);
}

void releaseRendererLevel()
{
    World* world = gameInstance();
    if (!world || !world->renderer)
        return;
    world->renderer->releaseLevel();
    world->cellTable = nullptr;
}

// Empties the navigation mesh; every physics frame lets go of its triangle first, since the
// triangles point into the level record's block.
void forgetLevelNavMesh()
{
    NavPhysicsFrame::forgetTriangles();
    NavMesh::instance().clear();
}

// The mesh of the level record's block, emptied first; a record without a block leaves it empty.
// The record's size is the one its file's meta-data gives it.
void buildLevelNavMesh(const ResourceFile* file, const LevelRecord* record)
{
    forgetLevelNavMesh();
    const std::size_t recordSize = file && record ? file->resourceSize(record) : 0;
    const u8* block = nullptr;
    std::size_t blockSize = 0;
    if (recordSize != 0 && findLevelNavMeshBlock(record, recordSize, block, blockSize))
        NavMesh::instance().build(block, blockSize);
    // The level's objects were spawned before the build: they stand on the mesh from now on.
    NavPhysicsFrame::findTriangles();
}

void destroyCookieCrumbs(Application& app)
{
    if (app.cookieCrumbs)
        AICookieRegistry::destroy(app.cookieCrumbs);
    app.cookieCrumbs = nullptr;
}

// Each level start makes an empty registry of its own.
void createCookieCrumbs(Application& app)
{
    destroyCookieCrumbs(app);
    app.cookieCrumbs = AICookieRegistry::create();
}

// The level's "AICookie/" marker groups, once its script has placed them: one crumb record for
// each, its mask from the group's name, its bounds round the group's markers and its value the
// number of them.
void collectCookieCrumbs(Application& app)
{
    if (!app.cookieCrumbs)
        return;
    const MarkerManager& markers = MarkerManager::instance();
    for (const auto& [name, group] : markers.groups()) {
        if (!AICookie::isCookieName(name.c_str()))
            continue;
        AICookieRecord* record = AICookie::create(*app.cookieCrumbs, name.c_str(), u32(group->ids.size()));
        for (const s32 id : group->ids)
            if (const Marker* marker = markers.findById(id))
                record->addPoint(marker->getPosition());
    }
}

void closeDebugMenu()
{
    DebugModeController& debugMenu = DebugModeController::instance();
    // The menu and the free camera both close: their objects belong to the level going away.
    if (debugMenu.mode != DEBUG_MODE_OFF)
        debugMenu.requestClose();
}

} // namespace

void Application::createHeaps()
{
    for (s32 key = 0; key <= kDefaultGroup; ++key)
        addResourceGroup(key, createResourceGroup(kFrameworkGroupBytes, kFrameworkGroupFiles));
    setPermanentGroup(getResourceGroup(kDefaultGroup));
}

void Application::loadLanguageResources(s32 flags)
{
    FixedString<kAppNameCapacity> path = getLocalisedFolder();
    path.append(".res");
    queueInto(*this, kLanguageGroup, path.c_str(), flags != 0, false);
}

void Application::releaseLanguageResources()
{
    gfx::releaseAllRenderTargets();
    if (ResourceGroup* group = groupOf(*this, kLanguageGroup))
        group->releaseFiles(2);
}

void Application::loadLocalisedResources(const char* name, s32 groupKey, s32 flags)
{
    FixedString<kAppNameCapacity> path = getLocalisedFolder();
    path.append("/");
    path.append(name);
    queueInto(*this, groupKey, path.c_str(), flags != 0, false);
}

FixedString<kAppNameCapacity> Application::getLegalScreenPath()
{
    FixedString<kAppNameCapacity> path;
    path.format("%s/levels/legal.res", getLocalisedFolder().c_str());
    return path;
}

void Application::requestLevelLoad()
{
    switch (levelState) {
    case LEVEL_RUNNING:
        unloadLevel();
        levelChangePending = true;
        break;
    case LEVEL_NONE:
        beginLevelLoad();
        break;
    case LEVEL_UNLOADING:
        levelChangePending = true;
        break;
    default:
        break;
    }
}

void Application::unloadLevel()
{
    SoundVoices::stopAll(false);
    SoundVoices::setIgnoreNewSounds(true);
    if (levelState == LEVEL_UNLOADING)
        return;
    levelState = LEVEL_UNLOADING;
    if (uiManager)
        removeInterfaceCell();
    Scheduler& frameScheduler = *Scheduler::instance();
    for (int tick = 0; tick < kUnloadSchedulerTicks; ++tick)
        frameScheduler.run(frameScheduler.currentTick + 1, 1.0f);

    // The graph's teardown needs a graph; the level's render data, record, navigation mesh and
    // cookie crumbs go in any case, so a level built without a graph does not keep them past its
    // unload.
    if (World* world = gameInstance(); world && world->levelGraph)
        clearLevelContents(*world, levelData);
    forgetLevelNavMesh();
    destroyCookieCrumbs(*this);
    releaseRendererLevel();
    levelData = nullptr;
    gfx::releaseAllRenderTargets();
    destroyBehaviorInstances();
}

void Application::updateLoading(f32 dt)
{
    if (levelState == LEVEL_UNLOADING || levelState == LEVEL_LOADING)
        loadTime += dt;
    if (levelState == LEVEL_UNLOADING) {
        if (isAnySoundPlaying() && g_unloadRetryCount < kUnloadRetries) {
            std::fputs("Trying to stop all sounds (updateLoading)...\n", stdout);
            SoundVoices::stopAll(false);
            ++g_unloadRetryCount;
            return;
        }
        g_unloadRetryCount = 0;
        finishLevelUnload();
        if (levelChangePending)
            beginLevelLoad();
    } else if (levelState == LEVEL_LOADING) {
        if (!ResourceManager::isBusy() && loadTime >= minLoadTime)
            startLevel();
    }
}

void Application::finishLevelUnload()
{
    if (PhysicsWorld* physics = gamePhysicsWorld())
        physics->releaseHeldObjects(); // the level's systems drop the references the world held
    if (ResourceGroup* group = groupOf(*this, kLevelGroup))
        group->releaseFiles(2);
    if (World* world = gameInstance(); world && world->cameraStack)
        world->cameraStack->clear();
    levelState = LEVEL_NONE;
    SoundVoices::setIgnoreNewSounds(false);
    resetFrameStatistics();
}

void Application::beginLevelLoad()
{
    levelState = LEVEL_LOADING;
    loadTime = 0.0f;
    prepareBehaviorPools();
    closeDebugMenu();
    if (World* world = gameInstance())
        world->setLevelName(levelName.c_str());
    cancelGameSchedulerTasks();
    FixedString<kAppNameCapacity> file;
    file.format("%s.res", levelName.c_str());
    levelFile = queueInto(*this, kLevelGroup, file.c_str(), false, false);
    if (hasCutsceneName()) {
        FixedString<kAppNameCapacity> cutscene;
        cutscene.format("%s.res", cutsceneName.c_str());
        queueInto(*this, kLevelGroup, cutscene.c_str(), false, false);
    }
    loadLocalisedResources(file.c_str(), kLevelGroup, 1);
}

// Builds the level graph from the record's definition on the game scheduler, off its queue (the
// evaluation schedules it); null when the record has no graph. A graph that fails to build stays
// the level's, inactive: the level goes on without what it would have done.
static NodeGraph* buildLevelGraph(const void* levelData)
{
    // The level graph is the loaded 'node' resource the record names.
    const char* name = levelData ? static_cast<const LevelRecord*>(levelData)->levelGraphName() : nullptr;
    auto* definition =
        name ? static_cast<NodeGraphResource*>(ResourceManager::find(name, makeResourceTag("node")))
             : nullptr;
    World* world = gameInstance();
    if (!definition || !world)
        return nullptr;
    auto* graph = new NodeGraph(gameScheduler, SCHED_MAIN_NODEGRAPH);
    if (!graph->build(*world->allocators[0], definition, nullptr, CellIdList{}, nullptr))
        logPrintf("Application: level graph \"%s\" could not be built; the level runs without it\n",
                  static_cast<const LevelRecord*>(levelData)->levelGraphName());
    graph->unlink();
    return graph;
}

// The start spot's placement, or the default start record with a fade in from black.
static void chooseStartSpot(Application& app)
{
    World* world = gameInstance();
    const char* spotName = app.hasStartSpotName(0) ? app.getStartSpotName(0) : kStartSpotNode;
    // Placement objects with start targets are not built yet: a found node places nobody.
    const bool placed = false;
    (void)spotName;
    if (!placed && world && world->levelRequest)
        world->levelRequest->playerPlacement = &g_defaultStartRecord;
    if (!placed && world && world->screenFader) {
        static constexpr f32 kNoColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        world->screenFader->fadeIn(0.0f, kNoColour, true, false);
    }
}

// Runs the level's script resource and its "onLevelStart"; levelScriptStarted says whether it ran.
void listenToLevelBodies(const NodeGraph* levelGraph)
{
    PhysicsWorld* physics = gamePhysicsWorld();
    PhysicsSystemEntry* entry =
        levelGraph && physics ? physics->findSystem(PhysicsOwnerKey(levelGraph)) : nullptr;
    if (!entry || !entry->system)
        return;
    for (phys::RigidBody* body : entry->system->rigidBodies())
        if (phys::isDynamicMotionType(body->motionType()))
            PhysicsContactListener::instance().attach(*body);
}

static void runLevelScript(Application& app)
{
    FixedString<kAppNameCapacity> script;
    script.format("%s/levelscript", app.levelName.c_str());
    app.levelScriptStarted = runLevelScriptResource(script.c_str(), app.levelName.c_str());
}

void Application::startLevel()
{
    levelData = findLevelRecord(levelFile, levelName.c_str());
    initRenderer(levelData, rendererCapacity);
    createCookieCrumbs(*this);
    World* world = gameInstance();
    if (world) {
        deleteAllInstances(world->dynamicInstances); // a new level starts with none
        world->levelGraph = buildLevelGraph(levelData);
        linkLevelLights(*world, levelData);
        GameObjectGeneratorRegistry::instance().spawnAll();
    }
    if (hasCutsceneName() && g_luaState) {
        const char* part = std::strchr(cutsceneName.c_str(), '/');
        FixedString<kAppNameCapacity> script;
        script.format("%s%s_script", cutsceneName.c_str(), part ? part : "");
        runScriptResource(script.c_str(), g_luaState);
    }
    chooseStartSpot(*this);
    buildLevelNavMesh(levelFile, levelData);
    levelState = LEVEL_RUNNING;
    levelChangePending = false;
    setFogOverride(false);
    runLevelScript(*this);
    collectCookieCrumbs(*this);
    g_frameStatistics.minFramesPerSecond = 60.0f;
    g_frameStatistics.warmUpFrames = 600;
    if (uiManager)
        createInterfaceCell();
    listenToLevelBodies(world ? world->levelGraph : nullptr);
}

void Application::restartLevel()
{
    closeDebugMenu();
    GameObjectManager::instance().currentObject.reset();
    cancelGameSchedulerTasks();
    World* world = gameInstance();
    if (world)
        clearLevelContents(*world, levelData);
    forgetLevelNavMesh(); // the objects spawned below find their triangles once it is built again
    gfx::releaseAllRenderTargets();
    releaseRendererLevel();

    initRenderer(levelData, rendererCapacity);
    if (world) {
        world->levelGraph = buildLevelGraph(levelData);
        linkLevelLights(*world, levelData);
        GameObjectGeneratorRegistry::instance().spawnAll();
        if (world->levelGraph)
            world->levelGraph->scheduleNow();
    }
    chooseStartSpot(*this);
    if (world && world->levelGraph)
        world->levelGraph->evaluate();
    buildLevelNavMesh(levelFile, levelData);
    levelChangePending = false;
    setFogOverride(false);
    runLevelScript(*this);
    if (uiManager)
        createInterfaceCell();
}

void Application::endLevel()
{
    if (levelScriptStarted)
        endLevelScript(levelName.c_str());
    if (uiManager)
        uiManager->closeAll();
    unloadLevel();
}

void Application::evaluateLevelGraphs()
{
    World* world = gameInstance();
    if (!world || !world->levelGraph)
        return;
    world->levelGraph->evaluate();
    if (Scheduler* scheduler = world->levelGraph->scheduler)
        world->levelGraph->scheduleAt(scheduler->currentTick + 1);
}

void Application::warpPlayerToStart()
{
    World* world = gameInstance();
    if (!world || !world->levelRequest || !world->levelRequest->playerPlacement)
        return;
    const PlayerPlacement* record = world->levelRequest->playerPlacement;
    world->levelRequest->playerPlacement = nullptr;
    void* cell = record->cellId == kNoCell ? nullptr : world->getCellById(record->cellId);
    if (GameObjectManager::instance().player.target())
        warpPlayer(record->position, record->orientation, static_cast<zym::Cell*>(cell));
}

} // namespace fw

namespace fw {

namespace {

zym::World* levelCellTable()
{
    const World* game = gameInstance();
    return game && game->renderer ? game->renderer->cellTable : nullptr;
}

} // namespace

void Application::createInterfaceCell()
{
    removeInterfaceCell();
    if (zym::World* cells = levelCellTable())
        uiManager->uiCell = cells->getCellById(cells->createDynamicCell());
}

void Application::removeInterfaceCell()
{
    zym::World* cells = levelCellTable();
    if (cells && uiManager->uiCell) {
        const u16 id = cells->cellToId(static_cast<zym::Cell*>(uiManager->uiCell));
        if (id != zym::kNoCell)
            cells->removeDynamicCell(id);
    }
    uiManager->uiCell = nullptr;
}

} // namespace fw
