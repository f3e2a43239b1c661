// The castle-smash set-up screen: opening the set-up (and what it takes back), the option steps
// with their skips and cycles, the cursors, the option reads, the button guards, the launch's
// character rule, the set-up event's set-setting and re-check, and the network script answers.
#include "StatesFixture.h"

#include "app/save/MemcardManager.h"
#include "app/save/Profile.h"
#include "app/states/MenuState.h"
#include "app/states/State_NetMatch.h"
#include "core/ResourceManager.h"
#include "core/Scheduler.h"
#include "input/InputManager.h"
#include "multiplayer/net/NetEvent.h"
#include "script/ScriptState.h"
#include "tests/support/ResourceFiles.h"
#include "tests/support/Scripts.h"
#include "tools/resbuild/SurfaceWriter.h"
#include "world/smash/SmashRecord.h"

#include <cstring>
#include <string>

namespace {

// The menu scripts the state calls, each counting its calls.
constexpr const char* kMenuScripts = R"(
    opened, refreshed, backToMain, launched = 0, 0, 0, 0
    function gotoMenu_None() launched = launched + 1 end
    function gotoMenu_MultiPlayer_1() opened = opened + 1 end
    function menuMultiPlayer_1_Update() refreshed = refreshed + 1 end
    function gotoMenu_Main_WithStateSwitch() backToMain = backToMain + 1 end
)";

// The record's lobby options as a new run has them.
void resetLobbyOptions()
{
    // The record is global and outlives a test, so these values are written both before and after
    // each test. The two sides start with different characters and castles, which is a choice the
    // set-up accepts as it stands.
    smash::SmashRecord& r = smash::smashRecord();
    r.mapChoice = 0;
    r.character[0] = 0;
    r.character[1] = 1;
    r.castleType[0] = 0;
    r.castleType[1] = 1;
    r.gameType = 0;
    r.timeLimit = 60;
    r.targetTowers = 5;
    r.rounds = 3;
}

// Drives State_NetMatch through the script functions the menu calls. Menu functions that merely
// count their calls stand in for the screen, and the tests read the results from the global record
// and the profile.
class NetMatchLobby : public StatesFixture {
protected:
    void SetUp() override
    {
        StatesFixture::SetUp();
        resetLobbyOptions();
        currentProfile().reset();
        // Off at the start, so that a test can recognise a launch by the flag turning on.
        InputManager::instance()->setGameKeysActive(false);
        netLobbyHost() = {netMatchLobby::validateSettings, netMatchLobby::setSetting}; // as start-up does
        createScriptState();
        registerNetMatchScripts(g_luaState);
        // Has to come after createScriptState, since the functions and counters live in that
        // script state. An empty result means the script ran without an error.
        ASSERT_EQ(runScript(g_luaState, kMenuScripts), "");
        flow.registerState("menustate", new MenuCovering);
        flow.registerState(kNetMatchStateName, state = new State_NetMatch);
        flow.update(0.0f); // "menustate" is the bottom
    }
    void TearDown() override
    {
        closeScriptState();
        // The host functions are global too, so an empty pair is put back for the tests that
        // follow.
        netLobbyHost() = NetLobbyHost{};
        currentProfile().reset();
        resetLobbyOptions();
        StatesFixture::TearDown();
    }
    // The update has a step of zero, so it performs the change without adding time. Tests of the
    // delays can count from 0 seconds after this call.
    void enter()
    {
        flow.changeState(kNetMatchStateName, 0.0f, false);
        flow.update(0.0f);
        ASSERT_EQ(currentNetMatchState(), state);
    }
    int calls(const char* counter) { return int(scriptNumber(g_luaState, counter)); }
    // The keys are those a locked choice asks for: "multiCharCyl" opens character 3 and
    // "multiCharDwr" character 4.
    void own(const char* key) { currentProfile().purchase(key, 0); }
    // "cState_NetMatch_GameSetup_IncDec" as the menu calls it.
    void step(int action, int player)
    {
        // Without a third argument the call acts on the player's own cursor. For example,
        // step(kRaise, 0) runs "cState_NetMatch_GameSetup_IncDec(2, 0)".
        const std::string call = "cState_NetMatch_GameSetup_IncDec(" + std::to_string(action) + ", " +
                                 std::to_string(player) + ")";
        ASSERT_EQ(runScript(g_luaState, call.c_str()), "");
    }
    // Indices 0 to 7 read the rows of the set-up. The negative ones read the cursors: -1 is player
    // 1's row and -2 is player 2's.
    int option(int index)
    {
        return int(scriptNumber(
            g_luaState, ("cState_NetMatch_GameSetup_GetOptionValue(" + std::to_string(index) + ")").c_str()));
    }

