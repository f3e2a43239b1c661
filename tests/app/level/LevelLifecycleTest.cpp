/*
 * Takes small levels through their whole life on a real application object: a test writes a
 * resource file, names the level, requests the load and steps until it runs, then ends it and
 * steps until the unload is done. Each step first ticks the process-wide scheduler, which polls
 * the disk, and then lets the application advance its level state. The derived fixtures add a
 * loopback sound device, or the game's registries and a scheduler for script threads. Much of this
 * state outlives a test, so the fixtures take it down in a fixed order.
 */
#include "ai/AICookie.h"
#include "app/Application.h"
#include "app/World.h"
#include "app/level/LevelFlow.h"
#include "audio/SoundDefinition.h"
#include "audio/SoundSystem.h"
#include "audio/SoundVoices.h"
#include "core/Log.h"
#include "core/ResourceFile.h"
#include "core/ResourceManager.h"
#include "core/Scheduler.h"
#include "gameobject/GameObjTempl.h"
#include "gameobject/LevelObjects.h"
#include "gameobject/behavior/BehaviorFactory.h"
#include "gameobject/behavior/DispatchFrame.h"
#include "render/Frame.h"
#include "scene/draw/Renderer.h"
#include "script/LevelScriptManager.h"
#include "script/ScriptCall.h"
#include "script/ScriptHost.h"
#include "script/ScriptState.h"
#include "script/ScriptTask.h"
#include "tools/resbuild/LevelWriter.h"
#include "tools/resbuild/ScriptResourceWriter.h"
#include "tools/resbuild/SoundResourceWriter.h"

#include "tests/support/ResourceFiles.h"
#include "tests/support/Scripts.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// A quarter is exact in binary, so four steps add up to exactly 1.0, the minimum load time that
// the fixture sets.
constexpr f32 kStep = 0.25f;
const char* kLevel = "levels/testlevel";
const char* kLevelScript = "function onLevelStart(name) started = name end "
                           "function onLevelEnd(name) ended = name end";

// A level file with its record and, when given, its level script.
void writeLevel(const char* name, const char* script, bool withRecord = true)
{
    resbuild::ResourceFileWriter writer;
    // Without its record the file still holds an entry of the level's name, but under the script
    // tag. The file itself therefore loads, and only the search for a 'levl' record can fail.
    if (withRecord)
        writer.add(name, makeResourceTag("levl"),
                   resbuild::writeLevelCells(std::vector<resbuild::LevelCell>(2), {}));
    else
        writer.add(name, makeResourceTag("lua!"), resbuild::writeScriptResource("x = 1"));
    if (script)
        writer.add((std::string(name) + "/levelscript").c_str(), makeResourceTag("lua!"),
                   resbuild::writeScriptResource(script));
    std::filesystem::create_directories("levels");
    writeResourceFile(std::string(name) + ".res", writer);
}

// The framework's application with its four groups, a game instance and a script state.
class LevelLifecycle : public testing::Test {
protected:
    void SetUp() override
    {
        createScriptState();
        fw::setGameInstance(world = new fw::World);
        world->renderer = new Renderer;
        world->levelRequest->clear();
        app.createHeaps();
        app.minLoadTime = 1.0f;
    }

    void TearDown() override
    {
        // A test may stop at any stage. A running level is ended first, and the unload is then
        // carried through, since endLevel only begins it. A level that is still loading skips
        // both, and its files go with the groups below.
        if (app.isLevelRunning())
            app.endLevel();
        while (app.levelState == fw::LEVEL_UNLOADING)
            app.updateLoading(kStep);
        // Group 3 doubles as the permanent group, so that pointer is cleared before the groups are
        // destroyed and would otherwise dangle.
        setPermanentGroup(nullptr);
        for (const auto& [key, group] : app.resourceGroups) {
            group->unloadAll();
            destroyResourceGroup(group);
        }
        app.resourceGroups.clear();
        // The world stops being the game instance before it is deleted, and its renderer goes
        // first because it is reached through the world.
        fw::setGameInstance(nullptr);
        delete world->renderer;
        delete world;
        closeScriptState();
    }

    // One pre-update's loading step after a tick of the process-wide scheduler (the disk's poll).
    void step()
    {
        Scheduler& scheduler = *Scheduler::instance();
        scheduler.run(scheduler.currentTick + 1, 1.0f);
        app.updateLoading(kStep);
    }

