// The input layer: the keyboard, the mouse and game controllers as devices in the manner of a
// classic PC input kit. A kit enumerates the attached controllers and creates devices; a device is
// given a data format and a cooperative level, acquired, polled and read into a fixed-size state
// record, and tells its caller when its input was lost. SDL2 underneath.
//
// Rules callers keep:
// - Main thread only. One kit at a time; its devices must be released before it.
// - SDL's keyboard, mouse and controller events are taken out of SDL's queue here (the window layer
//   leaves them there); the reads fold them into the device states. Nothing here pumps the queue
//   for the window: that is the window layer's message pump.
// - Keys are the scan codes of KeyCodes.h, whatever the keyboard layout.
// - A foreground device delivers input only while its window has the focus; when the window loses
//   it, the device's input is lost and acquiring it reports lost input until the focus returns. A
//   background device, or one without a window, is always available.
#pragma once

#include "platform/window/Window.h"

#include <cstdint>
#include <memory>

namespace inputkit {

using Result = std::uint32_t;
enum : Result {
    INPUT_OK = 0,
    INPUT_NOEFFECT = 1,              // success, nothing to do (already acquired, nothing to poll)
    INPUTERR_INPUTLOST = 0x8007001E, // the device's input went away; acquire it again
    INPUTERR_NOTACQUIRED = 0x8007000C,
    INPUTERR_UNPLUGGED = 0x80040209, // the controller is no longer attached
    INPUTERR_INVALIDPARAM = 0x80070057,
    INPUTERR_UNSUPPORTED = 0x80004001,
};
constexpr bool failed(Result result)
{
    return (result & 0x80000000u) != 0;
}

// The version the kit is written against; create() refuses any other.
constexpr std::uint32_t kInputKitVersion = 0x0800;

// A 16-byte identifier of a device or a controller model.
struct Guid {
    std::uint32_t data1;
    std::uint16_t data2;
    std::uint16_t data3;
    std::uint8_t data4[8];
};
static_assert(sizeof(Guid) == 16);

bool operator==(const Guid& a, const Guid& b);

extern const Guid kSystemKeyboard;
extern const Guid kSystemMouse;

// A controller model's identifier in the form the kit reports for USB controllers: data1 is
// (product id << 16) | vendor id, data2 and data3 are 0, data4 is 00 00 'P' 'I' 'D' 'V' 'I' 'D'.
Guid productGuid(std::uint16_t vendorId, std::uint16_t productId);

// One attached game controller as the enumeration reports it.
struct ControllerInfo {
    Guid instance; // what createDevice takes
    Guid product;  // see productGuid
    char name[260];
    bool standardLayout; // its model is known: its device reports the standard layout (JoystickState)
};

enum DataFormat : std::uint32_t {
    FORMAT_NONE = 0,
    FORMAT_KEYBOARD = 1, // KeyboardState
    FORMAT_MOUSE = 2,    // MouseState
    FORMAT_JOYSTICK = 3, // JoystickState
};

// Cooperative-level flags.
enum : std::uint32_t {
    COOP_EXCLUSIVE = 0x01,
    COOP_NONEXCLUSIVE = 0x02,
    COOP_FOREGROUND = 0x04,
    COOP_BACKGROUND = 0x08,
    COOP_NOWINKEY = 0x10,
};

// Byte offsets into JoystickState: the data-format offsets that name axes, hats and buttons.
enum : std::uint32_t {
    OFFSET_X = 0,
    OFFSET_Y = 4,
    OFFSET_Z = 8,
    OFFSET_RX = 12,
    OFFSET_RY = 16,
    OFFSET_RZ = 20,
    OFFSET_SLIDER0 = 24,
    OFFSET_SLIDER1 = 28,
    OFFSET_POV0 = 32,
    OFFSET_BUTTON0 = 48, // button n at OFFSET_BUTTON0 + n
};

// A key or a mouse button pressed and let go again between two reads reads as down in the first
// of them, so that a tap is never lost.
struct KeyboardState {
    std::uint8_t keys[256]; // by key code; top bit set while the key is down
};
static_assert(sizeof(KeyboardState) == 256);

struct MouseState {
    std::int32_t x;          // motion since the previous read, in counts
    std::int32_t y;          // down positive
    std::int32_t z;          // wheel, 120 per notch away from the user
    std::uint8_t buttons[4]; // left, right, middle, first extra; top bit set while down
};
static_assert(sizeof(MouseState) == 16);

constexpr int kJoystickAxes = 8;
constexpr int kJoystickHats = 4;
constexpr int kJoystickButtons = 32;
constexpr std::uint32_t kHatCentred = 0xFFFFFFFF;

// How a controller is laid out in JoystickState. A controller whose model SDL's controller
// database knows is read through that mapping in the standard layout below, whatever numbering the
// model itself has; any other controller reports its own axes, hats and buttons in its own order.
//
// The standard layout: left stick x and y at x and y, right stick x at z and its y at z-rotation;
// the left trigger at x-rotation and the right one at y-rotation; no sliders. Sticks and triggers
// rest at the centre of their range, a pulled trigger goes to the maximum. The direction pad is
// both buttons 12..15 and the first hat; a trigger pulled a quarter of its travel also holds its
// button.
enum : int {
    STANDARD_NORTH = 0, // the face buttons by position
    STANDARD_EAST = 1,
    STANDARD_SOUTH = 2,
    STANDARD_WEST = 3,
    STANDARD_LEFT_TRIGGER = 4,
    STANDARD_RIGHT_TRIGGER = 5,
    STANDARD_LEFT_SHOULDER = 6,
    STANDARD_RIGHT_SHOULDER = 7,
    STANDARD_BACK = 8,
    STANDARD_START = 9,
    STANDARD_LEFT_STICK = 10,
    STANDARD_RIGHT_STICK = 11,
    STANDARD_DPAD_UP = 12,
    STANDARD_DPAD_RIGHT = 13,
    STANDARD_DPAD_DOWN = 14,
    STANDARD_DPAD_LEFT = 15,
    STANDARD_GUIDE = 16,
    STANDARD_MISC = 17,
    STANDARD_PADDLE1 = 18, // paddles 1..4 at 18..21
    STANDARD_TOUCHPAD = 22,
    STANDARD_BUTTONS = 23,
};

struct JoystickState {
    std::int32_t axis[kJoystickAxes];       // x, y, z, x-rotation, y-rotation, z-rotation, sliders 0, 1
    std::uint32_t pov[kJoystickHats];       // hundredths of a degree clockwise from up; kHatCentred
    std::uint8_t buttons[kJoystickButtons]; // top bit set while down
};
static_assert(sizeof(JoystickState) == 80);

class Kit;

class Device {
public:
    ~Device(); // unacquires; the device must go before its kit

