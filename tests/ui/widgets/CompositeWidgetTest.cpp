/*
 * Exercises the selection, navigation and layout rules of a container on plain child widgets. Most
 * tests build the container in C++ with a Lua callback that counts selection changes, then act on
 * it and compare selectedIndex, the children's selected flags and the count. One test goes through
 * script properties instead. The selection follows children as they are added, disabled and
 * removed, and -1 stands for no selection.
 */
#include "tests/ui/widgets/WidgetFixture.h"

#include <vector>

namespace {

constexpr Vec2 kNone = {0.0f, 0.0f};
constexpr Vec2 kDown = {0.0f, -1.0f};

// A composite of n plain children, selected, counting selection callbacks through a script.
class Composite : public WidgetTest {
protected:
    void TearDown() override
    {
        owned.reset(); // before the manager it belongs to
        WidgetTest::TearDown();
    }
    // Each call replaces the composite held in owned, so a pointer from an earlier call dangles
    // afterwards. The count restarts at zero, but the selections made while building fire the
    // callback too, so tests that count must reset changes just before the step they measure.
    CompositeWidget* make(int n)
    {
        run("changes = 0 function counted() changes = changes + 1 end");
        auto* c = new CompositeWidget(manager.get());
        lua_getglobal(L, "counted");
        // fromTop takes the function that lua_getglobal has just pushed, so nothing may be pushed
        // between the two lines.
        c->selectedIndexChanged = LuaRef::fromTop(L);
        for (int i = 0; i < n; ++i)
            c->addChild(new Widget(manager.get()));
        // A child is flagged selected only while its container is, and the tests read the
        // children's flags.
        c->setSelected(true, &kNone);
        owned.reset(c);
        return c;
    }
    int changes() { return int(number("changes")); }

