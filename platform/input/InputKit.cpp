/*
 * Turns SDL's keyboard, mouse and controller input into device records that callers acquire and
 * read. Keyboard and mouse events are taken from SDL's queue by drainEvents and folded through
 * applyEvent into one process-wide KitState, which getState copies out and partly clears.
 * Controllers take another path: poll asks SDL for their current state, scales it into the
 * device's own sample, and getState hands out that sample. An event watch keeps track of which
 * windows lost the focus, and available() uses this to decide whether a foreground device may
 * deliver. The kit must be created before its devices, and each device needs a data format before
 * it can be acquired.
 */
#include "platform/input/InputKit.h"

#include "platform/input/KeyCodes.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace inputkit {

const Guid kSystemKeyboard = {0, 0, 0, {'K', 'E', 'Y', 'B', 'O', 'A', 'R', 'D'}};
const Guid kSystemMouse = {0, 0, 0, {'M', 'O', 'U', 'S', 'E', 0, 0, 0}};

namespace {

// Marks a Guid as a controller instance made by enumerateControllers, whose data1 then holds SDL's
// instance id. createDevice checks this tag before it trusts data1 as an id.
constexpr std::uint8_t kInstanceTag[8] = {'J', 'O', 'Y', 'S', 'T', 'I', 'C', 'K'};
// The top bit that the state records use for "down"; keys, mouse buttons and controller buttons
// share it.
constexpr std::uint8_t kDown = 0x80;
constexpr int kWheelNotch = 120;
constexpr std::uint32_t kRumbleHoldMs = 250;
// Events are taken in batches of this size into a stack array; a batch that comes back short tells
// takeEvents that the queue holds no more of them.
constexpr int kEventBatch = 32;

struct ScancodeKey {
    SDL_Scancode scancode;
    KeyCode key;
};

// SDL names keys by USB usage; the layer reports the PC scan code of the same physical key.
const ScancodeKey kScancodeKeys[] = {
    {SDL_SCANCODE_ESCAPE, KEY_ESCAPE},
    {SDL_SCANCODE_1, KEY_1},
    {SDL_SCANCODE_2, KEY_2},
    {SDL_SCANCODE_3, KEY_3},
    {SDL_SCANCODE_4, KEY_4},
    {SDL_SCANCODE_5, KEY_5},
    {SDL_SCANCODE_6, KEY_6},
    {SDL_SCANCODE_7, KEY_7},
    {SDL_SCANCODE_8, KEY_8},
    {SDL_SCANCODE_9, KEY_9},
    {SDL_SCANCODE_0, KEY_0},
    {SDL_SCANCODE_MINUS, KEY_MINUS},
    {SDL_SCANCODE_EQUALS, KEY_EQUALS},
    {SDL_SCANCODE_BACKSPACE, KEY_BACK},
    {SDL_SCANCODE_TAB, KEY_TAB},
    {SDL_SCANCODE_Q, KEY_Q},
    {SDL_SCANCODE_W, KEY_W},
    {SDL_SCANCODE_E, KEY_E},
    {SDL_SCANCODE_R, KEY_R},
    {SDL_SCANCODE_T, KEY_T},
    {SDL_SCANCODE_Y, KEY_Y},
    {SDL_SCANCODE_U, KEY_U},
    {SDL_SCANCODE_I, KEY_I},
    {SDL_SCANCODE_O, KEY_O},
    {SDL_SCANCODE_P, KEY_P},
    {SDL_SCANCODE_LEFTBRACKET, KEY_LBRACKET},
    {SDL_SCANCODE_RIGHTBRACKET, KEY_RBRACKET},
    {SDL_SCANCODE_RETURN, KEY_RETURN},
    {SDL_SCANCODE_LCTRL, KEY_LCONTROL},
    {SDL_SCANCODE_A, KEY_A},
    {SDL_SCANCODE_S, KEY_S},
    {SDL_SCANCODE_D, KEY_D},
    {SDL_SCANCODE_F, KEY_F},
    {SDL_SCANCODE_G, KEY_G},
    {SDL_SCANCODE_H, KEY_H},
    {SDL_SCANCODE_J, KEY_J},
    {SDL_SCANCODE_K, KEY_K},
    {SDL_SCANCODE_L, KEY_L},
    {SDL_SCANCODE_SEMICOLON, KEY_SEMICOLON},
    {SDL_SCANCODE_APOSTROPHE, KEY_APOSTROPHE},
    {SDL_SCANCODE_GRAVE, KEY_GRAVE},
    {SDL_SCANCODE_LSHIFT, KEY_LSHIFT},
    {SDL_SCANCODE_BACKSLASH, KEY_BACKSLASH},
    {SDL_SCANCODE_NONUSHASH, KEY_BACKSLASH}, // the same position on ISO boards
    {SDL_SCANCODE_Z, KEY_Z},
    {SDL_SCANCODE_X, KEY_X},
    {SDL_SCANCODE_C, KEY_C},
    {SDL_SCANCODE_V, KEY_V},
    {SDL_SCANCODE_B, KEY_B},
    {SDL_SCANCODE_N, KEY_N},
    {SDL_SCANCODE_M, KEY_M},
    {SDL_SCANCODE_COMMA, KEY_COMMA},
    {SDL_SCANCODE_PERIOD, KEY_PERIOD},
    {SDL_SCANCODE_SLASH, KEY_SLASH},
    {SDL_SCANCODE_RSHIFT, KEY_RSHIFT},
    {SDL_SCANCODE_KP_MULTIPLY, KEY_MULTIPLY},
    {SDL_SCANCODE_LALT, KEY_LMENU},
    {SDL_SCANCODE_SPACE, KEY_SPACE},
    {SDL_SCANCODE_CAPSLOCK, KEY_CAPITAL},
    {SDL_SCANCODE_F1, KEY_F1},
    {SDL_SCANCODE_F2, KEY_F2},
    {SDL_SCANCODE_F3, KEY_F3},
    {SDL_SCANCODE_F4, KEY_F4},
    {SDL_SCANCODE_F5, KEY_F5},
    {SDL_SCANCODE_F6, KEY_F6},
    {SDL_SCANCODE_F7, KEY_F7},
    {SDL_SCANCODE_F8, KEY_F8},
    {SDL_SCANCODE_F9, KEY_F9},
    {SDL_SCANCODE_F10, KEY_F10},
    {SDL_SCANCODE_NUMLOCKCLEAR, KEY_NUMLOCK},
    {SDL_SCANCODE_SCROLLLOCK, KEY_SCROLL},
    {SDL_SCANCODE_KP_7, KEY_NUMPAD7},
    {SDL_SCANCODE_KP_8, KEY_NUMPAD8},
    {SDL_SCANCODE_KP_9, KEY_NUMPAD9},
    {SDL_SCANCODE_KP_MINUS, KEY_SUBTRACT},
    {SDL_SCANCODE_KP_4, KEY_NUMPAD4},
    {SDL_SCANCODE_KP_5, KEY_NUMPAD5},
    {SDL_SCANCODE_KP_6, KEY_NUMPAD6},
    {SDL_SCANCODE_KP_PLUS, KEY_ADD},
    {SDL_SCANCODE_KP_1, KEY_NUMPAD1},
    {SDL_SCANCODE_KP_2, KEY_NUMPAD2},
    {SDL_SCANCODE_KP_3, KEY_NUMPAD3},
    {SDL_SCANCODE_KP_0, KEY_NUMPAD0},
    {SDL_SCANCODE_KP_PERIOD, KEY_DECIMAL},
    {SDL_SCANCODE_NONUSBACKSLASH, KEY_OEM_102},
    {SDL_SCANCODE_F11, KEY_F11},
    {SDL_SCANCODE_F12, KEY_F12},
    {SDL_SCANCODE_F13, KEY_F13},
    {SDL_SCANCODE_F14, KEY_F14},
    {SDL_SCANCODE_F15, KEY_F15},
    {SDL_SCANCODE_KP_EQUALS, KEY_NUMPADEQUALS},
    {SDL_SCANCODE_KP_ENTER, KEY_NUMPADENTER},
    {SDL_SCANCODE_RCTRL, KEY_RCONTROL},
    {SDL_SCANCODE_KP_COMMA, KEY_NUMPADCOMMA},
    {SDL_SCANCODE_KP_DIVIDE, KEY_DIVIDE},
    {SDL_SCANCODE_PRINTSCREEN, KEY_SYSRQ},
    {SDL_SCANCODE_RALT, KEY_RMENU},
    {SDL_SCANCODE_PAUSE, KEY_PAUSE},
    {SDL_SCANCODE_HOME, KEY_HOME},
    {SDL_SCANCODE_UP, KEY_UP},
    {SDL_SCANCODE_PAGEUP, KEY_PRIOR},
    {SDL_SCANCODE_LEFT, KEY_LEFT},
    {SDL_SCANCODE_RIGHT, KEY_RIGHT},
    {SDL_SCANCODE_END, KEY_END},
    {SDL_SCANCODE_DOWN, KEY_DOWN},
    {SDL_SCANCODE_PAGEDOWN, KEY_NEXT},
    {SDL_SCANCODE_INSERT, KEY_INSERT},
    {SDL_SCANCODE_DELETE, KEY_DELETE},
    {SDL_SCANCODE_LGUI, KEY_LWIN},
    {SDL_SCANCODE_RGUI, KEY_RWIN},
    {SDL_SCANCODE_APPLICATION, KEY_APPS},
    {SDL_SCANCODE_POWER, KEY_POWER},
    {SDL_SCANCODE_SLEEP, KEY_SLEEP},
};

// Turns the pair list into an array indexed by scancode, so that a key event costs one lookup.
// Scancodes missing from the list keep 0, which applyEvent takes as "no key".
struct KeyTable {
    std::uint8_t key[SDL_NUM_SCANCODES] = {};
    KeyTable()
    {
        for (const ScancodeKey& entry : kScancodeKeys)
            key[entry.scancode] = entry.key;
    }
};

std::uint8_t keyOfScancode(SDL_Scancode scancode)
{
    static const KeyTable table;
    // The range check comes before the indexing because the scancode arrives from an event and is
    // used directly as an array index.
    return scancode >= 0 && scancode < SDL_NUM_SCANCODES ? table.key[scancode] : std::uint8_t(KEY_NONE);
}

// What the kit has gathered from SDL's events since it started.
struct KitState {
    bool running = false;
    KeyboardState keyboard = {};
    // Keys and mouse buttons that went down since the device was last read: a press let go again
    // before the read still reads as down once, so no tap between two reads is lost.
    std::uint8_t keysPressed[256] = {};
    // Motion and wheel are sums, not last values: two events of 3 and 4 counts between reads are
    // reported as 7.
    std::int32_t motionX = 0; // since the mouse was last read
    std::int32_t motionY = 0;
    std::int32_t wheel = 0;
    std::uint8_t mouseButtons[4] = {};
    std::uint8_t mouseButtonsPressed[4] = {};
    int cursorX = 0;
    int cursorY = 0;
    // False until an event or cursorPosition has supplied a position, so that 0, 0 is not mistaken
    // for a real one.
    bool cursorKnown = false;
    std::vector<std::uint32_t> unfocusedWindows; // ids of windows that lost the focus
};

// Never destroyed: the kit is owned by objects that live until the process ends and whose own
// destruction still resets this state.
KitState& state()
{
    static KitState& instance = *new KitState;
    return instance;
}

// A window counts as focused unless it has been seen losing the focus, so an id with no recorded
// focus change passes.
bool windowFocused(std::uint32_t windowId)
{
    const auto& list = state().unfocusedWindows;
    return std::find(list.begin(), list.end(), windowId) == list.end();
}

// Sees every event as SDL queues it, pushed ones included, so focus changes are known before the
// window layer's pump has translated them.
int watchFocus(void*, SDL_Event* event)
{
    if (event->type != SDL_WINDOWEVENT)
        return 0;
    auto& list = state().unfocusedWindows;
    const std::uint32_t id = event->window.windowID;
    // The focus test keeps an id from being listed twice when a window reports the loss again.
    if (event->window.event == SDL_WINDOWEVENT_FOCUS_LOST && windowFocused(id))
        list.push_back(id);
    else if (event->window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
        list.erase(std::remove(list.begin(), list.end(), id), list.end());
    // SDL ignores what an event watch returns; the event stays in the queue for the window layer.
    return 0;
}

// Event coordinates are relative to the window, so its screen position is added: 10, 20 in a
// window at 100, 50 becomes 110, 70. With window id 0, or an id SDL no longer knows, the offset
// stays 0.
void moveCursor(std::uint32_t windowId, int x, int y)
{
    int left = 0;
    int top = 0;
    if (SDL_Window* window = windowId ? SDL_GetWindowFromID(windowId) : nullptr)
        SDL_GetWindowPosition(window, &left, &top);
    KitState& s = state();
    s.cursorX = left + x;
    s.cursorY = top + y;
    s.cursorKnown = true;
}

// SDL numbers the buttons left, middle, right, first extra, while MouseState wants left, right,
// middle, first extra. Other buttons give -1 and leave the state alone.
int mouseButtonIndex(std::uint8_t button)
{
    switch (button) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    case SDL_BUTTON_X1:
        return 3;
    default:
        return -1;
    }
}

void applyEvent(const SDL_Event& event)
{
    KitState& s = state();
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (const std::uint8_t key = keyOfScancode(event.key.keysym.scancode)) {
            s.keyboard.keys[key] = event.type == SDL_KEYDOWN ? kDown : 0;
            // On release this ORs in 0, so a press already noted survives until the next read. A
            // key that goes down and up between reads has keys at 0 but keysPressed at 0x80.
            s.keysPressed[key] |= s.keyboard.keys[key];
        }
        break;
    case SDL_MOUSEMOTION:
        s.motionX += event.motion.xrel;
        s.motionY += event.motion.yrel;
        moveCursor(event.motion.windowID, event.motion.x, event.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (const int index = mouseButtonIndex(event.button.button); index >= 0) {
            s.mouseButtons[index] = event.type == SDL_MOUSEBUTTONDOWN ? kDown : 0;
            s.mouseButtonsPressed[index] |= s.mouseButtons[index];
        }
        moveCursor(event.button.windowID, event.button.x, event.button.y);
        break;
    case SDL_MOUSEWHEEL: {
        // With a flipped ("natural") scroll direction SDL reports the opposite sign; negating it
        // keeps "away from the user" positive whatever the system setting. Two notches away add
        // 240.
        const int notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        s.wheel += notches * kWheelNotch;
        break;
    }
    default:
        break;
    }
}

void takeEvents(std::uint32_t first, std::uint32_t last)
{
    SDL_Event events[kEventBatch];
    for (;;) {
        // SDL_GETEVENT removes the events it returns and leaves types outside first..last queued
        // for others. On an error count is negative, so nothing is applied and the loop ends.
        const int count = SDL_PeepEvents(events, kEventBatch, SDL_GETEVENT, first, last);
        for (int i = 0; i < count; ++i)
            applyEvent(events[i]);
        // A full batch may mean that more events are waiting, so the loop asks again; exactly 32
        // pending events cost one extra, empty call.
        if (count < kEventBatch)
            return;
    }
}

// Folds the keyboard and mouse events into the kit's state and drops the controller events, whose
// state the polls read directly.
void drainEvents()
{
    // Without a running kit the events stay in SDL's queue.
    if (!state().running)
        return;
    takeEvents(SDL_KEYDOWN, SDL_KEYUP);
    takeEvents(SDL_MOUSEMOTION, SDL_MOUSEWHEEL);
    // The range runs from the first joystick event up to just before the touch events, which
    // covers the game-controller events as well. Left alone they would pile up in the queue, since
    // the polls never take them.
    SDL_FlushEvents(SDL_JOYAXISMOTION, SDL_FINGERDOWN - 1);
}

// raw -32768..32767 to the axis's range, with its dead zone around the centre.
std::int32_t scaleAxis(std::int16_t raw, std::int32_t minimum, std::int32_t maximum, std::uint32_t deadZone)
{
    // The two divisors differ because the raw range is lopsided: this way -32768 gives exactly -1
    // and 32767 exactly 1.
    const double unit = raw >= 0 ? raw / 32767.0 : raw / 32768.0;
    const double zone = std::min(deadZone, 10000u) / 10000.0;
    double magnitude = std::fabs(unit);
    // Travel beyond the dead zone is stretched so that it starts at 0 at the zone's edge and still
    // reaches 1 at the end, without a jump. A zone of 1 is handled apart, as the division would be
    // by 0.
    magnitude = magnitude <= zone || zone >= 1.0 ? 0.0 : (magnitude - zone) / (1.0 - zone);
    const double centre = (double(minimum) + double(maximum)) / 2.0;
    const double half = (double(maximum) - double(minimum)) / 2.0;
    // With range 0..65535 and dead zone 2500, raw -16384 is unit -0.5, magnitude (0.5 - 0.25) /
    // 0.75 = 1/3, and the result 32767.5 - 10922.5 = 21845. A centred stick gives 32767.5, which
    // rounds to 32768.
    return std::int32_t(std::lround(centre + (unit < 0 ? -magnitude : magnitude) * half));
}

// Hat bits combine, so up and right together are SDL_HAT_RIGHTUP and read as 4500. Any other
// combination, the centred hat included, reads as kHatCentred.
std::uint32_t hatAngle(std::uint8_t hat)
{
    switch (hat) {
    case SDL_HAT_UP:
        return 0;
    case SDL_HAT_RIGHTUP:
        return 4500;
    case SDL_HAT_RIGHT:
        return 9000;
    case SDL_HAT_RIGHTDOWN:
        return 13500;
    case SDL_HAT_DOWN:
        return 18000;
    case SDL_HAT_LEFTDOWN:
        return 22500;
    case SDL_HAT_LEFT:
        return 27000;
    case SDL_HAT_LEFTUP:
        return 31500;
    default:
        return kHatCentred;
    }
}

// Axes are 4-byte fields at the start of JoystickState, so offset 20 is axis 5. Offset 6 is not on
// a field and offset 32 is the first hat; both give -1.
int axisIndex(std::uint32_t offset)
{
    return offset % 4 == 0 && offset / 4 < std::uint32_t(kJoystickAxes) ? int(offset / 4) : -1;
}

SDL_Joystick* sdlJoystick(void* joystick)
{
    return static_cast<SDL_Joystick*>(joystick);
}

SDL_GameController* sdlController(void* controller)
{
    return static_cast<SDL_GameController*>(controller);
}

// One sample of a controller before the axis settings apply.
struct RawSample {
    // The zero defaults matter: an axis or hat the controller lacks keeps 0 and so ends up at the
    // centre of its range or as a centred hat.
    std::int16_t axis[kJoystickAxes] = {};
    std::uint8_t hat[kJoystickHats] = {};
    bool button[kJoystickButtons] = {};
};

void readRawJoystick(SDL_Joystick* stick, RawSample& raw)
{
    // A controller may have more axes, hats or buttons than the record holds; the surplus is
    // ignored rather than written past the arrays.
    const int axisCount = std::min(SDL_JoystickNumAxes(stick), kJoystickAxes);
    for (int i = 0; i < axisCount; ++i)
        raw.axis[i] = SDL_JoystickGetAxis(stick, i);
    const int hatCount = std::min(SDL_JoystickNumHats(stick), kJoystickHats);
    for (int i = 0; i < hatCount; ++i)
        raw.hat[i] = SDL_JoystickGetHat(stick, i);
    const int buttonCount = std::min(SDL_JoystickNumButtons(stick), kJoystickButtons);
    for (int i = 0; i < buttonCount; ++i)
        raw.button[i] = SDL_JoystickGetButton(stick, i) != 0;
}

// The standard layout of InputKit.h by SDL's names.
constexpr SDL_GameControllerAxis kStandardAxes[kJoystickAxes] = {
    SDL_CONTROLLER_AXIS_LEFTX,       SDL_CONTROLLER_AXIS_LEFTY,        SDL_CONTROLLER_AXIS_RIGHTX,
    SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, SDL_CONTROLLER_AXIS_RIGHTY,
    SDL_CONTROLLER_AXIS_INVALID,     SDL_CONTROLLER_AXIS_INVALID,
};

struct StandardButton {
    int button;
    SDL_GameControllerButton sdl;
};

// The trigger buttons have no entry here because SDL reports triggers as axes; readStandardLayout
// derives them from the axis values.
const StandardButton kStandardButtons[] = {
    {STANDARD_NORTH, SDL_CONTROLLER_BUTTON_Y},
    {STANDARD_EAST, SDL_CONTROLLER_BUTTON_B},
    {STANDARD_SOUTH, SDL_CONTROLLER_BUTTON_A},
    {STANDARD_WEST, SDL_CONTROLLER_BUTTON_X},
    {STANDARD_LEFT_SHOULDER, SDL_CONTROLLER_BUTTON_LEFTSHOULDER},
    {STANDARD_RIGHT_SHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
    {STANDARD_BACK, SDL_CONTROLLER_BUTTON_BACK},
    {STANDARD_START, SDL_CONTROLLER_BUTTON_START},
    {STANDARD_LEFT_STICK, SDL_CONTROLLER_BUTTON_LEFTSTICK},
    {STANDARD_RIGHT_STICK, SDL_CONTROLLER_BUTTON_RIGHTSTICK},
    {STANDARD_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_UP},
    {STANDARD_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
    {STANDARD_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_DOWN},
    {STANDARD_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_LEFT},
    {STANDARD_GUIDE, SDL_CONTROLLER_BUTTON_GUIDE},
    {STANDARD_MISC, SDL_CONTROLLER_BUTTON_MISC1},
    {STANDARD_PADDLE1, SDL_CONTROLLER_BUTTON_PADDLE1},
    {STANDARD_PADDLE1 + 1, SDL_CONTROLLER_BUTTON_PADDLE2},
    {STANDARD_PADDLE1 + 2, SDL_CONTROLLER_BUTTON_PADDLE3},
    {STANDARD_PADDLE1 + 3, SDL_CONTROLLER_BUTTON_PADDLE4},
    {STANDARD_TOUCHPAD, SDL_CONTROLLER_BUTTON_TOUCHPAD},
};
// Standard button numbers index RawSample::button, so they must all fit in it.
static_assert(STANDARD_BUTTONS <= kJoystickButtons);

// Integer division makes this 8191, a quarter of the pull.
constexpr std::int16_t kTriggerDown = 32767 / 4; // SDL's triggers read 0..32767

void readStandardLayout(SDL_GameController* pad, RawSample& raw)
{
    for (int i = 0; i < kJoystickAxes; ++i)
        if (kStandardAxes[i] != SDL_CONTROLLER_AXIS_INVALID)
            raw.axis[i] = SDL_GameControllerGetAxis(pad, kStandardAxes[i]);
    for (const StandardButton& entry : kStandardButtons)
        raw.button[entry.button] = SDL_GameControllerGetButton(pad, entry.sdl) != 0;
    // Reads the axes filled above, so the axis loop has to come first. OFFSET_RX / 4 is axis 3,
    // the left trigger, and OFFSET_RY / 4 is axis 4, the right one.
    raw.button[STANDARD_LEFT_TRIGGER] = raw.axis[OFFSET_RX / 4] >= kTriggerDown;
    raw.button[STANDARD_RIGHT_TRIGGER] = raw.axis[OFFSET_RY / 4] >= kTriggerDown;
    // The hat bits of the direction pad: opposite directions held together cancel.
    std::uint8_t hat = SDL_HAT_CENTERED;
    if (raw.button[STANDARD_DPAD_UP] != raw.button[STANDARD_DPAD_DOWN])
        hat |= raw.button[STANDARD_DPAD_UP] ? SDL_HAT_UP : SDL_HAT_DOWN;
    if (raw.button[STANDARD_DPAD_RIGHT] != raw.button[STANDARD_DPAD_LEFT])
        hat |= raw.button[STANDARD_DPAD_RIGHT] ? SDL_HAT_RIGHT : SDL_HAT_LEFT;
    raw.hat[0] = hat;
}

// Opens SDL's joystick at device index, with its game controller when SDL's controller database
// knows the model. False when the joystick cannot be opened; a known model whose controller will
// not open is read as a plain joystick.
bool openController(int index, SDL_Joystick** stick, SDL_GameController** pad)
{
    *stick = SDL_JoystickOpen(index);
    *pad = *stick && SDL_IsGameController(index) ? SDL_GameControllerOpen(index) : nullptr;
    // Success depends on the joystick alone. With pad left null, sampleJoystick reads the device
    // by its own numbering.
    return *stick != nullptr;
}

std::uint32_t stateSize(DataFormat format)
{
    switch (format) {
    case FORMAT_KEYBOARD:
        return sizeof(KeyboardState);
    case FORMAT_MOUSE:
        return sizeof(MouseState);
    case FORMAT_JOYSTICK:
        return sizeof(JoystickState);
    default:
        return 0;
    }
}

} // namespace

bool operator==(const Guid& a, const Guid& b)
{
    // Comparing bytes is valid because the fields fill all 16 bytes, with no padding between them.
    return std::memcmp(&a, &b, sizeof(Guid)) == 0;
}

Guid productGuid(std::uint16_t vendorId, std::uint16_t productId)
{
    // Vendor 0x1234 with product 0x5678 gives data1 0x56781234.
    return {std::uint32_t(productId) << 16 | vendorId, 0, 0, {0, 0, 'P', 'I', 'D', 'V', 'I', 'D'}};
}

// Takes ownership of both handles, which are null for the keyboard and the mouse.
Device::Device(Kind kind, void* joystick, void* controller)
    : kind(kind), joystick(joystick), controller(controller)
{}

// Closes the SDL handles, so it has to run while the kit still keeps SDL's joystick subsystems up.
// The controller, opened after the joystick, is closed before it.
Device::~Device()
{
    unacquire();
    if (controller)
        SDL_GameControllerClose(sdlController(controller));
    if (joystick)
        SDL_JoystickClose(sdlJoystick(joystick));
}

Result Device::setDataFormat(DataFormat format)
{
    // Indexed by Kind, so the order must follow that enum.
    static constexpr DataFormat kFormatOfKind[] = {FORMAT_KEYBOARD, FORMAT_MOUSE, FORMAT_JOYSTICK};
    if (acquired || format != kFormatOfKind[kind])
        return INPUTERR_INVALIDPARAM;
    dataFormat = format;
    return INPUT_OK;
}

Result Device::setCooperativeLevel(win::WindowHandle window, std::uint32_t flags)
{
    // Each pair needs exactly one of its two flags. COOP_NONEXCLUSIVE | COOP_FOREGROUND (0x06)
    // passes; 0x03 fails, with both sharing flags set and neither ground flag.
    const bool oneSharing = ((flags & COOP_EXCLUSIVE) != 0) != ((flags & COOP_NONEXCLUSIVE) != 0);
    const bool oneGround = ((flags & COOP_FOREGROUND) != 0) != ((flags & COOP_BACKGROUND) != 0);
    if (!oneSharing || !oneGround || (window && !win::isWindow(window)))
        return INPUTERR_INVALIDPARAM;
    coopFlags = flags;
    windowId = window ? SDL_GetWindowID(static_cast<SDL_Window*>(win::nativeWindow(window))) : 0;
    return INPUT_OK;
}

Result Device::setAxisRange(std::uint32_t offset, std::int32_t minimum, std::int32_t maximum)
{
    const int axis = axisIndex(offset);
    // An empty or reversed range is refused, so scaleAxis has a positive half width to work with.
    // New settings show from the next poll, since that is when samples are scaled.
    if (kind != KIND_JOYSTICK || axis < 0 || minimum >= maximum)
        return INPUTERR_INVALIDPARAM;
    axes[axis].minimum = minimum;
    axes[axis].maximum = maximum;
    return INPUT_OK;
}

Result Device::setDeadZone(std::uint32_t offset, std::uint32_t deadZone)
{
    const int axis = axisIndex(offset);
    if (kind != KIND_JOYSTICK || axis < 0 || deadZone > 10000)
        return INPUTERR_INVALIDPARAM;
    axes[axis].deadZone = deadZone;
    return INPUT_OK;
}

// Shared by acquire, poll and getState. Attachment is checked first, and the focus matters only
// for a foreground device that was given a window.
bool Device::available() const
{
    if (joystick && !SDL_JoystickGetAttached(sdlJoystick(joystick)))
        return false;
    return !(coopFlags & COOP_FOREGROUND) || windowId == 0 || windowFocused(windowId);
}

Result Device::acquire()
{
    if (dataFormat == FORMAT_NONE)
        return INPUTERR_INVALIDPARAM;
    // Comes before the motion totals are cleared below, so that motion still queued is folded in
    // and thrown away with the rest instead of turning up in the first read.
    drainEvents();
    if (joystick && !SDL_JoystickGetAttached(sdlJoystick(joystick)))
        return INPUTERR_UNPLUGGED;
    if (!available())
        return INPUTERR_INPUTLOST;
    // A repeated acquire returns before the reset below, so motion gathered since the last read is
    // kept. INPUT_NOEFFECT does not count as a failure in failed().
    if (acquired)
        return INPUT_NOEFFECT;
    acquired = true;
    if (kind == KIND_MOUSE) {
        // Motion made while the device was not ours is not reported.
        KitState& s = state();
        s.motionX = s.motionY = s.wheel = 0;
    }
    return INPUT_OK;
}

Result Device::unacquire()
{
    if (!acquired)
        return INPUT_NOEFFECT;
    acquired = false;
    return INPUT_OK;
}

void Device::sampleJoystick()
{
    RawSample raw;
    if (controller)
        readStandardLayout(sdlController(controller), raw);
    else
        readRawJoystick(sdlJoystick(joystick), raw);
    // Settings apply by axis index whichever way the sample was read, so the same offset names the
    // same slot in both layouts.
    for (int i = 0; i < kJoystickAxes; ++i) {
        const AxisSetting& axis = axes[i];
        sampled.axis[i] = scaleAxis(raw.axis[i], axis.minimum, axis.maximum, axis.deadZone);
    }
    for (int i = 0; i < kJoystickHats; ++i)
        sampled.pov[i] = hatAngle(raw.hat[i]);
    for (int i = 0; i < kJoystickButtons; ++i)
        sampled.buttons[i] = raw.button[i] ? kDown : 0;
}

Result Device::poll()
{
    if (kind != KIND_JOYSTICK)
        return INPUT_NOEFFECT;
    drainEvents();
    if (!acquired)
        return INPUTERR_NOTACQUIRED;
    // Brings SDL's view of the controllers up to date; without it the attachment check and the
    // sample could rest on old data.
    SDL_JoystickUpdate();
    if (!available()) {
        // Losing the input also ends the acquisition, so later polls answer INPUTERR_NOTACQUIRED
        // until the caller acquires again.
        acquired = false;
        return INPUTERR_UNPLUGGED;
    }
    sampleJoystick();
    return INPUT_OK;
}

Result Device::getState(std::uint32_t size, void* out)
{
    // The exact size match guards the copies below, which write a whole record through an untyped
    // pointer.
    if (!out || dataFormat == FORMAT_NONE || size != stateSize(dataFormat))
        return INPUTERR_INVALIDPARAM;
    drainEvents();
    if (!acquired)
        return INPUTERR_NOTACQUIRED;
    if (!available()) {
        acquired = false;
        return INPUTERR_INPUTLOST;
    }
    KitState& s = state();
    switch (kind) {
    case KIND_KEYBOARD: {
        // Works on a copy so that presses noted since the last read show as down once without
        // changing the live key state: after a quick tap the first read gives 0x80, the next 0.
        KeyboardState keys = s.keyboard;
        for (int key = 0; key < 256; ++key)
            keys.keys[key] |= s.keysPressed[key];
        std::memset(s.keysPressed, 0, sizeof s.keysPressed);
        std::memcpy(out, &keys, sizeof keys);
        break;
    }
    case KIND_MOUSE: {
        MouseState mouse = {s.motionX, s.motionY, s.wheel, {}};
        for (int button = 0; button < 4; ++button)
            mouse.buttons[button] = s.mouseButtons[button] | s.mouseButtonsPressed[button];
        std::memset(s.mouseButtonsPressed, 0, sizeof s.mouseButtonsPressed);
        // The totals belong to the kit, not to the device, so a read uses them up for any other
        // mouse device too.
        s.motionX = s.motionY = s.wheel = 0;
        std::memcpy(out, &mouse, sizeof mouse);
        break;
    }
    case KIND_JOYSTICK:
        // Copies what the last poll stored; reading twice without a poll returns the same sample.
        std::memcpy(out, &sampled, sizeof sampled);
        break;
    }
    return INPUT_OK;
}

Result Device::setRumble(float low, float high)
{
    if (kind != KIND_JOYSTICK)
        return INPUTERR_UNSUPPORTED;
    auto motor = [](float level) {
        // Clamping first keeps the product within 16 bits: 0.5 becomes 32768, and 2.0 is held to
        // 65535.
        return std::uint16_t(std::lround(std::clamp(level, 0.0f, 1.0f) * 65535.0f));
    };
    return SDL_JoystickRumble(sdlJoystick(joystick), motor(low), motor(high), kRumbleHoldMs) == 0
               ? INPUT_OK
               : INPUTERR_UNSUPPORTED;
}

std::unique_ptr<Kit> Kit::create(std::uint32_t version)
{
    KitState& s = state();
    // KitState is shared by the whole process, so a second kit is refused while one is running.
    if (version != kInputKitVersion || s.running)
        return nullptr;
    // Controllers are read in the background, whatever window has the focus.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // On failure running is still false and no watch has been added, so create can be called
    // again.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK | SDL_INIT_EVENTS) != 0)
        return nullptr;
    SDL_AddEventWatch(watchFocus, nullptr);
    // Input from before the kit (a previous kit's leftovers) is not reported.
    SDL_FlushEvents(SDL_KEYDOWN, SDL_KEYUP);
    SDL_FlushEvents(SDL_MOUSEMOTION, SDL_MOUSEWHEEL);
    // Clears totals and pressed keys from an earlier kit. The reset also sets running to false, so
    // the flag has to be raised after it.
    s = KitState();
    s.running = true;
    return std::unique_ptr<Kit>(new Kit);
}

// The watch goes first, so that focus events stop reaching the state before it is reset. Resetting
// also drops running, which lets a new kit be created.
Kit::~Kit()
{
    SDL_DelEventWatch(watchFocus, nullptr);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK | SDL_INIT_EVENTS);
    state() = KitState();
}

std::unique_ptr<Device> Kit::createDevice(const Guid& guid)
{
    if (guid == kSystemKeyboard)
        return std::unique_ptr<Device>(new Device(Device::KIND_KEYBOARD, nullptr, nullptr));
    if (guid == kSystemMouse)
        return std::unique_ptr<Device>(new Device(Device::KIND_MOUSE, nullptr, nullptr));
    if (std::memcmp(guid.data4, kInstanceTag, sizeof kInstanceTag) != 0)
        return nullptr;
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        // SDL's device index shifts as controllers come and go, while the instance id stays with
        // one connection, so the id is looked up afresh on each call.
        if (std::uint32_t(SDL_JoystickGetDeviceInstanceID(i)) != guid.data1)
            continue;
        SDL_Joystick* stick = nullptr;
        SDL_GameController* pad = nullptr;
        if (!openController(i, &stick, &pad))
            return nullptr;
        // The device owns stick and pad from here on and closes them itself.
        return std::unique_ptr<Device>(new Device(Device::KIND_JOYSTICK, stick, pad));
    }
    return nullptr;
}

