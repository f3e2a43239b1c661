// The scroll window of a scrollable container (the stacking lists and the grid): which rows of
// children are laid out and drawn, the two arrows that show more rows above or below, the room
// kept for them in the container's size, and a script callback when the window moves. Child i
// lies in row i / columns.
#pragma once

#include "core/Types.h"
#include "input/PadState.h"
#include "script/LuaRef.h"

struct lua_State;
class CompositeWidget;
class SelectableImage;

class ScrollList {
public:
    explicit ScrollList(CompositeWidget* container); // creates both arrows
    virtual ~ScrollList();                           // deletes both arrows
    ScrollList(const ScrollList&) = delete;
    ScrollList& operator=(const ScrollList&) = delete;

    // Once the container has its parent: arrow textures and alignments, parented to the container.
    void initArrows();
    // Shows each arrow exactly when rows lie on its side of the window (with showArrows set).
    void updateArrows();
    // Whether child i takes part in the layout; indices past the children always do.
    bool includesIndex(int i) const;
    // No bounds check; fires "scrolled", then lays the container out.
    void setScrollPosition(int p);
    void resetScroll() { setScrollPosition(0); }
    // Moves the window by delta children; false (nothing moves) when the list does not scroll or
    // the starting row lies outside.
    bool scrollBy(int delta, bool fromSelection);
    // The room of one arrow: padding plus the arrow's height while scrolling, else 0.
    f32 arrowSlot(f32 padding);
    // The end of a list's or grid's move to target, step children on: a target outside the
    // window first scrolls it by scrollDelta; then the target is selected when it is inside. The
    // movement sound follows a move that needed no scroll, and one that did when
    // soundAfterScroll is set. True when the selection moved.
    bool selectThroughWindow(int target, int step, const Vec2* direction, int scrollDelta,
                             bool soundAfterScroll);
    void reserveArrowSpace(Vec2& size, f32 padding);
    int rowCount() const;
    void setColumns(int value) { columns = value < 1 ? 1 : value; }

    // The containers ask these before their base class; true when the name was handled.
    bool setProperty(const char* name, lua_State* L);
    bool getProperty(const char* name, lua_State* L); // pushes one value when handled

    CompositeWidget* container;             // not owned: the container served
    s32 scrollPosition = 0;                 // first visible row
    s32 visibleWidgets = -1;                // visible rows; -1: no scrolling, every child shows
    s32 columns = 1;                        // children per row, at least 1
    SelectableImage* upArrow;               // owned; parented to the container, not among its children
    SelectableImage* downArrow;             // owned
    Vec2 leftTopPadding = {0.0f, 0.0f};     // in arrow slots
    Vec2 rightBottomPadding = {1.0f, 0.0f}; // in arrow slots
    u8 showArrows = 0;
    u8 centerArrows = 0;
    LuaRef scrolled;
    LuaRef scrolledParams;

private:
    bool wraps() const;
    int childCount() const;
    // A row outside 0..count - 1 of a wrapping list comes round (the list's own wrap rule).
    int wrapRow(int row) const;
};
