/*
 * Steps option rows, opens and closes sub-menu pages and triggers single entries by calling their
 * activation methods directly, with no pad or canvas. The row tests define an option in a local
 * registry, wrap it in a row and then read back the option's value, the row's label or both. The
 * page test goes through a window on a menu stack, so closing and release are seen from outside.
 * Callbacks are plain functions, so they reach the tests through variables at namespace scope.
 */
#include "core/DebugMenuEntries.h"
#include "core/DebugOption.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Points into a registry local to one test, which clears it again before returning; the callback
// does nothing while it is null.
DebugOption* g_linked = nullptr;
// One option's callback that moves another: the page shows both new values.
void moveLinked(s32 value)
{
    // A plain store, not setValue, so the linked option's own callback is not run.
    if (g_linked)
        g_linked->value = value * 10;
}

// The limit is exclusive: 5 and 30 allow 5 to 29. The flag picks activate for a step up, otherwise
// activateSecondary for a step down.
struct OptionRowCase {
    s32 minimum, limit, start;
    bool right;
    s32 expected;
};

class DebugOptionRowSteps : public ::testing::TestWithParam<OptionRowCase> {};

TEST_P(DebugOptionRowSteps, StepAndWrapAtBothEnds)
{
    const OptionRowCase& c = GetParam();
    DebugOptionRegistry registry;
    DebugOptionSettings settings;
    settings.value = c.start;
    settings.minimum = c.minimum;
    settings.limit = c.limit;
    DebugOption* option = registry.define("debug/step", settings);
    DebugOptionRow row(option);
    if (c.right)
        row.activate();
    else
        row.activateSecondary();
    EXPECT_EQ(option->value, c.expected);
    EXPECT_EQ(std::string(row.label.c_str()), "debug/step: " + std::to_string(c.expected));
}

// From 1, a step up reaches the limit 2 and wraps to 0. From 5, a step down leaves the range and
// lands on 30 - 1 = 29. The last case, 12 to 13, is a step inside the range.
INSTANTIATE_TEST_SUITE_P(Cases, DebugOptionRowSteps,
                         ::testing::Values(OptionRowCase{0, 2, 1, true, 0}, OptionRowCase{0, 2, 1, false, 0},
                                           OptionRowCase{5, 30, 5, false, 29},
                                           OptionRowCase{5, 30, 29, true, 5},
                                           OptionRowCase{5, 30, 12, true, 13}));

TEST(DebugOptionRow, ShowsLabelsTheCutPathAndTheNumberOutsideTheLabels)
{
    static const char* const kLabels[] = {"off", "on"};
    DebugOptionRegistry registry;
    DebugOptionSettings settings;
    settings.labels = kLabels;
    // Only the path is cut, from 75 to 60 characters, so the value after it stays readable.
    const std::string longPath(75, 'p');
    DebugOption* option = registry.define(longPath.c_str(), settings);
    DebugOptionRow row(option);
    EXPECT_EQ(std::string(row.label.c_str()), std::string(60, 'p') + ": off");
    row.activate();
    EXPECT_EQ(std::string(row.label.c_str()), std::string(60, 'p') + ": on");
    option->setValue(7); // a script may store any value
    // Storing through the option does not touch the row; its text is rebuilt here. With two
    // labels, 7 has none and is shown as digits.
    row.refresh();
    EXPECT_EQ(std::string(row.label.c_str()), std::string(60, 'p') + ": 7");
}

TEST(DebugOptionRow, AStepRefreshesEveryRowOfThePage)
{
    DebugOptionRegistry registry;
    DebugOptionSettings settings;
    settings.limit = 5;
    settings.onChange = moveLinked;
    DebugOption* driver = registry.define("a/driver", settings);
    // The settings are used twice: without this the linked option would carry the callback too.
    // The larger limit keeps the 10 it receives in range.
    settings.onChange = nullptr;
    settings.limit = 100;
    g_linked = registry.define("a/linked", settings);

    // Declared after the registry, so the page and its rows are gone before the records they point
    // to.
    DebugSubMenu page("page...");
    auto* first = new DebugOptionRow(driver);
    auto* second = new DebugOptionRow(g_linked);
    DebugMenu::addItem(&page, first);
    DebugMenu::addItem(&page, second);
    // The driver steps from 0 to 1 and its callback stores 1 * 10 in the linked option, so the row
    // that was not activated must change its text.
    first->activate();
    EXPECT_STREQ(second->label.c_str(), "a/linked: 10");
    g_linked = nullptr;
}

int g_populates = 0;
int g_pageDeaths = 0;
// The row's text carries the number of populate calls, so a label tells which opening built it.
struct CountingPage : DebugSubMenu {
    CountingPage() : DebugSubMenu("counting...") {}
    ~CountingPage() override { ++g_pageDeaths; }
    void populate() override
    {
        ++g_populates;
        DebugMenu::addText(this, "fresh %d", g_populates);
    }
};

TEST(DebugSubMenu, BuildsItsRowsOnEachOpeningAndReleasesThemOnClosing)
{
    g_populates = 0;
    auto* page = new CountingPage;
    DebugMenuWindow* window = new DebugMenuWindow;
    DebugMenu menu;
    menu.push(window);
    DebugMenu::addItem(window, page);
    page->activate();
    EXPECT_TRUE(page->expanded);
    ASSERT_EQ(page->children.size(), 1u);
    EXPECT_STREQ(page->children[0]->label.c_str(), "fresh 1");
    ASSERT_EQ(window->revealList.size(), 1u);
    EXPECT_EQ(window->revealList[0], page->children[0]) << "the last row of the opened page";
    page->activate();
    EXPECT_FALSE(page->expanded);
    EXPECT_TRUE(page->children.empty());
    // A second opening must give "fresh 2"; "fresh 1" would mean that the old row was kept.
    page->activate();
    EXPECT_STREQ(page->children[0]->label.c_str(), "fresh 2");
    menu.clear(); // the open page is closed and released with its window
    EXPECT_EQ(g_pageDeaths, 1);
}

int g_actions = 0;
// Adds 1 plus the user word, so a total of 1 shows both a single call and a user word of 0.
void countAction(DebugMenuItem*, u32 user)
{
    g_actions += 1 + int(user);
}

TEST(DebugMenuEntries, ActionAndColourEntries)
{
    g_actions = 0;
    DebugMenuItem* action = makeActionEntry(std::string(150, 'x').c_str(), countAction);
    EXPECT_EQ(std::string(action->label.c_str()).size(), 99u);
    action->activate();
    EXPECT_EQ(g_actions, 1);
    delete action;
    // An entry without a callback can still be activated; the count stays at 1.
    DebugMenuItem* idle = makeActionEntry("nothing", nullptr);
    idle->activate();
    EXPECT_EQ(g_actions, 1);
    delete idle;
    DebugMenuItem* colour = makeColourEntry(ROW_NAME);
    EXPECT_EQ(colour->rowState, ROW_NAME);
    delete colour;
}

} // namespace
