/*
 * Gathers controllers, keyboard and mouse once per scheduler tick into one pad state per player,
 * with separate menu input beside it. Each run() opens the tick, fills the pads from the devices
 * or from a recorded file, records player 0's pad if asked, closes the tick and last hides from
 * the game the buttons a menu has claimed. The keyboard plays player 0's pad when no controller
 * does and adds to it otherwise, and a mouse drag can take over its left stick. init() must run
 * first, as it opens the devices and schedules the first tick.
 */
#include "input/InputManager.h"

#include "core/Log.h"
#include "core/Memory.h"
#include "core/String.h"
#include "input/JoypadProfile.h"
#include "platform/input/KeyCodes.h"
#include "platform/os/FileSystem.h"
#include "render/Device.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

using namespace inputkit;

static_assert(std::endian::native == std::endian::little, "record frames are written as they lie in memory");

namespace {

// The high bit of a key's or button's byte marks it as held.
constexpr u8 kDown = 0x80;
// Each read tries to win back a lost device at most this many times, then waits for the next tick.
constexpr int kAcquireAttempts = 4;
// Turns the device range of -1000 to 1000 set in attachController into -1 to 1.
constexpr f32 kAxisScale = 0.001f;
constexpr s32 kAxisRange = 1000;
constexpr u32 kAxisDeadZone = 3000; // 30 % of the range
constexpr int kDirectionEntries = 4;

// Shortens a vector to length 1 and leaves shorter ones alone, so (1, 1) becomes about (0.707,
// 0.707) while (0.3, 0.4) stays. A zero vector never reaches the division.
void normaliseIfLong(Vec2& v)
{
    const f32 lengthSq = v.x * v.x + v.y * v.y;
    if (lengthSq > 1.0f) {
        const f32 length = std::sqrt(lengthSq);
        v.x /= length;
        v.y /= length;
    }
}

// Acquires again while acquiring reports lost input, but never more than kAcquireAttempts times:
// a device whose input stays away (a foreground device of a window in the background) must not
// hold the tick.
void reacquire(Device& device)
{
    for (int attempt = 0; attempt < kAcquireAttempts; ++attempt)
        if (device.acquire() != INPUTERR_INPUTLOST)
            return;
}

bool keyDown(const u8* keys, s32 key)
{
    // Code 0 and negative codes count as no key, so an unused binding never reads as held.
    return key > 0 && key < kKeyCodeCount && (keys[key] & kDown) != 0;
}

bool bindingDown(const u8* keys, const KeyBinding& binding)
{
    return keyDown(keys, binding.key) || keyDown(keys, binding.alternateKey);
}

// Keys held for up, down, left and right push the left stick and the direction pad all the way,
// a diagonal no further than the stick's reach.
void pushDirections(PadState& p, const bool direction[kDirectionEntries])
{
    const bool up = direction[0], down = direction[1], left = direction[2], right = direction[3];
    for (Vec2* v : {&p.leftStick, &p.dpad}) {
        // Up wins over down and left over right when both are held. An axis with no key held keeps
        // what the controller put there.
        if (up || down)
            v->y = up ? 1.0f : -1.0f;
        if (left || right)
            v->x = left ? -1.0f : 1.0f;
    }
    // Only the stick is shortened; the direction pad keeps whole steps, so a diagonal stays (1, 1)
    // there.
    if (up || down || left || right)
        normaliseIfLong(p.leftStick);
}

// The axis at a data-format offset; 0 for an offset that names none.
s32 axisAt(const JoystickState& state, s32 offset)
{
    // Offsets count bytes and each axis takes four: offset 8 reads axis[2], while 6 falls between
    // two axes and gives 0.
    return offset >= 0 && offset % 4 == 0 && offset / 4 < kJoystickAxes ? state.axis[offset / 4] : 0;
}

bool buttonDown(const JoystickState& state, s32 button)
{
    return button >= 0 && button < kJoystickButtons && (state.buttons[button] & kDown) != 0;
}

void setSlot(PadState& pad, int slot, bool down)
{
    pad.value[slot] = down ? 1.0f : 0.0f;
}

void frameFromPad(const PadState& pad, InputRecordFrame& frame)
{
    frame = {};
    // The order of these six numbers is part of the file format: padFromFrame takes them apart in
    // the same order.
    const f32 sticks[6] = {pad.leftStick.x,  pad.leftStick.y, pad.rightStick.x,
                           pad.rightStick.y, pad.dpad.x,      pad.dpad.y};
    std::memcpy(frame.sticks, sticks, sizeof sticks);
    std::memcpy(frame.value, pad.value, sizeof frame.value);
    std::memcpy(frame.previous, pad.previous, sizeof frame.previous);
    frame.rumble = pad.rumble;
    std::memcpy(frame.latch, pad.latch, sizeof frame.latch);
    frame.connected = pad.connected;
    frame.wasConnected = pad.wasConnected;
}

// A played-back file comes from outside: each number is read into the range the devices give it,
// NaN as 0, so that no infinite or NaN value reaches the game. What a recording run wrote is in
// range already and plays back unchanged.
f32 recorded(f32 v, f32 lowest, f32 highest)
{
    // NaN needs its own test because clamp compares, and comparisons with NaN are false, so it
    // would pass through.
    return std::isnan(v) ? 0.0f : std::clamp(v, lowest, highest);
}

Vec2 recordedAxes(f32 x, f32 y)
{
    return {recorded(x, -1.0f, 1.0f), recorded(y, -1.0f, 1.0f)};
}

u8 recordedFlag(u8 flag)
{
    return flag ? 1 : 0;
}

void padFromFrame(const InputRecordFrame& frame, PadState& pad)
{
    pad.leftStick = recordedAxes(frame.sticks[0], frame.sticks[1]);
    pad.rightStick = recordedAxes(frame.sticks[2], frame.sticks[3]);
    // The direction pad's components are whole steps.
    const Vec2 dpad = recordedAxes(frame.sticks[4], frame.sticks[5]);
    // Rounding makes 0.4 into 0 and 0.5 into 1; the values were limited to -1 to 1 just before, so
    // the result is -1, 0 or 1.
    pad.dpad = {std::round(dpad.x), std::round(dpad.y)};
    for (int slot = 0; slot < kPadSlots; ++slot) {
        pad.value[slot] = recorded(frame.value[slot], 0.0f, 1.0f);
        pad.previous[slot] = recorded(frame.previous[slot], 0.0f, 1.0f);
        pad.latch[slot] = recordedFlag(frame.latch[slot]);
    }
    pad.rumble = recorded(frame.rumble, 0.0f, 1.0f);
    pad.connected = recordedFlag(frame.connected);
    pad.wasConnected = recordedFlag(frame.wasConnected);
}

} // namespace

