/*
 * Checks how vertical and horizontal lists place their children, report their size, move the
 * selection and scroll a window of rows. Lists are built by scripts inside a root container, and
 * navigation is sent to the root, which passes it on to the list. Child offsets come out as twice
 * the running sum of sizes and padding, while the list's own size is the plain sum without padding
 * after the last child. When a window is set, a move past its edge scrolls first, which calls the
 * scrolled callback, and selects afterwards.
 */
#include "ui/widgets/StackingContainer.h"

#include "tests/ui/widgets/ListWidgetsFixture.h"
#include "ui/widgets/ImageWidget.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <vector>

namespace {

// A root holding one list; `add(list, w, h)` appends a box of that size to a list.
constexpr const char* kListScripts = "root = createWidget('container') "
                                     "function add(list, w, h) "
                                     "  return list:createWidget('container', {size = vec(w, h)}) "
                                     "end";

class StackingContainerTest : public ListWidgetsFixture {
protected:
    void SetUp() override
    {
        ListWidgetsFixture::SetUp();
        ASSERT_EQ(run(kListScripts), "");
    }
    // A list in the root, with padding and the given number of boxes 0.3 wide and 0.1 high.
    void makeList(const char* type, int boxes, const char* extra = "")
    {
        // The extra script runs after the list exists but before any box is added, so a window,
        // wrap or callback is in place when the boxes arrive. Lua counts boxes from 1 while
        // selectedIndex and scrollPosition count from 0: boxes[3] is index 2.
        const std::string code = std::string("list = root:createWidget('") + type +
                                 "') list:setProperty('padding', 0.05) " + extra + " boxes = {} for i = 1, " +
                                 std::to_string(boxes) + " do boxes[i] = add(list, 0.3, 0.1) end";
        ASSERT_EQ(run(code.c_str()), "");
    }
    Vec2 offsetOf(const char* expression)
    {
        Widget* w = widget(expression);
        // No offset expected in these tests is -99, so a missing widget fails the comparison
        // instead of passing as one at the origin.
        return w ? w->offset : Vec2{-99.0f, -99.0f};
    }
    bool visible(const char* expression)
    {
        Widget* w = widget(expression);
        // A missing widget reads as not visible; where the difference matters, check widget()
        // against null.
        return w && w->isVisibleInTree();
    }
};

TEST_F(StackingContainerTest, AVerticalListStacksDownwardsAndCountsNoPaddingAfterTheLast)
{
    ASSERT_EQ(run("list = root:createWidget('verticalcontainer') list:setProperty('padding', 0.05) "
                  "a = add(list, 0.4, 0.1) b = add(list, 0.2, 0.2) c = add(list, 0.3, 0.3)"),
              "");
    // Offsets are twice the cursor: 0, -(0.1 + 0.05) x 2, -(0.1 + 0.05 + 0.2 + 0.05) x 2.
    EXPECT_FLOAT_EQ(offsetOf("a").y, 0.0f);
    EXPECT_FLOAT_EQ(offsetOf("b").y, -0.3f);
    EXPECT_FLOAT_EQ(offsetOf("c").y, -0.8f);
    EXPECT_FLOAT_EQ(offsetOf("c").x, 0.0f);
    // The width is that of the widest child, 0.4; the height is 0.1 + 0.05 + 0.2 + 0.05 + 0.3 =
    // 0.7.
    const Vec2 size = sizeOf("list");
    EXPECT_FLOAT_EQ(size.x, 0.4f);
    EXPECT_FLOAT_EQ(size.y, 0.7f);
    // The list sets only the alignment along its own axis and leaves the other at 0.
    EXPECT_EQ(widget("b")->vAlign, 1);
    EXPECT_EQ(widget("b")->hAlign, 0);
}

TEST_F(StackingContainerTest, AOneChildListIsExactlyAsTallAsItsChild)
{
    makeList("verticalcontainer", 1);
    EXPECT_FLOAT_EQ(sizeOf("list").y, 0.1f);
    EXPECT_FLOAT_EQ(sizeOf("list").x, 0.3f);
}

TEST_F(StackingContainerTest, AHorizontalListStacksRightwardsAndAlignsChildrenLeft)
{
    ASSERT_EQ(run("list = root:createWidget('horizontalcontainer') list:setProperty('padding', 0.05) "
                  "a = add(list, 0.1, 0.2) b = add(list, 0.2, 0.1) c = add(list, 0.3, 0.1)"),
              "");
    // To the right the offsets are positive: 0, (0.1 + 0.05) x 2 = 0.3 and (0.1 + 0.05 + 0.2 +
    // 0.05) x 2 = 0.8. The height is that of the tallest child, 0.2.
    EXPECT_FLOAT_EQ(offsetOf("a").x, 0.0f);
    EXPECT_FLOAT_EQ(offsetOf("b").x, 0.3f);
    EXPECT_FLOAT_EQ(offsetOf("c").x, 0.8f);
    EXPECT_FLOAT_EQ(sizeOf("list").x, 0.7f);
    EXPECT_FLOAT_EQ(sizeOf("list").y, 0.2f);
    EXPECT_EQ(widget("c")->hAlign, 1);
}

TEST_F(StackingContainerTest, ALineAddsOnlyThePaddingToAList)
{
    ASSERT_EQ(run("list = root:createWidget('verticalcontainer') list:setProperty('padding', 0.05) "
                  "a = add(list, 0.3, 0.1) rule = list:createWidget('line') b = add(list, 0.3, 0.1)"),
              "");
    // The line has no height of its own: it sits at -(0.1 + 0.05) x 2, the next box only one more
    // padding lower at -(0.15 + 0.05) x 2, and the total is 0.1 + 0.05 + 0.05 + 0.1 = 0.3.
    EXPECT_FLOAT_EQ(offsetOf("rule").y, -0.3f);
    EXPECT_FLOAT_EQ(offsetOf("b").y, -0.4f);
    EXPECT_FLOAT_EQ(sizeOf("list").y, 0.3f);
}

TEST_F(StackingContainerTest, WithoutStackingChildrenKeepTheirOffsetsAndTheListItsSize)
{
    // The second box is larger than the first and the list is refreshed at the end, yet neither
    // the offsets nor the 0.5 x 0.6 size may change with stacking off.
    ASSERT_EQ(run("list = root:createWidget('verticalcontainer') list:setProperty('stacking', false) "
                  "list:setProperty('size', vec(0.5, 0.6)) "
                  "a = list:createWidget('container') a:setProperty('size', vec(0.1, 0.1)) "
                  "a:setProperty('offset', vec(0.25, 0.125)) b = add(list, 0.3, 0.3) list:refresh()"),
              "");
    EXPECT_FLOAT_EQ(offsetOf("a").x, 0.25f);
    EXPECT_FLOAT_EQ(offsetOf("a").y, 0.125f);
    EXPECT_FLOAT_EQ(offsetOf("b").y, 0.0f);
    EXPECT_FLOAT_EQ(sizeOf("list").x, 0.5f);
    EXPECT_FLOAT_EQ(sizeOf("list").y, 0.6f);
}

TEST_F(StackingContainerTest, AnEmptyListKeepsAPositiveSizeOrBecomesNone)
{
    // Nothing can be measured in an empty list, so refresh leaves the size set by the script, and
    // a list that was never given one reports zero.
    ASSERT_EQ(run("sized = root:createWidget('verticalcontainer') sized:setProperty('size', vec(0.5, 0.25)) "
                  "sized:refresh() bare = root:createWidget('verticalcontainer') bare:refresh()"),
              "");
    EXPECT_FLOAT_EQ(sizeOf("sized").x, 0.5f);
    EXPECT_FLOAT_EQ(sizeOf("sized").y, 0.25f);
    EXPECT_FLOAT_EQ(sizeOf("bare").x, 0.0f);
    EXPECT_FLOAT_EQ(sizeOf("bare").y, 0.0f);
}

// One direction sent to a three-row list whose middle row is selected. A step of 0 also means that
// navigate must return false.
struct StepCase {
    const char* what;
    bool leftRightAsUpDown;
    Vec2 direction;
    int step; // +1: the next child, further down
};

// Positive y is up and positive x is right. With the flag on, the horizontal part is looked at
// first, so {1, 1} steps down by its x although its y alone would step up.
const StepCase kStepCases[] = {
    {"down", false, {0.0f, -1.0f}, 1},
    {"up", false, {0.0f, 1.0f}, -1},
    {"right ignored", false, {1.0f, 0.0f}, 0},
    {"left ignored", false, {-1.0f, 0.0f}, 0},
    {"right steps down", true, {1.0f, 0.0f}, 1},
    {"left steps up", true, {-1.0f, 0.0f}, -1},
    {"down with the flag", true, {0.0f, -1.0f}, 1},
    {"up with the flag", true, {0.0f, 1.0f}, -1},
    {"right wins over up", true, {1.0f, 1.0f}, 1},
    {"no direction", true, {0.0f, 0.0f}, 0},
};

class VerticalStep : public StackingContainerTest, public testing::WithParamInterface<StepCase> {};

TEST_P(VerticalStep, MovesTheSelection)
{
    // Three rows with index 1 selected leave room on both sides, so neither the ends nor wrapping
    // affects the result.
    makeList("verticalcontainer", 3);
    const StepCase& c = GetParam();
    // setProperty reads the value from the top of the script stack and leaves it there, so the
    // caller pops it.
    lua_pushboolean(L, c.leftRightAsUpDown);
    widget("list")->setProperty("leftrightasupdown", L);
    lua_pop(L, 1);
    ASSERT_EQ(run("list:setProperty('selectedIndex', 1)"), "");
    EXPECT_EQ(navigate("root", c.direction), c.step != 0);
    EXPECT_EQ(selectedIndex("list"), 1 + c.step);
}

INSTANTIATE_TEST_SUITE_P(Directions, VerticalStep, testing::ValuesIn(kStepCases), caseName<StepCase>);

// Each call of "scrolled" as "params:self is the list:position".
constexpr const char* kScrolledRecorder =
    "calls = {} list:setProperty('visibleWidgets', 2) list:setProperty('scrolledParams', 'p') "
    "list:setProperty('scrolled', function(p, self) "
    "  calls[#calls + 1] = p .. ':' .. tostring(self == list) .. ':' .. self:getProperty('scrollPosition') "
    "end)";

TEST_F(StackingContainerTest, MovingPastTheWindowScrollsByTheDistanceThenSelects)
{
    // The window holds 2 of the 5 rows. The first move, to index 1, stays inside it and calls
    // nothing; the second, to index 2, moves the window to position 1, which shows boxes[2] and
    // boxes[3].
    makeList("verticalcontainer", 5, kScrolledRecorder);
    EXPECT_TRUE(visible("boxes[2]"));
    EXPECT_FALSE(visible("boxes[3]"));
    const Vec2 down = {0.0f, -1.0f}, up = {0.0f, 1.0f};
    EXPECT_TRUE(navigate("root", down));
    EXPECT_EQ(scriptValue(L, "#calls"), "0");
    EXPECT_TRUE(navigate("root", down));
    EXPECT_EQ(selectedIndex("list"), 2);
    EXPECT_EQ(scriptValue(L, "table.concat(calls, ' ')"), "p:true:1");
    EXPECT_FALSE(visible("boxes[1]"));
    EXPECT_TRUE(visible("boxes[3]"));
    EXPECT_FLOAT_EQ(offsetOf("boxes[2]").y, 0.0f); // the window's first row is laid out first
    EXPECT_FLOAT_EQ(offsetOf("boxes[3]").y, -0.3f);

    // The first move up, to index 1, is still inside the window; the second, to index 0, scrolls
    // back to 0. A third has nowhere to go without wrap, so it is refused and adds no call.
    EXPECT_TRUE(navigate("root", up));
    EXPECT_TRUE(navigate("root", up));
    EXPECT_EQ(selectedIndex("list"), 0);
    EXPECT_FALSE(navigate("root", up));
    EXPECT_EQ(scriptValue(L, "table.concat(calls, ' ')"), "p:true:1 p:true:0");
}

TEST_F(StackingContainerTest, SettingTheScrollPositionCallsScrolledAsNavigationDoes)
{
    makeList("verticalcontainer", 5, kScrolledRecorder);
    // The fraction is dropped, so 2.9 becomes position 2 and the window shows boxes[3] and
    // boxes[4].
    ASSERT_EQ(run("list:setProperty('scrollPosition', 2.9)"), "");
    EXPECT_EQ(scriptValue(L, "table.concat(calls, ' ')"), "p:true:2");
    EXPECT_EQ(scriptNumber(L, "list:getProperty('visibleWidgets')"), 2.0);
    EXPECT_TRUE(visible("boxes[4]"));
    EXPECT_FALSE(visible("boxes[2]"));
}

TEST_F(StackingContainerTest, ScrolledGetsNilForAListWithoutAScriptObject)
{
    // Built in C++ and not by createWidget, this list has no script object to pass as self;
    // scrolledParams is not set either, so both arguments are nil. The starting text of seen tells
    // that apart from a callback that did not run.
    VerticalContainer list(manager.get());
    ASSERT_EQ(run("seen = 'not called' function onScrolled(p, self) seen = tostring(p) .. ' ' .. "
                  "tostring(self) end"),
              "");
    lua_getglobal(L, "onScrolled");
    list.setProperty("scrolled", L);
    lua_pop(L, 1);
    list.scroll.setScrollPosition(1);
    EXPECT_EQ(global("seen"), "nil nil");
}

TEST_F(StackingContainerTest, WithoutAWindowEveryChildShowsAndNothingScrolls)
{
    makeList("verticalcontainer", 4, "list:setProperty('showArrows', true)");
    auto* list = static_cast<VerticalContainer*>(widget("list"));
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(visible(("boxes[" + std::to_string(i) + "]").c_str())) << i;
    // With no visibleWidgets there is no window to move, so scrolling is refused and both arrows
    // stay hidden even though showArrows is on.
    EXPECT_FALSE(list->scroll.scrollBy(1, false));
    EXPECT_FALSE(list->scroll.upArrow->visible);
    EXPECT_FALSE(list->scroll.downArrow->visible);
    EXPECT_FLOAT_EQ(sizeOf("list").x, 0.3f); // no arrow room either
}

TEST_F(StackingContainerTest, ArrowsShowWhereRowsLieOutsideTheWindowAndTakeRoom)
{
    makeList("verticalcontainer", 5,
             "list:setProperty('showArrows', true) list:setProperty('visibleWidgets', 2)");
    auto* list = static_cast<VerticalContainer*>(widget("list"));
    // Arrows of a known size: no arrow texture is loaded here.
    const Vec2 arrowSize = {0.05f, 0.04f};
    list->scroll.upArrow->setSize(&arrowSize);
    list->scroll.downArrow->setSize(&arrowSize);
    // The sizes were changed after the boxes were laid out, so a new layout has to take them into
    // account.
    list->requestLayout();
    EXPECT_FALSE(list->scroll.upArrow->visible);
    EXPECT_TRUE(list->scroll.downArrow->visible);
    EXPECT_EQ(list->scroll.upArrow->vAlign, 1);
    EXPECT_EQ(list->scroll.upArrow->hAlign, 2);
    EXPECT_EQ(list->scroll.downArrow->vAlign, 2);
    EXPECT_EQ(list->scroll.upArrow->parent, list);
    // One arrow slot is the padding and the arrow's height; it goes after the content across.
    const f32 slot = 0.05f + arrowSize.y;
    // The slot is 0.05 + 0.04 = 0.09, and one slot across serves both arrows: the width is 0.39,
    // while the height stays at two rows and a padding, 0.1 + 0.05 + 0.1 = 0.25.
    EXPECT_FLOAT_EQ(sizeOf("list").x, 0.3f + slot);
    EXPECT_FLOAT_EQ(sizeOf("list").y, 0.25f);

    // Position 3 is the last full window, rows 3 and 4 of 0 to 4, so only the up arrow has rows to
    // point at.
    ASSERT_EQ(run("list:setProperty('scrollPosition', 3)"), "");
    EXPECT_TRUE(list->scroll.upArrow->visible);
    EXPECT_FALSE(list->scroll.downArrow->visible);
    // The vector (0, 1) moves the slot from the width to the height, giving 0.3 by 0.25 + 0.09 =
    // 0.34. Position 1 leaves rows on both sides, so both arrows show.
    ASSERT_EQ(run("list:setProperty('rightBottomPadding', vec(0, 1)) list:setProperty('scrollPosition', 1)"),
              "");
    EXPECT_TRUE(list->scroll.upArrow->visible);
    EXPECT_TRUE(list->scroll.downArrow->visible);
    EXPECT_FLOAT_EQ(sizeOf("list").x, 0.3f);
    EXPECT_FLOAT_EQ(sizeOf("list").y, 0.25f + slot);

    ASSERT_EQ(run("list:setProperty('visibleWidgets', 5)"), "");
    EXPECT_FALSE(list->scroll.upArrow->visible);
    EXPECT_FALSE(list->scroll.downArrow->visible);
}

TEST_F(StackingContainerTest, AWrappingWindowLaysOutTheRowsAfterItThenThoseBefore)
{
    makeList("verticalcontainer", 5, "list:setProperty('wrap', true) list:setProperty('visibleWidgets', 2)");
    // Position 4 puts the last row first, and the second place in the window wraps round to index
    // 0, which is boxes[1].
    ASSERT_EQ(run("list:setProperty('scrollPosition', 4)"), "");
    EXPECT_TRUE(visible("boxes[5]"));
    EXPECT_TRUE(visible("boxes[1]"));
    EXPECT_FALSE(visible("boxes[2]"));
    EXPECT_FLOAT_EQ(offsetOf("boxes[5]").y, 0.0f);
    EXPECT_FLOAT_EQ(offsetOf("boxes[1]").y, -0.3f);
}

TEST_F(StackingContainerTest, ClearingTheListFromItsScrolledCallbackIsSafe)
{
    makeList("verticalcontainer", 5,
             "list:setProperty('visibleWidgets', 2) "
             "list:setProperty('scrolled', function() root:clear() end)");
    const Vec2 down = {0.0f, -1.0f};
    // This move stays within the two-row window, so the callback does not run until the next one.
    EXPECT_TRUE(navigate("root", down));
    navigate("root", down); // scrolls: the callback deletes the list under the move
    EXPECT_EQ(scriptNumber(L, "root:getProperty('childCount')"), 0.0);
    EXPECT_EQ(widget("list"), nullptr);
    // The root outlives the list it cleared; with no child left to take the move, it returns
    // false.
    EXPECT_FALSE(navigate("root", down));
}

TEST_F(StackingContainerTest, ClearingAListEmptiesItAndRewindsTheWindow)
{
    makeList("verticalcontainer", 5, kScrolledRecorder);
    ASSERT_EQ(run("list:setProperty('scrollPosition', 3) list:clear()"), "");
    // Clearing moves the window back to 0 through the same path as any scroll, so the callback
    // runs once more.
    EXPECT_EQ(scriptValue(L, "table.concat(calls, ' ')"), "p:true:3 p:true:0");
    EXPECT_EQ(scriptNumber(L, "list:getProperty('childCount')"), 0.0);
    EXPECT_EQ(selectedIndex("list"), -1);
    EXPECT_EQ(widget("boxes[1]"), nullptr);
}

} // namespace
