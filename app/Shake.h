// The application's rumble envelope: a hold-then-fade of four intensities, registered as one
// source without position with the rumble sources. The pads rumble from it and the render hook
// shakes the camera from the same motor levels.
#pragma once

#include "core/Types.h"
#include "input/RumbleSource.h"

// The intensities are the source's levels: C and D the first pair, A and B the second (the pair
// the render hook's camera shake reads).
class Shake : public RumbleSource {
public:
    // A peak of exactly 0 takes a default: peakB a quarter of peakA, peakC peakA, peakD peakC.
    // The intensities change on the next update. Restarts a running envelope from 0.
    void start(f32 fadeTime, f32 peakA, f32 peakB, f32 holdTime, f32 peakC, f32 peakD);
    void update(f32 dt); // seconds; nothing while idle
    // Silences the four intensities; a running envelope sets them again on its next update.
    void stop();

    bool isIdle() const { return elapsed == -1.0f; }
    f32 intensityA() const { return level[2]; }
    f32 intensityB() const { return level[3]; }
    f32 intensityC() const { return level[0]; }
    f32 intensityD() const { return level[1]; }

    f32 fadeTime = 0.0f; // seconds
    f32 holdTime = 0.0f; // seconds
    f32 elapsed = -1.0f; // seconds since start; -1 when idle
    f32 peakA = 0.0f;
    f32 peakB = 0.0f;
    f32 peakC = 0.0f;
    f32 peakD = 0.0f;

private:
    // Sets the pairs (A, B) and (C, D), the registration following each.
    void setIntensities(f32 a, f32 b, f32 c, f32 d);
};
