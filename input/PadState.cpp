/*
 * Answers questions about one pad record: whether a slot is down, went down or came up, whether
 * its press is still unclaimed, and where a stick points. Edges come from comparing value with
 * previous, while claiming a press goes through the latch, so neither disturbs the other. The slot
 * queries answer false for a slot out of range.
 */
#include "input/PadState.h"

#include <algorithm>
#include <cmath>

namespace {

const Vec2 kZeroStick = {0.0f, 0.0f};

bool validSlot(int slot)
{
    return slot >= 0 && slot < kPadSlots;
}

} // namespace

void PadState::clear()
{
    // The assignment below zeroes the whole record, so the index has to be saved first.
    const u32 index = playerIndex;
    *this = PadState{};
    playerIndex = index;
}

bool inputPressedOnce(PadState& pad, int slot)
{
    if (!validSlot(slot) || !(pad.value[slot] > 0.0f) || pad.latch[slot])
        return false;
    pad.latch[slot] = 1;
    return true;
}

void inputUpdateLatch(PadState& pad, int slot)
{
    if (validSlot(slot))
        pad.latch[slot] = pad.value[slot] > 0.0f;
}

void latchHeldButtons(PadState& pad)
{
    for (int slot = 0; slot < kPadSlots; ++slot)
        inputUpdateLatch(pad, slot);
}

bool padPressed(const PadState& pad, int slot)
{
    return validSlot(slot) && pad.value[slot] > 0.0f && pad.previous[slot] == 0.0f;
}

bool padReleased(const PadState& pad, int slot)
{
    return validSlot(slot) && pad.value[slot] == 0.0f && pad.previous[slot] > 0.0f;
}

bool padHeld(const PadState& pad, int slot)
{
    return validSlot(slot) && pad.value[slot] > 0.0f;
}

const Vec2* stickPointer(const PadState& pad, int index)
{
    switch (index) {
    case STICK_LEFT:
        return &pad.leftStick;
    case STICK_RIGHT:
        return &pad.rightStick;
    case STICK_DPAD:
        return &pad.dpad;
    default:
        return &kZeroStick;
    }
}

Vec2 stick(const PadState& pad, int index)
{
    return *stickPointer(pad, index);
}

namespace Pad {

Vec2 applyDeadZone(Vec2 input, f32 a, f32 b)
{
    const f32 ax = std::fabs(input.x);
    const f32 ay = std::fabs(input.y);
    const f32 m = std::max(ax, ay);
    if (m < 0.001f)
        return {0.0f, 0.0f};
    // The return above keeps m from being 0 here. For (0.8, 0.6), r is 1.4 / 0.8 - 1 = 0.75.
    const f32 r = (ax + ay) / m - 1.0f;
    const f32 s = a + (b - a) * r;
    return {s * input.x, s * input.y};
}

Vec2 stickToDirection(const PadState& pad, int index)
{
    const Vec2 shaped = applyDeadZone(stick(pad, index), 1.0f, 1.41421f);
    // (0.8, 0.6) is scaled by about 1.31 to (1.05, 0.79), so x has to be cut back to 1.
    return {std::clamp(shaped.x, -1.0f, 1.0f), std::clamp(shaped.y, -1.0f, 1.0f)};
}

} // namespace Pad
