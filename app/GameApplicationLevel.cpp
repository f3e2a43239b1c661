// The game application's level changes and level hooks: back to the front end, to a named level,
// the level's localised file and characters, the level camera, the game side of the teardown, the
// level-object spawn hook with its population limit, the level graph's game-object spawn hook, the level
// list's menu index and the volumes.
#include "ai/stats/AIStats.h"
#include "app/GameApplication.h"
#include "app/GameFlow.h"
#include "app/World.h"
#include "app/level/LevelCounts.h"
#include "app/level/LevelFlow.h"
#include "app/level/LevelLaunch.h"
#include "app/level/LevelObjectFlow.h"
#include "app/save/MemcardManager.h"
#include "app/save/Profile.h"
#include "app/states/LoadingState.h"
#include "app/states/State_Movie.h"
#include "audio/DuckingTask.h"
#include "audio/MusicThemeManager.h"
#include "audio/SoundVoices.h"
#include "combat/CombatKind.h"
#include "combat/StyleMeter.h"
#include "core/GameSchedulers.h"
#include "core/ResourceFile.h"
#include "core/ResourceManager.h"
#include "core/Scheduler.h"
#include "gameobject/GameObjectFactory.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/LevelObjects.h"
#include "gameobject/LevelPlacement.h"
#include "gameobject/Props.h"
#include "gameobject/ScriptNames.h"
#include "gameobject/behavior/BehaviorFactory.h"
#include "multiplayer/smash/MultiSmashGame.h"
#include "render/Frame.h"
#include "scene/NodeGraph.h"
#include "scene/NodeGraphRegistry.h"
#include "scene/ThingLinkList.h"
#include "scene/nodes/GameObjectNode.h"
#include "script/LevelScriptManager.h"
#include "script/ScriptCall.h"
#include "script/ScriptObjectList.h"
#include "script/ScriptState.h"
#include "script/ZUvoBeh_Timer.h"
#include "ui/PrintText.h"
#include "ui/hud/PauseMenu.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr s32 kLevelGroup = 2;
constexpr s32 kCharacterGroup = 5;
constexpr f32 kMusicThemeFade = 0.25f;
constexpr f32 kGravity = -9.81f;
constexpr s32 kCombatType = 15;
// Property templates name further templates; a chain this long is a loop in the data.
constexpr int kTemplateSteps = 32;

bool startsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

const char* orEmpty(const char* text)
{
    return text ? text : "";
}

// One script call with text arguments for one table; false when the global is no function.
bool callForTable(const char* name, const char* first, const char* second, ScriptResult& result)
{
    const ScriptArgument args[] = {scriptTextArgument(first), scriptTextArgument(second)};
    return callOptionalGlobal(name, args, 2, &result);
}

// The number property along the set's chain; false when there is no set or no such number.
bool floatProperty(const ZUvoGameObjectGenProps* set, const char* name, f32& out)
{
    return set && set->getFloat(name, out, out);
}

f32 length(const Vec3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

} // namespace

f32 busVolumeFor(u32 setting, f32 scale)
{
    if (setting == 0)
        return -100.0f;
    f32 v = 1.0f - f32(setting) / 100.0f * scale;
    v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
    return -50.0f * v * v;
}

void GameApplication::requestMenu(bool saveFirst)
{
    LevelFlow::instance().teardown();
    MultiSmashGame::instance().reset();
    menuRequested = true;
    gfx::releaseAllRenderTargets();
    setNextStateName("menustate");
    setNextLevelPath("levels/menu");
    if (g_gameFlow)
        g_gameFlow->changeState("loading", 0.0f, false);
    if (saveFirst) {
        MemcardManager::instance().profileDirty = 1;
        if (g_gameFlow)
            g_gameFlow->pushState("memcard save auto", 0.0f, false);
    }
}

void GameApplication::leaveLevel()
{
    callOptionalGlobal("gotoMenu_None", nullptr, 0);
    PauseMenu::instance().reset();
    LevelFlow::instance().teardown();
    MultiSmashGame::instance().reset();
    if (isLevelRunning())
        endLevel();
}

void GameApplication::requestLevel(const char* levelPath)
{
    // The path may live in a field the steps below rewrite.
    const FixedString<fw::kAppNameCapacity> path(levelPath);
    leaveLevel();
    setLevelName(path.c_str());
    setNextLevelPath(path.c_str());
    setNextStateName("game play");
    resetLevelScriptVars(true);
    if (startsWith(getLevelName(), kMultiplayerPrefix))
        launchNextLevelMultiPlayer();
    else
        launchNextLevelSinglePlayer();
}

