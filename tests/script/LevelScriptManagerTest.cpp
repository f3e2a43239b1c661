/*
 * Calls the level script functions from Lua text and from C++, then checks what arrives at the
 * level data object and at Lua hooks. The fixture installs a recording level data object, an
 * application scheduler that the tests step by hand, and a Lua table named hooks that collects
 * names in call order. Data commands reach the recorder at once, while started scripts leave their
 * mark only after ticks have run. The load, clear and reset tests compare those two records to pin
 * both which steps happen and in what order.
 */
#include "script/LevelScriptManager.h"
#include "core/Log.h"
#include "core/Scheduler.h"
#include "script/LevelScriptData.h"
#include "script/ScriptHost.h"
#include "script/ScriptTask.h"
#include "script/ZUvoBeh_Timer.h"
#include "tests/script/ScriptFixture.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <vector>

namespace {

// Records what the level data scripts hand over.
struct RecordingLevelData : LevelScriptData {
    void updateTemplate(const LevelTemplateEntry& entry) override
    {
        templates.push_back(entry);
        calls += "template ";
    }
    void updateObjectGroup(const LevelObjectGroupEntry& entry) override
    {
        groups.push_back(entry);
        calls += "group ";
    }
    void updateMarker(const LevelMarkerEntry& entry) override
    {
        markers.push_back(entry);
        calls += "marker ";
    }
    void updateMarkerGroup(const LevelMarkerGroupEntry& entry) override
    {
        markerGroups.push_back(entry);
        calls += "markerGroup ";
    }
    void autoSpawnGroups() override { calls += "autoSpawn "; }
    void resetObjectGroups() override { calls += "reset "; }
    // Clears just the templates, so a test can look at the other vectors after a destroy; the call
    // itself shows up in the log.
    void destroyAll() override
    {
        calls += "destroyAll ";
        templates.clear();
    }

    std::vector<LevelTemplateEntry> templates;
    std::vector<LevelObjectGroupEntry> groups;
    std::vector<LevelMarkerEntry> markers;
    std::vector<LevelMarkerGroupEntry> markerGroups;
    // Call log in order of arrival. Each word ends with a space, so expected strings need the
    // trailing space too, as in "template destroyAll ".
    std::string calls;
};

// Kept at namespace scope because the host callbacks are lambdas without captures and w_now is a
// plain C function; neither can reach the fixture's members.
Scheduler* appScheduler = nullptr;
Scheduler* gameScheduler = nullptr;

// Gives Lua the application tick as now(). It dereferences the pointer unchecked, so SetUp has to
// set appScheduler before a script calls it.
int w_now(lua_State* L)
{
    lua_pushnumber(L, appScheduler->currentTick);
    return 1;
}

class LevelScriptManagerTest : public ScriptFixture {
protected:
    // The base runs first because the registrations below need its Lua state. The recorder is
    // installed before the functions that report to it are registered.
    void SetUp() override
    {
        ScriptFixture::SetUp();
        appScheduler = &app;
        scriptHost().applicationScheduler = [] { return appScheduler; };
        setLevelScriptData(&data);
        registerLevelScriptFunctions(L);
        lua_register(L, "now", w_now);
        ASSERT_EQ(
            run("hooks = {} function hook(name) hooks[#hooks + 1] = name end "
                "function game_level_scriptManager_runScript(name) hook('run:' .. name .. '@' .. now()) end"),
            "");
    }
    // Undoes SetUp in reverse, with the base last. The recorder and the scheduler are members of
    // this fixture, so the global hooks to them must be dropped before the next test builds its
    // own.
    void TearDown() override
    {
        app.clear();
        setLevelScriptData(nullptr);
        scriptHost() = ScriptHost{};
        ScriptFixture::TearDown();
    }

    // Advances the application scheduler one tick at a time, so work that is queued for a later
    // tick by an earlier one still gets its turn.
    void tick(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            app.run(app.currentTick + 1, 1.0f);
    }

    // Joins the hook log with spaces; the result is empty when no hook has run.
    std::string hooks() { return scriptValue(L, "table.concat(hooks, ' ')"); }

