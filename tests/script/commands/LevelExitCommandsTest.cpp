/*
 * Runs the script commands cLevel_Exit and cLevel_CheckPoint, and the C++ advance gotoNextLevel,
 * against a small Lua level list and checks what they leave behind. An exit goes from the script
 * call to the level flow, which counts down a fade if there is one, then asks the list for the
 * next level, pays the bonus and queues a state change. That change takes effect only when the
 * state flow is next updated. Checkpoint tests add cells and markers on top of the same fixture.
 * Much of the state is in singletons and globals, so setup and teardown reset it and depend on
 * their order.
 */
#include "script/commands/LevelExitCommands.h"

#include "app/GameApplication.h"
#include "app/World.h"
#include "app/level/LevelStats.h"
#include "app/save/MemcardManager.h"
#include "app/states/State_NextLevel.h"
#include "body/Critter.h"
#include "combat/CombatKind.h"
#include "control/ControlFactory.h"
#include "control/ZUvoBipedControl.h"
#include "core/Quat.h"
#include "gameobject/ComplexObject.h"
#include "gameobject/GameObjTempl.h"
#include "gameobject/GameObjectManager.h"
#include "script/ScriptState.h"
#include "script/commands/ScriptCommands.h"
#include "tests/app/states/StatesFixture.h"
#include "tests/scene/SceneFixtures.h"
#include "tests/script/ScriptFixture.h"
#include "tests/script/commands/CommandFighters.h"
#include "tests/support/PropSets.h"
#include "ui/hud/Hud.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>
#include <string>

namespace {

// Gives the state names something to resolve to without behaviour of its own, so the tests can
// judge a transition by the name on top alone.
class EmptyState : public zuvo::ZUvoGameState {};

// A level list: "levels/forest" (chapter 2, level 3) leads to the table in the global nextLevel.
// Each function notes its arguments. A quest done pays.
constexpr const char* kLevelList =
    "endoflevel_stats = {poundsFor_List = {newQuest = 100}} "
    "nextLevel = {levelFile = 'levels/caves', levelVersion = 'night', chapterIndex = 2, levelIndex = 4} "
    "function levelList_getData_FromLevelFile(file, version) "
    "  dataAsked = file .. '|' .. version "
    "  if file == 'levels/forest' then return {chapterIndex = 2.7, levelIndex = '3'} end "
    "end "
    "function levelList_getNextLevel_FromIndex(chapter, level) "
    "  nextAsked = chapter .. ',' .. level "
    "  if chapter == 2 and level == 3 then return nextLevel end "
    "end";

// A game application owns the program's values and the way back to the menu; the level flow
// and the game flow of the state tests; a script state with the commands and the level list.
class LevelExitTest : public StatesFixture {
protected:
    // Level name and version form the question put to the list, so a plain advance asks for
    // "levels/forest|day". The commands are registered before any test script runs.
    // g_showEndOfLevelMenus starts false so that a later true must have been written by the
    // advance.
    void SetUp() override
    {
        StatesFixture::SetUp();
        game = std::make_unique<GameApplication>();
        g_app = &app;
        app.setLevelName("levels/forest");
        game->levelVersion.assign("day");
        for (const char* name : {"game play", kNextLevelStateName, "loading"})
            flow.registerState(name, new EmptyState);
        // Runs whatever is queued so far, because tests take hasPendingTransitions() as the effect
        // of an exit.
        flow.update(0.0f);
        createScriptState();
        L = g_luaState;
        registerGameScriptCommands(L);
        fighters.declare(L);
        ASSERT_EQ(run(kLevelList), "");
        LevelStats::instance().clear();
        currentProfile().reset();
        MarkerManager::instance().reset();
        Hud::instance().coinTimer = 100000.0f;
        g_showEndOfLevelMenus = false;
    }
    // Game objects go first, while the script state and the declared fighters still exist. The
    // flow pointer is cleared only around the destruction of the game application and put back
    // before the base teardown runs.
    void TearDown() override
    {
        GameObjectManager::instance().destroyAll();
        fighters.forget();
        closeScriptState();
        stateTestGame().reset(); // the fixture's game instance, which is not the game application's
        g_gameFlow = nullptr;    // the game application would delete the fixture's flow
        game.reset();
        g_gameFlow = &flow;
        MarkerManager::instance().reset();
        currentProfile().reset();
        StatesFixture::TearDown();
    }

