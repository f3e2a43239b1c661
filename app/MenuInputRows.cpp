/*
 * Points the input manager's two hooks at the menu test and the debug chord test, and sets them
 * back to null on clearing.
 */
#include "app/MenuInputRows.h"

#include "app/Application.h"
#include "app/DebugMenuHost.h"
#include "app/GameValues.h"
#include "core/DebugMenu.h"
#include "input/InputManager.h"
#include "ui/dialogue/Conversation.h"
#include "ui/hud/PauseMenu.h"
#include "ui/widgets/UIManager.h"

namespace {

// The front end has no game under its menus to keep anything from.
bool menuTakesInput()
{
    // May run without an application; then no dialog counts and the other three tests decide.
    const UIManager* ui = g_app ? g_app->getUIManager() : nullptr;
    const bool dialog = ui && ui->takesInput() && !gameValues().inFrontEnd;
    return dialog || Conversation::anyOpen() || PauseMenu::instance().open ||
           DebugModeController::instance().isMenuOpen();
}

} // namespace

void installMenuInputRows()
{
    InputManager* input = InputManager::instance();
    input->menuTakesInput = menuTakesInput;
    input->buttonsKeptFromGame = debugChordButtonsKeptFromGame;
}

void clearMenuInputRows()
{
    InputManager* input = InputManager::instance();
    input->menuTakesInput = nullptr;
    input->buttonsKeptFromGame = nullptr;
}
