/*
 * Keeps a list of owned child widgets, lays them out under a counted update lock and, in
 * CompositeWidget, tracks which child is selected. Layout is one pass in requestLayout with
 * virtual hooks for subclasses; while the lock is held a request just marks the container dirty,
 * and the last endUpdate runs it. Selection changes made by navigation, scripts or edits to the
 * list all end in setSelectedIndex, which may run a script callback. Since that script can destroy
 * the container, methods hold a WidgetGuard and stop touching members once it reports doomed.
 */
#include "ui/widgets/ContainerWidget.h"

#include "ui/widgets/UIManager.h"
#include "ui/widgets/WidgetFactory.h"

#include <lua.hpp>

#include <algorithm>
#include <cstring>

namespace {

constexpr Vec2 kNoDirection = {0.0f, 0.0f};

// Null when the call has no widget or the widget is not a container; the script methods below then
// do nothing.
ContainerWidget* selfContainer(lua_State* L)
{
    Widget* w = methodSelf(L);
    return w ? static_cast<ContainerWidget*>(w->asContainerBase()) : nullptr;
}

int w_clear(lua_State* L)
{
    ContainerWidget* c = selfContainer(L);
    if (!c)
        return 0;
    WidgetGuard guard(c);
    c->clearChildren();
    return 0;
}

int w_createWidget(lua_State* L)
{
    ContainerWidget* c = selfContainer(L);
    if (!c)
        return 0;
    const char* typeName = toWidgetString(L, 2);
    const bool withDefinition = lua_istable(L, 3);
    if (withDefinition) {
        // Entry 2 of the definition table overrides the type name from argument 2, but just when
        // it is a real string; a number there is not converted.
        lua_rawgeti(L, 3, 2);
        if (lua_type(L, -1) == LUA_TSTRING)
            typeName = lua_tostring(L, -1); // stays on the stack while used
    }
    Widget* child = c->createChild(typeName);
    if (!child) {
        lua_pushnil(L);
        return 1;
    }
    if (withDefinition && applyDefinition(L, child, 3) != 0) {
        // The child is not in the container yet, so no one else would free it. lua_error does not
        // return: it raises the value on top of the stack.
        destroyWidget(child);
        lua_error(L);
    }
    if (child->deletePending) {
        lua_pushnil(L);
        return 1;
    }
    // Pushed before addChild, which may select the child and so run script; the handle is then
    // already in place as the return value.
    pushWidget(L, child);
    WidgetGuard guard(c);
    c->addChild(child);
    return 1;
}

int w_beginUpdate(lua_State* L)
{
    if (ContainerWidget* c = selfContainer(L))
        c->beginUpdate();
    return 0;
}

int w_endUpdate(lua_State* L)
{
    ContainerWidget* c = selfContainer(L);
    if (!c)
        return 0;
    WidgetGuard guard(c);
    c->endUpdate();
    return 0;
}

int w_removeChild(lua_State* L)
{
    Widget* w = methodSelf(L);
    ContainerWidget* c = w ? static_cast<ContainerWidget*>(w->asContainer()) : nullptr;
    if (!c)
        return 0;
    WidgetGuard guard(c);
    c->removeChildAt(toWidgetInt(L, 2), true);
    return 0;
}

} // namespace

// --- ContainerWidget ----------------------------------------------------------------------------

ContainerWidget::ContainerWidget(UIManager* owner) : Widget(owner) {}

ContainerWidget::~ContainerWidget()
{
    // The list is emptied and each parent link cut before anything is destroyed, so a dying child
    // finds no way back into a half-destroyed container.
    std::vector<Widget*> owned;
    owned.swap(children);
    for (Widget* child : owned) {
        child->parent = nullptr;
        destroyWidget(child);
    }
}

void ContainerWidget::registerLuaMethods(WidgetMethodMap& methods)
{
    Widget::registerLuaMethods(methods);
    methods["clear"] = w_clear;
    methods["createWidget"] = w_createWidget;
    methods["beginUpdate"] = w_beginUpdate;
    methods["endUpdate"] = w_endUpdate;
    methods["removeChild"] = w_removeChild;
}

