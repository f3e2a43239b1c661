/*
 * Evaluates, measures and searches piecewise cubic curves, and finds them by name in a table.
 * Control points are read through the virtual pointCount and controlPoint, whatever storage a
 * subclass has. The rest builds on evaluate: length sums chords between its samples, and
 * findNearPoint picks half of the curve for findPointWithin to bisect. The table holds plain
 * pointers it does not own, and the destructor takes them out.
 */
#include "render/AIPath.h"

#include <cmath>
#include <cstring>
#include <map>
#include <string>

namespace {

constexpr f32 kThird = 1.0f / 3.0f;
constexpr f32 kSegmentEndShift = 0.0001f;
constexpr f32 kLengthStep = 0.01f;

struct ByteOrder {
    bool operator()(const std::string& a, const std::string& b) const
    {
        return std::strcmp(a.c_str(), b.c_str()) < 0;
    }
};

using Registry = std::map<std::string, AIPath*, ByteOrder>;

// Made once and never destroyed: paths that outlive static destruction still find it.
Registry& registry()
{
    static Registry* paths = new Registry;
    return *paths;
}

} // namespace

AIPath::~AIPath()
{
    Registry& paths = registry();
    // A path may be stored under several names, so the whole table is walked. A name that another
    // path has since taken over stays.
    for (auto entry = paths.begin(); entry != paths.end();)
        entry = entry->second == this ? paths.erase(entry) : std::next(entry);
}

void AIPath::registerPath(const char* name, AIPath* path)
{
    if (name && path)
        registry()[name] = path;
}

AIPath* AIPath::findPath(const char* name)
{
    if (!name)
        return nullptr;
    const Registry& paths = registry();
    const auto found = paths.find(name);
    return found != paths.end() ? found->second : nullptr;
}

s32 AIPath::registeredCount()
{
    return s32(registry().size());
}

Vec3 AIPath::point(s32 i) const
{
    Vec3 out = {0.0f, 0.0f, 0.0f};
    return controlPoint(i, out);
}

s32 AIPath::segmentCount() const
{
    // Neighbouring segments share a point, so each adds three to the first: 4 points make 1, 7
    // make 2, 9 still make 2, and 3 make none.
    const s32 n = pointCount();
    return n > 1 ? (n - 1) / 3 : 0;
}

f32 AIPath::maxParameter() const
{
    const s32 n = pointCount();
    const s32 segments = segmentCount();
    if (segments == 0)
        return 0.0f;
    // (n - 1) thirds while the points make whole segments; the last whole segment's end otherwise.
    return (n - 1) % 3 == 0 ? f32(n - 1) * kThird : f32(segments);
}

Vec3 AIPath::evaluate(f32 t) const
{
    const s32 segments = segmentCount();
    if (segments == 0)
        return pointCount() > 0 ? point(0) : Vec3{0.0f, 0.0f, 0.0f};
    const f32 tMax = maxParameter();
    const f32 clamped = t > 0.0f ? (t < tMax ? t : tMax) : 0.0f; // NaN reads as 0
    // A whole parameter ends the segment before it; the rounding of tMax never reaches past the
    // last segment.
    f32 s = std::trunc(clamped - kSegmentEndShift);
    if (s < 0.0f)
        s = 0.0f;
    if (s > f32(segments - 1))
        s = f32(segments - 1);
    // At t = 1.5, s is 1, u is 0.5 and last is 6, so points 3 to 6 are weighted 1/8, 3/8, 3/8 and
    // 1/8. At t = 1 the shift keeps s at 0, so u is 1 and the result is point 3.
    const f32 u = clamped - s;
    const f32 w = 1.0f - u;
    const s32 last = (s32(s) + 1) * 3;
    return point(last - 3) * (w * w * w) + point(last - 2) * (3.0f * u * w * w) +
           point(last - 1) * (3.0f * u * u * w) + point(last) * (u * u * u);
}

f32 AIPath::length()
{
    // A path without extent is measured on each call, since 0 stands for not measured. Points
    // moved after the measuring go unnoticed until cachedLength is set back to 0.
    if (cachedLength > 0.0f)
        return cachedLength;
    cachedLength = 0.0f;
    const f32 tMax = maxParameter();
    Vec3 previous = evaluate(0.0f);
    for (f32 t = 0.0f; tMax > t; t += kLengthStep) {
        const Vec3 p = evaluate(t);
        cachedLength += vec3Length(p - previous);
        previous = p;
    }
    return cachedLength;
}

bool AIPath::findPointWithin(f32 t0, f32 t1, f32 radiusSq, const Vec3& centre, Vec3& pointOut,
                             f32& tOut) const
{
    // No point lies within a radius of 0 or less, and the bisection would never end on one.
    if (!(radiusSq > 0.0f))
        return false;
    for (;;) {
        const Vec3 p0 = evaluate(t0);
        const Vec3 p1 = evaluate(t1);
        const f32 d0 = vec3LengthSq(centre - p0);
        const f32 d1 = vec3LengthSq(centre - p1);
        if (d0 < radiusSq) {
            pointOut = p0, tOut = t0;
            return true;
        }
        if (d1 < radiusSq) {
            pointOut = p1, tOut = t1;
            return true;
        }
        if (vec3LengthSq(p0 - p1) < radiusSq)
            return false;
        const f32 tm = (t0 + t1) * 0.5f;
        // Ends that no longer split (neighbouring floats) end the search.
        if (!(tm != t0 && tm != t1))
            return false;
        // Keeps the half with the nearer end: 0..2 becomes 0..1 or 1..2, and a tie takes the upper
        // half. The answer is the first end found inside the radius, not the closest point of the
        // curve.
        if (d0 < d1)
            t1 = tm;
        else
            t0 = tm;
    }
}

bool AIPath::findNearPoint(const Vec3& centre, f32 radius, Vec3& pointOut, f32& tOut) const
{
    const s32 n = pointCount();
    if (n <= 0)
        return false;
    const f32 tMax = maxParameter();
    const f32 radiusSq = radius * radius;
    if (vec3LengthSq(centre - point(0)) < vec3LengthSq(centre - point(n - 1)))
        return findPointWithin(0.0f, tMax * 0.5f, radiusSq, centre, pointOut, tOut);
    return findPointWithin(tMax * 0.5f, tMax, radiusSq, centre, pointOut, tOut);
}

Vec3& PointPath::controlPoint(s32 i, Vec3& out) const
{
    out = points[std::size_t(i)];
    return out;
}
