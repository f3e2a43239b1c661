// The single owner of the game's input devices: the keyboard, the mouse and at most two game
// controllers, read through the input layer once per scheduler tick (group 2 of the frame
// scheduler) into the five players' PadState records. The first controller (through its joypad
// profile) and the keyboard (through the key bindings) both drive player slot 0, a second
// controller drives slot 1 (the second side of a two-player match); the mouse steers slot 0's
// left stick while its left button is held in play, and its cursor and buttons serve the menus.
// Every tick it also fills each player's menu reading (MenuInput.h) from the keys and the
// controllers themselves, and keeps from the game's pads what the menus take (see menuTakesInput).
// Slot 0 can be recorded to a file every tick, or played back from one instead of the devices
// (the command line's "-record" and "-playback"); played back, the menus read the recorded pad.
//
// Rules callers keep:
// - Main thread only. The game reads pads through pad() and the queries of PadState.h; nothing
//   outside this class touches a device.
// - init() runs once, after the window exists; the recording set-up calls come before it.
#pragma once

#include "core/Scheduler.h"
#include "core/Types.h"
#include "input/KeyMapping.h"
#include "input/MenuInput.h"
#include "input/PadState.h"
#include "platform/input/InputKit.h"
#include "script/LuaRef.h"

#include <cstdio>
#include <memory>

constexpr int kRecordBufferFrames = 3600;
constexpr int kReenumerateTicks = 90; // a missing controller is looked for this often
// The player slots a controller can fill, in order: slot 0 (the game's player) and slot 1 (the
// second side of a two-player match).
constexpr int kControllerSlots = 2;
constexpr int kRecordFileNameCapacity = 260;

enum RecordMode : s32 {
    RECORD_OFF = 0,
    RECORD_ON = 1,
    RECORD_PLAYBACK = 2,
};

// One tick of slot 0 in the record file: 552 bytes, little-endian.
struct InputRecordFrame {
    f32 sticks[6]; // leftStick, rightStick, dpad
    u8 zero0[232];
    f32 value[17];
    u8 zero1[60];
    f32 previous[17];
    u8 zero2[60];
    f32 rumble;
    u8 latch[17];
    u8 zero3[15];
    u8 connected;
    u8 wasConnected;
    u8 zero4[2];
};
static_assert(sizeof(InputRecordFrame) == 552);

struct ScreenPoint {
    s32 x;
    s32 y;
};

class InputManager : public Task {
public:
    // The task runs on scheduler (the frame scheduler for the game's own instance).
    explicit InputManager(Scheduler* scheduler = Scheduler::instance());
    ~InputManager() override;

    // The process-wide manager, made on first call and deleted at exit.
    static InputManager* instance();

    void init();
    void run() override;

    PadState& pad(int player); // player 0..4: the pad as the game reads it
    // The same pad before the menus kept anything from the game (the developer menu's chords).
    const PadState& devicePad(int player) const;
    // The player's reading for the menus (player 0 the keyboard's too); see MenuInput.h.
    MenuInput& menu(int player);

    // Mouse queries: buttons 0 left, 1 right, 2 middle (any other index answers false).
    bool mouseButtonDown(int i) const;
    bool mouseButtonPressed(int i) const;  // down now, not last tick
    bool mouseButtonReleased(int i) const; // down last tick, not now
    bool mouseButtonChanged(int i) const;
    bool cursorMoved() const;        // the cursor differs from last tick's
    bool mouseMotionChanged() const; // the device's motion differs from last tick's
    ScreenPoint cursorPosition() const { return {cursorX, cursorY}; }
    ScreenPoint mouseMotion() const { return {mouseDeltaX, mouseDeltaY}; }
    // x into 0..screenWidth - 1, y into 0..screenHeight - 1 (0 for an empty screen).
    ScreenPoint clampToScreen(ScreenPoint point) const;
    void refreshCursor(); // reads the system cursor position again
    void setCursorVisible(bool visible);
    void setMouseSensitivity(int percent); // 0..100

    // The key table of the options file, by action id; 0 (no key) for an action with no binding.
    int bindingKey(int action) const;
    int bindingAlternateKey(int action) const;
    void setBindingKey(int action, int key);
    void setBindingAlternateKey(int action, int key);
    void setGameKeysActive(bool active) { gameKeysActive = active; }
    void resetKeyMapping(); // the default game keys

    // Starts capturing a new key for the binding of the named action (its key when primary, else
    // its alternate key). The callbacks are stored even when the name is unknown, which starts
    // nothing.
    void waitForKeyPress(const char* action, bool primary, const LuaRef& keyCaptured,
                         const LuaRef& keyUnbound);
    // The key name of the capture target's key (primary) or alternate key.
    const char* boundKeyName(bool primary) const;
    // One tick of the capture, given the keyboard state, instead of the normal key processing.
    void captureKey(const u8* keyState);

