/*
 * Turns the cursor position and the mouse-button edges into widget selection, Accept presses and
 * script calls. Once a frame, update reads the cursor in centred pixels, draws the pointer and
 * runs the hover passes, which leave their result in the regions' hovered flags. The click steps
 * and getHoveredId do no hit test of their own; they read those flags, so they act on what the
 * last update found. Selection calls and scripts can delete widgets or start another menu in the
 * middle of a pass, so the passes use weak widget references, guards and regionGeneration before
 * touching a list or widget again.
 */
#include "ui/mouse/Mouse.h"

#include "core/ResourceManager.h"
#include "core/ResourceType.h"
#include "input/InputManager.h"
#include "render/Device.h"
#include "render/DisplayHost.h"
#include "render/Draw2D.h"
#include "render/Frame.h"
#include "render/text/UIUnits.h"
#include "ui/hud/PauseMenu.h"
#include "ui/widgets/ContainerWidget.h"
#include "ui/widgets/UIManager.h"
#include "ui/widgets/Widget.h"

#include <algorithm>

namespace {

constexpr const char* kCursorTextureName = "interface/mouse_icon.tif";
constexpr f32 kPointerHalfSize[2] = {0.05625f, 0.075f};
constexpr Vec2 kNoDirection = {0.0f, 0.0f};
constexpr int kLeft = 0;
constexpr int kRight = 1;

// The game's own answers: the input manager's cursor and buttons, the main window, the display.
// The client area is the window's picture: its size is the picture's, and the cursor is placed
// from the window's corner in the picture's pixels, through the scale and bars of the present.
class SystemMouseDevice : public MouseDevice {
public:
    void cursorScreen(s32* x, s32* y) override
    {
        const ScreenPoint p = InputManager::instance()->cursorPosition();
        win::Point point = {p.x, p.y};
        win::Rect r{};
        // The converted point counts from the window's corner, so that corner is added back here
        // because getCursorCentered subtracts it again. With the window at left 100, a picture x
        // of 40 leaves as 140 and ends as 40.
        if (gfx::g_windowHandle && win::getWindowRect(gfx::g_windowHandle, &r) &&
            win::screenToPicture(gfx::g_windowHandle, &point)) {
            point.x += r.left;
            point.y += r.top;
        }
        *x = point.x;
        *y = point.y;
    }
    bool windowRect(s32* left, s32* top) override
    {
        win::Rect r{};
        if (!gfx::g_windowHandle || !win::getWindowRect(gfx::g_windowHandle, &r))
            return false;
        *left = r.left;
        *top = r.top;
        return true;
    }
    bool clientSize(s32* width, s32* height) override
    {
        // Without a window handle the outputs are not written, so the caller keeps the size it
        // had.
        return gfx::g_windowHandle && win::getPictureSize(gfx::g_windowHandle, width, height);
    }
    // The window has no menu bar, and its rectangle is the client area's.
    s32 menuBarHeight() override { return 0; }
    bool cursorOverFrame() override { return gfx::g_windowDevice && gfx::g_windowDevice->cursorOverFrame; }
    void showSystemCursor(bool shown) override { InputManager::instance()->setCursorVisible(shown); }
    void refreshCursor() override { InputManager::instance()->refreshCursor(); }
    bool buttonDown(int button) override { return InputManager::instance()->mouseButtonDown(button); }
    bool buttonWasDown(int button) override
    {
        // The range test comes first because button indexes the array directly; an unknown button
        // answers as not down.
        return button >= 0 && button < 3 && InputManager::instance()->prevMouseButton[button] != 0;
    }
    void screenSize(s32* width, s32* height) override
    {
        const f32* size = gfx::getScreenSize();
        *width = s32(size[0]);
        *height = s32(size[1]);
    }
    // With no display host yet, the application counts as running.
    bool applicationPaused() override { return gfx::displayHost() && gfx::displayHost()->isPaused(); }
};

SystemMouseDevice& systemDevice()
{
    static SystemMouseDevice device;
    return device;
}

// The target of a selection: a live composite container; null for anything else.
CompositeWidget* asComposite(Widget* w)
{
    // The liveness test must stay ahead of asContainer, which already calls through the pointer.
    return w && isLiveWidget(w) && w->asContainer() ? dynamic_cast<CompositeWidget*>(w) : nullptr;
}

void deselectWithFirstChild(Widget* w)
{
    // Changing the selection may delete the widget, so the guard is asked before it is touched
    // again. Only the first child is deselected, which mirrors what hoverScriptRegions selects.
    WidgetGuard guard(w);
    w->setSelected(false, &kNoDirection);
    if (guard.doomed() || !w->asContainer())
        return;
    if (Widget* first = w->getChild(0))
        first->setSelected(false, &kNoDirection);
}

} // namespace

