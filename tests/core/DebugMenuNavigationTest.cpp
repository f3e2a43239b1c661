// The menu driven headless: a fake first player's menu actions, a canvas that records the rows as
// text.
#include "core/DebugMenu.h"
#include "core/DebugOption.h"

#include "tests/support/DebugMenus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testing_support::FakeDebugPad;
using testing_support::RecordingDebugCanvas;

constexpr f32 kStep = 0.02f; // no repeat boundary falls on a multiple of it

int g_activations = 0;
void countActivation(DebugMenuItem*, u32)
{
    ++g_activations;
}

// A window on a stack with entries "row 1" .. "row n".
struct MenuFixture : ::testing::Test {
    void SetUp() override
    {
        g_activations = 0;
        window = new DebugMenuWindow;
        window->setLabel("title");
        menu.push(window);
        menu.pad = &pad;
        menu.canvas = &canvas;
        canvas.window = window;
    }

    // Numbering starts at 1, so "row 1" is children[0]. The callback goes on each row, which lets
    // a test count accepts on whichever row is selected.
    void addRows(DebugMenuItem* parent, int count, const char* prefix = "row")
    {
        for (int i = 1; i <= count; ++i)
            DebugMenu::addText(parent, "%s %d", prefix, i)->onActivate = countActivation;
    }

    // Start-up: the first update selects, the second (nothing held) reaches idle.
    void settle()
    {
        window->update(kStep, pad);
        window->update(kStep, pad);
        // A fatal assertion here leaves only this helper; the failure is recorded, but the calling
        // test runs on.
        ASSERT_EQ(window->inputState, MENU_INPUT_IDLE);
    }

    // Updates the window itself, not the stack, so each frame adds exactly kStep to its timers.
    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            window->update(kStep, pad);
    }

    std::string selected() const
    {
        // The placeholder lets a missing selection be compared as text; building a string from a
        // null pointer would be undefined.
        return window->selection() ? window->selection()->label.c_str() : "<none>";
    }

    // More than a read: drawing also works out the page size and may scroll the view, so tests
    // that page call it first and tests that set firstVisibleRow by hand do so after it.
    std::vector<std::string> drawn()
    {
        window->draw(canvas);
        return canvas.texts();
    }

    DebugMenu menu;
    DebugMenuWindow* window = nullptr;
    FakeDebugPad pad;
    RecordingDebugCanvas canvas;
};

TEST_F(MenuFixture, HoldingDownRepeatsAfterAThirdOfASecondThenEveryTwentiethAndStopsAtTheEnd)
{
    addRows(window, 30);
    settle();
    EXPECT_EQ(selected(), "row 1");
    pad.hold(DEBUG_MENU_DOWN);
    frames(1);
    EXPECT_EQ(selected(), "row 2") << "one row at once";
    frames(16);
    EXPECT_EQ(selected(), "row 2") << "0.32 s: no repeat yet";
    frames(1);
    EXPECT_EQ(selected(), "row 3") << "the first repeat past a third of a second";
    // Three steps are 0.06 s: enough for one repeat at 0.05 s, too short for two.
    frames(3);
    EXPECT_EQ(selected(), "row 4");
    // 120 steps are 2.4 s. Even at one move in three steps that makes 40 moves, more than the 26
    // rows left, so the selection has to stop at the end and not wrap.
    frames(3 * 40);
    EXPECT_EQ(selected(), "row 30") << "the last selectable entry keeps the selection";
    pad.hold(DEBUG_MENU_RIGHT); // a diagonal stops the repeat
    frames(1);
    EXPECT_EQ(window->inputState, MENU_INPUT_IDLE);
}

TEST_F(MenuFixture, HoldingAcceptActsOnceAndAPressAfterReleaseActsAgain)
{
    addRows(window, 3);
    settle();
    pad.hold(DEBUG_MENU_ACCEPT);
    frames(2);
    EXPECT_EQ(g_activations, 0) << "seen, then no longer new: the action comes on the update after";
    frames(1);
    EXPECT_EQ(g_activations, 1);
    frames(20);
    EXPECT_EQ(g_activations, 1) << "holding does not repeat";
    pad.hold(DEBUG_MENU_ACCEPT, false);
    // The release has to be seen before a press counts as new. The next press then takes three
    // updates again, as the first one did.
    frames(2);
    pad.hold(DEBUG_MENU_ACCEPT);
    frames(3);
    EXPECT_EQ(g_activations, 2);
}

