/*
 * Runs a developer menu made of reference-counted rows in trees, shown through a stack of windows,
 * and the controller that opens it. DebugModeController::update matches button chords while the
 * mode is off; in menu mode it passes frame time and pad to the top window, whose state machine
 * moves the selection or activates rows. Movement, counting and scrolling all treat a tree as rows
 * in depth-first order. Parents, stacks and reveal lists hold references, while handles hold none
 * and become null when their item dies. Drawing settles the scroll position and the page size that
 * later input uses.
 */
#include "core/DebugMenu.h"

#include "core/DebugOption.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>

namespace {

constexpr f32 kMoveThreshold = 0.4f;
// At a deflection of 0.4 this leaves a cone of 22.5 degrees to each side of an axis, so a diagonal
// push starts no step.
constexpr f32 kCrossThreshold = 0.16568543f; // 0.4 tan 22.5 degrees
constexpr f32 kFirstRepeatDelay = -0.28333333f;
constexpr f32 kRepeatPeriod = 0.05f;
constexpr f32 kChordTimeout = 1.0f; // seconds between chords of a sequence
constexpr f32 kChordDeflection = 0.1f;

// Chord bits 20 to 31: an axis and the side it must be deflected to.
struct ChordDirection {
    int axis;
    f32 sign; // -1: at most -0.1; +1: at least 0.1
};
// Entry k belongs to chord bit 20 + k, so the order matters: bit 22 asks for axis 1 on its
// positive side.
constexpr ChordDirection kChordDirections[12] = {
    {0, -1.0f}, {0, 1.0f},  {1, 1.0f},  {1, -1.0f}, {2, -1.0f}, {2, 1.0f},
    {3, 1.0f},  {3, -1.0f}, {4, -1.0f}, {4, 1.0f},  {5, 1.0f},  {5, -1.0f},
};
constexpr int kChordDirectionBit = 20;

constexpr u32 bit(int button)
{
    return 1u << button;
}

// The shoulder buttons (6 and 7, 8 for the second left) and the two face buttons 0 and 4 are the
// keyboard's Q, E (or Tab), left Ctrl, left arrow and right arrow.
constexpr u32 kL1 = bit(6);
constexpr u32 kR1 = bit(7);
constexpr u32 kL2 = bit(8);
constexpr u32 kSquare = bit(0);
constexpr u32 kCircle = bit(4);

} // namespace

// The row number is the action passed to handleAction, and a 0 ends a sequence. The first chords
// all differ, as the recogniser picks the sequence from that chord alone. Neighbouring chords
// differ too, so a pad held still cannot run through a sequence.
const u32 kDebugChords[kDebugChordSequences][kDebugChordsPerSequence] = {
    // 0: the menu.
    {kL1 | kR1, kL1 | kR1 | kSquare, kL1 | kR1, kL1 | kR1 | kSquare, kL1 | kR1, kL1 | kR1 | kCircle, 0},
    // 1: nothing.
    {kL2 | kR1, kL2 | kR1 | kSquare, kL2 | kR1, kL2 | kR1 | kSquare, kL2 | kR1, 0},
    // 2: the free camera.
    {kL1 | kL2, kL1 | kL2 | kSquare, kL1 | kL2, kL1 | kL2 | kCircle, kL1 | kL2, kL1 | kL2 | kSquare,
     kL1 | kL2 | kCircle, 0},
    // 3: nothing.
    {kCircle | kL2, kCircle | kL2 | kL1, kCircle | kL2, kCircle | kL2 | kL1, kCircle | kL2,
     kCircle | kL2 | kSquare, 0},
    // 4: steps "shell/time just flies".
    {kSquare | kCircle, kSquare | kCircle | kL1, kSquare | kCircle, kSquare | kCircle | kL1,
     kSquare | kCircle, kSquare | kCircle | kL1, kSquare | kCircle, 0},
};

