/*
 * Tests scrolling credits built directly in C++ and through Lua scripts, from the layout of single
 * lines to the update and draw passes over all live frames. A recording item takes the place of
 * text and images, so that placement can be checked as plain numbers. Drawing notices that a roll
 * has ended, and the next update calls the script's exit function, so the two passes depend on
 * each other. The list of frames, player 1's menu reading and the default font are shared by the
 * process, and the fixture clears them after each test.
 */
#include "app/Credits.h"

#include "app/Application.h"
#include "app/GameApplication.h"
#include "input/InputManager.h"
#include "platform/input/KeyCodes.h"
#include "render/Frame.h"
#include "render/text/UIUnits.h"
#include "tests/script/ScriptFixture.h"
#include "tests/support/Fonts.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

namespace {

struct DrawCall {
    f32 x, y;
};

// An item of a given size that records where it was drawn.
class RecordingItem final : public CreditItem {
public:
    RecordingItem(f32 w, f32 h, std::vector<DrawCall>* calls) : w(w), h(h), calls(calls)
    {
        // Sets the item half its height below the line's y, which centres it there: 4 high on a
        // line at 50, it is drawn at 48.
        yOffset = -h * 0.5f;
    }
    f32 height() const override { return h; }
    f32 width() const override { return w; }
    void draw(f32 x, f32 y) const override { calls->push_back({x, y}); }

    f32 w, h;
    // Not owned: the fixture's list must outlive the items, which holds because TearDown destroys
    // the frames before the fixture's members go.
    std::vector<DrawCall>* calls;
};

class CreditsFixture : public ScriptFixture {
protected:
    // The base fixture comes first, since the credit functions are registered in its script state
    // L.
    void SetUp() override
    {
        ScriptFixture::SetUp();
        registerCreditScripts(L);
        g_app = &app;
    }
    // The frames go while the script state still exists, as scripts may have given them callbacks.
    // g_app is cleared before the application it points to is destroyed with the fixture.
    void TearDown() override
    {
        CreditFrame::destroyAll();
        InputManager::instance()->menu(0) = MenuInput{};
        g_app = nullptr;
        Font::setDefault(nullptr);
        ScriptFixture::TearDown();
    }

    // Frames are numbered in the order of their creation. The list keeps ownership, so the pointer
    // is good only until the frame is destroyed.
    CreditFrame* frame(int index = 0) { return CreditFrame::active().at(index).get(); }

    // Items need an open line, and endLine must follow them, because the line's offset depends on
    // the width of them all.
    void addLine(CreditFrame* f, s32 alignment, std::initializer_list<std::pair<f32, f32>> sizes)
    {
        f->beginLine(alignment);
        for (auto [w, h] : sizes)
            f->addItem(std::make_unique<RecordingItem>(w, h, &calls));
        f->endLine();
    }

    // Player 1's menu reading of a tick in which the pad's buttons went down.
    void press(std::initializer_list<int> buttons)
    {
        PadState pad{};
        for (int button : buttons)
            pad.value[button] = 1.0f;
        MenuInput& menu = InputManager::instance()->menu(0);
        // Two ticks are begun with nothing added in between, so the buttons follow a tick without
        // input.
        beginMenuTick(menu);
        beginMenuTick(menu);
        addPadToMenu(menu, pad);
    }

