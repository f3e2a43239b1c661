/*
 * Drives the input kit with synthetic SDL events and virtual controllers and checks the states its
 * devices report. Keyboard and mouse tests push events and read them back through getState;
 * controller tests change a virtual pad and need a poll before the new values show. The fixtures
 * build on each other: one owns the kit, the next opens a single pad, and the ones below it choose
 * a plain pad or one with the common layout. A device must have its data format set and be
 * acquired before it can be read, and the helpers do this in that order. Tables of cases feed the
 * parameterised tests, which mostly check the untouched keys, axes and buttons as well.
 */
#include "platform/input/InputKit.h"
#include "platform/input/KeyCodes.h"
#include "platform/window/Window.h"

#include "tests/support/InputEvents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace inputkit;

namespace {

// Keeps SDL's joystick subsystem up around the kit, so virtual controllers outlive it.
struct JoystickSubsystem {
    // SDL counts initialisations of a subsystem, so this one keeps joysticks running even after
    // another user quits its own.
    JoystickSubsystem() { SDL_InitSubSystem(SDL_INIT_JOYSTICK); }
    ~JoystickSubsystem() { SDL_QuitSubSystem(SDL_INIT_JOYSTICK); }
};

class InputKitTest : public testing::Test {
protected:
    void SetUp() override
    {
        kit = Kit::create(kInputKitVersion);
        ASSERT_NE(kit, nullptr);
    }

    // Uses EXPECT, since gtest's fatal assertions work only in functions that return void. The
    // result may be null, and a caller that goes on to use it relies on creation having worked.
    std::unique_ptr<Device> acquired(const Guid& guid, DataFormat format)
    {
        std::unique_ptr<Device> device = kit->createDevice(guid);
        EXPECT_NE(device, nullptr);
        if (!device)
            return device;
        EXPECT_EQ(device->setDataFormat(format), INPUT_OK);
        EXPECT_EQ(device->acquire(), INPUT_OK);
        return device;
    }

    KeyboardState readKeys(Device& keyboard)
    {
        // Cleared first, so that a failed read shows every key up instead of stray bytes.
        KeyboardState state = {};
        EXPECT_EQ(keyboard.getState(sizeof state, &state), INPUT_OK);
        return state;
    }