    // Steps until the level runs; the number of steps taken, or -1 after too many.
    int stepUntilRunning()
    {
        // The limit turns a load that never ends into a failed check instead of a hang: 200 steps
        // are 50 seconds of loading time. The count also covers an unload that has to finish
        // before the next level loads.
        for (int steps = 1; steps <= 200; ++steps) {
            step();
            if (app.isLevelRunning())
                return steps;
        }
        return -1;
    }

    std::string global(const char* name) { return scriptGlobal(g_luaState, name); }

    TempDir dir;
    fw::World* world = nullptr;
    fw::Application app;
};

TEST_F(LevelLifecycle, StartsAfterTheMinimumLoadTimeAndRunsTheLevelScript)
{
    writeLevel(kLevel, kLevelScript);
    app.setLevelName(kLevel);
    app.requestLevelLoad();
    EXPECT_EQ(app.levelState, fw::LEVEL_LOADING);
    // The files are in long before a second has passed; the start waits for the fourth step.
    EXPECT_GE(stepUntilRunning(), 4);
    EXPECT_GE(app.loadTime, 1.0f);
    EXPECT_NE(app.levelData, nullptr);
    EXPECT_TRUE(app.levelScriptStarted);
    EXPECT_EQ(global("started"), kLevel);
    ASSERT_NE(world->cellTable, nullptr) << "the level's cells are in the world";
    // writeLevel gives the level two cells, so 1 is the id of the last one.
    EXPECT_NE(world->getCellById(1), nullptr);
    EXPECT_NE(world->levelRequest->playerPlacement, nullptr) << "no start spot: the default record";

    app.endLevel();
    EXPECT_EQ(global("ended"), kLevel);
    // The script's functions leave the globals with the level; otherwise a following level without
    // a script could still find the hooks of this one.
    EXPECT_EQ(global("onLevelStart"), "nil");
    EXPECT_EQ(app.levelState, fw::LEVEL_UNLOADING);
    step();
    EXPECT_EQ(app.levelState, fw::LEVEL_NONE);
    EXPECT_TRUE(app.getResourceGroup(2)->files.empty()) << "the level's files are released";
}

// The same on the loopback output, with a looping tone to play.
class LevelLifecycleSound : public LevelLifecycle {
protected:
    void SetUp() override
    {
        LevelLifecycle::SetUp();
        SoundSystem::setDeviceKind(sound::DEVICE_LOOPBACK);
        SoundSystem::init();
        ASSERT_NE(SoundSystem::system(), nullptr) << "the loopback device did not open";
        toneBytes = resbuild::writeSoundDefinition(resbuild::sineTone(1.0f, 440.0f, 0.5f, 22050)).bytes();
        // The definition is read from toneBytes, so the vector must stay unchanged for as long as
        // a voice may play the tone.
        tone = soundDefinition(toneBytes.data());
    }
    void TearDown() override
    {
        // The base fixture ends the level while there is still a sound system to stop voices on.
        // The refusal of new sounds is process-wide and is lifted here in case a test broke off
        // during an unload.
        LevelLifecycle::TearDown();
        SoundVoices::setIgnoreNewSounds(false);
        SoundVoices::destroyAll();
        SoundSystem::shutdown();
    }

    std::vector<u8> toneBytes;
    const SoundDefinition* tone = nullptr;
};

TEST_F(LevelLifecycleSound, AnUnloadStopsEveryVoiceAndRefusesNewOnesUntilItIsDone)
{
    writeLevel(kLevel, kLevelScript);
    app.setLevelName(kLevel);
    app.requestLevelLoad();
    ASSERT_GT(stepUntilRunning(), 0);
    SoundVoice* loop = SoundVoices::startAt(nullptr, tone, kVoiceFlagLooping, {0.0f, 0.0f, 0.0f}, 0.0f);
    ASSERT_NE(loop, nullptr);
    app.endLevel();
    ASSERT_EQ(app.levelState, fw::LEVEL_UNLOADING);
    // The unload stops the voice but does not take it away from the test, which can still ask it
    // for its state and releases it at the end.
    EXPECT_FALSE(loop->isPlaying());
    EXPECT_TRUE(SoundVoices::ignoringNewSounds());
    EXPECT_EQ(SoundVoices::start(nullptr, tone, 0), nullptr) << "no new sound during the unload";
    step();
    EXPECT_EQ(app.levelState, fw::LEVEL_NONE);
    EXPECT_FALSE(SoundVoices::ignoringNewSounds());
    SoundVoice* after = SoundVoices::start(nullptr, tone, 0);
    EXPECT_NE(after, nullptr) << "the pool takes sounds again";
    loop->release();
    if (after)
        after->release();
}

