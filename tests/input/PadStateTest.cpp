/*
 * Exercises the button latch, the edge queries, clear(), stick lookup and stick shaping on
 * PadState values built in memory. A button is judged by three things per slot: value is the
 * current reading, previous the one before it, and latch records that a press has already been
 * answered. inputPressedOnce() sets the latch and inputUpdateLatch() frees it once the value is
 * back at zero, so the order of those calls matters. The shaping tests compare against results
 * worked out by hand.
 */
#include "input/PadState.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Other slots and the latches stay zero, so a test starts with no press answered yet.
PadState padWith(int slot, f32 value, f32 previous = 0.0f)
{
    PadState pad = {};
    pad.value[slot] = value;
    pad.previous[slot] = previous;
    return pad;
}

TEST(PadState, PressedOnceAnswersOncePerPressWhoeverAsks)
{
    PadState pad = padWith(PAD_X, 1.0f);
    EXPECT_TRUE(inputPressedOnce(pad, PAD_X));
    EXPECT_FALSE(inputPressedOnce(pad, PAD_X));
    EXPECT_FALSE(inputPressedOnce(pad, PAD_X));
    // Released for a tick: the manager clears the latch; the next press counts again.
    pad.value[PAD_X] = 0.0f;
    // This has to run while the value is still 0: a latch left set from the first press would
    // swallow the second.
    inputUpdateLatch(pad, PAD_X);
    EXPECT_FALSE(inputPressedOnce(pad, PAD_X));
    pad.value[PAD_X] = 1.0f;
    EXPECT_TRUE(inputPressedOnce(pad, PAD_X));
}

TEST(PadState, LatchHeldButtonsIgnoresWhatIsHeldFromBefore)
{
    PadState pad = padWith(PAD_X, 1.0f);
    pad.value[PAD_START] = 0.0f;
    // X is latched without its press being answered, so it stays silent until released, while
    // START, at 0 here, can count straight away.
    latchHeldButtons(pad);
    EXPECT_EQ(pad.latch[PAD_X], 1);
    EXPECT_EQ(pad.latch[PAD_START], 0);
    EXPECT_FALSE(inputPressedOnce(pad, PAD_X));
    pad.value[PAD_START] = 1.0f;
    EXPECT_TRUE(inputPressedOnce(pad, PAD_START));
}

TEST(PadState, EdgesComeFromThePreviousValueAndLeaveTheLatch)
{
    PadState pad = padWith(PAD_CIRCLE, 1.0f, 0.0f);
    EXPECT_TRUE(padPressed(pad, PAD_CIRCLE));
    EXPECT_FALSE(padReleased(pad, PAD_CIRCLE));
    // Asking for an edge uses nothing up: inputPressedOnce() could still answer this press.
    EXPECT_EQ(pad.latch[PAD_CIRCLE], 0);
    pad = padWith(PAD_CIRCLE, 0.0f, 1.0f);
    EXPECT_TRUE(padReleased(pad, PAD_CIRCLE));
    EXPECT_FALSE(padHeld(pad, PAD_CIRCLE));
    pad = padWith(PAD_CIRCLE, 1.0f, 1.0f);
    EXPECT_FALSE(padPressed(pad, PAD_CIRCLE));
    EXPECT_TRUE(padHeld(pad, PAD_CIRCLE));
    EXPECT_FALSE(padHeld(pad, -1));
    EXPECT_FALSE(padHeld(pad, kPadSlots));
}

TEST(PadState, ClearKeepsThePlayerIndex)
{
    PadState pad = padWith(PAD_SELECT, 1.0f, 1.0f);
    pad.leftStick = {0.5f, 0.5f};
    pad.rumble = 0.7f;
    pad.latch[3] = 1;
    pad.connected = pad.wasConnected = 1;
    pad.playerIndex = 3;
    pad.clear();
    PadState expected = {};
    expected.playerIndex = 3;
    // Comparing whole objects also covers fields not named here; only playerIndex may differ from
    // zero.
    EXPECT_EQ(std::memcmp(&pad, &expected, sizeof pad), 0);
}

TEST(PadState, SticksByIndexWithTheZeroVectorForNone)
{
    PadState pad = {};
    pad.leftStick = {1, 2};
    pad.rightStick = {3, 4};
    pad.dpad = {-1, 0};
    EXPECT_EQ(stick(pad, STICK_LEFT).y, 2);
    EXPECT_EQ(stick(pad, STICK_RIGHT).x, 3);
    EXPECT_EQ(stick(pad, STICK_DPAD).x, -1);
    EXPECT_EQ(stickPointer(pad, STICK_DPAD), &pad.dpad);
    // No stick still yields a readable zero vector, not null, so callers may dereference the
    // result.
    const Vec2* none = stickPointer(pad, STICK_NONE);
    EXPECT_EQ(none, stickPointer(pad, -1));
    EXPECT_EQ(none->x, 0);
    EXPECT_EQ(none->y, 0);
}

struct ShapeCase {
    Vec2 input;
    Vec2 expected; // stickToDirection, by hand: s = 1 + 0.41421 * ((|x| + |y|) / max - 1)
};

const ShapeCase kShapeCases[] = {
    {{0.0005f, 0.0009f}, {0.0f, 0.0f}},   // below the floor
    {{0.7071f, -0.7071f}, {1.0f, -1.0f}}, // diagonal: 0.7071 * 1.41421 = 1.0000, clamped
    {{0.5f, 0.0f}, {0.5f, 0.0f}},         // on an axis nothing changes
    {{0.8f, 0.6f}, {1.0f, 0.78641f}},     // s = 1.31066: (1.04853, 0.78640), x clamped
    {{0.0f, -1.0f}, {0.0f, -1.0f}},
    {{2.0f, 2.0f}, {1.0f, 1.0f}},           // outside the circle: the clamp holds
    {{-0.35355f, 0.35355f}, {-0.5f, 0.5f}}, // half length keeps the same stretch
};

class PadShaping : public testing::TestWithParam<ShapeCase> {};

TEST_P(PadShaping, StickToDirectionStretchesTowardTheSquare)
{
    PadState pad = {};
    pad.rightStick = GetParam().input;
    const Vec2 out = Pad::stickToDirection(pad, STICK_RIGHT);
    EXPECT_NEAR(out.x, GetParam().expected.x, 1e-4);
    EXPECT_NEAR(out.y, GetParam().expected.y, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Inputs, PadShaping, testing::ValuesIn(kShapeCases));

// Without the clamp, x keeps 0.8 * 1.31066 = 1.04853. The last two arguments are the scales on an
// axis and on a diagonal; with both at 2 direction stops mattering, and 0.6 becomes 1.2.
TEST(PadShaping, DeadZoneLeavesOvershootToTheCaller)
{
    const Vec2 out = Pad::applyDeadZone({0.8f, 0.6f}, 1.0f, 1.41421f);
    EXPECT_NEAR(out.x, 1.04853f, 1e-4);
    EXPECT_NEAR(out.y, 0.78640f, 1e-4);
    const Vec2 flat = Pad::applyDeadZone({0.6f, 0.6f}, 2.0f, 2.0f);
    EXPECT_NEAR(flat.x, 1.2f, 1e-6);
}

} // namespace