    // Declared before the kit and so destroyed after it: members go in reverse order.
    JoystickSubsystem joysticks;
    std::unique_ptr<Kit> kit;
};

TEST(InputKit, RefusesOtherVersionsAndASecondKit)
{
    EXPECT_EQ(Kit::create(0x0700), nullptr);
    std::unique_ptr<Kit> first = Kit::create(kInputKitVersion);
    ASSERT_NE(first, nullptr);
    // One kit may exist at a time. The request is refused while first lives and granted once it is
    // reset.
    EXPECT_EQ(Kit::create(kInputKitVersion), nullptr);
    first.reset();
    // The temporary kit dies at the end of this statement, which leaves the place free for the
    // next test.
    EXPECT_NE(Kit::create(kInputKitVersion), nullptr);
}

struct ScancodeCase {
    SDL_Scancode scancode;
    std::uint8_t key; // the PC set-1 scan code of the same key
};

// Known set-1 codes, extended keys (E0 prefix) with the top bit.
const ScancodeCase kScancodeCases[] = {
    {SDL_SCANCODE_ESCAPE, 0x01},   {SDL_SCANCODE_0, 0x0B},     {SDL_SCANCODE_W, 0x11},
    {SDL_SCANCODE_RETURN, 0x1C},   {SDL_SCANCODE_LCTRL, 0x1D}, {SDL_SCANCODE_A, 0x1E},
    {SDL_SCANCODE_LSHIFT, 0x2A},   {SDL_SCANCODE_M, 0x32},     {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_F10, 0x44},      {SDL_SCANCODE_KP_0, 0x52},  {SDL_SCANCODE_F12, 0x58},
    {SDL_SCANCODE_KP_ENTER, 0x9C}, {SDL_SCANCODE_RCTRL, 0x9D}, {SDL_SCANCODE_KP_DIVIDE, 0xB5},
    {SDL_SCANCODE_RALT, 0xB8},     {SDL_SCANCODE_UP, 0xC8},    {SDL_SCANCODE_PAGEDOWN, 0xD1},
    {SDL_SCANCODE_DELETE, 0xD3},   {SDL_SCANCODE_LGUI, 0xDB},
};

class InputKitScancodes : public InputKitTest, public testing::WithParamInterface<ScancodeCase> {};

TEST_P(InputKitScancodes, KeyDownSetsTheScanCodesTopBit)
{
    std::unique_ptr<Device> keyboard = acquired(kSystemKeyboard, FORMAT_KEYBOARD);
    pushKey(GetParam().scancode, true);
    KeyboardState state = readKeys(*keyboard);
    EXPECT_EQ(state.keys[GetParam().key], 0x80) << SDL_GetScancodeName(GetParam().scancode);
    // The whole table is checked, so a key that also sets a second code fails. For SDL_SCANCODE_UP
    // only entry 0xC8 may be set.
    for (int code = 0; code < 256; ++code) {
        if (code != GetParam().key) {
            EXPECT_EQ(state.keys[code], 0) << code;
        }
    }
    pushKey(GetParam().scancode, false);
    EXPECT_EQ(readKeys(*keyboard).keys[GetParam().key], 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, InputKitScancodes, testing::ValuesIn(kScancodeCases));

TEST_F(InputKitTest, DevicesCheckFormatSizeAndAcquisition)
{
    std::unique_ptr<Device> keyboard = kit->createDevice(kSystemKeyboard);
    ASSERT_NE(keyboard, nullptr);
    // Left uninitialised, as this test looks only at return codes and not at the keys.
    KeyboardState keys;
    EXPECT_EQ(keyboard->acquire(), INPUTERR_INVALIDPARAM); // no format yet
    EXPECT_EQ(keyboard->setDataFormat(FORMAT_MOUSE), INPUTERR_INVALIDPARAM);
    ASSERT_EQ(keyboard->setDataFormat(FORMAT_KEYBOARD), INPUT_OK);
    EXPECT_EQ(keyboard->getState(sizeof keys, &keys), INPUTERR_NOTACQUIRED);
    ASSERT_EQ(keyboard->acquire(), INPUT_OK);
    // Acquiring twice is reported as having no effect, which is a different code from a failure.
    EXPECT_EQ(keyboard->acquire(), INPUT_NOEFFECT);
    // The size passed must be that of the format's state; 16 bytes is too few for 256 keys.
    EXPECT_EQ(keyboard->getState(16, &keys), INPUTERR_INVALIDPARAM);
    EXPECT_EQ(keyboard->poll(), INPUT_NOEFFECT);
    // A keyboard has no axes to give a range.
    EXPECT_EQ(keyboard->setAxisRange(OFFSET_X, -1, 1), INPUTERR_INVALIDPARAM);
    // Foreground and background are asked for together here, and with no window.
    EXPECT_EQ(keyboard->setCooperativeLevel(nullptr, COOP_FOREGROUND | COOP_BACKGROUND | COOP_EXCLUSIVE),
              INPUTERR_INVALIDPARAM);
    EXPECT_EQ(kit->createDevice(Guid{1, 2, 3, {}}), nullptr);
}

TEST_F(InputKitTest, MouseReportsMotionSinceTheLastReadAndItsButtons)
{
    std::unique_ptr<Device> mouse = acquired(kSystemMouse, FORMAT_MOUSE);
    pushMouseMotion(5, -3, 100, 40);
    pushMouseMotion(2, 1, 102, 41);
    pushMouseButton(SDL_BUTTON_LEFT, true, 102, 41);
    pushMouseButton(SDL_BUTTON_MIDDLE, true, 102, 41);
    MouseState state;
    ASSERT_EQ(mouse->getState(sizeof state, &state), INPUT_OK);
    // Motion adds up between reads: 5 + 2 = 7 across and -3 + 1 = -2 down. The cursor position
    // below is the absolute one of the last event instead.
    EXPECT_EQ(state.x, 7);
    EXPECT_EQ(state.y, -2);
    EXPECT_EQ(state.buttons[0], 0x80);
    EXPECT_EQ(state.buttons[1], 0);
    // SDL numbers the middle button 2, straight after the left one, but the state keeps it at
    // index 2 with index 0 for the left. Subtracting 1 from SDL's number would set index 1, which
    // must stay 0.
    EXPECT_EQ(state.buttons[2], 0x80);
    int x = 0, y = 0;
    cursorPosition(&x, &y);
    EXPECT_EQ(x, 102);
    EXPECT_EQ(y, 41);

    pushMouseButton(SDL_BUTTON_LEFT, false, 102, 41);
    ASSERT_EQ(mouse->getState(sizeof state, &state), INPUT_OK);
    // The first read used up the motion, so the second gives 0. Buttons are levels, not counts:
    // the middle one, still held, stays down.
    EXPECT_EQ(state.x, 0);
    EXPECT_EQ(state.y, 0);
    EXPECT_EQ(state.buttons[0], 0);
    EXPECT_EQ(state.buttons[2], 0x80);
}

TEST_F(InputKitTest, ForegroundDeviceLosesInputWithTheFocusAndWinsItBack)
{
    ASSERT_TRUE(win::initialiseVideo());
    ASSERT_TRUE(win::registerClass("input kit test", win::defWindowProc));
    win::WindowHandle window = win::createWindow("input kit test", "", 0, 0, 0, 64, 64);
    ASSERT_NE(window, nullptr);
    // The pushed focus events name their window by SDL's id, which has to be fetched from the
    // native window.
    const std::uint32_t id = SDL_GetWindowID(static_cast<SDL_Window*>(win::nativeWindow(window)));
    {
        // Both devices live in this inner block so that they are gone before the window they were
        // tied to is destroyed.
        std::unique_ptr<Device> mouse = kit->createDevice(kSystemMouse);
        std::unique_ptr<Device> background = kit->createDevice(kSystemMouse);
        ASSERT_EQ(mouse->setDataFormat(FORMAT_MOUSE), INPUT_OK);
        ASSERT_EQ(background->setDataFormat(FORMAT_MOUSE), INPUT_OK);
        ASSERT_EQ(mouse->setCooperativeLevel(window, COOP_FOREGROUND | COOP_NONEXCLUSIVE), INPUT_OK);
        ASSERT_EQ(background->setCooperativeLevel(window, COOP_BACKGROUND | COOP_NONEXCLUSIVE), INPUT_OK);
        ASSERT_EQ(mouse->acquire(), INPUT_OK);
        ASSERT_EQ(background->acquire(), INPUT_OK);

        pushWindowFocus(id, false);
        MouseState state;
        // The loss is reported once, and that read also ends the acquisition, so the next one
        // finds the device not acquired.
        EXPECT_EQ(mouse->getState(sizeof state, &state), INPUTERR_INPUTLOST);
        EXPECT_EQ(mouse->getState(sizeof state, &state), INPUTERR_NOTACQUIRED);
        EXPECT_EQ(mouse->acquire(), INPUTERR_INPUTLOST); // and again, for as long as the focus is away
        EXPECT_EQ(mouse->acquire(), INPUTERR_INPUTLOST);
        // The background device shares the window and still reads, so the loss comes from the
        // cooperative level and not from the mouse.
        EXPECT_EQ(background->getState(sizeof state, &state), INPUT_OK);

        pushWindowFocus(id, true);
        // The device has to be acquired again by hand once the focus is back.
        EXPECT_EQ(mouse->acquire(), INPUT_OK);
        EXPECT_EQ(mouse->getState(sizeof state, &state), INPUT_OK);
    }
    win::destroyWindow(window);
    win::unregisterClass("input kit test");
}

struct EnumerationLog {
    int calls = 0;
    ControllerInfo first = {};
};

// The user pointer must be an EnumerationLog. Returning false asks the enumeration to stop, so
// only the first record is ever kept.
bool logController(const ControllerInfo& info, void* user)
{
    auto& log = *static_cast<EnumerationLog*>(user);
    if (log.calls++ == 0)
        log.first = info;
    return false;
}

TEST_F(InputKitTest, EnumerationReportsTheProductIdentifierAndStopsWhenAsked)
{
    VirtualController first(0x045E, 0x028E);
    VirtualController second(0x054C, 0x0268);
    EnumerationLog log;
    kit->enumerateControllers(logController, &log);
    // Two controllers are attached, so a count of 1 shows that the callback's false was obeyed.
    EXPECT_EQ(log.calls, 1);
    // (product << 16) | vendor, then 0, 0 and the bytes 00 00 'P' 'I' 'D' 'V' 'I' 'D'.
    const std::uint8_t expected[16] = {0x5E, 0x04, 0x8E, 0x02, 0,   0,   0,   0,
                                       0,    0,    'P',  'I',  'D', 'V', 'I', 'D'};
    // Compares raw bytes, so the order within the first number counts: 0x028E045E is stored low
    // byte first as 5E 04 8E 02.
    EXPECT_EQ(std::memcmp(&log.first.product, expected, 16), 0);
    EXPECT_NE(kit->createDevice(log.first.instance), nullptr);
}

// One virtual controller, opened and acquired through the kit.
class InputKitPad : public InputKitTest {
protected:
    // The device of the only controller attached; its enumeration record in info.
    void openTheController(ControllerInfo* info = nullptr)
    {
        // The fixture below must have made the pad already, and SetUp must have made the kit.
        ASSERT_TRUE(pad->attached());
        EnumerationLog log;
        kit->enumerateControllers(logController, &log);
        // logController stops after one call, so this is 1 if a controller was found and 0 if not.
        ASSERT_EQ(log.calls, 1);
        if (info)
            *info = log.first;
        device = acquired(log.first.instance, FORMAT_JOYSTICK);
        ASSERT_NE(device, nullptr);
    }
    void TearDown() override
    {
        // The device goes before the pad it reads, and both go before the kit, which lives until
        // the fixture itself is destroyed.
        device.reset();
        pad.reset();
    }

    // poll takes the snapshot and getState copies it out, so a change to the pad shows up in the
    // next sample.
    JoystickState sample()
    {
        JoystickState state = {};
        EXPECT_EQ(device->poll(), INPUT_OK);
        EXPECT_EQ(device->getState(sizeof state, &state), INPUT_OK);
        return state;
    }

    std::unique_ptr<VirtualController> pad;
    std::unique_ptr<Device> device;
};

class InputKitController : public InputKitPad {
protected:
    void SetUp() override
    {
        // The base part comes first because it makes the kit that openTheController uses.
        InputKitPad::SetUp();
        // Six axes, 16 buttons and one hat; the tests below rely on these counts.
        pad = std::make_unique<VirtualController>(0x1234, 0x5678, 6, 16, 1);
        // A fatal assertion returns only from the function it stands in. This wrapper passes the
        // failure on, so SetUp stops as well.
        ASSERT_NO_FATAL_FAILURE(openTheController());
    }
};

struct AxisCase {
    std::int16_t raw;
    std::int32_t expected; // range -1000..1000, dead zone 30 %
};

// Inside the dead zone reads 0; beyond it the rest of the travel stretches to the full range:
// 16384 / 32767 = 0.50002, (0.50002 - 0.3) / 0.7 = 0.28574.
const AxisCase kAxisCases[] = {
    {0, 0}, {9000, 0}, {-9830, 0}, {16384, 286}, {-16384, -286}, {32767, 1000}, {-32768, -1000},
};

class InputKitAxes : public InputKitController, public testing::WithParamInterface<AxisCase> {};

TEST_P(InputKitAxes, ScaleToTheRangeOutsideTheDeadZone)
{
    ASSERT_EQ(device->setAxisRange(OFFSET_RZ, -1000, 1000), INPUT_OK);
    // The dead zone counts in ten-thousandths of the travel, so 3000 is the 30 % of the table.
    // -9830 lies just inside it, at 0.29999, and reads 0.
    ASSERT_EQ(device->setDeadZone(OFFSET_RZ, 3000), INPUT_OK);
    pad->setAxis(5, GetParam().raw);
    // Results are rounded to the nearest step: 0.28574 of 1000 is 285.74 and reads 286. OFFSET_RZ
    // and axis[5] are the same axis.
    EXPECT_EQ(sample().axis[5], GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Values, InputKitAxes, testing::ValuesIn(kAxisCases));

TEST_F(InputKitController, UnsetAxesKeepTheDefaultRange)
{
    pad->setAxis(0, 32767);
    pad->setAxis(1, -32768);
    const JoystickState state = sample();
    // The default range is 0 to 65535, so the two ends of the raw travel give 65535 and 0, and the
    // middle, 32767.5, rounds up to 32768.
    EXPECT_EQ(state.axis[0], 65535);
    EXPECT_EQ(state.axis[1], 0);
    EXPECT_EQ(state.axis[6], 32768); // no such axis: centred
    // A hat reports an angle and takes no range.
    EXPECT_EQ(device->setAxisRange(OFFSET_POV0, -1, 1), INPUTERR_INVALIDPARAM);
    // 10000, the whole travel, is the limit for a dead zone, so one more is refused.
    EXPECT_EQ(device->setDeadZone(OFFSET_X, 10001), INPUTERR_INVALIDPARAM);
}

struct HatCase {
    std::uint8_t hat;
    std::uint32_t angle;
};

const HatCase kHatCases[] = {
    {SDL_HAT_UP, 0},
    {SDL_HAT_RIGHTUP, 4500},
    {SDL_HAT_RIGHT, 9000},
    {SDL_HAT_RIGHTDOWN, 13500},
    {SDL_HAT_DOWN, 18000},
    {SDL_HAT_LEFTDOWN, 22500},
    {SDL_HAT_LEFT, 27000},
    {SDL_HAT_LEFTUP, 31500},
    {SDL_HAT_CENTERED, kHatCentred},
};

class InputKitHats : public InputKitController, public testing::WithParamInterface<HatCase> {};

TEST_P(InputKitHats, ReportHundredthsOfADegreeClockwiseFromUp)
{
    pad->setHat(0, GetParam().hat);
    const JoystickState state = sample();
    EXPECT_EQ(state.pov[0], GetParam().angle);
    // The pad has a single hat, so the second slot reads centred and not 0, which would mean up.
    EXPECT_EQ(state.pov[1], kHatCentred);
}

INSTANTIATE_TEST_SUITE_P(Directions, InputKitHats, testing::ValuesIn(kHatCases));

TEST_F(InputKitController, ButtonsSetTheTopBitAndTheStateHoldsUntilTheNextPoll)
{
    pad->setButton(0, true);
    pad->setButton(15, true);
    JoystickState state = sample();
    EXPECT_EQ(state.buttons[0], 0x80);
    EXPECT_EQ(state.buttons[1], 0);
    EXPECT_EQ(state.buttons[15], 0x80);
    EXPECT_EQ(state.buttons[16], 0); // the controller has 16

    pad->setButton(0, false);
    ASSERT_EQ(device->getState(sizeof state, &state), INPUT_OK);
    // The button is already up on the pad, but getState alone returns the last polled snapshot.
    // Only the poll inside sample picks up the release.
    EXPECT_EQ(state.buttons[0], 0x80);
    EXPECT_EQ(sample().buttons[0], 0);
}

TEST_F(InputKitController, AnUnpluggedControllerFailsItsPollAndAcquisition)
{
    pad->detach();
    EXPECT_EQ(device->poll(), INPUTERR_UNPLUGGED);
    EXPECT_EQ(device->acquire(), INPUTERR_UNPLUGGED);
    JoystickState state;
    // Any failure code will do here; the test does not tie the read to one in particular.
    EXPECT_TRUE(failed(device->getState(sizeof state, &state)));
}

TEST_F(InputKitController, RumbleDrivesBothMotors)
{
    ASSERT_EQ(device->setRumble(0.5f, 1.0f), INPUT_OK);
    // Both motors are set by a single request, the first argument driving the low one and the
    // second the high one.
    EXPECT_EQ(pad->rumbleRequests, 1);
    // 0.5 * 65535 = 32767.5, rounded up.
    EXPECT_EQ(pad->lowRumble, 32768);
    EXPECT_EQ(pad->highRumble, 65535);
    ASSERT_EQ(device->setRumble(-1.0f, 2.0f), INPUT_OK); // clamped into 0..1
    EXPECT_EQ(pad->lowRumble, 0);
    EXPECT_EQ(pad->highRumble, 65535);
}

// A pad of the common raw layout (see kCommonPadMapping), its triggers at rest, read with every
// axis in -1000..1000; known to SDL's controller database or not.
class InputKitCommonPad : public InputKitPad {
protected:
    void open(bool known)
    {
        // The two kinds of pad have different product numbers because SDL finds a mapping by the
        // controller's identifier. A mapping added for the known pad must not turn the unknown one
        // into a known one.
        pad = std::make_unique<VirtualController>(0x7A01, known ? 0x0001 : 0x0002, 6, kCommonPadButtons, 1);
        // Axes 2 and 5 are the triggers, which rest at the bottom of their travel and not in its
        // middle. They are set before the device is opened, so it starts from a pad at rest.
        pad->setAxis(2, -32768);
        pad->setAxis(5, -32768);
        if (known)
            pad->addMapping(kCommonPadMapping);
        // The mapping is in place by now, since the record fetched here already says whether the
        // pad has the standard layout.
        ControllerInfo info = {};
        ASSERT_NO_FATAL_FAILURE(openTheController(&info));
        EXPECT_EQ(info.standardLayout, known);
        // Axis offsets lie 4 bytes apart, so axis 5 is at OFFSET_X + 20.
        for (int axis = 0; axis < kJoystickAxes; ++axis)
            ASSERT_EQ(device->setAxisRange(OFFSET_X + 4 * axis, -1000, 1000), INPUT_OK);
    }
};

TEST_F(InputKitCommonPad, AKnownPadAtRestReadsCentredWithNothingDown)
{
    ASSERT_NO_FATAL_FAILURE(open(true));
    const JoystickState state = sample();
    // Resting triggers must read 0 here although their raw value is -32768. Read as plain axes
    // they would give -1000, as they do for the unknown pad.
    for (int axis = 0; axis < kJoystickAxes; ++axis)
        EXPECT_EQ(state.axis[axis], 0) << axis;
    for (int button = 0; button < kJoystickButtons; ++button)
        EXPECT_EQ(state.buttons[button], 0) << button;
    EXPECT_EQ(state.pov[0], kHatCentred);
}

TEST_F(InputKitCommonPad, AnUnknownPadKeepsItsRawAxesAndButtons)
{
    ASSERT_NO_FATAL_FAILURE(open(false));
    pad->setAxis(3, 32767);
    pad->setButton(0, true);
    pad->setHat(0, SDL_HAT_LEFT);
    const JoystickState state = sample();
    EXPECT_EQ(state.axis[2], -1000); // the resting trigger where the standard layout has right x
    EXPECT_EQ(state.axis[3], 1000);
    EXPECT_EQ(state.axis[5], -1000);
    EXPECT_EQ(state.buttons[0], 0x80);
    // Raw button 0 stays at index 0. On a known pad the same button would read as STANDARD_SOUTH,
    // and the hat would set the d-pad buttons too.
    EXPECT_EQ(state.buttons[STANDARD_SOUTH], 0);
    EXPECT_EQ(state.pov[0], 27000u);
    EXPECT_EQ(state.buttons[STANDARD_DPAD_LEFT], 0);
}

struct StandardAxisCase {
    int raw;               // the pad's own axis
    std::int16_t value;    // its raw value
    int axis;              // where the standard layout reports it
    std::int32_t expected; // in -1000..1000
};

// Sticks keep their signed range, while a trigger maps its whole travel onto 0 to 1000: (16384 +
// 32768) / 65535 = 0.75, which gives 750.
const StandardAxisCase kStandardAxisCases[] = {
    {0, 32767, 0, 1000},   // left x
    {1, -32768, 1, -1000}, // left y
    {3, -32768, 2, -1000}, // right x at z
    {4, 32767, 5, 1000},   // right y at z-rotation
    {2, 32767, 3, 1000},   // the left trigger pulled, at x-rotation
    {5, 16384, 4, 750},    // the right trigger three quarters pulled, at y-rotation
};

class InputKitStandardAxes : public InputKitCommonPad,
                             public testing::WithParamInterface<StandardAxisCase> {};

TEST_P(InputKitStandardAxes, LandWhereTheStandardLayoutPutsThem)
{
    ASSERT_NO_FATAL_FAILURE(open(true));
    pad->setAxis(GetParam().raw, GetParam().value);
    const JoystickState state = sample();
    // Every other axis must stay at 0, which catches an input that lands in two places. The
    // tolerance of 1 allows for rounding.
    for (int axis = 0; axis < kJoystickAxes; ++axis)
        EXPECT_NEAR(state.axis[axis], axis == GetParam().axis ? GetParam().expected : 0, 1) << axis;
}

INSTANTIATE_TEST_SUITE_P(Axes, InputKitStandardAxes, testing::ValuesIn(kStandardAxisCases));

struct StandardButtonCase {
    const char* what;
    int raw;                  // the pad's own button, or -1
    std::uint8_t hat;         // the pad's hat
    std::int16_t leftTrigger; // raw
    std::vector<int> down;    // the standard buttons that read down
    std::uint32_t pov;        // the standard first hat
};

// Each row starts from a pad at rest and moves one input. Rows with raw -1 press no button and use
// the hat or the left trigger instead.
const StandardButtonCase kStandardButtonCases[] = {
    {"South", 0, SDL_HAT_CENTERED, -32768, {STANDARD_SOUTH}, kHatCentred},
    {"East", 1, SDL_HAT_CENTERED, -32768, {STANDARD_EAST}, kHatCentred},
    {"West", 2, SDL_HAT_CENTERED, -32768, {STANDARD_WEST}, kHatCentred},
    {"North", 3, SDL_HAT_CENTERED, -32768, {STANDARD_NORTH}, kHatCentred},
    {"LeftShoulder", 4, SDL_HAT_CENTERED, -32768, {STANDARD_LEFT_SHOULDER}, kHatCentred},
    {"Back", 6, SDL_HAT_CENTERED, -32768, {STANDARD_BACK}, kHatCentred},
    {"Start", 7, SDL_HAT_CENTERED, -32768, {STANDARD_START}, kHatCentred},
    {"Guide", 8, SDL_HAT_CENTERED, -32768, {STANDARD_GUIDE}, kHatCentred},
    {"RightStick", 10, SDL_HAT_CENTERED, -32768, {STANDARD_RIGHT_STICK}, kHatCentred},
    {"DpadUpRight", -1, SDL_HAT_RIGHTUP, -32768, {STANDARD_DPAD_UP, STANDARD_DPAD_RIGHT}, 4500},
    {"DpadLeft", -1, SDL_HAT_LEFT, -32768, {STANDARD_DPAD_LEFT}, 27000},
    // A trigger holds its button from a quarter of its travel: -16384 is exactly a quarter.
    {"TriggerPulled", -1, SDL_HAT_CENTERED, -16000, {STANDARD_LEFT_TRIGGER}, kHatCentred},
    {"TriggerTouched", -1, SDL_HAT_CENTERED, -17000, {}, kHatCentred},
};

class InputKitStandardButtons : public InputKitCommonPad,
                                public testing::WithParamInterface<StandardButtonCase> {};

TEST_P(InputKitStandardButtons, LandWhereTheStandardLayoutPutsThem)
{
    ASSERT_NO_FATAL_FAILURE(open(true));
    if (GetParam().raw >= 0)
        pad->setButton(GetParam().raw, true);
    pad->setHat(0, GetParam().hat);
    // -16000 is 16768 / 65535 = 0.256 of the way up and -17000 is 15768 / 65535 = 0.241, so the
    // two trigger rows lie just either side of the quarter.
    pad->setAxis(2, GetParam().leftTrigger);
    const JoystickState state = sample();
    const std::vector<int>& down = GetParam().down;
    // All buttons are compared, not just those listed. A diagonal on the hat must set exactly two
    // d-pad buttons.
    for (int button = 0; button < kJoystickButtons; ++button) {
        const bool expected = std::find(down.begin(), down.end(), button) != down.end();
        EXPECT_EQ(state.buttons[button], expected ? 0x80 : 0) << button;
    }
    // The hat is reported twice on a known pad, as d-pad buttons and as an angle.
    EXPECT_EQ(state.pov[0], GetParam().pov);
}

std::string standardButtonName(const testing::TestParamInfo<StandardButtonCase>& info)
{
    // gtest builds the test's name from this, so each row's text must be unique and made of
    // letters and digits, without spaces.
    return info.param.what;
}

INSTANTIATE_TEST_SUITE_P(Buttons, InputKitStandardButtons, testing::ValuesIn(kStandardButtonCases),
                         standardButtonName);

TEST_F(InputKitCommonPad, RumbleDrivesAKnownPadsMotors)
{
    ASSERT_NO_FATAL_FAILURE(open(true));
    ASSERT_EQ(device->setRumble(0.25f, 0.75f), INPUT_OK);
    EXPECT_EQ(pad->rumbleRequests, 1);
    // 0.25 * 65535 = 16383.75 rounds up to 16384, and 0.75 * 65535 = 49151.25 rounds down to
    // 49151.
    EXPECT_EQ(pad->lowRumble, 16384);
    EXPECT_EQ(pad->highRumble, 49151);
}

} // namespace
