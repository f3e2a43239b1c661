// The game's script globals given hostile values, as a modder's mistakes or a hostile level would
// give them: each call inside pcall, from a script thread and from the level's own function. The
// game is started as the program starts it, so every family of globals is the one the game
// registers. Each call must end as its row says (a script error in the calling script with the
// row's text, or no error), leave the stack LuaRef reads on back on the main state and leave what
// it would have changed as it was; the rows whose values only the engine reads end the program
// through the fatal path of the level's own errors.
#include "ai/stats/AIStats.h"
#include "app/GameFlow.h"
#include "app/GameValues.h"
#include "camera/CameraData.h"
#include "core/Log.h"
#include "core/Scheduler.h"
#include "script/LuaRef.h"
#include "script/ScriptHost.h"
#include "script/ScriptState.h"
#include "script/ScriptTask.h"
#include "ui/widgets/UIManager.h"

#include "tests/app/GameApplicationFixture.h"
#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

namespace {

// The hostile values every row may use, and the probe that runs one row's call inside pcall and
// keeps its outcome. A thread runs probe(); the level's own function is probeLevel(), called as
// the engine calls a level's hooks.
constexpr const char* kHostileValues = R"(
raising = setmetatable({}, { __index = function(t, k) error('hostile read of ' .. tostring(k), 0) end,
                            __newindex = function(t, k) error('hostile write of ' .. tostring(k), 0) end })
everyKey = setmetatable({}, { __index = function() return 'Lamp01' end })
everyNumber = setmetatable({}, { __index = function() return 7 end })
function named(t, fields)
    local raw = {}
    for k, v in pairs(fields) do raw[k] = v end
    return setmetatable(raw, getmetatable(t))
end
function probe()
    local ok, message = pcall(hostileCall)
    probeOk, probeMessage = ok, tostring(message)
end
probeLevel = probe
)";

enum Outcome {
    OUTCOME_NONE,         // the pcall succeeds
    OUTCOME_SCRIPT_ERROR, // the pcall fails with `text` in its message
};

struct HostileCase {
    const char* name;
    const char* call; // the body of hostileCall, run with the values above
    Outcome outcome;
    const char* text; // part of the message of a script error
};

