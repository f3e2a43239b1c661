// The front-end mouse: one process-wide record that lets the menus be driven with the mouse. Menu
// scripts name the menu on screen ("mainMouseEventContainer" and its siblings) and register
// clickable regions bound to widgets of the menu's tree; the mouse works out each region's screen
// rectangle from its widget, draws its own pointer, turns hovering into widget selection or script
// calls, a left click into the Accept button of player 0 and a right click into the menu's "back"
// function. The pause menu, drawn by the program, uses plain rectangles with ids instead.
//
// Coordinates are pixels of the window's client area, origin at its centre, x right, y up.
//
// Regions hold weak references: a widget deleted after it was registered is skipped, never used.
// The UI manager runs the click steps from its input step (through uiMouseHooks) and the update
// from its draw step; the pause menu runs the update and the rectangle regions itself.
#pragma once

#include "core/Types.h"

#include <string>
#include <vector>

struct lua_State;
class Widget;
namespace gfx {
struct TextureRecord;
}

// A rectangle in centred pixels; a point lies in it when left <= x <= right and bottom <= y <= top.
struct ScreenRect {
    f32 left = -1.0f;
    f32 top = -1.0f;
    f32 right = -1.0f;
    f32 bottom = -1.0f;

    bool contains(f32 x, f32 y) const { return left <= x && x <= right && bottom <= y && y <= top; }
};

// A widget pointer that answers null once the widget is deleted (or waits for its delete), even
// when a new widget later takes the same address.
class WeakWidget {
public:
    WeakWidget() = default;
    explicit WeakWidget(Widget* w);
    Widget* get() const;

private:
    Widget* widget = nullptr; // not owned
    u64 serial = 0;
};

// What the mouse asks of the window, the system cursor and the mouse buttons. The default answers
// from the input manager, the main window and the display; tests install their own.
class MouseDevice {
public:
    virtual ~MouseDevice() = default;
    // The system cursor in screen pixels, as the input state last read it. Where the window shows
    // its picture scaled, the offset from the window's corner counts the picture's pixels.
    virtual void cursorScreen(s32* x, s32* y) = 0;
    // Window rectangle (screen pixels) and client size (the picture's); false without a window.
    virtual bool windowRect(s32* left, s32* top) = 0;
    virtual bool clientSize(s32* width, s32* height) = 0;
    virtual s32 menuBarHeight() = 0;
    virtual bool cursorOverFrame() = 0; // the pointer is over the window frame, not the client area
    virtual void showSystemCursor(bool shown) = 0; // the input state calls the system on a change only
    virtual void refreshCursor() = 0;              // reads the system cursor position again
    // Buttons 0 left, 1 right: down now, and down in the previous frame.
    virtual bool buttonDown(int button) = 0;
    virtual bool buttonWasDown(int button) = 0;
    // The screen in pixels (what widget rectangles and pause-menu rectangles scale by).
    virtual void screenSize(s32* width, s32* height) = 0;
    virtual bool applicationPaused() = 0;
};

// The menu kinds a container global selects; at most one is set.
enum MouseMenu : int {
    MOUSE_MENU_MAIN,
    MOUSE_MENU_SCENES,
    MOUSE_MENU_GIFT_SHOP,
    MOUSE_MENU_OPTIONS,
    MOUSE_MENU_KEY_MAP,
    MOUSE_MENU_END_OF_LEVEL,
    MOUSE_MENU_RECT_MODE,
    MOUSE_MENU_MULTIPLAYER,
    MOUSE_MENU_COUNT
};

constexpr f32 kMouseInvalid = -5000.0f;     // both coordinates of a pointer outside the client area
constexpr f32 kMouseUnusableRect = -500.0f; // all sides of a zero-sized widget's rectangle

class Mouse {
public:
    struct WidgetRegion {
        WeakWidget widget;
        ScreenRect rect;
        s32 id = 0;
        s32 column = -1; // -1: none
        bool hovered = false;
        bool pressed = false;
    };
    struct ScriptRegion {
        WeakWidget widget;
        ScreenRect rect;
        bool hovered = false;
        bool pressed = false;
        std::string function; // name of a global script function
    };
    struct RectRegion {
        ScreenRect rect;
        s32 id = 0;
        bool hovered = false;
    };

    Mouse();
    // The process-wide record, made on first use; it lives for the whole run.
    static Mouse& instance();