// --- WeakWidget ------------------------------------------------------------------------------------

WeakWidget::WeakWidget(Widget* w) : widget(isLiveWidget(w) ? w : nullptr), serial(widget ? w->serial : 0) {}

Widget* WeakWidget::get() const
{
    // Liveness is tested by address before serial is read, so a deleted widget is never
    // dereferenced. If serial 7 was stored and a widget with serial 9 now sits at that address,
    // the answer is null.
    return isLiveWidget(widget) && widget->serial == serial ? widget : nullptr;
}

// --- Mouse -----------------------------------------------------------------------------------------

Mouse::Mouse()
{
    resetState();
}

Mouse& Mouse::instance()
{
    static Mouse mouse;
    return mouse;
}

void Mouse::resetState()
{
    cursorTexture = nullptr;
    drawnCursorTexture = nullptr;
    widgetRegions.clear();
    scriptRegions.clear();
    rectRegions.clear();
    backFunction.clear();
    loaded = false;
    useSystemCursor = false;
    cursorPrimed = false;
    std::fill(std::begin(menuFlags), std::end(menuFlags), false);
    menuBarHeight = 0;
    clientWidth = 0;
    clientHeight = 0;
    active = false;
    // Lifts the block that hideForGameEnd sets.
    allowed = true;
    nothingHovered = true;
    nothingHoveredBefore = true;
    backCalledForPress = false;
    // Counted up rather than zeroed, so that a pass still running further up the call chain sees a
    // changed value and stops using the emptied lists.
    ++regionGeneration;
}

void Mouse::setDevice(MouseDevice* device)
{
    customDevice = device;
}

MouseDevice& Mouse::device()
{
    return customDevice ? *customDevice : systemDevice();
}

void Mouse::loadCursor()
{
    if (loaded)
        return;
    const ResourceTag surf = makeResourceTag("surf");
    cursorTexture = static_cast<gfx::TextureRecord*>(ResourceManager::find(kCursorTextureName, surf));
    drawnCursorTexture = static_cast<gfx::TextureRecord*>(ResourceManager::find(kCursorTextureName, surf));
    menuBarHeight = device().menuBarHeight();
    // Set whatever the lookups answered, so they are not repeated until resetState. The update
    // does nothing before this is true.
    loaded = true;
}

void Mouse::setActive(bool on)
{
    // After hideForGameEnd a request to activate still ends as inactive.
    active = on && allowed;
}

void Mouse::hideForGameEnd()
{
    active = false;
    allowed = false;
}

// --- menus and regions -----------------------------------------------------------------------------

void Mouse::selectContainer(MouseMenu menu, const char* back)
{
    std::fill(std::begin(menuFlags), std::end(menuFlags), false);
    // A kind out of range leaves every flag clear, which gives a menu with no special handling.
    if (menu >= 0 && menu < MOUSE_MENU_COUNT)
        menuFlags[menu] = true;
    backFunction = back ? back : "";
    // Tells a hover or click pass that called the script behind this menu change that its indices
    // no longer fit the lists.
    ++regionGeneration;
    widgetRegions.clear();
    scriptRegions.clear();
    rectRegions.clear();
}

bool Mouse::registerWidgetRegion(Widget* w, const s32* id, bool hovered, s32 column)
{
    if (!isLiveWidget(w))
        return false;
    WidgetRegion region;
    region.widget = WeakWidget(w);
    // Without an id the region takes its own position in the list: the third one registered gets
    // 2. The hover pass uses the id as the child index to select, so registration order then has
    // to match the order of the list's children.
    region.id = id ? *id : s32(widgetRegions.size());
    // A region registered as already hovered causes no selection call or sound when the pointer is
    // found resting on it.
    region.hovered = hovered;
    region.column = column;
    widgetRegions.push_back(region);
    return true;
}

bool Mouse::registerScriptRegion(Widget* w, const char* function)
{
    if (!isLiveWidget(w))
        return false;
    ScriptRegion region;
    region.widget = WeakWidget(w);
    region.function = function ? function : "";
    scriptRegions.push_back(std::move(region));
    return true;
}

