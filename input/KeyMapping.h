// The keyboard's vocabulary: the 13 remappable game actions with their default keys and pad slots,
// the names of keys and their localised display texts (the menus' keys are MenuInput.h's). The input manager
// reads the bindings every tick; the options file stores them as "keymap%d" and "altkeymap%d".
#pragma once

#include "core/Types.h"

// The remappable game actions, ids 0..12.
enum MoveAction : int {
    MOVE_UP = 0,
    MOVE_DOWN = 1,
    MOVE_LEFT = 2,
    MOVE_RIGHT = 3,
    MOVE_BASIC_ATTACK = 4,
    MOVE_STRONG_ATTACK = 5,
    MOVE_SPECIAL = 6,
    MOVE_JUMP = 7,
    MOVE_BLOCK = 8,
    MOVE_FAIRY_DUST = 9,
    MOVE_PAUSE_GAME = 10,
    MOVE_TOGGLE_CAMERA = 11,
    MOVE_TOGGLE_WALK = 12,
};

constexpr int kMoveActions = 13;
constexpr int kKeyBindingCapacity = 15; // room in the manager's table; the first 13 are used
constexpr int kKeyNames = 108;

// Keys are the input layer's key codes (set-1 scan codes); 0 means none.
struct KeyBinding {
    s32 action; // a MoveAction
    s32 key;
    s32 alternateKey;
    s32 padSlot; // 0..16
};

// The options file's names of an action's key and alternate key, formatted with the action id.
constexpr const char* kKeymapOptionFormat = "keymap%d";
constexpr const char* kAltKeymapOptionFormat = "altkeymap%d";

// The default game keys in action order; the first four entries are up, down, left and right.
extern const KeyBinding kDefaultKeyBindings[kMoveActions];

// -1 when no action has exactly that name.
int findMoveAction(const char* name);
// "" for an id outside 0..12.
const char* moveActionName(int id);

// The key's constant name, "" for codes <= 0 or without one; a key without a name cannot be bound.
const char* keyName(int code);
// The localised text shown for a key name (the no-key message for ""); "" when the language has
// none. The text belongs to the script state: use it at once.
const char* keyDisplayText(const char* name);
// The code whose display text equals text; -1 when none.
int keyCodeFromText(const char* text);