    std::string run(const char* code) { return runScript(L, code); }
    std::string global(const char* name) { return scriptGlobal(L, name); }

    // The top state once the queued changes have run.
    std::string stateAfterChanges()
    {
        // Zero seconds pass, so queued changes are carried out without advancing time. An empty
        // stack gives a null name, which becomes "" to keep the comparison with a string valid.
        flow.update(0.0f);
        return flow.topName() ? flow.topName() : "";
    }

    // Covers the ordinary way to the menu, where the request flag is set as well. The demo test
    // cannot use it, since there the flag stays false. The state is checked last because that
    // check runs the queue.
    void expectMenu()
    {
        EXPECT_STREQ(nextLevelPath(), "levels/menu");
        EXPECT_TRUE(game->menuRequested);
        EXPECT_EQ(stateAfterChanges(), "loading");
    }

    std::unique_ptr<GameApplication> game;
    LevelFlow& levelFlow = LevelFlow::instance();
    lua_State* L = nullptr;
    commandfighters::CommandFighters fighters;
};

TEST_F(LevelExitTest, ExitWithoutFadeMovesToTheNextLevelWithinTheCall)
{
    // A player running at full speed, whom the exit stops.
    Combat* player = commandfighters::CommandFighters::player("walker", {0.0f, 0.0f, 0.0f});
    ZUvoCritter* body = player ? player->getCritter() : nullptr;
    ASSERT_NE(body, nullptr);
    ZUvoBipedControl* control = body->control->asBipedControl();
    ASSERT_NE(control, nullptr);
    // Gives the control a speed to lose, so the zero checked after the exit shows that it was
    // stopped.
    control->setMoveSpeed(1.0f, false);
    ASSERT_EQ(run("cLevel_Exit({fadeTime = 0})"), "");
    // The call itself only queues the change; the next-level state comes on top in
    // stateAfterChanges() at the end.
    EXPECT_TRUE(flow.hasPendingTransitions());
    EXPECT_EQ(global("dataAsked"), "levels/forest|day");
    // The list hands out 2.7 and the string '3'. They reach the second function as 2 and 3, and
    // only that pair makes it return nextLevel.
    EXPECT_EQ(global("nextAsked"), "2,3") << "indices are truncated numbers";
    EXPECT_STREQ(nextLevelPath(), "levels/caves");
    EXPECT_STREQ(nextLevelVersion(), "night");
    EXPECT_TRUE(g_showEndOfLevelMenus);
    EXPECT_FALSE(game->menuRequested);
    EXPECT_FALSE(gameValues().playerControl);
    EXPECT_EQ(control->speed, 0.0f) << "the player's control stopped";
    EXPECT_EQ(stateAfterChanges(), kNextLevelStateName);
}

TEST_F(LevelExitTest, SecondExitDuringTheFadeKeepsTheClockAndTakesTheSkipFlag)
{
    ASSERT_EQ(run("cLevel_Exit({fadeTime = 2})"), "");
    EXPECT_FALSE(gameValues().playerControl);
    levelFlow.update(1.5f);
    ASSERT_EQ(run("cLevel_Exit({skip_EndOfLevel_Menus = true, fadeTime = 5})"), "");
    EXPECT_FLOAT_EQ(levelFlow.exitDuration, 2.0f);
    levelFlow.update(0.4f);
    EXPECT_FALSE(flow.hasPendingTransitions()) << "1.9 s after the first exit";
    levelFlow.update(0.2f);
    EXPECT_EQ(levelFlow.exitRemaining, 0.0f);
    EXPECT_FALSE(g_showEndOfLevelMenus);
    EXPECT_EQ(stateAfterChanges(), kNextLevelStateName);
}

TEST_F(LevelExitTest, ExitDefaultsToAOneSecondFade)
{
    ASSERT_EQ(run("cLevel_Exit({})"), "");
    EXPECT_FLOAT_EQ(levelFlow.exitRemaining, 1.0f);
    EXPECT_FLOAT_EQ(levelFlow.exitDuration, 1.0f);
    EXPECT_EQ(levelFlow.exitSkipMenus, 0);
    EXPECT_FALSE(flow.hasPendingTransitions());
    // An empty table is enough to get the defaults, but the argument itself is required: without
    // it the command fails with Lua's indexing error, which run() returns as text.
    EXPECT_NE(run("cLevel_Exit()").find("attempt to index"), std::string::npos);
}

// An exit without fade while a fade runs leaves the level once: the bonus is paid once.
TEST_F(LevelExitTest, ExitWithoutFadeEndsARunningFade)
{
    LevelStats::instance().questsDone = 10;
    // Computed from the same stats before the exit, this is the exact amount that one payment must
    // add to the freshly reset profile.
    const u32 award = LevelStats::instance().computeAward(0xFFFFFFFF, LevelAwardTexts{});
    ASSERT_GT(award, 0u);
    ASSERT_EQ(run("cLevel_Exit({fadeTime = 2}) cLevel_Exit({fadeTime = 0})"), "");
    EXPECT_EQ(levelFlow.exitRemaining, 0.0f);
    // Three seconds outlast the two-second fade. If the fade were still running, it would advance
    // a second time here and the profile would hold twice the award.
    levelFlow.update(3.0f);
    EXPECT_EQ(currentProfile().dinars, award);
}

TEST_F(LevelExitTest, AdvancePaysTheBonusSaturatingAndResetsTheCoinDisplay)
{
    LevelStats& stats = LevelStats::instance();
    stats.questsDone = 10;
    const u32 award = stats.computeAward(0xFFFFFFFF, LevelAwardTexts{});
    // At least 6 is needed for the overflow part below: 4294967290 + 5 is exactly the 32-bit
    // maximum, while adding 6 would wrap to 0.
    ASSERT_GE(award, 6u);
    Hud::instance().coinTimer = 40.0f;
    currentProfile().dinars = 100;
    gotoNextLevel(nullptr);
    EXPECT_EQ(currentProfile().dinars, 100 + award);
    EXPECT_EQ(Hud::instance().coinTimer, 0.0f);
    EXPECT_TRUE(g_showEndOfLevelMenus) << "no flag: the menus are shown";

    // The stats are not set again, so this second advance pays from the same ones. The sum must
    // stop at 4294967295 instead of wrapping to a small amount.
    currentProfile().dinars = 4294967290u;
    const bool skip = true;
    EXPECT_EQ(gotoNextLevel(&skip), 1);
    EXPECT_EQ(currentProfile().dinars, 4294967295u);
    EXPECT_FALSE(g_showEndOfLevelMenus);
}

// Both entries start unachieved. The second one shows that the advance picks the entry by its id
// and does not complete whatever is listed.
TEST_F(LevelExitTest, AdvanceCompletesThePerfectLevelAchievement)
{
    LevelStats& stats = LevelStats::instance();
    stats.entries[1].id = ACHIEVEMENT_PERFECT;
    stats.entries[2].id = ACHIEVEMENT_FINISHER;
    gotoNextLevel(nullptr);
    EXPECT_EQ(stats.entries[1].achieved, 1);
    EXPECT_EQ(stats.entries[2].achieved, 0);
}

TEST_F(LevelExitTest, AdvanceRecordsTheFinishedLevelInTheProfile)
{
    // The finished level is chapter 2, level 3. The profile ends at 2 and 4, the same indices that
    // nextLevel carries.
    gotoNextLevel(nullptr);
    EXPECT_EQ(currentProfile().chapNext, 2u);
    EXPECT_EQ(currentProfile().lvlNext, 4u);
}

// The list would name "levels/caves", but demo mode overrides it. The menu is reached without
// menuRequested being set, which separates this path from a list that has run out.
TEST_F(LevelExitTest, DemoGoesToTheMenuThroughLoading)
{
    game->demoMode = true;
    levelFlow.active = 1;
    gotoNextLevel(nullptr);
    EXPECT_EQ(levelFlow.active, 0) << "the level is torn down";
    EXPECT_STREQ(nextLevelPath(), "levels/menu");
    EXPECT_FALSE(game->menuRequested);
    EXPECT_EQ(stateAfterChanges(), "loading");
}

struct ListCase {
    const char* what;
    const char* script; // run after the two-level list
    const char* nextPath;
    // Null means that the menu is expected, and the test then calls expectMenu(). A next level
    // without a version expects "default" here.
    const char* nextVersion;
};

// Every way the level list can fail to name a next level sends the game to the menu.
const ListCase kListCases[] = {
    {"last level", "nextLevel = nil", "levels/menu", nullptr},
    {"no level file", "nextLevel = {levelVersion = 'night'}", "levels/menu", nullptr},
    {"empty level file", "nextLevel = {levelFile = ''}", "levels/menu", nullptr},
    {"next level of no function", "levelList_getNextLevel_FromIndex = 7", "levels/menu", nullptr},
    {"level data of no function", "levelList_getData_FromLevelFile = nil", "levels/menu", nullptr},
    {"no version", "nextLevel = {levelFile = 'levels/caves'}", "levels/caves", "default"},
    {"unknown level asks for the first place",
     "function levelList_getData_FromLevelFile() return nil end "
     "function levelList_getNextLevel_FromIndex(c, l) if c == 0 and l == 0 then "
     "return {levelFile = 'levels/start', levelVersion = 'v2'} end end",
     "levels/start", "v2"},
};

class LevelExitList : public LevelExitTest, public testing::WithParamInterface<ListCase> {};

// Also covers a level the list does not know: with nil as its data the advance asks for indices 0
// and 0, which in that case yields "levels/start" in version "v2".
TEST_P(LevelExitList, ChoosesTheNextLevelOrTheMenu)
{
    // The list functions read the global nextLevel when they are called, so replacing that table
    // is enough to change their answer.
    ASSERT_EQ(run(GetParam().script), "");
    // The value serves as a marker on an otherwise empty stack. A leftover result or one pop too
    // many in the advance would make the count differ from 1.
    lua_pushinteger(L, 99); // the advance keeps the main state's stack
    gotoNextLevel(nullptr);
    EXPECT_EQ(lua_gettop(L), 1);
    EXPECT_STREQ(nextLevelPath(), GetParam().nextPath);
    if (GetParam().nextVersion) {
        EXPECT_STREQ(nextLevelVersion(), GetParam().nextVersion);
        EXPECT_FALSE(game->menuRequested);
        EXPECT_EQ(stateAfterChanges(), kNextLevelStateName);
    } else {
        expectMenu();
    }
}

INSTANTIATE_TEST_SUITE_P(Lists, LevelExitList, testing::ValuesIn(kListCases), caseName<ListCase>);

TEST_F(LevelExitTest, WithoutALevelNameTheGameGoesToTheMenu)
{
    app.setLevelName("");
    // Now the list names a next level for whatever indices it is asked, so the menu can only come
    // from the empty level name.
    ASSERT_EQ(run("function levelList_getNextLevel_FromIndex() return nextLevel end"), "");
    gotoNextLevel(nullptr);
    expectMenu();
}

using LevelExitDeathTest = LevelExitTest;

// Defining the function succeeds; the error is raised only when the advance calls it. EXPECT_EXIT
// runs that call in a child process, so the exit with code 3 does not end the test run, and the
// Lua message must appear on its error output.
TEST_F(LevelExitDeathTest, AnErrorInTheLevelListEndsTheProgram)
{
    ASSERT_EQ(run("function levelList_getNextLevel_FromIndex() error('broken list') end"), "");
    EXPECT_EXIT(gotoNextLevel(nullptr), testing::ExitedWithCode(3), "broken list");
}

// Cells "yard" and "hall" in the game instance; markers 4 ("yard") and 9 ("nowhere").
class CheckPointTest : public LevelExitTest {
protected:
    // The base setup resets the marker registry, so it has to come before the markers are
    // registered. The cells are built before the world points at them.
    void SetUp() override
    {
        LevelExitTest::SetUp();
        scenetest::ensureScratchArea();
        cells.init(level.definition(), 0);
        world.cellTable = &cells;
        fw::setGameInstance(&world);
        placeMarker(markers[0], 4, inHall.get());
        placeMarker(markers[1], 9, inNowhere.get());
        placeMarker(markers[2], 11, unplaced.get());
        // An earlier checkpoint the failures must keep.
        const f32 position[3] = {7, 7, 7};
        const f32 orientation[4] = {0, 0, 0, 1};
        // These values differ from what a successful call would store: x is 7 where the markers
        // have 1, and automatic spawning is off where the command's default is on.
        levelFlow.setCheckpoint(false, position, orientation, "old", nullptr);
    }
    // The game instance and the registered markers are members of this fixture. Both globals let
    // go of them here, the registry through the base teardown, before the members are destroyed.
    void TearDown() override
    {
        fw::setGameInstance(nullptr);
        LevelExitTest::TearDown();
    }