// --- the pointer -----------------------------------------------------------------------------------

void Mouse::getCursorCentered(f32* outX, f32* outY)
{
    MouseDevice& dev = device();
    s32 cursorX = 0, cursorY = 0, windowLeft = 0, windowTop = 0;
    dev.cursorScreen(&cursorX, &cursorY);
    // The client size is stored in the record, because drawPointer needs it later in the same
    // update.
    const bool haveWindow =
        dev.windowRect(&windowLeft, &windowTop) && dev.clientSize(&clientWidth, &clientHeight);
    s32 x = cursorX - windowLeft;
    s32 y = cursorY - windowTop;
    // Out-of-range values become -1 and are caught by the test for zero or less below, which also
    // rejects pixel 0. The upper limit for y includes the menu bar; once the bar is subtracted, a
    // point on the bar is zero or negative and so is rejected too.
    if (x < 0 || x > clientWidth)
        x = -1;
    if (y < 0 || y > clientHeight + menuBarHeight)
        y = -1;
    // Set before the early return, so update gets a fresh answer for an invalid position as well.
    useSystemCursor = dev.cursorOverFrame();
    y -= menuBarHeight;
    if (!haveWindow || x <= 0 || y <= 0) {
        *outX = kMouseInvalid;
        *outY = kMouseInvalid;
        return;
    }
    *outX = f32(x - clientWidth / 2);
    *outY = f32(-(y - clientHeight / 2));
}

void Mouse::drawPointer(f32 x, f32 y)
{
    // Prevents a division by zero when no client size has been read.
    if (clientWidth <= 0 || clientHeight <= 0)
        return;
    const f32 w = f32(clientWidth);
    const f32 h = f32(clientHeight);
    const f32 white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const u32 flags = 0;
    // Undoes the centring and gives fractions from the top-left corner: in an 800 by 600 area,
    // (200, 150) becomes (0.75, 0.25).
    drawSprite2D(flags, kPointerHalfSize, drawnCursorTexture, (w / 2.0f + x) / w, (h / 2.0f - y) / h, white);
}

void Mouse::update()
{
    MouseDevice& dev = device();
    if (!loaded || !active)
        return;
    if (dev.applicationPaused() && !PauseMenu::instance().open)
        return;
    f32 x = 0.0f, y = 0.0f;
    getCursorCentered(&x, &y);
    dev.showSystemCursor(useSystemCursor);
    // No hover pass runs for a pointer outside the client area, so the hovered flags and the
    // widget selection stay as they were.
    if (x <= kMouseInvalid || y <= kMouseInvalid) {
        dev.showSystemCursor(true);
        return;
    }
    // Done on the first valid position after a reset, not every frame.
    if (!cursorPrimed) {
        dev.refreshCursor();
        cursorPrimed = true;
    }
    if (!useSystemCursor)
        drawPointer(x, y);
    if (!active)
        return;
    if (menuFlags[MOUSE_MENU_RECT_MODE]) {
        hoverRectRegions(x, y);
        return;
    }
    // A script called by the first pass may replace the menu; the second pass reads its list
    // afresh, so it simply works on the new regions.
    hoverWidgetRegions(x, y);
    hoverScriptRegions(x, y);
}

// --- rectangles ------------------------------------------------------------------------------------

ScreenRect Mouse::computeWidgetRect(Widget* w)
{
    Vec2 position = {0.0f, 0.0f};
    // A widget without a parent keeps position zero, the centre of the screen.
    if (w->parent)
        Widget::getScreenPosition(w, w, &position);
    Vec2 extent = {0.0f, 0.0f};
    w->getCurrentSize(&extent);
    const f32 hw = extent.x / 2.0f;
    const f32 hh = extent.y / 2.0f;
    // updateWidgetRegionRect recognises this rectangle by comparing its left side for equality, so
    // the constant has to be returned unchanged.
    if (hw == 0.0f || hh == 0.0f)
        return {kMouseUnusableRect, kMouseUnusableRect, kMouseUnusableRect, kMouseUnusableRect};
    s32 sw = 0, sh = 0;
    device().screenSize(&sw, &sh);
    const f32 W = f32(sw);
    const f32 H = f32(sh);
    // Positions run from -1 to 1 across the screen while sizes are fractions of it, so both are
    // halved before scaling. On a screen 800 wide, position 0.5 and size 0.25 give a left side of
    // 100 and a right side of 300.
    const f32 px = position.x / 2.0f;
    const f32 py = position.y / 2.0f;
    ScreenRect r;
    r.left = (px - hw) * W;
    // The top edge is lowered by five scaled pixels; the other sides are exact.
    r.top = (py + hh) * H - 5.0f * widgetScaleFactor;
    r.right = (px + hw) * W;
    r.bottom = (py - hh) * H;
    return r;
}

