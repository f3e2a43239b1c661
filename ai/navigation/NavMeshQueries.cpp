// Single-triangle queries of the navigation mesh and the walks built on them: segment crossings,
// exit edges, border corners and the border flood, crossing points, clamping, wall slides, the
// straight walk and the sliding move.
#include "ai/navigation/NavMesh.h"

#include <cfloat>
#include <cmath>

namespace {

// Side tests compare the unnormalised cross product against this.
constexpr f32 kSideTolerance = 0.01f;
// Written into an out point before a step, so the caller sees whether the step wrote one.
constexpr f32 kUnwritten = FLT_MAX;
constexpr int kSlideSteps = 100;

// Positive on the inner side of the edge e -> f (faces are wound so that their inside is there).
f32 sideOf(const Vec3& e, const Vec3& f, const Vec3& point)
{
    return (f.y - e.y) * (point.x - e.x) - (f.x - e.x) * (point.y - e.y);
}

f32 distanceSq2D(const Vec3& a, const Vec3& b)
{
    const f32 dx = a.x - b.x;
    const f32 dy = a.y - b.y;
    return dx * dx + dy * dy;
}

bool validEdge(int edge)
{
    return edge >= 0 && edge <= 2;
}

bool leavesThroughEdge(int crossing)
{
    return crossing == kCrossBoth || crossing == kCrossEdgeOnly;
}

// The edge by which a fan walk around the corner at `slot` leaves a triangle it entered through
// `came`: the edge starting at the corner, or the one ending there when it came in by the first.
int nextEdgeAroundVertex(int slot, int came)
{
    return came == slot ? (slot + 2) % 3 : slot;
}

// The slot of `triangle` whose neighbour is `index`; 3 when none is.
int exactNeighbourSlot(const NavTriangle& triangle, u16 index)
{
    for (int k = 0; k < 3; ++k)
        if (triangle.neighbourIndex(k) == index)
            return k;
    return 3;
}

} // namespace

int NavMesh::segmentCrossing(const Vec3& p, const Vec3& q, const Vec3& e, const Vec3& f, Vec3* out)
{
    const f32 dx = q.x - p.x;
    const f32 dy = q.y - p.y;
    const f32 gx = f.x - e.x;
    const f32 gy = f.y - e.y;
    const f32 den = dx * gy - gx * dy;
    const f32 num = (p.y - e.y) * gx - (p.x - e.x) * gy;
    if (den == 0.0f)
        return num == 0.0f ? kCrossCollinear : kCrossParallel;
    const f32 t = num / den;
    const f32 u = ((p.y - e.y) * dx - (p.x - e.x) * dy) / den;
    if (out) {
        out->x = p.x + t * dx;
        out->y = p.y + t * dy;
        out->z = p.z + t * (q.z - p.z);
    }
    const bool onSegment = t >= 0.0f && t <= 1.0f;
    const bool onEdge = u >= 0.0f && u <= 1.0f;
    if (onSegment && onEdge)
        return kCrossBoth;
    if (onEdge)
        return kCrossEdgeOnly;
    if (onSegment)
        return kCrossSegmentOnly;
    return kCrossNeither;
}