    Scheduler app;
    RecordingLevelData data;
};

TEST_F(LevelScriptManagerTest, TemplateEntriesTakeTextsByLongKeyAndTheRestByAlias)
{
    // Gives name and position twice to show which key wins. The text comes from goName, so 'alias'
    // loses, while the position comes from the alias p and goPos is ignored. Keys given once, such
    // as t and goBasX, are read in whichever form they appear.
    ASSERT_EQ(run("cnd_GObjTempl_Update({goName = 'Gate', n = 'alias', t = 'door', goPos = {1, 2, 3}, "
                  "p = {4, 5, 6}, goBasX = {0, 1, 0}, r = {hp = 3}})"),
              "");
    ASSERT_EQ(data.templates.size(), 1u);
    const LevelTemplateEntry& entry = data.templates[0];
    EXPECT_EQ(entry.name, "Gate");
    EXPECT_EQ(entry.typeName, "door");
    EXPECT_EQ(std::vector<f32>(entry.position, entry.position + 3), (std::vector<f32>{4, 5, 6}));
    EXPECT_EQ(std::vector<f32>(entry.basisX, entry.basisX + 3), (std::vector<f32>{0, 1, 0}));
    // The table names no Z axis, so the entry keeps the unit vector as its default.
    EXPECT_EQ(std::vector<f32>(entry.basisZ, entry.basisZ + 3), (std::vector<f32>{0, 0, 1}));
    EXPECT_EQ(entry.properties.getFloat("hp", 0), 3.0f);
}

TEST_F(LevelScriptManagerTest, EntriesWithoutNamesShareTheDefaultName)
{
    // Empty tables are valid entries. A group then defaults to visible and to no automatic
    // spawning, so scripts must ask for spawning explicitly.
    run("cnd_GObjTempl_Update({}) cnd_GObjGroups_Update({})");
    EXPECT_EQ(data.templates[0].name, "defName");
    EXPECT_TRUE(data.templates[0].properties.empty());
    EXPECT_EQ(data.groups[0].name, "defName");
    EXPECT_TRUE(data.groups[0].visible);
    EXPECT_FALSE(data.groups[0].autoSpawn);
}

TEST_F(LevelScriptManagerTest, GroupMembersStopAtTheFirstGap)
{
    // go2 is missing, so reading ends there and go3 is dropped although it is present.
    run("cnd_GObjGroups_Update({groupName = 'g', a = true, groupVis = false, go0 = 'a', go1 = 'b', go3 = "
        "'d'})");
    // An empty string ends the list just as a missing key does, so 'y' is not reached.
    run("cnd_GObjGroups_Update({n = 'h', go0 = 'x', go1 = '', go2 = 'y'})");
    EXPECT_EQ(data.groups[0].members, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(data.groups[0].autoSpawn);
    EXPECT_FALSE(data.groups[0].visible);
    EXPECT_EQ(data.groups[1].name, "h");
    EXPECT_EQ(data.groups[1].members, (std::vector<std::string>{"x"}));
}

TEST_F(LevelScriptManagerTest, MarkersAndMarkerGroups)
{
    // With both keys present the alias i decides the id: the result is 7, not 4.
    run("cnd_Marker_Update({mkID = 4.9, i = 7, mkType = 'spot', l = true, mkPos = {1, 1, 1}})");
    // An id of 0 ends the list like an empty name does for groups, which leaves 5 and drops 7.
    run("cnd_MkGroups_Update({groupName = 'route', mk0 = 5, mk1 = 0, mk2 = 7})");
    ASSERT_EQ(data.markers.size(), 1u);
    EXPECT_EQ(data.markers[0].id, 7);
    EXPECT_EQ(data.markers[0].typeName, "spot");
    EXPECT_TRUE(data.markers[0].linked);
    EXPECT_EQ(data.markers[0].position[2], 1.0f);
    EXPECT_EQ(data.markerGroups[0].ids, (std::vector<s32>{5}));
}

TEST_F(LevelScriptManagerTest, MembersNumberedFromOneAreReadWhenThereIsNoZeroth)
{
    // Without go0 the count starts at go1. The gap rule still holds: go3 is missing, so 'd' is
    // lost.
    run("cnd_GObjGroups_Update({n = 'g', go1 = 'a', go2 = 'b', go4 = 'd'})");
    run("cnd_GObjGroups_Update({n = 'h', go0 = 'x', go1 = 'y'})");
    run("cnd_MkGroups_Update({n = 'route', mk1 = 5, mk2 = 7, mk3 = 0, mk4 = 9})");
    // Neither mk0 nor mk1 exists. The search for a start goes no further than one, so mk2 is not
    // picked up.
    run("cnd_MkGroups_Update({n = 'rail', mk2 = 5})");
    EXPECT_EQ(data.groups[0].members, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(data.groups[1].members, (std::vector<std::string>{"x", "y"})) << "a zeroth member comes first";
    EXPECT_EQ(data.markerGroups[0].ids, (std::vector<s32>{5, 7}));
    EXPECT_TRUE(data.markerGroups[1].ids.empty()) << "no first member: none";
}

// A static list, since the log hook is a lambda without captures. It outlives a single test, so
// its user clears it first.
std::vector<std::string>& logLines()
{
    static std::vector<std::string> lines;
    return lines;
}

// A metatable that answers every member key: the members end with the table's own entries, and
// the first cut of each command is logged once.
TEST_F(LevelScriptManagerTest, GroupsWhoseTableAnswersEveryKeyStopAtItsOwnEntries)
{
    logLines().clear();
    setLogHook([](const char* line) { logLines().emplace_back(line); });
    // The handler runs for keys the table does not hold itself. It reads t.answer, which must
    // therefore be a real entry, or the lookup would call the handler again without end.
    ASSERT_EQ(run("every = { __index = function(t, k) return t.answer end } "
                  "function answering(t) return setmetatable(t, every) end"),
              "");
    // Three own entries allow three reads: go0 is answered with 'Lamp01', go1 holds 'a', and go2
    // is answered again. Without that bound the list would never meet a gap.
    EXPECT_EQ(run("cnd_GObjGroups_Update(answering({n = 'g', answer = 'Lamp01', go1 = 'a'}))"), "");
    // Two own entries, n and answer, give two members. This list is cut as well, but the command
    // has already logged its message.
    EXPECT_EQ(run("cnd_GObjGroups_Update(answering({n = 'h', answer = 'Lamp01'}))"), "");
    EXPECT_EQ(run("cnd_MkGroups_Update(answering({n = 'route', answer = 7, mk1 = 5}))"), "");
    EXPECT_EQ(run("cnd_MkGroups_Update(answering({n = 'rail', answer = 7}))"), "");
    // Removed before the assertions below, which can leave the test early and would otherwise keep
    // the hook installed for later tests.
    setLogHook(nullptr);
    ASSERT_EQ(data.groups.size(), 2u);
    EXPECT_EQ(data.groups[0].members, (std::vector<std::string>{"Lamp01", "a", "Lamp01"}))
        << "three entries of its own: n, answer and go1; go0 answers, so members count from 0";
    EXPECT_EQ(data.groups[1].members, (std::vector<std::string>{"Lamp01", "Lamp01"}));
    ASSERT_EQ(data.markerGroups.size(), 2u);
    EXPECT_EQ(data.markerGroups[0].ids, (std::vector<s32>{7, 5, 7}));
    EXPECT_EQ(data.markerGroups[1].ids, (std::vector<s32>{7, 7}));
    // Four lists were cut but two lines are expected, one for each command, both from the first
    // call with its 3 entries.
    EXPECT_EQ(logLines(), (std::vector<std::string>{
                              "cnd_GObjGroups_Update: the table answers more go%d keys than the 3 entries it "
                              "holds; read 3 (told once)\n",
                              "cnd_MkGroups_Update: the table answers more mk%d keys than the 3 entries it "
                              "holds; read 3 (told once)\n",
                          }));
}

TEST_F(LevelScriptManagerTest, AnEntryThatIsNoTableFailsTheCallingScript)
{
    // Indexing the number raises a Lua error, which run() returns as text. Nothing is recorded,
    // and the next command works as usual.
    const std::string error = run("cnd_GObjTempl_Update(5)");
    EXPECT_NE(error.find("attempt to index a number value"), std::string::npos) << error;
    EXPECT_TRUE(data.templates.empty());
    EXPECT_EQ(run("cnd_GObjTempl_AutoSpawn()"), "");
    EXPECT_EQ(data.calls, "autoSpawn ");
}

TEST_F(LevelScriptManagerTest, RunLevelScriptStartsAThreadOnALaterTick)
{
    // The call returns true before the script has run. The hook log stays empty until the ticks
    // pass, and the Lua stack is left balanced.
    EXPECT_TRUE(runLevelScript(L, "openGate"));
    EXPECT_EQ(hooks(), "");
    EXPECT_EQ(lua_gettop(L), 0);
    tick(2);
    EXPECT_EQ(hooks(), "run:openGate@2");
}

TEST_F(LevelScriptManagerTest, RunLevelScriptRefusesNothingToRun)
{
    // Three refusals: an empty name, a null name and a missing manager function. None may leave a
    // task behind or a value on the stack.
    EXPECT_FALSE(runLevelScript(L, ""));
    EXPECT_FALSE(runLevelScript(L, nullptr));
    run("game_level_scriptManager_runScript = nil");
    EXPECT_FALSE(runLevelScript(L, "openGate"));
    EXPECT_EQ(scriptTaskCount(), 0);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LevelScriptManagerTest, RunScriptNoWaitFromAScript)
{
    // The second call has no scriptToCall and starts nothing, without raising an error that would
    // stop the calling chunk.
    run("cnd_RunScript_NoWait({scriptToCall = 'later'}) cnd_RunScript_NoWait({})");
    tick(2);
    EXPECT_EQ(hooks(), "run:later@2");
}

TEST_F(LevelScriptManagerTest, AutoRunCallsTheManager)
{
    run("function game_level_scriptManager_autoRun_Scripts() hook('auto') end");
    EXPECT_TRUE(autoRunLevelScripts());
    tick(2);
    EXPECT_EQ(hooks(), "auto");
}

// Replaces the level hooks with loggers that write the name, or name(argument) when one is passed.
// Lua makes a fresh name for each loop pass, so each closure keeps its own. The list tables and
// game.level exist so that tests can see whether they get removed.
const char* kHooks = R"(
    for _, name in ipairs({'Cindral_OnLevelLoaded', 'doLayerScripts', 'game_level_scriptManager_assign',
                           'cndCmd_GObjGroups_GameLoadAll', 'cndCmd_GObjTempl_GameLoadAll',
                           'cndCmd_MkGroups_GameLoadAll', 'cndCmd_Marker_GameLoadAll', 'levelVariablesReset',
                           'game_level_scriptManager_resetGameStateVars'}) do
        _G[name] = function(arg) hook(arg and (name .. '(' .. arg .. ')') or name) end
    end
    cnd_GObjTempl_List = {} cnd_Marker_List = {} game = {level = {scriptManager = {scripts = {}}}}
)";

TEST_F(LevelScriptManagerTest, LevelWithoutScriptResourceSkipsOnlyTheAssignHook)
{
    ASSERT_EQ(run(kHooks), "");
    // No script resource is found under this path, so the result is false. The log lacks
    // game_level_scriptManager_assign although it is defined, while the hooks before and after it
    // still run, in this order.
    EXPECT_FALSE(onLevelLoadedScripts("levels/meadow/levelscript"));
    EXPECT_EQ(hooks(), "Cindral_OnLevelLoaded doLayerScripts(levels/meadow/levelscript) "
                       "cndCmd_GObjGroups_GameLoadAll cndCmd_GObjTempl_GameLoadAll cndCmd_MkGroups_GameLoadAll "
                       "cndCmd_Marker_GameLoadAll");
    // Loading also removes both list globals once the hooks have run.
    EXPECT_EQ(run("assert(cnd_GObjTempl_List == nil and cnd_Marker_List == nil)"), "");
    EXPECT_FALSE(onLevelLoadedScripts(nullptr));
}

// The level script runs as the level starts, before the level flow loads the level's data
// scripts: what it defined and began is the level's until the unload clears it.
TEST_F(LevelScriptManagerTest, LoadingKeepsWhatTheLevelDefinedAndBeganBeforeIt)
{
    ASSERT_EQ(run(kHooks), "");
    run("cnd_GObjTempl_Update({goName = 'Lamp01'}) cnd_Marker_Update({mkID = 2})");
    ASSERT_TRUE(runLevelScript(L, "fromLevelStart"));
    onLevelLoadedScripts("levels/meadow/levelscript");
    // Neither "destroyAll" nor "reset" may appear here; either would wipe entries the level script
    // has already made.
    EXPECT_EQ(data.calls, "template marker ");
    EXPECT_EQ(data.templates.size(), 1u);
    EXPECT_EQ(run("assert(game.level.scriptManager.scripts ~= nil)"), "");
    // The thread started before the load is still waiting and runs at tick 2 as if no load had
    // happened.
    EXPECT_EQ(scriptTaskCount(), 1);
    tick(2);
    EXPECT_NE(hooks().find("run:fromLevelStart@2"), std::string::npos) << hooks();
}

TEST_F(LevelScriptManagerTest, ClearingDropsListsDataAndThreads)
{
    ASSERT_EQ(run(kHooks), "");
    run("cnd_GObjTempl_Update({goName = 'x'})");
    runLevelScript(L, "pending");
    // Clearing goes further than loading: it resets the level variables, destroys the recorded
    // data, ends the pending thread before it has run and removes game.level altogether.
    clearLevelScriptLists();
    EXPECT_EQ(hooks(), "levelVariablesReset");
    EXPECT_EQ(data.calls, "template destroyAll ");
    EXPECT_EQ(scriptTaskCount(), 0);
    EXPECT_EQ(run("assert(game.level == nil and cnd_GObjTempl_List == nil)"), "");
}

TEST_F(LevelScriptManagerTest, ClearingSurvivesScriptsThatDefineNothing)
{
    // kHooks is not loaded here, so the hook functions and list globals are nil. Both calls must
    // pass over them and keep the stack balanced.
    clearLevelScriptLists();
    resetLevelScriptVars(true);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LevelScriptManagerTest, ResetKeepsVariablesOnARestart)
{
    Scheduler game;
    gameScheduler = &game;
    scriptHost().gameScheduler = [] { return gameScheduler; };
    ASSERT_EQ(run(kHooks), "");
    // The test keeps no pointer to the timer or the clock. They enter their lists on construction,
    // and the reset below has to empty those lists.
    new ZUvoBeh_Timer(5.0f, "t", nullptr);
    new ZUvoBeh_Timeclock("c");
    runLevelScript(L, "pending");
    // With false the level variables survive: levelVariablesReset stays out of the log, while
    // timers, clocks and threads still go. With true that hook runs too, ahead of the game state
    // reset.
    resetLevelScriptVars(false);
    EXPECT_EQ(hooks(), "game_level_scriptManager_resetGameStateVars");
    EXPECT_EQ(data.calls, "reset ");
    EXPECT_TRUE(timerList().empty());
    EXPECT_TRUE(timeclockList().empty());
    EXPECT_EQ(scriptTaskCount(), 0);
    resetLevelScriptVars(true);
    EXPECT_EQ(hooks(), "game_level_scriptManager_resetGameStateVars levelVariablesReset "
                       "game_level_scriptManager_resetGameStateVars");
}

// Uses no fixture: the statement runs in a child process, so it creates its own Lua state. A
// failing hook must end that process with code 3 and print the script's message.
TEST(LevelScriptManagerDeathTest, FailingHookIsFatal)
{
    EXPECT_EXIT(
        {
            createScriptState();
            runScript(g_luaState, "function levelVariablesReset() error('reset failed') end");
            clearLevelScriptLists();
        },
        testing::ExitedWithCode(3), "   \\.\\.\\. error: .*reset failed");
}

} // namespace