void GameApplication::requestCutScene(const char* moviePath)
{
    const FixedString<fw::kLevelChangePathCapacity> path(moviePath);
    leaveLevel();
    setMovieName(path.c_str());
    if (g_gameFlow)
        g_gameFlow->changeState("movie", 0.0f, false);
}

void GameApplication::beginLevelLoad()
{
    restartRequested = false;
    MusicThemeManager::instance().stop(kMusicThemeFade);
    callOptionalGlobal("reverbNone", nullptr, 0);
    AIGeneralSettings::instance().leapAttackEnabled = true;

    levelState = fw::LEVEL_LOADING;
    loadTime = 0.0f;
    // This load replaces the framework's, which fills the behaviour pools at this point.
    prepareBehaviorPools();
    if (fw::World* world = fw::gameInstance())
        world->setLevelName(getLevelName());
    if (gameScheduler)
        gameScheduler->clear();

    FixedString<fw::kAppNameCapacity> file;
    file.format("%s.res", getLevelName());
    ResourceGroup* group = getResourceGroup(kLevelGroup);
    levelFile = group ? group->load(file.c_str(), false, false) : nullptr;
    loadLocalisedResources(file.c_str(), kLevelGroup, 0);
    loadLevelCharacters();
}

void GameApplication::loadLocalisedResources(const char* path, s32 groupKey, s32 flags)
{
    FixedString<fw::kAppNameCapacity> localised;
    localised.format("loc/%s", getLanguageCode(getLanguage()));
    if (startsWith(path, kMultiplayerPrefix) || startsWith(path, kCastleAttackPrefix)) {
        localised.append("/levels/multiplayer.res");
    } else {
        localised.append("/");
        localised.append(path);
    }
    if (ResourceGroup* group = getResourceGroup(groupKey))
        group->load(localised.c_str(), false, flags != 0);
}

void GameApplication::loadLevelCharacters()
{
    const char* version = *nextLevelVersion() ? nextLevelVersion() : "default";
    ScriptResult result;
    if (!callForTable("levelList_getplayerChars_FromLevelFile", nextLevelPath(), version, result))
        return;
    ResourceGroup* group = getResourceGroup(kCharacterGroup);
    for (const char* key : {"char_0", "char_1"}) {
        const char* name = result.table.getString(key, nullptr);
        // A character the profile dresses in no costume wears its own body.
        const char* costume = name ? currentProfile().costumeBodyName(name) : nullptr;
        const char* body = costume ? costume : name;
        if (!body || !*body || !group)
            continue;
        FixedString<fw::kAppNameCapacity> file;
        file.format("characters/%s.res", body);
        group->load(file.c_str(), false, false);
    }
}

void GameApplication::startLevel()
{
    Application::startLevel();
    logLevelObjects();
    const fw::World* world = fw::gameInstance();
    hasNavMeshNode = world && world->levelGraph && world->levelGraph->findNodeByName("navmesh");
    // A trigger's contained bodies are its phantom's overlaps, which the physics world drops as a
    // body leaves it: no removal hook of the game's own is needed.
    applyVolumes(false);
    currentProfile().fixedNormalDifficulty = std::strcmp(getLevelName(), "levels/brolk_babies") == 0;
    logLevelCounts(getLevelName());
}

void GameApplication::resetTotalTime()
{
    stopPendulumGravity(false);
    if (PhysicsWorld* physics = fw::gamePhysicsWorld())
        physics->setGravity(Vec3{0.0f, 0.0f, kGravity});
    totalTime = 0.0f;
    cameraObject.set(
        createLevelCamera(LevelFlow::instance().smashMode ? "Cameraman" : "ZUvoCam_3Platformer"));
    evaluateLevelGraphs();
    StyleMeter::instance().reset();
}