int NavMesh::findExitEdge(const NavTriangle& triangle, const Vec3& from, const Vec3& to, int& outEdge,
                          const NavTriangle* excluded, bool strict, Vec3* outPoint) const
{
    const auto isExcluded = [&](int k) {
        return excluded && triangleAt(triangle.neighbourIndex(k)) == excluded;
    };
    // Crosses the move with edge k; the caller's out point gets x and y whenever the lines cross.
    const auto classify = [&](int k, Vec3& point) {
        const int crossing =
            segmentCrossing(from, to, corner(triangle, k), corner(triangle, (k + 1) % 3), &point);
        if (outPoint && crossing != kCrossCollinear && crossing != kCrossParallel) {
            outPoint->x = point.x;
            outPoint->y = point.y;
        }
        return crossing;
    };

    if (triangle.areaType == 4) {
        // No inside: only a crossing of an edge line counts.
        for (int k = 0; k < 3; ++k) {
            if (isExcluded(k))
                continue;
            Vec3 point{};
            if (leavesThroughEdge(classify(k, point))) {
                outEdge = k;
                return kExitCrossed;
            }
        }
        return kExitLost;
    }

    int counted = 0;
    int fallbackEdge = -1;
    Vec3 fallbackPoint{};
    for (int k = 0; k < 3; ++k) {
        if (isExcluded(k)) {
            ++counted;
            continue;
        }
        const Vec3 e = corner(triangle, k);
        const Vec3 f = corner(triangle, (k + 1) % 3);
        const f32 side = sideOf(e, f, to);
        if (side > kSideTolerance || (side >= -kSideTolerance && !strict)) {
            ++counted;
            continue;
        }
        if (sideOf(e, f, from) < -kSideTolerance)
            continue; // starts outside this edge too: it neither holds the end nor is crossed
        Vec3 point{};
        const int crossing = classify(k, point);
        if (leavesThroughEdge(crossing)) {
            outEdge = k;
            return kExitCrossed;
        }
        if (crossing == kCrossSegmentOnly) {
            // Beside a corner: the exit when the other two edges hold the end point.
            fallbackEdge = k;
            fallbackPoint = point;
            outEdge = k;
        }
    }
    if (counted == 3)
        return kExitInside;
    if (counted == 2 && fallbackEdge >= 0) {
        if (outPoint) {
            outPoint->x = fallbackPoint.x;
            outPoint->y = fallbackPoint.y;
        }
        outEdge = fallbackEdge;
        return kExitCrossed;
    }
    return kExitLost;
}

bool NavMesh::isBorderVertex(const NavTriangle& triangle, int slot, u32 mask) const
{
    if (!validEdge(slot))
        return true;
    const u16 vertex = triangle.cornerIndex(slot);
    const NavTriangle* current = &triangle;
    int came = 3;
    // A sound fan closes within as many steps as the mesh has triangles; one that never returns to
    // the start (a corner missing from a neighbour, or a loop beside the start) counts as a border.
    for (u32 step = 0; step < triangleCount(); ++step) {
        const int edge = nextEdgeAroundVertex(slot, came);
        const NavTriangle* next = triangleAt(current->neighbourIndex(edge));
        if (!next || !passesMask(next->areaType, mask))
            return true;
        came = neighbourSlotOf(*next, indexOf(current));
        slot = vertexSlotOf(*next, vertex);
        current = next;
        if (current == &triangle)
            return false;
    }
    return true;
}

int NavMesh::findBorderPointNear(const NavTriangle& startIn, const Vec3& point, f32 radiusSq, u32 mask,
                                 NavBorderHit* hit)
{
    // Callers hold the mesh's triangles as const; the flood writes its marks into them.
    NavTriangle* start = triangleAt(indexOf(&startIn));
    if (!start)
        return 0;
    floodPoint = point;
    floodRadiusSq = radiusSq;
    floodMask = mask;
    const int result = floodBorder(*start, hit);
    clearFloodMarks(*start);
    return result;
}

int NavMesh::floodBorder(NavTriangle& start, NavBorderHit* hit)
{
    // Depth first, in the order of a recursion that marks each triangle as it enters it and tries
    // its edges 0, 1, 2 except the one it came in by.
    const auto enter = [this](NavTriangle& triangle, int entry) {
        triangle.floodFlags = static_cast<u8>((triangle.floodFlags | 1u) & ~2u);
        floodStack.push_back({&triangle, entry, 0});
    };
    floodStack.clear();
    enter(start, 3);
    bool found = false;
    while (!floodStack.empty()) {
        FloodFrame& frame = floodStack.back();
        if (frame.nextEdge > 2) {
            floodStack.pop_back();
            continue;
        }
        const int k = frame.nextEdge++;
        if (k == frame.entry)
            continue;
        const NavTriangle& current = *frame.triangle;
        const Vec3 a = corner(current, k);
        const Vec3 b = corner(current, (k + 1) % 3);
        NavTriangle* next = neighbour(current, k);
        Vec3 near{};
        if (!next || !passesMask(next->areaType, floodMask)) {
            const int r = closestEdgePointInRadius(a, b, near);
            if (r != 0 && hit) {
                hit->point = near;
                hit->triangle = &current;
                hit->edge = k;
            }
            if (r == 1) {
                floodStack.clear();
                return 1;
            }
            if (r == 2)
                found = true;
        } else if ((next->floodFlags & 3u) == 0 && closestEdgePointInRadius(a, b, near) != 0) {
            enter(*next, exactNeighbourSlot(*next, indexOf(&current))); // `frame` is stale from here
        }
    }
    return found ? 2 : 0;
}

