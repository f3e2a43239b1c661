/*
 * Runs the menus on screen: a modal stack, one modeless widget beside it and at most one root that
 * is sliding out. Handlers and callbacks may close or open menus, so the longer operations hold a
 * WidgetGuard on the widget they work with and ask for the top again afterwards. A closed modal
 * root goes from the stack to the delete queue, which the next handleInput or closeAll empties. A
 * widget being deleted calls forget, which is why pointers are taken out of their holder before
 * the delete.
 */
#include "ui/widgets/UIManager.h"

#include "script/ScriptState.h"
#include "ui/widgets/Widget.h"
#include "ui/widgets/WidgetFactory.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

u8 menuControllerEnabled[kPlayerSlots] = {1, 0, 0, 0, 0};
u8 dialogEntering = 0;

namespace {

constexpr Vec2 kNoDirection = {0.0f, 0.0f};
constexpr f32 kRepeatStep = 0.1f;    // seconds between repeats
constexpr f32 kRepeatDelay = -0.4f;  // a new direction's timer: the first repeat 0.5 s later
constexpr f32 kFirstMoveGap = 0.15f; // since the previous navigation, for a new direction

struct ButtonIdEntry {
    const char* name;
    s8 fallback;
};

// In the order they are refreshed, with their values before the first refresh.
constexpr ButtonIdEntry kButtonIds[UIB_COUNT] = {
    {"Square", 0}, {"Triangle", 1},  {"Cancel", 1},    {"Cross", 3},  {"Accept", 3},
    {"Circle", 4}, {"LShoulder", 6}, {"RShoulder", 7}, {"Start", 10}, {"Select", 11},
    {"DUp", 12},   {"DDown", 13},    {"DRight", 14},   {"DLeft", 15},
};

s8 g_buttonIds[UIB_COUNT] = {0, 1, 1, 3, 3, 4, 6, 7, 10, 11, 12, 13, 14, 15};

} // namespace

s8 uiButtonId(UIButtonName name)
{
    return name >= 0 && name < UIB_COUNT ? g_buttonIds[name] : -1;
}

void resetUIButtonIds()
{
    for (int i = 0; i < UIB_COUNT; ++i)
        g_buttonIds[i] = kButtonIds[i].fallback;
}

UIMouseHooks& uiMouseHooks()
{
    static UIMouseHooks hooks;
    return hooks;
}

UIManager::UIManager() = default;

UIManager::~UIManager()
{
    // Each delete makes the widget forget itself here, so the lists are emptied front to back.
    while (!controllers.empty()) {
        Widget* w = controllers.back();
        controllers.pop_back();
        destroyWidget(w);
    }
    if (Widget* w = modeless) {
        modeless = nullptr;
        destroyWidget(w);
    }
    if (Widget* w = closingDialog) {
        closingDialog = nullptr;
        destroyWidget(w);
    }
    flushDeleteQueue();
    // Widgets still waiting for their guards must not call back into a manager that is gone.
}

// Leaves the ids alone without a script state or when the script does not define getUIButtonID;
// base restores the Lua stack after each call.
void UIManager::refreshButtonIds()
{
    lua_State* L = g_luaState;
    if (!L)
        return;
    const int base = lua_gettop(L);
    scriptGetGlobal(L, "getUIButtonID");
    const bool defined = lua_isfunction(L, -1);
    lua_settop(L, base);
    if (!defined)
        return;
    for (int i = 0; i < UIB_COUNT; ++i) {
        scriptGetGlobal(L, "getUIButtonID");
        lua_pushstring(L, kButtonIds[i].name);
        if (scriptPCall(L, 1, 1) != 0)
            scriptFatalError(L, nullptr);
        // Button numbers index the pad's 17 slots: an answer outside them keeps the old id.
        if (lua_isnumber(L, -1)) {
            const f32 value = f32(lua_tonumber(L, -1));
            // The range is tested before the cast: 16.5 becomes 16, while 17, -0.5 and NaN keep
            // the old id.
            if (value >= 0.0f && value < f32(kPadSlots))
                g_buttonIds[i] = s8(value);
        }
        lua_settop(L, base);
    }
}