u32 debugChordTaps(u32 down)
{
    // The sequences of actions 0 and 2; the others open nothing.
    u32 taps = 0;
    for (int sequence : {0, 2}) {
        // Ends as the buttons common to every chord of the sequence, while all collects every
        // button used. Once the common ones are down, the rest are the taps: holding kL1 and kR1
        // yields kSquare and kCircle.
        u32 held = kChordButtonMask;
        u32 all = 0;
        for (int i = 0; i < kDebugChordsPerSequence && kDebugChords[sequence][i] != 0; ++i) {
            held &= kDebugChords[sequence][i];
            all |= kDebugChords[sequence][i] & kChordButtonMask;
        }
        if ((down & held) == held)
            taps |= all & ~held;
    }
    return taps;
}

bool debugChordHolds(u32 chord, DebugMenuPad& pad)
{
    // Buttons must match exactly, so one extra pressed button fails the chord. Directions are
    // checked only where the chord asks for them. A chord of 0 would hold on a pad with no button
    // pressed, so callers must test for the end of a sequence first.
    for (int button = 0; button < 12; ++button)
        if (((chord & bit(button)) != 0) != (pad.pressure(button) > 0.0f))
            return false;
    for (int k = 0; k < 12; ++k) {
        if ((chord & bit(kChordDirectionBit + k)) == 0)
            continue;
        // The sign folds both sides into one comparison: an axis at -0.3 with sign -1 gives 0.3,
        // which passes.
        const f32 value = pad.axis(kChordDirections[k].axis) * kChordDirections[k].sign;
        if (value < kChordDeflection)
            return false;
    }
    return true;
}

// Handles.

void DebugMenuHandle::set(DebugMenuItem* item)
{
    // Handles to one item form a list threaded through next, with its head in the item. The handle
    // takes no reference, so it does not keep its target alive.
    if (item == target)
        return;
    if (target) {
        // Walks the links rather than the handles, so removing the head needs no special case.
        DebugMenuHandle** link = &target->handles;
        while (*link && *link != this)
            link = &(*link)->next;
        if (*link)
            *link = next;
    }
    next = nullptr;
    target = item;
    if (item) {
        next = item->handles;
        item->handles = this;
    }
}

// Entries.

DebugMenuItem::~DebugMenuItem()
{
    releaseChildren();
    // Clears every handle still pointing here, so a window's selection reads as null instead of
    // dangling.
    while (DebugMenuHandle* handle = handles) {
        handles = handle->next;
        handle->target = nullptr;
        handle->next = nullptr;
    }
}

void DebugMenuItem::releaseChildren()
{
    std::vector<DebugMenuItem*> old;
    // The list is emptied before any child is released, so code run by a child's destruction finds
    // no half-released children here.
    old.swap(children);
    for (DebugMenuItem* child : old) {
        child->parent = nullptr; // a child held elsewhere no longer hangs in this tree
        child->release();
    }
}

void DebugMenuItem::activate()
{
    if (onActivate)
        onActivate(this, activateUser);
}

void DebugMenuItem::activateSecondary()
{
    if (onSecondary)
        onSecondary(this, secondaryUser);
}

void DebugMenuItem::setHighlighted(bool on)
{
    if (on)
        rowState = ROW_HIGHLIGHTED;
    else if (stateOverride != -1)
        rowState = stateOverride;
    else if (!parent)
        rowState = ROW_ROOT;
    else
        rowState = children.empty() ? ROW_PLAIN : ROW_SUBMENU;
}

void DebugMenuItem::refreshTree()
{
    refresh();
    // Indexed, with the size read again each time, because a refresh may change the list and
    // invalidate iterators.
    for (std::size_t i = 0; i < children.size(); ++i)
        children[i]->refreshTree();
}

void DebugMenuItem::toggleExpand(DebugMenuItem* item, u32)
{
    // The window's input holds a reference to the selection while it acts on it.
    item->expanded = item->expand(!item->expanded);
    // Asks the next draw to bring the last row of the opened subtree into view; a row outside any
    // stacked window has nothing to scroll.
    if (DebugMenuWindow* window = item->window())
        window->reveal(item->lastInSubtree());
}