InputManager::InputManager(Scheduler* scheduler) : Task(scheduler, SCHED_LUA)
{
    for (int i = 0; i < kPlayerSlots; ++i)
        pads[i].playerIndex = u32(i);
}

InputManager::~InputManager()
{
    // The order matters. stopRecording still writes frames out of recordBuffer, so it comes before
    // the memory is freed, and the devices are released before the kit that created them.
    onKeyCaptured.clear();
    onKeyUnbound.clear();
    stopRecording();
    memFree(recordBuffer);
    for (auto& joypad : joypads)
        joypad.reset();
    mouse.reset();
    keyboard.reset();
    inputKit.reset();
}

InputManager* InputManager::instance()
{
    // Made before its owner is complete, so the frame scheduler it uses outlives it at exit.
    static const std::unique_ptr<InputManager> manager(new InputManager);
    return manager.get();
}

PadState& InputManager::pad(int player)
{
    BH_ASSERT(player >= 0 && player < kPlayerSlots, "player slot out of range");
    // An index outside the slots is clamped as well as asserted, so -1 gives slot 0 and the array
    // is never left. The two accessors below do the same.
    return pads[std::clamp(player, 0, kPlayerSlots - 1)];
}

const PadState& InputManager::devicePad(int player) const
{
    BH_ASSERT(player >= 0 && player < kPlayerSlots, "player slot out of range");
    return devicePads[std::clamp(player, 0, kPlayerSlots - 1)];
}

MenuInput& InputManager::menu(int player)
{
    BH_ASSERT(player >= 0 && player < kPlayerSlots, "player slot out of range");
    return menus[std::clamp(player, 0, kPlayerSlots - 1)];
}