TEST_F(LevelLifecycle, TheLevelsMeshesGoToTheGameInstancesRenderer)
{
    resbuild::LevelDescription level;
    level.cells.resize(2);
    resbuild::LevelModel quad;
    // The temporary vector lives until the end of this full expression, so its data is valid for
    // the length of the call and no longer.
    quad.shader = resbuild::flatSurfaceShader(0, std::vector<f32>{0, 1, 0}.data());
    quad.vertices = resbuild::batchVertices({{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}}, 0xFFFFFFFF);
    quad.vertexCount = 3;
    quad.indices = {0, 1, 2};
    level.models.push_back(quad);
    for (u16 cell = 0; cell < 2; ++cell) {
        resbuild::LevelMesh mesh;
        // Mesh 0 lies in cell 0 and mesh 1 in cell 1, both with the same model and the same place,
        // so only the cell can decide which of them is drawn.
        mesh.cells = {cell};
        mesh.lods = {{0, 1000.0f}};
        const f32 bounds[6] = {-1, -1, 0, 1, 1, 0};
        std::copy(bounds, bounds + 6, mesh.localBounds);
        level.meshes.push_back(mesh);
    }
    resbuild::ResourceFileWriter writer;
    writer.add(kLevel, makeResourceTag("levl"), resbuild::writeLevel(level));
    writer.add((std::string(kLevel) + "/levelscript").c_str(), makeResourceTag("lua!"),
               resbuild::writeScriptResource(kLevelScript));
    std::filesystem::create_directories("levels");
    writeResourceFile(std::string(kLevel) + ".res", writer);

    Renderer& renderer = *world->renderer;
    app.setLevelName(kLevel);
    app.requestLevelLoad();
    ASSERT_GE(stepUntilRunning(), 1);
    EXPECT_EQ(global("started"), kLevel);
    ASSERT_EQ(renderer.levelMeshCount, 2);
    EXPECT_EQ(world->cellTable, renderer.cellTable);
    EXPECT_TRUE(world->getCellById(1)->contains(&renderer.levelMeshes[1]));

    gfx::setFrustum(-1, 1, -1, 1, 0.1f, 100.0f);
    // The camera stands 10 units from the plane z = 0 in which the meshes lie, between the near
    // distance 0.1 and the far distance 100.
    gfx::setCamera({0, 0, 0, 1}, {0, 0, 10});
    renderer.gather(world->getCellById(0));
    ASSERT_EQ(renderer.main.lists[kDrawListOpaque].size(), 1u) << "the camera's cell only: no portals";
    EXPECT_EQ(renderer.main.lists[kDrawListOpaque][0].renderable, &renderer.levelMeshes[0]);

    app.endLevel();
    while (app.levelState == fw::LEVEL_UNLOADING)
        step();
}

// A behaviour class of the game's own kind: its pool is on the process-wide list.
class LevelFrame final : public DispatchFrame {
public:
    explicit LevelFrame(int* destroyed) : destroyed(destroyed) {}
    ~LevelFrame() override { ++*destroyed; }
    int tick() override { return 3; }

    // With the plain operator new deleted, instances come from the pool. The destroying delete
    // receives the object while it is still alive, so a delete expression hands it to the pool,
    // which runs the destructor and takes the slot back.
    static void* operator new(std::size_t) = delete;
    static void operator delete(LevelFrame* frame, std::destroying_delete_t) { pool.destroy(frame); }

    static PooledBehaviorFactory<LevelFrame> pool;
    int poolSlot = -1;
    int* destroyed;
};

PooledBehaviorFactory<LevelFrame> LevelFrame::pool("LevelFrame", 2);

std::string g_logged;

// The hook is a plain function without a context of its own, so the text is gathered in a global
// that the test clears first.
void keepLogLine(const char* text)
{
    g_logged += text;
}

