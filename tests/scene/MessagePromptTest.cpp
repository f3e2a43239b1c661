/*
 * Drives the message prompt through its whole life: shown, moved through its answers, accepted and
 * answered to a callback. The prompt runs as a scheduler task, so a button set on a pad has no
 * effect until the scheduler is ticked. A recording help display stands at the other end, logging
 * the calls the prompt makes and supplying the answer. The tests compare that log with the list of
 * callbacks that ran. Both the pads and one prompt instance are shared by the process, so they are
 * put back after use.
 */
#include "scene/MessagePrompt.h"

#include "SceneContextScope.h"
#include "input/InputManager.h"
#include "scene/HelpTextDisplay.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// A help display that logs every call and keeps one highlighted answer, moved by moveSelection.
class RecordingHelp : public HelpTextDisplay {
public:
    void show(const char* text) override { log.push_back("show " + std::string(text)); }
    void hide(const char* text) override { log.push_back("hide " + std::string(text)); }
    void moveSelection(const char* text, s32 direction) override
    {
        log.push_back("move " + std::string(text) + " " + std::to_string(direction));
        // A direction of 1 steps forward and anything else steps back; the prompt passes 0 for
        // back. The selection is not clamped, so a step back from 0 gives -1.
        selected += direction == 1 ? 1 : -1;
    }
    s32 selectedAnswer(const char* text) override
    {
        log.push_back("answer " + std::string(text));
        return selected;
    }
    bool isShowing(const char*) override { return false; }

    std::vector<std::string> log;
    s32 selected = 0;
};

// Which callback ran, with which answer.
std::vector<std::pair<char, s32>> g_answers;
// The prompt takes plain function pointers, so the callbacks record into a global list. The letter
// tells which of them ran.
void firstCallback(s32 answer)
{
    g_answers.emplace_back('a', answer);
}
void secondCallback(s32 answer)
{
    g_answers.emplace_back('b', answer);
}

class MessagePromptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_answers.clear();
        scene.helpDisplay = &help;
        // The pads belong to the process-wide input manager, so a button or latch left by an
        // earlier test would otherwise count as input here.
        for (int player = 0; player < kPlayerSlots; ++player)
            InputManager::instance()->pad(player).clear();
    }
    void TearDown() override
    {
        for (int player = 0; player < kPlayerSlots; ++player)
            InputManager::instance()->pad(player).clear();
    }

    // Each call gives the queued prompt one run. The tests count on this when they match ticks
    // with display calls.
    void tick() { scheduler.run(scheduler.nextTick + 1, 1.0f); }
    // One tick with the button down, then released as the input manager would release it.
    void press(int slot, int player = 0)
    {
        PadState& pad = InputManager::instance()->pad(player);
        pad.value[slot] = 1.0f;
        tick();
        pad.value[slot] = 0.0f;
        // The latch is updated only after the value has gone back to zero. If the latch stayed
        // set, the next press of the same button would pass for one already taken.
        inputUpdateLatch(pad, slot);
    }

    scenetest::SceneContextScope scene;
    RecordingHelp help;
    Scheduler scheduler;
    // Declared after the scheduler it is given, so it is destroyed before it.
    MessagePrompt prompt{&scheduler};
};

TEST_F(MessagePromptTest, AReplacedPromptAnswersOnlyTheSecondCallback)
{
    EXPECT_TRUE(prompt.show("quit_confirm", firstCallback));
    tick();
    // This replaces a prompt still waiting for its answer. The first callback is dropped without a
    // call, and the display gets no hide for the first text.
    EXPECT_TRUE(prompt.show("save_failed", secondCallback));
    EXPECT_TRUE(prompt.isQueued());
    tick();
    tick();
    EXPECT_TRUE(g_answers.empty()) << "nothing answers without the accept button";
    // The forward press moves the selection from 0 to 1, and the accept then reads that 1 as the
    // answer.
    press(kPromptForwardInputs[0]);
    press(kPromptAcceptInput);
    EXPECT_EQ(g_answers, (std::vector<std::pair<char, s32>>{{'b', 1}}));
    EXPECT_EQ(prompt.answer(), 1);
    EXPECT_EQ(help.log,
              (std::vector<std::string>{"show quit_confirm", "show save_failed", "move save_failed 1",
                                        "answer save_failed", "hide save_failed"}));
    EXPECT_FALSE(prompt.isQueued()) << "the prompt is over";
    EXPECT_EQ(prompt.pendingCallback(), nullptr);

    // A second accept without a new prompt calls nothing, even if the task is run by hand.
    help.log.clear();
    press(kPromptAcceptInput);
    // The button is down and unlatched again, so only the lack of a pending prompt keeps this
    // direct run from answering.
    InputManager::instance()->pad(0).value[kPromptAcceptInput] = 1.0f;
    prompt.run();
    EXPECT_EQ(g_answers.size(), 1u);
}

