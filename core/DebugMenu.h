// The developer menu's skeleton: a tree of labelled entries, windows that are the roots of their
// trees (titled by their label), the stack of windows of which only the top one is shown, and the
// mode that says whether the menu is open. The pad-driven navigation and the row drawing build on
// the 2D text, which has not landed: a window draws nothing yet, as the menu does without a font.
#pragma once

#include "core/String.h"
#include "core/Types.h"

#include <vector>

class DebugMenuWindow;

constexpr int kDebugMenuLabelCapacity = 100; // 99 characters and the terminator

// Row states: the colour index a row is drawn in.
enum DebugMenuRowState : s32 {
    ROW_ROOT = 0,
    ROW_SUBMENU = 1,
    ROW_PLAIN = 2,
    ROW_HIGHLIGHTED = 3,
};

// Reference counted: each owner (a parent's child list, the window stack, a local holder) holds one
// reference, and the last release deletes the entry. A new entry has none.
class DebugMenuItem {
public:
    using Callback = void (*)(DebugMenuItem* item, u32 user);

    DebugMenuItem() = default;
    explicit DebugMenuItem(const char* text) { setLabel(text); }
    virtual ~DebugMenuItem(); // releases every child
    DebugMenuItem(const DebugMenuItem&) = delete;
    DebugMenuItem& operator=(const DebugMenuItem&) = delete;

    virtual DebugMenuWindow* asWindow() { return nullptr; }
    virtual bool isSelectable() { return true; } // a window's title row never is
    virtual void activate();
    virtual void activateSecondary();
    // On: highlighted. Off: the state override, else root without parent, sub-menu with
    // children, plain otherwise.
    virtual void setHighlighted(bool on);
    virtual void refresh() {} // recomputes the entry's own label
    virtual void refreshTree();
    virtual bool expand(bool) { return false; } // the new expanded state

    void setLabel(const char* text); // cut to 99 characters
    void setLabelFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void addReference() { ++referenceCount; }
    void release(); // deletes the entry when the last reference goes

    u32 referenceCount = 0;
    DebugMenuItem* parent = nullptr;      // not owned; null for a window
    std::vector<DebugMenuItem*> children; // one reference each, in display order
    FixedString<kDebugMenuLabelCapacity> label;
    s32 rowState = ROW_PLAIN;
    s32 stateOverride = -1; // -1: none
    Callback onActivate = nullptr;
    u32 activateUser = 0;
    Callback onSecondary = nullptr;
    u32 secondaryUser = 0;
    bool expanded = false;
};

class DebugMenu;

class DebugMenuWindow : public DebugMenuItem {
public:
    using CloseCallback = void (*)(DebugMenuWindow* window, u32 user);

    DebugMenuWindow() : DebugMenuItem("No title") {}

    DebugMenuWindow* asWindow() override { return this; }
    bool isSelectable() override { return false; }
    // Appends the window's pages as children; the base window has none.
    virtual void populate() {}
    // Draws nothing until the 2D text exists (the menu's rule without a default font).
    virtual void draw() {}

    CloseCallback onClose = nullptr;
    u32 closeUser = 0;
    DebugMenu* owner = nullptr; // the stack the window is on; not owned
    bool closeRequest = false;  // set by pages that want the menu to close
};

// The window stack; the last window is the top, the only one drawn.
class DebugMenu {
public:
    DebugMenu() = default;
    ~DebugMenu(); // releases every window
    DebugMenu(const DebugMenu&) = delete;
    DebugMenu& operator=(const DebugMenu&) = delete;

    // Sets the child's parent and appends a reference to it to the parent's children.
    static void addItem(DebugMenuItem* parent, DebugMenuItem* child);
    // A plain entry with the formatted label (cut to 99 characters), appended; returns it.
    static DebugMenuItem* addText(DebugMenuItem* parent, const char* format, ...)
        __attribute__((format(printf, 2, 3)));

    // Takes the window off the stack that owns it, if any, and puts it on top of this one.
    void push(DebugMenuWindow* window);
    void remove(DebugMenuWindow* window); // every occurrence; its owner is cleared
    void clear();                         // releases every window
    DebugMenuWindow* top() const;         // null when empty
    void draw();                          // the top window; nothing when empty

    std::vector<DebugMenuWindow*> windows; // one reference each
};

enum DebugMode : s32 {
    DEBUG_MODE_OFF = 0,
    DEBUG_MODE_FREE_CAMERA = 1,
    DEBUG_MODE_MENU = 2,
    DEBUG_MODE_CLOSING = 3,
};

// Whether the menu is open, and the game's one window stack. The application supplies the root
// window and closes the menu when a level loads or restarts.
class DebugModeController {
public:
    using WindowFactory = DebugMenuWindow* (*)();

    static DebugModeController& instance();

    // 0: shows the menu, making a root window only when the stack is empty. Other actions (the
    // free camera and the time option) need the game objects and do nothing yet.
    void handleAction(int action);
    // Menu: a top window's close request, or an empty stack, turns the menu off (the request is
    // cleared). Closing: every window is released and the mode becomes Off.
    void update(f32 frameTime);
    bool isMenuOpen() const { return mode == DEBUG_MODE_MENU; }
    void requestClose() { mode = DEBUG_MODE_CLOSING; }

    DebugMenu menu;
    DebugMode mode = DEBUG_MODE_OFF;
    WindowFactory createRootWindow = nullptr; // null: action 0 pushes nothing
};
