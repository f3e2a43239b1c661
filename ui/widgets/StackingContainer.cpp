/*
 * Stacks children one after another along an axis, with along, across and makeVec letting one
 * layout serve both the vertical and the horizontal list. beginLayout, layoutChild and endLayout
 * form one pass that shares cursor and acrossMax and ends by setting the container's size.
 * Navigation turns a direction into a step, finds the next selectable child and leaves scrolling
 * and selecting to the ScrollList member. Calls into the base class, children or scripts can
 * delete the container, so a WidgetGuard is checked before its members are used again.
 */
#include "ui/widgets/StackingContainer.h"

#include "ui/widgets/CheckBoxWidget.h"
#include "ui/widgets/GridContainer.h"
#include "ui/widgets/ImageWidget.h"
#include "ui/widgets/LineWidget.h"
#include "ui/widgets/MultiInputButton.h"
#include "ui/widgets/PagedContainer.h"
#include "ui/widgets/WidgetFactory.h"

#include <lua.hpp>

#include <cmath>
#include <cstring>

// The base class is constructed before scroll, which reads owner from it to create the arrows.
StackingContainer::StackingContainer(UIManager* owner) : CompositeWidget(owner), scroll(this) {}

StackingContainer::~StackingContainer() = default;

void StackingContainer::attach(Widget* newParent)
{
    setParent(newParent);
    scroll.initArrows();
}

void StackingContainer::draw()
{
    WidgetGuard guard(this);
    CompositeWidget::draw();
    if (guard.doomed() || !scroll.showArrows)
        return;
    // Drawn after the children, so the arrows lie on top. They die with the container, hence the
    // guard check before each one.
    for (Widget* arrow : {static_cast<Widget*>(scroll.upArrow), static_cast<Widget*>(scroll.downArrow)}) {
        if (!guard.doomed())
            arrow->draw();
    }
}

void StackingContainer::requestLayout()
{
    scroll.updateArrows();
    // While updates are locked only the arrows are refreshed, and layoutDirty records that a
    // layout is still owed.
    if (updateLock == 0) {
        WidgetGuard guard(this);
        CompositeWidget::requestLayout();
        if (guard.doomed())
            return;
        getSize(&contentSize, true);
    }
    layoutDirty = updateLock != 0;
}

int StackingContainer::beginLayout()
{
    cursor = -(along(scroll.leftTopPadding) * scroll.arrowSlot(padding));
    acrossMax = 0.0f;
    return 0;
}

void StackingContainer::layoutChild(Widget* child, int, int)
{
    child->requestLayout();
    // Without stacking the children are still laid out but keep their own offsets, and endLayout
    // leaves the container's size alone.
    if (!stacking)
        return;
    const f32 a = across(child->getLayoutOffset());
    const Vec2 placed = makeVec(2.0f * cursor, a);
    child->setOffset(&placed);
    Vec2 s;
    child->getCurrentSize(&s);
    acrossMax = std::max(acrossMax, a + across(s));
    const Vec2 gap = makeVec(padding, 0.0f);
    cursor -= along({s.x + gap.x, s.y + gap.y});
}

void StackingContainer::endLayout(int)
{
    if (!stacking)
        return;
    Vec2 out = {0.0f, 0.0f};
    Vec2 current;
    getCurrentSize(&current);
    if (current.x > 0.0f)
        out = current;
    // The cursor runs negative and ends one padding beyond the last child. Two children 20 long
    // with padding 4 and no leading slot take it from 0 to -24 to -48, so the length is 48 - 4 =
    // 44. An empty container keeps the size it had.
    if (!children.empty())
        out = makeVec(std::fabs(cursor) - padding, std::fabs(acrossMax));
    if (scroll.showArrows)
        scroll.reserveArrowSpace(out, padding);
    setSize(&out);
}

bool StackingContainer::navigate(int player, int flags, const Vec2* direction)
{
    WidgetGuard guard(this);
    if (CompositeWidget::navigate(player, flags, direction))
        return true;
    if (guard.doomed() || selectChildrenWhenSelected)
        return false;
    // The selected child gets the direction before this list does, so a nested list moves its own
    // selection until it returns false.
    if (Widget* child = getSelectedWidget()) {
        if (child->navigate(player, flags, direction))
            return true;
        if (guard.doomed())
            return false;
    }
    if (children.empty())
        return false;
    const int step = directionToStep(direction);
    if (step == 0)
        return false;
    const int target = findNextSelectable(step, direction);
    if (target < 0 || target >= int(children.size()) || !children[target])
        return false;
    // The scroll delta is the distance in children, skipped ones included: going from child 2 to
    // child 4 past an unselectable child 3 scrolls by 2.
    return scroll.selectThroughWindow(target, step, direction, target - selectedIndex, true);
}

