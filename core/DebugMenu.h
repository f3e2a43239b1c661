// The developer menu: a tree of labelled entries, windows that are the roots of their trees (titled
// by their label), the stack of windows of which only the top one is drawn and driven by the first
// player's menu actions, and the mode controller that opens the menu on a pad chord. Core draws and
// reads the input only through the two faces below, which the game library fills, so nothing here
// includes render or input code.
#pragma once

#include "core/String.h"
#include "core/Types.h"

#include <vector>

class DebugMenu;
class DebugMenuItem;
class DebugMenuWindow;

constexpr int kDebugMenuLabelCapacity = 100; // 99 characters and the terminator
constexpr int kDebugMenuColours = 8;
constexpr int kDebugPadAxes = 6;     // left stick x, y, right stick x, y, direction pad x, y
constexpr int kDebugPadButtons = 17; // the pad's digital slots

// Row states: the colour index a row is drawn in.
enum DebugMenuRowState : s32 {
    ROW_ROOT = 0,
    ROW_SUBMENU = 1,
    ROW_PLAIN = 2,
    ROW_HIGHLIGHTED = 3,
    ROW_BACKGROUND = 4, // the panel's fill
    ROW_BORDER = 5,     // the panel's edges
    ROW_ALERT = 6,
    ROW_NAME = 7, // pages give resource names and headings this colour through the override
};

// The drawing face. Positions are screen pixels from the screen centre, x right, y up.
class DebugMenuCanvas {
public:
    virtual ~DebugMenuCanvas() = default;
    // Prepares 2-D text drawing at scale 1; false without a default font (then nothing is drawn).
    virtual bool begin() = 0;
    virtual void end() = 0; // flushes what was drawn
    virtual f32 screenWidth() = 0;
    virtual f32 screenHeight() = 0;
    virtual f32 lineHeight() = 0;   // the default font's line height in pixels at scale 1
    virtual f32 spaceAdvance() = 0; // the default font's space glyph advance at scale 1
    // The panel: a quad in fill with its four edges in border; (x, y) is the lower-left corner.
    virtual void drawPanel(f32 x, f32 y, f32 width, f32 height, const f32 fill[4], const f32 border[4]) = 0;
    // One line of text whose top-left is (x, y).
    virtual void drawRow(const char* text, f32 x, f32 y, f32 scale, const f32 colour[4]) = 0;
};

// What the windows read: the first player's menu actions (the game's one menu mapping).
enum DebugMenuAction : int {
    DEBUG_MENU_UP = 0,
    DEBUG_MENU_DOWN = 1,
    DEBUG_MENU_LEFT = 2,  // the selected row's second action
    DEBUG_MENU_RIGHT = 3, // the selected row's action, as accept
    DEBUG_MENU_ACCEPT = 4,
    DEBUG_MENU_CLOSE = 5,
    DEBUG_MENU_PAGE_UP = 6,
    DEBUG_MENU_PAGE_DOWN = 7,
};
constexpr int kDebugMenuActions = 8;

// The first pad with the game window's focus: its sticks and buttons as the chords read them, and
// its menu actions as the windows read them.
class DebugMenuPad {
public:
    virtual ~DebugMenuPad() = default;
    // The game's window is the desktop's foreground window (or the focus test is switched off).
    virtual bool hasFocus() = 0;
    virtual f32 axis(int index) = 0;         // 0 .. kDebugPadAxes - 1; up and right positive
    virtual f32 pressure(int button) = 0;    // 0 .. kDebugPadButtons - 1; above 0 is pressed
    virtual bool actionHeld(int action) = 0; // a DebugMenuAction
    // Pressed this frame and not taken by another menu yet; takes it.
    virtual bool takeAction(int action) = 0;
};

// A weak reference to an entry, linked into the entry's handle list: the entry's destruction
// empties it. Unlinks itself when destroyed or pointed elsewhere.
class DebugMenuHandle {
public:
    DebugMenuHandle() = default;
    ~DebugMenuHandle() { reset(); }
    DebugMenuHandle(const DebugMenuHandle&) = delete;
    DebugMenuHandle& operator=(const DebugMenuHandle&) = delete;

    void set(DebugMenuItem* item); // null empties it
    void reset() { set(nullptr); }
    DebugMenuItem* get() const { return target; }

    DebugMenuItem* target = nullptr; // not owned
    DebugMenuHandle* next = nullptr; // in target's handle list
};

// Reference counted: each owner (a parent's child list, the window stack, a local holder) holds one
// reference, and the last release deletes the entry. A new entry has none.
class DebugMenuItem {
public:
    using Callback = void (*)(DebugMenuItem* item, u32 user);

    DebugMenuItem() = default;
    explicit DebugMenuItem(const char* text) { setLabel(text); }
    virtual ~DebugMenuItem(); // releases every child and empties every handle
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

