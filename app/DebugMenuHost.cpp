/*
 * Connects the developer menu's abstract canvas, pad and hooks to the font, the 2-D batch, the
 * input manager and the application. installDebugMenuHost() puts the addresses of two static
 * objects and a set of plain functions into the debug mode controller, which reaches the game
 * through them. The canvas and pad classes hold no data of their own: each call looks up the
 * current font, pad or menu reading, and a missing one gives zero, false or no drawing.
 */
#include "app/DebugMenuHost.h"

#include "app/Application.h"
#include "app/DebugFreeCamera.h"
#include "app/FrameworkOptions.h"
#include "app/Screen2D.h"
#include "core/DebugOption.h"
#include "input/InputManager.h"
#include "input/PadState.h"
#include "render/Device.h"
#include "render/PrimBatch.h"
#include "render/text/Font.h"

namespace {

const PadState* firstPad()
{
    InputManager* input = InputManager::instance();
    return input ? &input->devicePad(0) : nullptr;
}

// The menu action of each of the window's actions, in their order.
constexpr MenuAction kWindowActions[kDebugMenuActions] = {
    MENU_UP, MENU_DOWN, MENU_LEFT, MENU_RIGHT, MENU_CHOOSE, MENU_BACK, MENU_PAGE_UP, MENU_PAGE_DOWN,
};

// Null for an action outside the table as well as without an input manager. The callers test the
// result before they index kWindowActions, so this range check protects that lookup too.
MenuInput* firstMenu(int action)
{
    InputManager* input = InputManager::instance();
    return input && action >= 0 && action < kDebugMenuActions ? &input->menu(0) : nullptr;
}

bool validButton(int button)
{
    return button >= 0 && button < kPadSlots;
}

DebugMenuWindow* createRootWindow()
{
    return g_app ? g_app->createDebugMenuWindow() : nullptr;
}

// g_app is read when the hook is called, not when it is installed, so the hook does nothing as
// long as there is no application.
void freezeApplication()
{
    if (g_app)
        g_app->freeze();
}

void unfreezeApplication()
{
    if (g_app)
        g_app->unfreeze();
}

} // namespace

bool GameDebugCanvas::begin()
{
    if (!Font::getDefault())
        return false;
    screen2D::begin2D();
    return true;
}

void GameDebugCanvas::end()
{
    screen2D::flushBatch();
}

f32 GameDebugCanvas::screenWidth()
{
    return Font::getScreenSize().x;
}

f32 GameDebugCanvas::screenHeight()
{
    return Font::getScreenSize().y;
}

f32 GameDebugCanvas::lineHeight()
{
    const Font* font = Font::getDefault();
    return font ? f32(font->lineHeight) : 0.0f;
}

f32 GameDebugCanvas::spaceAdvance()
{
    return Font::getTextWidth(" ", Font::getDefault());
}

// The fill goes first so that the border lines lie over it. They run round the corners in turn:
// for x 10, y 20, width 100 and height 50, from (10, 20) to (110, 20), (110, 70), (10, 70) and
// back.
void GameDebugCanvas::drawPanel(f32 x, f32 y, f32 width, f32 height, const f32 fill[4], const f32 border[4])
{
    screen2D::drawQuad(fill, x, y, width, height);
    screen2D::drawLine(border, x, y, x + width, y);
    screen2D::drawLine(border, x + width, y, x + width, y + height);
    screen2D::drawLine(border, x + width, y + height, x, y + height);
    screen2D::drawLine(border, x, y + height, x, y);
}

void GameDebugCanvas::drawRow(const char* text, f32 x, f32 y, f32 scale, const f32 colour[4])
{
    const Font* font = Font::getDefault();
    if (!font)
        return;
    // The font's texture and the row's colour have to be set before the text is drawn with them.
    PrimBatch::setRenderState(0, colour, Font::getTexture(font), 0.0f);
    // The ascent is scaled along with the text: with y 100, an ascent of 20 and a scale of 0.5,
    // the text is placed at 90.
    Font::drawText(text, {x, y - f32(font->ascent) * scale}, font, scale);
}

bool GameDebugPad::hasFocus()
{
    const DebugOption* ignore = findDebugOption("debug/menu/ignore window focus");
    // A missing option counts as off, which leaves the window test in force.
    return gfx::g_windowActive || (ignore && ignore->value != 0);
}

f32 GameDebugPad::axis(int index)
{
    const PadState* pad = firstPad();
    if (!pad)
        return 0.0f;
    switch (index) {
    case 0:
        return pad->leftStick.x;
    case 1:
        return pad->leftStick.y;
    case 2:
        return pad->rightStick.x;
    case 3:
        return pad->rightStick.y;
    case 4:
        return pad->dpad.x;
    case 5:
        return pad->dpad.y;
    default:
        return 0.0f;
    }
}

f32 GameDebugPad::pressure(int button)
{
    const PadState* pad = firstPad();
    // The button is checked before it indexes the pad's values; a bad index reads as not pressed.
    return pad && validButton(button) ? pad->value[button] : 0.0f;
}

bool GameDebugPad::actionHeld(int action)
{
    const MenuInput* menu = firstMenu(action);
    return menu && menuHeld(*menu, kWindowActions[action]);
}

bool GameDebugPad::takeAction(int action)
{
    MenuInput* menu = firstMenu(action);
    return menu && takeMenuPress(*menu, kWindowActions[action]);
}

u32 debugChordButtonsKeptFromGame(u32 down)
{
    // Once a debug mode is on, or while the cheat option is 0, nothing is held back and the game
    // gets every button.
    const bool listening =
        frameworkOptions().cheatButtons->value != 0 && DebugModeController::instance().mode == DEBUG_MODE_OFF;
    return listening ? debugChordTaps(down) : 0;
}

GameDebugCanvas& debugMenuCanvas()
{
    // Static, because the controller keeps the address for as long as it runs.
    static GameDebugCanvas canvas;
    return canvas;
}

GameDebugPad& debugMenuPad()
{
    static GameDebugPad pad;
    return pad;
}

void installDebugMenuHost()
{
    DebugModeController& controller = DebugModeController::instance();
    controller.createRootWindow = createRootWindow;
    controller.menu.canvas = &debugMenuCanvas();
    controller.menu.pad = &debugMenuPad();
    controller.hooks.freeze = freezeApplication;
    controller.hooks.unfreeze = unfreezeApplication;
    controller.hooks.startFreeCamera = debugFreeCamera::start;
    controller.hooks.freeCameraExists = debugFreeCamera::exists;
    controller.hooks.leaveFreeCameraMenu = debugFreeCamera::leaveMenu;
    controller.hooks.stopFreeCamera = debugFreeCamera::stop;
    controller.hooks.resumeFreeCameraGroup = debugFreeCamera::resumeGroup;
}
