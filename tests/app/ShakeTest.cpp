/*
 * Steps a rumble envelope by hand-picked times and checks its four intensities against hold and
 * fade arithmetic. Starting sets the peaks and times, updates advance the clock and compute the
 * intensities, and stopping only silences the present values. An audible envelope is listed in the
 * shared rumble registry and leaves it when it falls silent.
 */
#include "app/Shake.h"

#include <gtest/gtest.h>

namespace {

void expectIntensities(const Shake& shake, f32 a, f32 b, f32 c, f32 d)
{
    EXPECT_NEAR(shake.intensityA(), a, 1e-5f);
    EXPECT_NEAR(shake.intensityB(), b, 1e-5f);
    EXPECT_NEAR(shake.intensityC(), c, 1e-5f);
    EXPECT_NEAR(shake.intensityD(), d, 1e-5f);
}

// Each test's envelope leaves the rumble sources when it is destroyed.
class ShakeTest : public testing::Test {
protected:
    Shake shake;
};

TEST_F(ShakeTest, HoldsThenFadesLinearlyThenIdles)
{
    // The arguments are fade time, peak A, peak B, hold time, peak C and peak D. A zero peak B
    // becomes a quarter of A (0.8 gives 0.2), a zero C takes A and a zero D takes C.
    shake.start(1.0f, 0.8f, 0.0f, 0.5f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(shake.peakB, 0.2f);
    EXPECT_FLOAT_EQ(shake.peakC, 0.8f);
    EXPECT_FLOAT_EQ(shake.peakD, 0.8f);
    expectIntensities(shake, 0.0f, 0.0f, 0.0f, 0.0f); // nothing until the first update

    shake.update(0.25f);
    expectIntensities(shake, 0.8f, 0.2f, 0.8f, 0.8f);
    EXPECT_TRUE(shake.registered);
    EXPECT_TRUE(RumbleSources::instance().contains(&shake));
    f32 a = 0.0f;
    f32 b = 0.0f;
    RumbleSources::instance().update({100.0f, 0.0f, 0.0f});
    RumbleSources::instance().getSecondPair(&a, &b);
    EXPECT_FLOAT_EQ(a, 0.8f) << "a source without position counts in full anywhere";
    EXPECT_FLOAT_EQ(b, 0.2f);

    shake.update(0.5f); // 0.25 s into the 1 s fade
    expectIntensities(shake, 0.6f, 0.15f, 0.6f, 0.6f);
    // Now 0.75 s into the fade, so a quarter of each peak is left: A is 0.8 * 0.25 = 0.2.
    shake.update(0.5f);
    expectIntensities(shake, 0.2f, 0.05f, 0.2f, 0.2f);
    shake.update(0.5f);
    expectIntensities(shake, 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(shake.isIdle());
    EXPECT_FALSE(RumbleSources::instance().contains(&shake)) << "silent sources leave the registry";

    shake.update(1.0f);
    EXPECT_TRUE(shake.isIdle());
}

TEST_F(ShakeTest, GivenPeaksAreKept)
{
    shake.start(1.0f, 0.8f, 0.4f, 1.0f, 0.3f, 0.1f);
    shake.update(0.1f);
    expectIntensities(shake, 0.8f, 0.4f, 0.3f, 0.1f);
    // peakD defaults to the given peakC, not to peakA.
    shake.start(1.0f, 0.8f, 0.4f, 1.0f, 0.3f, 0.0f);
    EXPECT_FLOAT_EQ(shake.peakD, 0.3f);
}

TEST_F(ShakeTest, ZeroHoldFadesFromTheFirstUpdate)
{
    shake.start(2.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    // With no hold, 0.5 s of the 2 s fade leaves three quarters: A is 0.75 and B is 0.25 * 0.75 =
    // 0.1875.
    shake.update(0.5f);
    expectIntensities(shake, 0.75f, 0.1875f, 0.75f, 0.75f);
}

TEST_F(ShakeTest, ZeroFadeEndsRightAfterTheHold)
{
    shake.start(0.0f, 1.0f, 0.0f, 0.5f, 0.0f, 0.0f);
    shake.update(0.4f);
    expectIntensities(shake, 1.0f, 0.25f, 1.0f, 1.0f);
    // The total of 0.6 s is past the 0.5 s hold, and a zero fade time leaves no ramp.
    shake.update(0.2f);
    expectIntensities(shake, 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(shake.isIdle());
}

TEST_F(ShakeTest, StopSilencesUntilTheNextUpdate)
{
    shake.start(1.0f, 1.0f, 0.0f, 5.0f, 0.0f, 0.0f);
    shake.update(0.1f);
    shake.stop();
    expectIntensities(shake, 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_FALSE(shake.isIdle()) << "stop leaves the envelope running";
    // Only 0.2 s of the 5 s hold has passed, so the full peaks return.
    shake.update(0.1f);
    expectIntensities(shake, 1.0f, 0.25f, 1.0f, 1.0f);
}

TEST_F(ShakeTest, RestartBeginsAgainFromZero)
{
    shake.start(1.0f, 1.0f, 0.0f, 0.5f, 0.0f, 0.0f);
    shake.update(1.0f); // halfway through the fade
    shake.start(1.0f, 0.4f, 0.0f, 0.5f, 0.0f, 0.0f);
    // 0.1 s lies inside the new 0.5 s hold; a clock carried over from the first run would already
    // be fading.
    shake.update(0.1f);
    expectIntensities(shake, 0.4f, 0.1f, 0.4f, 0.4f);
}

} // namespace