    std::unique_ptr<CompositeWidget> owned;
};

// The start and the disabled and invisible lists are zero-based child indices among five children.
// handled is what navigate returns, which can be true even when the selection ends where it began.
struct NavigationCase {
    const char* name;
    int start;
    std::vector<int> disabled;
    std::vector<int> invisible;
    bool wrap;
    Vec2 direction;
    bool handled;
    int selectedAfter;
};

// Disabled children are stepped over: from 0 with 1 and 2 disabled, down lands on 3. An invisible
// child stops the move instead, so hiding 1 leaves the selection at 0 and the move unhandled. With
// wrap and all the others disabled, the search returns to 0 and still counts as a handled
// selection.
const NavigationCase kNavigation[] = {
    {"the last child with no wrap stays", 4, {}, {}, false, kDown, false, 4},
    {"the last child wraps to the first", 4, {}, {}, true, kDown, true, 0},
    {"disabled children are skipped", 0, {1, 2}, {}, false, kDown, true, 3},
    {"all others disabled comes back round", 0, {1, 2, 3, 4}, {}, true, kDown, true, 0},
    {"all others disabled without wrap fails", 0, {1, 2, 3, 4}, {}, false, kDown, false, 0},
    {"an invisible child blocks the move", 0, {}, {1}, false, kDown, false, 0},
    {"up-left steps back", 2, {}, {}, false, {-0.5f, 0.5f}, true, 1},
    {"no direction does nothing", 2, {}, {}, true, {0.0f, 0.0f}, false, 2},
    {"the first child wraps to the last going up", 0, {}, {}, true, {0.0f, 1.0f}, true, 4},
};

TEST_F(Composite, NavigationMovesTheSelectionAsTheChildrenAllow)
{
    for (const NavigationCase& c : kNavigation) {
        CompositeWidget* w = make(5);
        w->wrap = c.wrap;
        // The start is selected while every child is still enabled and visible, so the
        // restrictions affect only the navigation under test.
        w->setSelectedIndex(c.start, &kNone);
        for (int i : c.disabled)
            w->children[i]->setEnabled(false);
        for (int i : c.invisible)
            w->children[i]->setVisible(false);
        // Choosing the start has already fired the callback, so the count is cleared to leave only
        // what navigate does.
        run("changes = 0");
        EXPECT_EQ(w->navigate(0, 0, &c.direction), c.handled) << c.name;
        EXPECT_EQ(w->selectedIndex, c.selectedAfter) << c.name;
        EXPECT_EQ(changes(), c.handled ? 1 : 0) << c.name << ": the callback fires on every selection";
        EXPECT_EQ(w->children[w->selectedIndex]->selected, 1) << c.name;
    }
}

TEST_F(Composite, DirectionsBecomeSteps)
{
    CompositeWidget* w = make(0);
    // In these cases the step takes the opposite sign to y, whatever x is: up goes back one and
    // down goes on one. Both (1, 1) and (-0.5, 0.5) give -1.
    const struct {
        Vec2 direction;
        int step;
    } cases[] = {
        {{-0.5f, 0.5f}, -1}, {{0.0f, -1.0f}, 1}, {{0.0f, 0.0f}, 0}, {{1.0f, 1.0f}, -1}, {{1.0f, -1.0f}, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(w->directionToStep(&c.direction), c.step) << c.direction.x << "," << c.direction.y;
    EXPECT_EQ(w->wrapIndex(1, 0, &kNone), 0) << "an empty container wraps to where it is";
    EXPECT_FALSE(w->navigate(0, 0, &kDown));
}

TEST_F(Composite, TheFirstEnabledChildAddedIsSelected)
{
    CompositeWidget* w = make(0);
    auto* disabled = new Widget(manager.get());
    // The flag is written before the child has a parent, so the container first meets it as a
    // disabled child and selects nothing.
    disabled->enabled = 0;
    w->addChild(disabled);
    EXPECT_EQ(w->selectedIndex, -1);
    w->addChild(new Widget(manager.get()));
    w->addChild(new Widget(manager.get()));
    EXPECT_EQ(w->selectedIndex, 1);
    EXPECT_EQ(w->children[1]->selected, 1) << "shown selected while its container is";
    // Enabling the first child selects nothing new; disabling the selected one drops the selection.
    w->children[1]->setEnabled(false);
    // Child 2 is enabled but does not take over. Since nothing is selected, enabling child 0 then
    // selects it.
    EXPECT_EQ(w->selectedIndex, -1);
    w->children[0]->setEnabled(true);
    EXPECT_EQ(w->selectedIndex, 0);
}

TEST_F(Composite, RemovingTheSelectedChildKeepsAValidSelection)
{
    CompositeWidget* w = make(3);
    Widget* second = w->children[1];
    w->setSelectedIndex(2, &kNone);
    w->removeChildAt(2, true);
    EXPECT_EQ(w->selectedIndex, 1) << "the selected last child hands over to the new last one";
    w->setSelectedIndex(0, &kNone);
    // An index below zero removes the first child, while one past the end removes nothing: the
    // size goes from 3 to 2, then to 1, and stays there after index 5.
    w->removeChildAt(-3, true);
    EXPECT_EQ(w->selectedIndex, 0);
    EXPECT_EQ(w->getSelectedWidget(), second) << "the former second child moved into place";
    w->removeChildAt(5, true);
    EXPECT_EQ(w->children.size(), 1u);
}

TEST_F(Composite, SelectionPropertiesAndReadKeys)
{
    run("root = createWidget('container') "
        "for i = 1, 3 do root:createWidget('text') end "
        "empty = root:createWidget('container')");
    EXPECT_EQ(value("empty:getProperty('childCount')"), "0");
    EXPECT_EQ(value("empty:getProperty('selectedWidget')"), "nil");
    run("root:setProperty('selectedIndex', 10)");
    // Indices are zero-based in scripts too: 10 is clamped to 3, the last of the three texts and
    // the empty container.
    EXPECT_EQ(value("root:getProperty('selectedIndex')"), "3") << "the last child";
    EXPECT_EQ(value("root:getProperty('selectedWidget') == root:getChild(3)"), "true");
    EXPECT_EQ(value("root:getProperty('childCount')"), "4");
    run("root:setProperty('navigate', false)");
    EXPECT_EQ(value("root:getProperty('navigate')"), "false");
    // A fixed size holds whatever the children do, until a component goes back to -1.
    run("root:setProperty('size', makeVector(1.5, 0.5, 0))"
        "root:createWidget('text', { text = 'more' })");
    EXPECT_EQ(value("root:getProperty('size').x"), "1.5");
    run("root:setProperty('size', makeVector(-1, 0.5, 0)) root:refresh()");
    EXPECT_NE(value("root:getProperty('size').x"), "1.5");
    // firstValidIndex walks every selectable child in order and fires for each.
    run("n = 0 root:setProperty('selectedIndexChanged', function() n = n + 1 end)"
        "root:getChild(1):setProperty('enabled', false)"
        "n = 0 root:setProperty('firstValidIndex', 1)");
    // There are five children by now and child 1 is disabled, so the walk selects 0, 2, 3 and 4.
    // That is four callbacks, with the last index left selected.
    EXPECT_EQ(value("root:getProperty('selectedIndex')"), "4");
    EXPECT_EQ(value("n"), "4");
}

TEST_F(Composite, SelectingTheContainerReselectsItsChild)
{
    CompositeWidget* w = make(3);
    w->setSelectedIndex(2, &kNone);
    w->setSelected(false, &kNone);
    EXPECT_EQ(w->children[2]->selected, 0);
    run("changes = 0");
    w->setSelected(true, &kNone);
    EXPECT_EQ(w->children[2]->selected, 1);
    // The container remembers index 2 while deselected. Selecting it again fires the callback
    // although the index has not changed.
    EXPECT_EQ(changes(), 1);
}

TEST_F(Composite, TheBoundingBoxCountsOnlyUnalignedAxes)
{
    CompositeWidget* w = make(0);
    const Vec2 size = {0.5f, 0.25f};
    const Vec2 left = {-1.0f, 0.0f};
    const Vec2 right = {1.0f, 1.0f};
    auto* a = new Widget(manager.get());
    auto* b = new Widget(manager.get());
    a->setSize(&size);
    b->setSize(&size);
    a->setOffset(&left);
    b->setOffset(&right);
    b->vAlign = 1; // counts across only
    w->addChild(a);
    w->addChild(b);
    Vec2 out;
    // Across, the boxes are centred on -1 and 1 and are 0.5 wide, so they reach from -1.25 to
    // 1.25, which is 2.5. Down, only a counts, giving 0.25; b, centred on 1, would have stretched
    // it to 1.25.
    w->getSize(&out, true);
    EXPECT_FLOAT_EQ(out.x, 2.5f);
    EXPECT_FLOAT_EQ(out.y, 0.25f);
}

} // namespace
