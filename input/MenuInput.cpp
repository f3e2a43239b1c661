/*
 * Merges pads and the keyboard into one per-tick menu state and answers which actions and buttons
 * are held or newly pressed. Each tick must start with beginMenuTick, followed by addPadToMenu and
 * addKeysToMenu, and only then the queries. A press is something down now that was not down in the
 * previous tick. The take functions mark a press as used, so later readers in the same tick do not
 * act on it again.
 */
#include "input/MenuInput.h"

#include "platform/input/KeyCodes.h"

#include <algorithm>
#include <iterator>

using namespace inputkit;

// Escape has two rows, so it presses back and pause together; taking one leaves the other pending.
const MenuKey kMenuKeyTable[kMenuKeyRows] = {
    {KEY_W, MENU_UP},         {KEY_UP, MENU_UP},         {KEY_S, MENU_DOWN},      {KEY_DOWN, MENU_DOWN},
    {KEY_A, MENU_LEFT},       {KEY_LEFT, MENU_LEFT},     {KEY_D, MENU_RIGHT},     {KEY_RIGHT, MENU_RIGHT},
    {KEY_SPACE, MENU_CHOOSE}, {KEY_RETURN, MENU_CHOOSE}, {KEY_ESCAPE, MENU_BACK}, {KEY_BACK, MENU_BACK},
    {KEY_ESCAPE, MENU_PAUSE}, {KEY_Q, MENU_PAGE_UP},     {KEY_E, MENU_PAGE_DOWN},
};

// Indexed by menu action, so its order must follow the action ids.
const s32 kMenuActionPadSlot[kMenuActions] = {
    PAD_UP,       PAD_DOWN,          PAD_LEFT,           PAD_RIGHT, PAD_X,
    PAD_TRIANGLE, PAD_TRIGGER_LEFT1, PAD_TRIGGER_RIGHT1, PAD_START,
};

namespace {

constexpr u8 kKeyDown = 0x80;
// addStick uses the direction ids as indices, so they must stay 0..3.
constexpr int kDirections = 4; // the first four actions

bool validAction(int action)
{
    return action >= 0 && action < kMenuActions;
}

// up, down, left, right of one stick.
void addStick(bool direction[kDirections], Vec2 v)
{
    // Strict comparisons: a stick exactly at the threshold does not count. Results are or-ed in,
    // so a second stick cannot clear the first.
    direction[MENU_UP] = direction[MENU_UP] || v.y > kMenuStickPush;
    direction[MENU_DOWN] = direction[MENU_DOWN] || v.y < -kMenuStickPush;
    direction[MENU_LEFT] = direction[MENU_LEFT] || v.x < -kMenuStickPush;
    direction[MENU_RIGHT] = direction[MENU_RIGHT] || v.x > kMenuStickPush;
}

// A pad slot beats a key (-1) in either order, and the lowest slot wins: slots 5 and 2 leave 2.
void notePress(MenuInput& menu, s32 button)
{
    if (!menu.anyPressed || (button >= 0 && (menu.anyButton < 0 || button < menu.anyButton)))
        menu.anyButton = s8(button);
    menu.anyPressed = 1;
}

} // namespace

void beginMenuTick(MenuInput& menu)
{
    // The copies must precede the clearing. A second call in one tick would make held inputs look
    // newly pressed.
    std::copy(std::begin(menu.down), std::end(menu.down), menu.wasDown);
    std::copy(std::begin(menu.buttonDown), std::end(menu.buttonDown), menu.buttonWasDown);
    std::fill(std::begin(menu.down), std::end(menu.down), u8(0));
    std::fill(std::begin(menu.buttonDown), std::end(menu.buttonDown), u8(0));
    std::fill(std::begin(menu.taken), std::end(menu.taken), u8(0));
    std::fill(std::begin(menu.buttonTaken), std::end(menu.buttonTaken), u8(0));
    menu.anyPressed = 0;
    menu.anyTaken = 0;
    menu.anyButton = -1;
}

// May be called for several pads; a slot held on one hides a new press of it on another. Stick
// movement sets actions but does not count as an any-press.
void addPadToMenu(MenuInput& menu, const PadState& pad)
{
    bool direction[kDirections] = {};
    addStick(direction, pad.leftStick);
    addStick(direction, pad.dpad);
    for (int action = 0; action < kMenuActions; ++action) {
        const bool down =
            padHeld(pad, kMenuActionPadSlot[action]) || (action < kDirections && direction[action]);
        menu.down[action] = menu.down[action] || down;
    }
    for (int slot = 0; slot < kPadSlots; ++slot) {
        if (!padHeld(pad, slot))
            continue;
        menu.buttonDown[slot] = 1;
        if (!menu.buttonWasDown[slot])
            notePress(menu, slot);
    }
}

void addKeysToMenu(MenuInput& menu, const u8* keys, const u8* previous)
{
    for (const MenuKey& row : kMenuKeyTable)
        if (keys[row.key] & kKeyDown)
            menu.down[row.action] = 1;
    // Looks at all keys, not just the menu's, so any new key satisfies takeAnyPress. Both arrays
    // need kKeyCodeCount entries.
    for (int key = 0; key < kKeyCodeCount; ++key)
        if ((keys[key] & kKeyDown) && !(previous[key] & kKeyDown))
            notePress(menu, -1);
}

bool menuHeld(const MenuInput& menu, int action)
{
    return validAction(action) && menu.down[action];
}

bool menuPressed(const MenuInput& menu, int action)
{
    return validAction(action) && menu.down[action] && !menu.wasDown[action] && !menu.taken[action];
}

// Marks only this action; the pad button behind it can still be taken through takeMenuButton.
bool takeMenuPress(MenuInput& menu, int action)
{
    if (!menuPressed(menu, action))
        return false;
    menu.taken[action] = 1;
    menu.anyTaken = 1;
    return true;
}

bool menuButtonPressed(const MenuInput& menu, int slot)
{
    return slot >= 0 && slot < kPadSlots && menu.buttonDown[slot] && !menu.buttonWasDown[slot] &&
           !menu.buttonTaken[slot];
}

bool takeMenuButton(MenuInput& menu, int slot)
{
    if (!menuButtonPressed(menu, slot))
        return false;
    menu.buttonTaken[slot] = 1;
    menu.anyTaken = 1;
    return true;
}

// Fails once anything was taken this tick. On success it uses up all actions and buttons, so the
// press that dismisses a screen does not also choose something.
bool takeAnyPress(MenuInput& menu, s32* button)
{
    if (!menu.anyPressed || menu.anyTaken)
        return false;
    if (button)
        *button = menu.anyButton;
    menu.anyTaken = 1;
    std::fill(std::begin(menu.taken), std::end(menu.taken), u8(1));
    std::fill(std::begin(menu.buttonTaken), std::end(menu.buttonTaken), u8(1));
    return true;
}

// The position in the table is the action: PAD_TRIANGLE sits at index 5, so 5 is returned.
int menuActionOfPadSlot(int slot)
{
    const s32* found = std::find(std::begin(kMenuActionPadSlot), std::end(kMenuActionPadSlot), slot);
    return found == std::end(kMenuActionPadSlot) ? -1 : int(found - std::begin(kMenuActionPadSlot));
}

// Opposite directions cancel to 0, and a diagonal gives (1, 1), which is not normalised.
Vec2 menuDirection(const MenuInput& menu)
{
    return {f32(menu.down[MENU_RIGHT]) - f32(menu.down[MENU_LEFT]),
            f32(menu.down[MENU_UP]) - f32(menu.down[MENU_DOWN])};
}
