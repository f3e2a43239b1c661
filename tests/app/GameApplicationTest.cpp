/*
 * Drives a GameApplication through start-up, options, volumes, pausing, restarts, level unload,
 * spawning and the frame update, and reads the result from the application and the subsystems it
 * steers. Tests on the GameApplicationTest fixture get a new application, also reachable as g_app.
 * Much of what they check lives outside it, in singletons and globals such as the profile, the
 * game-wide bus link, LevelFlow and the object factory's registry, so tests put back what they
 * changed there before they end. Heaps come before start-up or resource loading, and the scripts
 * run only after the first game flow update.
 */
#include "app/GameApplication.h"
#include "app/GameFlow.h"
#include "app/MenuInputRows.h"
#include "app/PauseMenuRows.h"
#include "app/World.h"
#include "app/level/LevelFlow.h"
#include "app/level/LevelObjectFlow.h"
#include "app/save/MemcardManager.h"
#include "app/states/IntroState.h"
#include "app/states/LoadingState.h"
#include "audio/DuckingTask.h"
#include "audio/MusicThemeManager.h"
#include "audio/SoundDefinition.h"
#include "audio/SoundSystem.h"
#include "audio/SoundVoices.h"
#include "core/Euler.h"
#include "core/ObjectAttributeBlock.h"
#include "core/Quat.h"
#include "core/ResourceManager.h"
#include "core/Scheduler.h"
#include "gameobject/GameObjTempl.h"
#include "gameobject/GameObjectFactory.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/LevelObjects.h"
#include "gameobject/ScriptNames.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "input/InputManager.h"
#include "multiplayer/CameramanBehavior63.h"
#include "render/Frame.h"
#include "scene/NodeGraph.h"
#include "scene/nodes/GameObjectNode.h"
#include "script/LevelScriptManager.h"
#include "script/ScriptCall.h"
#include "script/ScriptHost.h"
#include "script/ScriptState.h"
#include "script/ScriptTask.h"
#include "script/commands/ScriptCommands.h"
#include "ui/PopupScreen.h"
#include "ui/PrintText.h"
#include "ui/hud/PauseMenu.h"
#include "world/smash/SmashRecord.h"

#include "tools/resbuild/AttributeBlockWriter.h"
#include "tools/resbuild/SoundResourceWriter.h"

#include "tests/app/GameApplicationFixture.h"
#include "tests/app/PlayerFixture.h"
#include "tests/camera/CameramanTestSupport.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/Fonts.h"
#include "tests/support/GameObjects.h"
#include "tests/support/NodeGraphs.h"
#include "tests/support/PropSets.h"
#include "tests/support/Scripts.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

TEST_F(GameApplicationTest, StartUpLeavesTheInitialStateAndTheGameSideReady)
{
    // The fixture's own createHeaps, not the application's: it also notes the groups in the list
    // that TearDown unloads and destroys.
    createHeaps();
    EXPECT_EQ(app->resourceGroups.size(), 6u);
    EXPECT_FLOAT_EQ(app->nearClip, 0.5f);
    app->startUp();
    ASSERT_NE(g_gameFlow, nullptr);
    EXPECT_NE(app->getResourceGroup(2)->findRecord("lua.res"), nullptr);
    EXPECT_NE(app->getResourceGroup(2)->findRecord("loc/eng/levels/legal.res"), nullptr)
        << "the legal picture";
    // Defined before the first update so that the game scripts find it when they start. The flag
    // it sets is read back below and shows that the start really called it.
    ASSERT_TRUE(runScriptText("function redefinePrint() printRedefined = true end"));
    // The initial state starts the game scripts once the resource manager is idle.
    g_gameFlow->update(0.0f);
    EXPECT_EQ(g_gameFlow->depth(), 1);
    EXPECT_STREQ(g_gameFlow->topName(), "initial");
    for (const char* name : {"loading", "game play", "memcard save auto", "dialogstate"})
        EXPECT_NE(g_gameFlow->findState(name), nullptr) << name;
    EXPECT_EQ(permanentGroup(), app->getResourceGroup(3));
    // Five slots, 0 to 4, and each one's mapping must name its own index as the player.
    for (s32 player = 0; player < 5; ++player)
        EXPECT_EQ(static_cast<GameInputSlot*>(app->getUpdater(player))->mapping->player, player);
    EXPECT_EQ(NodeGraph::liveLimit, 2000);
    EXPECT_TRUE(app->variableStep);
    // The script names, registered before the scripts can ask for them.
    EXPECT_EQ(BehaviorNames::idFromName("PlayAnim"), 17);
    EXPECT_EQ(QueryRegistry::findByName("NoTarget"), 2);
    EXPECT_EQ(GameObjectTypeNames::idFromName("smashable"), 17);
    ASSERT_NE(fw::gameInstance(), nullptr);
    EXPECT_NE(fw::gameInstance()->scheduler, nullptr);
    // call() wraps the expression in tostring, so booleans and numbers are compared as text here
    // and below.
    EXPECT_EQ(call("printRedefined"), "true");
    // The script file was there after startUp and is gone after the update that ran it: its record
    // is dropped once the scripts have started.
    EXPECT_EQ(app->getResourceGroup(2)->findRecord("lua.res"), nullptr);
    EXPECT_EQ(call("cRegionVersion()"), "1");
    EXPECT_EQ(call("isWidescreen()"), "false");
    EXPECT_EQ(call("string.len(cGetBuildDateTime())"), "0");
    EXPECT_EQ(call("shouldUseLocalLuaAssets()"), "true");
    // A sample of names from different command sets. type() gives "nil" for a missing one, so a
    // set that was not registered shows up by name.
    for (const char* name : {"change_gameState", "setNextFuncTimer", "cMemCard_beenLoaded", "waitForKeyPress",
                             "LuaCommand_PrintText", "isGameObjectInstanceOf", "randRangeInt",
                             "executeBehaviorFromTemplate", "randomSound"})
        EXPECT_EQ(call((std::string("type(") + name + ")").c_str()), "function") << name;
    // The intro lets the legal screen's file go when it ends.
    IntroState intro;
    // Only the exit is run, without an enter: it alone has to drop the legal screen's record.
    intro.onExit("loading");
    EXPECT_EQ(app->getResourceGroup(2)->findRecord("loc/eng/levels/legal.res"), nullptr);
}