    class MenuCovering final : public zuvo::ZUvoGameState {};
    State_NetMatch* state = nullptr;
    // Refers to the global record itself. Writing through it goes past the checks of the set-up,
    // which is how tests bring in values the screen would not offer.
    smash::SmashRecord& record = smash::smashRecord();
};

// The action numbers of the script call. The first two move the cursor, down towards higher rows;
// the last two change the value in the row it stands on.
constexpr int kDown = 0, kUp = 1, kRaise = 2, kLower = 3;

TEST_F(NetMatchLobby, EnteringOpensTheSetUpAndTakesBackWhatItDoesNotOffer)
{
    // The bad choices are made before entering, since entering is what checks them.
    record.gameType = 2;
    record.character[0] = 3; // needs "multiCharCyl"
    // Character 2 needs no unlock, yet it is put back to 1 as well: one locked character resets
    // the pair to 0 and 1. The castles are handled the same way.
    record.character[1] = 2;
    record.castleType[0] = 0;
    record.castleType[1] = 2; // needs "multiCastleFire"
    record.mapChoice = 2;     // needs "multiMapFire"
    enter();
    EXPECT_TRUE(state->setupActive);
    EXPECT_EQ(state->rowPlayer1, 1);
    EXPECT_EQ(state->rowPlayer2, 3);
    EXPECT_EQ(record.gameType, 0u) << "the one-player game type is not offered";
    EXPECT_EQ(record.character[0], 0u);
    EXPECT_EQ(record.character[1], 1u);
    EXPECT_EQ(record.castleType[0], 0u);
    EXPECT_EQ(record.castleType[1], 1u);
    EXPECT_EQ(record.mapChoice, 0u);
    EXPECT_EQ(calls("opened"), 1);

    // Owned, the same choices stay.
    flow.changeState("menustate", 0.0f, false);
    // The state has to be left first, or the next enter would not be a new entry with a new check.
    flow.update(0.0f);
    for (const char* key : {"multiCharCyl", "multiCastleFire", "multiMapFire"})
        own(key);
    // The first entry overwrote these choices, so they are made again now that the profile owns
    // them.
    record.character[0] = 3;
    record.castleType[1] = 2;
    record.mapChoice = 2;
    enter();
    EXPECT_EQ(record.character[0], 3u);
    EXPECT_EQ(record.castleType[1], 2u);
    EXPECT_EQ(record.mapChoice, 2u);
}

// One step from a given pair of characters. The row and the player have to belong together,
// because the cursor is set for that player alone.
struct StepCase {
    const char* name;
    const char* owned; // an unlockable the profile has, or null
    int row;
    int player;
    int action;
    u32 character1, character2;
    int expectedRow; // which row's value is read afterwards
    u32 expected;
};

// Characters run from 0 to 4 and wrap. Lowering 0 tries 4 and 3, both locked, and stops at 2; with
// 4 owned it stops there at once. A character held by the other side is passed over like a locked
// one.
const StepCase kCharacterSteps[] = {
    // 3 and 4 are locked: from 2 upwards comes round to 0 (side 2's locked 3 is passed over too).
    {"locked_characters_are_skipped", nullptr, 0, 0, kRaise, 2, 3, 0, 0},
    {"owned_character_is_offered", "multiCharCyl", 0, 0, kRaise, 2, 0, 0, 3},
    {"downwards_wraps_past_the_locked", nullptr, 0, 0, kLower, 0, 1, 0, 2},
    {"downwards_wraps_to_an_owned_four", "multiCharDwr", 0, 0, kLower, 0, 1, 0, 4},
    // Side 2 stepping onto side 1's character goes one further.
    {"side_2_skips_side_1", nullptr, 2, 1, kRaise, 1, 0, 2, 2},
    {"side_1_skips_side_2_downwards", nullptr, 0, 0, kLower, 2, 1, 0, 0},
};

