/*
 * Holds the default key bindings and the name tables behind them, and converts between action ids,
 * key codes, constant names and localised texts. A key code goes to its constant name through
 * keyName, and that name goes to display text through a script text lookup in keyDisplayText.
 * keyCodeFromText runs the same path in reverse by producing the text of one key after another
 * until one equals the input. The tables are constant and the functions keep no state, but the
 * display texts depend on the language data loaded at the time.
 */
#include "input/KeyMapping.h"

#include "core/String.h"
#include "input/PadState.h"
#include "platform/input/KeyCodes.h"
#include "render/Draw2D.h"

#include <cstring>

using namespace inputkit;

// Each row's position equals its action id, so a new action must go in at its own index. Only
// block and pause have an alternate key here.
const KeyBinding kDefaultKeyBindings[kMoveActions] = {
    {MOVE_UP, KEY_W, 0, PAD_UP},
    {MOVE_DOWN, KEY_S, 0, PAD_DOWN},
    {MOVE_LEFT, KEY_A, 0, PAD_LEFT},
    {MOVE_RIGHT, KEY_D, 0, PAD_RIGHT},
    {MOVE_BASIC_ATTACK, KEY_LEFT, 0, PAD_SQUARE},
    {MOVE_STRONG_ATTACK, KEY_RIGHT, 0, PAD_CIRCLE},
    {MOVE_SPECIAL, KEY_UP, 0, PAD_TRIANGLE},
    {MOVE_JUMP, KEY_SPACE, 0, PAD_X},
    {MOVE_BLOCK, KEY_TAB, KEY_E, PAD_TRIGGER_RIGHT1},
    {MOVE_FAIRY_DUST, KEY_Q, 0, PAD_TRIGGER_LEFT1},
    {MOVE_PAUSE_GAME, KEY_ESCAPE, KEY_LSHIFT, PAD_START},
    {MOVE_TOGGLE_CAMERA, KEY_NEXT, 0, PAD_SELECT},
    {MOVE_TOGGLE_WALK, KEY_LCONTROL, 0, PAD_TRIGGER_LEFT2},
};