TEST_F(MenuFixture, PageUpNearTheTopStopsAtTheFirstEntryAndScrollsNoHigherThanRowOne)
{
    addRows(window, 40);
    settle();
    drawn(); // 12 rows fit: page size 10
    ASSERT_EQ(window->pageSize, 10);
    // Set by hand after the draw. Page up asks for 10 rows: 3 take the selection from row 4 to row
    // 1, and the other 7 scroll the view from 4 to -3, which is clamped to 1.
    window->firstVisibleRow = 4;
    window->moveSelection(3); // row 4
    ASSERT_EQ(selected(), "row 4");
    pad.hold(DEBUG_MENU_PAGE_UP);
    frames(1);
    EXPECT_EQ(selected(), "row 1");
    EXPECT_EQ(window->firstVisibleRow, 1) << "7 rows left of the page, clamped at row 1";

    window->firstVisibleRow = 9;
    // None of the three steps can move the selection, so all of them go to the view: 9 - 3 = 6.
    window->moveSelection(-3); // already at the top: the rest scrolls the view
    EXPECT_EQ(window->firstVisibleRow, 6);
}

TEST_F(MenuFixture, PageDownMovesAPageAndRepeatsWhileHeld)
{
    addRows(window, 40);
    settle();
    // The page size of 10 comes from this draw; the first press then goes from row 1 to row 11.
    drawn();
    pad.hold(DEBUG_MENU_PAGE_DOWN);
    frames(1);
    EXPECT_EQ(selected(), "row 11");
    // 17 steps are 0.34 s, just past the first delay, so exactly one more page follows.
    frames(17);
    EXPECT_EQ(selected(), "row 21");
    pad.hold(DEBUG_MENU_PAGE_DOWN, false);
    frames(1);
    EXPECT_EQ(window->inputState, MENU_INPUT_IDLE);
}

// A sub-menu that fills itself with many rows when opened.
struct LongPage : DebugMenuItem {
    LongPage() : DebugMenuItem("long page...") { onActivate = DebugMenuItem::toggleExpand; }
    bool expand(bool open) override
    {
        // Old rows go first in both directions, so opening again builds 25 lines and not 50.
        releaseChildren();
        if (open)
            for (int i = 1; i <= 25; ++i)
                DebugMenu::addText(this, "line %d", i);
        return open;
    }
};

TEST_F(MenuFixture, OpeningASubMenuLongerThanThePanelRevealsItsLastRow)
{
    addRows(window, 2);
    DebugMenu::addItem(window, new LongPage);
    settle();
    window->moveSelection(2);
    ASSERT_EQ(selected(), "long page...");
    pad.hold(DEBUG_MENU_RIGHT); // right opens it
    frames(1);
    const std::vector<std::string> rows = drawn();
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(rows.front(), "title");
    EXPECT_EQ(rows.back(), "line 25");
    EXPECT_EQ(rows[1], "line 15");
    EXPECT_EQ(window->firstVisibleRow, 18);
    EXPECT_EQ(drawn().back(), "line 25") << "the reveal holds until the selection moves";
    pad.hold(DEBUG_MENU_RIGHT, false);
    frames(1);
    pad.hold(DEBUG_MENU_DOWN);
    frames(1);
    EXPECT_EQ(drawn()[1], "line 1") << "the view follows the moved selection again";
    pad.hold(DEBUG_MENU_DOWN, false);
    frames(1);
    // Back up to the page entry, since right acts on the selected row. Each release in between
    // gets its own update, so that the next press is seen as a new one.
    pad.hold(DEBUG_MENU_UP);
    frames(1);
    pad.hold(DEBUG_MENU_UP, false);
    frames(1);

    pad.hold(DEBUG_MENU_RIGHT); // and closes it again
    frames(1);
    EXPECT_EQ(drawn(), (std::vector<std::string>{"title", "row 1", "row 2", "long page..."}));
}

