/*
 * Drives the input manager with queued SDL events and virtual controllers, runs ticks, and
 * compares the pad records that come out. The usual path is push, tick(), then pad0(); key() does
 * the push and the tick in one call. Keyboard, mouse and controller cases work on the manager that
 * start() makes, while recording cases build their own, because the file name and the mode are set
 * before init(). Player one's record gathers controller, keys and mouse, so many cases check what
 * one source leaves of another. The global gfx::g_windowActive decides whether the keyboard is
 * read at all.
 */
#include "input/InputManager.h"

#include "input/JoypadProfile.h"
#include "platform/input/KeyCodes.h"
#include "platform/window/Window.h"
#include "script/ScriptState.h"

#include "tests/input/InputFixture.h"
#include "tests/support/Scripts.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <lua.hpp>
#include <memory>
#include <vector>

namespace {

// Turns the game keys on, so that the keyboard acts through the game's bindings and not through
// the menu keys. The tick in SetUp leaves one finished tick with no key down, which gives the
// press and release checks a known state to compare with.
class InputManagerKeys : public InputFixture {
protected:
    void SetUp() override
    {
        InputFixture::SetUp();
        start().setGameKeysActive(true);
        tick();
    }
};

// One set of held keys with the two vectors it must give. They are listed apart because the stick
// is held to length 1 and the direction pad is not: W with D gives (0.70711, 0.70711) on the
// stick, as 1 / sqrt(2) = 0.70711, but (1, 1) on the pad. The text in `what` becomes part of the
// test's name, so it has to be letters, digits or underscores.
struct DirectionCase {
    const char* what;
    std::vector<SDL_Scancode> keys;
    Vec2 stick;
    Vec2 dpad;
};

const DirectionCase kDirectionCases[] = {
    {"W", {SDL_SCANCODE_W}, {0, 1}, {0, 1}},
    {"S", {SDL_SCANCODE_S}, {0, -1}, {0, -1}},
    {"A", {SDL_SCANCODE_A}, {-1, 0}, {-1, 0}},
    {"D", {SDL_SCANCODE_D}, {1, 0}, {1, 0}},
    {"UpWinsOverDown", {SDL_SCANCODE_W, SDL_SCANCODE_S}, {0, 1}, {0, 1}},
    {"LeftWinsOverRight", {SDL_SCANCODE_A, SDL_SCANCODE_D}, {-1, 0}, {-1, 0}},
    {"DiagonalStickIsClamped", {SDL_SCANCODE_W, SDL_SCANCODE_D}, {0.70711f, 0.70711f}, {1, 1}},
    {"None", {}, {0, 0}, {0, 0}},
};

// InputManagerKeys brings the fixture and WithParamInterface adds only GetParam(), so SetUp still
// runs afresh for each table row.
class InputManagerDirections : public InputManagerKeys, public testing::WithParamInterface<DirectionCase> {};

TEST_P(InputManagerDirections, GameKeysDrivePlayerOnesStickAndDirectionPad)
{
    // The keys are queued together and read by a single tick, so opposing keys such as W and S
    // meet in the same read and the rule for which one wins is what gets tested.
    for (SDL_Scancode scancode : GetParam().keys)
        pushKey(scancode, true);
    tick();
    EXPECT_TRUE(pad0().connected);
    // The stick needs a tolerance because the diagonal is divided by its length; the direction pad
    // holds whole steps and is compared exactly.
    EXPECT_NEAR(pad0().leftStick.x, GetParam().stick.x, 1e-4);
    EXPECT_NEAR(pad0().leftStick.y, GetParam().stick.y, 1e-4);
    EXPECT_EQ(pad0().dpad.x, GetParam().dpad.x);
    EXPECT_EQ(pad0().dpad.y, GetParam().dpad.y);
    // The direction keys move the sticks only; they press no slot.
    for (int slot = 0; slot < kPadSlots; ++slot)
        EXPECT_EQ(pad0().value[slot], 0.0f) << slot;
    // The keyboard connects slot 0 only. The other player slots must stay unconnected, or a single
    // player at the keyboard would show up as several.
    for (int slot = 1; slot < kPlayerSlots; ++slot)
        EXPECT_FALSE(manager->pad(slot).connected);
}

std::string directionName(const testing::TestParamInfo<DirectionCase>& info)
{
    return info.param.what;
}

INSTANTIATE_TEST_SUITE_P(Keys, InputManagerDirections, testing::ValuesIn(kDirectionCases), directionName);

// Checks the per-direction words behind the stick. S and D held together set words 1 and 3 to
// exactly 1 and leave words 0 and 2 at 0.
TEST_F(InputManagerKeys, DirectionWordsFollowTheirBindings)
{
    pushKey(SDL_SCANCODE_S, true);
    pushKey(SDL_SCANCODE_D, true);
    tick();
    EXPECT_EQ(manager->directionKeyDown[0], 0u);
    EXPECT_EQ(manager->directionKeyDown[1], 1u);
    EXPECT_EQ(manager->directionKeyDown[2], 0u);
    EXPECT_EQ(manager->directionKeyDown[3], 1u);
}

// A key and the one pad slot it must press. Two keys may share a slot: Tab and E both press
// PAD_TRIGGER_RIGHT1, Escape and left Shift both press PAD_START.
struct ActionCase {
    SDL_Scancode scancode;
    int slot;
};

// The default game keys of the actions beyond the four directions.
const ActionCase kActionCases[] = {
    {SDL_SCANCODE_LEFT, PAD_SQUARE},         {SDL_SCANCODE_RIGHT, PAD_CIRCLE},
    {SDL_SCANCODE_UP, PAD_TRIANGLE},         {SDL_SCANCODE_SPACE, PAD_X},
    {SDL_SCANCODE_TAB, PAD_TRIGGER_RIGHT1},  {SDL_SCANCODE_E, PAD_TRIGGER_RIGHT1},
    {SDL_SCANCODE_Q, PAD_TRIGGER_LEFT1},     {SDL_SCANCODE_ESCAPE, PAD_START},
    {SDL_SCANCODE_LSHIFT, PAD_START},        {SDL_SCANCODE_PAGEDOWN, PAD_SELECT},
    {SDL_SCANCODE_LCTRL, PAD_TRIGGER_LEFT2},
};

class InputManagerActions : public InputManagerKeys, public testing::WithParamInterface<ActionCase> {};

TEST_P(InputManagerActions, GameKeysPressTheirSlotWhileDown)
{
    key(GetParam().scancode, true);
    // Going through every slot, not just the expected one, also catches a key that presses a
    // second slot by mistake.
    for (int slot = 0; slot < kPadSlots; ++slot)
        EXPECT_EQ(pad0().value[slot], slot == GetParam().slot ? 1.0f : 0.0f) << slot;
    EXPECT_TRUE(padPressed(pad0(), GetParam().slot));
    key(GetParam().scancode, false);
    EXPECT_EQ(pad0().value[GetParam().slot], 0.0f);
    // The release edge compares this tick's value with the previous one, so it holds only in the
    // tick that read the key going up.
    EXPECT_TRUE(padReleased(pad0(), GetParam().slot));
}

INSTANTIATE_TEST_SUITE_P(Keys, InputManagerActions, testing::ValuesIn(kActionCases));

// inputPressedOnce() is a query with a side effect: when it answers true it sets the slot's latch,
// and a set latch makes it answer false. The latch is cleared by a tick that finds the button up,
// so a held button counts once and a new press needs a release first.
TEST_F(InputManagerKeys, LatchesLastUntilTheTickEndsWithTheButtonUp)
{
    key(SDL_SCANCODE_SPACE, true);
    EXPECT_TRUE(inputPressedOnce(pad0(), PAD_X));
    tick();
    EXPECT_FALSE(inputPressedOnce(pad0(), PAD_X)); // still held
    EXPECT_EQ(pad0().latch[PAD_X], 1);
    key(SDL_SCANCODE_SPACE, false);
    EXPECT_EQ(pad0().latch[PAD_X], 0);
    key(SDL_SCANCODE_SPACE, true);
    EXPECT_TRUE(inputPressedOnce(pad0(), PAD_X));
}

// Both events are taken by the same tick, and the key's final state is up. Reading only that state
// would lose a quick tap, so the press must show as 1 for this tick and fall to 0, with a release
// edge, in the next.
TEST_F(InputManagerKeys, APressAndReleaseWithinOneTickCountsForThatTick)
{
    pushKey(SDL_SCANCODE_SPACE, true);
    pushKey(SDL_SCANCODE_SPACE, false);
    tick();
    EXPECT_EQ(pad0().value[PAD_X], 1.0f);
    EXPECT_TRUE(inputPressedOnce(pad0(), PAD_X));
    tick();
    EXPECT_EQ(pad0().value[PAD_X], 0.0f) << "once";
    EXPECT_TRUE(padReleased(pad0(), PAD_X));
}

// The setters store whatever they are given and the getters hand it back, even 999. The range
// matters when keys are read: a code outside it presses nothing. An action number that does not
// exist, such as 42, reads as key 0.
TEST_F(InputManagerKeys, RemappedKeysAndOutOfRangeCodes)
{
    manager->setBindingKey(MOVE_JUMP, inputkit::KEY_J);
    manager->setBindingAlternateKey(MOVE_JUMP, 999); // from a damaged options file
    manager->setBindingKey(MOVE_SPECIAL, -5);
    EXPECT_EQ(manager->bindingKey(MOVE_JUMP), inputkit::KEY_J);
    EXPECT_EQ(manager->bindingAlternateKey(MOVE_JUMP), 999);
    EXPECT_EQ(manager->bindingKey(42), 0);
    // Space was the default for the jump and must do nothing once J has replaced it.
    key(SDL_SCANCODE_SPACE, true);
    EXPECT_EQ(pad0().value[PAD_X], 0.0f);
    key(SDL_SCANCODE_J, true);
    EXPECT_EQ(pad0().value[PAD_X], 1.0f);
    // The action bound to -5 stays up; the bad code must neither press its slot nor upset the
    // valid binding beside it.
    EXPECT_EQ(pad0().value[PAD_TRIANGLE], 0.0f);
    // A reset restores both columns: the first key goes back to Space and the stored 999 in the
    // alternate column becomes 0.
    manager->resetKeyMapping();
    EXPECT_EQ(manager->bindingKey(MOVE_JUMP), inputkit::KEY_SPACE);
    EXPECT_EQ(manager->bindingAlternateKey(MOVE_JUMP), 0);
}

// One menu key with the slots and the push it gives. The slots are a list because Escape presses
// two of them, PAD_TRIANGLE and PAD_START, while the direction keys press none. Tab and left Ctrl
// have empty rows since they act only as game keys.
struct MenuCase {
    SDL_Scancode scancode;
    std::vector<int> slots; // pressed on the pad
    Vec2 stick;             // the left stick's and the direction pad's push
};

// While the game keys are off (the front end) the keyboard plays the pad through the menus' keys:
// each key presses the pad button of its menu action, and the directions push the sticks.
const MenuCase kMenuCases[] = {
    {SDL_SCANCODE_ESCAPE, {PAD_TRIANGLE, PAD_START}, {0, 0}},
    {SDL_SCANCODE_BACKSPACE, {PAD_TRIANGLE}, {0, 0}},
    {SDL_SCANCODE_RETURN, {PAD_X}, {0, 0}},
    {SDL_SCANCODE_SPACE, {PAD_X}, {0, 0}},
    {SDL_SCANCODE_Q, {PAD_TRIGGER_LEFT1}, {0, 0}},
    {SDL_SCANCODE_E, {PAD_TRIGGER_RIGHT1}, {0, 0}},
    {SDL_SCANCODE_W, {}, {0, 1}},
    {SDL_SCANCODE_UP, {}, {0, 1}},
    {SDL_SCANCODE_DOWN, {}, {0, -1}},
    {SDL_SCANCODE_A, {}, {-1, 0}},
    {SDL_SCANCODE_RIGHT, {}, {1, 0}},
    {SDL_SCANCODE_TAB, {}, {0, 0}},
    {SDL_SCANCODE_LCTRL, {}, {0, 0}},
};

// Derives from InputFixture directly, not from InputManagerKeys, whose SetUp would switch the game
// keys on.
class InputManagerMenuKeys : public InputFixture, public testing::WithParamInterface<MenuCase> {};

TEST_P(InputManagerMenuKeys, WhileTheGameKeysAreOffTheMenuKeysPlayThePad)
{
    start();
    tick();
    key(GetParam().scancode, true);
    const std::vector<int>& slots = GetParam().slots;
    for (int slot = 0; slot < kPadSlots; ++slot)
        EXPECT_EQ(pad0().value[slot], std::count(slots.begin(), slots.end(), slot) ? 1.0f : 0.0f) << slot;
    EXPECT_EQ(pad0().leftStick.x, GetParam().stick.x);
    EXPECT_EQ(pad0().leftStick.y, GetParam().stick.y);
    EXPECT_EQ(pad0().dpad.y, GetParam().stick.y);
}

INSTANTIATE_TEST_SUITE_P(Keys, InputManagerMenuKeys, testing::ValuesIn(kMenuCases));

// The key goes down while the window is inactive, and no second key event follows. Slot 0 must be
// unconnected during that time, then show the held key in the first tick after the window is
// active again.
TEST_F(InputFixture, TheKeyboardIsReadOnlyWhileTheWindowIsActive)
{
    start().setGameKeysActive(true);
    gfx::g_windowActive = false;
    key(SDL_SCANCODE_SPACE, true);
    EXPECT_FALSE(pad0().connected);
    gfx::g_windowActive = true;
    tick();
    EXPECT_TRUE(pad0().connected);
    EXPECT_EQ(pad0().value[PAD_X], 1.0f); // the key state caught up with what happened meanwhile
}

// Base of the controller cases. The game keys stay off unless a case turns them on, and
// writeHatProfile() is called before start(), so that the profile exists when the controller is
// matched.
class InputManagerController : public InputFixture {
protected:
    void writeHatProfile()
    {
        std::filesystem::create_directory(folder.file("joypads"));
        // The ids in the file are hexadecimal text: "1234" and "0042" match the controller made
        // with 0x1234 and 0x0042. Button numbers count from one, so Key="2" is button 1 and
        // Key="1" is button 0.
        writeWholeFile(folder.file("joypads/hat.xml"),
                       "<PadAttributes><Joypad VendorID=\"1234\" ProductID=\"0042\" Description=\"hat pad\"/>"
                       "<BasicAttack Key=\"2\"/><Jump Key=\"1\"/><DpadPov Key=\"1\"/></PadAttributes>");
    }
};

TEST_F(InputManagerController, AControllerFillsSlotZeroThroughTheBuiltInProfile)
{
    VirtualController controller(0x1111, 0x2222);
    start();
    ASSERT_EQ(manager->joypadCount, 1);
    // No profile file names this controller, so it gets the built-in profile, which is the last in
    // the list.
    EXPECT_EQ(manager->joypadProfile[0], JoypadProfiles::instance().count() - 1);
    controller.setAxis(0, 32767);   // left x
    controller.setAxis(1, 32767);   // left y, down
    // Half of the axis travel reads as 0.286 and not 0.5, so the stick's response is not a plain
    // division by the axis range.
    controller.setAxis(2, -16384);  // right x
    controller.setAxis(5, 0);       // right y
    controller.setButton(3, true);  // square
    controller.setButton(10, true); // stick left
    controller.setButton(12, true); // direction pad up
    controller.setButton(13, true); // and right
    tick();
    const PadState& pad = pad0();
    EXPECT_TRUE(pad.connected);
    EXPECT_NEAR(pad.leftStick.x, 0.70711f, 1e-4); // (1, -1) divided by its length
    EXPECT_NEAR(pad.leftStick.y, -0.70711f, 1e-4);
    EXPECT_NEAR(pad.rightStick.x, -0.286f, 1e-6);
    EXPECT_EQ(pad.rightStick.y, 0.0f);
    EXPECT_EQ(pad.value[PAD_SQUARE], 1.0f);
    EXPECT_EQ(pad.value[PAD_STICK_LEFT], 1.0f);
    EXPECT_EQ(pad.value[PAD_X], 0.0f);
    EXPECT_EQ(pad.value[PAD_UP], 1.0f);
    EXPECT_EQ(pad.value[PAD_RIGHT], 1.0f);
    EXPECT_EQ(pad.value[PAD_DOWN], 0.0f);
    // The direction pad vector follows the up and right buttons and keeps both steps whole, unlike
    // the left stick above, which is cut back to length 1.
    EXPECT_EQ(pad.dpad.x, 1.0f);
    EXPECT_EQ(pad.dpad.y, 1.0f);
}

// This pad numbers its axes differently: 2 and 5 are triggers, which rest at -32768, where the
// built-in profile has the right stick in the case above. Without the added mapping the resting
// triggers would read as a right stick pushed into a corner. The first half checks the rest state,
// the second that each control reaches its proper slot.
TEST_F(InputManagerController, ACommonPadWithItsTriggersAtRestCentresBothSticks)
{
    VirtualController controller(0x7A01, 0x0003, 6, kCommonPadButtons, 1);
    controller.setAxis(2, -32768); // the triggers at rest
    controller.setAxis(5, -32768);
    // The mapping is added before start(), so it is known when the manager takes the controller.
    controller.addMapping(kCommonPadMapping);
    start();
    ASSERT_EQ(manager->joypadCount, 1);
    EXPECT_EQ(manager->joypadProfile[0], JoypadProfiles::instance().count() - 1);
    tick();
    EXPECT_TRUE(pad0().connected);
    EXPECT_EQ(pad0().leftStick.x, 0.0f);
    EXPECT_EQ(pad0().leftStick.y, 0.0f);
    EXPECT_EQ(pad0().rightStick.x, 0.0f);
    EXPECT_EQ(pad0().rightStick.y, 0.0f);
    for (int slot = 0; slot < kPadSlots; ++slot)
        EXPECT_EQ(pad0().value[slot], 0.0f) << slot;

    // The built-in profile's slots from the pad's own numbering.
    controller.setAxis(3, 32767);  // right x
    // Up is the negative end of the axis and the positive end of the record, so -32768 must come
    // out as a positive y.
    controller.setAxis(4, -32768); // right y, up
    controller.setAxis(2, 32767);  // the triggers
    controller.setAxis(5, 32767);
    controller.setButton(0, true); // south
    controller.setButton(2, true); // west
    controller.setButton(5, true); // right shoulder
    controller.setButton(7, true); // start
    controller.setHat(0, SDL_HAT_DOWN);
    tick();
    const PadState& pad = pad0();
    EXPECT_NEAR(pad.rightStick.x, 0.70711f, 1e-4); // (1, 1) divided by its length
    EXPECT_NEAR(pad.rightStick.y, 0.70711f, 1e-4);
    EXPECT_EQ(pad.leftStick.x, 0.0f);
    EXPECT_EQ(pad.leftStick.y, 0.0f);
    // The triggers are axes on this pad but slots in the record, so fully pulled they appear here
    // as plain presses, and the hat appears as PAD_DOWN.
    const int down[] = {
        PAD_X, PAD_SQUARE, PAD_TRIGGER_RIGHT1, PAD_START, PAD_TRIGGER_LEFT2, PAD_TRIGGER_RIGHT2, PAD_DOWN};
    for (int slot = 0; slot < kPadSlots; ++slot)
        EXPECT_EQ(pad.value[slot], std::count(std::begin(down), std::end(down), slot) ? 1.0f : 0.0f) << slot;
    EXPECT_EQ(pad.dpad.y, -1.0f);
}

// The level is set by hand between two ticks. The next controller read puts it back to 0, and the
// request counter shows that nothing was sent to the device on the way.
TEST_F(InputManagerController, TheControllerReadResetsTheRumbleLevelAndPlaysNothing)
{
    VirtualController controller(0x1111, 0x2222);
    start();
    tick();
    pad0().rumble = 0.8f;
    tick();
    EXPECT_EQ(pad0().rumble, 0.0f);
    EXPECT_EQ(controller.rumbleRequests, 0);
}

// A hat position, the four direction slots it presses and the resulting vector. Diagonal positions
// press two slots at once: SDL_HAT_RIGHTDOWN gives right and down, hence (1, -1).
struct HatCase {
    std::uint8_t hat;
    bool up, down, right, left;
    Vec2 dpad;
};

const HatCase kHatCases[] = {
    {SDL_HAT_UP, true, false, false, false, {0, 1}},
    {SDL_HAT_RIGHTUP, true, false, true, false, {1, 1}},
    {SDL_HAT_RIGHTDOWN, false, true, true, false, {1, -1}},
    {SDL_HAT_LEFT, false, false, false, true, {-1, 0}},
    {SDL_HAT_LEFTUP, true, false, false, true, {-1, 1}},
    {SDL_HAT_CENTERED, false, false, false, false, {0, 0}},
};

class InputManagerHat : public InputManagerController, public testing::WithParamInterface<HatCase> {};

TEST_P(InputManagerHat, AHatProfileReadsTheDirectionPadFromTheHat)
{
    writeHatProfile();
    VirtualController controller(0x1234, 0x0042);
    start();
    // Index 0 shows that the profile from the file was matched and not the built-in one, which
    // sits at the end of the list. The expectations below mean nothing without that, so the case
    // stops here if it fails.
    ASSERT_EQ(manager->joypadProfile[0], 0);
    controller.setHat(0, GetParam().hat);
    controller.setButton(12, true); // ignored: the hat serves
    controller.setButton(1, true);  // BasicAttack Key="2"
    tick();
    const PadState& pad = pad0();
    EXPECT_EQ(pad.value[PAD_UP], GetParam().up ? 1.0f : 0.0f);
    EXPECT_EQ(pad.value[PAD_DOWN], GetParam().down ? 1.0f : 0.0f);
    EXPECT_EQ(pad.value[PAD_RIGHT], GetParam().right ? 1.0f : 0.0f);
    EXPECT_EQ(pad.value[PAD_LEFT], GetParam().left ? 1.0f : 0.0f);
    EXPECT_EQ(pad.dpad.x, GetParam().dpad.x);
    EXPECT_EQ(pad.dpad.y, GetParam().dpad.y);
    EXPECT_EQ(pad.value[PAD_SQUARE], 1.0f);
    EXPECT_EQ(pad.value[PAD_X], 0.0f); // Jump is button 0
}

INSTANTIATE_TEST_SUITE_P(Directions, InputManagerHat, testing::ValuesIn(kHatCases));

// The controller gives x = 0.286 and the W key replaces y alone. The sum of both has length
// sqrt(0.286 * 0.286 + 1) = 1.040, so the result is about (0.275, 0.961). Had the key replaced the
// whole stick, x would be 0.
TEST_F(InputManagerController, KeysAddToTheControllerAndKeepItsOtherComponents)
{
    VirtualController controller(0x1111, 0x2222);
    start().setGameKeysActive(true);
    controller.setAxis(0, 16384);
    pushKey(SDL_SCANCODE_W, true);
    pushKey(SDL_SCANCODE_SPACE, true);
    tick();
    // (0.286, 1) is longer than 1: the keys' rule divides it by its length.
    const f32 length = std::sqrt(0.286f * 0.286f + 1.0f);
    EXPECT_NEAR(pad0().leftStick.x, 0.286f / length, 1e-6);
    EXPECT_NEAR(pad0().leftStick.y, 1.0f / length, 1e-6);
    EXPECT_EQ(pad0().value[PAD_X], 1.0f);
}

// A second controller drives slot 1 (a two-player match's second side); a third finds no slot,
// and the searches never attach one controller twice.
TEST_F(InputManagerController, ASecondControllerDrivesSlotOneAndAThirdIsLeftOut)
{
    VirtualController first(0x1111, 0x2222);
    VirtualController second(0x3333, 0x4444);
    VirtualController third(0x5555, 0x6666);
    start();
    ASSERT_EQ(manager->joypadCount, 2);
    second.setButton(3, true);
    // One tick more than the interval, so that at least one further search runs while a third
    // controller is waiting.
    tick(kReenumerateTicks + 1);
    EXPECT_EQ(manager->joypadCount, 2);
    for (int slot = 2; slot < kPlayerSlots; ++slot)
        EXPECT_EQ(manager->joypads[slot], nullptr);
    EXPECT_TRUE(manager->pad(1).connected);
    EXPECT_EQ(manager->pad(1).value[PAD_SQUARE], 1.0f);
    EXPECT_EQ(pad0().value[PAD_SQUARE], 0.0f);
}

// Unplugging the first controller frees slot 0 alone: the second keeps slot 1, and the next
// search fills slot 0 with a controller attached meanwhile, not with the second again.
TEST_F(InputManagerController, AFreedSlotIsFilledByTheNextSearchAndTheOtherKeepsItsSlot)
{
    // Held by pointer, unlike the second controller.
    auto first = std::make_unique<VirtualController>(0x1111, 0x2222);
    VirtualController second(0x3333, 0x4444);
    start();
    ASSERT_EQ(manager->joypadCount, 2);
    first->detach();
    tick();
    EXPECT_EQ(manager->joypadCount, 1);
    EXPECT_EQ(manager->joypads[0], nullptr);
    EXPECT_NE(manager->joypads[1], nullptr);
    // A full interval passes with no new controller present, so a search runs whose only candidate
    // is the one already in slot 1.
    tick(kReenumerateTicks);
    EXPECT_EQ(manager->joypadCount, 1) << "the second is not taken for slot 0";
    EXPECT_EQ(manager->joypads[0], nullptr);
    VirtualController third(0x5555, 0x6666);
    third.setButton(3, true);
    tick(kReenumerateTicks + 1);
    EXPECT_EQ(manager->joypadCount, 2);
    EXPECT_NE(manager->joypads[0], nullptr);
    EXPECT_EQ(pad0().value[PAD_SQUARE], 1.0f);
    // The button belongs to the controller in slot 0; its absence in slot 1 shows that the two
    // records are not mixed up after the refill.
    EXPECT_EQ(manager->pad(1).value[PAD_SQUARE], 0.0f);
}

// With the window active the keyboard goes on serving slot 0, so the slot stays connected when the
// controller goes. Its held button must not stick: the value drops to 0 and gives an ordinary
// release edge.
TEST_F(InputManagerController, UnpluggedWhileTheKeyboardIsReadSlotZeroRestartsFromZero)
{
    VirtualController controller(0x1111, 0x2222);
    start();
    controller.setButton(3, true);
    tick();
    ASSERT_EQ(pad0().value[PAD_SQUARE], 1.0f);
    controller.detach();
    tick();
    EXPECT_EQ(manager->joypadCount, 0);
    EXPECT_EQ(manager->joypads[0], nullptr);
    EXPECT_TRUE(pad0().connected);
    EXPECT_EQ(pad0().value[PAD_SQUARE], 0.0f);
    EXPECT_TRUE(padReleased(pad0(), PAD_SQUARE));
}

// With the window inactive there is no keyboard to keep slot 0 alive, so the slot really
// disconnects. Values and latches are cleared, playerIndex stays, and wasConnected is true for
// exactly one tick, which lets a reader notice the loss.
TEST_F(InputManagerController, UnpluggedWhileTheWindowIsInactiveSlotZeroReadsJustDisconnected)
{
    VirtualController controller(0x1111, 0x2222);
    start();
    controller.setButton(3, true);
    tick();
    // Set by hand so that the check below sees the disconnect clear it; otherwise it would be 0
    // from the start.
    pad0().latch[PAD_SQUARE] = 1;
    gfx::g_windowActive = false;
    controller.detach();
    tick();
    EXPECT_FALSE(pad0().connected);
    EXPECT_TRUE(pad0().wasConnected);
    EXPECT_EQ(pad0().value[PAD_SQUARE], 0.0f);
    EXPECT_EQ(pad0().latch[PAD_SQUARE], 0);
    EXPECT_EQ(pad0().playerIndex, 0u);
    tick();
    EXPECT_FALSE(pad0().connected);
    EXPECT_FALSE(pad0().wasConnected);
}

TEST_F(InputManagerController, AMissingControllerIsLookedForEveryNinetyTicks)
{
    start();
    tick(); // the search of tick 0 finds nothing
    VirtualController controller(0x1111, 0x2222);
    controller.setButton(3, true);
    // Together with the tick above this makes kReenumerateTicks ticks, numbered from 0, so the
    // next search falls on the tick after them.
    tick(kReenumerateTicks - 1);
    EXPECT_EQ(manager->joypadCount, 0);
    tick();
    EXPECT_EQ(manager->joypadCount, 1);
    EXPECT_EQ(pad0().value[PAD_SQUARE], 0.0f); // found this tick, read from the next
    tick();
    EXPECT_EQ(pad0().value[PAD_SQUARE], 1.0f);
}

// Mouse cases with game keys on, since dragging steers only then. The tick in SetUp gives the
// button and cursor queries an earlier state to compare with.
class InputManagerMouse : public InputFixture {
protected:
    void SetUp() override
    {
        InputFixture::SetUp();
        start().setGameKeysActive(true);
        manager->setMouseSensitivity(100); // full deflection at 10 counts
        tick();
    }
};

// Motion adds up over the drag: (3, -4) gives 3 / 10 and 4 / 10, and 30 more counts make the sum
// (33, -4). That is beyond full deflection, so the stick is divided by its length, 33 / 33.24 =
// 0.993, and keeps its direction. The 4 counts of the first tick are dropped and do not enter the
// sum.
TEST_F(InputManagerMouse, DraggingWithTheLeftButtonSteersTheStickFromTheSecondTick)
{
    pushMouseButton(SDL_BUTTON_LEFT, true);
    pushMouseMotion(4, 0);
    tick();
    EXPECT_EQ(manager->mouseDragX, 0); // the first tick only resets
    EXPECT_EQ(pad0().leftStick.x, 0.0f);
    pushMouseMotion(3, -4);
    tick();
    EXPECT_EQ(manager->mouseDragX, 3);
    EXPECT_NEAR(pad0().leftStick.x, 0.3f, 1e-6);
    EXPECT_NEAR(pad0().leftStick.y, 0.4f, 1e-6); // up the screen is forward
    pushMouseMotion(30, 0);
    tick();
    EXPECT_NEAR(pad0().leftStick.x, 33.0f / std::sqrt(33.0f * 33.0f + 16.0f), 1e-5);
}

// Only the steering depends on the game keys. The button query still answers, so other users of
// the mouse are not affected by the switch.
TEST_F(InputManagerMouse, NoSteeringWhileTheGameKeysAreOff)
{
    manager->setGameKeysActive(false);
    pushMouseButton(SDL_BUTTON_LEFT, true);
    tick();
    pushMouseMotion(5, 5);
    tick();
    EXPECT_EQ(pad0().leftStick.x, 0.0f);
    EXPECT_TRUE(manager->mouseButtonDown(0));
}

// Each query sets the current tick against the one before, so an edge is true for a single tick.
// Indices here count from 0, left then right: SDL_BUTTON_LEFT is 0 and SDL_BUTTON_RIGHT is 1.
TEST_F(InputManagerMouse, ButtonAndCursorQueriesCompareWithTheLastTick)
{
    pushMouseButton(SDL_BUTTON_RIGHT, true, 20, 30);
    tick();
    EXPECT_TRUE(manager->mouseButtonDown(1));
    EXPECT_TRUE(manager->mouseButtonPressed(1));
    EXPECT_TRUE(manager->mouseButtonChanged(1));
    EXPECT_FALSE(manager->mouseButtonDown(3));
    EXPECT_EQ(manager->cursorPosition().x, 20);
    EXPECT_TRUE(manager->cursorMoved());
    tick();
    EXPECT_FALSE(manager->mouseButtonPressed(1));
    EXPECT_FALSE(manager->cursorMoved());
    pushMouseButton(SDL_BUTTON_RIGHT, false, 20, 30);
    pushMouseMotion(2, 1, 22, 31);
    tick();
    EXPECT_TRUE(manager->mouseButtonReleased(1));
    EXPECT_EQ(manager->mouseMotion().x, 2);
    EXPECT_TRUE(manager->mouseMotionChanged());
    tick();
    // The motion went from (2, 1) to (0, 0), which is a change too. Only the tick after that, zero
    // against zero, reports none.
    EXPECT_TRUE(manager->mouseMotionChanged()); // back to no motion
    tick();
    EXPECT_FALSE(manager->mouseMotionChanged());
}

// The largest valid coordinate is the size less one: 900 on a height of 600 becomes 599. A width
// of 0 would make that limit -1, so the answer is then 0.
TEST_F(InputManagerMouse, ClampToScreenAndSensitivity)
{
    manager->screenWidth = 800;
    manager->screenHeight = 600;
    EXPECT_EQ(manager->clampToScreen({-5, 900}).x, 0);
    EXPECT_EQ(manager->clampToScreen({-5, 900}).y, 599);
    EXPECT_EQ(manager->clampToScreen({1000, 10}).x, 799);
    manager->screenWidth = 0;
    EXPECT_EQ(manager->clampToScreen({5, 5}).x, 0);
    // The divisor grows as the sensitivity falls: 100 reaches full deflection at 10 counts, 50
    // divides by 160.
    manager->setMouseSensitivity(50);
    EXPECT_EQ(manager->mouseDragDivisor, 160.0f);
}

// A foreground device of a window in the background: every read fails and acquiring reports lost
// input for as long as the focus is away. The reads give up for the tick instead of retrying.
TEST_F(InputFixture, ALostMouseDoesNotHoldTheTickAndIsWonBack)
{
    ASSERT_TRUE(win::initialiseVideo());
    ASSERT_TRUE(win::registerClass("input manager test", win::defWindowProc));
    gfx::g_windowHandle = win::createWindow("input manager test", "", 0, 0, 0, 64, 64);
    ASSERT_NE(gfx::g_windowHandle, nullptr);
    // Focus events are addressed by SDL window id, so the native window behind the handle is
    // needed to send them to this very window.
    const u32 id = SDL_GetWindowID(static_cast<SDL_Window*>(win::nativeWindow(gfx::g_windowHandle)));
    start().setGameKeysActive(true);
    gfx::g_windowActive = false; // as the window procedure has it while the focus is away
    pushWindowFocus(id, false);
    pushMouseButton(SDL_BUTTON_LEFT, true);
    // Several ticks without focus: each has to return although the mouse cannot be read, and the
    // button pushed meanwhile must not show.
    tick(3);
    EXPECT_FALSE(manager->mouseButtonDown(0));
    pushWindowFocus(id, true);
    gfx::g_windowActive = true;
    tick(); // acquired again
    tick();
    EXPECT_TRUE(manager->mouseButtonDown(0));
    key(SDL_SCANCODE_SPACE, true);
    EXPECT_EQ(pad0().value[PAD_X], 1.0f);
    // The manager goes before the window, and the global handle is put back to null so that later
    // tests do not meet a destroyed window.
    manager.reset();
    win::destroyWindow(gfx::g_windowHandle);
    gfx::g_windowHandle = nullptr;
    win::unregisterClass("input manager test");
}

// Recording cases build the manager themselves in place of start(): the name and the mode must be
// set before init(), which opens the file.
class InputManagerRecording : public InputFixture {
protected:
    // Records `frames` ticks of alternating keys into the file, ending the run by `finish`.
    void record(int frames, bool stopExplicitly)
    {
        manager = std::make_unique<InputManager>(&scheduler);
        manager->setRecordFileName("take.rec");
        manager->startRecording();
        manager->init();
        manager->setGameKeysActive(true);
        for (int i = 0; i < frames; ++i) {
            // Space is down on even ticks and D on every third, so the two repeat together only
            // after six ticks and a frame played back out of place is likely to differ.
            pushKey(SDL_SCANCODE_SPACE, i % 2 == 0);
            pushKey(SDL_SCANCODE_D, i % 3 == 0);
            tick();
            recorded.push_back(pad0());
        }
        // Without the explicit stop the frames still in the buffer are left for the manager's
        // destructor to write.
        if (stopExplicitly)
            manager->stopRecording();
        manager.reset();
    }