TEST_F(LevelLifecycle, TheBehaviourPoolsAreFilledWhenALevelLoadsAndEmptiedWhenItIsLeft)
{
    writeLevel(kLevel, kLevelScript);
    app.setLevelName(kLevel);
    g_logged.clear();
    setLogHook(keepLogLine);
    app.requestLevelLoad();
    setLogHook(nullptr);
    // The pool is filled by the request itself, before any loading step: the hook was set around
    // that call alone. The expected line is built from the list's own counts because other pools
    // of the program are on the list too.
    EXPECT_EQ(LevelFrame::pool.instanceCount(), 2);
    const BehaviorFactoryList& factories = BehaviorFactoryList::instance();
    const std::string line = "behaviour pools: " + std::to_string(factories.count()) + " reserved, " +
                             std::to_string(factories.instanceCount()) + " instances\n";
    EXPECT_NE(g_logged.find(line), std::string::npos) << g_logged;

    ASSERT_GT(stepUntilRunning(), 0);
    // The behaviour keeps a pointer to this counter, so the unload that destroys it has to finish
    // before the test returns.
    int destroyed = 0;
    ASSERT_NE(LevelFrame::pool.create(&destroyed), nullptr) << "a behaviour the level leaves running";
    app.endLevel();
    while (app.levelState == fw::LEVEL_UNLOADING)
        step();
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(LevelFrame::pool.holdsStorage());
}

TEST_F(LevelLifecycle, RequestWhileRunningLoadsTheNextLevelAfterTheUnload)
{
    writeLevel(kLevel, kLevelScript);
    writeLevel("levels/second", nullptr);
    app.setLevelName(kLevel);
    app.requestLevelLoad();
    ASSERT_GT(stepUntilRunning(), 0);

    app.setLevelName("levels/second");
    app.requestLevelLoad();
    EXPECT_EQ(app.levelState, fw::LEVEL_UNLOADING);
    // The request is remembered while the first level unloads. The steps below then pass through
    // the rest of the unload and the whole load of the second level.
    EXPECT_TRUE(app.levelChangePending);
    ASSERT_GT(stepUntilRunning(), 0) << "loaded without a second request";
    EXPECT_STREQ(world->levelName.c_str(), "levels/second");
    EXPECT_FALSE(app.levelScriptStarted) << "the second level has no script";
}

TEST_F(LevelLifecycle, RequestWhileLoadingIsIgnored)
{
    writeLevel(kLevel, kLevelScript);
    app.setLevelName(kLevel);
    app.requestLevelLoad();
    app.setLevelName("levels/other");
    app.requestLevelLoad();
    EXPECT_FALSE(app.levelChangePending);
    // The name was changed, but the second request added nothing to the group. An accepted request
    // would have brought in files for "levels/other" as well.
    EXPECT_EQ(app.getResourceGroup(2)->files.size(), 2u) << "the level and its localised copy only";
}

TEST_F(LevelLifecycle, PathsOfTheLocalisedResources)
{
    app.language = 1;
    EXPECT_STREQ(app.getLocalisedFolder().c_str(), "loc/fre");
    EXPECT_STREQ(app.getLegalScreenPath().c_str(), "loc/fre/levels/legal.res");
    app.loadLocalisedResources("levels/a.res", 2, 0);
    app.loadLanguageResources(0);
    // No such file is written here: a group notes the name as soon as a load is asked for. The
    // localised path is the language folder, a slash and the given path, while the language's own
    // file is the folder's name with ".res".
    EXPECT_STREQ(app.getResourceGroup(2)->files.back().name.c_str(), "loc/fre/levels/a.res");
    EXPECT_STREQ(app.getResourceGroup(1)->files.back().name.c_str(), "loc/fre.res");
    EXPECT_EQ(permanentGroup(), app.getResourceGroup(3)) << "group 3 is the default group";
}

TEST_F(LevelLifecycle, ElementDefaultsFillWhatTheCommandLineLeftOpen)
{
    app.setPlayerName("fromCommandLine", 0);
    runScriptText("elemDefaults = { levelName = 'levels/x', playerName = 'p', minLoadTime = 2.5 }");
    app.readElementDefaults();
    EXPECT_STREQ(app.getLevelName(), "levels/x");
    EXPECT_STREQ(app.getPlayerName(0), "fromCommandLine");
    EXPECT_FLOAT_EQ(app.minLoadTime, 2.5f);
    // An empty table does not keep the 2.5 read before: a missing minLoadTime goes back to 1.
    runScriptText("elemDefaults = {}");
    app.readElementDefaults();
    EXPECT_FLOAT_EQ(app.minLoadTime, 1.0f);
}