const HostileCase kHostileCases[] = {
    // AI.
    {"ai defaults from a raising table", "setAIDefaults(named(raising, { sightRadius = 99 }))",
     OUTCOME_SCRIPT_ERROR, "hostile read of"},
    {"ai command on a raising table", "cAICommand_Patrol(raising)", OUTCOME_SCRIPT_ERROR,
     "hostile read of npc"},
    {"ai statistics from a raising table", "cAI_Change_Stats(raising)", OUTCOME_SCRIPT_ERROR,
     "hostile read of npc"},
    // Camera.
    {"camera data from a raising table", "cSetCameraData(named(raising, { followDistance = 40 }))",
     OUTCOME_SCRIPT_ERROR, "hostile read of"},
    {"camera command from a raising table", "zuvoCam_3Platformer_ExecBeh(raising)", OUTCOME_SCRIPT_ERROR,
     "hostile read of classType"},
    {"camera command answering every key", "zuvoCam_3Platformer_ExecBeh(everyKey)", OUTCOME_NONE, ""},
    // Combat and player commands.
    {"species from a raising table", "cNewSpecies(raising)", OUTCOME_SCRIPT_ERROR, "hostile read of name"},
    {"player teleport from a raising table", "cPlayer_Teleport(raising)", OUTCOME_SCRIPT_ERROR,
     "hostile read of location"},
    {"player control answering every key", "cPlayer_Control_Modify(everyKey)", OUTCOME_NONE, ""},
    // Widgets and the UI manager.
    {"root built from a raising table", "createWidget('root', { table = raising })", OUTCOME_SCRIPT_ERROR,
     "hostile read of texturelist"},
    {"root table set to a raising table", "createWidget('root'):setProperty('table', raising)",
     OUTCOME_SCRIPT_ERROR, "hostile read of texturelist"},
    {"root table's button list raising", "createWidget('root', { table = { buttonlist = raising } })",
     OUTCOME_SCRIPT_ERROR, "hostile read of container"},
    {"root create callback a table", "createWidget('root', { create = {} })", OUTCOME_SCRIPT_ERROR,
     "RootWidget property 'create' takes a function or nil, not a table"},
    {"root dismiss callback a string", "createWidget('root', { dismiss = 'name' }):dismiss()",
     OUTCOME_SCRIPT_ERROR, "RootWidget property 'dismiss' takes a function or nil, not a string"},
    {"list callback a number", "createWidget('verticalcontainer', { selectedIndexChanged = 5 })",
     OUTCOME_SCRIPT_ERROR, "property 'selectedIndexChanged' takes a function or nil, not a number"},
    {"list callback a boolean", "createWidget('container'):setProperty('selectedIndexChanged', true)",
     OUTCOME_SCRIPT_ERROR,
     "CompositeWidget property 'selectedIndexChanged' takes a function or nil, not a boolean"},
    {"popup click a table", "createWidget('popup', { click = {} })", OUTCOME_SCRIPT_ERROR,
     "property 'click' takes a function or nil, not a table"},
    {"callback cleared by nil", "local w = createWidget('root') w:setProperty('create', nil) w:dismiss()",
     OUTCOME_NONE, ""},
    {"refused callback never fires",
     "local w = createWidget('root') pcall(w.setProperty, w, 'dismiss', 'name') w:dismiss()", OUTCOME_NONE,
     ""},
    {"text colour from a raising table", "createWidget('root'):createWidget('text', { color = raising })",
     OUTCOME_SCRIPT_ERROR, "hostile read of r"},
    // Level statistics, memcard and profile faces.
    {"level statistics given tables", "lvlStat_Text(raising, everyKey) achievement_Text(raising)",
     OUTCOME_NONE, ""},
    {"memcard given tables", "cMemCard_getString(raising) cMemCard_setValue(raising, everyKey)", OUTCOME_NONE,
     ""},
    // Credits.
    {"credit text from a raising table",
     "local f = cCredits_Create(0, 0, 1, 1) f:beginLine(0) f:addText(named(raising, { text = "
     "'a line long enough to need the heap' }))",
     OUTCOME_SCRIPT_ERROR, "hostile read of font"},
    {"credit callback a table", "local f = cCredits_Create(0, 0, 1, 1) f:callBack({}, 1) f:keyPressed(5)",
     OUTCOME_NONE, ""},
    // The castle-smash set-up screen.
    {"castle smash set-up given tables", "cState_NetMatch_GameSetup_IncDec(raising, everyKey)", OUTCOME_NONE,
     ""},
    // HUD.
    {"level title from a raising table", "cHUD_Display_LevelTitle(raising)", OUTCOME_SCRIPT_ERROR,
     "hostile read of locTitle"},
    // Script utilities and the level-script handlers.
    {"behaviour from a raising table", "executeBehaviorFromTemplate(raising)", OUTCOME_SCRIPT_ERROR,
     "hostile read of behavior"},
    {"timer from a raising table", "LuaCommand_TimerAssign(raising)", OUTCOME_SCRIPT_ERROR,
     "hostile read of value"},
    {"script start from a raising table", "cnd_RunScript_NoWait(raising)", OUTCOME_SCRIPT_ERROR,
     "hostile read of scriptToCall"},
    // Level scripts: the loops over an entry's numbered keys end with the table's own entries.
    {"object group answering every key", "cnd_GObjGroups_Update(everyKey)", OUTCOME_NONE, ""},
    {"marker group answering every key", "cnd_MkGroups_Update(everyNumber)", OUTCOME_NONE, ""},
    {"object group from a raising table", "cnd_GObjGroups_Update(raising)", OUTCOME_SCRIPT_ERROR,
     "hostile read of"},
    {"template from a raising table", "cnd_GObjTempl_Update(named(raising, { goName = 'Lamp01' }))",
     OUTCOME_SCRIPT_ERROR, "hostile read of"},
};

class HostileScriptFixture : public GameApplicationTest {
protected:
    void SetUp() override
    {
        GameApplicationTest::SetUp();
        createHeaps();
        app->startUp();
        g_gameFlow->update(0.0f); // the initial state starts the game's scripts
        L = g_luaState;
        ASSERT_NE(L, nullptr);
        app->getUIManager()->disabled = 0; // as the menu states open it
        ASSERT_EQ(runScript(L, kHostileValues), "");
        answered = &threads;
        scriptHost().applicationScheduler = [] { return answered; };
    }
    void TearDown() override
    {
        threads.clear();
        GameApplicationTest::TearDown();
    }

    // Sets the row's call as hostileCall.
    void prepare(const HostileCase& row)
    {
        const std::string code = std::string("function hostileCall() ") + row.call + " end";
        ASSERT_EQ(runScript(L, code.c_str()), "");
        ASSERT_EQ(runScript(L, "probeOk, probeMessage = nil, nil"), "");
    }

