/*
 * Places children left to right in rows of a fixed number of columns and moves the selection by
 * rows and columns. A layout pass runs a pen over the children, starting in beginLayout, advancing
 * in layoutChild and turned into the grid's size in endLayout. The scroll member handles the
 * arrows and the selection within the visible window.
 */
#include "ui/widgets/GridContainer.h"
#include "ui/widgets/ImageWidget.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

GridContainer::GridContainer(UIManager* owner) : CompositeWidget(owner), scroll(this) {}

GridContainer::~GridContainer() = default;

void GridContainer::setColumns(int value)
{
    // At least 1, because layout and navigation divide by it; the scroll helper gets the same
    // clamped value.
    columns = std::max(value, 1);
    scroll.setColumns(columns);
}

void GridContainer::attach(Widget* newParent)
{
    setParent(newParent);
    scroll.initArrows();
}

void GridContainer::draw()
{
    WidgetGuard guard(this);
    CompositeWidget::draw();
    for (Widget* arrow : {static_cast<Widget*>(scroll.upArrow), static_cast<Widget*>(scroll.downArrow)}) {
        if (!guard.doomed())
            arrow->draw(); // hidden unless shown
    }
}

void GridContainer::requestLayout()
{
    // Runs even under an update lock; the layout itself waits.
    scroll.updateArrows();
    if (updateLock == 0) {
        WidgetGuard guard(this);
        CompositeWidget::requestLayout();
        if (guard.doomed())
            return;
        getSize(&contentSize, true);
    }
    layoutDirty = updateLock != 0;
}

int GridContainer::beginLayout()
{
    x = 0.0f;
    // y grows upwards, so rows go down into negative values.
    y = -(scroll.leftTopPadding.y * scroll.arrowSlot(padding));
    rowHeight = 0.0f;
    width = 0.0f;
    return 0;
}

void GridContainer::layoutChild(Widget* child, int index, int)
{
    child->requestLayout();
    const Vec2 corner = {x, y};
    child->setOffset(&corner);
    Vec2 s;
    child->getCurrentSize(&s);
    if (s.y > rowHeight)
        rowHeight = s.y + padding;
    // With 3 columns, padding 4 and children of 50 by 20, x goes 0, 54, 108, the width ends at 4 +
    // 108 + 50 = 162, and the next row starts 24 lower.
    width = std::max(width, padding + x + s.x);
    // The row ends by the child's position in the list, not by how many children were placed.
    if ((index + 1) % columns == 0) {
        x = 0.0f;
        y -= rowHeight;
        rowHeight = 0.0f;
    } else {
        x += s.x + padding;
    }
}

void GridContainer::endLayout(int)
{
    // Subtracting rowHeight counts an unfinished last row; after a full one it is 0. From y 0, two
    // rows of 24 give 48 - 4 = 44 either way.
    Vec2 out = {width, std::fabs(y - rowHeight) - padding};
    scroll.reserveArrowSpace(out, padding);
    setSize(&out);
}

bool GridContainer::navigate(int player, int flags, const Vec2* direction)
{
    // The selected child has the move first. The grid then steps by rows and columns itself:
    // the composite's own stepping would take a move down to the next child, not the next row.
    if (selectChildrenWhenSelected)
        return false;
    WidgetGuard guard(this);
    if (Widget* child = getSelectedWidget()) {
        if (child->navigate(player, flags, direction))
            return true;
    }
    if (guard.doomed() || children.empty())
        return false;
    const int sel = selectedIndex;
    int step = direction->x > 0.0f ? 1 : direction->x < 0.0f ? -1 : 0;
    const bool leavesRow = (sel + step) / columns != sel / columns;
    if (wrap) {
        // With 3 columns, right from index 2 becomes step -2 to index 0, and left from 3 becomes
        // +2 to 5.
        if (leavesRow)
            step = step > 0 ? 1 - columns : columns - 1; // round inside the row
        else if (sel == 0 && step < 0)
            step = columns - 1;
    } else if (leavesRow) {
        if (direction->y == 0.0f)
            return false;
        // A diagonal at the row's edge keeps its vertical part.
        step = 0;
    }
    if (direction->y > 0.0f)
        step -= columns;
    else if (direction->y < 0.0f)
        step += columns;
    const int target = findNextSelectable(step, direction);
    if (target < 0 || target >= int(children.size()))
        return false;
    // Unlike the lists, a move that scrolled the grid is silent.
    return scroll.selectThroughWindow(target, step, direction, step, false);
}

void GridContainer::setProperty(const char* name, lua_State* L)
{
    if (std::strcmp(name, "padding") == 0)
        padding = f32(lua_tonumber(L, -1));
    else if (std::strcmp(name, "columns") == 0)
        setColumns(toWidgetInt(L, -1));
    else if (!scroll.setProperty(name, L))
        CompositeWidget::setProperty(name, L);
}

void GridContainer::getProperty(const char* name, lua_State* L)
{
    if (std::strcmp(name, "padding") == 0)
        lua_pushnumber(L, padding);
    else if (std::strcmp(name, "columns") == 0)
        lua_pushnumber(L, columns);
    else if (!scroll.getProperty(name, L))
        CompositeWidget::getProperty(name, L);
}

void GridContainer::clearChildren()
{
    WidgetGuard guard(this);
    // The window returns to the top before the children go.
    scroll.setScrollPosition(0);
    if (!guard.doomed())
        CompositeWidget::clearChildren();
}

void GridContainer::addChild(Widget* child)
{
    if (!child)
        return;
    WidgetGuard guard(this);
    WidgetGuard childGuard(child);
    // Alignment 1 keeps the child out of the base class's bounding box; endLayout sets the grid's
    // size instead.
    child->hAlign = 1;
    child->requestLayout();
    child->vAlign = 1;
    child->requestLayout();
    CompositeWidget::addChild(child);
    if (!guard.doomed())
        scroll.updateArrows();
}