TEST_F(MenuFixture, DeletingTheSelectedEntryLeavesNoSelectionUntilTheNextMove)
{
    addRows(window, 3);
    settle();
    window->moveSelection(1);
    ASSERT_EQ(selected(), "row 2");
    DebugMenuItem* doomed = window->children[1];
    // The list holds plain pointers, so erasing drops no reference. The release below gives up the
    // one the window held, which deletes the entry; the window must then report no selection, not
    // a dangling one.
    window->children.erase(window->children.begin() + 1);
    doomed->release();
    EXPECT_EQ(window->selection(), nullptr);
    // A move by 0 is enough to select and highlight the first entry again.
    window->moveSelection(0);
    EXPECT_EQ(selected(), "row 1");
    EXPECT_EQ(window->children[0]->rowState, ROW_HIGHLIGHTED);
}

TEST_F(MenuFixture, AWindowWithoutSelectableEntriesDrawsItsTitleInTwoRows)
{
    settle();
    EXPECT_EQ(window->selection(), nullptr);
    EXPECT_EQ(drawn(), std::vector<std::string>{"title"});
    // The panel is 2 * 20 + 2 * 5 = 50 high although only the title is drawn. The page size is two
    // less than the rows here (2 - 2 = 0), as it is for the full panel (12 - 2 = 10).
    EXPECT_FLOAT_EQ(canvas.panel[3], 2 * 20.0f + 2 * 5.0f) << "two rows and the margins";
    EXPECT_EQ(window->pageSize, 0);
}

TEST_F(MenuFixture, RowsAreIndentedByDepthAndColouredByState)
{
    addRows(window, 1);
    DebugMenuItem* head = window->children[0];
    // The child is drawn without its parent being activated; adding it is enough.
    DebugMenu::addText(head, "child");
    settle();
    window->draw(canvas);
    ASSERT_EQ(canvas.rows.size(), 3u);
    EXPECT_EQ(canvas.rows[0].colour, ROW_ROOT);
    EXPECT_EQ(canvas.rows[1].colour, ROW_HIGHLIGHTED);
    EXPECT_EQ(canvas.rows[2].colour, ROW_PLAIN);
    EXPECT_FLOAT_EQ(canvas.rows[2].x - canvas.rows[1].x, 3.0f * 4.0f) << "three space widths a level";
    // Y grows upward: the upper row has the larger value, by one row height of 20.
    EXPECT_FLOAT_EQ(canvas.rows[1].y - canvas.rows[2].y, 20.0f);
}

TEST_F(MenuFixture, WithoutAFontNothingIsDrawnAndTheScrollStays)
{
    addRows(window, 40);
    settle();
    // Away from the selected row 1, so a draw that scrolled towards the selection would change it.
    window->firstVisibleRow = 7;
    canvas.hasFont = false;
    EXPECT_TRUE(drawn().empty());
    EXPECT_EQ(canvas.panels, 0);
    EXPECT_EQ(window->firstVisibleRow, 7);
}

TEST_F(MenuFixture, WithoutFocusThePadIsIgnored)
{
    addRows(window, 3);
    settle();
    pad.focused = false;
    pad.hold(DEBUG_MENU_DOWN);
    // 0.6 s is past the repeat delay, so neither the press nor a repeat may get through.
    frames(30);
    EXPECT_EQ(selected(), "row 1");
    EXPECT_EQ(window->inputState, MENU_INPUT_IDLE);
}

int g_closes = 0;
// Adds the user word, so 5 proves one call with the right word; a second call during the hold
// would make 10.
void countClose(DebugMenuWindow*, u32 user)
{
    g_closes += int(user);
}

DebugMenuInput g_lastInput;
// Copies the record, so the test can read it after the handler has returned.
void keepInput(const DebugMenuInput* input, u32)
{
    g_lastInput = *input;
}

