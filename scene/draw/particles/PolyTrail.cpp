/*
 * Records the two ends of a moving segment and turns them into a fading strip. sample reads
 * sourceMatrix and adds the new ends, preceded by points on the arc between the last sample and
 * this one. addSample writes them into a power-of-two ring that runs from the newest at head to
 * the oldest. tick trims the ring, rebuilds the bounds and shifts stored distances and times so
 * that they stay small. Samples are kept in the trail's own frame, so bounds and drawing both
 * apply matrix.
 */
#include "scene/draw/particles/PolyTrail.h"

#include "core/Allocator.h"
#include "core/Plane.h"
#include "core/Scheduler.h"
#include "render/Frame.h"
#include "render/particles/EffectCamera.h"
#include "scene/draw/particles/EffectDraw.h"

#include <algorithm>
#include <cmath>

namespace {

// Compared with a squared cross product, which depends on the segment's length as well as on the
// angle it turned.
constexpr f32 kMinTurnSq = 0.01f;

// The vertices of every trail's ribbon: no trail draws more than 240.
gfx::BatchVertex g_trailVertices[kMaxTrailVertices];

Vec3 lerp(const Vec3& from, const Vec3& to, f32 f)
{
    return from + (to - from) * f;
}

// The part of v across the unit-free normal n (|n|² given).
Vec3 across(const Vec3& v, const Vec3& n, f32 nSq)
{
    return v - n * (vec3Dot(v, n) / nSq);
}

// The plane halfway between a point's old and new projected positions.
Plane bisector(const Vec3& from, const Vec3& to)
{
    // All points of this plane are equally far from both positions, so the centre of a rotation
    // that carries one to the other lies on it.
    const Vec3 normal = vec3Normalized(from - to);
    return {normal, -vec3Dot(normal, (from + to) * 0.5f)};
}

// Moves along the chord, then pushes the point out to the radius of e0. With r0 = (1, 0), r1 = (0,
// 1) and f = 0.5 the chord point (0.5, 0.5) becomes about (0.707, 0.707). Only the part across n
// is corrected, so travel along the axis stays linear. A chord point on the axis has no direction
// to push in and is left alone.
Vec3 onArc(const Vec3& e0, const Vec3& e1, const Vec3& centre, const Vec3& n, f32 nSq, f32 f)
{
    const Vec3 r0 = across(e0 - centre, n, nSq);
    const Vec3 r1 = across(e1 - centre, n, nSq);
    const f32 radius = vec3Length(r0);
    const Vec3 rf = lerp(r0, r1, f);
    const f32 length = vec3Length(rf);
    const Vec3 correction = length == 0.0f ? Vec3{0.0f, 0.0f, 0.0f} : rf * (radius / length) - rf;
    return lerp(e0, e1, f) + correction;
}

int nextPowerOfTwo(int n)
{
    int p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

} // namespace

u32 packTrailColour(const f32 rgb[3])
{
    auto byte = [](f32 c) { return u32(std::clamp(std::floor(c * 256.0f), 0.0f, 255.0f)); };
    return 0xFF000000u + byte(rgb[2]) * 65536u + byte(rgb[1]) * 256u + byte(rgb[0]);
}

// Swaps red and blue and leaves alpha and green in place: 0xFF102030 becomes 0xFF302010.
u32 vertexColourOf(u32 packedRgba)
{
    return (packedRgba & 0xFF00FF00u) | (packedRgba & 0xFFu) << 16 | (packedRgba >> 16 & 0xFFu);
}

void interpolateTrailArc(const Vec3& a0, const Vec3& b0, const Vec3& a1, const Vec3& b1, f32 f, Vec3& a,
                         Vec3& b)
{
    // The linear result is stored first, so the early returns below leave valid ends.
    a = lerp(a0, a1, f);
    b = lerp(b0, b1, f);
    // At right angles to the segment's old and new directions, this is the axis of the turn. Both
    // bisecting planes run parallel to it, and the line where they meet is the axis itself.
    const Vec3 n = vec3Cross(b1 - a1, b0 - a0);
    const f32 nSq = vec3LengthSq(n);
    if (nSq < kMinTurnSq)
        return;
    const Plane planeA = bisector(across(a0, n, nSq), across(a1, n, nSq));
    const Plane planeB = bisector(across(b0, n, nSq), across(b1, n, nSq));
    Vec3 centre, direction;
    if (!planeIntersectPlane(planeA, planeB, centre, direction))
        return;
    a = onArc(a0, a1, centre, n, nSq, f);
    b = onArc(b0, b1, centre, n, nSq, f);
}

PolyTrail::PolyTrail(Scheduler* owner, Allocator* memory)
    : EffectThing(owner), allocator(memory ? memory : &defaultHeapAllocators[0])
{
    mat44Identity(matrix);
    mat44Identity(inverseMatrix);
    mat44Identity(sourceMatrix);
    baseTick = scheduler ? scheduler->currentTick : 0;
    queueNextTick();
    publishBounds();
}

PolyTrail::~PolyTrail()
{
    allocator->release(ring);
    ring = nullptr;
    count = capacity = 0;
}

f32 PolyTrail::now() const
{
    if (!scheduler)
        return 0.0f;
    // The unsigned difference stays right when the tick counter wraps past its end.
    return f32(u32(scheduler->currentTick - baseTick)) * scheduler->secondsPerTick;
}

bool PolyTrail::addSample(const Vec3& a, const Vec3& b, f32 time)
{
    f32 distance = 0.0f;
    if (count > 0) {
        const TrailSample& newest = sampleAt(0);
        // The mean distance the two ends moved, so a segment swinging about its middle still
        // counts as moving.
        const f32 d = (vec3Length(a - newest.a) + vec3Length(b - newest.b)) * 0.5f;
        if (d < minStep)
            return false;
        // Distances fall towards newer samples: after a step of 0.3 the new sample holds -0.3 and
        // the previous one 0. tick then shifts them to 0 and 0.3, so older samples end up
        // positive.
        distance = newest.distance - d;
    }
    if (count >= kMaxTrailSamples)
        dropOldest();
    if (capacity < count + 1) {
        const int grown = nextPowerOfTwo(count + 1);
        auto* next = static_cast<TrailSample*>(allocator->allocate(u32(grown * sizeof(TrailSample))));
        if (next) {
            // Copying newest first unrolls the ring, which is why head returns to 0. The old ring
            // is released only after this copy.
            for (int i = 0; i < count; ++i)
                next[i] = sampleAt(i);
            allocator->release(ring);
            ring = next;
            capacity = grown;
            head = 0;
        } else if (count > 0) {
            dropOldest(); // the ring is full: the newest sample takes the oldest one's slot
        } else {
            return false;
        }
    }
    // The mask wraps an index below zero, which works only for a power of two: head 0 in a ring of
    // 8 becomes 7.
    head = (head - 1) & (capacity - 1);
    ring[head] = {a, b, distance, time};
    ++count;
    return true;
}

void PolyTrail::growBounds(const Vec3& a, const Vec3& b)
{
    Vec3 world;
    transformPoint3(world, matrix, a);
    aabbExtend(bounds, world);
    transformPoint3(world, matrix, b);
    aabbExtend(bounds, world);
}

void PolyTrail::sample()
{
    const Vec3 z = sourceMatrix.row(2);
    const Vec3 o = sourceMatrix.row(3);
    const Vec3 a = o - z * halfLength;
    const Vec3 b = o + z * halfLength;
    const f32 time = now();
    const f32 secondsPerTick = scheduler ? scheduler->secondsPerTick : 0.0f;
    // Scales the inserted samples by frame rate over tick rate: 4 subdivisions with ticks of 1/60
    // s give 2 at 30 frames a second, and no more than 4 above 60.
    const int k = std::clamp(int(std::lround(f32(subdivisions) * secondsPerTick * gfx::getFrameRate())), 0,
                             int(subdivisions));
    if (count > 0 && k > 0) {
        // A copy, because addSample may replace the ring while the loop still needs the old ends.
        const TrailSample from = sampleAt(0);
        for (int i = 1; i <= k; ++i) {
            // With k = 3 the fractions are 0.25, 0.5 and 0.75; the segment itself follows after
            // the loop.
            const f32 f = f32(i) / f32(k + 1);
            Vec3 ia, ib;
            interpolateTrailArc(from.a, from.b, a, b, f, ia, ib);
            addSample(ia, ib, from.time + (time - from.time) * f);
            growBounds(ia, ib);
        }
    }
    addSample(a, b, time);
    growBounds(a, b);
    publishBounds();
}

void PolyTrail::trim()
{
    // Measured between the oldest and newest samples, so it holds before and after tick shifts the
    // distances.
    if (maxDistance > 0.0f)
        while (count > 0 && sampleAt(count - 1).distance - sampleAt(0).distance > maxDistance)
            dropOldest();
    if (maxAge > 0.0f) {
        const f32 oldest = now() - maxAge;
        while (count > 0 && sampleAt(count - 1).time < oldest)
            dropOldest();
    }
}

void PolyTrail::tick()
{
    queueNextTick();
    trim();
    bounds = kEmptyAabb;
    for (int i = 0; i < count; ++i)
        growBounds(sampleAt(i).a, sampleAt(i).b);
    publishBounds();
    if (count > 0) {
        const f32 newest = sampleAt(0).distance;
        for (int i = 0; i < count; ++i)
            ring[(head + i) & (capacity - 1)].distance -= newest;
    }
    if (!scheduler)
        return;
    const u32 elapsed = scheduler->currentTick - baseTick;
    if (baseTick == 0 || elapsed > u32(64.0f * scheduler->tickRate)) {
        // The shift equals now(), which drops to 0 once baseTick moves, so ages survive: a sample
        // at 63.5 with a shift of 64.5 becomes -1 and is still 1 second old.
        const f32 shift = f32(elapsed) * scheduler->secondsPerTick;
        for (int i = 0; i < count; ++i)
            ring[(head + i) & (capacity - 1)].time -= shift;
        baseTick = scheduler->currentTick;
    }
}

// The ring's memory is kept for the next samples; only the count and head are reset.
void PolyTrail::clear()
{
    count = 0;
    head = 0;
    unlink();
}

void PolyTrail::setMatrix(const Matrix44& m)
{
    matrix = m;
    Matrix44::invert(inverseMatrix, m);
}

void PolyTrail::setSourceFromWorld(const Matrix44& segmentWorld)
{
    // Uses the inverse stored by setMatrix, so when both change, setMatrix has to come first.
    mat44Multiply(sourceMatrix, segmentWorld, inverseMatrix);
}

void PolyTrail::setParamMode(u8 mode)
{
    if (mode >= kTrailParamDistance && mode <= kTrailParamTime)
        paramMode = mode;
}

void PolyTrail::setLights(SurfaceShader* shader)
{
    const LightingRecord lighting = lightingOf(*this);
    renderItem.setLights(&lighting, shader);
}

// Writes 2 x count vertices, so out must have room for kMaxTrailVertices at a full ring.
int PolyTrail::buildRibbon(gfx::BatchVertex* out, const Vec3* camera) const
{
    if (count < 2 || (billboard && !camera))
        return 0;
    auto value = [this](const TrailSample& s) { return paramMode == kTrailParamTime ? s.time : s.distance; };
    const f32 p0 = value(sampleAt(0));
    const f32 range = value(sampleAt(count - 1)) - p0;
    // The sign of the range cancels out: times 5 (newest) and 4 (oldest) give -1, and a sample at
    // 4.5 gets u = 0.5. Without any range every u is 0.
    const f32 scale = range == 0.0f ? 1.0f : 1.0f / range;
    for (int i = count - 1; i >= 0; --i) {
        const TrailSample& s = sampleAt(i);
        const f32 u = (value(s) - p0) * scale;
        f32 rgb[3];
        for (int c = 0; c < 3; ++c)
            rgb[c] = startColour[c] + (endColour[c] - startColour[c]) * u;
        const u32 colour = vertexColourOf(packTrailColour(rgb));
        // Neighbours are clamped at both ends, where the tangent becomes one-sided.
        const TrailSample& after = sampleAt(std::min(i + 1, count - 1));
        const TrailSample& before = sampleAt(std::max(i - 1, 0));
        const Vec3 tangent = (after.a + after.b) - (before.a + before.b);
        Vec3 first = s.a, second = s.b, side = s.b - s.a;
        if (billboard) {
            const Vec3 middle = (s.a + s.b) * 0.5f;
            // At right angles to both the line of sight and the path, then scaled to half the
            // segment's length. Looking straight along the path leaves it zero and the two
            // vertices coincide.
            Vec3 w = vec3Cross(middle - *camera, tangent);
            const f32 length = vec3Length(w);
            if (length != 0.0f)
                w = w * (vec3Length(s.b - s.a) * 0.5f / length);
            first = middle - w;
            second = middle + w;
            side = w;
        }
        const Vec3 normal = vec3Normalized(vec3Cross(side, tangent));
        out[2 * i] = {
            {first.x, first.y, first.z}, {normal.x, normal.y, normal.z}, colour, {u, 0.0f}, {u, 0.0f}};
        out[2 * i + 1] = {
            {second.x, second.y, second.z}, {normal.x, normal.y, normal.z}, colour, {u, 1.0f}, {u, 1.0f}};
    }
    return 2 * count;
}

void PolyTrail::draw(s32)
{
    // Samples can expire between the last tick and this draw.
    trim();
    EffectCamera camera;
    const bool hasCamera = billboard && currentEffectCamera(camera);
    const int vertexCount = buildRibbon(g_trailVertices, hasCamera ? &camera.position : nullptr);
    if (vertexCount == 0)
        return;
    gfx::setWorld(matrix);
    drawEffectStrip(renderItem, g_trailVertices, vertexCount, nullptr, vertexCount, (flags & 0x1000) != 0);
}
