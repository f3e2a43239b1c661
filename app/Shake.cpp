/*
 * Runs a timed envelope in which start stores the peaks and update holds them for holdTime, then
 * scales them linearly down to zero over fadeTime and goes idle.
 */
#include "app/Shake.h"

void Shake::start(f32 fade, f32 a, f32 b, f32 hold, f32 c, f32 d)
{
    fadeTime = fade;
    peakA = a;
    holdTime = hold;
    peakB = b == 0.0f ? a * 0.25f : b;
    peakC = c == 0.0f ? a : c;
    // Reads the peakC just settled, so it must come after that line.
    peakD = d == 0.0f ? peakC : d;
    innerRadius = -1.0f;
    elapsed = 0.0f;
}

void Shake::update(f32 dt)
{
    if (isIdle())
        return;
    elapsed += dt;
    if (elapsed < holdTime) {
        setIntensities(peakA, peakB, peakC, peakD);
        return;
    }
    const f32 t = elapsed - holdTime;
    // A fadeTime of 0 fails this test, so the division below never sees it.
    if (t < fadeTime) {
        // Half a second into a 2 second fade, k is 0.75.
        const f32 k = 1.0f - t / fadeTime;
        setIntensities(k * peakA, k * peakB, k * peakC, k * peakD);
        return;
    }
    setIntensities(0.0f, 0.0f, 0.0f, 0.0f);
    elapsed = -1.0f;
}

void Shake::stop()
{
    setIntensities(0.0f, 0.0f, 0.0f, 0.0f);
}

void Shake::setIntensities(f32 a, f32 b, f32 c, f32 d)
{
    setSecondPair(a, b);
    setFirstPair(c, d);
}