void GameApplication::resetFrameStatistics()
{
    hasNavMeshNode = false;
    MusicThemeManager::instance().stop(kMusicThemeFade);
    if (ResourceGroup* characters = getResourceGroup(kCharacterGroup))
        characters->releaseFiles(2);
    gfx::releaseAllRenderTargets();
    gfx::destroyVertexBufferCache(); // the level's geometry buffers; the next draw makes new caches
    gfx::destroyIndexBufferCache();
    clearCellSpawnIndicators();
    clearLevelScriptLists();
    if (uiManager)
        uiManager->closeAll();
    if (g_luaState)
        collectScriptGarbage(); // steps until the memory in use stops changing: one whole cycle
    // The menu screens are the manager's widgets: closeAll above has deleted them.
    ThingLinkList::clear();
    NodeGraphRegistry::clear();
    scriptObjectList::destroyAll();
    stopRumble();
    if (PhysicsWorld* physics = fw::gamePhysicsWorld())
        physics->releaseWorld(); // the next level's defining system makes the kit world again
    Application::resetFrameStatistics();
}

void GameApplication::unloadLevel()
{
    clearLevelScriptLists();
    // The level's timers, clocks and timed texts go with it: one still counting would call its
    // script in the next level (a text would also show over the menu), and nothing else owns them.
    destroyAllTimers();
    destroyAllTimeclocks();
    destroyAllTimedTexts();
    runScriptText("onLevelStart = nil");
    runScriptText("onLevelEnd = nil");
    if (!levelEndScript.empty()) {
        runScriptText(levelEndScript.c_str());
        levelEndScript.clear();
    }
    // The next level loads its own themes, often of the same ids: these must be gone by then,
    // after their fade-out has run its course.
    MusicThemeManager& music = MusicThemeManager::instance();
    music.waitForFade();
    music.unloadAll();
    Application::unloadLevel();
    // The level's objects are gone, and with them every character of a species; the level editor
    // keeps its species between levels.
    if (!isCindralMode())
        Species::deleteAll();
}

fw::GameObjectBase* GameApplication::spawnLevelObject(const LevelObjectDescription& description)
{
    std::string typeName = orEmpty(description.typeName);
    const s32 typeId = typeIdAlongParents(typeName, kTemplateSteps);
    if (typeId < 0)
        return nullptr;

    if (typeId == kCombatType) {
        f32 limit = 0.0f;
        const bool found =
            floatProperty(description.properties, "maxObjectCount", limit) ||
            floatProperty(ZUvoGameObjectGenProps::findGoProps(typeName.c_str()), "maxObjectCount", limit);
        if (found && limit != 0.0f) {
            const s32 count = liveCombatCharacterCount();
            if (count >= s32(limit) + 1) {
                std::printf("Spawn rejected (max limit reached: %d)...\n", count);
                return nullptr;
            }
        }
    }

    Quat orientation = description.orientation;
    const f32 norm = std::sqrt(orientation.x * orientation.x + orientation.y * orientation.y +
                               orientation.z * orientation.z + orientation.w * orientation.w);
    if (norm > 0.0f)
        orientation = {orientation.x / norm, orientation.y / norm, orientation.z / norm,
                       orientation.w / norm};
    if (orientation.w < 0.0f)
        orientation = {-orientation.x, -orientation.y, -orientation.z, -orientation.w};

    zym::Cell* cell = nullptr;
    const char* cellName = nullptr;
    const fw::World* world = fw::gameInstance();
    if (description.properties && description.properties->getString("cell", cellName, nullptr) && world &&
        world->cellTable)
        cell = world->cellTable->findCellByName(cellName);
    if (!cell && world)
        cell = world->cellSpawnVolumes.findCell(description.position);

    fw::GameObjectInitData data;
    data.typeId = typeId;
    data.secondId = description.objectId;
    data.position = description.position;
    data.orientation = orientation;
    data.scale = {length(description.axes[0]), length(description.axes[1]), length(description.axes[2])};
    data.cell = cell;
    data.objectTemplate = description.objectTemplate;
    data.setName(typeName.c_str());
    return GameObjectFactory::createWithAttributes(&data, &GameObjectManager::instance(), nullptr);
}

void GameApplication::despawnLevelObject(fw::GameObjectBase* object)
{
    if (object)
        GameObjectManager::instance().deleteObject(object);
}