    // The fixture owns the property sets, while the markers are given bare pointers to them.
    // Declared before the markers, the sets are destroyed after them.
    std::unique_ptr<ZUvoGameObjectGenProps> inHall = makePropSet("", "", {{"cell", "hall"}});
    std::unique_ptr<ZUvoGameObjectGenProps> inNowhere = makePropSet("", "", {{"cell", "nowhere"}});
    std::unique_ptr<ZUvoGameObjectGenProps> unplaced = makePropSet("", "", {});
    Marker markers[3];

    // At (1, 2, 3), turned about z by the rotation (0, 0, 0.6, 0.8).
    static void placeMarker(Marker& marker, s32 id, ZUvoGameObjectGenProps* properties)
    {
        marker.id = id;
        // The rotation has unit length, 0.36 + 0.64 = 1, so 0.6 and 0.8 can be recovered from the
        // matrix when the checkpoint is stored.
        mat44FromQuatTranslation(marker.transform, Vec3{1.0f, 2.0f, 3.0f}, Quat{0.0f, 0.0f, 0.6f, 0.8f});
        marker.props.parent = properties; // the lookups follow it
        MarkerManager::instance().registerMarker(&marker);
    }

    void expectOldPlace()
    {
        EXPECT_EQ(levelFlow.checkpointPosition[0], 7.0f);
        EXPECT_EQ(levelFlow.autoSpawnOnRespawn, 0);
        EXPECT_EQ(levelFlow.checkpointCell, nullptr);
    }