void UIManager::pushController(Widget* w, bool modal)
{
    if (disabled || !w)
        return;
    refreshButtonIds();
    // Selecting, attaching and showing may run code that destroys w; the guard puts off its delete
    // so that doomed can still be asked.
    WidgetGuard guard(w);
    if (modal) {
        if (!controllers.empty())
            w->setSelected(false, &kNoDirection);
        if (guard.doomed())
            return;
        controllers.push_back(w);
        w->attach(nullptr);
        if (guard.doomed())
            return;
        w->setVisible(true);
        w->setSelected(true, &kNoDirection);
        return;
    }
    if (Widget* previous = modeless) {
        modeless = nullptr;
        previous->setVisible(false);
        destroyWidget(previous);
    }
    modeless = w;
    w->setVisible(true);
    w->attach(nullptr);
}

// A modeless widget is destroyed at once; a modal root is told of its dismissal, taken off the
// stack, hidden and queued, and the menu below is shown again.
void UIManager::popController(bool modal)
{
    if (!modal) {
        if (Widget* w = modeless) {
            modeless = nullptr;
            w->setVisible(false);
            destroyWidget(w);
        }
        return;
    }
    if (controllers.empty())
        return;
    Widget* top = controllers.back();
    {
        // The block ends the guard before the next menu is shown: a root destroyed by its own
        // callback is deleted there.
        WidgetGuard guard(top);
        if (Widget* root = top->asRootWidget())
            root->fireDismissOnce();
        // The dismiss callback may have changed the stack; the root it fired for is the one that
        // leaves, wherever it is now.
        if (!guard.doomed()) {
            removeController(top);
            top->setVisible(false);
            queueDelete(top);
        }
    }
    if (Widget* now = topController())
        now->setVisible(true);
}

void UIManager::closeAll()
{
    // Runs until the stack is empty, so a menu opened by a dismiss callback is closed as well.
    while (!controllers.empty() && controllers.back())
        popController(true);
    if (Widget* closing = closingDialog) {
        WidgetGuard guard(closing);
        if (Widget* root = closing->asRootWidget())
            root->fireDismissOnce();
        // The callback may have destroyed the dialog or put another in its place, which must not
        // be hidden or queued here.
        if (!guard.doomed() && closingDialog == closing) {
            closingDialog = nullptr;
            closing->setVisible(false);
            queueDelete(closing);
        }
    }
    flushDeleteQueue();
    if (collectGarbageOnClose)
        collectScriptGarbage();
}

void UIManager::draw()
{
    if (disabled)
        return;
    if (Widget* top = topController()) {
        WidgetGuard guard(top);
        Widget* root = top->asRootWidget();
        // Texts read drawOffset when they set their projection, so it has to be in place before
        // the root draws.
        drawOffset = root ? root->transitionOffset() : kNoDirection;
        top->draw();
        if (uiMouseHooks().update)
            uiMouseHooks().update();
    }
    if (Widget* closing = closingDialog) {
        WidgetGuard guard(closing);
        Widget* root = closing->asRootWidget();
        drawOffset = root ? root->transitionOffset() : kNoDirection;
        closing->draw();
    }
    if (Widget* w = modeless) {
        WidgetGuard guard(w);
        w->draw();
    }
}