TEST(ApplicationCounters, PausesAndInputBlocksStopAtZero)
{
    fw::Application app;
    app.resumeSimulation();
    app.unblockInput();
    EXPECT_EQ(app.simulationPauseCount, 0);
    EXPECT_EQ(app.inputBlockCount, 0);
    app.pauseSimulation();
    app.blockInput();
    // "Release all" loops until the count is 0; it ends after one step from 1.
    int releases = 0;
    // The second condition only ends the loop if the count should fail to reach 0.
    while (app.isSimulationPaused() && releases < 10) {
        app.resumeSimulation();
        ++releases;
    }
    EXPECT_EQ(releases, 1);
    app.unblockInput();
    // The count is already 0 here. If it went on to -1, the block that follows would bring it to 0
    // and input would stay open.
    app.unblockInput();
    EXPECT_FALSE(app.isInputBlocked());
    app.blockInput();
    EXPECT_TRUE(app.isInputBlocked()) << "a block after extra releases counts at once";
}

// A level script that defines a template with its group and a marker with its group as it loads,
// and begins a thread in "onLevelStart" that notes what it does on each side of its sleep.
const char* kLevelScriptWithData =
    "cnd_GObjTempl_Update({ goName = 'Lamp01', goType = 'Cameraman' }) "
    "cnd_GObjGroups_Update({ groupName = 'Lamps', go0 = 'lamp01' }) "
    "cnd_Marker_Update({ mkID = 2, mkType = 'waypoint', mkPos = { 0, 6, 0 } }) "
    "cnd_MkGroups_Update({ groupName = 'Route', mk0 = 2 }) "
    "function game_level_scriptManager_runScript(name) _G[name]() end "
    "function onLevelStart(name) cnd_RunScript_NoWait({ scriptToCall = 'startThread' }) end "
    "function startThread() said = 'before' coroutine.yield(2) said = said .. ' after' end";

// The scheduler hook in SetUp is a lambda without captures, so it finds the fixture's scheduler
// through this global.
Scheduler* g_levelThreads = nullptr;

// The level's data in the game's registries and its threads on a scheduler of their own; the
// application is the program's, as the level flow asks it for the level's name.
class LevelLifecycleScripts : public LevelLifecycle {
protected:
    void SetUp() override
    {
        LevelLifecycle::SetUp();
        g_levelThreads = &threads;
        scriptHost().applicationScheduler = [] { return g_levelThreads; };
        installLevelObjects();
        registerLevelScriptFunctions(g_luaState);
        g_app = &app;
    }
    void TearDown() override
    {
        // The level flow is taken down while the application and the script state are still there.
        // The base fixture then ends the level, and only after that are the threads, the script
        // host and the registries emptied, which would otherwise carry this level's templates and
        // markers into the next test.
        LevelFlow::instance().teardown();
        LevelFlow::instance().reset();
        g_app = nullptr;
        LevelLifecycle::TearDown();
        threads.clear();
        scriptHost() = ScriptHost{};
        g_levelThreads = nullptr;
        LevelObjects::instance().destroyAll();
        setLevelScriptData(nullptr);
        g_gameObjTemplMgr.reset();
        MarkerManager::instance().reset();
    }

    void tickThreads(int count)
    {
        for (int i = 0; i < count; ++i)
            threads.run(threads.currentTick + 1, 1.0f);
    }

    Scheduler threads;
};