    // Every field to its start: no regions, no menu, empty back function, allowed, not active.
    // The device stays.
    void resetState();
    // Null restores the default device. Not owned.
    void setDevice(MouseDevice* device);
    MouseDevice& device();

    // Looks the cursor textures up once (later calls do nothing) and reads the menu-bar height.
    void loadCursor();
    // Once per menu frame after the top menu is drawn (and from the pause menu's draw): draws the
    // pointer and runs the hover passes. Over a paused game it runs only while the pause menu is
    // open.
    void update();
    // From the UI manager's input step while active, in this order.
    void clickWidgetRegions();
    void clickScriptRegions();

    // Starts a new menu: sets its kind, takes the back function ("" for none), drops every region.
    void selectContainer(MouseMenu menu, const char* backFunction);
    // Null (or a deleted widget) adds nothing and answers false.
    bool registerWidgetRegion(Widget* w, const s32* id, bool hovered, s32 column);
    bool registerScriptRegion(Widget* w, const char* function);

    // The pause menu's rectangles: a centre as screen fractions from the top-left corner and a full
    // width and height in pixels.
    void beginRectRegions();
    void addRectRegion(f32 cx, f32 cy, f32 width, f32 height, s32 id);
    s32 getHoveredId() const; // -1 when none
    bool leftPressed();       // down now and up in the previous frame

    // "hideMousePointerForGameEnd": inactive for good.
    void hideForGameEnd();
    // Sets active when allowed; clears it always when false.
    void setActive(bool on);
    bool isActive() const { return active; }
    bool isAllowed() const { return allowed; }
    bool menuIs(MouseMenu menu) const { return menuFlags[menu]; }

    // The centred pointer position, or (kMouseInvalid, kMouseInvalid); sets useSystemCursor.
    void getCursorCentered(f32* x, f32* y);
    // A widget's rectangle in centred pixels; all sides kMouseUnusableRect at zero size.
    ScreenRect computeWidgetRect(Widget* w);
    void updateWidgetRegionRect(int i);
    void updateScriptRegionRect(int i);
    void hoverWidgetRegions(f32 x, f32 y);
    void hoverScriptRegions(f32 x, f32 y);
    void hoverRectRegions(f32 x, f32 y);

    // A global script function by name, called with no arguments; a name that is no function is
    // ignored, a failing call ends the program. (MouseScript.cpp: the script side.)
    void callScriptFunction(const char* name);

    // --- data ----------------------------------------------------------------------------------
    gfx::TextureRecord* cursorTexture = nullptr;      // not owned: "interface/mouse_icon.tif"
    gfx::TextureRecord* drawnCursorTexture = nullptr; // not owned: the same, looked up again; drawn
    std::vector<WidgetRegion> widgetRegions;
    std::vector<ScriptRegion> scriptRegions;
    std::vector<RectRegion> rectRegions;
    std::string backFunction; // "" for none
    bool loaded = false;
    bool useSystemCursor = false;
    bool cursorPrimed = false;
    bool menuFlags[MOUSE_MENU_COUNT] = {};
    s32 menuBarHeight = 0;
    s32 clientWidth = 0;
    s32 clientHeight = 0;
    bool active = false;
    bool allowed = true;
    // The widget-region hover pass: whether the last pass, and the one before, hovered nothing.
    bool nothingHovered = true;
    bool nothingHoveredBefore = true;
    // Set once the back function ran for the right button's current press.
    bool backCalledForPress = false;
    // Counts region-list restarts: a pass that called a script stops when it changed.
    u32 regionGeneration = 0;

private:
    bool leftWentDown();
    bool leftWentUp();
    void hoverNewWidgetRegion(const WidgetRegion& region);
    void drawPointer(f32 x, f32 y);

    MouseDevice* customDevice = nullptr; // not owned
};

// Script functions the hover pass calls when they are functions (lua side in MouseScript.cpp).
void mouseCallMultiplayerSelect(s32 id);
void mouseCallKeyMapSetColumn(Widget* target, s32 id);

// The mouse's script globals: the seven container globals, "registerMouseEvents",
// "registerLuaFunctionMouseEvents" and "hideMousePointerForGameEnd". Also fills the UI manager's
// mouse hooks.
void registerMouseLua(lua_State* L);
// The UI manager's mouse hooks, answered by Mouse::instance(); registerMouseLua calls it.
void installMouseHooks();