// Puts everything back to its starting state and opens the devices; a second call works too, since
// old devices are released first and the record buffer is kept. The buffer must exist before
// openRecordFile, which fills it for playback.
void InputManager::init()
{
    gameKeysActive = false;
    keyboard.reset();
    mouse.reset();
    joypadCount = 0;
    cursorVisible = true;
    loadJoypadProfiles();
    if (!recordBuffer)
        recordBuffer =
            static_cast<InputRecordFrame*>(memAllocZeroed(sizeof(InputRecordFrame) * kRecordBufferFrames));
    recordIndex = 0;
    openRecordFile();
    for (int i = 0; i < kPlayerSlots; ++i) {
        pads[i] = PadState{};
        // Assigning a fresh PadState has wiped the player number, so it is set again before the
        // state is copied to devicePads.
        pads[i].playerIndex = u32(i);
        devicePads[i] = pads[i];
        menus[i] = MenuInput{};
        keptButtons[i] = 0;
        joypads[i].reset();
        joypadInstance[i] = {};
    }
    std::fill(std::begin(previousKeys), std::end(previousKeys), u8(0));
    // The old kit is replaced only now, after the keyboard, mouse and controllers made from it
    // have been released.
    inputKit = Kit::create(kInputKitVersion);
    openKeyboard();
    openMouse();
    enumerateControllers();
    // The first tick is due at once; from then on run() schedules its own successor.
    scheduleAt(scheduler->currentTick);
}

void InputManager::openKeyboard()
{
    // Each opening puts the default bindings back, so custom bindings have to be applied after
    // init().
    std::copy(std::begin(kDefaultKeyBindings), std::end(kDefaultKeyBindings), keyBindings);
    std::fill(std::begin(directionKeyDown), std::end(directionKeyDown), 0u);
    if (inputKit)
        keyboard = inputKit->createDevice(kSystemKeyboard);
    captureWaiting = false;
    capturedKey = -1;
    captureArmed = true;
    capturePrimary = true;
    if (!keyboard)
        return;
    keyboard->setDataFormat(FORMAT_KEYBOARD);
    if (gfx::g_windowHandle)
        keyboard->setCooperativeLevel(gfx::g_windowHandle, COOP_NOWINKEY | COOP_FOREGROUND | COOP_EXCLUSIVE);
    keyboard->acquire();
}

void InputManager::openMouse()
{
    if (inputKit)
        mouse = inputKit->createDevice(kSystemMouse);
    if (mouse) {
        mouse->setDataFormat(FORMAT_MOUSE);
        if (gfx::g_windowHandle)
            mouse->setCooperativeLevel(gfx::g_windowHandle,
                                       COOP_NOWINKEY | COOP_FOREGROUND | COOP_NONEXCLUSIVE);
        mouse->acquire();
    }
    refreshCursor();
    virtualScreenSize(&screenWidth, &screenHeight);
}

int InputManager::firstFreeControllerSlot() const
{
    for (int slot = 0; slot < kControllerSlots; ++slot)
        if (!joypads[slot])
            return slot;
    return -1;
}

void InputManager::enumerateControllers()
{
    if (inputKit)
        inputKit->enumerateControllers(attachController, this);
}

// Called once for each controller found. Returning true asks for the next one and false ends the
// search, which is why a controller that can't be opened returns true: the ones after it still get
// their chance.
bool InputManager::attachController(const ControllerInfo& info, void* user)
{
    InputManager& self = *static_cast<InputManager*>(user);
    int slot = -1;
    // The loop runs over all slots before the free one is used, because this controller may
    // already sit in a later slot. With slot 0 empty and the controller in slot 1, stopping early
    // would attach it twice.
    for (int i = 0; i < kControllerSlots; ++i) {
        if (self.joypads[i] && self.joypadInstance[i] == info.instance)
            return true; // already drives its slot
        if (!self.joypads[i] && slot < 0)
            slot = i;
    }
    if (slot < 0)
        return false;
    const JoypadProfiles& profiles = JoypadProfiles::instance();
    const int profileIndex = profiles.find(info.product);
    const JoypadProfile& profile = profiles.at(profileIndex);
    std::unique_ptr<Device> device = self.inputKit->createDevice(info.instance);
    if (!device || failed(device->setDataFormat(FORMAT_JOYSTICK)))
        return true;
    if (gfx::g_windowHandle &&
        failed(device->setCooperativeLevel(gfx::g_windowHandle, profile.cooperativeLevel)))
        return true;
    // Each axis the profile names gets the range that kAxisScale expects, so mapController needs
    // no scaling per device.
    for (s32 offset : profile.axisOffset) {
        device->setAxisRange(u32(offset), -kAxisRange, kAxisRange);
        device->setDeadZone(u32(offset), kAxisDeadZone);
    }
    device->acquire();
    // The slot owns the device from here on. Its profile index is kept beside it for
    // mapController.
    self.joypads[slot] = std::move(device);
    self.joypadProfile[slot] = profileIndex;
    self.joypadInstance[slot] = info.instance;
    ++self.joypadCount;
    return self.joypadCount < kControllerSlots; // on while a controller slot is free
}