TEST_F(MenuFixture, CloseCallsTheCloseCallbackAndAHandlerTakesAllInput)
{
    addRows(window, 2);
    window->onClose = countClose;
    window->closeUser = 5;
    g_closes = 0;
    settle();
    pad.hold(DEBUG_MENU_CLOSE);
    frames(3);
    EXPECT_EQ(g_closes, 5);

    pad.releaseAll();
    // One update with nothing held, so the close button is over before the handler is set; two
    // more updates then bring the window to the handler state.
    frames(1);
    window->inputHandler = keepInput;
    frames(2);
    ASSERT_EQ(window->inputState, MENU_INPUT_HANDLER);
    pad.hold(DEBUG_MENU_UP);
    pad.hold(DEBUG_MENU_ACCEPT);
    frames(1);
    // Up is the positive direction.
    EXPECT_FLOAT_EQ(g_lastInput.vertical, 1.0f);
    EXPECT_EQ(g_lastInput.accept, 1);
    EXPECT_FLOAT_EQ(g_lastInput.frameTime, kStep);
}

// The mode controller.

int g_freezes = 0;
// The entry gives the window something selectable. The stack that receives the window holds its
// only reference.
DebugMenuWindow* makeWindow()
{
    auto* window = new DebugMenuWindow;
    DebugMenu::addText(window, "entry");
    return window;
}

struct ControllerFixture : ::testing::Test {
    void SetUp() override
    {
        g_freezes = 0;
        controller.createRootWindow = makeWindow;
        controller.menu.pad = &pad;
        // One hook adds and the other subtracts: 0 means each freeze was given back, and a second
        // freeze would show as 2.
        controller.hooks.freeze = [] { ++g_freezes; };
        controller.hooks.unfreeze = [] { --g_freezes; };
        pause = findDebugOption("shell/cheat/pause on freecam");
        ASSERT_NE(pause, nullptr);
        // The option is process-wide and outlives this fixture, so its value is kept here and put
        // back in TearDown.
        oldPause = pause->value;
        pause->value = 1;
    }
    void TearDown() override { pause->value = oldPause; }

    // Holds each chord of the sequence for two updates, with time between them.
    void play(int sequence, f32 gap = 0.1f)
    {
        // A sequence ends at a zero chord or at the full width of its row, whichever comes first.
        for (int c = 0; c < kDebugChordsPerSequence && kDebugChords[sequence][c] != 0; ++c) {
            hold(kDebugChords[sequence][c]);
            controller.update(gap);
            controller.update(gap);
        }
        pad.releaseAll();
        controller.update(gap);
    }

    void hold(u32 chord)
    {
        pad.releaseAll();
        // Only the low 12 bits are buttons. Stick directions sit in higher bits and are not set
        // here; a test that needs them writes the pad's axes itself.
        for (int b = 0; b < 12; ++b)
            pad.press(b, (chord & (1u << b)) != 0);
    }

    DebugModeController controller;
    FakeDebugPad pad;
    DebugOption* pause = nullptr;
    s32 oldPause = 0;
};

TEST_F(ControllerFixture, TheMenuChordOpensTheMenuOverAFrozenGameAndClosingThaws)
{
    play(0);
    ASSERT_TRUE(controller.isMenuOpen());
    ASSERT_NE(controller.menu.top(), nullptr);
    EXPECT_EQ(g_freezes, 1);
    controller.update(0.1f);
    EXPECT_EQ(g_freezes, 1) << "one freeze while the menu stays open";

    // The request is only a flag; the next update acts on it, leaves the menu and thaws the game.
    controller.menu.top()->closeRequest = true;
    controller.update(0.1f);
    EXPECT_EQ(controller.mode, DEBUG_MODE_OFF);
    EXPECT_EQ(g_freezes, 0);

    play(0);
    EXPECT_TRUE(controller.isMenuOpen());
    controller.requestClose(); // a level load, from outside the update
    controller.update(0.1f);
    EXPECT_EQ(controller.mode, DEBUG_MODE_OFF);
    // Unlike a close request on the window, this way also empties the stack. Both must thaw
    // exactly once, or the count would not return to 0.
    EXPECT_TRUE(controller.menu.windows.empty());
    EXPECT_EQ(g_freezes, 0) << "the level load's close gives the freeze back";
}