// The recomputed size is the bounding box of the included children, with a child's layout offset
// taken as its centre. Centres 0 and 80 with widths 100 and 40 span -50 to 100, so the width is
// 150. An axis counts just the children whose alignment on it is 0, and is 0 when there are none.
Vec2* ContainerWidget::getSize(Vec2* out, bool recompute)
{
    if (!recompute) {
        *out = contentSize;
        return out;
    }
    f32 minX = 10000.0f, maxX = -10000.0f, minY = 10000.0f, maxY = -10000.0f;
    bool countedX = false, countedY = false;
    for (int i = 0; i < int(children.size()); ++i) {
        Widget* child = children[i];
        if (!includesChild(child, i))
            continue;
        const Vec2 centre = child->getLayoutOffset();
        Vec2 extent;
        child->getCurrentSize(&extent);
        if (child->hAlign == 0) {
            minX = std::min(minX, centre.x - extent.x * 0.5f);
            maxX = std::max(maxX, centre.x + extent.x * 0.5f);
            countedX = true;
        }
        if (child->vAlign == 0) {
            minY = std::min(minY, centre.y - extent.y * 0.5f);
            maxY = std::max(maxY, centre.y + extent.y * 0.5f);
            countedY = true;
        }
    }
    *out = {countedX ? maxX - minX : 0.0f, countedY ? maxY - minY : 0.0f};
    return out;
}

void ContainerWidget::draw()
{
    WidgetGuard guard(this);
    // By index, not by iterator: a child's draw may end up changing the list.
    for (size_t i = 0; i < children.size() && !guard.doomed(); ++i) {
        Widget* child = children[i];
        if (child->isVisibleInTree())
            child->draw();
    }
}

void ContainerWidget::registerLuaClass(lua_State* L)
{
    createLuaClass(L, "CompositeWidget");
}

void ContainerWidget::setProperty(const char* name, lua_State* L)
{
    if (std::strcmp(name, "selectChildrenWhenSelected") == 0) {
        selectChildrenWhenSelected = lua_toboolean(L, -1) != 0;
        return;
    }
    Widget::setProperty(name, L);
}

Widget* ContainerWidget::getChild(int index)
{
    return index >= 0 && index < int(children.size()) ? children[index] : nullptr;
}

void ContainerWidget::pushChild(int index, lua_State* L)
{
    pushWidget(L, getChild(index));
}

void ContainerWidget::setSelected(bool value, const Vec2* from)
{
    selected = value;
    requestLayout();
    if (!selectChildrenWhenSelected)
        return;
    WidgetGuard guard(this);
    for (size_t i = 0; i < children.size() && !guard.doomed(); ++i)
        children[i]->setSelected(value, from);
}

// Runs begin, one layoutChild per included child, end, then the new contentSize. The size comes
// after endLayout because a subclass may settle its size there, as the grid does.
void ContainerWidget::requestLayout()
{
    if (updateLock != 0) {
        layoutDirty = 1;
        return;
    }
    WidgetGuard guard(this);
    const int context = beginLayout();
    const int first = layoutStartIndex();
    const int count = int(children.size());
    // A start index inside the list rotates the order: with 5 children and a start of 2 the
    // children go 2, 3, 4, 0, 1. The index passed on remains the position in the list.
    const bool rotated = first > 0 && first < count;
    for (int n = 0; n < count && !guard.doomed(); ++n) {
        const int i = rotated ? (first + n) % count : n;
        // count was taken before the loop, and laying out a child may have shortened the list
        // since.
        if (i >= int(children.size()))
            break;
        Widget* child = children[i];
        if (!includesChild(child, i))
            continue;
        // The lock makes a child container collect the requests raised while it is placed; its own
        // endUpdate then lays it out once.
        child->beginUpdate();
        layoutChild(child, i, context);
        child->endUpdate();
    }
    if (guard.doomed())
        return;
    endLayout(context);
    getSize(&contentSize, true);
    layoutDirty = 0;
}

// The lock goes down the whole subtree and is counted, so two calls need two endUpdate calls
// before a layout runs.
void ContainerWidget::beginUpdate()
{
    ++updateLock;
    for (Widget* child : children)
        child->beginUpdate();
}

// Children are released first, so their pending layouts run and their sizes are settled before
// this container measures them.
void ContainerWidget::endUpdate()
{
    WidgetGuard guard(this);
    for (size_t i = 0; i < children.size() && !guard.doomed(); ++i)
        children[i]->endUpdate();
    --updateLock;
    if (updateLock == 0 && layoutDirty && !guard.doomed())
        requestLayout();
}

