// The menus' one reading of the keys and the pads: the mapping of each key and pad button to its
// menu actions, presses that count once (a tap between two ticks too), and what the menus keep
// from the game's pads while they take the input.
#include "input/MenuInput.h"

#include "platform/input/KeyCodes.h"

#include "tests/input/InputFixture.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

std::set<int> heldActions(const MenuInput& menu)
{
    std::set<int> held;
    for (int action = 0; action < kMenuActions; ++action)
        if (menuHeld(menu, action))
            held.insert(action);
    return held;
}

struct KeyCase {
    const char* what;
    SDL_Scancode scancode;
    std::set<int> actions;
};

const KeyCase kKeyCases[] = {
    {"W", SDL_SCANCODE_W, {MENU_UP}},
    {"Up", SDL_SCANCODE_UP, {MENU_UP}},
    {"S", SDL_SCANCODE_S, {MENU_DOWN}},
    {"Down", SDL_SCANCODE_DOWN, {MENU_DOWN}},
    {"A", SDL_SCANCODE_A, {MENU_LEFT}},
    {"Left", SDL_SCANCODE_LEFT, {MENU_LEFT}},
    {"D", SDL_SCANCODE_D, {MENU_RIGHT}},
    {"Right", SDL_SCANCODE_RIGHT, {MENU_RIGHT}},
    {"Space", SDL_SCANCODE_SPACE, {MENU_CHOOSE}},
    {"Return", SDL_SCANCODE_RETURN, {MENU_CHOOSE}},
    {"Escape", SDL_SCANCODE_ESCAPE, {MENU_BACK, MENU_PAUSE}},
    {"Backspace", SDL_SCANCODE_BACKSPACE, {MENU_BACK}},
    {"Q", SDL_SCANCODE_Q, {MENU_PAGE_UP}},
    {"E", SDL_SCANCODE_E, {MENU_PAGE_DOWN}},
    {"Tab", SDL_SCANCODE_TAB, {}},
    {"LeftCtrl", SDL_SCANCODE_LCTRL, {}},
    {"PageDown", SDL_SCANCODE_PAGEDOWN, {}},
};

class MenuKeys : public InputFixture, public testing::WithParamInterface<KeyCase> {};

