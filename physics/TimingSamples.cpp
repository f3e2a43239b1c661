/*
 * Collects timed spans in one fixed table and turns them into a bar chart. Code being timed adds
 * samples, layoutTimingSamples converts them to rectangles and lines, and drawTimingSamples passes
 * those to the installed batch. Drawing does not empty the table, so clearTimingSamples has to be
 * called between frames.
 */
#include "physics/TimingSamples.h"

#include "platform/os/Os.h"

#include <cmath>

namespace {

struct TimingTable {
    TimingSample samples[kMaxTimingSamples];
    int count = 0;
};

TimingTable& table()
{
    // Built on first use, so samples may be added even during static construction.
    static TimingTable instance;
    return instance;
}

TimingDisplayBatch* displayBatch = nullptr;

constexpr f32 kTickSpacing = 0.06f; // of the bar area's width: one millisecond at 1/60 s full width
constexpr int kTicksPerMark = 4;
constexpr f32 kBarAlpha = 0.5f;

} // namespace

void addTimingSample(f32 seconds, const f32 colour[4], const char* label)
{
    TimingTable& t = table();
    // A full table drops further samples silently. The label is kept as a pointer, so its text
    // must outlive the sample.
    if (t.count >= kMaxTimingSamples)
        return;
    t.samples[t.count++] = {seconds, {colour[0], colour[1], colour[2], colour[3]}, label};
}

int timingSampleCount()
{
    return table().count;
}

const TimingSample& timingSample(int index)
{
    return table().samples[index];
}

void clearTimingSamples()
{
    table().count = 0;
}

f64 timingClockSeconds()
{
    return f64(os::performanceCounter()) / f64(os::performanceFrequency());
}

void setTimingDisplayBatch(TimingDisplayBatch* batch)
{
    displayBatch = batch;
}

TimingDisplayBatch* timingDisplayBatch()
{
    return displayBatch;
}

int layoutTimingSamples(f32 width, f32 height, TimingPrimitive* out, int capacity)
{
    const f32 w = std::trunc(width), h = std::trunc(height);
    // The origin is the display's centre with y upwards: 800 by 600 gives left -380, right 380,
    // top -150 and bottom -280.
    const f32 left = 20 - w / 2, right = w / 2 - 20, top = -h / 4, bottom = 20 - h / 2;
    const f32 barWidth = right - left;
    int count = 0;
    auto emit = [&](const TimingPrimitive& primitive) {
        // Counting continues past the capacity, so the result may exceed what was written and
        // callers must bound their loop.
        if (count < capacity)
            out[count] = primitive;
        ++count;
    };
    emit({true, left - 10, top + 10, right + 10, bottom - 10, {0, 0, 0, 0.4f}});
    const f32 step = barWidth * kTickSpacing;
    for (int tick = 0; left + tick * step <= right; ++tick) {
        const f32 x = left + tick * step;
        const f32 length = tick % kTicksPerMark == 0 ? 10.0f : 3.0f;
        emit({false, x, top, x, top - length, {1, 1, 1, 1}});
    }
    const TimingTable& t = table();
    for (int i = 0; i < t.count; ++i) {
        const TimingSample& sample = t.samples[i];
        const f32 y = top - 4.0f * f32(i);
        const f32* c = sample.colour;
        // A sample of 1/120 s fills half the width; one above 1/60 s runs past the right edge.
        emit({true,
              left,
              y,
              left + sample.seconds * 60.0f * barWidth,
              y - 3.0f,
              {c[0], c[1], c[2], kBarAlpha}});
    }
    return count;
}

void drawTimingSamples()
{
    if (!displayBatch)
        return;
    TimingPrimitive primitives[64];
    const int count =
        layoutTimingSamples(displayBatch->displayWidth(), displayBatch->displayHeight(), primitives, 64);
    for (int i = 0; i < count && i < 64; ++i)
        displayBatch->draw(primitives[i]);
}