void DebugMenuItem::setLabel(const char* text)
{
    label.assign(text);
}

void DebugMenuItem::setLabelFormat(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    label.formatV(format, args);
    va_end(args);
}

void DebugMenuItem::release()
{
    // A count of 0 or 1 deletes the item, so release also disposes of an item that nobody ever
    // took a reference to.
    if (referenceCount > 1) {
        --referenceCount;
        return;
    }
    delete this;
}

DebugMenuWindow* DebugMenuItem::window()
{
    // Passes over a window that is on no stack and goes on to the ancestors.
    for (DebugMenuItem* item = this; item; item = item->parent)
        if (DebugMenuWindow* found = item->asWindow(); found && found->owner)
            return found;
    return nullptr;
}

DebugMenuItem* DebugMenuItem::nextInTree()
{
    // Depth-first order: the first child, else the next sibling of the nearest ancestor-or-self
    // that has one. If A holds B and D, and B holds C, the order is A, B, C, D.
    if (!children.empty())
        return children.front();
    for (DebugMenuItem* item = this; item->parent; item = item->parent) {
        const auto& siblings = item->parent->children;
        const auto at = std::find(siblings.begin(), siblings.end(), item);
        if (at != siblings.end() && at + 1 != siblings.end())
            return *(at + 1);
    }
    return nullptr;
}

DebugMenuItem* DebugMenuItem::previousInTree()
{
    if (!parent)
        return nullptr;
    const auto& siblings = parent->children;
    const auto at = std::find(siblings.begin(), siblings.end(), this);
    if (at == siblings.begin() || at == siblings.end())
        return parent;
    // The reverse of nextInTree: before D comes not its sibling B but C, the last row under B.
    return (*(at - 1))->lastInSubtree();
}

DebugMenuItem* DebugMenuItem::lastInSubtree()
{
    DebugMenuItem* item = this;
    while (!item->children.empty())
        item = item->children.back();
    return item;
}

// Windows.

DebugMenuWindow::~DebugMenuWindow()
{
    std::vector<DebugMenuItem*> old;
    old.swap(revealList);
    for (DebugMenuItem* item : old)
        item->release();
}

int DebugMenuWindow::rowCount()
{
    int count = 0;
    for (DebugMenuItem* item = this; item; item = item->nextInTree())
        ++count;
    return count;
}

int DebugMenuWindow::rowIndex(DebugMenuItem* item)
{
    int index = 0;
    // Counts steps back to the window, which is row 0. An item that is null or hangs in another
    // tree runs out of predecessors and gives -1.
    for (; item && item != this; item = item->previousInTree())
        ++index;
    return item == this ? index : -1;
}

void DebugMenuWindow::moveSelection(s32 delta)
{
    DebugMenuItem* anchor = selected.get();
    // The selected item may have died or left this tree, in which case the search starts from the
    // window. Callers use a delta of 0 for just this repair after running an action.
    if (rowIndex(anchor) < 0)
        anchor = this;
    while (anchor && !anchor->isSelectable())
        anchor = anchor->previousInTree();
    if (!anchor) {
        // Nothing selectable lies at or above the anchor, so the first selectable row below the
        // window's own is taken.
        anchor = nextInTree();
        while (anchor && !anchor->isSelectable())
            anchor = anchor->nextInTree();
    }
    if (anchor) {
        DebugMenuItem* target = anchor;
        // The target follows the last selectable row reached, so a step past the end stops there,
        // and delta keeps what was left over. Moving 5 with two selectable rows below selects the
        // second and leaves 3.
        for (DebugMenuItem* item = anchor->nextInTree(); item && delta > 0; item = item->nextInTree())
            if (item->isSelectable()) {
                --delta;
                target = item;
            }
        for (DebugMenuItem* item = anchor->previousInTree(); item && delta < 0; item = item->previousInTree())
            if (item->isSelectable()) {
                ++delta;
                target = item;
            }
        if (target != selected.get()) {
            if (DebugMenuItem* old = selected.get())
                old->setHighlighted(false);
            target->setHighlighted(true);
            selected.set(target);
        }
        selectedRow = rowIndex(target);
    }
    // An upward step left over at the topmost selectable row scrolls the view instead, so that
    // plain text above it can be read. With the first visible row at 4 and -2 left, it becomes 2;
    // it stops at 1 because row 0 is always drawn.
    if (delta < 0 && firstVisibleRow > 1)
        firstVisibleRow = std::max(1, firstVisibleRow + delta);
}