TEST_F(GameApplicationTest, ANewApplicationStartsWithThePopupClosed)
{
    // The fixture's application goes first, so that the popup state written next is there before
    // the new constructor runs and nothing but that constructor can clear it. app and g_app are
    // both set again because TearDown deletes app.
    delete app;
    PopupScreen::open = 1; // left open by an application before
    PopupScreen::openWord = 7;
    app = new GameApplication;
    g_app = app;
    EXPECT_FALSE(PopupScreen::isOpen());
    EXPECT_EQ(PopupScreen::openWord, 0u);
}

TEST_F(GameApplicationTest, GameOptionsMatchInAnyCase)
{
    // Writable arrays, because parseGameOptions takes argv as char** as main does. The options mix
    // upper and lower case and one or two dashes; argv[0] is the program's name.
    char program[] = "brolkhaven";
    char language[] = "-LANGUAGE";
    char music[] = "--NoMusic";
    char* argv[] = {program, language, music};
    app->parseGameOptions(3, argv);
    EXPECT_FALSE(app->useLocalLuaAssets);
    EXPECT_TRUE(app->musicDisabled);
}

TEST_F(GameApplicationTest, CastleAndMultiplayerLevelsShareOneLocalisedFile)
{
    createHeaps();
    struct Case {
        const char* path;
        const char* queued;
    };
    // A path under castle_attack or multiplayer gives the shared multiplayer file, whatever the
    // level's own name. Another path keeps its own name behind loc/eng/.
    const Case cases[] = {
        {"levels/castle_attack/prison.res", "loc/eng/levels/multiplayer.res"},
        {"levels/multiplayer/arena.res", "loc/eng/levels/multiplayer.res"},
        {"levels/academy_cutscene.res", "loc/eng/levels/academy_cutscene.res"},
    };
    for (const Case& c : cases) {
        app->loadLocalisedResources(c.path, 2, 0);
        // The group is not emptied between the cases, so only its last entry belongs to the
        // present one.
        EXPECT_STREQ(app->getResourceGroup(2)->files.back().name.c_str(), c.queued) << c.path;
    }
}

