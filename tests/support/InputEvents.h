// Input for tests of the input layer and its users: SDL keyboard, mouse and window events pushed
// into SDL's queue, and a virtual game controller. The input layer's kit must exist first (it
// starts SDL's joystick and event subsystems); a virtual controller goes with the kit.
#pragma once

#include <SDL.h>

#include <cstdint>

void pushKey(SDL_Scancode scancode, bool down);
void pushMouseMotion(int dx, int dy, int x = 0, int y = 0, std::uint32_t windowId = 0);
void pushMouseButton(std::uint8_t button, bool down, int x = 0, int y = 0);
void pushWindowFocus(std::uint32_t windowId, bool gained);

class VirtualController {
public:
    // A controller with the given USB ids and counts; attached at once.
    VirtualController(std::uint16_t vendorId, std::uint16_t productId, int axes = 6, int buttons = 16,
                      int hats = 1);
    ~VirtualController(); // detaches when still attached
    VirtualController(const VirtualController&) = delete;
    VirtualController& operator=(const VirtualController&) = delete;

    bool attached() const { return joystick != nullptr; }
    void setAxis(int axis, std::int16_t value);
    void setButton(int button, bool down);
    void setHat(int hat, std::uint8_t value); // SDL_HAT_*
    void detach();

    // The motor levels of the last rumble request, 0..65535.
    std::uint16_t lowRumble = 0;
    std::uint16_t highRumble = 0;
    int rumbleRequests = 0;

private:
    SDL_Joystick* joystick = nullptr; // our own handle, to set its state
    SDL_JoystickID instance = -1;
};