void StackingContainer::setProperty(const char* name, lua_State* L)
{
    if (std::strcmp(name, "padding") == 0)
        padding = f32(lua_tonumber(L, -1));
    else if (std::strcmp(name, "stacking") == 0)
        setStacking(lua_toboolean(L, -1) != 0);
    else if (std::strcmp(name, "leftrightasupdown") == 0)
        setLeftRightAsUpDown(lua_toboolean(L, -1) != 0);
    else if (!scroll.setProperty(name, L))
        CompositeWidget::setProperty(name, L);
}

void StackingContainer::getProperty(const char* name, lua_State* L)
{
    if (std::strcmp(name, "padding") == 0)
        lua_pushnumber(L, padding);
    else if (!scroll.getProperty(name, L))
        CompositeWidget::getProperty(name, L);
}

void StackingContainer::clearChildren()
{
    WidgetGuard guard(this);
    CompositeWidget::clearChildren();
    // Fires the "scrolled" callback even if the window was already at 0.
    if (!guard.doomed())
        scroll.setScrollPosition(0);
}

void StackingContainer::addChild(Widget* child)
{
    if (!child)
        return;
    WidgetGuard guard(this);
    CompositeWidget::addChild(child);
    if (!guard.doomed())
        requestLayout();
}

// --- the two axes ------------------------------------------------------------------------------

namespace {

// The child goes in first; then it takes its edge alignment (unless a script deleted it meanwhile).
template <class Stack> void addAligned(Stack* list, Widget* child, s32 Widget::*alignment)
{
    if (!child)
        return;
    WidgetGuard guard(list);
    WidgetGuard childGuard(child);
    // The qualified call bypasses virtual dispatch; a plain addChild would come back to the
    // override that called this helper and recurse without end.
    list->StackingContainer::addChild(child);
    if (guard.doomed() || childGuard.doomed())
        return;
    // Overwrites the alignment the child brought along the stacking axis; the other axis keeps its
    // own.
    child->*alignment = 1;
    child->requestLayout();
}

} // namespace

void VerticalContainer::addChild(Widget* child)
{
    addAligned(this, child, &Widget::vAlign);
}

int VerticalContainer::directionToStep(const Vec2* d)
{
    // The order of the tests settles diagonals: right wins over up, and down wins over left, so
    // (1, 1) and (-1, -1) both step forward.
    if (leftrightasupdown) {
        if (d->x > 0.0f)
            return 1;
        if (d->y < 0.0f)
            return 1;
        if (d->x < 0.0f)
            return -1;
        if (d->y > 0.0f)
            return -1;
        return 0;
    }
    if (d->y < 0.0f)
        return 1;
    if (d->y > 0.0f)
        return -1;
    return 0;
}

void HorizontalContainer::addChild(Widget* child)
{
    addAligned(this, child, &Widget::hAlign);
}

void registerListWidgetTypes()
{
    // Containers and plain children go into separate registries, so a lookup must name the
    // matching one.
    registerWidgetType(WIDGET_REGISTRY_CONTAINER, "horizontalcontainer", createWidgetOf<HorizontalContainer>);
    registerWidgetType(WIDGET_REGISTRY_CONTAINER, "verticalcontainer", createWidgetOf<VerticalContainer>);
    registerWidgetType(WIDGET_REGISTRY_CONTAINER, "grid", createWidgetOf<GridContainer>);
    registerWidgetType(WIDGET_REGISTRY_CONTAINER, "pagedcontainer", createWidgetOf<PagedContainer>);
    registerWidgetType(WIDGET_REGISTRY_CONTAINER, "menupagedcontainer", createWidgetOf<MenuPagedContainer>);
    registerWidgetType(WIDGET_REGISTRY_CHILD, "buttonmultipleinputs", createWidgetOf<MultiInputButton>);
    registerWidgetType(WIDGET_REGISTRY_CHILD, "checkbox", createWidgetOf<CheckBoxWidget>);
    registerWidgetType(WIDGET_REGISTRY_CHILD, "line", createWidgetOf<LineWidget>);
}
