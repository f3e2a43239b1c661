/*
 * Checks the course of a level: launch, the wait for loading, a running story or smash level,
 * screen fades, the player's death and respawn, the exit and the teardown. Tests call LevelFlow's
 * update with a frame time and set its phase, timers and the app's level state by hand to reach a
 * point without a real load. A death is spread over updates: a delay while the screen darkens, one
 * clean-up that sets respawnPending, then the respawn in the next update. Scripts that the flow
 * runs are listed by name, and fades are read back as drawn sprites.
 */
#include "StatesFixture.h"

#include "app/World.h"
#include "app/level/LevelObjectFlow.h"
#include "app/level/PlayerCharacter.h"
#include "app/states/State_GamePlay.h"
#include "body/AnimNameTable.h"
#include "gameobject/GameObjectManager.h"
#include "physics/PhysicsWorld.h"
#include "script/LevelScriptData.h"
#include "tests/app/PlayerFixture.h"
#include "tests/script/ScriptFixture.h"
#include "tests/support/GameObjects.h"
#include "tests/support/NodeGraphs.h"
#include "ui/hud/Hud.h"
#include "world/pickups/FairyDust.h"
#include "world/pickups/GOBPickupCoin.h"
#include "world/smash/SmashRecord.h"
#include "world/triggers/GOBTriggerPlayerRegions.h"

#include <cmath>
#include <memory>

namespace {

constexpr f32 kFrame = 1.0f / 60.0f;

// The level flow's scripts run on a script state of the test's own, listed as they run.
class LevelFlowTest : public StatesFixture {
protected:
    void SetUp() override
    {
        StatesFixture::SetUp();
        createScriptState();
        // The recorder attaches to g_luaState, so the script state is created first.
        scripts.attach(g_luaState);
        species = std::make_unique<apptest::PlayerSpecies>();
    }
    void TearDown() override
    {
        species.reset();
        scripts.detach();
        closeScriptState();
        StatesFixture::TearDown();
    }

    LevelFlow& levelFlow = LevelFlow::instance();
    LevelScriptsRan scripts;
    std::unique_ptr<apptest::PlayerSpecies> species;

    static Combat* player() { return Combat::findPlayerCombat(); }
    // The level's frame as the game runs it: the flow's update, then the objects the frame
    // removed are deleted.
    void frame(f32 dt = kFrame)
    {
        // update only queues removed objects; flushDeletes frees them. A test that wants to look
        // at a removed object calls levelFlow.update itself and flushes later.
        levelFlow.update(dt);
        GameObjectManager::instance().flushDeletes();
    }

    // Every sprite drawn by one drawOverlay, as alpha values.
    std::vector<f32> overlayAlphas()
    {
        // drawOverlay uses up overlayAlpha, so a second call without an update between them does
        // not give the same list.
        drawn2D().clear();
        levelFlow.drawOverlay();
        std::vector<f32> alphas;
        for (const Drawn2D& call : sprites())
            alphas.push_back(call.colour[3]);
        return alphas;
    }