    void setRecordFileName(const char* path); // keeps up to 259 characters
    void startRecording() { recordMode = RECORD_ON; }
    void startPlayback() { recordMode = RECORD_PLAYBACK; }
    // Ends recording or playback; a recording keeps every frame recorded so far.
    void stopRecording();

    // Fields, in the manager's declared order.
    f32 mouseDragDivisor = 10.0f; // motion counts for full deflection; 10 + 3 * (100 - sensitivity)
    InputRecordFrame* recordBuffer = nullptr; // owned: kRecordBufferFrames frames
    s32 recordIndex = 0;                      // the next frame of the buffer
    s32 recordMode = RECORD_OFF;
    std::FILE* recordFile = nullptr; // owned
    char recordFileName[kRecordFileNameCapacity] = {};
    KeyBinding keyBindings[kKeyBindingCapacity] = {};
    u32 directionKeyDown[4] = {}; // up, down, left, right: 1 while the binding's key is down
    bool gameKeysActive = false;  // true: keyBindings; false: the menu keys (MenuInput.h)
    s32 mouseDragX = 0;           // motion since the left button went down
    s32 mouseDragY = 0;
    std::unique_ptr<inputkit::Kit> inputKit; // before the devices: they go first
    std::unique_ptr<inputkit::Device> keyboard;
    std::unique_ptr<inputkit::Device> mouse;
    s32 joypadCount = 0; // 0 .. kControllerSlots: the slots holding a controller
    PadState pads[kPlayerSlots] = {};
    std::unique_ptr<inputkit::Device> joypads[kPlayerSlots];
    s32 joypadProfile[kPlayerSlots] = {};             // index into the joypad profiles
    inputkit::Guid joypadInstance[kPlayerSlots] = {}; // the attached controller's instance
    u8 mouseButton[3] = {};
    s32 cursorX = 0; // screen pixels
    s32 cursorY = 0;
    s32 mouseDeltaX = 0; // device motion this tick
    s32 mouseDeltaY = 0;
    u8 prevMouseButton[3] = {};
    s32 prevCursorX = 0;
    s32 prevCursorY = 0;
    s32 prevMouseDeltaX = 0;
    s32 prevMouseDeltaY = 0;
    s32 screenWidth = 0; // the virtual screen, read at init
    s32 screenHeight = 0;
    bool cursorVisible = true;
    // Key capture.
    bool captureWaiting = false;
    s32 captureTarget = 0; // binding index
    bool capturePrimary = true;
    s32 capturedKey = -1; // -1: none
    bool captureArmed = true;
    LuaRef onKeyCaptured;
    LuaRef onKeyUnbound;
    s32 enumerationCounter = 0; // ticks 0..89; the controller search runs at 0
    MenuInput menus[kPlayerSlots] = {};
    PadState devicePads[kPlayerSlots] = {}; // this tick's pads before anything was kept from the game
    u8 previousKeys[sizeof(inputkit::KeyboardState::keys)] = {}; // the keyboard at the last read
    // What the menus keep from the game, asked every tick (the game's start-up sets both). While
    // menuTakesInput answers true every pad the game reads is idle; the buttons (bit n: slot n)
    // that buttonsKeptFromGame names of those player 0 holds reach no game reader either. A button
    // kept from the game stays kept until it is let go.
    bool (*menuTakesInput)() = nullptr;
    u32 (*buttonsKeptFromGame)(u32 buttonsDown) = nullptr;
    u32 keptButtons[kPlayerSlots] = {};

private:
    void beginTick();
    void endTick();
    void readControllers();
    void readController(int slot);
    void mapController(int slot, inputkit::Device& device, const inputkit::JoystickState& state);
    void readKeyboard();
    void applyBindings(const u8* keys);
    void applyMenuKeys(const u8* keys);
    void readMenuPads();
    void keepFromGame();
    void readMouse();
    void enumerateControllers();
    int firstFreeControllerSlot() const; // -1: both controller slots are filled
    static bool attachController(const inputkit::ControllerInfo& info, void* user);
    void openKeyboard();
    void openMouse();
    void openRecordFile();
    void recordFrame();
    void playFrame();
    void writeRecordedFrames(int count);
    KeyBinding* findBinding(int action);
    const KeyBinding* findBinding(int action) const;
    // The display text of a key name to a script callback; empty or nil callbacks are skipped.
    static void reportKeyName(const LuaRef& callback, const char* name);
};

// "waitForKeyPress", "setKeyRemapping" and "resetKeyMapping" as script globals.
struct lua_State;
void registerKeyMappingScripts(lua_State* L);
