// The menus' one reading of the keyboard and the pads. Every menu reads its player's MenuInput,
// never keys or pad slots: the keys of kMenuKeyTable, and a pad's buttons of kMenuActionPadSlot,
// its left stick and its direction pad, become the menu actions below. The input manager fills
// one record per player slot every tick: player 0's from the keyboard and the first pad, the
// others' from their pads alone.
//
// A press counts in the tick it goes down, once: the first menu that takes it has it, a later
// reader finds it taken. A key tapped between two ticks reads as down for one tick. A held action
// stays held and is never pressed again; a menu that repeats a held direction times it itself.
#pragma once

#include "core/Types.h"
#include "input/PadState.h"

enum MenuAction : int {
    MENU_UP = 0,
    MENU_DOWN = 1,
    MENU_LEFT = 2,  // also steps a value down
    MENU_RIGHT = 3, // also steps a value up
    MENU_CHOOSE = 4,
    MENU_BACK = 5,
    MENU_PAGE_UP = 6,
    MENU_PAGE_DOWN = 7,
    MENU_PAUSE = 8, // the pause menu's own button: it also resumes
};

constexpr int kMenuActions = 9;
constexpr int kMenuKeyRows = 15;
constexpr f32 kMenuStickPush = 0.5f; // a stick component past this is a direction

// A key and the action it stands for; a key may stand for several (Escape backs and pauses).
struct MenuKey {
    s32 key; // the input layer's key code
    s32 action;
};

extern const MenuKey kMenuKeyTable[kMenuKeyRows];
// The pad's button of each action, in action order: what a pad press means to the menus, and what
// the keyboard presses on player 0's pad while the game's keys are off (the four directions push
// the left stick and the direction pad instead).
extern const s32 kMenuActionPadSlot[kMenuActions];

struct MenuInput {
    u8 down[kMenuActions];
    u8 wasDown[kMenuActions]; // down in the previous tick
    u8 taken[kMenuActions];   // this tick's press has been taken
    // The pad's own buttons (a controller's or a played-back pad's, never the keyboard's), for the
    // menus that read a button which is no menu action.
    u8 buttonDown[kPadSlots];
    u8 buttonWasDown[kPadSlots];
    u8 buttonTaken[kPadSlots];
    u8 anyPressed; // some key or pad button went down this tick
    u8 anyTaken;
    s8 anyButton; // the lowest pad button that went down; -1 when only keys did
};

// A new tick: what was down becomes the previous state; nothing is down, pressed or taken.
void beginMenuTick(MenuInput& menu);
// What a pad holds: its buttons, and the directions of its left stick, its direction pad and its
// direction buttons.
void addPadToMenu(MenuInput& menu, const PadState& pad);
// What a keyboard holds (256 key states, top bit down); previous is the last tick's state, for the
// keys that went down.
void addKeysToMenu(MenuInput& menu, const u8* keys, const u8* previous);

bool menuHeld(const MenuInput& menu, int action);
// Down this tick and not the last, and not taken yet.
bool menuPressed(const MenuInput& menu, int action);
// menuPressed, and from then on taken: a press is taken once.
bool takeMenuPress(MenuInput& menu, int action);
// The same for one of the pad's own buttons.
bool menuButtonPressed(const MenuInput& menu, int slot);
bool takeMenuButton(MenuInput& menu, int slot);
// The action whose pad button the slot is; -1 for none.
int menuActionOfPadSlot(int slot);
// Some key or pad button went down this tick and nothing has taken a press of it; takes every
// press of the tick. button: the lowest pad button that went down, -1 when only keys did.
bool takeAnyPress(MenuInput& menu, s32* button);
// The held directions: x right, y up, each component -1, 0 or 1.
Vec2 menuDirection(const MenuInput& menu);