    // One copy of slot 0 per recorded tick; entry i is what playback has to show at its tick i.
    std::vector<PadState> recorded;
};

TEST_F(InputManagerRecording, EveryFrameReachesTheFileAndPlaysBack)
{
    const int frames = kRecordBufferFrames + 5; // one whole buffer and a tail
    record(frames, true);
    // The file is nothing but frames, with no header, so its size is the frame count times the
    // frame size. Going past one buffer covers both the write of a full buffer and that of the
    // partly filled rest.
    EXPECT_EQ(std::filesystem::file_size("take.rec"), std::uintmax_t(frames) * sizeof(InputRecordFrame));

    manager = std::make_unique<InputManager>(&scheduler);
    manager->setRecordFileName("take.rec");
    manager->startPlayback();
    manager->init();
    manager->setGameKeysActive(true);
    pushKey(SDL_SCANCODE_W, true); // the devices are not read during playback
    for (int i = 0; i < frames; ++i) {
        tick();
        ASSERT_EQ(pad0().leftStick.x, recorded[i].leftStick.x) << i;
        // The recording never pushed the stick up or down, so a y other than 0 could come only
        // from the W key held now.
        ASSERT_EQ(pad0().leftStick.y, 0.0f) << i;
        ASSERT_EQ(pad0().value[PAD_X], recorded[i].value[PAD_X]) << i;
        ASSERT_EQ(pad0().previous[PAD_X], recorded[i].previous[PAD_X]) << i;
        ASSERT_EQ(pad0().connected, 1) << i;
    }
    // With a null array and SDL_PEEKEVENT the call only counts the queued key events. Zero means
    // the queue was still emptied, so old events cannot pile up and act once playback is over.
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYUP), 0); // taken all the same
}