void UIManager::handleInput(MenuInput& menu, f32 dt, int player)
{
    sinceNavigation += dt;
    // Deletes the menus closed since the last call before a handler can run; this happens even
    // while input is ignored.
    flushDeleteQueue();
    if (disabled || inputSuspended || controllers.empty() || closingDialog || dialogEntering)
        return;
    for (int b = 0; b < kPadSlots; ++b) {
        // The top is asked again for every button: a handler may have closed or opened a menu.
        Widget* top = topController();
        if (!top || closingDialog || dialogEntering)
            return;
        // A direction is navigation below, not a button; the pad's own direction buttons still are.
        int action = menuActionOfPadSlot(b);
        if (action == MENU_UP || action == MENU_DOWN || action == MENU_LEFT || action == MENU_RIGHT)
            action = -1;
        if (!menuButtonPressed(menu, b) && !menuPressed(menu, action))
            continue;
        WidgetGuard guard(top);
        // An unhandled press stays in the reading. A handled one is taken both as button and as
        // action, since either alone passes the test above.
        if (top->handleButton(player, b)) {
            takeMenuButton(menu, b);
            takeMenuPress(menu, action);
        }
    }
    UIMouseHooks& mouse = uiMouseHooks();
    if (mouse.active && mouse.active()) {
        if (mouse.clickWidgetRegions)
            mouse.clickWidgetRegions();
        if (mouse.clickScriptRegions)
            mouse.clickScriptRegions();
    }
    const Vec2 d = menuDirection(menu);
    // Player 0 has slot 0; players 1 to 4 share slot 1.
    const int slot = std::min(player, 1);
    bool repeat = false;
    if (d.x == lastDirection[slot].x && d.y == lastDirection[slot].y) {
        repeatTimer[slot] += dt;
        if (repeatTimer[slot] < kRepeatStep)
            return;
        repeatTimer[slot] = 0.0f;
        repeat = true;
    } else {
        lastDirection[slot] = d;
        repeatTimer[slot] = kRepeatDelay;
    }
    // Tested after the timer, so letting go is remembered and the next push counts as a new
    // direction.
    if (d.x == 0.0f && d.y == 0.0f)
        return;
    // A new direction 0.1 s after the last move is dropped here; it is already stored in
    // lastDirection, so holding it moves only once its repeat is due.
    if (sinceNavigation < (repeat ? kRepeatStep : kFirstMoveGap))
        return;
    Widget* top = topController();
    if (!top || closingDialog || dialogEntering)
        return;
    sinceNavigation = 0.0f;
    WidgetGuard guard(top);
    top->navigate(player, 0, &d);
}

// The new widget belongs to the caller until pushController takes it.
Widget* UIManager::createContainerWidget(const char* typeName)
{
    if (disabled)
        return nullptr;
    if (WidgetCreator creator = findWidgetType(WIDGET_REGISTRY_CONTAINER, typeName))
        return creator(this);
    char message[128];
    std::snprintf(message, sizeof message, "UIControl Container Widget factory for %s was not found",
                  typeName ? typeName : "");
    return nullptr;
}

// A widget already queued is not added again, so it is destroyed once.
void UIManager::queueDelete(Widget* w)
{
    if (w && std::find(deleteQueue.begin(), deleteQueue.end(), w) == deleteQueue.end())
        deleteQueue.push_back(w);
}

void UIManager::removeController(Widget* w)
{
    const auto found = std::find(controllers.begin(), controllers.end(), w);
    if (found != controllers.end())
        controllers.erase(found);
}

// Only compares and drops pointers without touching w itself, because Widget's destructor calls
// this while w is going away.
void UIManager::forget(Widget* w)
{
    removeController(w);
    const auto queued = std::find(deleteQueue.begin(), deleteQueue.end(), w);
    if (queued != deleteQueue.end())
        deleteQueue.erase(queued);
    if (modeless == w)
        modeless = nullptr;
    if (closingDialog == w)
        closingDialog = nullptr;
}

void UIManager::flushDeleteQueue()
{
    // Newest first; each delete makes the widget forget itself here.
    while (!deleteQueue.empty()) {
        Widget* w = deleteQueue.back();
        // Taken off before the delete, which can queue or forget further widgets; a widget under a
        // guard is only marked and goes when the guard ends.
        deleteQueue.pop_back();
        destroyWidget(w);
    }
}