void DebugMenuWindow::reveal(DebugMenuItem* item)
{
    // How many rows fit is known only while drawing, so the request waits there; the reference
    // keeps the row alive until then.
    item->addReference();
    revealList.push_back(item);
}

void DebugMenuWindow::activateSelection(bool primary)
{
    DebugMenuItem* item = selected.get();
    if (!item)
        return;
    item->addReference(); // the entry may take itself out of the tree
    if (primary)
        item->activate();
    else
        item->activateSecondary();
    item->release();
}

void DebugMenuWindow::stepIdle(f32 horizontal, f32 vertical, bool accept, bool back, bool close, bool pageUp,
                               bool pageDown)
{
    const f32 h = std::fabs(horizontal);
    const f32 v = std::fabs(vertical);
    // The order of the tests is the priority when several inputs arrive together. Buttons only
    // enter a held state and act after their release, while directions and paging act at once and
    // then repeat.
    if (inputHandler) {
        inputState = MENU_INPUT_HANDLER;
    } else if (accept) {
        inputState = MENU_INPUT_ACCEPT_HELD;
    } else if (back) {
        inputState = MENU_INPUT_BACK_HELD;
    } else if (close) {
        inputState = MENU_INPUT_CLOSE_HELD;
    } else if (v > kMoveThreshold && h < kCrossThreshold) {
        repeatTimer = kFirstRepeatDelay;
        moveSelection(vertical >= 0.0f ? -1 : 1);
        inputState = MENU_INPUT_VERTICAL_REPEAT;
    } else if (h > kMoveThreshold && v < kCrossThreshold) {
        repeatTimer = kFirstRepeatDelay;
        if (selected.get()) {
            // Right runs the primary action, left the secondary one.
            activateSelection(horizontal >= 0.0f);
            moveSelection(0);
        }
        inputState = MENU_INPUT_HORIZONTAL_REPEAT;
    } else if (pageDown) {
        repeatTimer = kFirstRepeatDelay;
        moveSelection(pageSize);
        inputState = MENU_INPUT_PAGE_DOWN_REPEAT;
    } else if (pageUp) {
        repeatTimer = kFirstRepeatDelay;
        moveSelection(-pageSize);
        inputState = MENU_INPUT_PAGE_UP_REPEAT;
    }
}

void DebugMenuWindow::update(f32 frameTime)
{
    if (owner && owner->pad)
        update(frameTime, *owner->pad);
}

