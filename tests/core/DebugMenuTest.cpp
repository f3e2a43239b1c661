/*
 * Checks item labels and row states, the reference counting that owns menu trees, and how the mode
 * controller opens, keeps and drops its window. A stack holds a reference to each window and a
 * window one to its entries, so letting go of the last stack frees the whole tree. Derived types
 * count their destructor calls, which shows a deletion without reading freed memory. The
 * controller is driven by actions and updates alone, with no pad.
 */
#include "core/DebugMenu.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Counts its own destruction, so the tests see who deletes what.
struct CountedItem : DebugMenuItem {
    // The counter belongs to the caller and must outlive the item, because the destructor writes
    // to it.
    explicit CountedItem(int* deaths) : deaths(deaths) {}
    ~CountedItem() override { ++*deaths; }
    int* deaths;
};

struct CountedWindow : DebugMenuWindow {
    explicit CountedWindow(int* deaths) : deaths(deaths) {}
    ~CountedWindow() override { ++*deaths; }
    int* deaths;
};

TEST(DebugMenuItem, LabelsAreCutTo99Characters)
{
    DebugMenuItem item(std::string(150, 'x').c_str());
    EXPECT_EQ(item.label.length(), 99);
    // The 120 characters already fill the label, so the number after them is cut off entirely.
    item.setLabelFormat("%s %d", std::string(120, 'y').c_str(), 7);
    EXPECT_EQ(std::string(item.label.c_str()), std::string(99, 'y'));
    DebugMenuWindow window;
    EXPECT_STREQ(window.label.c_str(), "No title");
}

TEST(DebugMenuItem, RowStateFollowsPlaceAndOverride)
{
    DebugMenuWindow window;
    DebugMenuItem* page = DebugMenu::addText(&window, "page");
    DebugMenuItem* line = DebugMenu::addText(page, "line %d", 1);
    // The cast gives the list one element type; the window pointer would otherwise not match the
    // other two.
    for (DebugMenuItem* item : {static_cast<DebugMenuItem*>(&window), page, line}) {
        item->setHighlighted(true);
        EXPECT_EQ(item->rowState, ROW_HIGHLIGHTED);
    }
    // Without the highlight the place decides: the window is the root, the entry below it that has
    // a child is a sub-menu, and the childless entry under that is plain.
    window.setHighlighted(false);
    page->setHighlighted(false);
    line->setHighlighted(false);
    EXPECT_EQ(window.rowState, ROW_ROOT);
    EXPECT_EQ(page->rowState, ROW_SUBMENU);
    EXPECT_EQ(line->rowState, ROW_PLAIN);
    // The override replaces the state chosen by place, and shows once the highlight is next set or
    // cleared.
    line->stateOverride = 7;
    line->setHighlighted(false);
    EXPECT_EQ(line->rowState, 7);
    EXPECT_STREQ(line->label.c_str(), "line 1");
    EXPECT_FALSE(window.isSelectable());
    EXPECT_TRUE(line->isSelectable());
}

TEST(DebugMenu, TheLastReferenceDeletesTheTree)
{
    int deaths = 0;
    auto* window = new CountedWindow(&deaths);
    auto* child = new CountedItem(&deaths);
    DebugMenu::addItem(window, child);
    EXPECT_EQ(child->parent, window);
    EXPECT_EQ(child->referenceCount, 1u);
    {
        DebugMenu first;
        DebugMenu second;
        first.push(window);
        // The second stack takes a reference and the first gives its own up, so the count is 1
        // again and nothing has been deleted on the way.
        second.push(window); // moves it: the first stack lets go
        EXPECT_TRUE(first.windows.empty());
        EXPECT_EQ(second.top(), window);
        EXPECT_EQ(window->owner, &second);
        EXPECT_EQ(window->referenceCount, 1u);
        EXPECT_EQ(deaths, 0);
    }
    EXPECT_EQ(deaths, 2) << "the window and its entry go with the last stack";
}

TEST(DebugMenu, RemoveTakesEveryOccurrence)
{
    DebugMenuWindow window;
    // The window is a local variable: if its count fell to 0, the release would try to delete an
    // object that never came from new.
    window.addReference(); // the test's own reference keeps it alive
    DebugMenu menu;
    menu.push(&window);
    // Puts in a second occurrence by hand, with its matching reference below. The count is then 3,
    // and remove must give back two of them.
    menu.windows.push_back(&window);
    window.addReference();
    menu.remove(&window);
    EXPECT_TRUE(menu.windows.empty());
    EXPECT_EQ(window.owner, nullptr);
    EXPECT_EQ(window.referenceCount, 1u);
    menu.remove(&window); // not on the stack: nothing
    EXPECT_EQ(menu.top(), nullptr);
}

int g_rootWindowsMade = 0;
int g_rootWindowDeaths = 0;

DebugMenuWindow* makeRootWindow()
{
    ++g_rootWindowsMade;
    return new CountedWindow(&g_rootWindowDeaths);
}

TEST(DebugModeController, OpensKeepsAndClosesTheMenu)
{
    DebugModeController controller;
    controller.createRootWindow = makeRootWindow;
    controller.handleAction(0);
    EXPECT_TRUE(controller.isMenuOpen());
    ASSERT_NE(controller.menu.top(), nullptr);

    controller.menu.top()->closeRequest = true;
    controller.update(0.1f);
    EXPECT_EQ(controller.mode, DEBUG_MODE_OFF);
    EXPECT_FALSE(controller.menu.windows.empty()) << "a closed menu keeps its window for the next opening";
    EXPECT_FALSE(controller.menu.top()->closeRequest);

    controller.handleAction(0);
    EXPECT_EQ(g_rootWindowsMade, 1) << "an existing window is shown again";
    // Another action while the menu is open leaves it open.
    controller.handleAction(3);
    EXPECT_TRUE(controller.isMenuOpen());

    controller.requestClose();
    // The menu counts as closed at once, before the update that follows.
    EXPECT_FALSE(controller.isMenuOpen());
    controller.update(0.1f);
    EXPECT_EQ(controller.mode, DEBUG_MODE_OFF);
    EXPECT_TRUE(controller.menu.windows.empty());
    EXPECT_EQ(g_rootWindowDeaths, 1);
}

TEST(DebugModeController, AnEmptyStackTurnsTheMenuOff)
{
    DebugModeController controller; // no window factory
    // Opening works without a factory but leaves the stack empty, and the next update turns the
    // mode off.
    controller.handleAction(0);
    EXPECT_TRUE(controller.isMenuOpen());
    controller.update(0.1f);
    EXPECT_EQ(controller.mode, DEBUG_MODE_OFF);
}

} // namespace