TEST_F(LevelLifecycleScripts, WhatTheLevelScriptDefinesAndStartsLivesOnIntoPlay)
{
    writeLevel(kLevel, kLevelScriptWithData);
    app.setLevelName(kLevel);
    app.requestLevelLoad();
    ASSERT_GT(stepUntilRunning(), 0);
    // Loading steps tick the process-wide scheduler, not this one, so the thread from onLevelStart
    // gets its first turn here. It writes "before" and then sleeps for 2.
    tickThreads(2);
    EXPECT_EQ(global("said"), "before");
    // The level flow's start of play, on the first frame of "game play": its load scripts add
    // the level's data scripts to what the level script defined.
    LevelFlow::instance().runPhase(LEVEL_PHASE_STORY_RUNNING);
    // The script defines 'Lamp01' but its group and this search say 'lamp01': the case of the
    // letters does not count.
    EXPECT_NE(g_gameObjTemplMgr.findGameObjTempl("lamp01"), nullptr);
    EXPECT_NE(g_gameObjTemplMgr.findGroupByName("Lamps"), nullptr);
    // The qualified name is the group's name, a dot and the marker's id.
    const Marker* marker = MarkerManager::instance().findByQualifiedName("Route.2");
    ASSERT_NE(marker, nullptr) << "a teleport to marker 2 finds it";
    EXPECT_FLOAT_EQ(marker->getPosition().y, 6.0f);
    EXPECT_NE(MarkerManager::instance().findGroupByName("Route"), nullptr);
    EXPECT_EQ(scriptTaskCount(), 1) << "the thread begun in onLevelStart still sleeps";
    // Three more ticks cover the sleep of 2 and the rest of the function, after which the task is
    // gone from the count.
    tickThreads(3);
    EXPECT_EQ(global("said"), "before after");
    EXPECT_EQ(scriptTaskCount(), 0);
}

using LevelLifecycleDeathTest = LevelLifecycle;

TEST_F(LevelLifecycleDeathTest, LevelFileWithoutItsRecordIsRefused)
{
    writeLevel(kLevel, nullptr, false);
    app.setLevelName(kLevel);
    app.requestLevelLoad();
    // The request stays outside, so the refusal is seen to come during the steps. They run in a
    // child process that ends with code 3, while the level in this process stays in its loading
    // state for TearDown to clear.
    EXPECT_EXIT(stepUntilRunning(), testing::ExitedWithCode(3),
                "holds no 'levl' record named \"levels/testlevel\"");
}

TEST_F(LevelLifecycleDeathTest, ScriptErrorInOnLevelStartIsFatal)
{
    writeLevel(kLevel, "function onLevelStart(name) error('broken start') end");
    app.setLevelName(kLevel);
    app.requestLevelLoad();
    EXPECT_EXIT(stepUntilRunning(), testing::ExitedWithCode(3), "broken start");
}

// The level script's "AICookie/" marker groups become the level's crumb records: the mask from the
// group's name, the bounds round its markers, the value their count. Other groups make none.
TEST_F(LevelLifecycleScripts, TheLevelsCookieMarkerGroupsBecomeItsCrumbRecords)
{
    writeLevel(kLevel, R"(
        cnd_Marker_Update({ mkID = 1, mkType = "waypoint", mkPos = { 1, -2, 3 } })
        cnd_Marker_Update({ mkID = 2, mkType = "waypoint", mkPos = { -4, 5, 0 } })
        cnd_Marker_Update({ mkID = 3, mkType = "waypoint", mkPos = { 9, 9, 9 } })
        cnd_MkGroups_Update({ groupName = "AICookie/spawn;escape", mk1 = 1, mk2 = 2 })
        cnd_MkGroups_Update({ groupName = "Route", mk1 = 3 })
    )");
    app.setLevelName(kLevel);
    app.requestLevelLoad();
    ASSERT_GE(stepUntilRunning(), 1);
    ASSERT_NE(app.cookieCrumbs, nullptr);
    ASSERT_EQ(app.cookieCrumbs->records.size(), 1u);
    std::vector<AICookieRecord*> found;
    // The words are given in the opposite order to the group's name: the search goes by the mask,
    // where order plays no part.
    ASSERT_EQ(AICookie::find(*app.cookieCrumbs, "escape;spawn", found), 1);
    const AICookieRecord& record = *found[0];
    EXPECT_EQ(record.mask, 2u + 4u);
    EXPECT_EQ(record.value, 2u) << "two markers";
    // Each axis takes its own extremes from (1, -2, 3) and (-4, 5, 0): minimum (-4, -2, 0),
    // maximum (1, 5, 3). The marker at (9, 9, 9) belongs to the group "Route" and would have
    // raised the maximum to 9 had it been counted.
    EXPECT_EQ(record.bounds.minimum.x, -4.0f);
    EXPECT_EQ(record.bounds.minimum.y, -2.0f);
    EXPECT_EQ(record.bounds.minimum.z, 0.0f);
    EXPECT_EQ(record.bounds.maximum.x, 1.0f);
    EXPECT_EQ(record.bounds.maximum.y, 5.0f);
    EXPECT_EQ(record.bounds.maximum.z, 3.0f);
}

} // namespace