void ContainerWidget::clearLocator()
{
    for (Widget* child : children)
        child->clearLocator();
    Widget::clearLocator();
}

bool ContainerWidget::includesChild(Widget*, int)
{
    return true;
}

int ContainerWidget::indexOfChild(const Widget* child) const
{
    const auto found = std::find(children.begin(), children.end(), child);
    return int(found - children.begin());
}

// Takes the child out without destroying it; the caller holds it from here on. A parent link that
// already points elsewhere is kept.
void ContainerWidget::detachChild(Widget* child)
{
    const auto found = std::find(children.begin(), children.end(), child);
    if (found != children.end())
        children.erase(found);
    if (child->parent == this)
        child->parent = nullptr;
}

void ContainerWidget::layoutChild(Widget* child, int, int)
{
    child->requestLayout();
}

// The children are moved to a local list first, so code run by their destruction sees an empty
// container.
void ContainerWidget::clearChildren()
{
    std::vector<Widget*> owned;
    owned.swap(children);
    for (Widget* child : owned) {
        child->parent = nullptr;
        destroyWidget(child);
    }
    requestLayout();
}

void ContainerWidget::addChild(Widget* child)
{
    if (!child)
        return;
    children.push_back(child);
    child->attach(this);
    // endUpdate releases the new child along with the others, so under a lock the child has to
    // take one as well; otherwise its count would drop below zero.
    if (updateLock > 0)
        child->beginUpdate();
    else
        requestLayout();
}

Widget* ContainerWidget::createChild(const char* typeName)
{
    if (WidgetCreator creator = findWidgetType(WIDGET_REGISTRY_CHILD, typeName))
        return creator(owner);
    return owner ? owner->createContainerWidget(typeName) : nullptr;
}

// With destroy false the child is left without a parent and belongs to the caller. A widget that
// is not in the list is ignored, so it is not destroyed either.
void ContainerWidget::removeChild(Widget* child, bool destroy)
{
    const auto found = std::find(children.begin(), children.end(), child);
    if (found == children.end())
        return;
    children.erase(found);
    child->parent = nullptr;
    if (destroy)
        destroyWidget(child);
}

void ContainerWidget::removeChildAt(int index, bool destroy)
{
    if (children.empty() || index >= int(children.size()))
        return;
    // Goes through the virtual removeChild, so a subclass can adjust its state first.
    removeChild(children[std::max(index, 0)], destroy);
}

// --- CompositeWidget -----------------------------------------------------------------------------

CompositeWidget::CompositeWidget(UIManager* owner) : ContainerWidget(owner) {}

CompositeWidget::~CompositeWidget() = default;

// Both components must be set: a fixed size of 200 by -1 falls back to the children on both axes.
Vec2* CompositeWidget::getSize(Vec2* out, bool recompute)
{
    if (fixedSize.x != -1.0f && fixedSize.y != -1.0f) {
        *out = fixedSize;
        return out;
    }
    return ContainerWidget::getSize(out, recompute);
}

bool CompositeWidget::handleButton(int player, int button)
{
    Widget* child = getSelectedWidget();
    if (!child)
        return false;
    WidgetGuard guard(this);
    return child->handleButton(player, button);
}

// The index is not checked here; callers must pass one inside the list.
bool CompositeWidget::selectable(int index) const
{
    const Widget* child = children[index];
    return child->enabled && (!child->parent || child->parent->isEnabledInTree());
}

// Left and up step back, right and down step forward; y grows upwards. The tests run in order, so
// a diagonal of right and up, (1, 1), meets the y test first and gives -1.
int CompositeWidget::directionToStep(const Vec2* d)
{
    if (d->x < 0.0f)
        return -1;
    if (d->y > 0.0f)
        return -1;
    if (d->x > 0.0f)
        return 1;
    if (d->y < 0.0f)
        return 1;
    return 0;
}

int CompositeWidget::wrapIndex(int step, int index, const Vec2*)
{
    const unsigned count = unsigned(children.size());
    if (count == 0)
        return index;
    // Adding count first keeps the sum from going below zero: with 5 children, step -1 from index
    // 0 gives (5 - 1 + 0) % 5 = 4.
    return int((count + unsigned(step) + unsigned(index)) % count);
}