TEST_F(GameApplicationTest, BusVolumesFromTheSettings)
{
    // The results fit -50 * (1 - v)^2 dB, where v is the setting over 100 times the scale: 50
    // gives -50 * 0.25 = -12.5, and 100 at scale 0.3 gives -50 * 0.49 = -24.5. Zero stands apart:
    // it gives -100, not the curve's -50, so that a slider at the bottom silences the bus.
    EXPECT_FLOAT_EQ(busVolumeFor(50, 1.0f), -12.5f);
    EXPECT_FLOAT_EQ(busVolumeFor(0, 1.0f), -100.0f);
    EXPECT_FLOAT_EQ(busVolumeFor(100, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(busVolumeFor(100, 0.3f), -24.5f); // effects in commentary mode
    currentProfile().volumeMusic = 50;
    app->applyVolumes(true);
    AudioBusLink& options = SoundVoices::globalLink();
    // The music setting lands in the game-wide link as an offset in dB, by the same curve as
    // above.
    EXPECT_FLOAT_EQ(options.child(BUS_MUSIC).volume, -12.5f);
    EXPECT_FLOAT_EQ(DuckingTask::instance().target, -11.0f);
    currentProfile().volumeMusic = 75;
}

// The settings reach the voices' game-wide offsets: the music volume the music bus, the effects
// volume the five others, and a silenced music leaves the bus to the theme manager's fade.
TEST_F(GameApplicationTest, TheProfilesVolumesReachTheBusesTheVoicesPlayThrough)
{
    Profile& profile = currentProfile();
    profile.volumeMusic = 50;
    // Zero effects volume is the case that also switches the ducking off: the target checked below
    // is 0, against -11 in the test before.
    profile.volumeFX = 0;
    app->applyVolumes(true);
    AudioBusLink& options = SoundVoices::globalLink();
    // Read through the music bus itself rather than the link, to show that the offset really
    // reaches what the voices play through.
    EXPECT_FLOAT_EQ(AudioBus::effectiveVolume(AudioBus::get(BUS_MUSIC)), -12.5f);
    for (AudioBusIndex bus : kEffectsVolumeBuses)
        EXPECT_FLOAT_EQ(options.child(bus).volume, -100.0f) << bus;
    EXPECT_FLOAT_EQ(DuckingTask::instance().target, 0.0f) << "no ducking with the effects off";
    EXPECT_FLOAT_EQ(DuckingTask::instance().fallRate, -40.0f);
    EXPECT_FLOAT_EQ(DuckingTask::instance().riseRate, 30.0f);

    profile.volumeFX = 60;
    // With the music disabled applyVolumes leaves the music bus alone and turns the theme manager
    // down instead. The -12.5 from the first call must therefore survive the second.
    app->musicDisabled = true;
    MusicThemeManager& music = MusicThemeManager::instance();
    music.setVolume(0.0f, 0.0f);
    app->applyVolumes(true);
    EXPECT_FLOAT_EQ(options.child(BUS_MUSIC).volume, -12.5f) << "left as it was";
    EXPECT_FLOAT_EQ(options.child(BUS_DIALOG).volume, busVolumeFor(60, 1.0f));
    // The manager keeps a linear factor, not dB: -100 dB is 10^(-100 / 20) = 1e-5. The tolerance
    // is far below that, so a plain 0 would not pass.
    EXPECT_NEAR(music.volume, 1e-5f, 1e-9f) << "-100 dB";
    EXPECT_FLOAT_EQ(music.fader.duration, 0.3f);

    music.setVolume(0.0f, 0.0f);
    profile.volumeMusic = 75;
    profile.volumeFX = 100;
    // The calls above wrote offsets into the shared link, down to -100 dB on the effects buses.
    // Left there, they would mute sounds in later tests.
    for (AudioBusContribution& contribution : options.contributions)
        contribution.setVolume(0.0f);
    setGlobalDucking(0.0f, -200.0f, 20.0f);
}

TEST_F(GameApplicationTest, PausingTheSimulationOrFreezingPausesTheVoicesUntilTheLastResume)
{
    SoundSystem::setDeviceKind(sound::DEVICE_LOOPBACK);
    SoundSystem::init();
    ASSERT_NE(SoundSystem::system(), nullptr) << "the loopback device did not open";
    // The voice plays from these bytes through a bare pointer, so the vector has to stay in scope
    // until the voice is stopped and released.
    const std::vector<u8> tone =
        resbuild::writeSoundDefinition(resbuild::sineTone(1.0f, 440.0f, 0.5f, 22050)).bytes();
    // Looping, because the tone lasts only a second: the voice must not end by itself while its
    // pause state is being checked.
    SoundVoice* voice = SoundVoices::startAt(nullptr, soundDefinition(tone.data()), kVoiceFlagLooping,
                                             {0.0f, 0.0f, 0.0f}, 0.0f);
    ASSERT_NE(voice, nullptr);
    app->pauseSimulation();
    EXPECT_TRUE(voice->isPaused());
    // Pauses are counted. After two of them the first resume leaves a count of one and the voice
    // stays paused; only the second lets it play.
    app->pauseSimulation();
    app->resumeSimulation();
    EXPECT_TRUE(voice->isPaused()) << "still paused once";
    app->resumeSimulation();
    EXPECT_FALSE(voice->isPaused());

    // The developer menu's freeze pauses them too; whichever of the two ends last resumes them.
    app->freeze();
    EXPECT_TRUE(voice->isPaused());
    // The freeze and the pause hold the voices independently. This half ends the freeze first; the
    // next one starts with the pause still held, freezes again and ends the pause first.
    app->pauseSimulation();
    app->unfreeze();
    EXPECT_TRUE(voice->isPaused()) << "the pause still holds them";
    app->freeze();
    app->resumeSimulation();
    EXPECT_TRUE(voice->isPaused()) << "the freeze still holds them";
    app->unfreeze();
    EXPECT_FALSE(voice->isPaused());
    // Taken down from the inside out: the voice is stopped and released, then the remaining voices
    // go, and the sound system closes last.
    voice->stop();
    voice->release();
    SoundVoices::destroyAll();
    SoundSystem::shutdown();
}

TEST_F(GameApplicationTest, NoMusicOnTheCommandLineFadesTheMusicOut)
{
    MusicThemeManager& music = MusicThemeManager::instance();
    // Puts the manager at 0 dB at once, so that the low volume checked below can only come from
    // parsing the option.
    music.setVolume(0.0f, 0.0f);
    char program[] = "brolkhaven";
    char noMusic[] = "--NoMusic";
    char* argv[] = {program, noMusic};
    app->parseGameOptions(2, argv);
    EXPECT_TRUE(app->musicDisabled);
    EXPECT_NEAR(music.volume, 1e-5f, 1e-9f);
    // The volume already holds the value the fade will end on, while the fader covers the way
    // there in 0.3 seconds.
    EXPECT_FLOAT_EQ(music.fader.end, music.volume);
    EXPECT_FLOAT_EQ(music.fader.duration, 0.3f);
    music.setVolume(0.0f, 0.0f);
}

// One restart: the running level and its version, then the level that must come next and the
// version that must be waiting for it.
struct RestartCase {
    const char* level;
    const char* version;
    const char* target;
    const char* nextVersion;
};
// Each cutscene goes on to a castle level only when its version is its closing one, and then with
// the version "default". Otherwise the level restarts itself and the waiting version is left
// alone. The "Finale" row shows that the version is compared with its case, unlike the command
// line options.
const RestartCase kRestartCases[] = {
    {"levels/academy_cutscene", "ending", "levels/castle_attack/worcestershire", "default"},
    {"levels/academy_cutscene", "", "levels/academy_cutscene", "kept"},
    {"levels/prison_cutscene", "finale", "levels/castle_attack/prison", "default"},
    {"levels/prison_cutscene", "Finale", "levels/prison_cutscene", "kept"},
};

class GameApplicationRestart : public GameApplicationTest, public testing::WithParamInterface<RestartCase> {};

TEST_P(GameApplicationRestart, RedirectsOrRestartsTheLevel)
{
    const RestartCase& c = GetParam();
    createScriptState();
    // Set by hand, since startUp is not run here; preUpdate is then called directly in place of a
    // whole frame.
    app->startedUp = true;
    app->setLevelName(c.level);
    app->levelVersion.assign(c.version);
    // A marker put in beforehand: a plain restart must leave it, while a redirect overwrites it
    // with "default".
    setNextLevelVersion("kept");
    app->restartRequested = true;
    app->preUpdate(0.0f);
    EXPECT_FALSE(app->restartRequested);
    EXPECT_STREQ(app->getLevelName(), c.target);
    EXPECT_STREQ(nextLevelPath(), c.target);
    EXPECT_STREQ(nextLevelVersion(), c.nextVersion);
    EXPECT_STREQ(nextStateName(), "game play");
    // The level flow outlives the application, so the level queued here would still be waiting in
    // the next test.
    LevelFlow::instance().reset();
}

INSTANTIATE_TEST_SUITE_P(Levels, GameApplicationRestart, testing::ValuesIn(kRestartCases));

// The pause menu's restart: the request is served by the next frame's level reload, which closes
// the menu and lets the game run again.
TEST_F(GameApplicationTest, ThePauseMenusRestartReloadsTheLevelWithTheMenuClosed)
{
    createScriptState();
    app->startedUp = true;
    app->setLevelName("levels/sample");
    installPauseMenuRows();
    PauseMenu& menu = PauseMenu::instance();
    menu.openMenu();
    EXPECT_TRUE(menu.open);
    EXPECT_TRUE(app->isSimulationPaused());
    ASSERT_NE(pauseMenuHost().requestRestart, nullptr);
    // The host is a table of function pointers that installPauseMenuRows filled in. The call only
    // raises a request, which is why the menu is still open right after it.
    pauseMenuHost().requestRestart(); // the restart page's "yes"
    EXPECT_TRUE(app->restartRequested);
    EXPECT_TRUE(menu.open); // the reload, not the menu, ends it
    app->preUpdate(0.0f);
    EXPECT_FALSE(app->restartRequested);
    EXPECT_FALSE(menu.open);
    EXPECT_FALSE(app->isSimulationPaused());
    EXPECT_STREQ(app->getLevelName(), "levels/sample");
    EXPECT_STREQ(nextStateName(), "game play");

    // Any level change closes it the same way.
    menu.openMenu();
    // Unlike the restart, this closes the menu within the call, with no preUpdate in between.
    app->requestLevel("levels/sample_arena");
    EXPECT_FALSE(menu.open);
    EXPECT_FALSE(app->isSimulationPaused());
    clearPauseMenuRows();
    LevelFlow::instance().reset();
}

// While the menu is open the game under it gets no input (the menus take it); the level camera's
// mode comes from the castle-smash match camera, the only one that has one.
TEST_F(GameApplicationTest, ThePauseMenuTakesTheInputFromTheGameAndReadsTheMatchCamera)
{
    installPauseMenuRows();
    installMenuInputRows();
    // One blank glyph is enough of a font for the menu to draw with. It is a local, so the default
    // font must be cleared before the test returns.
    FontResource font{letterFont(10, testGlyph(' ', 10))};
    Font::setDefault(font.font());
    InputManager* input = InputManager::instance();
    ASSERT_NE(input->menuTakesInput, nullptr);
    EXPECT_FALSE(input->menuTakesInput());
    PauseMenu& menu = PauseMenu::instance();
    menu.openMenu();
    menu.draw();
    EXPECT_TRUE(input->menuTakesInput());
    menu.close();
    EXPECT_TRUE(input->menuTakesInput()) << "until it has faded out";
    // reset() skips the fade-out that close() begins, and so hands the input back at once.
    menu.reset();
    EXPECT_FALSE(input->menuTakesInput());
    clearMenuInputRows();

    const PauseMenuHost& rows = pauseMenuHost();
    ASSERT_NE(rows.cameraMode, nullptr);
    EXPECT_EQ(rows.cameraMode(), 0);
    smash::SmashRecord& match = smash::smashRecord();
    match.active = true;
    EXPECT_EQ(rows.cameraMode(), 0) << "no match camera yet";
    {
        cameratest::TestCameraman camera;
        BehaviorCommand command(CameramanBehavior63::kBehaviorId, nullptr, 1);
        // The command was built with the id of CameramanBehavior63, which is what makes this
        // downcast valid.
        auto* behavior = static_cast<CameramanBehavior63*>(camera.startBehavior(command).target());
        ASSERT_NE(behavior, nullptr);
        match.cameras[0].set(&camera);
        behavior->setMode(2);
        EXPECT_EQ(rows.cameraMode(), 2) << "side 0's castle camera";
        // The camera is still set, so the 0 that follows comes from the match being inactive
        // alone. It also leaves the shared record inactive for later tests.
        match.active = false;
        EXPECT_EQ(rows.cameraMode(), 0);
        // Let go before the block ends, because the camera is a local that is destroyed there.
        match.cameras[0].reset();
    }
    input->setGameKeysActive(false);
    Font::setDefault(nullptr);
    clearPauseMenuRows();
}

// A split-screen frame leaves the game states' 2D pass out while the level's camera object hides
// the HUD; without a level camera the pass runs.
TEST_F(GameApplicationTest, TheSplitScreenHudFollowsTheLevelCamerasFlag)
{
    // Counts its 2D passes, so that a skipped pass shows as a number that did not move between two
    // renders.
    struct Counting2D : zuvo::ZUvoGameState {
        void renderPass3(bool) override { ++twoD; }
        int twoD = 0;
    };
    GameFlow flow;
    flow.init();
    auto* state = new Counting2D;
    flow.registerState("menustate", state);
    // Points at a local flow, so it has to be null again before the test returns.
    g_gameFlow = &flow;
    app->splitScreen = true;
    app->render();
    EXPECT_EQ(state->twoD, 1) << "no level camera";

    {
        Cameraman camera;
        app->setCameraObject(&camera);
        camera.hideHud = 1;
        app->render();
        EXPECT_EQ(state->twoD, 1);
        camera.hideHud = 0;
        app->render();
        EXPECT_EQ(state->twoD, 2);
    }
    // The camera was destroyed at the end of the block without being taken off the application.
    // Rendering must then behave as if none had been set: the pass runs.
    app->render();
    EXPECT_EQ(state->twoD, 3) << "the camera object is gone";
    g_gameFlow = nullptr;
}

TEST_F(GameApplicationTest, PauseAndResumeStartTheCooldown)
{
    EXPECT_FLOAT_EQ(app->pauseToggleCooldown, -1.0f);
    app->pauseSimulation();
    EXPECT_FLOAT_EQ(app->pauseToggleCooldown, 1.0f);
    app->resumeSimulation();
    // One resume more than there were pauses. The count must stop at 0, for at -1 the next pause
    // would bring it only to 0 and not pause anything.
    app->resumeSimulation();
    EXPECT_FALSE(app->isSimulationPaused());
    EXPECT_EQ(app->simulationPauseCount, 0);
}

// The hook installed as applicationScheduler is a lambda without captures, so it reaches the
// test's local scheduler through this.
Scheduler* g_levelThreads = nullptr;

// The level's loading adds to what the level holds; its unload is what clears it, so the next
// level starts without the templates, markers, threads and timed texts of this one.
TEST_F(GameApplicationTest, TheUnloadClearsTheLevelsScriptDataAndThreads)
{
    Scheduler threads;
    g_levelThreads = &threads;
    scriptHost().applicationScheduler = [] { return g_levelThreads; };
    createScriptState();
    installLevelObjects();
    registerLevelScriptFunctions(g_luaState);
    // The stub yields instead of returning, so the thread started by cnd_RunScript_NoWait is still
    // alive when the level is unloaded. The other two calls leave one template and one marker to
    // be cleared.
    ASSERT_TRUE(runScriptText("function game_level_scriptManager_runScript(name) coroutine.yield(100) end "
                              "cnd_GObjTempl_Update({ goName = 'Lamp01' }) cnd_Marker_Update({ mkID = 2 }) "
                              "cnd_RunScript_NoWait({ scriptToCall = 'sleeper' })"));
    // Two ticks let the thread start and reach its yield of 100, which keeps it waiting well
    // beyond the unload.
    threads.run(threads.currentTick + 2, 1.0f);
    ASSERT_EQ(scriptTaskCount(), 1);
    createTimedText("Welcome", -0.7f, -0.8f, 1.0f, 120.0f, "");
    // Set by hand, as no level was loaded: the unload is to see a running one.
    app->levelState = fw::LEVEL_RUNNING;
    app->unloadLevel();
    EXPECT_EQ(g_gameObjTemplMgr.findGameObjTempl("lamp01"), nullptr);
    EXPECT_EQ(MarkerManager::instance().findById(2), nullptr);
    EXPECT_EQ(scriptTaskCount(), 0);
    EXPECT_TRUE(liveTimedTexts().empty()) << "the level's text, shown for two minutes";
    EXPECT_EQ(getPrintTextQueue().size(), 0u);
    threads.clear();
    // The hook is removed before the pointer behind it is cleared and the local scheduler goes out
    // of scope.
    scriptHost() = ScriptHost{};
    g_levelThreads = nullptr;
    setLevelScriptData(nullptr);
    g_gameObjTemplMgr.reset();
    MarkerManager::instance().reset();
}

// The game's level teardown lets the device's geometry buffers of the level go: a block the level
// drew buffered is uploaded afresh after it.
class GameApplicationTeardownDraw : public RenderTest {};

struct TeardownGeometry {
    gfx::GeometryBlock block;
    u16 indices[4];
    gfx::BatchVertex vertices[3];
};

TEST_F(GameApplicationTeardownDraw, TheLevelsEndDestroysTheGeometryBufferCaches)
{
    TeardownGeometry geometry;
    linkGeometry(geometry, 4, 3, 3);
    for (u16 i = 0; i < 3; ++i)
        geometry.indices[i] = i;
    const f32 black[4] = {0, 0, 0, 1};
    beginOverlayFrame(black);
    gfx::Material material;
    diffuseMaterial(material);
    material.bind(false);
    gfx::drawIndexed({0, {}, &geometry.block, nullptr});
    material.destroyBinding();
    gfx::endFrame();
    // Checks that the draw filled both caches with one buffer each; without this the zeros below
    // would prove nothing.
    ASSERT_EQ(gfx::cachedVertexBufferCount(), 1u);
    ASSERT_EQ(gfx::cachedIndexBufferCount(), 1u);

    GameApplication* game = new GameApplication;
    // This call is the part of the teardown under test: besides the statistics it empties both
    // buffer caches.
    game->resetFrameStatistics();
    EXPECT_EQ(gfx::cachedVertexBufferCount(), 0u);
    EXPECT_EQ(gfx::cachedIndexBufferCount(), 0u);
    delete game;
    testApplication();
}

TEST_F(GameApplicationTest, CombatSpawnsStopAtTheLimit)
{
    // Static so that the captureless generator can reach it, and therefore set to 0 again for each
    // run.
    static int created;
    created = 0;
    registerGameObjectTypeNames(); // "combat" is type 15
    // A copy of the whole registry, put back at the end, because registering type 15 replaces the
    // generator for the rest of the program.
    const auto saved = GameObjectFactory::registry();
    GameObjectFactory::registerType(15, [](const fw::GameObjectInitData* data) -> fw::GameObjectBase* {
        ++created;
        EXPECT_FLOAT_EQ(data->scale.x, 2.0f);
        EXPECT_GE(data->orientation.w, 0.0f);
        return new objecttest::PlainObject;
    });
    const auto props = makePropSet("knight", "", {{"maxObjectCount", "3"}});
    LevelObjectDescription description = {};
    description.typeName = "combat";
    description.properties = props.get();
    // The first axis has length 2, and that length is what the generator must receive as scale.x.
    description.axes[0] = {2.0f, 0.0f, 0.0f};
    description.axes[1] = {0.0f, 1.0f, 0.0f};
    description.axes[2] = {0.0f, 0.0f, 1.0f};
    // Given with a negative w on purpose: the generator must receive the rotation with w of zero
    // or more.
    description.orientation = {0.0f, 0.0f, 0.0f, -2.0f};
    GameObjectManager& manager = GameObjectManager::instance();
    const auto fighter = [&manager] {
        auto* character = new objecttest::PlainObject;
        manager.adopt(character);
        manager.addToGroup(kGroupCombatCharacters, character);
    };
    for (int i = 0; i < 3; ++i)
        fighter();
    // A count equal to the limit still passes: three fighters with maxObjectCount 3 allow the
    // spawn. It is refused only once another fighter has joined.
    EXPECT_NE(app->spawnLevelObject(description), nullptr) << "the fourth spawns";
    fighter();
    testing::internal::CaptureStdout();
    EXPECT_EQ(app->spawnLevelObject(description), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Spawn rejected (max limit reached: 4)...\n");
    description.typeName = "no such type";
    EXPECT_EQ(app->spawnLevelObject(description), nullptr);
    // Still one: neither the refused spawn nor the unknown type got as far as the generator.
    EXPECT_EQ(created, 1);
    GameObjectManager::instance().destroyAll();
    GameObjectFactory::registry() = saved;
}

TEST_F(GameApplicationTest, GameObjectNodesMakeTheirObjectsAtTheirPlaceWithTheirProperties)
{
    static Vec3 position;
    static std::string effectName;
    static const GameObjectNode* placing;
    static int created;
    created = 0;
    placing = nullptr;
    registerGameObjectTypeNames(); // "effect_base_zuvo" is type 8
    installTemplateHooks();
    const auto saved = GameObjectFactory::registry();
    GameObjectFactory::registerType(8, [](const fw::GameObjectInitData* data) -> fw::GameObjectBase* {
        ++created;
        position = data->position;
        placing = data->placingNode;
        const PropertyBlock block(data->definition->attributeBlock, data->definition->attributeBlockSize);
        const char* text = nullptr;
        // The text comes as a pointer and a length, so it is copied by length rather than up to a
        // terminating zero.
        u16 length = 0;
        if (block.getString("effectName", text, length))
            effectName.assign(text, length);
        // The matrix keeps its translation in row 3: 10 from the parent plus 1 from the node's own
        // x.
        EXPECT_EQ(data->definition->worldMatrix->m[3][0], 11.0f);
        return new objecttest::PlainObject;
    });
    resbuild::AttributeBlockWriter properties;
    properties.addText("effectName", "fx/fx_lantern");
    resbuild::NodeDescription lantern =
        graphNode("gameObject", "lantern", {{"spawn", 1.0f}, {"localPositionY", 2.0f}});
    lantern.parent = "place";
    lantern.objectType = "effect_base_zuvo";
    lantern.properties = properties.build();
    resbuild::NodeDescription odd = graphNode("gameObject", "odd", {{"spawn", 1.0f}});
    odd.objectType = "no such type";
    resbuild::NodeGraphDescription description;
    description.nodes = {graphNode("transform", "place", {{"translateX", 10.0f}}), lantern, odd};
    BuiltGraph graph(description);
    ASSERT_TRUE(graph.built);
    graph.passes(1);
    // Moved after the first pass, with a second pass to carry it into the world matrix. The object
    // must appear at 10 + 1 = 11, not at the 10 the node was built with; its y of 2 comes from the
    // node alone.
    graph.set("lantern", "localPositionX", 1.0f);
    graph.passes(1);

    GameObjectGeneratorRegistry& registry = GameObjectGeneratorRegistry::instance();
    EXPECT_TRUE(registry.spawn(static_cast<GameObjectNode*>(graph["lantern"])));
    EXPECT_FALSE(registry.spawn(static_cast<GameObjectNode*>(graph["odd"])))
        << "an unknown type makes nothing";
    EXPECT_EQ(created, 1);
    EXPECT_EQ(placing, graph["lantern"]) << "the node itself, which outlives the record";
    EXPECT_EQ(position.x, 11.0f);
    EXPECT_EQ(position.y, 2.0f);
    EXPECT_EQ(effectName, "fx/fx_lantern");
    GameObjectManager::instance().destroyAll();
    GameObjectFactory::registry() = saved;
}

TEST_F(GameApplicationTest, GameObjectNodesTurnedPastAHalfTurnGiveTheirObjectsARotationWithWOfZeroOrMore)
{
    static Quat orientation;
    registerGameObjectTypeNames();
    installTemplateHooks();
    const auto saved = GameObjectFactory::registry();
    GameObjectFactory::registerType(8, [](const fw::GameObjectInitData* data) -> fw::GameObjectBase* {
        orientation = data->orientation;
        return new objecttest::PlainObject;
    });
    struct Case {
        const char* attribute;
        f32 angle;
    };
    // Angles in radians to both sides of zero, up to 3.0, about 172 degrees, with 0 for no turn.
    const Case cases[] = {{"rotateX", -2.618f}, {"rotateX", 2.618f}, {"rotateY", -3.0f},
                          {"rotateZ", -2.0f},   {"rotateZ", 0.5f},   {"rotateX", 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.attribute) + " " + std::to_string(c.angle));
        resbuild::NodeDescription turned = graphNode("gameObject", "turned", {{"spawn", 1.0f}});
        turned.parent = "place";
        turned.objectType = "effect_base_zuvo";
        resbuild::NodeGraphDescription description;
        description.nodes = {graphNode("transform", "place", {{c.attribute, c.angle}}), turned};
        BuiltGraph graph(description);
        ASSERT_TRUE(graph.built);
        graph.passes(1);
        // Values no generator would give, with a negative w, so that a rotation left over from the
        // round before cannot pass for this one's.
        orientation = {9.0f, 9.0f, 9.0f, -9.0f};
        ASSERT_TRUE(
            GameObjectGeneratorRegistry::instance().spawn(static_cast<GameObjectNode*>(graph["turned"])));
        EXPECT_GE(orientation.w, 0.0f);
        // Character 6 of "rotateX" is the axis letter, so the angle goes to that axis and the
        // other two stay 0.
        const Vec3 euler = {c.attribute[6] == 'X' ? c.angle : 0.0f, c.attribute[6] == 'Y' ? c.angle : 0.0f,
                            c.attribute[6] == 'Z' ? c.angle : 0.0f};
        const Quat expected = quatFromEuler(euler, EULER_XYZ);
        // A quaternion and its negative are the same rotation, so the dot product of two equal
        // turns is 1 or -1. Its size is compared, and the sign of w has a check of its own.
        const f32 dot = orientation.x * expected.x + orientation.y * expected.y + orientation.z * expected.z +
                        orientation.w * expected.w;
        EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-4f) << "the same turn";
        GameObjectManager::instance().destroyAll();
    }
    GameObjectFactory::registry() = saved;
}

} // namespace

