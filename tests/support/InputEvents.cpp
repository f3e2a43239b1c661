/*
 * Feeds SDL with input made by the tests. Each pushing function fills one SDL_Event and passes it
 * to push(), which stamps the time and queues it. A VirtualController instead attaches a device to
 * SDL, sets its state through an open handle, finds it again by instance id, and gets its rumble
 * requests back through recordRumble. Its mapping can be added only while the device is attached.
 */
#include "tests/support/InputEvents.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// SDL calls this with the userdata given at attachment, which is the controller itself; returning
// 0 reports success.
int SDLCALL recordRumble(void* user, std::uint16_t low, std::uint16_t high)
{
    auto* controller = static_cast<VirtualController*>(user);
    controller->lowRumble = low;
    controller->highRumble = high;
    ++controller->rumbleRequests;
    return 0;
}

// SDL_PushEvent returns 1 only when the event was queued; 0 means an event filter dropped it. A
// failed assertion ends this helper, not the test that called it.
void push(SDL_Event& event)
{
    event.common.timestamp = SDL_GetTicks();
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

} // namespace

void pushKey(SDL_Scancode scancode, bool down)
{
    SDL_Event event = {};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    // The key symbol follows from the scancode under SDL's current keyboard layout.
    event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    push(event);
}

void pushMouseMotion(int dx, int dy, int x, int y, std::uint32_t windowId)
{
    SDL_Event event = {};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = windowId;
    event.motion.x = x;
    event.motion.y = y;
    event.motion.xrel = dx;
    event.motion.yrel = dy;
    push(event);
}

void pushMouseButton(std::uint8_t button, bool down, int x, int y)
{
    SDL_Event event = {};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = button;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = x;
    event.button.y = y;
    push(event);
}

void pushWindowFocus(std::uint32_t windowId, bool gained)
{
    SDL_Event event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = windowId;
    event.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    push(event);
}

VirtualController::VirtualController(std::uint16_t vendorId, std::uint16_t productId, int axes, int buttons,
                                     int hats)
{
    SDL_VirtualJoystickDesc desc = {};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    // Not a game controller: SDL would give one a mapping of its own.
    desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
    desc.naxes = std::uint16_t(axes);
    desc.nbuttons = std::uint16_t(buttons);
    desc.nhats = std::uint16_t(hats);
    desc.vendor_id = vendorId;
    desc.product_id = productId;
    desc.name = "test controller";
    // SDL keeps this address for the rumble callback, so the object has to stay where it is while
    // attached.
    desc.userdata = this;
    desc.Rumble = recordRumble;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    EXPECT_GE(index, 0) << SDL_GetError();
    // After a failed attachment joystick stays null, which makes detach() do nothing.
    if (index < 0)
        return;
    // A device index can shift as other devices come and go; the instance id does not, so that is
    // what is kept.
    instance = SDL_JoystickGetDeviceInstanceID(index);
    joystick = SDL_JoystickOpen(index);
    EXPECT_NE(joystick, nullptr) << SDL_GetError();
}

VirtualController::~VirtualController()
{
    detach();
}

void VirtualController::setAxis(int axis, std::int16_t value)
{
    EXPECT_EQ(SDL_JoystickSetVirtualAxis(joystick, axis, value), 0) << SDL_GetError();
}

void VirtualController::setButton(int button, bool down)
{
    EXPECT_EQ(SDL_JoystickSetVirtualButton(joystick, button, down ? SDL_PRESSED : SDL_RELEASED), 0)
        << SDL_GetError();
}

void VirtualController::setHat(int hat, std::uint8_t value)
{
    EXPECT_EQ(SDL_JoystickSetVirtualHat(joystick, hat, value), 0) << SDL_GetError();
}

void VirtualController::addMapping(const char* mapping)
{
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) != instance)
            continue;
        // 32 hex digits and the terminating null.
        char guid[33];
        SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(i), guid, sizeof guid);
        const std::string entry = std::string(guid) + ",test controller," + mapping;
        // Adding a new mapping gives 1 and updating a known one gives 0, so both pass.
        EXPECT_GE(SDL_GameControllerAddMapping(entry.c_str()), 0) << SDL_GetError();
        EXPECT_TRUE(SDL_IsGameController(i));
        return;
    }
    ADD_FAILURE() << "the controller is not attached";
}

void VirtualController::detach()
{
    if (!joystick)
        return;
    // The handle is closed and cleared first, so a second call, such as the destructor's after an
    // explicit detach, returns early.
    SDL_JoystickClose(joystick);
    joystick = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == instance) {
            SDL_JoystickDetachVirtual(i);
            break;
        }
    }
    SDL_JoystickUpdate();
}