    // The probe's outcome against the row's, and what every way of calling must leave.
    void expectOutcome(const HostileCase& row, const char* from)
    {
        SCOPED_TRACE(from);
        EXPECT_EQ(scriptGlobal(L, "probeOk"), row.outcome == OUTCOME_NONE ? "true" : "false")
            << scriptGlobal(L, "probeMessage");
        if (row.outcome == OUTCOME_SCRIPT_ERROR) {
            EXPECT_NE(scriptGlobal(L, "probeMessage").find(row.text), std::string::npos)
                << scriptGlobal(L, "probeMessage");
        }
        EXPECT_EQ(LuaRef::readingStack(), g_luaState);
        EXPECT_EQ(lua_gettop(L), 0);
    }

    Scheduler threads;
    lua_State* L = nullptr;
    static Scheduler* answered;
};

Scheduler* HostileScriptFixture::answered = nullptr;

class HostileScriptValues : public HostileScriptFixture, public testing::WithParamInterface<HostileCase> {};

TEST_P(HostileScriptValues, EndsInTheCallingScriptFromAThread)
{
    const HostileCase& row = GetParam();
    prepare(row);
    ASSERT_TRUE(spawnScriptTaskByName("probe", &threads, SCHED_FREE, L));
    threads.run(threads.currentTick + 2, 1.0f);
    EXPECT_EQ(scriptTaskCount(), 0);
    // The thread has gone: a read that still went through its stack would read freed memory.
    collectScriptGarbageFully();
    LuaRef globals;
    globals.setGlobals();
    EXPECT_EQ(std::string(globals.getString("probeMessage", "")), scriptGlobal(L, "probeMessage"));
    expectOutcome(row, "from a thread");
}

TEST_P(HostileScriptValues, EndsInTheCallingScriptFromTheLevelsOwnFunction)
{
    const HostileCase& row = GetParam();
    prepare(row);
    lua_getglobal(L, "probeLevel");
    scriptCallOrDie(L, 0, 0);
    expectOutcome(row, "from the level's function");
}

INSTANTIATE_TEST_SUITE_P(Globals, HostileScriptValues, testing::ValuesIn(kHostileCases),
                         caseNameOf<HostileCase>);

// What a call changes, it changes only once it has read the whole table: a raise on the way
// leaves the record as it was.
struct KeptRecord {
    const char* name;
    const char* call;
    f32 (*read)();
};

const KeptRecord kKeptRecords[] = {
    {"ai defaults", "setAIDefaults(named(raising, { sightRadius = 99 }))",
     [] { return AIStats::defaults().sightRadius.get(); }},
    {"camera data", "cSetCameraData(named(raising, { followDistance = 99 }))",
     [] { return cameraData().followDistance; }},
};

TEST_F(HostileScriptFixture, ARecordChangesOnlyOnceItsWholeTableIsRead)
{
    for (const KeptRecord& record : kKeptRecords) {
        SCOPED_TRACE(record.name);
        const f32 before = record.read();
        ASSERT_NE(before, 99.0f);
        prepare({record.name, record.call, OUTCOME_SCRIPT_ERROR, "hostile read of"});
        ASSERT_TRUE(spawnScriptTaskByName("probe", &threads, SCHED_FREE, L));
        threads.run(threads.currentTick + 2, 1.0f);
        EXPECT_EQ(scriptGlobal(L, "probeOk"), "false");
        EXPECT_EQ(record.read(), before);
    }
}

// The values only the engine reads (the level list's answers, a conversation's tables, a command
// table an AI brain builds its command from) are the level's own data: a read of them that raises
// ends the program as a failed call of the level's own function does, with the script's message.
struct FatalCase {
    const char* name;
    const char* setup; // the level's data
    const char* call;
};

const FatalCase kFatalCases[] = {
    {"level list answer", "function levelList_getData_FromLevelFile() return raising end",
     "cLevel_Exit({ fadeTime = 0 })"},
    {"conversation statement", "conversations = { talk = { statements = { raising, {} } } }",
     "LuaCommand_Start_Conversation({ conversationName = 'talk' })"},
};

class HostileScriptDeathTest : public HostileScriptFixture {};

TEST_F(HostileScriptDeathTest, EngineReadsOfTheLevelsDataEndThroughTheFatalPath)
{
    // The level list is asked about the level being left, outside the demo (which goes to the menu).
    app->setLevelName("levels/hostile");
    gameValues().demoMode = false;
    for (const FatalCase& row : kFatalCases) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(runScript(L, row.setup), "");
        prepare({row.name, row.call, OUTCOME_NONE, ""});
        EXPECT_EXIT(
            {
                spawnScriptTaskByName("probe", &threads, SCHED_FREE, L);
                threads.run(threads.currentTick + 2, 1.0f);
            },
            testing::ExitedWithCode(kFatalExitCode), "   \\.\\.\\. error: hostile read of");
    }
}

} // namespace