// One tick of input. Everything between beginTick and endTick may set a pad's connected flag, and
// endTick treats a pad left without it as disconnected.
void InputManager::run()
{
    beginTick();
    if (recordMode == RECORD_PLAYBACK) {
        playFrame();
        readMenuPads();
        if (inputKit)
            inputKit->takePendingInput(); // the devices' events still leave SDL's queue
    } else {
        readControllers();
        // Before the keyboard plays player 0's pad: the menus read the keys themselves.
        readMenuPads();
        readKeyboard();
        readMouse();
    }
    // Recording takes the pad before keepFromGame masks it, so a played-back frame goes through
    // the masking afresh, under the menus open at that time.
    if (recordMode == RECORD_ON)
        recordFrame();
    // Latches are settled on the real button values. Masking first would zero a button that is
    // still held and so release its latch too early.
    endTick();
    keepFromGame();
    scheduleAt(scheduler->currentTick + 1);
}

// Rebuilds each player's menu input. It runs before keepFromGame, so menus still see the buttons
// that are about to be hidden from the game.
void InputManager::readMenuPads()
{
    for (int player = 0; player < kPlayerSlots; ++player) {
        beginMenuTick(menus[player]);
        if (pads[player].connected)
            addPadToMenu(menus[player], pads[player]);
    }
}

// Hides claimed buttons from the game until they are released. While a menu is open every held
// button is claimed; afterwards a claimed button stays hidden as long as it is down. If slot 0 is
// held as the menu closes, kept stays 1 and the game reads 0 there; once it is let go, the mask
// with down drops the bit and the next press gets through.
void InputManager::keepFromGame()
{
    const bool menuOpen = menuTakesInput && menuTakesInput();
    for (int player = 0; player < kPlayerSlots; ++player) {
        PadState& p = pads[player];
        // Copied before any masking, so devicePad() shows what the devices really gave.
        devicePads[player] = p;
        // One bit per slot, slot 3 being value 8, so kPadSlots may not exceed 32.
        u32 down = 0;
        for (int slot = 0; slot < kPadSlots; ++slot)
            if (padHeld(p, slot))
                down |= 1u << slot;
        u32 kept = keptButtons[player] & down;
        if (menuOpen)
            kept = down;
        else if (player == 0 && buttonsKeptFromGame)
            kept |= buttonsKeptFromGame(down) & down;
        keptButtons[player] = kept;
        for (int slot = 0; slot < kPadSlots; ++slot)
            if (kept & (1u << slot))
                p.value[slot] = 0.0f;
        if (menuOpen)
            p.leftStick = p.rightStick = p.dpad = {0.0f, 0.0f};
    }
}

// Moves the last tick's state into the past. The values copied to previous are those left after
// masking, so a hidden button counts as up there as well. The connected flag is cleared and has to
// be earned again by a successful read.
void InputManager::beginTick()
{
    for (PadState& p : pads) {
        p.wasConnected = p.connected;
        if (p.connected)
            std::copy(std::begin(p.value), std::end(p.value), p.previous);
        p.connected = 0;
    }
}

void InputManager::endTick()
{
    for (PadState& p : pads) {
        if (p.connected) {
            // A latch holds until its button's value is back at exactly 0.
            for (int slot = 0; slot < kPadSlots; ++slot)
                if (p.value[slot] == 0.0f)
                    p.latch[slot] = 0;
        } else if (p.wasConnected) {
            // Reads as just disconnected for the rest of this tick.
            p.clear();
            // Set again after the clear so that the disconnection can be noticed; the next
            // beginTick turns it off, as connected is 0 by then.
            p.wasConnected = 1;
        }
    }
}

void InputManager::readControllers()
{
    for (int slot = 0; slot < kPlayerSlots; ++slot)
        readController(slot);
    // New controllers are looked for when the counter is at 0, which is once in kReenumerateTicks
    // ticks rather than on every one.
    enumerationCounter = (enumerationCounter + 1) % kReenumerateTicks;
}