TEST_F(ControllerFixture, AChordSequenceThatPausesTooLongTimesOut)
{
    play(0, 0.6f); // two updates of 0.6 s between chords: past the second
    EXPECT_FALSE(controller.isMenuOpen());
    EXPECT_EQ(g_freezes, 0);
    play(0);
    EXPECT_TRUE(controller.isMenuOpen()) << "a timed-out sequence leaves nothing behind";
}

TEST_F(ControllerFixture, SequencesStartOnTheirOwnFirstChordAndTheTimeSequenceStepsItsOption)
{
    // With different first chords, at most one sequence can begin on a given chord. Each pair is
    // compared once.
    for (int s = 0; s < kDebugChordSequences; ++s)
        for (int other = 0; other < s; ++other)
            EXPECT_NE(kDebugChords[s][0], kDebugChords[other][0]) << s << " can start";
    const int lengths[kDebugChordSequences] = {6, 5, 7, 6, 7};
    for (int s = 0; s < kDebugChordSequences; ++s) {
        int length = 0;
        // Counts up to the terminating zero, so each row must contain one.
        while (kDebugChords[s][length] != 0)
            ++length;
        EXPECT_EQ(length, lengths[s]);
    }

    DebugOption* flies = findDebugOption("shell/time just flies");
    ASSERT_NE(flies, nullptr);
    const s32 old = flies->value;
    play(4);
    // The option is a two-value switch, so one step is plus one modulo 2; the menu itself stays
    // closed.
    EXPECT_EQ(flies->value, (old + 1) % 2);
    EXPECT_EQ(controller.mode, DEBUG_MODE_OFF);
    flies->setValue(old);
}

TEST_F(ControllerFixture, WithThePauseOptionOffTheGameRunsUnderTheMenu)
{
    pause->value = 0;
    play(0);
    EXPECT_TRUE(controller.isMenuOpen());
    EXPECT_EQ(g_freezes, 0);
}

TEST_F(ControllerFixture, ChordsDemandExactButtonsAndStickDirections)
{
    const u32 l1r1 = (1u << 6) | (1u << 7);
    hold(l1r1);
    EXPECT_TRUE(debugChordHolds(l1r1, pad));
    pad.press(0);
    EXPECT_FALSE(debugChordHolds(l1r1, pad)) << "an extra button spoils the chord";
    hold(l1r1);
    // The button part still matches exactly, so the missing stick direction alone fails the chord.
    // An axis value of exactly 0.1 already counts.
    const u32 withUp = l1r1 | (1u << 30); // axis 5 at least 0.1
    EXPECT_FALSE(debugChordHolds(withUp, pad));
    pad.axes[5] = 0.1f;
    EXPECT_TRUE(debugChordHolds(withUp, pad));
    // Bit 31 asks for the other direction of the same axis.
    pad.axes[5] = -0.5f;
    EXPECT_TRUE(debugChordHolds(l1r1 | (1u << 31), pad));
}

TEST_F(ControllerFixture, TheMenuIsDrivenByTheStackUpdate)
{
    play(0);
    ASSERT_TRUE(controller.isMenuOpen());
    DebugMenuWindow* window = controller.menu.top();
    // Controller, stack and window are updated in turn from one call, with the pad taken from the
    // menu; this is enough for the first entry to be selected.
    for (int i = 0; i < 3; ++i)
        controller.update(kStep);
    ASSERT_NE(window->selection(), nullptr);
    EXPECT_STREQ(window->selection()->label.c_str(), "entry");
    // Drops the stack's reference, the only one, so the window pointer must not be used after
    // this.
    controller.menu.remove(window);
    controller.update(kStep);
    EXPECT_EQ(controller.mode, DEBUG_MODE_OFF) << "an empty stack leaves the menu";
    EXPECT_EQ(g_freezes, 0);
}

} // namespace