// The explicit stop is left out here, and seven frames must still reach the file.
TEST_F(InputManagerRecording, TheTailIsWrittenWhenTheManagerGoes)
{
    record(7, false);
    const std::string bytes = readWholeFile(folder.file("take.rec"));
    ASSERT_EQ(bytes.size(), 7 * sizeof(InputRecordFrame));
    InputRecordFrame frame;
    // Copied out because the string's bytes need not be aligned for the frame type. The offset of
    // 6 frames selects the last of the seven.
    std::memcpy(&frame, bytes.data() + 6 * sizeof frame, sizeof frame);
    EXPECT_EQ(frame.value[PAD_X], 1.0f); // tick 6 held space
    EXPECT_EQ(frame.sticks[0], 1.0f);    // and D
    EXPECT_EQ(frame.connected, 1);
    const InputRecordFrame zero = {};
    EXPECT_EQ(std::memcmp(frame.zero0, zero.zero0, sizeof zero.zero0), 0);
}

// The directory does not exist, so init() cannot open the file. It falls back to RECORD_OFF and
// goes on, and a missing recording does not leave the player without input.
TEST_F(InputManagerRecording, AFileThatCannotBeOpenedSwitchesRecordingOff)
{
    manager = std::make_unique<InputManager>(&scheduler);
    manager->setRecordFileName("missing/take.rec");
    manager->startPlayback();
    manager->init();
    EXPECT_EQ(manager->recordMode, RECORD_OFF);
    key(SDL_SCANCODE_SPACE, true);
    EXPECT_EQ(pad0().value[PAD_X], 1.0f); // the devices are read instead
}