class NetMatchLobbySteps : public NetMatchLobby, public testing::WithParamInterface<StepCase> {};

TEST_P(NetMatchLobbySteps, StepToTheNextAllowedCharacter)
{
    const StepCase& c = GetParam();
    if (c.owned)
        own(c.owned);
    enter();
    // Written after entering, because the check on entry would put a locked character such as side
    // 2's 3 back before the step.
    record.character[0] = c.character1;
    record.character[1] = c.character2;
    if (c.player == 1)
        state->rowPlayer2 = c.row;
    else
        state->rowPlayer1 = c.row;
    step(c.action, c.player);
    EXPECT_EQ(u32(option(c.expectedRow)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, NetMatchLobbySteps, testing::ValuesIn(kCharacterSteps),
                         [](const testing::TestParamInfo<StepCase>& info) {
                             // The name becomes part of the test's name, so it has to be unique in
                             // the table and free of spaces and punctuation other than
                             // underscores.
                             return std::string(info.param.name);
                         });

// The values a row takes under repeated steps of one direction.
struct CycleCase {
    const char* name;
    int row;
    u32 gameType;
    int action;
    // Written straight into the record. Each following step goes on from the value the last one
    // left.
    u32 start;
    u32 sequence[3];
};

// Rounds go through 1, 3 and 5, time from 30 to 600 in tens, and towers from 1 to 10. Castle and
// map have a third value that is locked here, so they alternate between 0 and 1, as does the game
// type.
const CycleCase kCycles[] = {
    {"rounds_up", 6, 0, kRaise, 1, {3, 5, 1}},
    {"rounds_down", 6, 0, kLower, 1, {5, 3, 1}},
    {"time_up", 7, 1, kRaise, 590, {600, 30, 40}},
    {"time_down", 7, 1, kLower, 40, {30, 600, 590}},
    {"count_up", 7, 0, kRaise, 9, {10, 1, 2}},
    {"count_down", 7, 0, kLower, 2, {1, 10, 9}},
    {"castle_up_without_fire", 1, 0, kRaise, 0, {1, 0, 1}},
    {"map_down_without_fire", 4, 0, kLower, 0, {1, 0, 1}},
    {"game_type_toggles", 5, 0, kRaise, 0, {1, 0, 1}},
};

class NetMatchLobbyCycles : public NetMatchLobby, public testing::WithParamInterface<CycleCase> {};

TEST_P(NetMatchLobbyCycles, RepeatedStepsCycle)
{
    const CycleCase& c = GetParam();
    enter();
    // Set before the start value, because it decides what row 7 means: the number of towers for
    // type 0, the time limit for type 1.
    record.gameType = c.gameType;
    if (c.row == 7)
        (c.gameType == 0 ? record.targetTowers : record.timeLimit) = c.start;
    else if (c.row == 6)
        record.rounds = c.start;
    else if (c.row == 5)
        record.gameType = c.start;
    else if (c.row == 4)
        record.mapChoice = c.start;
    else
        record.castleType[0] = c.start;
    state->rowPlayer1 = c.row;
    for (u32 expected : c.sequence) {
        step(c.action, 0);
        EXPECT_EQ(u32(option(c.row)), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, NetMatchLobbyCycles, testing::ValuesIn(kCycles),
                         [](const testing::TestParamInfo<CycleCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(NetMatchLobby, TheCursorsWrapAndPlayerTwosVisitsOnlyRowsTwoAndThree)
{
    enter();
    // Player 2 starts on row 3, so the first step down already wraps to 2.
    for (int expected : {2, 3, 2, 3}) {
        step(kDown, 1);
        EXPECT_EQ(option(-2), expected);
    }
    for (int expected : {2, 3, 2}) {
        step(kUp, 1);
        EXPECT_EQ(option(-2), expected);
    }
    // Puts player 1 on the last row, so that one step down wraps to 0 and one step up comes back
    // to 7.
    state->rowPlayer1 = 7;
    step(kDown, 0);
    EXPECT_EQ(option(-1), 0);
    step(kUp, 0);
    EXPECT_EQ(option(-1), 7);
    // A row given sets player 1's cursor, whoever moves.
    ASSERT_EQ(runScript(g_luaState, "cState_NetMatch_GameSetup_IncDec(0, 1, 5.9)"), "");
    // The row 5.9 is cut to 5. The action was a step down by player 2, whose cursor would have
    // gone from 2 to 3, but a given row takes the place of the move.
    EXPECT_EQ(option(-1), 5);
    EXPECT_EQ(option(-2), 2);
}

TEST_F(NetMatchLobby, AValueStepRefreshesTwiceACursorOnceAndRowMinusOneNotAtAll)
{
    enter();
    // Counted from here, as entering may refresh the screen too. The total then goes 2 for the
    // value step, 3 after the cursor, still 3 for row -1, and 4 for the row without an option.
    const int before = calls("refreshed");
    step(kRaise, 0); // row 1
    EXPECT_EQ(calls("refreshed"), before + 2);
    step(kDown, 0);
    EXPECT_EQ(calls("refreshed"), before + 3);
    state->rowPlayer1 = -1;
    step(kRaise, 0);
    EXPECT_EQ(calls("refreshed"), before + 3);
    state->rowPlayer1 = 9; // no option there: nothing changes, the screen is refreshed
    step(kLower, 0);
    EXPECT_EQ(calls("refreshed"), before + 4);
    EXPECT_EQ(record.rounds, 3u);
    EXPECT_EQ(record.targetTowers, 5u);
}

TEST_F(NetMatchLobby, OptionReadsFollowTheGameTypeAndAnswerNothingInAnotherState)
{
    enter();
    record.targetTowers = 4;
    record.timeLimit = 120;
    EXPECT_EQ(option(7), 4);
    record.gameType = 1;
    EXPECT_EQ(option(7), 120);
    // Inside the state an index with no option reads as 0. Outside the state the answer is nil,
    // which is why that case below is read as text and not as a number.
    EXPECT_EQ(option(12), 0);
    EXPECT_EQ(scriptValue(g_luaState, "cState_NetMatch_GameSetup_GetOptionValue('x', 6)"), "3")
        << "the last argument is the index";
    flow.changeState("menustate", 0.0f, false);
    flow.update(0.0f);
    EXPECT_EQ(scriptValue(g_luaState, "cState_NetMatch_GameSetup_GetOptionValue(7)"), "nil");
    // Remembered so that the step below can be shown to leave the record alone, without a script
    // error.
    const u32 rounds = record.rounds;
    step(kRaise, 0);
    EXPECT_EQ(record.rounds, rounds) << "no step outside the state";
}

TEST_F(NetMatchLobby, TheNetworkFunctionsAnswerAsAProgramWithoutATransport)
{
    // Asked before the state is entered, so these answers do not depend on it being current.
    EXPECT_EQ(scriptValue(g_luaState, "cState_NetMatch_GetState()"), "2");
    EXPECT_EQ(scriptValue(g_luaState, "cState_NetMatch_IsSplitscreen()"), "false");
    for (const char* call : {"cState_NetMatch_Create()", "cState_NetMatch_Search()",
                             "cState_NetMatch_Join(1)", "cState_NetMatch_JoinList_IncDec(1)"})
        EXPECT_EQ(runScript(g_luaState, call), "") << call;
    // Counts the returned values, which tells an empty answer apart from one that returns nil.
    constexpr const char* kJoinList = "select('#', cState_NetMatch_JoinList_GetData())";
    EXPECT_EQ(scriptValue(g_luaState, kJoinList), "0") << "not the current state";
    enter();
    EXPECT_EQ(scriptValue(g_luaState, kJoinList), "0") << "the set-up is open";
    // The join list answers when the state is current and the set-up is closed. Both conditions
    // are needed, as the two checks above show.
    state->setupActive = false;
    // Old text in the third name must not come out as the third value of the list.
    std::strcpy(state->joinNames[2], "stale");
    EXPECT_EQ(scriptValue(g_luaState, kJoinList), "5");
    EXPECT_EQ(scriptValue(g_luaState, "select(3, cState_NetMatch_JoinList_GetData())"), "");
    EXPECT_EQ(scriptValue(g_luaState, "select(5, cState_NetMatch_JoinList_GetData())"), "0");
}

// The times add up from the entry: 0.9, 1.1, 1.4 and 1.6 seconds. Back is accepted from the second
// of them, choose from the last.
TEST_F(NetMatchLobby, ChooseStartsAfterOneAndAHalfSecondsAndBackCountsAfterOne)
{
    enter();
    // Both sides take the same character on purpose, so that the launch has to move side 2: from 2
    // past the locked 3 and 4 to 0.
    record.character[0] = 2;
    record.character[1] = 2;
    pressMenuAction(MENU_BACK);
    pressMenuAction(MENU_CHOOSE);
    flow.update(0.9f);
    EXPECT_EQ(calls("backToMain"), 0);
    EXPECT_FALSE(InputManager::instance()->gameKeysActive);
    // A press is taken once, so the button is released and pressed again before each new check.
    releaseMenuActions();
    pressMenuAction(MENU_BACK);
    flow.update(0.2f); // 1.1 s
    // The menu function merely counts here and does not switch states, so the same state can go on
    // to the launch.
    EXPECT_EQ(calls("backToMain"), 1);
    releaseMenuActions();
    pressMenuAction(MENU_CHOOSE);
    flow.update(0.3f); // 1.4 s
    EXPECT_FALSE(InputManager::instance()->gameKeysActive) << "start ignored before 1.5 s";
    releaseMenuActions();
    pressMenuAction(MENU_CHOOSE);
    flow.update(0.2f); // 1.6 s
    EXPECT_TRUE(InputManager::instance()->gameKeysActive) << "the launch sets the key remapping";
    EXPECT_EQ(record.character[1], 0u) << "side 2 moved off side 1's character, past the locked 3 and 4";
}

// Left and right (the arrow keys, A and D, the pad's direction) step player 1's row from the
// start, once per press.
TEST_F(NetMatchLobby, LeftAndRightStepTheSelectedRowDownAndUp)
{
    enter();
    step(kDown, 0); // the cursor from row 1 to the rounds, row 6
    // Four more steps after the first take the cursor from row 2 to row 6.
    for (int i = 0; i < 4; ++i)
        step(kDown, 0);
    ASSERT_EQ(option(-1), 6);
    ASSERT_EQ(record.rounds, 3u);
    pressMenuAction(MENU_RIGHT);
    // No time has passed since entering. Unlike back and choose, left and right have no delay.
    flow.update(0.0f);
    EXPECT_EQ(record.rounds, 5u);
    // The button is still down, but a second update must not step again, or the rounds would wrap
    // from 5 to 1.
    flow.update(0.0f);
    EXPECT_EQ(record.rounds, 5u) << "the press is taken";
    releaseMenuActions();
    pressMenuAction(MENU_LEFT);
    flow.update(0.0f);
    EXPECT_EQ(record.rounds, 3u);
    EXPECT_GE(calls("refreshed"), 2) << "each step shows itself";
}

// The state is not entered here, so the launch has to work while "menustate" is current.
TEST_F(NetMatchLobby, TheScriptsLaunchInAnyStateWithAMatchValueBelowThirtyTwo)
{
    for (int i = 0; i < 40; ++i) {
        // Starts outside the allowed range, so a launch that did not write the value would fail
        // the check. The value is drawn anew at each launch, hence the many rounds.
        smash::smashRecord().randomIndex = 99;
        ASSERT_EQ(runScript(g_luaState, "cState_NetMatch_GameSetup_Launch()"), "");
        EXPECT_LT(smash::smashRecord().randomIndex, 32u);
    }
    EXPECT_EQ(calls("launched"), 40) << "the launch event ran each time";
    EXPECT_EQ(record.character[1], 1u) << "different characters stay";
}

TEST_F(NetMatchLobby, TheSetUpEventSetsOnlyValuesInRangeAndOnlyInTheState)
{
    netMatchLobby::setSetting(6, 5);
    EXPECT_EQ(record.rounds, 3u) << "not in the state";
    enter();
    const int before = calls("refreshed");
    netMatchLobby::setSetting(6, 5);
    EXPECT_EQ(record.rounds, 5u);
    EXPECT_EQ(calls("refreshed"), before + 1);
    // What a peer could send: rows and values outside the options change nothing.
    netMatchLobby::setSetting(8, 1);
    // Character 7 does not exist, and 4 is not among the rounds 1, 3 and 5. A refused value leaves
    // the record as it is and does not refresh the screen.
    netMatchLobby::setSetting(0, 7);
    netMatchLobby::setSetting(6, 4);
    netMatchLobby::setSetting(7, 0xFFFFFFFFu);
    EXPECT_EQ(record.character[0], 0u);
    EXPECT_EQ(record.rounds, 5u);
    EXPECT_EQ(record.targetTowers, 5u);
    EXPECT_EQ(calls("refreshed"), before + 1);
    // Lies within 1 to 10 and is accepted, which makes the second refresh. The re-check below
    // makes the third.
    netMatchLobby::setSetting(7, 8);
    EXPECT_EQ(record.targetTowers, 8u);
    // The re-check event: a character the profile lost falls back with the other, and the screen
    // shows it.
    record.character[1] = 4;
    NetEvent_GameSetup recheck;
    // This kind asks for the check of the current choices and carries no new setting. The locked 4
    // on side 2 sends both characters back to 0 and 1.
    recheck.kind = 0;
    recheck.applyLocal();
    EXPECT_EQ(record.character[0], 0u);
    EXPECT_EQ(record.character[1], 1u);
    EXPECT_EQ(calls("refreshed"), before + 3);
}

// Coming back from a match: the front-end file is not loaded yet.
class NetMatchLobbyLoading : public NetMatchLobby {
protected:
    void SetUp() override
    {
        NetMatchLobby::SetUp();
        group = createResourceGroup(1 << 20, 8);
        // With this group in place the front-end file has to be loaded before the set-up can open.
        // In the plain fixture the set-up opens on entering.
        app.addResourceGroup(2, group);
        resbuild::ResourceFileWriter writer;
        resbuild::SurfaceDescription texel;
        // One frame of a single white texel is enough, since the tests look at when the file is
        // loaded and not at the picture.
        texel.frames = {{resbuild::argbTexels({0xFFFFFFFF})}};
        writer.add(kMainBackdrop, makeResourceTag("surf"), resbuild::writeSurface(texel));
        writeResourceFile(kFrontEndFile, writer);
    }
    // The states go first, then loads still under way are run to their end, and only then is the
    // group destroyed. Destroying it earlier would leave a load working on a group that is gone.
    void TearDown() override
    {
        flow.clear();
        while (ResourceManager::isBusy(group))
            tickInstance();
        destroyResourceGroup(group);
        NetMatchLobby::TearDown();
    }
    ResourceGroup* group = nullptr;
};

// Goes through three waits: the file, the request for the menu level, and the level running. The
// set-up must stay closed until the last of them is over.
TEST_F(NetMatchLobbyLoading, LoadsTheFrontEndFileThenTheMenuLevelThenOpensTheSetUp)
{
    enter();
    EXPECT_TRUE(state->waitingForMenuRes);
    EXPECT_FALSE(state->setupActive);
    EXPECT_NE(group->findRecord(kFrontEndFile), nullptr) << "the load is under way";
    drawn2D().clear();
    // Called directly, without an update, so the single sprite is what the state draws while it
    // waits.
    state->renderPass3(false);
    ASSERT_EQ(sprites().size(), 1u) << "the loading screen";
    while (ResourceManager::isBusy(group))
        tickInstance();
    // The file is there now, so this update requests the menu level. The set-up does not open in
    // the same update.
    flow.update(0.1f);
    EXPECT_EQ(app.loadRequests, 1);
    EXPECT_STREQ(app.getLevelName(), "levels/menu");
    EXPECT_STREQ(gameValues().levelVersion.c_str(), "default");
    EXPECT_EQ(calls("opened"), 0);
    flow.update(0.1f); // the menu level runs
    EXPECT_FALSE(state->waitingForMenuRes);
    EXPECT_FALSE(state->menuLevelRequested);
    EXPECT_TRUE(state->setupActive);
    EXPECT_EQ(calls("opened"), 1);
    // Still one request: the update that opened the set-up did not ask for the level a second
    // time.
    EXPECT_EQ(app.loadRequests, 1);
}

} // namespace