void InputManager::readController(int slot)
{
    if (!joypads[slot]) {
        // The first free controller slot looks for controllers; they fill the free slots in order.
        if (slot == firstFreeControllerSlot() && enumerationCounter == 0)
            enumerateControllers();
        return;
    }
    Device* device = joypads[slot].get();
    // Takes over a device that its slot gives up, keeping it alive until the method returns, since
    // the raw pointer above is still used.
    std::unique_ptr<Device> dropped;
    const Result polled = device->poll();
    if (polled != INPUT_OK && polled != INPUT_NOEFFECT) {
        // Gone: the slot forgets it, but it may still answer once more this tick.
        --joypadCount;
        dropped = std::move(joypads[slot]);
        joypadInstance[slot] = {};
        // If the device can be acquired again, its state is still read and mapped for this tick,
        // although the slot is already free for the next search.
        if (failed(device->acquire()))
            return;
        device->poll();
    }
    JoystickState state;
    Result read = device->getState(sizeof state, &state);
    // Lost input gets one new attempt within the tick.
    if (read == INPUTERR_INPUTLOST) {
        device->acquire();
        read = device->getState(sizeof state, &state);
    }
    // Leaving here keeps connected at 0, so endTick clears the pad.
    if (failed(read))
        return;
    pads[slot].connected = 1;
    mapController(slot, *device, state);
}

void InputManager::mapController(int slot, Device& device, const JoystickState& state)
{
    PadState& p = pads[slot];
    const JoypadProfile& profile = JoypadProfiles::instance().at(joypadProfile[slot]);
    // The vertical axis is negated so that up is positive, as it is for the keyboard: a raw -1000
    // becomes 1.
    p.leftStick = {f32(axisAt(state, profile.axisOffset[0])) * kAxisScale,
                   f32(axisAt(state, profile.axisOffset[1])) * -kAxisScale};
    p.rightStick = {f32(axisAt(state, profile.axisOffset[2])) * kAxisScale,
                    f32(axisAt(state, profile.axisOffset[3])) * -kAxisScale};
    normaliseIfLong(p.leftStick);
    normaliseIfLong(p.rightStick);

    bool up, down, left, right;
    if (profile.dpadSource == kDpadFromHat) {
        // The hat gives an angle in hundredths of a degree, clockwise from up, in steps of 45
        // degrees. 4500 presses up and right, 18000 down alone. A value above 31500 or between two
        // steps presses nothing.
        const u32 angle = state.pov[0];
        const bool valid = angle <= 31500 && angle % 4500 == 0;
        up = valid && (angle == 0 || angle == 4500 || angle == 31500);
        right = valid && angle >= 4500 && angle <= 13500;
        down = valid && angle >= 13500 && angle <= 22500;
        left = valid && angle >= 22500 && angle <= 31500;
    } else {
        up = buttonDown(state, 12);
        right = buttonDown(state, 13);
        down = buttonDown(state, 14);
        left = buttonDown(state, 15);
    }
    setSlot(p, PAD_UP, up);
    setSlot(p, PAD_DOWN, down);
    setSlot(p, PAD_RIGHT, right);
    setSlot(p, PAD_LEFT, left);
    // Opposite directions cancel out: left and right held together give 0.
    p.dpad = {f32(right) - f32(left), f32(up) - f32(down)};

    for (int k = 0; k < 12; ++k)
        setSlot(p, k, buttonDown(state, profile.button[k]));
    p.value[PAD_UNMAPPED] = 0.0f;
    if (profile.forceFeedback)
        device.setRumble(p.rumble, p.rumble);
    // Cleared whether or not the device can rumble, so a request lasts one tick and has to be
    // repeated to go on.
    p.rumble = 0.0f;
}