void Kit::enumerateControllers(ControllerCallback callback, void* user)
{
    SDL_JoystickUpdate(); // picks up controllers attached since the last look
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        // Zeroed on each pass, so the name copied below, cut to 259 characters if longer, still
        // ends in a null byte. The record lives for one pass only; a callback that wants to keep
        // it must copy it.
        ControllerInfo info = {};
        info.instance.data1 = std::uint32_t(SDL_JoystickGetDeviceInstanceID(i));
        std::memcpy(info.instance.data4, kInstanceTag, sizeof kInstanceTag);
        info.product = productGuid(SDL_JoystickGetDeviceVendor(i), SDL_JoystickGetDeviceProduct(i));
        const char* name = SDL_JoystickNameForIndex(i);
        std::strncpy(info.name, name ? name : "", sizeof info.name - 1);
        info.standardLayout = SDL_IsGameController(i) == SDL_TRUE;
        if (!callback(info, user))
            return;
    }
}

void Kit::takePendingInput()
{
    drainEvents();
}

void cursorPosition(int* x, int* y)
{
    drainEvents();
    KitState& s = state();
    // Asks SDL for the position once, when no mouse event has told it yet. Without video the
    // answer stays 0, 0.
    if (!s.cursorKnown && SDL_WasInit(SDL_INIT_VIDEO)) {
        SDL_GetGlobalMouseState(&s.cursorX, &s.cursorY);
        s.cursorKnown = true;
    }
    *x = s.cursorX;
    *y = s.cursorY;
}

void virtualScreenSize(int* width, int* height)
{
    *width = *height = 0;
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return;
    // Starts empty, and SDL's union of an empty rectangle with another is the other one. Displays
    // of 1920 x 1080 at 0, 0 and 1280 x 1024 at 1920, 0 give 3200 x 1080.
    SDL_Rect all = {0, 0, 0, 0};
    const int displays = SDL_GetNumVideoDisplays();
    for (int i = 0; i < displays; ++i) {
        SDL_Rect bounds;
        // A display whose bounds cannot be read is left out of the union.
        if (SDL_GetDisplayBounds(i, &bounds) == 0)
            SDL_UnionRect(&all, &bounds, &all);
    }
    *width = all.w;
    *height = all.h;
}

} // namespace inputkit