    // The activate callback of every sub-menu: expand with the opposite of expanded, then the
    // entry's window reveals the last row of the entry's subtree.
    static void toggleExpand(DebugMenuItem* item, u32 user);

    void setLabel(const char* text); // cut to 99 characters
    void setLabelFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void addReference() { ++referenceCount; }
    void release();         // deletes the entry when the last reference goes
    void releaseChildren(); // each child's parent is cleared before its reference goes

    // The nearest window on a stack among the entry and its ancestors; null when none.
    DebugMenuWindow* window();
    // Pre-order walking of the tree; null past either end (or above the root).
    DebugMenuItem* nextInTree();
    DebugMenuItem* previousInTree();
    DebugMenuItem* lastInSubtree(); // repeatedly the last child; the entry itself without children

    u32 referenceCount = 0;
    DebugMenuHandle* handles = nullptr;   // the weak handles pointing here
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

// The record a window's input handler receives each frame.
struct DebugMenuInput {
    f32 frameTime; // seconds
    f32 horizontal;
    f32 vertical; // up positive
    u8 accept;
    u8 back;
    u8 close;
    u8 pageUp;
    u8 pageDown;
};

// The input state machine's states.
enum DebugMenuInputState : s32 {
    MENU_INPUT_IDLE = 0,
    MENU_INPUT_WAIT_RELEASE = 1,
    MENU_INPUT_HORIZONTAL_REPEAT = 2,
    MENU_INPUT_VERTICAL_REPEAT = 3,
    MENU_INPUT_PAGE_DOWN_REPEAT = 4,
    MENU_INPUT_PAGE_UP_REPEAT = 5,
    MENU_INPUT_ACCEPT_HELD = 6,
    MENU_INPUT_BACK_HELD = 7,
    MENU_INPUT_CLOSE_HELD = 8,
    MENU_INPUT_ACCEPT = 9,
    MENU_INPUT_BACK = 10,
    MENU_INPUT_CLOSE = 11,
    MENU_INPUT_HANDLER = 12,
    MENU_INPUT_START = 13,
};

class DebugMenuWindow : public DebugMenuItem {
public:
    using CloseCallback = void (*)(DebugMenuWindow* window, u32 user);
    using InputHandler = void (*)(const DebugMenuInput* input, u32 user);

    // The title row is drawn in the root colour.
    DebugMenuWindow() : DebugMenuItem("No title") { rowState = ROW_ROOT; }
    ~DebugMenuWindow() override; // releases the reveal list

    DebugMenuWindow* asWindow() override { return this; }
    bool isSelectable() override { return false; }
    // Appends the window's pages as children; the base window has none.
    virtual void populate() {}

    // Moves the selection by delta selectable entries (0 re-anchors it); see the header's users.
    void moveSelection(s32 delta);
    void reveal(DebugMenuItem* item); // the next draw scrolls the entry into view
    // One frame of pad input; nothing without focus. The second form reads the owner's pad.
    void update(f32 frameTime, DebugMenuPad& pad);
    void update(f32 frameTime);
    // The panel and its visible rows; nothing without a default font (the scroll state is kept).
    void draw(DebugMenuCanvas& canvas);
    void draw();

    DebugMenuItem* selection() const { return selected.get(); }
    int rowCount();
    int rowIndex(DebugMenuItem* item); // -1 when the entry is not in this window's tree

    // Style.
    f32 colours[kDebugMenuColours][4] = {
        {0.27f, 0.30f, 0.94f, 1.0f}, {0.13f, 0.85f, 0.33f, 1.0f}, {0.84f, 0.46f, 0.15f, 1.0f},
        {0.84f, 0.84f, 0.16f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.75f},   {1.0f, 0.0f, 0.0f, 1.0f},
        {1.0f, 0.3f, 0.3f, 1.0f},    {0.63f, 0.47f, 0.92f, 1.0f},
    };
    f32 marginX = 5.0f;
    f32 marginY = 5.0f;
    f32 textScale = 1.0f;
    f32 indent = 3.0f; // space glyph widths per tree depth
    f32 spare = 0.0f;