// A played-back file is outside input: each recorded number reaches slot 0 in the range the
// devices give it, NaN as 0; frames within range play back exactly.
TEST_F(InputManagerRecording, PlaybackReadsEachRecordedValueIntoItsRange)
{
    // One damaged or valid field, how to read it back, and the value it must have become. The
    // lambdas capture nothing, which is what lets them convert to plain function pointers.
    struct Case {
        const char* name;
        void (*write)(InputRecordFrame& frame);
        f32 (*read)(const PadState& pad);
        f32 expected;
    };
    const Case cases[] = {
        {"stick in range", [](InputRecordFrame& f) { f.sticks[0] = 0.25f; },
         [](const PadState& p) { return p.leftStick.x; }, 0.25f},
        {"stick +inf", [](InputRecordFrame& f) { f.sticks[1] = INFINITY; },
         [](const PadState& p) { return p.leftStick.y; }, 1.0f},
        {"stick -inf", [](InputRecordFrame& f) { f.sticks[0] = -INFINITY; },
         [](const PadState& p) { return p.leftStick.x; }, -1.0f},
        {"stick NaN", [](InputRecordFrame& f) { f.sticks[1] = std::nanf(""); },
         [](const PadState& p) { return p.leftStick.y; }, 0.0f},
        {"stick too far", [](InputRecordFrame& f) { f.sticks[0] = 7.0f; },
         [](const PadState& p) { return p.leftStick.x; }, 1.0f},
        {"right stick NaN", [](InputRecordFrame& f) { f.sticks[2] = std::nanf(""); },
         [](const PadState& p) { return p.rightStick.x; }, 0.0f},
        {"right stick -1e30", [](InputRecordFrame& f) { f.sticks[3] = -1e30f; },
         [](const PadState& p) { return p.rightStick.y; }, -1.0f},
        {"dpad +inf", [](InputRecordFrame& f) { f.sticks[4] = INFINITY; },
         [](const PadState& p) { return p.dpad.x; }, 1.0f},
        {"dpad NaN", [](InputRecordFrame& f) { f.sticks[5] = std::nanf(""); },
         [](const PadState& p) { return p.dpad.y; }, 0.0f},
        {"dpad between steps", [](InputRecordFrame& f) { f.sticks[5] = -0.8f; },
         [](const PadState& p) { return p.dpad.y; }, -1.0f},
        {"button +inf", [](InputRecordFrame& f) { f.value[PAD_X] = INFINITY; },
         [](const PadState& p) { return p.value[PAD_X]; }, 1.0f},
        {"button NaN", [](InputRecordFrame& f) { f.value[PAD_X] = std::nanf(""); },
         [](const PadState& p) { return p.value[PAD_X]; }, 0.0f},
        {"button below up", [](InputRecordFrame& f) { f.value[PAD_START] = -3.0f; },
         [](const PadState& p) { return p.value[PAD_START]; }, 0.0f},
        {"previous NaN", [](InputRecordFrame& f) { f.previous[PAD_X] = std::nanf(""); },
         [](const PadState& p) { return p.previous[PAD_X]; }, 0.0f},
        {"rumble -inf", [](InputRecordFrame& f) { f.rumble = -INFINITY; },
         [](const PadState& p) { return p.rumble; }, 0.0f},
        {"rumble NaN", [](InputRecordFrame& f) { f.rumble = std::nanf(""); },
         [](const PadState& p) { return p.rumble; }, 0.0f},
        {"latch 7 on a held button",
         [](InputRecordFrame& f) {
             // The latch needs a held button to be tested at all, since a latch on a button that
             // is up would be cleared to 0.
             f.value[PAD_X] = 1.0f;
             f.latch[PAD_X] = 7;
         },
         [](const PadState& p) { return f32(p.latch[PAD_X]); }, 1.0f},
        {"connected 200", [](InputRecordFrame& f) { f.connected = 200; },
         [](const PadState& p) { return f32(p.connected); }, 1.0f},
    };
    std::string bytes;
    // Each case becomes one frame and playback uses one frame per tick, so the loop further down
    // must go through the cases in the same order.
    for (const Case& c : cases) {
        InputRecordFrame frame = {};
        frame.connected = 1;
        frame.wasConnected = 1;
        c.write(frame);
        bytes.append(reinterpret_cast<const char*>(&frame), sizeof frame);
    }
    writeWholeFile("hostile.rec", bytes);
    manager = std::make_unique<InputManager>(&scheduler);
    manager->setRecordFileName("hostile.rec");
    manager->startPlayback();
    manager->init();
    ASSERT_EQ(manager->recordMode, RECORD_PLAYBACK);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tick();
        const PadState& pad = pad0();
        // This comparison also fails on NaN, which equals nothing, not even itself. The range
        // checks below apply to the whole record, so damage that spills into another field is
        // caught as well.
        EXPECT_EQ(c.read(pad), c.expected);
        for (const Vec2& v : {pad.leftStick, pad.rightStick, pad.dpad}) {
            EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
            EXPECT_LE(std::fabs(v.x), 1.0f);
            EXPECT_LE(std::fabs(v.y), 1.0f);
        }
        for (int slot = 0; slot < kPadSlots; ++slot) {
            // Written as two comparisons that must both hold, so a NaN makes the check fail.
            EXPECT_TRUE(pad.value[slot] >= 0.0f && pad.value[slot] <= 1.0f) << slot;
            EXPECT_TRUE(pad.previous[slot] >= 0.0f && pad.previous[slot] <= 1.0f) << slot;
            EXPECT_LE(pad.latch[slot], 1) << slot;
        }
        EXPECT_TRUE(pad.rumble >= 0.0f && pad.rumble <= 1.0f);
    }
}