TEST_F(MessagePromptTest, FirstPlayersButtonsMoveTheSelectionOrAccept)
{
    struct Case {
        int slot;
        const char* expected; // the display call the press makes; null: the accept
    };
    // Slots 15 and 12 step forward, 14 and 13 step back, and 4 accepts. Slots 0 and 3 do nothing,
    // so their log holds the show alone.
    const Case cases[] = {
        {15, "move ask 1"}, {12, "move ask 1"}, {14, "move ask 0"}, {13, "move ask 0"},
        {0, nullptr},       {3, nullptr},       {4, "answer ask"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        help.log.clear();
        // After a case that does not accept, the previous prompt is still queued, and this call
        // replaces it. A null callback is allowed: the accept then just reads the answer and hides
        // the text.
        prompt.show("ask", nullptr);
        press(c.slot);
        std::vector<std::string> expected = {"show ask"};
        if (c.expected)
            expected.push_back(c.expected);
        if (c.slot == kPromptAcceptInput)
            expected.push_back("hide ask");
        EXPECT_EQ(help.log, expected);
        EXPECT_EQ(prompt.isQueued(), c.slot != kPromptAcceptInput);
    }

    // Another player's pad and a held button whose press was already taken do nothing.
    help.log.clear();
    prompt.show("ask", secondCallback);
    // The second player's accept button must leave the prompt waiting.
    press(kPromptAcceptInput, 1);
    PadState& pad = InputManager::instance()->pad(0);
    pad.value[kPromptAcceptInput] = 1.0f;
    // Setting the latch by hand marks the press as already taken, so the held value alone must not
    // accept.
    pad.latch[kPromptAcceptInput] = 1;
    tick();
    EXPECT_EQ(help.log, std::vector<std::string>{"show ask"});
    EXPECT_TRUE(g_answers.empty());
    // The button has to be released and its latch updated before a new press can count.
    pad.value[kPromptAcceptInput] = 0.0f;
    inputUpdateLatch(pad, kPromptAcceptInput);
    press(kPromptAcceptInput);
    EXPECT_EQ(g_answers.size(), 1u);
}

TEST_F(MessagePromptTest, ButtonsDownTogetherAreTakenOnePerTick)
{
    prompt.show("ask", firstCallback);
    PadState& pad = InputManager::instance()->pad(0);
    // Two forward buttons and one back button go down at once. Each tick takes a single press and
    // latches it, so three ticks give two forward moves and then the back move.
    pad.value[15] = pad.value[12] = pad.value[13] = 1.0f;
    tick();
    tick();
    tick();
    EXPECT_EQ(help.log, (std::vector<std::string>{"show ask", "move ask 1", "move ask 1", "move ask 0"}));
    EXPECT_TRUE(g_answers.empty());
}

TEST_F(MessagePromptTest, KeysFromErrorCodesAndLongOrMissingTexts)
{
    prompt.showError(7, nullptr);
    EXPECT_STREQ(prompt.key(), "error7");
    prompt.showError(-12, nullptr);
    EXPECT_STREQ(prompt.key(), "error-12");
    prompt.show(nullptr, nullptr);
    EXPECT_STREQ(prompt.key(), "");
    // Only the first 255 of these 300 characters are kept as the key.
    const std::string longKey(300, 'k');
    prompt.show(longKey.c_str(), nullptr);
    EXPECT_EQ(std::string(prompt.key()), longKey.substr(0, 255));
    // The text passed in is the key the prompt already holds, so storing it must cope with source
    // and target being the same.
    prompt.show(prompt.key(), nullptr); // its own key again
    EXPECT_EQ(std::string(prompt.key()), longKey.substr(0, 255));
    // There is one line for each of the five calls although nothing was ticked: the display is
    // told at once, not on the next run.
    ASSERT_EQ(help.log.size(), 5u);
    EXPECT_EQ(help.log[0], "show error7");
    EXPECT_EQ(help.log[1], "show error-12");
    EXPECT_EQ(help.log[2], "show ");
}

void chainToSecond(s32 answer)
{
    g_answers.emplace_back('c', answer);
    // Shown from inside the accept of the first prompt. The prompt must therefore have finished
    // with its own callback before calling it, or it would wipe out the one set here.
    MessagePrompt::existing()->show("next", secondCallback);
}

TEST_F(MessagePromptTest, ACallbackMayShowTheNextPrompt)
{
    // This local pointer hides the fixture's prompt: the test works on the shared instance, which
    // is also the one the chained callback looks up.
    MessagePrompt* prompt = MessagePrompt::instance();
    EXPECT_EQ(MessagePrompt::instance(), prompt);
    EXPECT_EQ(prompt->scheduler, Scheduler::instance());
    EXPECT_EQ(prompt->group(), int(SCHED_FREE));
    prompt->setScheduler(&scheduler); // kept off the process's scheduler for the test
    prompt->show("first", chainToSecond);
    press(kPromptAcceptInput);
    EXPECT_EQ(prompt->pendingCallback(), &secondCallback) << "the next prompt keeps its callback";
    EXPECT_TRUE(prompt->isQueued());
    // The back press takes the selection from 0 to -1, which is the answer the second callback
    // gets.
    press(kPromptBackInputs[1]);
    press(kPromptAcceptInput);
    EXPECT_EQ(g_answers, (std::vector<std::pair<char, s32>>{{'c', 0}, {'b', -1}}));
    // The shared prompt outlives the fixture's scheduler, so it must not be left pointing at it.
    prompt->setScheduler(Scheduler::instance());
}

TEST_F(MessagePromptTest, WithoutAHelpDisplayTheAcceptAnswersZero)
{
    scene.helpDisplay = nullptr;
    // A value other than zero would show up in the answer if the display were still asked.
    help.selected = 5;
    prompt.show("ask", firstCallback);
    press(kPromptForwardInputs[1]);
    press(kPromptAcceptInput);
    EXPECT_EQ(g_answers, (std::vector<std::pair<char, s32>>{{'a', 0}}));
    EXPECT_TRUE(help.log.empty());
}

} // namespace
