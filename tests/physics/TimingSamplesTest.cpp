/*
 * Checks the fixed store of timing samples, the layout of its bar display and the drawing through
 * an installed batch. The store is shared state, so the fixture clears it around each test. Layout
 * turns the samples into primitives in a set order: the background, the scale ticks, then one bar
 * per sample.
 */
#include "physics/TimingSamples.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const f32 kCyan[4] = {0, 1, 1, 1};

struct Samples : testing::Test {
    Samples() { clearTimingSamples(); }
    ~Samples() override { clearTimingSamples(); }
};

TEST_F(Samples, TheThirteenthIsDroppedUntilCleared)
{
    // Each sample carries its own index as its time. Slot 11 holding 11.0 shows that the store
    // keeps the oldest twelve and refuses the newcomer, not the other way round.
    for (int i = 0; i < 13; ++i)
        addTimingSample(f32(i), kCyan, "step");
    EXPECT_EQ(timingSampleCount(), 12);
    EXPECT_EQ(timingSample(11).seconds, 11.0f);
    clearTimingSamples();
    addTimingSample(1, kCyan, "step");
    EXPECT_EQ(timingSampleCount(), 1);
}

TEST_F(Samples, DisplayLaysOutBackgroundScaleAndBars)
{
    addTimingSample(1.0f / 60.0f, kCyan, "Simulation step");
    addTimingSample(1.0f / 120.0f, kCyan, "Collide character");
    std::vector<TimingPrimitive> out(64);
    // The fraction of the width is dropped: 640.9 is laid out as 640, whose half less a margin of
    // 20 gives the 300 below.
    const int count = layoutTimingSamples(640.9f, 480.0f, out.data(), 64);
    // W 640: bar area x from -300 to 300, y from -120 down to -220.
    const TimingPrimitive& background = out[0];
    EXPECT_TRUE(background.filled);
    EXPECT_EQ(background.x0, -310.0f);
    EXPECT_EQ(background.x1, 310.0f);
    EXPECT_EQ(background.y0, -110.0f);
    EXPECT_EQ(background.y1, -230.0f);
    EXPECT_EQ(background.colour[3], 0.4f);
    // Ticks every 6 % of 600 pixels, every fourth 10 long: 17 of them.
    EXPECT_EQ(count, 1 + 17 + 2);
    EXPECT_EQ(out[1].x0, -300.0f);
    EXPECT_EQ(out[1].y0 - out[1].y1, 10.0f);
    EXPECT_EQ(out[2].y0 - out[2].y1, 3.0f);
    EXPECT_NEAR(out[2].x0, -300.0f + 36.0f, 1e-3f);
    EXPECT_EQ(out[5].y0 - out[5].y1, 10.0f);
    // 1/60 s spans the whole width; bars stack 4 pixels apart, half transparent.
    const TimingPrimitive& first = out[18];
    EXPECT_NEAR(first.x1 - first.x0, 600.0f, 1e-3f);
    EXPECT_EQ(first.y0 - first.y1, 3.0f);
    EXPECT_EQ(first.colour[3], 0.5f);
    const TimingPrimitive& second = out[19];
    // 1/120 s is half of the full scale of 1/60 s, so the bar covers 300 of the 600 pixels.
    EXPECT_NEAR(second.x1 - second.x0, 300.0f, 1e-3f);
    EXPECT_EQ(first.y0 - second.y0, 4.0f);
}

// Counts the primitives it is handed; one sample makes 1 background, 17 ticks and 1 bar, 19 in
// all.
struct RecordingBatch : TimingDisplayBatch {
    f32 displayWidth() const override { return 800; }
    f32 displayHeight() const override { return 600; }
    void draw(const TimingPrimitive&) override { ++drawn; }
    int drawn = 0;
};

TEST_F(Samples, DrawingGoesThroughTheInstalledBatch)
{
    drawTimingSamples(); // none installed: nothing happens
    RecordingBatch batch;
    setTimingDisplayBatch(&batch);
    addTimingSample(0.001f, kCyan, "step");
    drawTimingSamples();
    EXPECT_EQ(batch.drawn, 1 + 17 + 1);
    // The batch is a local variable, so it must be uninstalled before it goes out of scope or a
    // later draw would follow a dangling pointer.
    setTimingDisplayBatch(nullptr);
}

} // namespace