namespace {

TEST_F(GameApplicationTest, PendulumCommandsStartAndStopTheSwing)
{
    createScriptState();
    registerGameScriptCommands(g_luaState);
    ASSERT_TRUE(
        runScriptText("cEnable_Pendulum_Gravity({swingTime = 2, swingAngle = 90, swingAxisRotation = 90})"));
    // The script gives degrees and the application keeps radians: 90 becomes 1.5707963. An axis
    // rotation of 90 turns the swing axis to (0, 1).
    EXPECT_TRUE(app->pendulumActive);
    EXPECT_FLOAT_EQ(app->pendulumPeriod, 2.0f);
    EXPECT_NEAR(app->pendulumAmplitude, 1.5707963f, 1e-6f);
    EXPECT_NEAR(app->pendulumAxis.x, 0.0f, 1e-6f);
    EXPECT_NEAR(app->pendulumAxis.y, 1.0f, 1e-6f);
    ASSERT_TRUE(runScriptText("cEnable_Pendulum_Gravity({swingTime = 5})"));
    EXPECT_FLOAT_EQ(app->pendulumPeriod, 2.0f) << "a running swing is not changed";
    // Put in mid-swing by hand to tell the two ways of stopping apart: with finishCurrentSwing the
    // time stays at 0.5, without it the time goes back to 0.
    app->pendulumTime = 0.5f;
    ASSERT_TRUE(runScriptText("cDisable_Pendulum_Gravity({finishCurrentSwing = true})"));
    EXPECT_FALSE(app->pendulumActive);
    EXPECT_FLOAT_EQ(app->pendulumTime, 0.5f) << "the swing runs to its end";
    ASSERT_TRUE(runScriptText("cDisable_Pendulum_Gravity({})"));
    EXPECT_FLOAT_EQ(app->pendulumTime, 0.0f);
}

// Stopping the swing puts the kit world's gravity back to straight down, and a swing turns it.
TEST_F(GameApplicationTest, ThePendulumTurnsTheKitWorldsGravity)
{
    auto* world = new fw::World;
    world->physicsWorld->createWorld({-100.0f, -100.0f, -100.0f, 0.0f}, {100.0f, 100.0f, 100.0f, 0.0f});
    fw::setGameInstance(world); // the game application deletes it
    phys::World* kit = world->physicsWorld->kitWorld();
    ASSERT_NE(kit, nullptr);
    // No swing has started yet; the call still has to set gravity straight down.
    app->stopPendulumGravity(false);
    EXPECT_FLOAT_EQ(kit->gravity().z, -9.81f);
    EXPECT_FLOAT_EQ(kit->gravity().x, 0.0f);

    // With a period of 2 seconds, the frame of 0.5 below is a quarter of it, where a sine is at
    // its peak. Gravity is then turned the full 90 degrees about y, out of z and into x, with
    // nearly its whole 9.81.
    app->startPendulumGravity(2.0f, 90.0f, {0.0f, 1.0f, 0.0f});
    app->pendulumTime = 0.0f;
    app->frameUpdate(0.5f); // a quarter of the swing: the full angle
    EXPECT_GT(std::fabs(kit->gravity().x) + std::fabs(kit->gravity().y), 9.0f) << "gravity swung sideways";
    app->stopPendulumGravity(false);
    EXPECT_FLOAT_EQ(kit->gravity().z, -9.81f);
}

// Each frame the characters nobody drives go to the computer, and the navigation turn moves on
// to the next fighting character.
TEST_F(GameApplicationTest, TheFrameHandsIdleCharactersToTheComputerAndPassesTheTurnOn)
{
    apptest::PlayerSpecies species;
    Combat* first =
        Combat::setupCharacter("brolk_troll", {0.0f, 0.0f, 0.0f}, kQuatIdentity, nullptr, nullptr);
    Combat* second =
        Combat::setupCharacter("lirra_troll", {3.0f, 0.0f, 0.0f}, kQuatIdentity, nullptr, nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    Combat* hero = apptest::PlayerSpecies::makePlayer("brolk_troll", {6.0f, 0.0f, 0.0f});
    ASSERT_NE(hero, nullptr);
    // Takes control away from both so that the frame has someone to hand over; the hero keeps the
    // player's control and must not be touched.
    first->setControlMode(kControlModeNone, false);
    second->setControlMode(kControlModeNone, false);
    Combat* const turn = Combat::currentTurn();
    ASSERT_NE(turn, nullptr);
    app->frameUpdate(1.0f / 60.0f);
    EXPECT_EQ(first->controlMode(), kControlModeAI);
    EXPECT_EQ(second->controlMode(), kControlModeAI);
    EXPECT_EQ(hero->controlMode(), kControlModePlayer) << "the player keeps its control";
    EXPECT_NE(Combat::currentTurn(), turn) << "one step round the ring";
    // With the frame above this makes three, one for each character in the ring, which brings the
    // turn back to where it began.
    app->frameUpdate(1.0f / 60.0f);
    app->frameUpdate(1.0f / 60.0f);
    EXPECT_EQ(Combat::currentTurn(), turn) << "three characters, three frames: round once";
}

} // namespace
