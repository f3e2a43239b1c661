/*
 * Runs scripted conversations against a Lua table and checks them by what they leave behind: the
 * texts in the print queue and the entries its actions add to a Lua log. Starting a conversation
 * queues its first statement, the visible responses and a "->" cursor before any tick passes.
 * After that the tests feed menu actions tick by tick through the frame scheduler. A response
 * takes two separate presses, one to choose it and one to confirm it, and the confirm either jumps
 * to another statement or ends the dialogue.
 */
#include "ui/dialogue/Conversation.h"

#include "core/Scheduler.h"
#include "input/InputManager.h"
#include "tests/script/ScriptFixture.h"
#include "ui/PrintText.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Two statements: "gate" with a visible response, one hidden by its function, one without
// "visible" and a boolean false "visible", the first leading to "yard"; "yard" with one response.
constexpr const char* kKeeper = R"(
dialogueLines = {keeper = {
  gate = {text = 'Who goes there?'}, yard = {text = 'The yard is quiet.'},
  ask = {text = 'The yard?'}, secret = {text = 'Secret'}, bye = {text = 'Farewell'},
  stay = {text = 'Stay'}, ok = {text = 'Good'}}}
log = {}
conversations = {keeper = {statements = {
  {nodeID = 'gate', section = 'keeper',
   beforeAction = function() log[#log + 1] = 'before gate' end,
   afterAction = function() log[#log + 1] = 'after gate' end,
   responses = {
     {nodeID = 'ask', section = 'keeper', gotoNode = 'yard',
      afterAction = function() log[#log + 1] = 'asked' end},
     {nodeID = 'secret', section = 'keeper', visible = function() return false end},
     {nodeID = 'bye', section = 'keeper', afterAction = function() log[#log + 1] = 'bye' end},
     {nodeID = 'stay', section = 'keeper', visible = false}}},
  {nodeID = 'yard', section = 'keeper',
   responses = {{nodeID = 'ok', section = 'keeper', afterAction = function() log[#log + 1] = 'ok' end}}}}}}
)";

// The scheduler, the input manager and the print queue are shared by the whole process, so a
// dialogue left open by one test would reach the next unless TearDown clears it.
class ConversationTest : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        ASSERT_EQ(run(kKeeper), "");
        InputManager::instance();
    }
    void TearDown() override
    {
        // Begun twice with nothing held, so that an action held in a test's last tick is not still
        // taken as held when the next test starts.
        beginMenuTick(menu());
        beginMenuTick(menu());
        Scheduler::instance()->clear();
        getPrintTextQueue().clear();
        ScriptFixture::TearDown();
    }

    // Player 1's menu reading, which the input manager (not running here) would fill each tick.
    static MenuInput& menu() { return InputManager::instance()->menu(0); }
    // One tick of the frame scheduler with these menu actions held.
    void tick(std::initializer_list<int> held = {})
    {
        // The new reading has to begin before the actions are marked down. An action meant to stay
        // held must be passed again on each tick.
        beginMenuTick(menu());
        for (int action : held)
            menu().down[action] = 1;
        tickInstance();
    }
    // A press of one tick, and a tick let go.
    void press(int action = MENU_CHOOSE)
    {
        // The empty tick matters: without it, two presses in a row would look like one long hold
        // and count once.
        tick({action});
        tick();
    }

    // The texts on screen in drawing order.
    std::vector<std::string> shown()
    {
        std::vector<std::string> texts;
        for (const PrintTextRecord* record : getPrintTextQueue().inOrder())
            texts.push_back(record->text);
        return texts;
    }
    // The y of the cursor line: its row.
    s32 cursorRow()
    {
        // Rows start at y -0.5 and lie 0.15 apart, so the sum is turned back into an index: y
        // -0.35 gives 0.15 / 0.15 + 0.5 = 1.5, cut to row 1. The added half absorbs float error;
        // -1 means no cursor is drawn.
        for (const PrintTextRecord* record : getPrintTextQueue().inOrder())
            if (std::string(record->text) == "->")
                return s32((record->y + 0.5f) / 0.15f + 0.5f);
        return -1;
    }
    std::string log() { return scriptValue(L, "table.concat(log, ',')"); }
};

TEST_F(ConversationTest, HiddenResponsesTakeNoRowAndTheStatementsActionsRunAtOnce)
{
    startConversation("keeper");
    // "Stay" is listed although its visible is the plain value false: what hides "Secret" is a
    // function that returns false.
    EXPECT_EQ(shown(), (std::vector<std::string>{"Who goes there?", "The yard?", "Farewell", "Stay", "->"}));
    EXPECT_EQ(log(), "before gate,after gate") << "both actions run before the player answers";
    const auto records = getPrintTextQueue().inOrder();
    auto it = records.begin();
    EXPECT_FLOAT_EQ((*it)->x, -0.9f);
    EXPECT_FLOAT_EQ((*it)->y, -0.65f);
    EXPECT_FLOAT_EQ((*it)->scale, 1.5f);
    ++it;
    EXPECT_FLOAT_EQ((*it)->x, -0.8f);
    EXPECT_FLOAT_EQ((*it)->y, -0.5f);
    ++it;
    EXPECT_FLOAT_EQ((*it)->y, -0.35f) << "the hidden response leaves no gap";
}

TEST_F(ConversationTest, TheCursorMovesOneRowPerPressOfUpOrDownAndWraps)
{
    startConversation("keeper");
    struct Step {
        int held; // a menu action, -1 none
        s32 row;
    };
    // Three visible rows. A held direction moves once.
    const Step steps[] = {
        {MENU_DOWN, 1}, {MENU_DOWN, 1}, {-1, 1},      {MENU_DOWN, 2}, {-1, 2},      {MENU_DOWN, 0},
        {-1, 0},        {MENU_UP, 2},   {MENU_UP, 2}, {-1, 2},        {MENU_UP, 1}, {MENU_LEFT, 1},
    };
    // The cursor stays on screen between steps, so each row depends on the steps before it. Down
    // from row 2 wraps to 0, up from row 0 wraps to 2, and left changes nothing.
    for (const Step& step : steps) {
        if (step.held >= 0)
            tick({step.held});
        else
            tick();
        EXPECT_EQ(cursorRow(), step.row) << "after action " << step.held;
    }
}

TEST_F(ConversationTest, ConfirmingTwiceFollowsTheJumpThenEnds)
{
    startConversation("keeper");
    tick({MENU_CHOOSE});
    EXPECT_EQ(shown(), (std::vector<std::string>{"The yard?", "->"})) << "only the choice stays";
    tick({MENU_CHOOSE}); // still held: one press
    EXPECT_EQ(log(), "before gate,after gate");
    tick({MENU_DOWN}); // ignored while a choice waits
    tick();
    // The choice made by the first press still stands, so this one confirms "ask": its afterAction
    // logs "asked" and its gotoNode brings up "yard".
    press();
    EXPECT_EQ(log(), "before gate,after gate,asked");
    EXPECT_EQ(shown(), (std::vector<std::string>{"The yard is quiet.", "Good", "->"}));
    press();
    press();
    EXPECT_EQ(log(), "before gate,after gate,asked,ok");
    EXPECT_TRUE(shown().empty());
    tick();
    EXPECT_TRUE(shown().empty()) << "the dialogue is over";
}

TEST_F(ConversationTest, AResponseWithoutAJumpEndsTheDialogue)
{
    startConversation("keeper");
    // Row 1 is "bye", the third response in the table, because the hidden "secret" takes no row.
    // The confirm must run the action of the row shown, not of the table's second entry.
    press(MENU_DOWN);
    press();
    press();
    EXPECT_EQ(log(), "before gate,after gate,bye");
    EXPECT_TRUE(shown().empty());
}

TEST_F(ConversationTest, ConversationsThatShowNoStatementEndAtOnce)
{
    // "lonely" has a statement but no responses. In "silent" the one response has no section and
    // jumps to a nodeID that no statement carries.
    ASSERT_EQ(run("conversations.lonely = {statements = {{nodeID = 'gate', section = 'keeper'}}} "
                  "conversations.silent = {statements = {{nodeID = 'gate', section = 'keeper'}, {}}} "
                  "conversations.silent.statements[1].responses = {{nodeID = 'x', gotoNode = 'nowhere'}}"),
              "");
    for (const char* name : {"nobody", "lonely", ""}) {
        startConversation(name);
        EXPECT_TRUE(shown().empty()) << name;
        EXPECT_EQ(Scheduler::instance()->groups[kConversationGroup].empty(), true) << name;
    }
    // A jump to a statement no one has shows nothing and leaves nothing running.
    startConversation("silent");
    // The statement, its response and the cursor: a response without a section still takes a row.
    EXPECT_EQ(shown().size(), 3u);
    press();
    press();
    EXPECT_TRUE(shown().empty());
    tick();
    tick();
    EXPECT_TRUE(shown().empty());
}

TEST_F(ConversationTest, AStatementWithoutVisibleResponsesEndsOnTheConfirm)
{
    // A visible function that returns nil hides its response just as false does, which leaves this
    // statement with no rows at all.
    ASSERT_EQ(run("conversations.mute = {statements = {{nodeID = 'gate', section = 'keeper', responses = {"
                  "{nodeID = 'ask', visible = function() return nil end}}}, {nodeID = 'yard'}}}"),
              "");
    startConversation("mute");
    EXPECT_EQ(shown(), (std::vector<std::string>{"Who goes there?", "->"}));
    press(MENU_DOWN); // no row to move to
    EXPECT_EQ(cursorRow(), 0);
    // With nothing to pick, the two presses are still needed, and the dialogue ends without going
    // on to "yard".
    press();
    press();
    EXPECT_TRUE(shown().empty());
}

TEST_F(ConversationTest, ResponsesPastFiveAreDropped)
{
    ASSERT_EQ(
        run("local r = {} for i = 1, 7 do r[i] = {nodeID = 'ask', section = 'keeper'} end "
            "conversations.many = {statements = {{nodeID = 'gate', section = 'keeper', responses = r}, {}}}"),
        "");
    startConversation("many");
    // One statement, five of the seven responses and the cursor make 7 texts; with no limit there
    // would be 9.
    EXPECT_EQ(shown().size(), 1u + 5u + 1u);
}

} // namespace