    // The order of these three matters: the cells are built from the level block and the world
    // points at the cells, so destruction in reverse order removes the users first.
    scenetest::LevelBlock level{{scenetest::namedCell("yard"), scenetest::namedCell("hall")}, {}};
    zym::World cells;
    fw::World world;
};

TEST_F(CheckPointTest, MarkerGivesPlaceCellScriptAndCharacter)
{
    ASSERT_NE(commandfighters::CommandFighters::player("maiden", {0.0f, 0.0f, 0.0f}), nullptr);
    const std::string longName(60, 'r');
    // The number after the dot selects the marker, so 'gate.4' finds id 4.
    const std::string call = "cLevel_CheckPoint({location = 'gate.4', onReSpawn = '" + longName + "'})";
    ASSERT_EQ(run(call.c_str()), "");
    EXPECT_EQ(levelFlow.checkpointValid, 1);
    EXPECT_EQ(levelFlow.autoSpawnOnRespawn, 1);
    EXPECT_EQ(levelFlow.checkpointPosition[1], 2.0f);
    EXPECT_EQ(levelFlow.checkpointOrientation[2], 0.6f);
    EXPECT_EQ(levelFlow.checkpointOrientation[3], 0.8f);
    EXPECT_EQ(levelFlow.checkpointCell, cells.findCellByName("hall"));
    // Without this check the comparison above would also hold if neither side had found a cell.
    EXPECT_NE(levelFlow.checkpointCell, nullptr);
    // A script name is cut to its first 47 characters, here 47 of 60, and the call still succeeds.
    EXPECT_EQ(std::string(levelFlow.onReSpawn.c_str()), longName.substr(0, 47));
    EXPECT_STREQ(levelFlow.checkpointCharacter.c_str(), "maiden");
}

TEST_F(CheckPointTest, MarkerWithoutUsableCellOrPlayerStoresNone)
{
    // A name left from before shows that a checkpoint without a player clears the character
    // instead of keeping the old one.
    levelFlow.checkpointCharacter.assign("brolk_knight");
    ASSERT_EQ(run("cLevel_CheckPoint({location = 'gate.9', autoSpawn_on_Respawn = false})"), "");
    EXPECT_EQ(levelFlow.checkpointPosition[0], 1.0f);
    EXPECT_EQ(levelFlow.checkpointCell, nullptr) << "the cell property names no cell";
    EXPECT_EQ(levelFlow.autoSpawnOnRespawn, 0);
    EXPECT_TRUE(levelFlow.onReSpawn.empty());
    EXPECT_TRUE(levelFlow.checkpointCharacter.empty()) << "no player";
    // Leaving out autoSpawn_on_Respawn turns it back on, although the call before had stored 0.
    ASSERT_EQ(run("cLevel_CheckPoint({location = 'gate.11'})"), "");
    EXPECT_EQ(levelFlow.checkpointCell, nullptr) << "no cell property";
    EXPECT_EQ(levelFlow.autoSpawnOnRespawn, 1);
}

struct MissCase {
    const char* what;
    const char* call;
    bool registryActive;
};

const MissCase kMissCases[] = {
    {"no location", "cLevel_CheckPoint({onReSpawn = 'again'})", true},
    {"name without id", "cLevel_CheckPoint({location = 'gate', onReSpawn = 'again'})", true},
    {"unknown id", "cLevel_CheckPoint({location = 'gate.5', onReSpawn = 'again'})", true},
    {"inactive registry", "cLevel_CheckPoint({location = 'gate.4', onReSpawn = 'again'})", false},
};

class CheckPointMiss : public CheckPointTest, public testing::WithParamInterface<MissCase> {};

// A location that cannot be resolved leaves the stored place, cell and spawn flag alone. The
// respawn script is still taken over, so "old" becomes "again" in these cases too.
TEST_P(CheckPointMiss, OnlyTheRespawnScriptChanges)
{
    // Marker 4 was registered in the setup; after the reset, even its valid id finds nothing.
    if (!GetParam().registryActive)
        MarkerManager::instance().reset();
    ASSERT_EQ(run(GetParam().call), "");
    expectOldPlace();
    EXPECT_STREQ(levelFlow.onReSpawn.c_str(), "again");
}

INSTANTIATE_TEST_SUITE_P(Misses, CheckPointMiss, testing::ValuesIn(kMissCases), caseName<MissCase>);

} // namespace
