// Paths placed in levels: piecewise cubic Bezier curves through control points, which scripted
// walkers follow by name. Point 0 starts the curve and segment k uses points 3k .. 3k + 3, so the
// curve parameter runs from 0 to (point count - 1) / 3, one unit per segment.
//
// Only whole segments are evaluated: a path whose count is not 3k + 1 ends at its last whole
// segment, and a path with no whole segment stays at its first point (the origin with no points)
// and has length 0.
#pragma once

#include "core/Vector.h"

#include <utility>
#include <vector>

class AIPath {
public:
    AIPath() = default;
    // Leaves the registry under every name it was registered with.
    virtual ~AIPath();
    AIPath(const AIPath&) = delete;
    AIPath& operator=(const AIPath&) = delete;

    virtual s32 pointCount() const = 0;
    // Writes control point i into out and returns it; i is in 0 .. pointCount() - 1.
    virtual Vec3& controlPoint(s32 i, Vec3& out) const = 0;

    // The registry of the program, by name compared byte by byte: a second path of a name
    // replaces the first. A null name or path registers nothing.
    static void registerPath(const char* name, AIPath* path);
    static AIPath* findPath(const char* name); // null when none
    static s32 registeredCount();

    s32 segmentCount() const;
    f32 maxParameter() const; // 0 without a whole segment
    // The point at t, clamped to 0 .. maxParameter(); a whole t above 0 ends the segment before it.
    Vec3 evaluate(f32 t) const;
    // Measured once over 100 samples a segment, then kept.
    f32 length();
    // Bisects t0 .. t1 for a point closer to the centre than the square root of radiusSq: true
    // with that point and its parameter. False when the ends come closer to each other than the
    // radius first, for a radius of 0 or less, and when the bisection can split no further.
    bool findPointWithin(f32 t0, f32 t1, f32 radiusSq, const Vec3& centre, Vec3& point, f32& t) const;
    // findPointWithin over the half of the curve whose end control point is nearer the centre.
    bool findNearPoint(const Vec3& centre, f32 radius, Vec3& point, f32& t) const;

    f32 cachedLength = 0.0f; // 0: not measured yet

private:
    Vec3 point(s32 i) const;
};

// A path over points it holds, for paths made in code.
class PointPath final : public AIPath {
public:
    PointPath() = default;
    explicit PointPath(std::vector<Vec3> points) : points(std::move(points)) {}

    s32 pointCount() const override { return s32(points.size()); }
    Vec3& controlPoint(s32 i, Vec3& out) const override;

    std::vector<Vec3> points;
};