// Walks from the selection in strides of step, passing over children that cannot be selected, and
// goes round at most once. With 4 children, wrap on and index 3 selected, step 1 leaves the range,
// wraps to 0 and continues from there; if 0, 1 and 2 are all disabled it comes back to 3 and
// returns it. With no selection the walk starts from -1, so step 1 tries child 0 first. It changes
// nothing itself.
int CompositeWidget::findNextSelectable(int step, const Vec2* from)
{
    const int count = int(children.size());
    int i = selectedIndex;
    bool wrapped = false;
    for (;;) {
        int n = i + step;
        if (!(step != 0 && n >= 0 && n < count)) {
            if (!wrap || wrapped)
                return -1;
            wrapped = true;
            n = wrapIndex(step, i, from);
            // wrapIndex returns the index unchanged for an empty list, which would otherwise
            // repeat without progress.
            if (n == i)
                return -1;
        }
        if (n == selectedIndex)
            return n;
        if (n < 0 || n >= count)
            return -1;
        if (!selectable(n)) {
            i = n;
            continue;
        }
        return n;
    }
}

// Repeats the range and selectable tests because findNextSelectable is virtual and may return the
// current index untested. False means the selection was left as it was.
bool CompositeWidget::moveSelection(int step, const Vec2* from)
{
    const int n = findNextSelectable(step, from);
    if (n < 0 || n >= int(children.size()) || !selectable(n) || !includesChild(children[n], n))
        return false;
    setSelectedIndex(n, from);
    return true;
}

void CompositeWidget::playMovementSound()
{
    playInterfaceSound(movementSound.c_str());
}

// The selected child is asked first, so the innermost container that can move takes the input, and
// an outer one moves when the inner one declines. A container that selects all its children
// together has no single selection to move and declines at once.
bool CompositeWidget::navigate(int player, int flags, const Vec2* direction)
{
    if (selectChildrenWhenSelected)
        return false;
    WidgetGuard guard(this);
    if (Widget* child = getSelectedWidget()) {
        if (child->navigate(player, flags, direction))
            return true;
        if (guard.doomed())
            return false;
    }
    if (!navigateEnabled || children.empty())
        return false;
    const int step = directionToStep(direction);
    if (step == 0)
        return false;
    // Looks up the target before moving so that a hidden child refuses the move; moveSelection
    // then repeats the same search.
    const int n = findNextSelectable(step, direction);
    if (n < 0 || n >= int(children.size()) || !children[n]->isVisibleInTree())
        return false;
    if (!moveSelection(step, direction))
        return false;
    // The change may have run a script that destroyed this container, so movementSound is read
    // just while it still exists.
    if (!guard.doomed())
        playMovementSound();
    return true;
}

void CompositeWidget::setProperty(const char* name, lua_State* L)
{
    if (std::strcmp(name, "selectedIndexChanged") == 0) {
        selectedIndexChanged = callbackTop(L, this, name);
    } else if (std::strcmp(name, "callbackParams") == 0) {
        callbackParams = referenceTop(L);
    } else if (std::strcmp(name, "firstValidIndex") == 0) {
        WidgetGuard guard(this);
        for (int i = 0; i < int(children.size()) && !guard.doomed(); ++i) {
            if (selectable(i))
                setSelectedIndex(i, &kNoDirection);
        }
    } else if (std::strcmp(name, "selectedIndex") == 0) {
        setSelectedIndex(toWidgetInt(L, -1), &kNoDirection);
    } else if (std::strcmp(name, "movementSound") == 0) {
        movementSound = toWidgetString(L, -1);
    } else if (std::strcmp(name, "size") == 0) {
        const Vec2 v = toWidgetVec2(L, -1);
        setSize(&v);
    } else if (std::strcmp(name, "wrap") == 0) {
        wrap = lua_toboolean(L, -1) != 0;
    } else if (std::strcmp(name, "navigate") == 0) {
        navigateEnabled = lua_toboolean(L, -1) != 0;
    } else {
        ContainerWidget::setProperty(name, L);
    }
}

void CompositeWidget::getProperty(const char* name, lua_State* L)
{
    if (std::strcmp(name, "selectedIndex") == 0) {
        lua_pushnumber(L, selectedIndex);
    } else if (std::strcmp(name, "childCount") == 0) {
        lua_pushnumber(L, double(children.size()));
    } else if (std::strcmp(name, "selectedWidget") == 0) {
        pushWidget(L, getSelectedWidget());
    } else if (std::strcmp(name, "navigate") == 0) {
        lua_pushboolean(L, navigateEnabled);
    } else {
        Widget::getProperty(name, L);
    }
}