    fw::Application app;
    std::vector<DrawCall> calls;
};

struct AlignmentCase {
    const char* what;
    s32 alignment;
    f32 xOffset; // frame width 200, left edge -100, items 30 + 20 wide
};

// The items take 50 of the 200, which leaves 150. Left alignment adds none of that to the edge at
// -100, centring adds 75 and right alignment all 150.
const AlignmentCase kAlignmentCases[] = {
    {"left", CREDIT_ALIGN_LEFT, -100.0f},
    {"centred", CREDIT_ALIGN_CENTRE, -25.0f},
    {"right", CREDIT_ALIGN_RIGHT, 50.0f},
};

class CreditLinePlacement : public CreditsFixture, public testing::WithParamInterface<AlignmentCase> {};

TEST_P(CreditLinePlacement, AlignsItsItemsInTheFrameWidth)
{
    CreditFrame* f = CreditFrame::create(200, 0, -100, 0);
    addLine(f, GetParam().alignment, {{30.0f, 8.0f}, {20.0f, 16.0f}});
    ASSERT_EQ(f->lines.size(), 1u);
    EXPECT_FLOAT_EQ(f->lines[0]->xOffset, GetParam().xOffset);
    // Widths add up along a line, but its height is that of the tallest item.
    EXPECT_FLOAT_EQ(f->lines[0]->height, 16.0f);
    EXPECT_FALSE(f->lineOpen);
}

INSTANTIATE_TEST_SUITE_P(Alignments, CreditLinePlacement, testing::ValuesIn(kAlignmentCases),
                         caseName<AlignmentCase>);

TEST_F(CreditsFixture, ItemsWithoutAnOpenLineAreDroppedAndAnOpenLineIsReused)
{
    CreditFrame* f = CreditFrame::create(100, 0, 0, 0);
    f->addItem(std::make_unique<RecordingItem>(10.0f, 10.0f, &calls));
    // With no line open this adds nothing, not even an empty line.
    f->endLine();
    EXPECT_TRUE(f->lines.empty());
    f->beginLine(CREDIT_ALIGN_LEFT);
    f->addItem(std::make_unique<RecordingItem>(10.0f, 10.0f, &calls));
    f->beginLine(CREDIT_ALIGN_RIGHT); // the same line, now right-aligned
    f->addItem(std::make_unique<RecordingItem>(10.0f, 10.0f, &calls));
    f->endLine();
    ASSERT_EQ(f->lines.size(), 1u);
    EXPECT_EQ(f->lines[0]->items.size(), 2u);
    // The reused line keeps its first item and takes the later alignment: two items of 10 leave 80
    // of the 100, all of it to their left.
    EXPECT_FLOAT_EQ(f->lines[0]->xOffset, 80.0f);
}

struct StartCase {
    const char* what;
    const char* word;
    s32 direction;
    f32 x, y; // c1 200, c2 -300, c4 40; lines 10 and 20 high
};

// The top start depends on the lines: -300 plus their 30 gives -270. The bottom start does not, as
// rolls with other lines or none also begin at -370 in the tests below.
const StartCase kStartCases[] = {
    {"bottom", "bottom", CREDIT_FROM_BOTTOM, 0.0f, -370.0f},
    {"top", "top", CREDIT_FROM_TOP, 0.0f, -270.0f},
    {"left", "left", CREDIT_FROM_LEFT, 100.0f, -130.0f},
    {"right", "right", CREDIT_FROM_RIGHT, -160.0f, -130.0f},
};

class CreditStartPosition : public CreditsFixture, public testing::WithParamInterface<StartCase> {};

TEST_P(CreditStartPosition, DependsOnTheDirection)
{
    CreditFrame* f = CreditFrame::create(200, -300, 0, 40);
    addLine(f, 0, {{5.0f, 10.0f}});
    addLine(f, 0, {{5.0f, 20.0f}});
    // Called after the lines are added, because their heights enter the top start.
    f->setDirection(GetParam().word);
    EXPECT_EQ(f->direction, GetParam().direction);
    EXPECT_FLOAT_EQ(f->x, GetParam().x);
    EXPECT_FLOAT_EQ(f->y, GetParam().y);

    f->x = f->y = 1.0f;
    f->setDirection("sideways"); // keeps the direction, resets its position
    EXPECT_EQ(f->direction, GetParam().direction);
    EXPECT_FLOAT_EQ(f->x, GetParam().x);
    EXPECT_FLOAT_EQ(f->y, GetParam().y);
}

INSTANTIATE_TEST_SUITE_P(Directions, CreditStartPosition, testing::ValuesIn(kStartCases),
                         caseName<StartCase>);

TEST_F(CreditsFixture, ScrollingMovesTheHiddenXSidewaysAndYUpOrDown)
{
    const struct {
        const char* word;
        f32 dx, dy;
    } moves[] = {{"bottom", 0, 1.5f}, {"top", 0, -1.5f}, {"left", 1.5f, 0}, {"right", -1.5f, 0}};
    for (const auto& move : moves) {
        CreditFrame* f = CreditFrame::create(200, -300, 0, 40);
        f->setDirection(move.word);
        const f32 x = f->x, y = f->y;
        f->update(0.5f); // speed 3
        EXPECT_FLOAT_EQ(f->x - x, move.dx) << move.word;
        EXPECT_FLOAT_EQ(f->y - y, move.dy) << move.word;
        // A stopped frame keeps its place, so the distance from the start stays at one step and
        // does not double.
        f->scrolling = false;
        f->update(0.5f);
        EXPECT_FLOAT_EQ(f->y - y, move.dy) << move.word;
        CreditFrame::destroy(f);
    }
}

TEST_F(CreditsFixture, DrawPlacesItemsOnWholePixelsAndStepsDownByLineHeights)
{
    CreditFrame* f = CreditFrame::create(200, 0, -100, 0);
    addLine(f, CREDIT_ALIGN_CENTRE, {{10.5f, 4.0f}, {7.0f, 2.0f}}); // x offset -100 + 182.5 / 2
    addLine(f, CREDIT_ALIGN_LEFT, {{3.0f, 6.0f}});
    f->y = 50.7f;
    // Items are drawn line by line and from left to right, which is the order of the recorded
    // calls. Each is centred by its own height, so the second, only 2 high, lies at 50 - 1 = 49.
    CreditFrame::drawAll();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_FLOAT_EQ(calls[0].x, -9.0f); // floor(-8.75)
    EXPECT_FLOAT_EQ(calls[0].y, 48.0f); // floor(50.7) - 4 / 2
    EXPECT_FLOAT_EQ(calls[1].x, 1.0f);  // floor(-9 + 10.5)
    EXPECT_FLOAT_EQ(calls[1].y, 49.0f);
    EXPECT_FLOAT_EQ(calls[2].x, -100.0f);
    EXPECT_FLOAT_EQ(calls[2].y, 43.0f); // floor(50.7 - 4) - 3
}

TEST_F(CreditsFixture, TheRollEndsWhenEveryLineHasPassedAndTheNextUpdateCallsCreditsExit)
{
    ASSERT_EQ(run("exits = 0 function creditsExit() exits = exits + 1 end"), "");
    CreditFrame* f = CreditFrame::create(200, -300, 0, 40);
    addLine(f, 0, {{5.0f, 10.0f}});
    addLine(f, 0, {{5.0f, 10.0f}});
    CreditFrame::create(200, -300, 0, 40); // no lines: never ends
    // The two lines are 20 high together. At 119 their end is at 99 and the roll goes on; at 120
    // it is at 100 and the roll is over.
    f->y = 119.0f;                         // the last line ends at 99
    CreditFrame::drawAll();
    EXPECT_FALSE(f->exitRequested);
    f->y = 120.0f;
    // The draw pass only sets the request and puts the roll back at its start; the script is not
    // called from here.
    CreditFrame::drawAll();
    EXPECT_TRUE(f->exitRequested);
    EXPECT_FLOAT_EQ(f->y, -370.0f); // back at the bottom start
    EXPECT_FALSE(frame(1)->exitRequested);

    // This update is spent on the exit call, which also clears the request. The following one
    // scrolls again by speed 3 times 1 second, from -370 to -367.
    CreditFrame::updateAll(1.0f);
    EXPECT_EQ(global("exits"), "1");
    EXPECT_FALSE(f->exitRequested);
    EXPECT_FLOAT_EQ(f->y, -370.0f) << "the exit update does not scroll";
    CreditFrame::updateAll(1.0f);
    EXPECT_EQ(global("exits"), "1");
    EXPECT_FLOAT_EQ(f->y, -367.0f);
    EXPECT_EQ(CreditFrame::active().size(), 2u) << "an ended roll stays until the script destroys it";
}

TEST_F(CreditsFixture, TextIsDrawnWithItsShadowOnlyNearTheCentreLine)
{
    resbuild::FontDescription description;
    description.lineHeight = 20;
    description.glyphs = {testGlyph('A', 10)};
    FontResource font(description);
    const f32 colour[4] = {1, 1, 1, 1};
    CreditFrame* f = CreditFrame::create(200, 0, 0, 0);
    f->beginLine(CREDIT_ALIGN_LEFT);
    // Two glyphs 10 wide at scale 2 make the text 40 wide, and the font's line height of 20 makes
    // it 40 high.
    f->addItem(std::make_unique<CreditTextItem>(font.font(), "AA", 2.0f, colour));
    f->endLine();
    EXPECT_FLOAT_EQ(f->lines[0]->height, 40.0f);
    EXPECT_FLOAT_EQ(f->lines[0]->items[0]->width(), 40.0f);

    // Less the 20 of the text's offset, the cases lie at 600, 601, -600 and -601: text is drawn up
    // to and including 600 either side of the centre line. Two glyphs of four corners, drawn
    // twice, give 16.
    const struct {
        f32 y;
        u32 vertices; // two glyphs of four corners, shadow and text
    } cases[] = {{620.0f, 16u}, {621.0f, 0u}, {-580.0f, 16u}, {-581.0f, 0u}};
    for (const auto& c : cases) {
        // The counter adds up over draws, so each case starts it from zero.
        gfx::g_frame.counters[0] = 0;
        f->y = c.y; // the text sits 20 below its line
        CreditFrame::drawAll();
        EXPECT_EQ(gfx::g_frame.counters[0], c.vertices) << c.y;
    }
}

TEST_F(CreditsFixture, ScriptBuildsARollWithTheDisplayTextScale)
{
    resbuild::FontDescription description;
    description.lineHeight = 20;
    description.glyphs = {testGlyph('A', 10)};
    FontResource font(description);
    Font::setDefault(font.font());
    // The scale is a process-wide value, kept here to be put back at the end.
    const f32 savedScale = widgetScaleFactor;
    widgetScaleFactor = 1.5f; // a display 960 wide
    ASSERT_EQ(run("f = cCredits_Create(200, -300, -100, 40)"
                  " f:addText{ text = 'A', font = '' }" // no line open: dropped
                  " f:beginLine(1) f:addText{ text = 'AA', font = '' } f:endLine()"
                  " f:beginLine() f:addText{ text = 'A', font = '', color = { g = 1 } }"
                  " f:addImage{ path = 'nowhere' } f:endLine()"
                  " f:addText{ text = 'lost', font = 'interface/none' } f:setDirection('top')"),
              "");
    CreditFrame* f = frame();
    ASSERT_EQ(f->lines.size(), 2u);
    // The cast is unchecked and relies on the script adding a text first to both lines.
    const auto& first = static_cast<const CreditTextItem&>(*f->lines[0]->items[0]);
    EXPECT_EQ(first.text, "AA");
    EXPECT_FLOAT_EQ(first.scale, widgetScaleFactor);
    // The first set applies when the script gives no colour. In a colour table that names only g,
    // red and blue become 0 and alpha 1.
    const f32 defaultColour[4] = {0.5f, 0.5f, 1.0f, 1.0f}, green[4] = {0, 1, 0, 1};
    for (int c = 0; c < 4; ++c) {
        EXPECT_FLOAT_EQ(first.colour[c], defaultColour[c]) << c;
        EXPECT_FLOAT_EQ(static_cast<const CreditTextItem&>(*f->lines[1]->items[0]).colour[c], green[c]) << c;
    }
    EXPECT_EQ(f->lines[1]->items.size(), 2u);
    EXPECT_FLOAT_EQ(f->lines[1]->items[1]->width(), 0.0f) << "an image without its texture takes no room";
    // At scale 1.5 a line is 30 high and "AA" 30 wide. The centred offset is then -100 + 85 = -15,
    // and the top start -300 + 60 = -240.
    const f32 h = 20.0f * widgetScaleFactor;
    EXPECT_FLOAT_EQ(f->lines[0]->xOffset, -100.0f + (200.0f - 20.0f * widgetScaleFactor) * 0.5f);
    EXPECT_FLOAT_EQ(f->y, -300.0f + 2.0f * h);
    widgetScaleFactor = savedScale;
}

TEST_F(CreditsFixture, AnyPressCallsTheKeyCallbackOnceAndHoldsTheScrollForThatUpdate)
{
    ASSERT_EQ(run("f = cCredits_Create(200, -300, 0, 40) f:setDirection('bottom')"
                  " f:keyPressed(function(button, frame) pressed = button same = frame == f end)"),
              "");
    // Two buttons go down in one tick, yet the callback runs once and gets a single number.
    press({PAD_START, PAD_LEFT});
    CreditFrame::updateAll(1.0f);
    EXPECT_EQ(global("pressed"), "10") << "the lowest button of the tick";
    EXPECT_EQ(global("same"), "true");
    EXPECT_FLOAT_EQ(frame()->y, -370.0f);
    CreditFrame::updateAll(1.0f); // the tick's presses are taken: scrolls
    EXPECT_FLOAT_EQ(frame()->y, -367.0f);

    // A key of no menu action, on the keyboard of player 1.
    MenuInput& menu = InputManager::instance()->menu(0);
    // A new tick, so that only the key counts. It holds the scroll just as the buttons did, and y
    // stays at -367.
    beginMenuTick(menu);
    u8 keys[256] = {}, none[256] = {};
    keys[inputkit::KEY_F5] = 0x80;
    addKeysToMenu(menu, keys, none);
    CreditFrame::updateAll(1.0f);
    EXPECT_EQ(global("pressed"), "-1") << "a key is no pad button";
    EXPECT_FLOAT_EQ(frame()->y, -367.0f);
}

TEST_F(CreditsFixture, TheTimedCallbackRunsWhenItsCountdownFallsBelowZero)
{
    ASSERT_EQ(
        run("ticks = 0 f = cCredits_Create(0, 0, 0, 0) f:callBack(function() ticks = ticks + 1 end, 0.5)"
            " f:scrollSpeed(2) f:stopScroll()"),
        "");
    // Steps of 0.2 take the countdown from 0.5 to 0.3, 0.1 and -0.1, so the third update makes the
    // first call and the sixth the second. Stopping the scroll does not stop the countdown.
    const int expected[] = {0, 0, 1, 1, 1, 2};
    for (int step = 0; step < 6; ++step) {
        CreditFrame::updateAll(0.2f);
        EXPECT_EQ(global("ticks"), std::to_string(expected[step])) << step;
    }
    EXPECT_FLOAT_EQ(frame()->speed, 2.0f);
    EXPECT_FLOAT_EQ(frame()->y, 0.0f);
}

TEST_F(CreditsFixture, CallbacksMayDestroyFramesOnTheWay)
{
    // An interval of 0 falls below zero in the first update. The callback of a then destroys every
    // frame, its own included, while updateAll is still walking the list, so b is never reached.
    ASSERT_EQ(
        run("updates = 0 function update_Credits() updates = updates + 1 end"
            " a = cCredits_Create(0, 0, 0, 0) a:stopScroll() a:callBack(function() cCredits_Destroy() end, 0)"
            " b = cCredits_Create(0, 0, 0, 0) b:callBack(function() bTicks = 1 end, 0)"),
        "");
    CreditFrame::updateAll(0.1f);
    EXPECT_TRUE(CreditFrame::active().empty());
    EXPECT_EQ(global("bTicks"), "nil") << "the walk stops once every frame has gone";
    // The script's update_Credits still runs once for the pass, although no frame is left at its
    // end.
    EXPECT_EQ(global("updates"), "1");

    // Here only the frame being updated goes. The walk must allow for the shorter list, or d would
    // be skipped.
    ASSERT_EQ(run("c = cCredits_Create(0, 0, 0, 0) c:keyPressed(function(_, frame) frame:deleteSelf() end)"
                  " d = cCredits_Create(0, 0, 0, 0) d:stopScroll() d:callBack(function() dTicks = 1 end, 0)"),
              "");
    press({PAD_X});
    CreditFrame::updateAll(0.1f);
    ASSERT_EQ(CreditFrame::active().size(), 1u);
    EXPECT_EQ(global("dTicks"), "1") << "the frame after a deleted one is still updated";
}

TEST_F(CreditsFixture, AValueWhoseFrameHasGoneIsInert)
{
    // A script can keep a value longer than its frame. Calls on it do nothing and raise no error,
    // so scripts need not check first.
    ASSERT_EQ(run("f = cCredits_Create(0, 0, 0, 0) g = cCredits_Create(0, 0, 0, 0) f:deleteSelf()"
                  " f:beginLine() f:addText{ text = 'x' } f:endLine() f:callBack(print) f:setDirection('top')"
                  " f:deleteSelf() f:scrollSpeed(9)"),
              "");
    // Only g is left: the second deleteSelf on f has not removed another frame in its place.
    ASSERT_EQ(CreditFrame::active().size(), 1u);
    // Destroying all frames again when none is left is accepted too.
    EXPECT_EQ(run("cCredits_Destroy() g:beginLine() g:stopScroll() cCredits_Destroy()"), "");
    EXPECT_TRUE(CreditFrame::active().empty());
}

} // namespace
