// The ribbon a moving line segment leaves behind (the swoosh of a swung weapon). Whoever moves the
// segment hands the trail the segment's transform and calls sample: the trail keeps the two ends of
// the segment in a ring of at most 120 samples, inserts samples along the circular arcs of the ends
// when the segment turns quickly, forgets samples by path length and by age, and draws the samples
// as a strip of quads whose colour runs from the start colour at the newest sample to the end
// colour at the oldest. It is a scene object in the cells its bounds touch and a task that runs
// every tick of its scheduler. Main thread only.
#pragma once

#include "core/Bounds.h"
#include "core/Matrix.h"
#include "render/Device.h"
#include "scene/draw/RenderItem.h"
#include "scene/draw/particles/EffectThing.h"

class Allocator;
class Scheduler;
struct SurfaceShader;

// One sample: the segment's ends in the trail's frame, the path length from the newest sample
// (0 at the newest after each tick, negative further back) and the seconds since the time base.
struct TrailSample {
    Vec3 a;
    Vec3 b;
    f32 distance;
    f32 time;
};
static_assert(sizeof(TrailSample) == 32);

constexpr int kMaxTrailSamples = 120;
constexpr int kMaxTrailVertices = 2 * kMaxTrailSamples;
constexpr u8 kTrailParamDistance = 6;
constexpr u8 kTrailParamTime = 7;
constexpr f32 kTrailMinStep = 0.001f;

// The colour of a trail vertex, red in the low byte: 0xFF000000 + blue x 65536 + green x 256 + red,
// each channel floor(c x 256) clamped to 0..255.
u32 packTrailColour(const f32 rgb[3]);
// The same colour in the byte order of the vertex layout's colour (0xAARRGGBB), so that red draws
// red.
u32 vertexColourOf(u32 packedRgba);

// The ends of a segment between its old ends (a0, b0) and its new ends (a1, b1) at fraction f:
// each end moves on the circle about the axis the segment turns on while it advances linearly
// along that axis; a segment that did not turn, or whose turn has no single axis, moves linearly.
void interpolateTrailArc(const Vec3& a0, const Vec3& b0, const Vec3& a1, const Vec3& b1, f32 f, Vec3& a,
                         Vec3& b);

class PolyTrail : public EffectThing {
public:
    // Queued on the scheduler (the game's when null) for its next tick; the ring comes from the
    // allocator (the default heap when null).
    explicit PolyTrail(Scheduler* scheduler = nullptr, Allocator* allocator = nullptr);
    ~PolyTrail() override;

    // Adds the current segment (from sourceMatrix), with interpolated samples before it.
    void sample();
    // Trims, recomputes the bounds, rebases distances and times, and queues itself again.
    void tick();
    // Empties the ring and leaves the scheduler.
    void clear();
    // Queues the task for the scheduler's next tick again, after a clear.
    void resume() { queueNextTick(); }
    void setMatrix(const Matrix44& m);
    // sourceMatrix = the segment's world transform x inverseMatrix.
    void setSourceFromWorld(const Matrix44& segmentWorld);
    void setParamMode(u8 mode); // only 6 (distance) and 7 (time)
    // The lights of the drawable and the shader the ribbon is drawn with (null: not drawn).
    void setLights(SurfaceShader* shader);

    // Sample i, 0 the newest.
    const TrailSample& sampleAt(int i) const { return ring[(head + i) & (capacity - 1)]; }
    int sampleCount() const { return count; }
    // Seconds since the time base at the scheduler's current tick.
    f32 now() const;
    // Drops samples past maxDistance and maxAge.
    void trim();
    // The ribbon's vertices, two per sample (vertex 2i of sample i); camera is needed only by a
    // billboard trail. 0 when the trail has fewer than two samples or needs a missing camera.
    int buildRibbon(gfx::BatchVertex* out, const Vec3* camera) const;

    void run() override { tick(); }
    void draw(s32 pass) override;

    Matrix44 matrix;
    Matrix44 inverseMatrix;
    Matrix44 sourceMatrix;
    TrailSample* ring = nullptr; // owned, through allocator
    int head = 0;
    int count = 0;
    int capacity = 0; // a power of two; 0 while nothing is allocated
    Allocator* allocator;
    f32 halfLength = 0.5f;
    f32 maxDistance = 0.0f; // 0: unlimited
    f32 maxAge = 1.0f;      // seconds; 0: unlimited
    f32 startColour[3] = {1.0f, 1.0f, 1.0f};
    f32 endColour[3] = {1.0f, 1.0f, 1.0f};
    f32 minStep = kTrailMinStep;
    u8 paramMode = kTrailParamDistance;
    u8 subdivisions = 0;
    bool billboard = false;
    u32 baseTick;
    RenderItem renderItem;

private:
    // False when the sample is closer than minStep to the newest or no room could be made.
    bool addSample(const Vec3& a, const Vec3& b, f32 time);
    void dropOldest() { --count; }
    void growBounds(const Vec3& a, const Vec3& b);
};