// The one manager that is not built by a test: instance() hands back the same object at each call,
// tied to the process-wide scheduler, with each pad record knowing its own player number and no
// callback set.
TEST(InputManager, InstanceIsOneProcessWideManagerInGroupTwo)
{
    InputManager* manager = InputManager::instance();
    EXPECT_EQ(manager, InputManager::instance());
    EXPECT_EQ(manager->group(), SCHED_LUA);
    EXPECT_EQ(manager->scheduler, Scheduler::instance());
    EXPECT_EQ(manager->pad(4).playerIndex, 4u);
    EXPECT_EQ(manager->onKeyCaptured.ref, kLuaNoRef);
}

// A manager that goes while waiting for a key has two things to give back: its place in the
// scheduler, which would otherwise run a destroyed task, and the Lua registry slots of its
// callbacks, which would keep the functions from being collected.
TEST_F(InputFixture, TeardownReleasesTheCallbacksAndUnlinksTheTask)
{
    createScriptState();
    lua_State* L = g_luaState;
    start();
    ASSERT_TRUE(manager->isQueued());
    ASSERT_EQ(runScript(L, "function shown() end function unmapped() end"), "");
    lua_getglobal(L, "shown");
    LuaRef shown = LuaRef::fromTop(L);
    lua_getglobal(L, "unmapped");
    LuaRef unmapped = LuaRef::fromTop(L);
    manager->waitForKeyPress("MOVE_JUMP", true, shown, unmapped);
    // Noted before the reset, because the numbers go away with the manager.
    const int slots[2] = {manager->onKeyCaptured.ref, manager->onKeyUnbound.ref};
    manager.reset();
    for (const SentinelTask& slot : scheduler.wheel)
        EXPECT_TRUE(slot.empty());
    for (int slot : slots) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, slot);
        // A registry slot given back no longer holds the function; Lua may keep a number there for
        // its own list of free slots, so the test asks for "not a function" and not for nil.
        EXPECT_FALSE(lua_isfunction(L, -1)) << "the registry slot was given back";
        lua_pop(L, 1);
    }
    tick(); // nothing left to run
    // The test's own references are cleared while the state is still open, since giving back a
    // registry slot needs a live state.
    shown.clear();
    unmapped.clear();
    closeScriptState();
}

// A name of 400 characters is cut to 259 and still ends in a terminator, or strlen() could not
// give that answer. No scheduler is needed for this.
TEST(InputManager, RecordFileNameKeepsAtMost259Characters)
{
    InputManager manager(nullptr);
    const std::string longName(400, 'x');
    manager.setRecordFileName(longName.c_str());
    EXPECT_EQ(std::strlen(manager.recordFileName), 259u);
}

} // namespace