void DebugMenuWindow::update(f32 frameTime, DebugMenuPad& pad)
{
    // Without focus nothing advances, so the state and the repeat timer stay as they were.
    if (!pad.hasFocus())
        return;
    auto held = [&pad](int action) { return pad.actionHeld(action) ? 1.0f : 0.0f; };
    // Opposite keys cancel to 0. Keys for both axes give 1 and 1, which fails the cross threshold,
    // so neither axis steps.
    const f32 horizontal = held(DEBUG_MENU_RIGHT) - held(DEBUG_MENU_LEFT);
    const f32 vertical = held(DEBUG_MENU_UP) - held(DEBUG_MENU_DOWN);
    const bool accept = pad.takeAction(DEBUG_MENU_ACCEPT);
    const bool back = false; // no back action: a left step takes a row's second action
    const bool close = pad.takeAction(DEBUG_MENU_CLOSE);
    const bool pageUp = pad.actionHeld(DEBUG_MENU_PAGE_UP);
    const bool pageDown = pad.actionHeld(DEBUG_MENU_PAGE_DOWN);
    const f32 h = std::fabs(horizontal);
    const f32 v = std::fabs(vertical);

    // The repeat states: a step on the first frame time past the period.
    auto repeat = [&](auto step) {
        // The timer restarts at 0 instead of keeping the remainder, so a long frame causes one
        // step, not a burst.
        repeatTimer += frameTime;
        if (repeatTimer >= kRepeatPeriod) {
            step();
            repeatTimer = 0.0f;
        }
    };

    switch (inputState) {
    // The delta of 0 picks the first selection. The wait that follows keeps a button still held
    // from opening the window from acting inside it.
    case MENU_INPUT_START:
        moveSelection(0);
        inputState = MENU_INPUT_WAIT_RELEASE;
        break;
    case MENU_INPUT_WAIT_RELEASE:
        if (!accept && !back && !close && !pageUp && !pageDown && v < kMoveThreshold)
            inputState = MENU_INPUT_IDLE;
        break;
    case MENU_INPUT_IDLE:
        stepIdle(horizontal, vertical, accept, back, close, pageUp, pageDown);
        break;
    case MENU_INPUT_HORIZONTAL_REPEAT:
        // Letting go or drifting to a diagonal ends the repeat; idle then judges the input afresh
        // on the next update.
        if (h <= kMoveThreshold || v > kCrossThreshold)
            inputState = MENU_INPUT_IDLE;
        else
            repeat([&] { activateSelection(horizontal >= 0.0f); });
        break;
    case MENU_INPUT_VERTICAL_REPEAT:
        if (v <= kMoveThreshold || h > kCrossThreshold)
            inputState = MENU_INPUT_IDLE;
        else
            repeat([&] { moveSelection(vertical >= 0.0f ? -1 : 1); });
        break;
    case MENU_INPUT_PAGE_DOWN_REPEAT:
        if (!pageDown)
            inputState = MENU_INPUT_IDLE;
        else
            repeat([&] { moveSelection(pageSize); });
        break;
    case MENU_INPUT_PAGE_UP_REPEAT:
        if (!pageUp)
            inputState = MENU_INPUT_IDLE;
        else
            repeat([&] { moveSelection(-pageSize); });
        break;
    case MENU_INPUT_ACCEPT_HELD:
        // Release only changes the state; the action itself runs on the following update.
        if (!accept)
            inputState = MENU_INPUT_ACCEPT;
        break;
    case MENU_INPUT_BACK_HELD:
        if (!back)
            inputState = MENU_INPUT_BACK;
        break;
    case MENU_INPUT_CLOSE_HELD:
        if (!close)
            inputState = MENU_INPUT_CLOSE;
        break;
    case MENU_INPUT_ACCEPT:
    case MENU_INPUT_BACK:
        // Both states share this step and differ in the action run. The selection is repaired
        // afterwards, since the action may have removed rows.
        if (selected.get()) {
            activateSelection(inputState == MENU_INPUT_ACCEPT);
            moveSelection(0);
        }
        inputState = MENU_INPUT_WAIT_RELEASE;
        break;
    case MENU_INPUT_CLOSE:
        // Set before the callback, so a state that onClose stores in the window is kept.
        inputState = MENU_INPUT_WAIT_RELEASE;
        if (onClose) {
            onClose(this, closeUser);
            moveSelection(0);
        }
        break;
    case MENU_INPUT_HANDLER:
        // While a handler is set it receives the input instead of the menu. Once it is cleared,
        // the menu waits for release, so the handler's last press does not also act here.
        if (inputHandler) {
            const DebugMenuInput input = {frameTime, horizontal, vertical,   u8(accept),
                                          u8(back),  u8(close),  u8(pageUp), u8(pageDown)};
            inputHandler(&input, inputUser);
        } else {
            inputState = MENU_INPUT_WAIT_RELEASE;
        }
        break;
    default:
        inputState = MENU_INPUT_START; // a page stored a state the machine does not know
        break;
    }
}

