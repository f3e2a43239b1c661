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

// The common pad's raw layout as SDL's controller database maps it: axes left x, left y, left
// trigger, right x, right y, right trigger, the triggers resting at -32768; buttons south, east,
// west, north, the shoulders, back, start, guide and the stick clicks; the direction pad on hat 0.
constexpr const char* kCommonPadMapping =
    "a:b0,b:b1,x:b2,y:b3,leftshoulder:b4,rightshoulder:b5,back:b6,start:b7,guide:b8,leftstick:b9,"
    "rightstick:b10,dpup:h0.1,dpright:h0.2,dpdown:h0.4,dpleft:h0.8,leftx:a0,lefty:a1,lefttrigger:a2,"
    "rightx:a3,righty:a4,righttrigger:a5,";
constexpr int kCommonPadButtons = 11;

class VirtualController {
public:
    // A controller with the given USB ids and counts; attached at once. SDL's controller database
    // does not know it until addMapping.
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
    // Enters the controller's model into SDL's controller database, as the database knows the
    // common models: mapping is SDL's text after the name ("a:b0,b:b1,...,leftx:a0,...,", the last
    // field ended by a comma too). Kept until SDL's joystick subsystem stops; give each mapped model
    // ids of its own.
    void addMapping(const char* mapping);

    // The motor levels of the last rumble request, 0..65535.
    std::uint16_t lowRumble = 0;
    std::uint16_t highRumble = 0;
    int rumbleRequests = 0;

private:
    SDL_Joystick* joystick = nullptr; // our own handle, to set its state
    SDL_JoystickID instance = -1;
};