void NavMesh::clearFloodMarks(NavTriangle& start)
{
    // Each marked triangle is cleared as it is found, so none is taken twice.
    floodStack.clear();
    start.floodFlags &= static_cast<u8>(~3u);
    floodStack.push_back({&start, 3, 0});
    while (!floodStack.empty()) {
        const NavTriangle& current = *floodStack.back().triangle;
        floodStack.pop_back();
        for (int k = 0; k < 3; ++k) {
            NavTriangle* next = neighbour(current, k);
            if (next && (next->floodFlags & 3u) != 0) {
                next->floodFlags &= static_cast<u8>(~3u);
                floodStack.push_back({next, 3, 0});
            }
        }
    }
}

int NavMesh::closestEdgePointInRadius(const Vec3& a, const Vec3& b, Vec3& out) const
{
    const Vec3 edge = b - a;
    const f32 lengthSq = vec3LengthSq(edge);
    if (lengthSq == 0.0f) {
        // Both ends in one place: an end point, never an interior one.
        if (distanceSq2D(a, floodPoint) < floodRadiusSq) {
            out = a;
            return 2;
        }
        return 0;
    }
    const f32 t = vec3Dot(floodPoint - a, edge) / lengthSq;
    if (t >= 0.0f && t <= 1.0f) {
        const Vec3 onEdge = a + edge * t;
        if (distanceSq2D(onEdge, floodPoint) < floodRadiusSq) {
            out = onEdge;
            return 1;
        }
        return 0;
    }
    const Vec3& end = t > 1.0f ? b : a;
    if (distanceSq2D(end, floodPoint) < floodRadiusSq) {
        out = end;
        return 2;
    }
    return 0;
}

Vec3 NavMesh::edgeMidpoint(const NavTriangle& triangle, int edge) const
{
    if (!validEdge(edge))
        return triangle.centroid;
    return (corner(triangle, edge) + corner(triangle, (edge + 1) % 3)) * 0.5f;
}

Vec3 NavMesh::crossingPoint(const NavTriangle& triangle, int edge) const
{
    if (!validEdge(edge))
        return triangle.centroid;
    const Vec3 middle = edgeMidpoint(triangle, edge);
    const NavTriangle* other = triangleAt(triangle.neighbourIndex(edge));
    const bool otherIsGround = other && other->areaType == 0;
    const NavTriangle* aim = nullptr;
    if (triangle.areaType == 0 && !otherIsGround)
        aim = &triangle;
    else if (triangle.areaType != 0 && otherIsGround)
        aim = other;
    if (!aim)
        return middle;
    return middle + (aim->centroid - middle) * 0.1f;
}

void NavMesh::clampPointInside(const NavTriangle& triangle, Vec3& point) const
{
    const Vec3 centre = triangle.centroid;
    Vec3 crossing{kUnwritten, kUnwritten, 0.0f};
    int edge = 0;
    const int result = findExitEdge(triangle, centre, point, edge, nullptr, true, &crossing);
    if (crossing.x != kUnwritten || crossing.y != kUnwritten) {
        point.x = centre.x + (crossing.x - centre.x) * 0.95f;
        point.y = centre.y + (crossing.y - centre.y) * 0.95f;
    } else if (result == kExitLost) {
        point.x = centre.x;
        point.y = centre.y;
    }
}

