/*
 * Checks two small widgets that scripts create: a line between two points, and a button that
 * answers several face buttons. The line tests set properties from Lua and read the widget's
 * fields and screen positions. The button tests count clicks in a Lua global and compare the count
 * with the handled result of the press. The last test replaces the script function that maps
 * button names to ids, to show that the button follows it.
 */
#include "ui/widgets/LineWidget.h"
#include "ui/widgets/MultiInputButton.h"

#include "tests/ui/widgets/ListWidgetsFixture.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

namespace {

class LineWidgetTest : public ListWidgetsFixture {};

TEST_F(LineWidgetTest, ACentredLineFromMinusOneToOneSpansTheScreenThroughTheCentre)
{
    ASSERT_EQ(run("root = createWidget('container') rule = root:createWidget('line', "
                  "{startPos = vec(-1, 0), endPos = vec(1, 0), color = {r = 0.5}, selectedColor = {g = 0}})"),
              "");
    auto* line = static_cast<LineWidget*>(widget("rule"));
    ASSERT_NE(line, nullptr);
    // Both the root and the line are centred, so the end points come out on screen just as they
    // were given.
    const Vec2 a = line->toScreen(line->startPos);
    const Vec2 b = line->toScreen(line->endPos);
    EXPECT_FLOAT_EQ(a.x, -1.0f);
    EXPECT_FLOAT_EQ(b.x, 1.0f);
    EXPECT_FLOAT_EQ(a.y, 0.0f);
    EXPECT_FLOAT_EQ(b.y, 0.0f);
    // Missing colour fields read 1.
    EXPECT_FLOAT_EQ(line->color.r, 0.5f);
    EXPECT_FLOAT_EQ(line->color.g, 1.0f);
    EXPECT_FLOAT_EQ(line->color.a, 1.0f);
    EXPECT_FLOAT_EQ(line->selectedColor.r, 1.0f);
    EXPECT_FLOAT_EQ(line->selectedColor.g, 0.0f);
}

TEST_F(LineWidgetTest, AnEndThatIsNoVectorSitsAtTheOriginAndTheLineTakesNoRoom)
{
    // A bad value acts differently by property: 'far' resets endPos from 0.25 to 0, while 3 leaves
    // the colour at its default of 1. A set size is not reported, and the angle is only seen to be
    // marked as set.
    ASSERT_EQ(run("root = createWidget('container') rule = root:createWidget('line', "
                  "{startPos = vec(0.5, 0.5), endPos = vec(0.25, 0.25)}) "
                  "rule:setProperty('endPos', 'far') rule:setProperty('color', 3) "
                  "rule:setProperty('size', vec(1, 1)) rule:setProperty('angle', 1.5)"),
              "");
    auto* line = static_cast<LineWidget*>(widget("rule"));
    EXPECT_FLOAT_EQ(line->endPos.x, 0.0f);
    EXPECT_FLOAT_EQ(line->startPos.x, 0.5f);
    EXPECT_FLOAT_EQ(line->color.r, 1.0f); // a colour that is no table leaves it
    Vec2 size;
    line->getCurrentSize(&size);
    EXPECT_FLOAT_EQ(size.x, 0.0f);
    EXPECT_FLOAT_EQ(size.y, 0.0f);
    EXPECT_TRUE(line->angleSet);
}

// handled is the result of the press and clicks the number of callback runs. Without a click
// function even an answered button reports false, so the press can pass to someone else.
struct PressCase {
    const char* what;
    UIButtonName button;
    bool withClick;
    bool handled;
    int clicks;
};

const PressCase kPresses[] = {
    {"circle clicks", UIB_CIRCLE, true, true, 1},
    {"square clicks", UIB_SQUARE, true, true, 1},
    {"triangle clicks", UIB_TRIANGLE, true, true, 1},
    {"cross clicks once", UIB_CROSS, true, true, 1},
    {"accept clicks", UIB_ACCEPT, true, true, 1},
    {"a shoulder is not answered", UIB_LSHOULDER, true, false, 0},
    {"circle without a click is not handled", UIB_CIRCLE, false, false, 0},
    {"accept without a click is not handled", UIB_ACCEPT, false, false, 0},
};

class MultiInputPress : public ListWidgetsFixture, public testing::WithParamInterface<PressCase> {};

TEST_P(MultiInputPress, AnswersTheFaceButtons)
{
    const PressCase& c = GetParam();
    ASSERT_EQ(run("clicks = 0 got = nil root = createWidget('container') "
                  "button = root:createWidget('buttonmultipleinputs', {params = 'p'})"),
              "");
    if (c.withClick) {
        // The callback keeps its first argument in got, which shows that params reaches it
        // unchanged.
        ASSERT_EQ(run("button:setProperty('click', function(p, self) clicks = clicks + 1 got = p end)"), "");
    }
    EXPECT_EQ(press("button", uiButtonId(c.button)), c.handled);
    EXPECT_EQ(scriptNumber(L, "clicks"), c.clicks);
    if (c.clicks) {
        EXPECT_EQ(global("got"), "p");
    }
}

INSTANTIATE_TEST_SUITE_P(Buttons, MultiInputPress, testing::ValuesIn(kPresses), caseName<PressCase>);

TEST_F(LineWidgetTest, AMultiInputButtonFollowsRemappedIds)
{
    // The replacement is defined before the button is created, so the button meets the new ids
    // from the start. Unknown names get 16, and Circle moves to 9.
    ASSERT_EQ(run("function getUIButtonID(name) if name == 'Circle' then return 9 end "
                  "  return ({Square = 0, Triangle = 1, Cancel = 1, Cross = 3, Accept = 3})[name] or 16 end "
                  "clicks = 0 root = createWidget('container') "
                  "button = root:createWidget('buttonmultipleinputs', {click = function() clicks = clicks + "
                  "1 end})"),
              "");
    // The function gives 4 to no name, so this press goes unanswered. Only the press of 9 counts,
    // which leaves clicks at 1.
    EXPECT_FALSE(press("button", 4));
    EXPECT_TRUE(press("button", 9));
    EXPECT_EQ(scriptNumber(L, "clicks"), 1.0);
}

} // namespace