    s32 inputState = MENU_INPUT_START;
    f32 repeatTimer = 0.0f; // seconds
    DebugMenuHandle selected;
    s32 selectedRow = 0;
    s32 firstVisibleRow = 1; // at least 1
    // The selected row the view last scrolled to: the view follows the selection only when it
    // moves, so a reveal (an opened page's last row) stays in view until the next move.
    s32 scrolledRow = -1;
    std::vector<DebugMenuItem*> revealList; // one reference each; emptied by draw
    s32 pageSize = 0;                       // rows that page up and down move; set by draw
    CloseCallback onClose = nullptr;
    u32 closeUser = 0;
    InputHandler inputHandler = nullptr; // when set, receives all input
    u32 inputUser = 0;
    DebugMenu* owner = nullptr; // the stack the window is on; not owned
    bool closeRequest = false;  // set by pages that want the menu to close

private:
    void stepIdle(f32 horizontal, f32 vertical, bool accept, bool back, bool close, bool pageUp,
                  bool pageDown);
    void activateSelection(bool primary);
    void drawRows(DebugMenuCanvas& canvas, DebugMenuItem* item, int depth, int& row, int rows, f32 left,
                  f32 top, f32 lineHeight, f32 indentWidth);
};

// The window stack; the last window is the top, the only one drawn and updated.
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
    void update(f32 frameTime);           // the top window; nothing when empty
    void draw();                          // the top window; nothing when empty

    std::vector<DebugMenuWindow*> windows; // one reference each
    DebugMenuPad* pad = nullptr;           // not owned; null: the windows read no input
    DebugMenuCanvas* canvas = nullptr;     // not owned; null: the windows draw nothing
};

enum DebugMode : s32 {
    DEBUG_MODE_OFF = 0,
    DEBUG_MODE_FREE_CAMERA = 1,
    DEBUG_MODE_MENU = 2,
    DEBUG_MODE_CLOSING = 3,
};

// Chord sequences: each a list of pad masks ended by a zero mask. Bits 0 to 11 are pad buttons 0 to
// 11, all of which must match exactly; bits 20 to 31 each demand a stick direction as well.
constexpr int kDebugChordSequences = 5;
constexpr int kDebugChordsPerSequence = 10;
constexpr u32 kChordButtonMask = 0xFFFu;
// Their lengths are 6, 5, 7, 6 and 7 chords; the index is the action handleAction receives.
extern const u32 kDebugChords[kDebugChordSequences][kDebugChordsPerSequence];
// Exactly the chord's buttons among 0 to 11 are pressed, and each stick direction it demands holds.
bool debugChordHolds(u32 chord, DebugMenuPad& pad);
// The buttons (bit n: button n) that the menu's and the free camera's chords tap while all the
// buttons those chords hold throughout are among down: the game must not take them as its own.
u32 debugChordTaps(u32 down);

// What the game supplies to the mode controller. Every hook may be null: it then does nothing
// (the free camera is then never made, and free camera queries answer false).
struct DebugModeHooks {
    void (*freeze)() = nullptr;          // raises the application's freeze count
    void (*unfreeze)() = nullptr;        // lowers it
    bool (*startFreeCamera)() = nullptr; // action 2: true when a free camera now exists
    bool (*freeCameraExists)() = nullptr;
    void (*leaveFreeCameraMenu)() = nullptr;   // clears the free camera's menu flag
    void (*stopFreeCamera)() = nullptr;        // stopped, unlinked and deleted
    void (*resumeFreeCameraGroup)() = nullptr; // resumes the objects of the free camera's group
    void (*stepTimeOption)() = nullptr;        // action 4
};

// Whether the menu is open, and the game's one window stack. The application runs update once a
// frame while cheats are enabled, and closes the menu when a level loads or restarts.
class DebugModeController {
public:
    using WindowFactory = DebugMenuWindow* (*)();

    static DebugModeController& instance();

    // 0: shows the menu, making a root window only when the stack is empty. 2: starts the free
    // camera. 4: steps the time option. 1 and 3: nothing.
    void handleAction(int action);
    // Off: chord recognition. Menu: the top window's update; its close request, or an empty
    // stack, leaves the menu. Closing: every window is released and the mode becomes Off.
    // Entering or leaving the menu or the free camera freezes or unfreezes the game when
    // "shell/cheat/pause on freecam" is on.
    void update(f32 frameTime);
    bool isMenuOpen() const { return mode == DEBUG_MODE_MENU; }
    void requestClose() { mode = DEBUG_MODE_CLOSING; }
    // Back to Off at once: every window released, the free camera stopped, the chord progress
    // cleared, the freeze given back.
    void reset();

    DebugMenu menu;
    DebugMode mode = DEBUG_MODE_OFF;
    WindowFactory createRootWindow = nullptr; // null: action 0 pushes nothing
    DebugModeHooks hooks;
    bool frozen = false;      // this controller holds one freeze of the application
    bool shownBefore = false; // the menu or the free camera was up after the last update
    // Chord recognition.
    s32 chordSequence = -1; // under way; -1 none
    s32 chordsMatched = 0;
    f32 chordTimer = 0.0f;

private:
    void recogniseChords(f32 frameTime);
    void leaveMenu();
    void closeAll();
    bool freeCameraExists() const { return hooks.freeCameraExists && hooks.freeCameraExists(); }
};
