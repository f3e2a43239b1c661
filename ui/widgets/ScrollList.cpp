/*
 * Keeps a window of visible rows over a container's children, with two arrows showing that more
 * rows exist. Moves go through setScrollPosition, which stores the row, runs the script callback
 * and requests a layout; selectThroughWindow scrolls first and selects afterwards. The callback
 * may delete the container and this object with it, so code that goes on after a move checks a
 * WidgetGuard. The arrows are parented to the container without joining its children, so
 * childCount leaves them out and they are shown and deleted here.
 */
#include "ui/widgets/ScrollList.h"

#include "script/ScriptState.h"
#include "ui/widgets/ContainerWidget.h"
#include "ui/widgets/ImageWidget.h"

#include <lua.hpp>

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kUpArrowTexture = "interface/menu_arrowup.tif";
constexpr const char* kDownArrowTexture = "interface/menu_arrowdown.tif";

void setupArrow(SelectableImage* arrow, Widget* container, const char* texture, s32 vAlign, bool centred)
{
    arrow->setTexture(texture);
    arrow->requestLayout();
    arrow->vAlign = vAlign;
    arrow->requestLayout();
    if (!centred) {
        arrow->hAlign = 2;
        arrow->requestLayout();
    }
    arrow->setParent(container);
}

void showArrow(Widget* arrow, bool show)
{
    arrow->setVisible(show);
}

bool truth(lua_State* L)
{
    return lua_toboolean(L, -1) != 0;
}

} // namespace

ScrollList::ScrollList(CompositeWidget* container)
    : container(container), upArrow(new SelectableImage(container->owner)),
      downArrow(new SelectableImage(container->owner))
{}

ScrollList::~ScrollList()
{
    for (Widget* arrow : {static_cast<Widget*>(upArrow), static_cast<Widget*>(downArrow)}) {
        arrow->parent = nullptr; // not among the container's children: nothing to detach
        destroyWidget(arrow);
    }
}

int ScrollList::childCount() const
{
    return int(container->children.size());
}

bool ScrollList::wraps() const
{
    return container->wrap != 0;
}

// Rounds up so that a partly filled last row counts: 7 children in 3 columns give (7 + 2) / 3 = 3
// rows, and no children give 0.
int ScrollList::rowCount() const
{
    return (childCount() + columns - 1) / columns;
}

int ScrollList::wrapRow(int row) const
{
    if (!wraps())
        return row;
    // An overshoot lands on the opposite end whatever its size: with 5 children, row 7 gives 0 and
    // row -2 gives 4.
    if (row < 0)
        return childCount() - 1;
    if (row >= childCount())
        return 0;
    return row;
}

void ScrollList::initArrows()
{
    container->requestLayout();
    setupArrow(upArrow, container, kUpArrowTexture, 1, centerArrows);
    setupArrow(downArrow, container, kDownArrowTexture, 2, centerArrows);
}

void ScrollList::updateArrows()
{
    if (visibleWidgets > -1 && showArrows && visibleWidgets < childCount()) {
        showArrow(upArrow, scrollPosition > 0);
        showArrow(downArrow, scrollPosition < rowCount() - visibleWidgets);
        return;
    }
    showArrow(upArrow, false);
    showArrow(downArrow, false);
}

bool ScrollList::includesIndex(int i) const
{
    const int count = childCount();
    if (i >= count)
        return true;
    int row = i / columns;
    // Rows before the window count as following the last one. With 5 children in one column, 3
    // visible rows and position 4, child 0 becomes row 5 and lies inside 4..6, while child 2
    // becomes row 7 and does not.
    if (wraps() && row < scrollPosition)
        row += count;
    if (visibleWidgets <= -1)
        return true;
    return scrollPosition <= row && row < scrollPosition + visibleWidgets;
}

