/*
 * Drives the button state through a simulated pad and checks hold times, press stamps, queued
 * entries and stick readings. A test writes pad values, then calls update, which samples the pad
 * once and advances the timers by the frame time. Button edges depend on the pair of previous and
 * current values, and the stick turn depends on older samples, so the number and order of updates
 * matter. The last test skips the state object and asks the pad helpers directly.
 */
#include "combat/CombatButtonState.h"

#include "combat/CombatHost.h"
#include "input/InputManager.h"
#include "input/PadState.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr f32 kFrame = 1.0f / 60.0f;

// Pad 0 belongs to the InputManager instance and the input switch to the host, so both outlive a
// test. They are cleared around each one, and the pad is marked connected because update samples
// nothing without it.
class CombatButtons : public testing::Test {
protected:
    void SetUp() override
    {
        pad().clear();
        pad().connected = 1;
        state.reset();
    }
    void TearDown() override
    {
        pad().clear();
        combatHost::setCombatInput(nullptr);
    }
    static PadState& pad() { return InputManager::instance()->pad(0); }
    // One input tick: the previous values move on, then the new ones arrive.
    void setButton(int slot, f32 value)
    {
        // The old value must be saved before it is overwritten, since a release shows only as a
        // previous value above 0 with a current value of 0.
        pad().previous[slot] = pad().value[slot];
        pad().value[slot] = value;
    }

    CombatButtonState state;
};

TEST_F(CombatButtons, RecordsExistForTheCombatButtonsOnly)
{
    for (u32 id : {0u, 1u, 3u, 4u, 6u, 7u}) {
        ASSERT_NE(state.recordFor(id), nullptr) << id;
        EXPECT_EQ(state.recordFor(id)->buttonId, id);
    }
    for (u32 id : {2u, 5u, 8u, 100u})
        EXPECT_EQ(state.recordFor(id), nullptr) << id;
}

TEST_F(CombatButtons, AllPressedBefore)
{
    state.attack.pressStamp = 3;
    state.jump.pressStamp = 5;
    const u32 both[] = {CB_ATTACK, CB_JUMP};
    // The stamps 3 and 5 both lie below 6. With the limit 5 the jump's stamp fails, because the
    // comparison is strict.
    EXPECT_TRUE(state.allPressedBefore(both, 2, 6));
    EXPECT_FALSE(state.allPressedBefore(both, 2, 5)) << "a stamp at the limit is not before it";
    // After reset a stamp is 0, which means never pressed; it must not pass merely because 0 is
    // below the limit.
    const u32 never[] = {CB_ATTACK, CB_STRONG};
    EXPECT_FALSE(state.allPressedBefore(never, 2, 100)) << "Strong was never pressed";
    const u32 unknown[] = {CB_ATTACK, 2};
    EXPECT_FALSE(state.allPressedBefore(unknown, 2, 100)) << "id 2 has no record";
    // An empty list holds trivially, and the null pointer must not be read.
    EXPECT_TRUE(state.allPressedBefore(nullptr, 0, 1));
}

TEST_F(CombatButtons, SamplingHoldsReleasesAndHonoursTheInputSwitch)
{
    setButton(CB_ATTACK, 0.0001f);
    state.update(kFrame);
    EXPECT_FLOAT_EQ(state.attack.heldTime, kFrame) << "any value above 0 is held";
    state.update(kFrame);
    EXPECT_FLOAT_EQ(state.attack.heldTime, 2 * kFrame);
    EXPECT_EQ(state.attack.pressStamp, 2u);
    setButton(CB_ATTACK, 0.0f);
    state.update(kFrame);
    EXPECT_FLOAT_EQ(state.attack.heldTime, 2 * kFrame) << "kept in the frame of the release";
    // The second tick moves the 0 into the previous value as well. Only then is the button no
    // longer in its release frame, and time and stamp drop to 0.
    setButton(CB_ATTACK, 0.0f);
    state.update(kFrame);
    EXPECT_EQ(state.attack.heldTime, 0.0f);
    EXPECT_EQ(state.attack.pressStamp, 0u);

    combatHost::setCombatInput([] { return false; });
    setButton(CB_STRONG, 1.0f);
    state.update(kFrame);
    EXPECT_EQ(state.strong.heldTime, 0.0f) << "combat input off: released";
}

TEST_F(CombatButtons, NothingWithoutAConnectedPad)
{
    pad().connected = 0;
    setButton(CB_ATTACK, 1.0f);
    // A count of 1 would run out in a single update, so finding the entry afterwards shows that
    // the queue stands still without a pad.
    state.queue(6, 1);
    state.update(kFrame);
    EXPECT_EQ(state.attack.heldTime, 0.0f);
    EXPECT_FALSE(state.isNotQueued(6));
}