void DebugMenuWindow::draw()
{
    if (owner && owner->canvas)
        draw(*owner->canvas);
}

void DebugMenuWindow::draw(DebugMenuCanvas& canvas)
{
    if (!canvas.begin())
        return;
    const f32 panelWidth = canvas.screenWidth() * 0.95f;
    const f32 panelHeight = canvas.screenHeight() * 0.5f;
    const f32 lineHeight = canvas.lineHeight() * textScale;
    const int total = rowCount();
    // A line height of 0 would divide by zero, so it falls back to 2 rows: the window's own row
    // and one below it. A panel height of 360 with lines of 20 gives 18 rows, cut to 10 when the
    // tree has only 10.
    int rows = lineHeight > 0.0f ? int(panelHeight / lineHeight) : 2;
    rows = std::max(std::min(rows, total), 2);

    const f32 bodyHeight = f32(rows) * lineHeight;
    const f32 left = std::round(-panelWidth * 0.5f);
    const f32 top = std::round(bodyHeight * 0.5f);
    canvas.drawPanel(left - marginX, top - bodyHeight - marginY, panelWidth + 2.0f * marginX,
                     bodyHeight + 2.0f * marginY, colours[ROW_BACKGROUND], colours[ROW_BORDER]);

    // Row 0 stays fixed on the first line, so rows - 1 lines scroll and the last visible row is
    // firstVisibleRow + rows - 2. With 10 rows from row 1, rows 1 to 9 show; asking for row 12
    // moves the first to 4.
    auto scrollTo = [&](int row) {
        if (row < 0)
            return;
        if (row < firstVisibleRow)
            firstVisibleRow = row;
        else if (row > firstVisibleRow + rows - 2)
            firstVisibleRow = row - rows + 2;
    };
    if (DebugMenuItem* item = selected.get()) {
        selectedRow = rowIndex(item);
        // Follows the selection only when its row changed. Scrolling on every draw could undo the
        // extra upward scroll made by moveSelection.
        if (selectedRow != scrolledRow)
            scrollTo(selectedRow);
        scrolledRow = selectedRow;
    }
    std::vector<DebugMenuItem*> reveals;
    reveals.swap(revealList);
    for (DebugMenuItem* item : reveals) {
        // Reveals come after the selection and so have the last word. A row that has left the tree
        // has index -1 and is ignored, but its reference is still given back.
        scrollTo(rowIndex(item));
        item->release();
    }
    // Rows may have vanished since the last draw, so the scroll is limited to a full last page: 30
    // rows with 10 shown stop at 21, which shows 21 to 29. The outer max wins when everything
    // fits.
    firstVisibleRow = std::max(std::min(firstVisibleRow, total - rows + 1), 1);

    int row = 0;
    drawRows(canvas, this, 0, row, rows, left, top, lineHeight, indent * canvas.spaceAdvance() * textScale);
    // One less than the scrolling lines: with 10 rows drawn, 9 scroll and a page is 8 selectable
    // rows.
    pageSize = rows - 2;
    canvas.end();
}

void DebugMenuWindow::drawRows(DebugMenuCanvas& canvas, DebugMenuItem* item, int depth, int& row, int rows,
                               f32 left, f32 top, f32 lineHeight, f32 indentWidth)
{
    // row is shared by the whole recursion and numbers the rows in the same order as nextInTree.
    // Rows above the view are counted but not drawn, and the walk stops after the last visible
    // one.
    const int last = firstVisibleRow + rows - 2;
    if (row > last)
        return;
    int line = -1;
    if (row == 0)
        line = 0;
    else if (row >= firstVisibleRow)
        line = row - firstVisibleRow + 1;
    if (line >= 0) {
        // The clamp keeps an unexpected rowState from reading outside the colour table.
        const f32* colour = colours[std::clamp(item->rowState, 0, kDebugMenuColours - 1)];
        canvas.drawRow(item->label.c_str(), left + f32(depth) * indentWidth, top - f32(line) * lineHeight,
                       textScale, colour);
    }
    ++row;
    for (std::size_t i = 0; i < item->children.size() && row <= last; ++i)
        drawRows(canvas, item->children[i], depth + 1, row, rows, left, top, lineHeight, indentWidth);
}