void ScrollList::setScrollPosition(int p)
{
    // Stored before the callback runs, so a script that reads scrollPosition there gets the new
    // value.
    scrollPosition = p;
    WidgetGuard guard(container);
    if (!scrolled.empty()) {
        lua_State* L = LuaRef::readingStack();
        const int base = lua_gettop(L);
        scrolled.push(L);
        scrolledParams.push(L);
        container->luaSelf.push(L); // nil while the container has no script object
        if (scriptPCall(L, 2, 0) != 0)
            scriptFatalError(L, nullptr);
        lua_settop(L, base);
        if (guard.doomed())
            return;
    }
    container->requestLayout();
}

bool ScrollList::scrollBy(int delta, bool fromSelection)
{
    const int index = fromSelection ? container->getSelectedIndex() : scrollPosition + delta;
    const int row = wrapRow(index / columns);
    if (visibleWidgets == -1 || row < 0 || row >= childCount())
        return false;
    WidgetGuard guard(container);
    // Integer division turns children into rows: in 3 columns a delta of 3 moves one row and a
    // delta of 2 moves none.
    setScrollPosition(wrapRow(delta / columns + scrollPosition));
    if (!guard.doomed())
        container->requestLayout();
    // Also true when the callback deleted the container, so a caller must test its own guard
    // before touching it.
    return true;
}

bool ScrollList::selectThroughWindow(int target, int step, const Vec2* direction, int scrollDelta,
                                     bool soundAfterScroll)
{
    WidgetGuard guard(container);
    bool soundAllowed = true;
    if (!includesIndex(target)) {
        const bool moved = scrollBy(scrollDelta, false);
        if (guard.doomed())
            return false;
        soundAllowed = moved == soundAfterScroll;
    }
    // Tested again because the scroll may have been refused, fallen short of the target or been
    // changed by the callback.
    if (!includesIndex(target))
        return false;
    const bool selected = container->moveSelection(step, direction);
    if (selected && soundAllowed && !guard.doomed())
        container->playMovementSound();
    return selected;
}

f32 ScrollList::arrowSlot(f32 padding)
{
    if (visibleWidgets <= -1)
        return 0.0f;
    Vec2 arrow;
    upArrow->getCurrentSize(&arrow);
    return padding + arrow.y;
}

void ScrollList::reserveArrowSpace(Vec2& out, f32 padding)
{
    if (visibleWidgets == -1)
        return;
    const f32 a = arrowSlot(padding);
    // With the default paddings and a slot of 20, a size of 100 by 30 becomes 120 by 40: one slot
    // is added to the width, and the height is kept at two slots or more.
    out.x = std::max(out.x, leftTopPadding.x * a) + rightBottomPadding.x * a;
    out.y = std::max(out.y + rightBottomPadding.y * a, 2.0f * a);
}

bool ScrollList::setProperty(const char* name, lua_State* L)
{
    if (std::strcmp(name, "visibleWidgets") == 0) {
        visibleWidgets = toWidgetInt(L, -1);
        container->requestLayout();
    } else if (std::strcmp(name, "scrollPosition") == 0) {
        // Goes through the setter, so a script's assignment fires the callback too; no member may
        // be used after it.
        setScrollPosition(toWidgetInt(L, -1));
    } else if (std::strcmp(name, "showArrows") == 0) {
        showArrows = truth(L);
    } else if (std::strcmp(name, "centerArrows") == 0) {
        centerArrows = truth(L);
    } else if (std::strcmp(name, "leftTopPadding") == 0) {
        leftTopPadding = toWidgetVec2(L, -1);
    } else if (std::strcmp(name, "rightBottomPadding") == 0) {
        rightBottomPadding = toWidgetVec2(L, -1);
    } else if (std::strcmp(name, "scrolled") == 0) {
        scrolled = callbackTop(L, container, name);
    } else if (std::strcmp(name, "scrolledParams") == 0) {
        scrolledParams = referenceTop(L);
    } else {
        return false;
    }
    return true;
}

bool ScrollList::getProperty(const char* name, lua_State* L)
{
    if (std::strcmp(name, "visibleWidgets") == 0)
        lua_pushnumber(L, visibleWidgets);
    else if (std::strcmp(name, "scrollPosition") == 0)
        lua_pushnumber(L, scrollPosition);
    else
        return false;
    return true;
}
