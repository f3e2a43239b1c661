#include "ui/dialogue/Conversation.h"

#include "core/Scheduler.h"
#include "input/InputManager.h"
#include "tests/script/ScriptFixture.h"
#include "ui/PrintText.h"

#include <gtest/gtest.h>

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
        release();
        Scheduler::instance()->clear();
        getPrintTextQueue().clear();
        ScriptFixture::TearDown();
    }

    PadState& pad() { return InputManager::instance()->pad(0); }
    void release()
    {
        pad().value[kConversationConfirmInput] = 0.0f;
        pad().latch[kConversationConfirmInput] = 0;
        pad().leftStick.y = 0.0f;
    }
    void tick() { tickInstance(); }
    void press()
    {
        pad().value[kConversationConfirmInput] = 1.0f;
        tick();
        release();
        tick();
    }
    void stick(f32 y)
    {
        pad().leftStick.y = y;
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

TEST_F(ConversationTest, TheCursorMovesOneRowPerPushAndWraps)
{
    startConversation("keeper");
    struct Step {
        f32 y;
        s32 row;
    };
    // Three visible rows. A held push moves once; only an exact 0 re-arms the stick.
    const Step steps[] = {
        {-0.5f, 1}, {-0.5f, 1}, {-0.05f, 1}, {-0.5f, 1}, {0.0f, 1}, {-0.5f, 2},
        {0.0f, 2},  {-0.5f, 0}, {0.0f, 0},   {0.5f, 2},  {0.0f, 2}, {0.5f, 1},
    };
    for (const Step& step : steps) {
        stick(step.y);
        EXPECT_EQ(cursorRow(), step.row) << "after the stick at " << step.y;
    }
}

TEST_F(ConversationTest, ConfirmingTwiceFollowsTheJumpThenEnds)
{
    startConversation("keeper");
    pad().value[kConversationConfirmInput] = 1.0f;
    tick();
    EXPECT_EQ(shown(), (std::vector<std::string>{"The yard?", "->"})) << "only the choice stays";
    tick(); // still held: the latch keeps it one press
    EXPECT_EQ(log(), "before gate,after gate");
    stick(-0.5f); // the stick is ignored while a choice waits
    release();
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
    stick(-0.5f);
    stick(0.0f);
    press();
    press();
    EXPECT_EQ(log(), "before gate,after gate,bye");
    EXPECT_TRUE(shown().empty());
}

TEST_F(ConversationTest, ConversationsThatShowNoStatementEndAtOnce)
{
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
    ASSERT_EQ(run("conversations.mute = {statements = {{nodeID = 'gate', section = 'keeper', responses = {"
                  "{nodeID = 'ask', visible = function() return nil end}}}, {nodeID = 'yard'}}}"),
              "");
    startConversation("mute");
    EXPECT_EQ(shown(), (std::vector<std::string>{"Who goes there?", "->"}));
    stick(-0.5f); // no row to move to
    EXPECT_EQ(cursorRow(), 0);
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
    EXPECT_EQ(shown().size(), 1u + 5u + 1u);
}

} // namespace