namespace {

// The template manager's hooks: a template's object is a level object of the template's type,
// at its place and with its properties.
fw::GameObjectBase* spawnTemplateObject(GameObjTempl& templ)
{
    GameApplication* app = gameApplication();
    if (!app)
        return nullptr;
    LevelObjectDescription description = {};
    description.typeName = templ.typeName.c_str();
    description.properties = &templ.props;
    description.position = templ.getPosition();
    for (int axis = 0; axis < 3; ++axis)
        description.axes[axis] = templ.placement.row(axis);
    description.orientation = templ.getOrientation();
    description.objectId = -1;
    description.objectTemplate = &templ;
    return app->spawnLevelObject(description);
}

void despawnTemplateObject(GameObjTempl& templ)
{
    if (GameApplication* app = gameApplication())
        app->despawnLevelObject(templ.getSpawned_GameObject());
}

// A level graph's "gameObject" node makes its object at the node's world position, with the
// rotation of the node's parent group, in the node's first cell (else the cell the spawn volumes
// give for the position), its property block as the object's settings.
bool spawnGameObjectNode(const char* typeName, GameObjectNode& node)
{
    const s32 typeId = GameObjectTypeNames::idFromName(typeName, true);
    if (typeId < 0)
        return false;
    Matrix44 matrix;
    node.getWorldMatrix(matrix);
    ObjectDefinitionNode placement;
    placement.attributeBlock = node.propertyBlock;
    placement.attributeBlockSize = node.propertyBlockSize;
    placement.name = node.getName();
    placement.worldMatrix = &matrix;
    fw::GameObjectInitData data;
    data.typeId = typeId;
    data.position = matrix.row(3);
    quatFromScaledMatrix(data.orientation, matrix);
    // The same turn with w of 0 or more, as every placed object's rotation is kept.
    if (data.orientation.w < 0.0f)
        data.orientation = {-data.orientation.x, -data.orientation.y, -data.orientation.z,
                            -data.orientation.w};
    data.scale = {length(matrix.row(0)), length(matrix.row(1)), length(matrix.row(2))};
    const fw::World* world = fw::gameInstance();
    if (world && world->cellTable && node.cellId() != kNoCellId)
        data.cell = world->cellTable->getCellById(node.cellId());
    if (!data.cell && world)
        data.cell = world->cellSpawnVolumes.findCell(data.position);
    data.definition = &placement;
    data.placingNode = &node;
    data.setName(typeName);
    return GameObjectFactory::createWithAttributes(&data, &GameObjectManager::instance(), nullptr) != nullptr;
}

} // namespace

void installTemplateHooks()
{
    g_gameObjTemplMgr.setSpawnHook(spawnTemplateObject);
    g_gameObjTemplMgr.setDespawnHook(despawnTemplateObject);
    GameObjectGeneratorRegistry::instance().setSpawnHook(spawnGameObjectNode);
}

s32 GameApplication::levelList_getDataFromLevelFile()
{
    ScriptResult result;
    if (!callForTable("levelList_getData_FromLevelFile", getLevelName(), levelVersion.c_str(), result))
        return -1;
    const s32 chapter = s32(result.table.getFloat("chapterIndex", 0.0f));
    const s32 level = s32(result.table.getFloat("levelIndex", 0.0f));
    const ScriptArgument indices[] = {scriptNumberArgument(chapter), scriptNumberArgument(level)};
    ScriptResult index;
    if (!callOptionalGlobal("levelList_getMenuIndex_FromIndices", indices, 2, &index))
        return -1;
    return s32(index.number);
}

void GameApplication::applyVolumes(bool noCommentary)
{
    const bool commentary = !noCommentary && std::strcmp(currentCommentaryTrack("test"), "test") != 0;
    const Profile& profile = currentProfile();
    AudioBusLink& options = SoundVoices::globalLink();
    if (musicDisabled)
        MusicThemeManager::instance().setVolume(-100.0f, 0.3f);
    else
        options.child(BUS_MUSIC).setVolume(busVolumeFor(commentary ? 100 : profile.volumeMusic, 1.0f));
    const f32 effects = busVolumeFor(profile.volumeFX, commentary ? 0.3f : 1.0f);
    for (AudioBusIndex bus : kEffectsVolumeBuses)
        options.child(bus).setVolume(effects);
    const f32 duck = commentary || effects == -100.0f ? 0.0f : -11.0f;
    setGlobalDucking(duck, -40.0f, 30.0f);
}

void GameApplication::onMusicThemeStart(const void* theme)
{
    if (theme && currentProfile().beenLoaded() && std::strcmp(currentCommentaryTrack("test"), "test") != 0)
        applyVolumes(true);
}