namespace {

// Indexed by action id in both directions: moveActionName reads the entry, and findMoveAction
// returns the position of the match. The order must therefore follow MoveAction.
const char* const kMoveActionNames[kMoveActions] = {
    "MOVE_UP",           "MOVE_DOWN",          "MOVE_LEFT",       "MOVE_RIGHT",
    "MOVE_BASIC_ATTACK", "MOVE_STRONG_ATTACK", "MOVE_SPECIAL",    "MOVE_JUMP",
    "MOVE_BLOCK",        "MOVE_FAIRY_DUST",    "MOVE_PAUSE_GAME", "MOVE_TOGGLE_CAMERA",
    "MOVE_TOGGLE_WALK",
};

struct KeyNameEntry {
    // One byte, so codes above 255 cannot be listed and keyName finds no name for them.
    u8 code;
    const char* name;
};

// The names the language data's key texts are filed under.
const KeyNameEntry kKeyNameTable[kKeyNames] = {
    {KEY_ESCAPE, "DIK_ESCAPE"},
    {KEY_1, "DIK_1"},
    {KEY_2, "DIK_2"},
    {KEY_3, "DIK_3"},
    {KEY_4, "DIK_4"},
    {KEY_5, "DIK_5"},
    {KEY_6, "DIK_6"},
    {KEY_7, "DIK_7"},
    {KEY_8, "DIK_8"},
    {KEY_9, "DIK_9"},
    {KEY_0, "DIK_0"},
    {KEY_MINUS, "DIK_MINUS"},
    {KEY_EQUALS, "DIK_EQUALS"},
    {KEY_BACK, "DIK_BACK"},
    {KEY_TAB, "DIK_TAB"},
    {KEY_Q, "DIK_Q"},
    {KEY_W, "DIK_W"},
    {KEY_E, "DIK_E"},
    {KEY_R, "DIK_R"},
    {KEY_T, "DIK_T"},
    {KEY_Y, "DIK_Y"},
    {KEY_U, "DIK_U"},
    {KEY_I, "DIK_I"},
    {KEY_O, "DIK_O"},
    {KEY_P, "DIK_P"},
    {KEY_LBRACKET, "DIK_LBRACKET"},
    {KEY_RBRACKET, "DIK_RBRACKET"},
    {KEY_RETURN, "DIK_RETURN"},
    {KEY_LCONTROL, "DIK_LCONTROL"},
    {KEY_A, "DIK_A"},
    {KEY_S, "DIK_S"},
    {KEY_D, "DIK_D"},
    {KEY_F, "DIK_F"},
    {KEY_G, "DIK_G"},
    {KEY_H, "DIK_H"},
    {KEY_J, "DIK_J"},
    {KEY_K, "DIK_K"},
    {KEY_L, "DIK_L"},
    {KEY_SEMICOLON, "DIK_SEMICOLON"},
    {KEY_APOSTROPHE, "DIK_APOSTROPHE"},
    {KEY_GRAVE, "DIK_GRAVE"},
    {KEY_LSHIFT, "DIK_LSHIFT"},
    {KEY_BACKSLASH, "DIK_BACKSLASH"},
    {KEY_Z, "DIK_Z"},
    {KEY_X, "DIK_X"},
    {KEY_C, "DIK_C"},
    {KEY_V, "DIK_V"},
    {KEY_B, "DIK_B"},
    {KEY_N, "DIK_N"},
    {KEY_M, "DIK_M"},
    {KEY_COMMA, "DIK_COMMA"},
    {KEY_PERIOD, "DIK_PERIOD"},
    {KEY_SLASH, "DIK_SLASH"},
    {KEY_RSHIFT, "DIK_RSHIFT"},
    {KEY_MULTIPLY, "DIK_MULTIPLY"},
    {KEY_LMENU, "DIK_LMENU"},
    {KEY_SPACE, "DIK_SPACE"},
    {KEY_CAPITAL, "DIK_CAPITAL"},
    {KEY_F1, "DIK_F1"},
    {KEY_F2, "DIK_F2"},
    {KEY_F3, "DIK_F3"},
    {KEY_F4, "DIK_F4"},
    {KEY_F5, "DIK_F5"},
    {KEY_F6, "DIK_F6"},
    {KEY_F7, "DIK_F7"},
    {KEY_F8, "DIK_F8"},
    {KEY_F9, "DIK_F9"},
    {KEY_F10, "DIK_F10"},
    {KEY_NUMLOCK, "DIK_NUMLOCK"},
    {KEY_SCROLL, "DIK_SCROLL"},
    {KEY_NUMPAD7, "DIK_NUMPAD7"},
    {KEY_NUMPAD8, "DIK_NUMPAD8"},
    {KEY_NUMPAD9, "DIK_NUMPAD9"},
    {KEY_SUBTRACT, "DIK_SUBTRACT"},
    {KEY_NUMPAD4, "DIK_NUMPAD4"},
    {KEY_NUMPAD5, "DIK_NUMPAD5"},
    {KEY_NUMPAD6, "DIK_NUMPAD6"},
    {KEY_ADD, "DIK_ADD"},
    {KEY_NUMPAD1, "DIK_NUMPAD1"},
    {KEY_NUMPAD2, "DIK_NUMPAD2"},
    {KEY_NUMPAD3, "DIK_NUMPAD3"},
    {KEY_NUMPAD0, "DIK_NUMPAD0"},
    {KEY_DECIMAL, "DIK_DECIMAL"},
    {KEY_F11, "DIK_F11"},
    {KEY_F12, "DIK_F12"},
    {KEY_F13, "DIK_F13"},
    {KEY_F14, "DIK_F14"},
    {KEY_F15, "DIK_F15"},
    {KEY_NUMPADENTER, "DIK_NUMPADENTER"},
    {KEY_RCONTROL, "DIK_RCONTROL"},
    {KEY_NUMPADCOMMA, "DIK_NUMPADCOMMA"},
    {KEY_DIVIDE, "DIK_DIVIDE"},
    {KEY_SYSRQ, "DIK_SYSRQ"},
    {KEY_RMENU, "DIK_RMENU"},
    {KEY_HOME, "DIK_HOME"},
    {KEY_UP, "DIK_UP"},
    {KEY_PRIOR, "DIK_PRIOR"},
    {KEY_LEFT, "DIK_LEFT"},
    {KEY_RIGHT, "DIK_RIGHT"},
    {KEY_END, "DIK_END"},
    {KEY_DOWN, "DIK_DOWN"},
    {KEY_NEXT, "DIK_NEXT"},
    {KEY_INSERT, "DIK_INSERT"},
    {KEY_DELETE, "DIK_DELETE"},
    {KEY_LWIN, "DIK_LWIN"},
    {KEY_RWIN, "DIK_RWIN"},
    {KEY_APPS, "DIK_APPS"},
    {KEY_PAUSE, "DIK_PAUSE"},
};

// The constant name completes the key: "DIK_W" gives "dialogueLines.sec_pc.keyname_DIK_W".
constexpr const char* kKeyNameTextFormat = "dialogueLines.sec_pc.keyname_%s";
constexpr const char* kNoKeyMappedText = "dialogueLines.sec_pc.msg_no_key_mapped";

} // namespace

// The comparison is exact and case-sensitive, so "move_up" gives -1, as does a null name.
int findMoveAction(const char* name)
{
    if (!name)
        return -1;
    for (int id = 0; id < kMoveActions; ++id)
        if (std::strcmp(kMoveActionNames[id], name) == 0)
            return id;
    return -1;
}

const char* moveActionName(int id)
{
    return id >= 0 && id < kMoveActions ? kMoveActionNames[id] : "";
}

// Scans the table in order. Code 0, which stands for no key in a binding, gets "", and
// keyDisplayText turns that into the no-key message.
const char* keyName(int code)
{
    if (code <= 0)
        return "";
    for (const KeyNameEntry& entry : kKeyNameTable)
        if (entry.code == code)
            return entry.name;
    return "";
}

const char* keyDisplayText(const char* name)
{
    // Null and "" are treated alike, so keyDisplayText(keyName(0)) shows that no key is mapped.
    if (!name || !*name)
        return getTextByKey(kNoKeyMappedText, nullptr);
    // The prefix has 29 characters and the longest names in the table, such as "DIK_NUMPADENTER",
    // have 15, so 44 are needed. A longer name or prefix calls for checking this capacity.
    FixedString<48> key;
    key.format(kKeyNameTextFormat, name);
    return getTextByKey(key.c_str(), nullptr);
}

// Performs a text lookup for each row until one matches, up to 108 per call, so it suits
// occasional use better than every tick. If two keys share a display text, the one earlier in
// kKeyNameTable wins. The result holds only for the current language, since the same text may
// belong to another key or none after a change.
int keyCodeFromText(const char* text)
{
    if (!text)
        return -1;
    for (const KeyNameEntry& entry : kKeyNameTable)
        if (std::strcmp(keyDisplayText(entry.name), text) == 0)
            return entry.code;
    return -1;
}
