// The UI manager: the menus on screen. Scripts push menu roots on a modal stack ("createWidget",
// only the top is shown and gets input) or set the one modeless widget beside it
// ("createWidgetModeless"), and close them with "pop_menu". Each frame the application hands it
// the menu readings (input/MenuInput.h) of the players whose menu control is enabled and calls its
// draw. The widgets speak the pad's buttons: a pad's press reaches them as its own button, a key's
// as the pad button of the menu action it stands for (Space as Cross, Escape as Triangle). Closed
// modal roots are deleted one frame later; the end of a level closes every modal root.
#pragma once

#include "core/Types.h"
#include "input/MenuInput.h"
#include "input/PadState.h"

#include <deque>

struct lua_State;
class Widget;

// UI button ids, by name, as the scripts' "getUIButtonID" gives them: indices of the pad's slots.
enum UIButtonName : int {
    UIB_SQUARE,
    UIB_TRIANGLE,
    UIB_CANCEL,
    UIB_CROSS,
    UIB_ACCEPT,
    UIB_CIRCLE,
    UIB_LSHOULDER,
    UIB_RSHOULDER,
    UIB_START,
    UIB_SELECT,
    UIB_DUP,
    UIB_DDOWN,
    UIB_DRIGHT,
    UIB_DLEFT,
    UIB_COUNT
};

// The current id of a name (signed: a script may answer anything in 0..16).
s8 uiButtonId(UIButtonName name);
// The ids back to their values before the first refresh (tests and a new script state).
void resetUIButtonIds();

// One byte per player slot 0..4: the player's pad reaches the menus. Player 0 starts enabled.
extern u8 menuControllerEnabled[kPlayerSlots];
// Set while a root slides in: menu input is ignored meanwhile.
extern u8 dialogEntering;

// What the manager asks of the front-end mouse; each is null until the mouse lands.
struct UIMouseHooks {
    void (*update)() = nullptr; // once per draw, after the top controller
    bool (*active)() = nullptr; // its click passes run in handleInput
    void (*clickWidgetRegions)() = nullptr;
    void (*clickScriptRegions)() = nullptr;
};
UIMouseHooks& uiMouseHooks();

class UIManager {
public:
    UIManager();
    ~UIManager(); // deletes every controller, the modeless widget and the delete queue

    void pushController(Widget* w, bool modal);
    void popController(bool modal);
    void closeAll();
    void draw();
    // Each button pressed this tick, to the top menu until one takes it, then the held direction
    // as navigation (repeated while held); a button a widget takes is taken from the reading.
    void handleInput(MenuInput& menu, f32 dt, int player);
    // A menu is on the stack and takes the pads' input (one sliding out takes none).
    bool takesInput() const { return !disabled && !controllers.empty(); }
    Widget* topController() const { return controllers.empty() ? nullptr : controllers.back(); }
    // Null while disabled or for a name the container registry does not hold.
    Widget* createContainerWidget(const char* typeName);
    void refreshButtonIds();

    // Queues a closed widget for the next handleInput or closeAll (hidden already by the caller).
    void queueDelete(Widget* w);
    // Takes w off the modal stack without the pop handling (a root starting its slide-out).
    void removeController(Widget* w);
    // Every widget the manager holds or waits to delete forgets w (it is being deleted elsewhere).
    void forget(Widget* w);

    void* uiCell = nullptr; // not owned: the 3D menu scene's cell, made and removed by the application
    Vec2 lastDirection[2] = {};
    f32 repeatTimer[2] = {};
    f32 sinceNavigation = 0.0f;
    std::deque<Widget*> controllers; // owned; the back is the top
    std::deque<Widget*> deleteQueue; // owned
    s32 textProjection = 0;          // 0 none, 1 the text projection is set, 2 during the 3D scene pass
    Widget* modeless = nullptr;      // owned
    u8 disabled = 1;
    u8 inputSuspended = 0;
    u8 collectGarbageOnClose = 1;
    Widget* closingDialog = nullptr; // owned: a root sliding out after it left the stack
    Vec2 drawOffset = {0.0f, 0.0f};
    f32 frameTime = 0.0f; // the current frame's time, written by the application before draw

private:
    void flushDeleteQueue();
};

// "createWidget", "createWidgetModeless", "pop_menu", "enableMenuController",
// "enableAllMenuControllers", on the manager the start-up hands over.
void registerUIManagerLua(lua_State* L, UIManager* manager);
// The manager the script globals act on; null: they do nothing (and create nothing).
UIManager* scriptUIManager();