    Result setDataFormat(DataFormat format); // the format of the device's kind only
    // Null window: the level applies without a window, so the device counts as in the foreground.
    Result setCooperativeLevel(win::WindowHandle window, std::uint32_t flags);
    // Controllers only; offset names one axis. The range is what the axis reports at its ends
    // (default 0..65535); the dead zone, in 1/10000 of the half range around the centre, reads as
    // the centre, and the rest of the travel is stretched to the full range.
    Result setAxisRange(std::uint32_t offset, std::int32_t minimum, std::int32_t maximum);
    Result setDeadZone(std::uint32_t offset, std::uint32_t deadZone);
    Result acquire();
    Result unacquire();
    // Controllers: samples the controller's state for the next getState; the others need no poll.
    Result poll();
    // size must be the format's state size.
    Result getState(std::uint32_t size, void* state);
    // Both motors, 0..1 each; controllers only. Levels hold for a quarter second unless set again.
    Result setRumble(float low, float high);

    DataFormat format() const { return dataFormat; }
    std::uint32_t cooperativeLevel() const { return coopFlags; }

private:
    friend class Kit;
    enum Kind { KIND_KEYBOARD, KIND_MOUSE, KIND_JOYSTICK };
    struct AxisSetting {
        std::int32_t minimum = 0;
        std::int32_t maximum = 65535;
        std::uint32_t deadZone = 0;
    };

    Device(Kind kind, void* joystick, void* controller);
    bool available() const; // not lost: attached, and in the foreground when it must be
    void sampleJoystick();

    Kind kind;
    void* joystick = nullptr;   // the SDL joystick of a controller; owned
    void* controller = nullptr; // its SDL game controller when its model is known; owned
    DataFormat dataFormat = FORMAT_NONE;
    std::uint32_t coopFlags = 0;
    std::uint32_t windowId = 0; // 0: no window
    bool acquired = false;
    AxisSetting axes[kJoystickAxes];
    JoystickState sampled = {};
};

class Kit {
public:
    // Starts SDL's joystick, game-controller and event subsystems. Null when the version is not
    // kInputKitVersion or the system refuses.
    static std::unique_ptr<Kit> create(std::uint32_t version);
    ~Kit();

    // kSystemKeyboard, kSystemMouse, or a controller's instance from the enumeration. Null when no
    // such device is attached or it cannot be opened.
    std::unique_ptr<Device> createDevice(const Guid& guid);
    // Calls back once per attached controller, in the system's order, until the callback answers
    // false.
    using ControllerCallback = bool (*)(const ControllerInfo& info, void* user);
    void enumerateControllers(ControllerCallback callback, void* user);
    // Folds the pending keyboard and mouse events into the device states without reading a
    // device; every read does this first. For ticks that read no device, so that SDL's queue does
    // not fill up with input nobody takes.
    void takePendingInput();

private:
    Kit() = default;
};

// The cursor in screen pixels (the mouse position last reported within a window, plus the window's
// position), and the size of the screen area all displays span; 0 x 0 without video.
void cursorPosition(int* x, int* y);
void virtualScreenSize(int* width, int* height);

} // namespace inputkit