void CompositeWidget::setVisible(bool value)
{
    if (u8(value) == visible)
        return;
    visible = value;
    requestLayout();
}

void CompositeWidget::setSelected(bool value, const Vec2* from)
{
    WidgetGuard guard(this);
    ContainerWidget::setSelected(value, from);
    if (guard.doomed())
        return;
    if (value) {
        // Setting the same index again hands the new selected flag to the current child, and also
        // runs the change callback. Deselecting keeps the index, so the same child is chosen when
        // the container is selected again.
        setSelectedIndex(selectedIndex, from);
    } else if (Widget* child = getSelectedWidget()) {
        child->setSelected(false, from);
    }
}

void CompositeWidget::clearChildren()
{
    WidgetGuard guard(this);
    // Drops the selection while the children still exist, so the old one is told it is deselected
    // and no index refers to a destroyed widget.
    setSelectedIndex(-1, &kNoDirection);
    if (guard.doomed())
        return;
    ContainerWidget::clearChildren();
    if (!guard.doomed())
        setSelectedIndex(-1, &kNoDirection);
}

void CompositeWidget::addChild(Widget* child)
{
    if (!child)
        return;
    WidgetGuard guard(this);
    ContainerWidget::addChild(child);
    if (guard.doomed() || selectedIndex != -1)
        return;
    const int index = int(children.size()) - 1;
    // Attaching or laying out the child may have changed the list, so it must still be the last
    // entry before it becomes the first selection.
    if (index >= 0 && children[index] == child && selectable(index))
        setSelectedIndex(index, &kNoDirection);
}

// With nothing selected, a newly enabled child starts a search from the front, so an earlier
// selectable child wins over it. Disabling the selected child clears the selection instead of
// moving it to a neighbour.
void CompositeWidget::onChildEnabledChanged(Widget* child)
{
    const int index = indexOfChild(child);
    if (index >= int(children.size()))
        return;
    const bool nowSelectable = selectable(index);
    if (selectedIndex == -1 && nowSelectable)
        moveSelection(1, &kNoDirection);
    else if (index == selectedIndex && !nowSelectable)
        setSelectedIndex(-1, &kNoDirection);
}

void CompositeWidget::removeChild(Widget* child, bool destroy)
{
    const int index = indexOfChild(child);
    if (index >= int(children.size()))
        return;
    WidgetGuard guard(this);
    // Removing a selected last child would leave the index past the end, so the selection steps
    // back first: 2 becomes 1 in a list of three, and 0 becomes -1 for a lone child.
    if (index == selectedIndex && index == int(children.size()) - 1)
        setSelectedIndex(index - 1, &kNoDirection);
    if (!guard.doomed())
        ContainerWidget::removeChild(child, destroy);
}

void CompositeWidget::removeChildAt(int index, bool destroy)
{
    if (children.empty() || index >= int(children.size()))
        return;
    removeChild(children[std::max(index, 0)], destroy);
}

Widget* CompositeWidget::peekSelectedWidget()
{
    return selectedIndex >= 0 && selectedIndex < int(children.size()) ? children[selectedIndex] : nullptr;
}

Widget* CompositeWidget::getSelectedWidget()
{
    return selectedIndex >= 0 && selectedIndex < int(children.size()) ? children[selectedIndex] : nullptr;
}

// The order matters: the old child is deselected while the index still finds it, then the index
// changes, the new child takes the container's own selected flag, the callback runs, and layout
// comes last.
void CompositeWidget::setSelectedIndex(int index, const Vec2* from)
{
    WidgetGuard guard(this);
    if (Widget* previous = getSelectedWidget())
        previous->setSelected(false, from);
    if (guard.doomed())
        return;
    // Negative values are kept and mean no selection; larger ones are clamped, so 9 becomes 3 with
    // four children and -1 with none.
    selectedIndex = index < 0 ? index : std::min(index, int(children.size()) - 1);
    if (Widget* now = getSelectedWidget())
        now->setSelected(selected, from);
    if (guard.doomed())
        return;
    // Runs on every call that gets this far, even when the index did not change.
    if (!selectedIndexChanged.empty())
        fireCallback(selectedIndexChanged, callbackParams, LuaRef::readingStack());
    if (!guard.doomed())
        requestLayout();
}