    // A story level running, with the player alive when the level has a start spot (the level
    // graph's, when withStartSpot is null).
    void startStoryLevel(const bool* withStartSpot)
    {
        // A null pointer leaves the game's own answer in place and then counts on the level graph
        // to have a start spot, so a player is still expected at the end.
        if (withStartSpot)
            stateTestGame()->setHasStartSpot(*withStartSpot);
        flow.registerState("game play", new State_GamePlay);
        flow.update(0.0f);
        levelFlow.prepareLaunch(false);
        // The phase and the level state are set by hand in place of a real load; the one update
        // below then finds game play on top and a running level, starts the story and makes the
        // player.
        levelFlow.phase = LEVEL_PHASE_LOADING;
        app.levelState = fw::LEVEL_RUNNING;
        levelFlow.update(kFrame);
        ASSERT_EQ(levelFlow.phase, LEVEL_PHASE_STORY_RUNNING);
        ASSERT_EQ(player() != nullptr, !withStartSpot || *withStartSpot);
    }
    // An address prefers the pointer overload: bool* to const bool* ranks above bool* to bool, so
    // this does not call itself. A literal nullptr also picks the pointer one.
    void startStoryLevel(bool withStartSpot = true) { startStoryLevel(&withStartSpot); }
};

TEST_F(LevelFlowTest, FadeRisesRunsItsScriptsAndEnds)
{
    levelFlow.startFade(1.0f, 1.5f, FADE_WHITE, "fadedOut", "fadedBackIn");
    // Mirrors fadeElapsed, which starts a hair above 0 because 0 means that no fade runs.
    f32 t = 0.00001f;
    bool sawFadedOut = false;
    for (int frame = 1; frame <= 200 && levelFlow.fadeElapsed != 0.0f; ++frame) {
        levelFlow.update(0.1f);
        t += 0.1f;
        if (t < 1.0f) {
            EXPECT_NEAR(levelFlow.overlayAlpha, t, 1e-4f) << t;
            EXPECT_TRUE(scripts.ran().empty());
        } else if (t < 2.5f) {
            // The list keeps every name so far, so a size of 1 on each of these frames shows that
            // the script ran once, not per frame.
            const auto ran = scripts.ran();
            ASSERT_EQ(ran.size(), 1u);
            EXPECT_EQ(ran[0], "fadedOut");
            if (!sawFadedOut) { // the first frame at or after 1.0 s
                EXPECT_NEAR(t, 1.0f, 0.11f);
            }
            sawFadedOut = true;
            // At t = 1.6, for example, alpha is 1 - 0.6 / 1.5 = 0.6.
            EXPECT_NEAR(levelFlow.overlayAlpha, 1.0f - (t - 1.0f) / 1.5f, 1e-4f) << t;
        }
    }
    EXPECT_TRUE(sawFadedOut);
    EXPECT_EQ(levelFlow.fadeElapsed, 0.0f);
    EXPECT_EQ(levelFlow.overlayAlpha, 0.0f);
    const auto ran = scripts.ran();
    ASSERT_EQ(ran.size(), 2u);
    EXPECT_EQ(ran[1], "fadedBackIn");
    EXPECT_GT(t, 2.5f);
    // The names are emptied once run, so they cannot run again with a later fade.
    EXPECT_TRUE(levelFlow.onFadedOut.empty());
    EXPECT_TRUE(levelFlow.onFadedBackIn.empty());
}

TEST_F(LevelFlowTest, FadeWithNoOutTimeStartsNearFullColour)
{
    // With no rise to wait for, the first update runs the script and is already fading back: 1 -
    // 0.01668 / 0.5 = 0.967.
    levelFlow.startFade(0.0f, 0.5f, FADE_BLACK, "out", nullptr);
    levelFlow.update(kFrame);
    EXPECT_NEAR(levelFlow.overlayAlpha, 1.0f - (0.00001f + kFrame) / 0.5f, 1e-5f);
    EXPECT_EQ(scripts.ran(), std::vector<std::string>{"out"});
}

TEST_F(LevelFlowTest, OverlayColourCodes)
{
    struct Case {
        u32 code;
        f32 r, g, b;
    };
    for (const Case& c : {Case{0, 0, 0, 0}, Case{1, 1, 1, 1}, Case{2, 0, 0, 1}, Case{3, 0.2f, 0.7f, 0.2f},
                          Case{9, 0.2f, 0.7f, 0.2f}}) {
        levelFlow.fadeColour = c.code;
        // Set for each case, as the draw below puts it back to 0.
        levelFlow.overlayAlpha = 0.5f;
        drawn2D().clear();
        levelFlow.drawOverlay();
        const auto drawn = sprites();
        ASSERT_EQ(drawn.size(), 1u) << c.code;
        EXPECT_FLOAT_EQ(drawn[0].colour[0], c.r) << c.code;
        EXPECT_FLOAT_EQ(drawn[0].colour[1], c.g) << c.code;
        EXPECT_FLOAT_EQ(drawn[0].colour[2], c.b) << c.code;
        EXPECT_FLOAT_EQ(drawn[0].colour[3], 0.5f);
        EXPECT_EQ(levelFlow.overlayAlpha, 0.0f) << "consumed by the draw";
    }
}

TEST_F(LevelFlowTest, StoryStartSpawnsTheDefaultCharacterAndFadesIn)
{
    ASSERT_NO_FATAL_FAILURE(startStoryLevel());
    EXPECT_EQ(levelFlow.levelMenuIndex, kLevelMenuIndexCap) << "unknown to the level list";
    EXPECT_TRUE(gameValues().playerControl);
    EXPECT_EQ(std::string(gameValues().levelVersion.c_str()), "default");
    EXPECT_EQ(levelFlow.fadeInTime, kLevelStartFadeIn);
    EXPECT_NE(levelFlow.fadeElapsed, 0.0f);
    EXPECT_EQ(levelFlow.overlayAlpha, 1.0f);
}

// Level data that counts the auto-spawns of its object groups.
class CountingLevelData : public LevelScriptData {
public:
    void updateTemplate(const LevelTemplateEntry&) override {}
    void updateObjectGroup(const LevelObjectGroupEntry&) override {}
    void updateMarker(const LevelMarkerEntry&) override {}
    void updateMarkerGroup(const LevelMarkerGroupEntry&) override {}
    void autoSpawnGroups() override { ++autoSpawns; }
    void resetObjectGroups() override {}
    void destroyAll() override {}
    int autoSpawns = 0;
};

TEST_F(LevelFlowTest, StoryStartAutoSpawnsTheLevelDatasObjectGroups)
{
    LevelScriptData* const earlier = levelScriptData();
    CountingLevelData data;
    setLevelScriptData(&data);
    // Not wrapped in ASSERT_NO_FATAL_FAILURE: a failure inside still comes back here, so the
    // earlier data is put back before the local one dies.
    startStoryLevel();
    setLevelScriptData(earlier);
    EXPECT_EQ(data.autoSpawns, 1);
}

TEST_F(LevelFlowTest, LoadingWaitsForGamePlayOnTopAndARunningLevel)
{
    flow.registerState("loading", new LoadingState);
    flow.registerState("game play", new State_GamePlay);
    flow.update(0.0f); // "loading" is the bottom
    // Three conditions are held back in turn: game play on top, a running level and a level graph.
    // Only with all three does the phase move on.
    levelFlow.prepareLaunch(false);
    levelFlow.phase = LEVEL_PHASE_LOADING;
    app.levelState = fw::LEVEL_RUNNING;
    levelFlow.update(kFrame);
    EXPECT_EQ(levelFlow.phase, LEVEL_PHASE_LOADING) << "loading is on top";
    flow.changeState("game play", 0.0f, false);
    flow.update(0.0f);
    app.levelState = fw::LEVEL_LOADING;
    levelFlow.update(kFrame);
    EXPECT_EQ(levelFlow.phase, LEVEL_PHASE_LOADING) << "the level is not running";
    app.levelState = fw::LEVEL_RUNNING;
    stateTestGame()->setHasLevelGraph(false);
    levelFlow.update(kFrame);
    EXPECT_EQ(levelFlow.phase, LEVEL_PHASE_LOADING) << "no level graph";
    stateTestGame()->setHasLevelGraph(true);
    levelFlow.update(kFrame);
    EXPECT_EQ(levelFlow.phase, LEVEL_PHASE_STORY_RUNNING);
}

TEST_F(LevelFlowTest, DeathDarkensCleansUpOnceAndRespawnsNextFrame)
{
    ASSERT_NO_FATAL_FAILURE(startStoryLevel());
    for (int i = 0; i < 60; ++i)
        levelFlow.update(kFrame); // the start fade is over
    GameObjectManager& manager = GameObjectManager::instance();
    auto* leftover = new objecttest::PlainObject;
    manager.adopt(leftover);
    manager.addToGroup(kGroupRespawnFirst, leftover);
    manager.addToGroup(kGroupRemovedOnDeath, leftover); // not linked: it stays
    // A teleport region (group 20) about to move the player: the clean-up drops the move.
    fw::GameObjectInitData regionRecord;
    regionRecord.typeId = GOBTriggerPlayerTeleport::kTypeId;
    auto* region = static_cast<GOBTriggerPlayerTeleport*>(GOBTriggerPlayerTeleport::create(&regionRecord));
    manager.adopt(region);
    region->fadeOut = 0.5f;
    // A weak reference shows both stages: still set while the object waits in the queue, null once
    // flushDeletes has freed it.
    WeakObjectRef<fw::GameObjectBase> dying;
    dying.set(static_cast<ComplexObject*>(player()));
    apptest::PlayerSpecies::killPlayer();
    int cleanUpFrame = -1;
    for (int frame = 1; frame <= 300 && cleanUpFrame < 0; ++frame) {
        // No flush in this loop, so the queue can be read after the clean-up.
        levelFlow.update(kFrame);
        if (levelFlow.respawnPending)
            cleanUpFrame = frame;
        else
            EXPECT_EQ(region->fadeOut, 0.5f);
    }
    // 3.5 s of 1/60 s frames: the frame whose update crosses 3.5 s (the summed frame times may
    // land just below 3.5 at frame 210).
    EXPECT_GE(cleanUpFrame, 210);
    EXPECT_LE(cleanUpFrame, 211);
    EXPECT_EQ(region->fadeOut, 0.0f);
    ASSERT_NE(dying.target(), nullptr);
    EXPECT_FALSE(static_cast<ComplexObject*>(dying.target())->isPlayerCharacter()) << "unmade (behaviour 41)";
    EXPECT_FALSE(Combat::of(dying.target())->isSetUp) << "removed from the world with the level's fighters";
    const std::vector<fw::GameObjectBase*> removed = {dying.target()};
    EXPECT_EQ(manager.queuedDeletes(), removed) << "the unlinked leftover stays";
    manager.flushDeletes();
    EXPECT_EQ(dying.target(), nullptr);
    EXPECT_EQ(levelFlow.aliveTime, 0.0f);
    EXPECT_GE(levelFlow.deadTime, kDeathDelay);
    const auto atDeath = overlayAlphas();
    ASSERT_EQ(atDeath.size(), 1u);
    EXPECT_EQ(atDeath[0], 1.0f) << "full colour at 3.5 s";

    levelFlow.update(kFrame); // the respawn
    EXPECT_EQ(levelFlow.respawnPending, 0);
    ASSERT_NE(player(), nullptr);
    EXPECT_FALSE(player()->CombatTarget::isDead());
    EXPECT_EQ(levelFlow.deadTime, 0.0f);
    EXPECT_GT(levelFlow.aliveTime, 0.0f);
    // The fade and the first second of life each draw their own black quad.
    const auto afterRespawn = overlayAlphas();
    ASSERT_EQ(afterRespawn.size(), 2u);
    // The first quad is the respawn fade, one frame old; the second falls from 1 with aliveTime
    // and is gone after a second of life.
    EXPECT_NEAR(afterRespawn[0], 1.0f - (0.00001f + kFrame) / kRespawnFadeIn, 1e-4f);
    EXPECT_NEAR(afterRespawn[1], 1.0f - levelFlow.aliveTime, 1e-5f);
}

// The level start deletes the coins left in group 13 (a mote stays) and zeroes the fairy-dust
// sound guards, which every frame then counts down; a death's clean-up deletes the coins too.
TEST_F(LevelFlowTest, TheLevelStartAndADeathClearTheCoinsAndTheFramesCountTheDustGuards)
{
    GameObjectManager& manager = GameObjectManager::instance();
    fw::GameObjectInitData record;
    auto* coin = new GOBPickupCoin(record);
    manager.adopt(coin);
    auto* mote = new OBJFairyDust;
    manager.adopt(mote);
    // One frame cannot count 0.5 down to 0, so the 0 checked below can only come from the level
    // start.
    FairyDust::soundCooldowns()[0] = 0.5f;
    FairyDust::soundCooldowns()[1] = 0.5f;
    ASSERT_NO_FATAL_FAILURE(startStoryLevel());
    EXPECT_TRUE(coin->pendingDelete);
    EXPECT_FALSE(mote->pendingDelete);
    EXPECT_EQ(FairyDust::soundCooldowns()[1], 0.0f);
    // Playing dust out sets guard 1 to the full interval, and the next update takes one frame off.
    FairyDust::playOut({0.0f, 0.0f, 0.0f});
    levelFlow.update(kFrame);
    EXPECT_NEAR(FairyDust::soundCooldowns()[1], FairyDust::kSpillSoundInterval - kFrame, 1e-6f);
    manager.flushDeletes();

    auto* later = new GOBPickupCoin(record);
    manager.adopt(later);
    cleanUpObjectsAfterDeath();
    EXPECT_TRUE(later->pendingDelete);
    EXPECT_FALSE(mote->pendingDelete);
    manager.flushDeletes();
}

TEST_F(LevelFlowTest, CheckpointCharacterAndPlaceAreUsedOnRespawn)
{
    ASSERT_NO_FATAL_FAILURE(startStoryLevel());
    // Control passes to a character of another species, as "cPlayer_Control_Switch" hands it.
    Combat* first = player();
    ASSERT_NE(first, nullptr);
    // The first character gives up control before the second is made, so there is one player at a
    // time and player() finds the new one.
    first->setControlMode(kControlModeNone, false);
    ASSERT_NE(apptest::PlayerSpecies::makePlayer("lirra_troll", {5.0f, 0.0f, 0.0f}), nullptr);
    const f32 position[3] = {1.0f, 2.0f, 3.0f};
    // Dividing by the length 2 gives w = -1; turning the sign of all four parts gives w = 1, the
    // same rotation.
    const f32 orientation[4] = {0.0f, 0.0f, 0.0f, -2.0f}; // not normalised, w negative
    // The checkpoint takes the species of whoever is in control now, not of the character the
    // level began with. The leading false turns off auto-spawning on respawn.
    levelFlow.setCheckpoint(false, position, orientation, "afterRespawn", nullptr);
    EXPECT_EQ(std::string(levelFlow.checkpointCharacter.c_str()), "lirra_troll");
    Hud::instance().setHelpString("help_jump");
    apptest::PlayerSpecies::killPlayer();
    for (int i = 0; i < 300 && !levelFlow.respawnPending; ++i)
        frame();
    EXPECT_TRUE(Hud::instance().helpKey.empty()) << "the death's clean-up empties the help line";
    // Drops the names run so far, so that only the respawn's script is left to compare.
    scripts.forget();
    LevelScriptData* const earlier = levelScriptData();
    CountingLevelData data;
    setLevelScriptData(&data);
    levelFlow.update(kFrame);
    setLevelScriptData(earlier);
    ASSERT_NE(player(), nullptr);
    EXPECT_STREQ(playerCharacter::speciesName(), "lirra_troll");
    Vec3 at;
    Quat facing;
    ASSERT_TRUE(playerCharacter::pose(at, facing));
    EXPECT_EQ(at.x, 1.0f);
    EXPECT_EQ(at.y, 2.0f);
    EXPECT_EQ(facing.w, 1.0f) << "normalised with w >= 0";
    EXPECT_EQ(data.autoSpawns, 0) << "autoSpawn_on_Respawn off";
    EXPECT_EQ(scripts.ran(), std::vector<std::string>{"afterRespawn"});
}

TEST_F(LevelFlowTest, LevelWithoutStartSpotHasNoPlayerAndRespawnsAgain)
{
    ASSERT_NO_FATAL_FAILURE(startStoryLevel(false));
    // No one has died here: the dead time runs because there is no player. The respawn then finds
    // no start spot either and again makes no player.
    for (int i = 0; i < 300 && !levelFlow.respawnPending; ++i)
        levelFlow.update(kFrame);
    EXPECT_EQ(levelFlow.respawnPending, 1) << "a missing player counts as dead";
    levelFlow.update(kFrame);
    EXPECT_EQ(player(), nullptr);
}

TEST_F(LevelFlowTest, TheLaunchTellsThePhysicsWorldWhetherTheComingLevelIsACastleSmashOne)
{
    PhysicsWorld* physics = fw::gamePhysicsWorld();
    ASSERT_NE(physics, nullptr);
    levelFlow.prepareLaunch(true);
    EXPECT_EQ(physics->castleSmashFlag, 1);
    levelFlow.prepareLaunch(false);
    EXPECT_EQ(physics->castleSmashFlag, 0);
    fw::World* game = fw::gameInstance();
    // The physics pointer taken above is still valid with no game instance set, which lets the
    // last line read the flag.
    fw::setGameInstance(nullptr);
    levelFlow.prepareLaunch(true); // no game instance, no physics world: the launch goes on
    fw::setGameInstance(game);
    EXPECT_EQ(levelFlow.active, 1);
    // Still 0 from the launch before, although this one passed true: the world was not reached.
    EXPECT_EQ(physics->castleSmashFlag, 0);
}

TEST_F(LevelFlowTest, SmashLevelHasNoDeathWatchAndRespawnsWithoutPlayer)
{
    levelFlow.prepareLaunch(true);
    EXPECT_FALSE(levelFlow.launchStoryLevel("levels/docks")) << "the other kind";
    EXPECT_EQ(levelFlow.phase, LEVEL_PHASE_NONE);
    levelFlow.runPhase(LEVEL_PHASE_SMASH_RUNNING);
    EXPECT_TRUE(smash::smashRecord().active) << "the smash phase starts the mode";
    // 400 frames are 6.7 s, well past the 3.5 s after which a story level without a player would
    // clean up.
    for (int i = 0; i < 400; ++i)
        levelFlow.update(kFrame);
    EXPECT_EQ(levelFlow.deadTime, 0.0f);
    EXPECT_EQ(levelFlow.respawnPending, 0);
    levelFlow.setOnReSpawn("smashRespawn");
    levelFlow.respawnPending = 1;
    levelFlow.update(kFrame);
    EXPECT_EQ(player(), nullptr);
    EXPECT_FALSE(gameValues().playerControl);
    const auto ran = scripts.ran();
    ASSERT_FALSE(ran.empty());
    EXPECT_EQ(ran.back(), "smashRespawn");
    levelFlow.teardown();
    EXPECT_FALSE(smash::smashRecord().active) << "leaving the smash phase resets the mode";
}

TEST_F(LevelFlowTest, ExitFadeRunsTheLevelAdvanceAndStopsTheFrame)
{
    ASSERT_NO_FATAL_FAILURE(startStoryLevel());
    levelFlow.exitSkipMenus = 1;
    // Half of the exit time is left after the next update, so alpha is 1 - 0.25 / 0.5 = 0.5.
    levelFlow.exitRemaining = levelFlow.exitDuration = 0.5f;
    // A marker that shows when the advance has run: it stays 7 until the exit time is used up,
    // then goes to 0.
    Hud::instance().coinTimer = 7.0f; // the advance shows the HUD's coin counter again
    levelFlow.update(0.25f);
    EXPECT_NEAR(levelFlow.overlayAlpha, 0.5f, 1e-5f);
    EXPECT_EQ(Hud::instance().coinTimer, 7.0f);
    // The player is dead in the update that ends the exit (0.3 against 0.25 left). The death watch
    // would count deadTime up, so a 0 shows that it was not reached.
    apptest::PlayerSpecies::killPlayer();
    levelFlow.update(0.3f);
    EXPECT_EQ(Hud::instance().coinTimer, 0.0f);
    EXPECT_EQ(levelFlow.exitRemaining, 0.0f);
    EXPECT_EQ(levelFlow.deadTime, 0.0f) << "the rest of the frame is skipped";
}

TEST_F(LevelFlowTest, TeardownReturnsToIdle)
{
    ASSERT_NO_FATAL_FAILURE(startStoryLevel());
    // Kept because player() may no longer find it afterwards; teardown only queues the object, so
    // it can still be read.
    fw::GameObjectBase* hero = static_cast<ComplexObject*>(player());
    GameObjectManager& manager = GameObjectManager::instance();
    objecttest::PlainObject* leftovers[3] = {new objecttest::PlainObject, new objecttest::PlainObject,
                                             new objecttest::PlainObject};
    // One object for each fate: the first two groups are emptied by teardown, the third is left
    // alone.
    const int groupOf[3] = {kGroupCombatCharacters, kGroupRemovedAtTeardown, kGroupRespawnFirst};
    for (int i = 0; i < 3; ++i) {
        manager.adopt(leftovers[i]);
        manager.addToGroup(groupOf[i], leftovers[i]);
    }
    app.pauseSimulation();
    static const char kRunTimeName[] = "teardown_attack";
    registerAnimName(kRunTimeName, 0.0f);
    // Run-time names get indexes from kFirstFree up; find gives 0 for a name it does not hold.
    ASSERT_GE(AnimNameTable::find(kRunTimeName), AnimNameTable::kFirstFree);
    levelFlow.teardown();
    EXPECT_EQ(levelFlow.active, 0);
    EXPECT_EQ(levelFlow.phase, LEVEL_PHASE_NONE);
    EXPECT_EQ(levelFlow.smashMode, 0);
    EXPECT_EQ(levelFlow.respawnPending, 1);
    EXPECT_FALSE(app.isSimulationPaused());
    EXPECT_FALSE(Combat::of(hero)->isSetUp) << "the player is removed from the world first";
    EXPECT_FALSE(static_cast<ComplexObject*>(hero)->isPlayerCharacter());
    // The player, the combat characters and the teardown group go; the rest stays.
    const std::vector<fw::GameObjectBase*> doomed = {hero, leftovers[0], leftovers[1]};
    // The order counts too: the player, then the combat characters, then the teardown group.
    EXPECT_EQ(manager.queuedDeletes(), doomed);
    EXPECT_EQ(AnimNameTable::find(kRunTimeName), 0) << "the run-time names go with the level's records";
}

TEST_F(LevelFlowTest, LaunchGoesThroughLoading)
{
    flow.registerState("game play", new State_GamePlay);
    flow.registerState("loading", new LoadingState);
    flow.update(0.0f);
    levelFlow.prepareLaunch(false);
    EXPECT_TRUE(levelFlow.launchStoryLevel("levels/docks"));
    EXPECT_EQ(levelFlow.phase, LEVEL_PHASE_LOADING);
    EXPECT_STREQ(nextLevelPath(), "levels/docks");
    EXPECT_STREQ(nextStateName(), "game play");
    flow.update(0.0f);
    EXPECT_STREQ(flow.topName(), "loading");
}

TEST_F(LevelFlowTest, StartSpotComesFromTheLevelGraph)
{
    installNodeTypes();
    resbuild::NodeGraphDescription description;
    // Different x values tell the two spots apart: 4 would mean that startspot was used.
    description.nodes = {
        graphNode("locator", "startspot", {{"localPositionX", 4.0f}}),
        graphNode("locator", "startspot0", {{"localPositionX", 7.0f}, {"localPositionZ", -2.0f}})};
    BuiltGraph graph(description);
    ASSERT_TRUE(graph.built);
    // This test's own world replaces the fixture's, so it has to be taken out again before it dies
    // at the end.
    auto world = std::make_unique<fw::World>();
    world->levelGraph = &graph.graph;
    fw::setGameInstance(world.get());
    ASSERT_NO_FATAL_FAILURE(startStoryLevel(nullptr));
    Vec3 at;
    Quat facing;
    ASSERT_TRUE(playerCharacter::pose(at, facing));
    EXPECT_EQ(at.x, 7.0f) << "startspot0 comes first";
    EXPECT_EQ(at.z, -2.0f);
    EXPECT_EQ(facing.w, 1.0f);

    // The player's body steps in this world's physics: it goes before the world does.
    world->levelGraph = nullptr;
    fw::setGameInstance(nullptr);
    species.reset();
}

TEST(LevelFlowNamesTest, CompanionSpecies)
{
    struct Case {
        const char* name;
        const char* companion; // null: none
    };
    // A trailing 2 turns into 1 and is tried first, so brolk_knight_2 gives brolk_knight_1 and not
    // brolk_troll. The trailing 1 of gnome_1 gives none, nor do names that fit no rule, the empty
    // one included.
    const Case cases[] = {
        {"brolk_knight", "brolk_troll"},
        {"lirra_funeral", "lirra_troll"},
        {"sleeping_maiden_funeral", "sleeping_maiden"},
        {"royal_chef", "royal_attendant"},
        {"captain_barb_02", "captain_barb_01"},
        {"brolk_knight_2", "brolk_knight_1"}, // the digit rule comes first
        {"gnome_1", nullptr},
        {"cyclops", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        FixedString<64> out;
        const bool found = companionSpecies(c.name, out);
        EXPECT_EQ(found, c.companion != nullptr) << c.name;
        if (c.companion) {
            EXPECT_STREQ(out.c_str(), c.companion) << c.name;
        }
    }
}

TEST(LevelFlowNamesTest, NamesAreCutTo47Characters)
{
    LevelFlow flow;
    const std::string longName(80, 'x');
    // 80 characters go in and 47 are kept; a null name leaves the string empty.
    flow.startFade(1.0f, 1.0f, FADE_BLACK, longName.c_str(), nullptr);
    EXPECT_EQ(flow.onFadedOut.length(), 47);
    EXPECT_TRUE(flow.onFadedBackIn.empty());
}

} // namespace