// The same actions whichever keys play the game's pad; the keyboard's share of the pad (Left is
// the attack's square while the game keys are on) is no pad button to the menus.
TEST_P(MenuKeys, EachKeyHoldsItsMenuActionsWhateverTheGameKeys)
{
    start();
    for (bool gameKeys : {false, true}) {
        manager->setGameKeysActive(gameKeys);
        key(GetParam().scancode, true);
        const MenuInput& menu = manager->menu(0);
        EXPECT_EQ(heldActions(menu), GetParam().actions) << (gameKeys ? "game keys" : "menu keys");
        for (int slot = 0; slot < kPadSlots; ++slot)
            EXPECT_FALSE(menu.buttonDown[slot]) << slot;
        key(GetParam().scancode, false);
        EXPECT_TRUE(heldActions(menu).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, MenuKeys, testing::ValuesIn(kKeyCases),
                         [](const testing::TestParamInfo<KeyCase>& info) {
                             return std::string(info.param.what);
                         });

struct PadCase {
    const char* what;
    int slot; // -1 none
    Vec2 stick;
    Vec2 dpad;
    std::set<int> actions;
};

const PadCase kPadCases[] = {
    {"cross", PAD_X, {0, 0}, {0, 0}, {MENU_CHOOSE}},
    {"triangle", PAD_TRIANGLE, {0, 0}, {0, 0}, {MENU_BACK}},
    {"start", PAD_START, {0, 0}, {0, 0}, {MENU_PAUSE}},
    {"shoulders", PAD_TRIGGER_LEFT1, {0, 0}, {0, 0}, {MENU_PAGE_UP}},
    {"circle", PAD_CIRCLE, {0, 0}, {0, 0}, {}},
    {"square", PAD_SQUARE, {0, 0}, {0, 0}, {}},
    {"direction button", PAD_DOWN, {0, 0}, {0, 0}, {MENU_DOWN}},
    {"direction pad", -1, {0, 0}, {-1, 1}, {MENU_LEFT, MENU_UP}},
    {"stick past half", -1, {0.6f, -0.51f}, {0, 0}, {MENU_RIGHT, MENU_DOWN}},
    {"stick at half", -1, {0.5f, 0.5f}, {0, 0}, {}},
};

class MenuPad : public testing::TestWithParam<PadCase> {};

TEST_P(MenuPad, EachButtonAndDirectionHoldsItsMenuActions)
{
    PadState pad{};
    if (GetParam().slot >= 0)
        pad.value[GetParam().slot] = 1.0f;
    pad.leftStick = GetParam().stick;
    pad.dpad = GetParam().dpad;
    MenuInput menu{};
    beginMenuTick(menu);
    addPadToMenu(menu, pad);
    EXPECT_EQ(heldActions(menu), GetParam().actions);
    if (GetParam().slot >= 0)
        EXPECT_TRUE(menuButtonPressed(menu, GetParam().slot)) << "the pad's own button too";
}

INSTANTIATE_TEST_SUITE_P(Buttons, MenuPad, testing::ValuesIn(kPadCases),
                         [](const testing::TestParamInfo<PadCase>& info) {
                             std::string name = info.param.what;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

// A key let go before the next tick reads still counts, once; a held key is pressed once and then
// only held; the first reader to take a press has it.
TEST_F(InputFixture, APressCountsOnceEvenWhenLetGoBeforeTheTick)
{
    start();
    tick();
    const MenuInput& menu = manager->menu(0);
    pushKey(SDL_SCANCODE_RETURN, true);
    pushKey(SDL_SCANCODE_RETURN, false);
    tick();
    EXPECT_TRUE(menuPressed(menu, MENU_CHOOSE)) << "the tap";
    EXPECT_TRUE(takeMenuPress(manager->menu(0), MENU_CHOOSE));
    EXPECT_FALSE(takeMenuPress(manager->menu(0), MENU_CHOOSE)) << "taken";
    tick();
    EXPECT_FALSE(menuHeld(menu, MENU_CHOOSE)) << "and gone the tick after";

    key(SDL_SCANCODE_S, true);
    EXPECT_TRUE(menuPressed(menu, MENU_DOWN));
    for (int i = 0; i < 30; ++i) {
        tick();
        EXPECT_TRUE(menuHeld(menu, MENU_DOWN));
        EXPECT_FALSE(menuPressed(menu, MENU_DOWN)) << "held, no repeat: tick " << i;
    }
    key(SDL_SCANCODE_S, false);
    key(SDL_SCANCODE_S, true);
    EXPECT_TRUE(menuPressed(menu, MENU_DOWN)) << "pressed again";

    // Any key, a key of no action too, is a press of some key: once, and taken with the others.
    key(SDL_SCANCODE_F5, true);
    s32 button = 0;
    EXPECT_TRUE(takeAnyPress(manager->menu(0), &button));
    EXPECT_EQ(button, -1) << "a key, no pad button";
    EXPECT_FALSE(takeAnyPress(manager->menu(0), &button));
    tick();
    EXPECT_FALSE(takeAnyPress(manager->menu(0), &button)) << "held";
}

TEST(MenuInput, APadButtonTakenAsItsActionIsTakenForEveryReader)
{
    PadState pad{};
    pad.value[PAD_X] = 1.0f;
    pad.value[PAD_SQUARE] = 1.0f;
    MenuInput menu{};
    beginMenuTick(menu);
    addPadToMenu(menu, pad);
    s32 button = -1;
    EXPECT_TRUE(takeMenuButton(menu, PAD_SQUARE));
    EXPECT_FALSE(takeMenuButton(menu, PAD_SQUARE));
    EXPECT_FALSE(takeAnyPress(menu, &button)) << "a press of the tick is taken";
    EXPECT_TRUE(takeMenuPress(menu, MENU_CHOOSE)) << "each action once";

    beginMenuTick(menu);
    beginMenuTick(menu);
    addPadToMenu(menu, pad);
    EXPECT_TRUE(takeAnyPress(menu, &button));
    EXPECT_EQ(button, PAD_SQUARE) << "the lowest button";
    EXPECT_FALSE(takeMenuPress(menu, MENU_CHOOSE)) << "any press takes them all";
}

class MenuKeeping : public InputFixture {
protected:
    void configure(InputManager& input) override
    {
        menuOpen = false;
        input.menuTakesInput = [] { return menuOpen; };
    }
    static inline bool menuOpen = false;
};

// What a menu takes the game does not get: the pads it reads are idle while a menu takes the
// input, and a button held through the menu stays kept from the game until it is let go.
TEST_F(MenuKeeping, WhileAMenuTakesTheInputTheGameReadsIdlePads)
{
    start().setGameKeysActive(true);
    tick();
    menuOpen = true;
    pushKey(SDL_SCANCODE_W, true);
    pushKey(SDL_SCANCODE_SPACE, true);
    tick();
    EXPECT_EQ(pad0().leftStick.y, 0.0f) << "the hero does not run";
    EXPECT_EQ(pad0().value[PAD_X], 0.0f) << "nor jump";
    EXPECT_FALSE(padPressed(pad0(), PAD_X));
    EXPECT_EQ(manager->devicePad(0).value[PAD_X], 1.0f);
    EXPECT_TRUE(menuPressed(manager->menu(0), MENU_CHOOSE)) << "the menu has it";
    EXPECT_TRUE(menuHeld(manager->menu(0), MENU_UP));

    menuOpen = false;
    tick();
    EXPECT_EQ(pad0().leftStick.y, 1.0f) << "the stick is the game's again";
    EXPECT_EQ(pad0().value[PAD_X], 0.0f) << "the press the menu had is not";
    key(SDL_SCANCODE_SPACE, false);
    key(SDL_SCANCODE_SPACE, true);
    EXPECT_TRUE(padPressed(pad0(), PAD_X)) << "a new press is";
}

// The developer chords' taps: the buttons the hook names reach no game reader while held, and
// stay kept after the held buttons are let go, until they are too.
TEST_F(InputFixture, ButtonsKeptFromTheGameStayKeptUntilLetGo)
{
    start().setGameKeysActive(true);
    manager->buttonsKeptFromGame = [](u32 down) {
        return (down & (1u << PAD_TRIGGER_LEFT1)) ? 1u << PAD_SQUARE : 0u;
    };
    tick();
    pushKey(SDL_SCANCODE_Q, true);    // the left shoulder
    pushKey(SDL_SCANCODE_LEFT, true); // square
    tick();
    EXPECT_EQ(pad0().value[PAD_TRIGGER_LEFT1], 1.0f);
    EXPECT_EQ(pad0().value[PAD_SQUARE], 0.0f) << "no punch";
    EXPECT_EQ(manager->devicePad(0).value[PAD_SQUARE], 1.0f) << "the chord sees it";
    key(SDL_SCANCODE_Q, false);
    EXPECT_EQ(pad0().value[PAD_SQUARE], 0.0f) << "still the chord's";
    key(SDL_SCANCODE_LEFT, false);
    key(SDL_SCANCODE_LEFT, true);
    EXPECT_TRUE(padPressed(pad0(), PAD_SQUARE));
}

} // namespace
