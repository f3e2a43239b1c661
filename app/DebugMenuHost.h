// The game's faces of the developer menu: its panel and rows drawn with the default font and the
// 2-D batch, and the first pad and menu reading of the input manager read with the game window's
// focus. Start-up hands both to the debug mode controller's window stack, with the application's
// freeze hooks and the free camera's.
#pragma once

#include "core/DebugMenu.h"

class GameDebugCanvas : public DebugMenuCanvas {
public:
    bool begin() override;
    void end() override;
    f32 screenWidth() override;
    f32 screenHeight() override;
    f32 lineHeight() override;
    f32 spaceAdvance() override;
    void drawPanel(f32 x, f32 y, f32 width, f32 height, const f32 fill[4], const f32 border[4]) override;
    void drawRow(const char* text, f32 x, f32 y, f32 scale, const f32 colour[4]) override;
};

// Pad 0 of the input manager as its devices gave it (before the menus kept anything from the
// game), and player 0's menu reading for the actions: up, down, left and right, choose as accept,
// back as close, the page actions. The focus test is the device's active window, bypassed while
// "debug/menu/ignore window focus" is on.
class GameDebugPad : public DebugMenuPad {
public:
    bool hasFocus() override;
    f32 axis(int index) override;
    f32 pressure(int button) override;
    bool actionHeld(int action) override;
    bool takeAction(int action) override;
};

GameDebugCanvas& debugMenuCanvas();
GameDebugPad& debugMenuPad();

// Fills the controller's faces and hooks: the root window factory, the canvas, the pad, the
// freeze and unfreeze of the running application and the free camera's.
void installDebugMenuHost();

// The buttons of player 0 that the game does not get: the taps of the chords while their held
// buttons are down, when cheats are on and the chords are listened for.
u32 debugChordButtonsKeptFromGame(u32 down);
