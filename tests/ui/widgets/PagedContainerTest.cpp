/*
 * Presses buttons directly on paged containers and checks which page is visible afterwards. The
 * script text defines pages(), which fills the globals root, book and page; each page logs a press
 * and answers whether it keeps the button, and the book turns only if the page did not. Button 7
 * turns forward and 6 back on a pagedcontainer, while a menupagedcontainer turns on Accept and
 * Cancel. A test has to run pages() before it names book or page.
 */
#include "ui/widgets/PagedContainer.h"

#include "tests/ui/widgets/ListWidgetsFixture.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

namespace {

// pages(type, n): a paged container of that type in a root, with n event-container pages that
// record the buttons they are given in `pressed` and handle those listed in `keeps`.
constexpr const char* kPagedScripts =
    "pressed = {} keeps = {} "
    "function onPress(page, player, button) "
    "  pressed[#pressed + 1] = page .. ':' .. button return keeps[button] == true "
    "end "
    "function pages(type, n, wrap) "
    "  root = createWidget('container') book = root:createWidget(type) book:setProperty('wrap', wrap) "
    "  page = {} for i = 1, n do "
    "    page[i] = book:createWidget('eventscontainer', "
    "      {buttonPressed = onPress, buttonPressedParams = i, size = vec(0.5, 0.5)}) "
    "  end "
    "end "
    "function shown() "
    "  local s = '' for i = 1, #page do if page[i]:getProperty('visible') then s = s .. i end end "
    "  return s "
    "end";

class PagedContainerTest : public ListWidgetsFixture {
protected:
    void SetUp() override
    {
        ListWidgetsFixture::SetUp();
        ASSERT_EQ(run(kPagedScripts), "");
    }
    // The numbers of the visible pages run together: "2" means that page 2 alone shows, while "13"
    // would mean that two pages show at once.
    std::string shown() { return scriptValue(L, "shown()"); }
    std::string pressed() { return scriptValue(L, "table.concat(pressed, ' ')"); }
};

TEST_F(PagedContainerTest, OnlyTheSelectedPageShowsAndTheShoulderTurnsIt)
{
    ASSERT_EQ(run("pages('pagedcontainer', 3, false)"), "");
    ASSERT_EQ(run("book:refresh()"), "");
    EXPECT_EQ(shown(), "1");
    EXPECT_TRUE(press("book", 7));
    EXPECT_EQ(shown(), "2");
    EXPECT_TRUE(press("book", 7));
    EXPECT_TRUE(press("book", 7)); // past the end without wrap: still handled
    EXPECT_EQ(shown(), "3");
    EXPECT_TRUE(press("book", 6));
    EXPECT_EQ(shown(), "2");
    EXPECT_FALSE(press("book", 4));
    // Entries are page:button in the order of the presses. The third 7 reaches page 3 and leaves
    // it in place, and 6 is logged by page 3 before the book goes back to page 2.
    EXPECT_EQ(pressed(), "1:7 2:7 3:7 3:6 2:4"); // the visible page has each press first
}

// With keeps[7] set, onPress returns true, so the press counts as handled and the book stays on
// page 1.
TEST_F(PagedContainerTest, APageThatHandlesTheButtonKeepsThePage)
{
    ASSERT_EQ(run("pages('pagedcontainer', 2, false) book:refresh() keeps[7] = true"), "");
    EXPECT_TRUE(press("book", 7));
    EXPECT_EQ(shown(), "1");
}

TEST_F(PagedContainerTest, TurningPassesOverADisabledPageAndWraps)
{
    ASSERT_EQ(run("pages('pagedcontainer', 3, true) book:refresh() page[2]:setProperty('enabled', false)"),
              "");
    // From page 1 the turn skips disabled page 2 and lands on 3; the next wraps past the end to 1,
    // and turning back from 1 wraps to 3.
    EXPECT_TRUE(press("book", 7));
    EXPECT_EQ(shown(), "3");
    EXPECT_TRUE(press("book", 7));
    EXPECT_EQ(shown(), "1");
    EXPECT_TRUE(press("book", 6));
    EXPECT_EQ(shown(), "3");
}

TEST_F(PagedContainerTest, AMenuBookTurnsOnCancelAndAcceptAfterThePageAndIgnoresTheShoulders)
{
    ASSERT_EQ(run("pages('menupagedcontainer', 3, false) book:refresh()"), "");
    EXPECT_TRUE(press("book", uiButtonId(UIB_ACCEPT)));
    EXPECT_EQ(shown(), "2");
    EXPECT_TRUE(press("book", uiButtonId(UIB_CANCEL)));
    EXPECT_EQ(shown(), "1");
    EXPECT_FALSE(press("book", uiButtonId(UIB_CANCEL))); // the first page: nothing to turn back to
    EXPECT_FALSE(press("book", 6));
    EXPECT_FALSE(press("book", 7));
    EXPECT_EQ(shown(), "1");
    EXPECT_EQ(pressed(), "1:3 2:1 1:1"); // the shoulders never reach the page
}

TEST_F(PagedContainerTest, TurningAnEmptyWrappingBookDoesNothing)
{
    ASSERT_EQ(run("pages('pagedcontainer', 0, true) menu = root:createWidget('menupagedcontainer') "
                  "menu:setProperty('wrap', true)"),
              "");
    EXPECT_TRUE(press("book", 7));
    EXPECT_TRUE(press("book", 6));
    // An empty menu book reports Accept (3) as unhandled, unlike the paged book above, which takes
    // 6 and 7 even without pages.
    EXPECT_FALSE(press("menu", 3));
    EXPECT_EQ(selectedIndex("book"), -1);
}

TEST_F(PagedContainerTest, ABookClearedByItsOwnPageChangeGoesWhenTheTurnReturns)
{
    ASSERT_EQ(run("pages('pagedcontainer', 3, false) book:refresh() "
                  "book:setProperty('selectedIndexChanged', function() root:clear() end)"),
              "");
    Widget* book = widget("book");
    ASSERT_NE(book, nullptr);
    // The turn runs selectedIndexChanged, which clears the root and with it this book. The object
    // has to outlive its own handleButton, and the raw pointer must not be used after the call, so
    // the checks below go through the script.
    EXPECT_TRUE(book->handleButton(0, 7));
    EXPECT_EQ(widget("book"), nullptr); // its script object is dead
    EXPECT_EQ(scriptNumber(L, "root:getProperty('childCount')"), 0.0);
}

} // namespace