// The stack.

DebugMenu::~DebugMenu()
{
    clear();
}

void DebugMenu::addItem(DebugMenuItem* parent, DebugMenuItem* child)
{
    // The parent link is a plain pointer; only the parent's hold on the child is counted, so the
    // two do not keep each other alive.
    child->parent = parent;
    child->addReference();
    parent->children.push_back(child);
}

DebugMenuItem* DebugMenu::addText(DebugMenuItem* parent, const char* format, ...)
{
    auto* item = new DebugMenuItem;
    std::va_list args;
    va_start(args, format);
    item->label.formatV(format, args);
    va_end(args);
    addItem(parent, item);
    return item;
}

void DebugMenu::push(DebugMenuWindow* window)
{
    window->addReference(); // held across the move from another stack
    // Removing releases the old stack's reference, which might be the last one without the
    // reference taken above. Pushing a window already on this stack moves it to the top.
    if (window->owner)
        window->owner->remove(window);
    windows.push_back(window);
    window->owner = this;
}

void DebugMenu::remove(DebugMenuWindow* window)
{
    const auto count = std::count(windows.begin(), windows.end(), window);
    if (count == 0)
        return;
    // The entries and the owner go before the references, as the last release may delete the
    // window.
    windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
    window->owner = nullptr;
    for (auto i = count; i > 0; --i)
        window->release();
}

void DebugMenu::clear()
{
    std::vector<DebugMenuWindow*> held;
    // The stack is already empty while windows are released, so code run by their destruction sees
    // no top window.
    held.swap(windows);
    for (DebugMenuWindow* window : held) {
        window->owner = nullptr;
        window->release();
    }
}

DebugMenuWindow* DebugMenu::top() const
{
    return windows.empty() ? nullptr : windows.back();
}

void DebugMenu::update(f32 frameTime)
{
    DebugMenuWindow* window = top();
    if (!window || !pad)
        return;
    window->addReference(); // a page may close the window while it runs
    window->update(frameTime, *pad);
    window->release();
}

void DebugMenu::draw()
{
    DebugMenuWindow* window = top();
    if (!window || !canvas)
        return;
    window->addReference(); // a page may close the window while it draws
    window->draw(*canvas);
    window->release();
}

// The mode controller.

DebugModeController& DebugModeController::instance()
{
    static DebugModeController controller;
    return controller;
}

void DebugModeController::handleAction(int action)
{
    switch (action) {
    case 0:
        // A window left on the stack is shown again rather than rebuilt. The mode changes even if
        // no window could be made; the next update then finds the stack empty and leaves the menu.
        if (!menu.top() && createRootWindow)
            if (DebugMenuWindow* window = createRootWindow())
                menu.push(window);
        mode = DEBUG_MODE_MENU;
        break;
    case 2:
        if (hooks.startFreeCamera && hooks.startFreeCamera())
            mode = DEBUG_MODE_FREE_CAMERA;
        break;
    case 4:
        if (DebugOption* option = findDebugOption("shell/time just flies"))
            option->increment();
        break;
    default:
        break;
    }
}

