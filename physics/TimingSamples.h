// A small frame profiler of the physics-side work: the world's step, the character collision
// queries and the navigation-mesh queries each add a timed sample, and the timing display draws
// the frame's samples as bars over a millisecond scale before the render hook clears them.
#pragma once

#include "core/Types.h"

struct TimingSample {
    f32 seconds;
    f32 colour[4];     // RGBA; drawn with alpha 0.5
    const char* label; // what was measured; not drawn
};

constexpr int kMaxTimingSamples = 12;

// The work the program measures, with the colour of its bar.
struct TimingSampleKind {
    const char* label;
    f32 colour[4];
};
constexpr TimingSampleKind kSimulationStepSample = {"Simulation step", {0, 1, 1, 1}};
constexpr TimingSampleKind kCollideCharacterSample = {"Collide character", {0, 1, 0, 1}};
constexpr TimingSampleKind kNavmeshSample = {"Navmesh", {1, 0.5f, 0, 1}}; // the navigation mesh's queries

// Appends a sample while fewer than 12 are held; later ones are dropped until the table is cleared.
void addTimingSample(f32 seconds, const f32 colour[4], const char* label);
inline void addTimingSample(f32 seconds, const TimingSampleKind& kind)
{
    addTimingSample(seconds, kind.colour, kind.label);
}
int timingSampleCount();
const TimingSample& timingSample(int index);
void clearTimingSamples(); // the render hook, after drawing

// The wall clock the samples are measured with, in seconds.
f64 timingClockSeconds();

// One primitive of the display, in screen coordinates centred on the screen.
struct TimingPrimitive {
    bool filled; // a rectangle from (x0, y0) to (x1, y1); else a line between the two points
    f32 x0, y0, x1, y1;
    f32 colour[4];
};

// Where the display is drawn, and its size: the start-up installs the game's 2D quads and lines
// on the screen with setTimingDisplayBatch.
class TimingDisplayBatch {
public:
    virtual ~TimingDisplayBatch() = default;
    virtual f32 displayWidth() const = 0;
    virtual f32 displayHeight() const = 0;
    virtual void draw(const TimingPrimitive& primitive) = 0;
};

void setTimingDisplayBatch(TimingDisplayBatch* batch); // not owned; null draws nothing
TimingDisplayBatch* timingDisplayBatch();

// The display of the held samples on a width x height display (truncated to whole pixels), in
// drawing order: the background, the scale's ticks, one bar per sample. Returns how many
// primitives there are; at most capacity are written.
int layoutTimingSamples(f32 width, f32 height, TimingPrimitive* out, int capacity);
// Draws the held samples through the installed batch.
void drawTimingSamples();