void Mouse::updateWidgetRegionRect(int i)
{
    WidgetRegion& region = widgetRegions[i];
    Widget* w = region.widget.get();
    // In these cases the region keeps its previous rectangle.
    if (!w || !active || w->childCount() == 0)
        return;
    ScreenRect area;
    f32 minLeft = 10000.0f;
    f32 maxRight = -10000.0f;
    bool first = true;
    for (int c = 0; c < w->childCount(); ++c) {
        Widget* child = w->getChild(c);
        if (!child)
            continue;
        const ScreenRect r = computeWidgetRect(child);
        if (r.left == kMouseUnusableRect)
            continue;
        // Builds the box around the children that have a size. The vertical sides start from the
        // first such child, the horizontal ones from limits far outside the screen. Children
        // spanning 0 to 100 and 150 to 400 give 0 to 400, gap included.
        if (first) {
            area = r;
            first = false;
        } else {
            area.top = std::max(area.top, r.top);
            area.bottom = std::min(area.bottom, r.bottom);
        }
        minLeft = std::min(minLeft, r.left);
        maxRight = std::max(maxRight, r.right);
    }
    // If no child had a size, left is 10000 and right is -10000, so the rectangle contains no
    // point.
    area.left = minLeft;
    area.right = maxRight;
    region.rect = area;
}

void Mouse::updateScriptRegionRect(int i)
{
    ScriptRegion& region = scriptRegions[i];
    Widget* w = region.widget.get();
    if (!w)
        return;
    // When there is a second child, it alone gives the clickable area; otherwise the widget itself
    // does.
    Widget* second = w->childCount() > 1 ? w->getChild(1) : nullptr;
    region.rect = computeWidgetRect(second ? second : w);
}

// --- hover passes ----------------------------------------------------------------------------------

void Mouse::hoverNewWidgetRegion(const WidgetRegion& region)
{
    if (menuFlags[MOUSE_MENU_MULTIPLAYER]) {
        mouseCallMultiplayerSelect(region.id);
        return;
    }
    // Nothing is selected here, but the caller still marks the region as hovered, so a click
    // reaches its widget.
    if (menuFlags[MOUSE_MENU_SCENES])
        return;
    Widget* w = region.widget.get();
    Widget* target = w ? w->parent : nullptr;
    // With a column, the widget's parent holds the columns and that container's parent is the
    // list. For column 1 and id 3, child 1 is selected in the column container, then child 3 in
    // the list.
    if (region.column > -1) {
        CompositeWidget* columns = asComposite(target);
        if (!columns)
            return;
        WidgetGuard guard(columns);
        columns->setSelectedIndex(region.column, &kNoDirection);
        // The selection call may have deleted the container whose parent is read next.
        if (guard.doomed())
            return;
        target = columns->parent;
    }
    CompositeWidget* list = asComposite(target);
    if (!list)
        return;
    {
        WidgetGuard guard(list);
        list->setSelected(true, &kNoDirection);
        if (!guard.doomed())
            list->setSelectedIndex(region.id, &kNoDirection);
        if (!guard.doomed())
            list->playMovementSound();
        // Clears the old hover even if the list is gone; the caller then marks the new region.
        for (WidgetRegion& r : widgetRegions)
            r.hovered = false;
        if (guard.doomed())
            return;
    }
    if (menuFlags[MOUSE_MENU_KEY_MAP])
        mouseCallKeyMapSetColumn(list, region.id);
}

