// A player's pad as the game sees it, whatever device fills it: two analog sticks, a direction pad
// and 17 digital slots with their previous values and press latches. The input manager writes the
// five records every tick; game code reads them through the queries below.
//
// A digital slot is down when its value is greater than 0.0 (devices write only 0.0 and 1.0). A
// slot's latch means its current press has been consumed; the input manager releases a latch at
// the end of a tick in which the slot reads exactly 0.0.
#pragma once

#include "core/Types.h"

// The digital slots, named after a console pad's buttons.
enum PadSlot : int {
    PAD_SQUARE = 0,
    PAD_TRIANGLE = 1,
    PAD_STICK_LEFT = 2,
    PAD_X = 3,
    PAD_CIRCLE = 4,
    PAD_STICK_RIGHT = 5,
    PAD_TRIGGER_LEFT1 = 6,
    PAD_TRIGGER_RIGHT1 = 7,
    PAD_TRIGGER_LEFT2 = 8,
    PAD_TRIGGER_RIGHT2 = 9,
    PAD_START = 10,
    PAD_SELECT = 11,
    PAD_UP = 12,
    PAD_DOWN = 13,
    PAD_RIGHT = 14,
    PAD_LEFT = 15,
    PAD_UNMAPPED = 16, // always 0.0
};

constexpr int kPadSlots = 17;
constexpr int kPlayerSlots = 5;

// Stick indices of stick(): the two analog sticks and the direction pad as a vector.
enum PadStick : int {
    STICK_LEFT = 0,
    STICK_RIGHT = 1,
    STICK_DPAD = 2,
    STICK_NONE = 3, // no stick: reads (0, 0)
};

struct Vec2 {
    f32 x, y;
};

struct PadState {
    // All sticks, values, previous values, latches, rumble and both connection flags become zero;
    // playerIndex stays.
    void clear();

    Vec2 leftStick;          // x right positive, y up (forward) positive; length at most 1
    Vec2 rightStick;         // same convention
    Vec2 dpad;               // each component -1, 0 or 1
    f32 value[kPadSlots];    // 1.0 down, 0.0 up
    f32 previous[kPadSlots]; // value at the start of this tick
    f32 rumble;              // requested force-feedback level; no profile plays it
    u8 latch[kPadSlots];     // the current press has been consumed
    u8 connected;            // a device delivered this slot's state this tick
    u8 wasConnected;         // connected of the previous tick
    u32 playerIndex;         // 0..4, the slot's own index
};
static_assert(sizeof(PadState) == 188);

// True when the slot is down and its latch is clear; it then sets the latch. A held button answers
// true exactly once per press, whoever asks first.
bool inputPressedOnce(PadState& pad, int slot);
// latch := (slot is down): marks a held button as consumed, or releases the latch when up.
void inputUpdateLatch(PadState& pad, int slot);
// inputUpdateLatch for all 17 slots: buttons held from before are ignored until pressed again.
void latchHeldButtons(PadState& pad);

// Down now and exactly 0.0 at the start of the tick; neither reads nor sets the latch.
bool padPressed(const PadState& pad, int slot);
// Exactly 0.0 now and down at the start of the tick.
bool padReleased(const PadState& pad, int slot);
bool padHeld(const PadState& pad, int slot);

// index 0 left stick, 1 right stick, 2 direction pad; any other index reads (0, 0).
Vec2 stick(const PadState& pad, int index);
// The same vector in place, for callers that keep a pointer; the shared zero vector for any other
// index.
const Vec2* stickPointer(const PadState& pad, int index);

namespace Pad {

// Scales input by a + (b - a) * r, r being 0 on an axis and 1 on a 45-degree diagonal; (0, 0) when
// neither component reaches 0.001. With a = 1, b = sqrt 2 a unit circle stretches to the square.
Vec2 applyDeadZone(Vec2 input, f32 a, f32 b);
// applyDeadZone(stick(pad, index), 1, sqrt 2), each component clamped to -1..1.
Vec2 stickToDirection(const PadState& pad, int index);

} // namespace Pad