TEST_F(CombatButtons, QueuedEntriesCountDownAndKeepTheirOrder)
{
    static const int attackStandIn = 0;
    const auto attack = reinterpret_cast<std::uintptr_t>(&attackStandIn);
    // The counts 1, 3 and 2 run out in the first, third and second update. Removing an entry must
    // not reorder those that remain.
    state.queue(6, 1);
    state.queue(attack, 3);
    state.queue(9, 2);
    EXPECT_FALSE(state.isNotQueued(attack)) << "an id holds a whole pointer";
    state.update(kFrame);
    ASSERT_EQ(state.queued.size(), 2u);
    EXPECT_EQ(state.queued[0].id, attack);
    EXPECT_EQ(state.queued[1].id, 9u);
    state.update(kFrame);
    state.update(kFrame);
    EXPECT_TRUE(state.queued.empty());
    EXPECT_TRUE(state.isNotQueued(attack));
}

// The turn compares the stick with the direction two samples back.
TEST_F(CombatButtons, StickTurnAndSteadiness)
{
    for (int i = 0; i < 3; ++i) {
        pad().leftStick = {0.0f, 1.0f};
        state.update(kFrame);
    }
    EXPECT_EQ(state.stickTurn, 0.0f);
    EXPECT_EQ(state.stickSteady.pressStamp, 1u) << "the first two samples turn from nothing";
    // The direction two samples back is (0, 1); its dot with (1, 0) is 0, which gives a quarter
    // turn.
    pad().leftStick = {1.0f, 0.0f};
    state.update(kFrame);
    EXPECT_FLOAT_EQ(state.stickTurn, 1.5707964f);
    EXPECT_EQ(state.stickSteady.pressStamp, 0u) << "turned";
    const f32 turn = state.stickTurn;
    pad().leftStick = {0.1f, 0.1f};
    state.update(kFrame);
    EXPECT_EQ(state.stickTurn, turn) << "near the centre the turn keeps its value";
    EXPECT_EQ(state.stickDir[0], 0.0f);
    EXPECT_EQ(state.stickSteady.pressStamp, 0u);

    // Each component from the stronger stick; a stick beyond length 1 is scaled back first.
    pad().leftStick = {0.5f, 0.0f};
    // The right stick is scaled from -2 to -1 before the comparison. X then comes from the left
    // stick and y from the right, so the combined (0.5, -1) may itself be longer than 1.
    pad().rightStick = {0.0f, -2.0f};
    state.update(kFrame);
    EXPECT_FLOAT_EQ(state.stickDir[0], 0.5f);
    EXPECT_FLOAT_EQ(state.stickDir[1], -1.0f);

    // Directions whose dot rounds past 1 still give an angle, not NaN.
    pad().rightStick = {0.0f, 0.0f};
    // The dot is about 0.36 + 0.6400002, slightly above 1, where acos has no result; it has to be
    // limited first.
    state.prevStickDir[0] = 0.6f;
    state.prevStickDir[1] = 0.8000001f;
    pad().leftStick = {0.6f, 0.8000001f};
    state.update(kFrame);
    EXPECT_EQ(state.stickTurn, 0.0f);
}

// The translator's stick: every sample, however small (the turn above ignores small ones), and
// nothing left over once the pad is gone.
TEST_F(CombatButtons, TheMoveStickFollowsEverySampleAndClearsWithThePad)
{
    pad().leftStick = {0.05f, 0.0f};
    pad().rightStick = {0.0f, -0.2f};
    state.update(kFrame);
    EXPECT_FLOAT_EQ(state.stick[0], 0.05f);
    EXPECT_FLOAT_EQ(state.stick[1], -0.2f);
    EXPECT_EQ(state.stickDir[0], 0.0f) << "below the turn's threshold";
    // The pad still holds its stick values, so the zeros below come from update clearing its own
    // copy.
    pad().connected = 0;
    state.update(kFrame);
    EXPECT_EQ(state.stick[0], 0.0f);
    EXPECT_EQ(state.stick[1], 0.0f);
}

TEST_F(CombatButtons, PadTests)
{
    setButton(CB_STRONG, 1.0f);
    EXPECT_TRUE(padButtonHeld(CB_STRONG));
    EXPECT_TRUE(hudButtonPressedOnce(CB_STRONG));
    EXPECT_FALSE(hudButtonPressedOnce(CB_STRONG)) << "the latch is set";
    // Setting the latch follows the button's present state: it stays set while the button is held,
    // and after a release the next press counts again.
    padButtonSetLatch(CB_STRONG);
    EXPECT_FALSE(hudButtonPressedOnce(CB_STRONG)) << "held: the latch stays";
    setButton(CB_STRONG, 0.0f);
    EXPECT_TRUE(padButtonReleased(CB_STRONG));
    padButtonSetLatch(CB_STRONG);
    setButton(CB_STRONG, 0.0f);
    EXPECT_FALSE(padButtonReleased(CB_STRONG)) << "only in the frame the value returns to 0";
    setButton(CB_STRONG, 1.0f);
    EXPECT_TRUE(hudButtonPressedOnce(CB_STRONG)) << "re-armed by the release";
    // These are the first indexes outside the slots on either side; they must be refused before
    // the pad's arrays are read.
    for (int outside : {-1, kPadSlots})
        EXPECT_FALSE(padButtonHeld(outside) || hudButtonPressedOnce(outside) || padButtonReleased(outside));
}

} // namespace