void InputManager::readKeyboard()
{
    // In an inactive window the keys are left unread, and without a controller player 0's pad then
    // counts as disconnected.
    if (!keyboard || !gfx::g_windowActive)
        return;
    KeyboardState state;
    if (failed(keyboard->getState(sizeof state, &state))) {
        reacquire(*keyboard);
        return;
    }
    // While a key is being captured for a binding, the keys reach neither the menu nor the pad.
    // They are still stored as previous, so the captured key isn't taken for a new press
    // afterwards.
    if (captureWaiting) {
        captureKey(state.keys);
        std::copy(std::begin(state.keys), std::end(state.keys), previousKeys);
        return;
    }
    // Must come before previousKeys is overwritten, as the menu is given both the new and the old
    // keys.
    addKeysToMenu(menus[0], state.keys, previousKeys);
    std::copy(std::begin(state.keys), std::end(state.keys), previousKeys);
    PadState& p = pads[0];
    if (!p.connected) {
        // No controller: the keyboard plays player 1's pad.
        p.leftStick = p.rightStick = p.dpad = {0.0f, 0.0f};
        // Without a controller nothing else has reset the pad, so last tick's keys would stay
        // pressed; beginTick has already saved them in previous.
        std::fill(std::begin(p.value), std::end(p.value), 0.0f);
        p.connected = 1;
        // Set together with connected, so the pad does not read as newly connected when the
        // keyboard takes it over.
        p.wasConnected = 1;
    }
    applyBindings(state.keys);
}

void InputManager::applyBindings(const u8* keys)
{
    if (!gameKeysActive) {
        applyMenuKeys(keys);
        return;
    }
    bool direction[kDirectionEntries];
    // The first four bindings are up, down, left and right, the order pushDirections expects.
    for (int i = 0; i < kDirectionEntries; ++i) {
        direction[i] = bindingDown(keys, keyBindings[i]);
        directionKeyDown[i] = direction[i] ? 1u : 0u;
    }
    pushDirections(pads[0], direction);
    for (int i = kDirectionEntries; i < kMoveActions; ++i) {
        const s32 slot = keyBindings[i].padSlot;
        // Held keys set a value to 1 and released keys leave it alone, so a controller's own
        // button is not cancelled. A binding whose slot is out of range is skipped.
        if (slot >= 0 && slot < kPadSlots && bindingDown(keys, keyBindings[i]))
            pads[0].value[slot] = 1.0f;
    }
}

// The game's keys off: the menu keys press their actions' buttons.
void InputManager::applyMenuKeys(const u8* keys)
{
    bool down[kMenuActions] = {};
    // Several keys may share an action; one of them held is enough.
    for (const MenuKey& row : kMenuKeyTable)
        down[row.action] = down[row.action] || keyDown(keys, row.key);
    for (int i = 0; i < kDirectionEntries; ++i)
        directionKeyDown[i] = down[i] ? 1u : 0u;
    // Only the first four entries are used, so the menu actions must begin with up, down, left and
    // right.
    pushDirections(pads[0], down);
    for (int action = kDirectionEntries; action < kMenuActions; ++action)
        if (down[action])
            pads[0].value[kMenuActionPadSlot[action]] = 1.0f;
}

void InputManager::readMouse()
{
    if (!mouse)
        return;
    MouseState state;
    if (failed(mouse->getState(sizeof state, &state))) {
        reacquire(*mouse);
        return;
    }
    // The old values are saved before the new ones replace them; the pressed, released, changed
    // and moved queries compare the two sets.
    std::copy(std::begin(mouseButton), std::end(mouseButton), prevMouseButton);
    prevCursorX = cursorX;
    prevCursorY = cursorY;
    prevMouseDeltaX = mouseDeltaX;
    prevMouseDeltaY = mouseDeltaY;
    mouseDeltaX = state.x;
    mouseDeltaY = state.y;
    refreshCursor();
    for (int i = 0; i < 3; ++i)
        mouseButton[i] = (state.buttons[i] & kDown) ? 1 : 0;
    if (!gameKeysActive || !mouseButton[0])
        return;
    // The tick in which the button goes down starts the drag at zero and leaves the stick alone;
    // the pull begins with the next tick.
    if (!prevMouseButton[0]) {
        mouseDragX = 0;
        mouseDragY = 0;
        return;
    }
    mouseDragX += mouseDeltaX;
    mouseDragY += mouseDeltaY;
    // The drag replaces whatever the controller or keys gave the left stick, which is why the
    // mouse is read after them. With a divisor of 10, a drag of 5 to the right gives x = 0.5, and
    // a longer one stops at length 1. Screen y grows downwards, hence the minus.
    Vec2& stickVector = pads[0].leftStick;
    stickVector = {f32(mouseDragX) / mouseDragDivisor, -f32(mouseDragY) / mouseDragDivisor};
    normaliseIfLong(stickVector);
}

bool InputManager::mouseButtonDown(int i) const
{
    return i >= 0 && i < 3 && mouseButton[i];
}