void Mouse::hoverWidgetRegions(f32 x, f32 y)
{
    if (widgetRegions.empty())
        return;
    // Keeps the previous result, so that the end of the pass can notice the pointer leaving.
    nothingHoveredBefore = nothingHovered;
    nothingHovered = true;
    // Indexed: a script the pass calls may start a new menu and empty the list.
    for (size_t i = 0; i < widgetRegions.size(); ++i) {
        Widget* w = widgetRegions[i].widget.get();
        if (!w || !w->isVisibleInTree() || !w->enabled || (w->parent && !w->parent->isEnabledInTree()))
            continue;
        // Worked out again in each pass, since widgets may have moved or changed size.
        updateWidgetRegionRect(int(i));
        const bool inside = widgetRegions[i].rect.contains(x, y);
        if (inside) {
            nothingHovered = false;
            // A resting pointer does not select again, so a selection moved by other input is not
            // pulled back.
            if (widgetRegions[i].hovered || !active)
                continue;
            const u32 generation = regionGeneration;
            // A copy, because the call below can empty or reallocate the list and a reference into
            // it would dangle.
            const WidgetRegion region = widgetRegions[i];
            hoverNewWidgetRegion(region);
            // The index is valid only if no new menu was started during the call.
            if (generation == regionGeneration)
                widgetRegions[i].hovered = true;
            return;
        }
        if (widgetRegions[i].hovered && active)
            widgetRegions[i].hovered = false;
    }
    // Goes on only in the pass where the pointer has just left the regions, so the deselection
    // below is not repeated every frame. Menu kinds not named below keep their last selection.
    if (!nothingHovered || nothingHoveredBefore)
        return;
    if (menuFlags[MOUSE_MENU_MULTIPLAYER]) {
        mouseCallMultiplayerSelect(-1);
    } else if (menuFlags[MOUSE_MENU_MAIN] || menuFlags[MOUSE_MENU_OPTIONS]) {
        Widget* first = widgetRegions.front().widget.get();
        if (CompositeWidget* list = asComposite(first ? first->parent : nullptr))
            list->setSelectedIndex(-1, &kNoDirection);
    }
}

void Mouse::hoverScriptRegions(f32 x, f32 y)
{
    for (size_t i = 0; i < scriptRegions.size(); ++i) {
        Widget* w = scriptRegions[i].widget.get();
        if (!w || !w->isVisibleInTree())
            continue;
        updateScriptRegionRect(int(i));
        const bool inside = scriptRegions[i].rect.contains(x, y);
        if (inside && !scriptRegions[i].hovered && active) {
            const u32 generation = regionGeneration;
            for (ScriptRegion& other : scriptRegions) {
                if (!other.hovered)
                    continue;
                other.hovered = false;
                Widget* ow = other.widget.get();
                if (ow && ow->isEnabledInTree())
                    deselectWithFirstChild(ow);
            }
            // Deselecting can run code that starts a new menu, after which index i means nothing.
            if (generation != regionGeneration)
                return;
            scriptRegions[i].hovered = true;
            // Fetched again because the deselection above may have deleted the widget.
            w = scriptRegions[i].widget.get();
            if (!w || !w->isEnabledInTree())
                return;
            WidgetGuard guard(w);
            w->setSelected(true, &kNoDirection);
            if (guard.doomed())
                return;
            if (w->asContainer()) {
                if (Widget* first = w->getChild(0))
                    first->setSelected(true, &kNoDirection);
                // The child's selection may have deleted w; asComposite tests that it is live
                // before using it.
                if (CompositeWidget* composite = asComposite(w))
                    composite->playMovementSound();
            }
            if (guard.doomed())
                return;
            if (CompositeWidget* parent = asComposite(w->parent))
                parent->playMovementSound();
            return;
        }
        // The loop goes on after a region is left, so a later region can become hovered in the
        // same pass.
        if (!inside && scriptRegions[i].hovered) {
            scriptRegions[i].hovered = false;
            if (w->enabled && (!w->parent || w->parent->isEnabledInTree()))
                deselectWithFirstChild(w);
        }
    }
}

void Mouse::beginRectRegions()
{
    // Set on top of the current menu kind. The update tests this flag first, so the rectangles
    // replace the widget and script passes until selectContainer or resetState clears it. The
    // rebuilt regions start unhovered, so getHoveredId answers -1 until the next update.
    menuFlags[MOUSE_MENU_RECT_MODE] = true;
    rectRegions.clear();
}

void Mouse::addRectRegion(f32 cx, f32 cy, f32 width, f32 height, s32 id)
{
    s32 sw = 0, sh = 0;
    device().screenSize(&sw, &sh);
    // Turns fractions from the top-left corner into centred pixels. On an 800 by 600 screen,
    // (0.75, 0.25) gives X 200 and Y 159.6; the 0.032 accounts for 9.6 of that, shifting the area
    // up by 1.6 percent of the height.
    const f32 X = (2.0f * cx - 1.0f) * f32(sw) / 2.0f;
    const f32 Y = (1.0f - 2.0f * cy + 0.032f) * f32(sh) / 2.0f;
    RectRegion region;
    region.rect = {X - width / 2.0f, Y + height / 2.0f, X + width / 2.0f, Y - height / 2.0f};
    region.id = id;
    rectRegions.push_back(region);
}

