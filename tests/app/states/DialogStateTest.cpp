/*
 * Checks the dialog as a state on the game's state stack, and how its text is broken into lines.
 * The fixture enters a plain state first; each dialog test then calls showDialog, steps the stack
 * one frame at a time with chosen pad slots pressed, and reads the top state's name, the dialog
 * globals, the callback counters or the drawn sprites. The dialog is entered by the update after
 * showDialog and is gone by the update after the answer. The line tests use only a font and a
 * screen size.
 */
#include "app/states/DialogState.h"

#include "input/InputManager.h"
#include "render/Frame.h"
#include "render/text/UIUnits.h"
#include "tests/app/states/StatesFixture.h"
#include "tests/support/Fonts.h"
#include "ui/widgets/UIManager.h"

#include <gtest/gtest.h>

namespace {

class BelowState final : public zuvo::ZUvoGameState {};

// Plain callback functions cannot reach the fixture, so the counts live here and SetUp zeroes them
// before each test.
int accepted = 0;
int cancelled = 0;
void accept()
{
    ++accepted;
}
void cancel()
{
    ++cancelled;
}

class DialogStateTest : public StatesFixture {
protected:
    void SetUp() override
    {
        StatesFixture::SetUp();
        accepted = cancelled = 0;
        ASSERT_NE(app.uiManager, nullptr);
        // The first state registered is the one the first update enters, so this comes before the
        // dialog.
        ASSERT_TRUE(flow.registerState("below", new BelowState));
        ASSERT_TRUE(flow.registerState(kDialogStateName, new DialogState));
        flow.update(0.0f); // "below" is entered
        InputManager::instance();
    }
    void TearDown() override
    {
        flow.clear();
        dialogMode = DIALOG_NO_BUTTONS;
        StatesFixture::TearDown();
    }

    // One frame with the actions newly pressed (the rest up), then a frame with none.
    void frame(std::initializer_list<int> pressed = {})
    {
        PadState& pad = InputManager::instance()->pad(0);
        for (int slot = 0; slot < kPadSlots; ++slot)
            pad.previous[slot] = pad.value[slot] = 0.0f;
        // previous 0 and value 1 is a fresh press, so a slot named in two calls in a row counts as
        // two presses, not one held.
        for (int slot : pressed)
            pad.value[slot] = 1.0f;
        flow.update(1.0f / 60.0f);
        for (int slot : pressed)
            pad.previous[slot] = pad.value[slot] = 0.0f;
    }
    std::string top() const { return flow.topName() ? flow.topName() : ""; }
};

TEST_F(DialogStateTest, ThePressThatOpensItIsIgnoredAndTheNextOneAnswers)
{
    showDialog("Leave the yard?", DIALOG_ACCEPT, 0, accept, cancel);
    frame({3}); // entered, armed: the press falls through
    EXPECT_EQ(top(), kDialogStateName);
    EXPECT_EQ(app.uiManager->inputSuspended, 1);
    EXPECT_EQ(app.uiManager->disabled, 0);
    EXPECT_EQ(dialogVisible, 1);
    frame({7}); // no cancel in mode 0
    EXPECT_EQ(top(), kDialogStateName);
    frame({3});
    EXPECT_EQ(accepted, 1);
    // The callback ran in the press's own frame; the pop shows after one more update.
    frame();
    EXPECT_EQ(top(), "below");
    EXPECT_EQ(app.uiManager->inputSuspended, 0);
    EXPECT_EQ(dialogVisible, 0);
    EXPECT_EQ(cancelled, 0);
}

TEST_F(DialogStateTest, CancelAnswersInModeOneAndLeavingResetsTheLabels)
{
    showDialog("Quit?", DIALOG_CANCEL_ACCEPT, 4, accept, cancel);
    frame();
    frame({7});
    frame();
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(top(), "below");
    EXPECT_EQ(dialogLabelKind, 0);

    dialogInputLock = 1;
    showDialog("Again?", DIALOG_NO_BUTTONS, 0, nullptr, nullptr);
    frame();
    // Set again right before the press, so it counts for this frame whatever the opening frame
    // left of it.
    dialogInputLock = 1;
    frame({3}); // the lock holds this one off
    EXPECT_EQ(top(), kDialogStateName);
    frame({3}); // no callback: the press only pops
    frame();
    EXPECT_EQ(top(), "below");
}

TEST_F(DialogStateTest, TheScrollTheLinesAndTheButtonsOfEachMode)
{
    // Five sprites come with each mode; accept adds one and cancel another: 5, 6, 7. Accept is
    // drawn last, so drawn.back() is its button.
    struct Case {
        s32 mode;
        s32 labelKind;
        size_t sprites;
        f32 acceptX; // 0: none
    } const cases[] = {{DIALOG_ACCEPT, 0, 6, 0.5f},
                       {DIALOG_CANCEL_ACCEPT, 0, 7, 0.8f},
                       {DIALOG_CANCEL_ACCEPT, 2, 7, 0.755f},
                       {DIALOG_NO_BUTTONS, 0, 5, 0.0f}};
    for (const Case& c : cases) {
        showDialog("A message", c.mode, c.labelKind, nullptr, nullptr);
        frame();
        drawn2D().clear();
        flow.currentState()->renderOverlay(false);
        const auto drawn = sprites();
        ASSERT_EQ(drawn.size(), c.sprites) << c.mode;
        EXPECT_EQ(drawn[0].flags, kSpriteMirrorX | kSpriteClamp);
        EXPECT_FLOAT_EQ(drawn[0].x, 0.08f);
        if (c.acceptX != 0.0f) {
            EXPECT_FLOAT_EQ(drawn.back().x, c.acceptX) << c.mode;
            EXPECT_FLOAT_EQ(drawn.back().y, 0.845f);
        }
        drawn2D().clear();
        flow.currentState()->renderOverlay(true);
        EXPECT_TRUE(drawn2D().empty()) << "covered: nothing";
        // Closes this dialog and lets the pop through, so the next case opens a new one.
        frame({3});
        frame();
    }
}

class DialogLines : public testing::Test {
protected:
    void SetUp() override
    {
        gfx::setScreenSize(640, 480);
        gfx::setViewport(0, 0, 640, 480);
        computeUIUnits(640.0f, 480.0f);
    }
    static resbuild::FontDescription letters() { return letterFont(10, testGlyph(' ', 10), {u16('-')}); }
    // 10 pixels a byte at 640 wide: 51 bytes fit in 0.8.
    std::vector<std::string> wrap(const std::string& text)
    {
        return breakDialogText(font.font(), text, 0.8f);
    }
    FontResource font{letters()};
};

TEST_F(DialogLines, BreaksAtTheLastFittingSeparatorAndDropsIt)
{
    // a, a separator and b make 61 bytes, 610 pixels against 512, so the break falls at the
    // separator. wide is 600 pixels with no separator to break at.
    const std::string a(30, 'a'), b(30, 'b'), wide(60, 'w');
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    } const cases[] = {
        {a + "-" + b, {a, b}}, // the hyphen is not shown
        {a + " " + b, {a, b}},
        {"x", {}}, // one byte: no line
        {"xy", {"xy"}},
        {"short text", {"short text"}},
        {wide + " bb cc", {wide, "bb cc"}}, // too wide on its own: a line of its own
    };
    for (const Case& c : cases)
        EXPECT_EQ(wrap(c.text), c.lines) << c.text;
}

} // namespace