bool InputManager::mouseButtonPressed(int i) const
{
    // True for the one tick in which the button went down. As in the other button queries, an
    // index outside 0 to 2 gives false.
    return i >= 0 && i < 3 && mouseButton[i] && !prevMouseButton[i];
}

bool InputManager::mouseButtonReleased(int i) const
{
    return i >= 0 && i < 3 && !mouseButton[i] && prevMouseButton[i];
}

bool InputManager::mouseButtonChanged(int i) const
{
    return i >= 0 && i < 3 && mouseButton[i] != prevMouseButton[i];
}

bool InputManager::cursorMoved() const
{
    return cursorX != prevCursorX || cursorY != prevCursorY;
}

bool InputManager::mouseMotionChanged() const
{
    return mouseDeltaX != prevMouseDeltaX || mouseDeltaY != prevMouseDeltaY;
}

ScreenPoint InputManager::clampToScreen(ScreenPoint point) const
{
    // On a screen 800 wide, 900 becomes 799 and -5 becomes 0. The outer max also yields 0 when the
    // size is still 0.
    return {std::max(0, std::min(point.x, screenWidth - 1)),
            std::max(0, std::min(point.y, screenHeight - 1))};
}

void InputManager::refreshCursor()
{
    inputkit::cursorPosition(&cursorX, &cursorY);
}

void InputManager::setCursorVisible(bool visible)
{
    // Only a change is passed on to win::showCursor; a repeated request does nothing.
    if (visible == cursorVisible)
        return;
    win::showCursor(visible);
    cursorVisible = visible;
}

void InputManager::setMouseSensitivity(int percent)
{
    // The divisor is the drag length that pushes the stick all the way: 10 at 100 percent, 160 at
    // 50 and 310 at 0.
    mouseDragDivisor = 10.0f + 3.0f * f32(100 - percent);
}

void InputManager::setRecordFileName(const char* path)
{
    // A null path becomes an empty name. The name is used at the next openRecordFile, so it should
    // be set before init().
    strlcpy(recordFileName, sizeof recordFileName, path ? path : "");
}

// Opens the file the current mode calls for, closing an earlier one first. Playback loads the
// first buffer of frames right away, because playFrame reads from the buffer before it refills it.
void InputManager::openRecordFile()
{
    if (recordFile)
        std::fclose(recordFile);
    recordFile = nullptr;
    if (recordMode == RECORD_PLAYBACK) {
        recordFile = os::openFile(recordFileName, "rb");
        if (recordFile)
            std::fread(recordBuffer, sizeof(InputRecordFrame), kRecordBufferFrames, recordFile);
    } else if (recordMode == RECORD_ON) {
        recordFile = os::openFile(recordFileName, "wb");
    }
    // Without a file the mode falls back to off, so run() reads the devices and playFrame never
    // meets a null file.
    if (!recordFile)
        recordMode = RECORD_OFF;
}

void InputManager::recordFrame()
{
    frameFromPad(pads[0], recordBuffer[recordIndex]);
    // Frames collect in memory and go to the file one full buffer at a time; a partly filled one
    // is left to stopRecording.
    if (++recordIndex < kRecordBufferFrames)
        return;
    writeRecordedFrames(kRecordBufferFrames);
    recordIndex = 0;
}

void InputManager::playFrame()
{
    padFromFrame(recordBuffer[recordIndex], pads[0]);
    // The next block is read as soon as the last frame of this one has been used, so the buffer is
    // ready for the following tick.
    if (++recordIndex < kRecordBufferFrames)
        return;
    // At the end of the file the buffer keeps its previous frames.
    std::fread(recordBuffer, sizeof(InputRecordFrame), kRecordBufferFrames, recordFile);
    recordIndex = 0;
}

void InputManager::writeRecordedFrames(int count)
{
    if (recordFile && count > 0) {
        std::fwrite(recordBuffer, sizeof(InputRecordFrame), std::size_t(count), recordFile);
        // Flushing hands the frames to the system now instead of when the file is closed.
        std::fflush(recordFile);
    }
}

void InputManager::stopRecording()
{
    // The frames since the last whole buffer go to the file too.
    if (recordMode == RECORD_ON)
        writeRecordedFrames(recordIndex);
    if (recordFile)
        std::fclose(recordFile);
    recordFile = nullptr;
    recordIndex = 0;
    recordMode = RECORD_OFF;
}