void Mouse::hoverRectRegions(f32 x, f32 y)
{
    for (RectRegion& region : rectRegions) {
        // Leaving a rectangle clears nothing; the hover moves only when another one is entered.
        // Where rectangles overlap, the last one added wins, as it is tested last.
        if (!region.rect.contains(x, y) || region.hovered || !active)
            continue;
        for (RectRegion& other : rectRegions)
            other.hovered = false;
        region.hovered = true;
    }
}

s32 Mouse::getHoveredId() const
{
    for (const RectRegion& region : rectRegions)
        if (region.hovered)
            return region.id;
    return -1;
}

// --- clicks ----------------------------------------------------------------------------------------

bool Mouse::leftWentDown()
{
    // True only in the frame of the change; a button held for several frames answers false here
    // and in leftWentUp.
    return device().buttonDown(kLeft) && !device().buttonWasDown(kLeft);
}

bool Mouse::leftWentUp()
{
    return !device().buttonDown(kLeft) && device().buttonWasDown(kLeft);
}

bool Mouse::leftPressed()
{
    return leftWentDown();
}

void Mouse::clickWidgetRegions()
{
    const u32 generation = regionGeneration;
    if (leftWentDown()) {
        for (size_t i = 0; i < widgetRegions.size() && generation == regionGeneration; ++i) {
            if (!widgetRegions[i].hovered || widgetRegions[i].pressed || !active)
                continue;
            // Marked before the call, because the handler may empty the list. It also keeps a
            // second run of this step in the same frame from sending Accept again.
            widgetRegions[i].pressed = true;
            if (Widget* w = widgetRegions[i].widget.get()) {
                WidgetGuard guard(w);
                w->handleButton(0, uiButtonId(UIB_ACCEPT));
            }
        }
    } else if (leftWentUp()) {
        // Released wherever the pointer is, so the next press counts again.
        for (WidgetRegion& region : widgetRegions)
            region.pressed = false;
    }
    // Once per press: the manager runs the click steps once for each player whose menu input is
    // on, all in the frame the button went down.
    const bool rightWentDown = device().buttonDown(kRight) && !device().buttonWasDown(kRight);
    if (!rightWentDown) {
        // A held button no longer counts as newly down in the next frame, so the flag is cleared
        // then, ready for the next press.
        backCalledForPress = false;
        return;
    }
    // These two menu kinds ignore the right button.
    if (menuFlags[MOUSE_MENU_MAIN] || menuFlags[MOUSE_MENU_END_OF_LEVEL])
        return;
    if (backCalledForPress || backFunction.empty())
        return;
    backCalledForPress = true;
    // The script may call selectContainer, which overwrites backFunction while the name is still
    // in use.
    const std::string name = backFunction;
    callScriptFunction(name.c_str());
}

void Mouse::clickScriptRegions()
{
    if (scriptRegions.empty())
        return;
    const u32 generation = regionGeneration;
    if (leftWentDown()) {
        for (size_t i = 0; i < scriptRegions.size() && generation == regionGeneration; ++i) {
            if (!scriptRegions[i].hovered || scriptRegions[i].pressed || !active)
                continue;
            scriptRegions[i].pressed = true;
            // Copied because the called script may start a new menu and destroy this region along
            // with its string.
            const std::string name = scriptRegions[i].function;
            callScriptFunction(name.c_str());
        }
    } else if (leftWentUp()) {
        for (ScriptRegion& region : scriptRegions)
            region.pressed = false;
    }
}

// --- the UI manager's hooks ------------------------------------------------------------------------

void installMouseHooks()
{
    // The hooks look the record up at each call and hold no state, so installing them again
    // changes nothing.
    UIMouseHooks& hooks = uiMouseHooks();
    hooks.update = [] { Mouse::instance().update(); };
    hooks.active = [] { return Mouse::instance().isActive(); };
    hooks.clickWidgetRegions = [] { Mouse::instance().clickWidgetRegions(); };
    hooks.clickScriptRegions = [] { Mouse::instance().clickScriptRegions(); };
}