void DebugModeController::recogniseChords(f32 frameTime)
{
    if (!menu.pad)
        return;
    chordTimer += frameTime;
    // A sequence not continued within the time limit is forgotten. With nothing matched yet, this
    // just restarts the timer.
    if (chordTimer > kChordTimeout) {
        chordSequence = -1;
        chordsMatched = 0;
        chordTimer = 0.0f;
    }
    if (chordsMatched == 0) {
        for (int sequence = 0; sequence < kDebugChordSequences; ++sequence) {
            if (debugChordHolds(kDebugChords[sequence][0], *menu.pad)) {
                chordSequence = sequence;
                chordsMatched = 1;
                chordTimer = 0.0f; // the whole second for the next chord, whatever the phase
                break;
            }
        }
        return;
    }
    // The bound covers a sequence that fills its whole row without a closing 0. After the sixth
    // chord of sequence 0, entry 6 is 0, so the action runs on the next update.
    const u32 next = chordsMatched < kDebugChordsPerSequence ? kDebugChords[chordSequence][chordsMatched] : 0;
    if (next == 0) {
        // Saved and cleared before the action runs, so matching starts afresh when the mode is off
        // again.
        const int action = chordSequence;
        chordSequence = -1;
        chordsMatched = 0;
        chordTimer = 0.0f;
        handleAction(action);
    } else if (debugChordHolds(next, *menu.pad)) {
        // A pad that does not match the next chord changes nothing, so fingers may pass through
        // other states between chords; only the timeout drops the sequence.
        ++chordsMatched;
        chordTimer = 0.0f;
    }
}

void DebugModeController::leaveMenu()
{
    // The windows stay on the stack, so opening the menu again returns to the same page and
    // selection.
    mode = freeCameraExists() ? DEBUG_MODE_FREE_CAMERA : DEBUG_MODE_OFF;
    if (freeCameraExists() && hooks.leaveFreeCameraMenu)
        hooks.leaveFreeCameraMenu();
}

void DebugModeController::closeAll()
{
    menu.clear();
    if (freeCameraExists() && hooks.stopFreeCamera)
        hooks.stopFreeCamera();
    mode = DEBUG_MODE_OFF;
}

void DebugModeController::update(f32 frameTime)
{
    switch (mode) {
    case DEBUG_MODE_OFF:
        recogniseChords(frameTime);
        break;
    case DEBUG_MODE_MENU:
        if (DebugMenuWindow* window = menu.top()) {
            menu.update(frameTime);
            // Read again, as the update may have closed or replaced the window.
            window = menu.top();
            if (window && window->closeRequest) {
                // Cleared on use, or the kept window would close again as soon as the menu
                // reopened.
                window->closeRequest = false;
                leaveMenu();
            }
        }
        if (mode == DEBUG_MODE_MENU && !menu.top())
            leaveMenu();
        break;
    case DEBUG_MODE_CLOSING:
        closeAll();
        break;
    case DEBUG_MODE_FREE_CAMERA:
        break;
    }

    // The game stays frozen while the menu or the free camera is up. The controller holds at most
    // one freeze and gives it back whatever the option says by then, so the count stays balanced.
    const bool shown = mode == DEBUG_MODE_MENU || mode == DEBUG_MODE_FREE_CAMERA;
    // Acts only on the change from hidden to shown; going from the menu to the free camera counts
    // as still shown and freezes nothing twice.
    if (shown && !shownBefore) {
        const DebugOption* pause = findDebugOption("shell/cheat/pause on freecam");
        if (pause && pause->value != 0 && !frozen && hooks.freeze) {
            hooks.freeze();
            frozen = true;
        }
        if (freeCameraExists() && hooks.resumeFreeCameraGroup)
            hooks.resumeFreeCameraGroup();
    } else if (!shown && frozen) {
        if (hooks.unfreeze)
            hooks.unfreeze();
        frozen = false;
    }
    shownBefore = shown;
}

void DebugModeController::reset()
{
    menu.clear();
    if (freeCameraExists() && hooks.stopFreeCamera)
        hooks.stopFreeCamera();
    mode = DEBUG_MODE_OFF;
    chordSequence = -1;
    chordsMatched = 0;
    chordTimer = 0.0f;
    // The freeze is given back here because clearing the flags below would make a later update
    // forget it. With shownBefore false, the next opening counts as a new one.
    if (frozen && hooks.unfreeze)
        hooks.unfreeze();
    frozen = false;
    shownBefore = false;
}
