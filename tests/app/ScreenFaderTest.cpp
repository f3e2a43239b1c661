/*
 * Drives a screen fader through a scheduler one tick at a time and checks its level, colour,
 * volume and queue state. The fixture's 60 ticks per second turn fade times into exact step
 * counts. A fade call sets the start level at once, and each tick then moves it until the end
 * level is reached, where the fader leaves the queue.
 */
#include "app/ScreenFader.h"

#include <gtest/gtest.h>

namespace {

constexpr f32 kWhite[4] = {1.0f, 1.0f, 1.0f, 0.25f};

// A scheduler at 60 ticks per second and a fader on it.
class ScreenFaderTest : public testing::Test {
protected:
    ScreenFaderTest()
    {
        scheduler.secondsPerTick = 1.0f / 60.0f;
        scheduler.tickRate = 60.0f;
    }

    void tick(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            // The target is one past the current tick, so each pass is one fade step and count
            // equals the number of steps.
            scheduler.run(scheduler.currentTick + 1, 1.0f);
        }
    }

    Scheduler scheduler;
    // Declared after the scheduler, so it is destroyed before the scheduler it points to.
    ScreenFader fader{&scheduler};
};

TEST_F(ScreenFaderTest, StartsIdleAndClearInTheEffectsGroup)
{
    EXPECT_EQ(fader.group(), SCHED_FX);
    EXPECT_FALSE(fader.isQueued());
    EXPECT_EQ(fader.level(), 0.0f);
    EXPECT_TRUE(fader.isDone());
    f32 colour[4] = {9, 9, 9, 9};
    fader.getColour(colour);
    EXPECT_EQ(colour[3], 0.0f);
    EXPECT_EQ(fader.getVolume(), 0.0f);
}

TEST_F(ScreenFaderTest, FadeInSteps1MinusNOver30AndStopsAtClear)
{
    // 0.5 s at 60 ticks per second is 30 steps, so step 15 leaves the level at 0.5.
    fader.fadeIn(0.5f, kWhite, true, true);
    EXPECT_EQ(fader.level(), 1.0f); // the colour's own fourth value is replaced
    EXPECT_FALSE(fader.isDone());
    EXPECT_TRUE(fader.isQueued());
    for (int n = 1; n < 30; ++n) {
        tick();
        EXPECT_NEAR(fader.level(), 1.0f - f32(n) / 30.0f, 1e-5f) << n;
        EXPECT_FALSE(fader.isDone()) << n;
    }
    tick();
    EXPECT_EQ(fader.level(), 0.0f);
    EXPECT_TRUE(fader.isDone());
    EXPECT_FALSE(fader.isQueued());
    tick(5); // idle: nothing moves
    EXPECT_EQ(fader.level(), 0.0f);
}

TEST_F(ScreenFaderTest, FadeOutCoversAndStaysCovered)
{
    fader.fadeOut(0.25f, kWhite, false, true);
    EXPECT_EQ(fader.level(), 0.0f);
    // 0.25 s is 15 ticks: 14 leave the fade running and the next one ends it.
    tick(14);
    EXPECT_FALSE(fader.isDone());
    tick();
    EXPECT_EQ(fader.level(), 1.0f);
    EXPECT_TRUE(fader.isDone());
    tick(10);
    EXPECT_EQ(fader.level(), 1.0f);
    f32 colour[4];
    fader.getColour(colour);
    EXPECT_EQ(colour[0], 1.0f);
    EXPECT_EQ(colour[3], 1.0f);
    EXPECT_EQ(fader.getVolume(), 0.0f); // the sound is left alone
}

TEST_F(ScreenFaderTest, ZeroOrNegativeTimeJumpsAtOnce)
{
    fader.fadeOut(0.0f, kWhite, true, true);
    EXPECT_EQ(fader.level(), 1.0f);
    EXPECT_TRUE(fader.isDone());
    EXPECT_FALSE(fader.isQueued());
    // Volume follows the level as -100 times it, so full cover gives -100 and a clear screen 0.
    EXPECT_EQ(fader.getVolume(), -100.0f);
    fader.fadeIn(-1.0f, kWhite, true, true);
    EXPECT_EQ(fader.level(), 0.0f);
    EXPECT_TRUE(fader.isDone());
    EXPECT_FALSE(fader.isQueued());
}

TEST_F(ScreenFaderTest, HiddenColourStillMovesTheVolume)
{
    // The third argument moves the sound and the fourth shows the colour. 30 of 60 ticks give
    // level 0.5 and volume -50 while the alpha stays 0.
    fader.fadeOut(1.0f, kWhite, true, false);
    tick(30);
    f32 colour[4];
    fader.getColour(colour);
    EXPECT_EQ(colour[3], 0.0f);
    EXPECT_NEAR(fader.level(), 0.5f, 1e-5f);
    EXPECT_NEAR(fader.getVolume(), -50.0f, 1e-3f);
}

TEST_F(ScreenFaderTest, NewFadeReplacesTheRunningOneFromItsStartLevel)
{
    fader.fadeOut(1.0f, kWhite, false, true);
    // 20 of 60 steps bring the level to about 0.333, so a restart from there would differ clearly
    // from 1.
    tick(20);
    EXPECT_GT(fader.level(), 0.3f);
    fader.fadeIn(1.0f, kWhite, false, true);
    EXPECT_EQ(fader.level(), 1.0f); // not from the current level
    tick();
    EXPECT_NEAR(fader.level(), 1.0f - 1.0f / 60.0f, 1e-5f);
}

TEST_F(ScreenFaderTest, FadeStartedInsideATickStepsInThatTick)
{
    // A task of a lower group starts the fade during the tick: the fader runs later in the same
    // tick, as the fade's first step.
    struct Starter : Task {
        Starter(Scheduler* s, ScreenFader* f) : Task(s, SCHED_INPUT), fader(f) {}
        void run() override { fader->fadeOut(1.0f, kWhite, false, true); }
        ScreenFader* fader;
    } starter(&scheduler, &fader);
    starter.scheduleAt(scheduler.currentTick);
    tick();
    EXPECT_NEAR(fader.level(), 1.0f / 60.0f, 1e-6f);
}

} // namespace