void NavMesh::slideAlongEdge(const NavTriangle& triangle, int edge, const Vec3& from, Vec3& to) const
{
    if (!validEdge(edge))
        return;
    const Vec3 e = corner(triangle, edge);
    const Vec3 f = corner(triangle, (edge + 1) % 3);
    f32 dx = f.x - e.x;
    f32 dy = f.y - e.y;
    const f32 length = std::sqrt(dx * dx + dy * dy);
    if (length != 0.0f) {
        dx /= length;
        dy /= length;
    }
    const f32 along = (to.x - from.x) * dx + (to.y - from.y) * dy;
    to.x = from.x + dx * along;
    to.y = from.y + dy * along;
    clampPointInside(triangle, to);
    to.x += dy * 0.05f;
    to.y -= dx * 0.05f;
}

int NavMesh::neighbourSlotOf(const NavTriangle& triangle, u16 index) const
{
    if (triangle.neighbourIndex(0) == index)
        return 0;
    if (triangle.neighbourIndex(1) == index)
        return 1;
    return 2;
}

int NavMesh::vertexSlotOf(const NavTriangle& triangle, u16 vertex) const
{
    if (triangle.cornerIndex(0) == vertex)
        return 0;
    if (triangle.cornerIndex(1) == vertex)
        return 1;
    return 2;
}

const NavTriangle* NavMesh::walkSegment(const NavTriangle* start, const Vec3& from, const Vec3& to,
                                        f32 clearance, u32 mask) const
{
    const NavTriangle* current = start;
    const NavTriangle* previous = nullptr;
    const NavTriangle* beforePrevious = nullptr;
    // A straight walk enters each triangle at most once; the bound ends it on a mesh whose links
    // lead it round in circles.
    for (u32 step = 0; current && step < triangleCount(); ++step) {
        int edge = 0;
        Vec3 crossing{};
        const int result = findExitEdge(*current, from, to, edge, previous, false, &crossing);
        if (result == kExitInside)
            return current;
        if (result != kExitCrossed)
            return nullptr;
        const NavTriangle* next = triangleAt(current->neighbourIndex(edge));
        if (!next || !passesMask(next->areaType, mask) || next == beforePrevious)
            return nullptr;
        // Keep clear of corners where the walkable region ends.
        for (int end = 0; end < 2; ++end) {
            const int slot = (edge + end) % 3;
            const f32 distance = std::sqrt(distanceSq2D(corner(*current, slot), crossing));
            if (distance < clearance && isBorderVertex(*current, slot, mask))
                return nullptr;
        }
        beforePrevious = previous;
        previous = current;
        current = next;
    }
    return nullptr;
}

const NavTriangle* NavMesh::slideTo(const NavTriangle* start, Vec3 current, Vec3& target, u32 mask) const
{
    if (!start)
        return nullptr;
    const NavTriangle* result = start;
    const NavTriangle* inside = start;
    const NavTriangle* previous = nullptr;
    bool slid = false;
    for (int steps = kSlideSteps;;) {
        if (current.x == target.x && current.y == target.y)
            return result;
        if (--steps == 0)
            return nullptr;
        int edge = 0;
        Vec3 crossing{};
        const int step = findExitEdge(*inside, current, target, edge, previous, false, &crossing);
        if (step == kExitInside)
            return result;
        if (step == kExitLost) {
            clampPointInside(*inside, current);
            continue;
        }
        current.x = crossing.x;
        current.y = crossing.y;
        const NavTriangle* next = triangleAt(inside->neighbourIndex(edge));
        if (next && passesMask(next->areaType, mask)) {
            if (next->areaType != 4)
                result = next;
            previous = inside;
            inside = next;
            slid = false;
            continue;
        }
        // A wall: slide along it, and give up when a second slide meets another wall here.
        slideAlongEdge(*inside, edge, current, target);
        if (slid)
            return result;
        slid = true;
    }
}
