/*
 * Turns a level's navigation block into runtime triangles, then answers point lookups and path
 * searches on them. A block has to pass checkBlock before anything is built from it, and the later
 * vertex reads rely on that check. The triangles point into the block and also hold the search's
 * own marks, so the block must stay in memory and only one search can run at a time. The search is
 * an A* over a binary heap; the entry slots it leaves in the triangles are then followed back to
 * list the path.
 */
#include "ai/navigation/NavMesh.h"

#include "core/Log.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

u16 readU16(const u8* at)
{
    // Assembled byte by byte, so the data needs no alignment and the host's byte order does not
    // matter: 0x34, 0x12 gives 0x1234.
    return static_cast<u16>(at[0] | (at[1] << 8));
}

u32 readU32(const u8* at)
{
    // Each byte is widened to u32 before its shift; as a plain int, a top byte of 0x80 or more
    // would be shifted into the sign bit.
    return static_cast<u32>(at[0]) | (static_cast<u32>(at[1]) << 8) | (static_cast<u32>(at[2]) << 16) |
           (static_cast<u32>(at[3]) << 24);
}

f32 readF32(const u8* at)
{
    const u32 bits = readU32(at);
    f32 value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

Vec3 readVertex(const u8* vertices, u16 index)
{
    // There is no bounds test here: the index must already have passed checkBlock or be in the
    // middle of being checked by it.
    const u8* at = vertices + static_cast<std::size_t>(index) * NavMesh::kVertexBytes;
    return {readF32(at), readF32(at + 4), readF32(at + 8)};
}

Vec3 midpoint(const Vec3& a, const Vec3& b)
{
    return (a + b) * 0.5f;
}

// Reasons go to the caller, which names the file or logs them.
bool refuse(std::string& out, const char* reason, u32 face = NavMesh::kNone)
{
    char text[160];
    if (face == NavMesh::kNone)
        std::snprintf(text, sizeof text, "%s", reason);
    else
        std::snprintf(text, sizeof text, "face %u: %s", face, reason);
    out = text;
    return false;
}

// The corners of edge `slot` of a face, smaller index first, so that two faces' edges compare alike
// whichever way each is wound.
void edgeCorners(const u8* face, int slot, u16& low, u16& high)
{
    const u16 first = readU16(face + 2 * slot);
    // The modulo closes the triangle: slot 2 runs from corner 2 back to corner 0. Corners 9 and 4
    // come out as low 4, high 9 from either side.
    const u16 second = readU16(face + 2 * ((slot + 1) % 3));
    low = first < second ? first : second;
    high = first < second ? second : first;
}

} // namespace

u16 NavTriangle::cornerIndex(int corner) const
{
    return readU16(face + 2 * corner);
}

u16 NavTriangle::neighbourIndex(int slot) const
{
    return readU16(face + 6 + 2 * slot);
}

void NavMesh::reserve(u32 count)
{
    triangles.reserve(count);
}

void NavMesh::clear()
{
    // Clearing a vector keeps its capacity, so room made by reserve still serves the build that
    // follows. Every NavTriangle pointer handed out earlier is dead from here on.
    triangles.clear();
    block = nullptr;
    vertices = nullptr;
    open.clear();
}

bool NavMesh::build(const u8* data, std::size_t size)
{
    // Emptied before the check, so a refused block leaves no triangles of the previous level
    // behind.
    clear();
    std::string reason;
    if (!checkBlock(data, size, reason)) {
        logPrintf("navigation mesh: block refused: %s\n", reason.c_str());
        return false;
    }
    const u64 vertexStart = 4ull + readU32(data + 4);
    const u64 faceCount = readU32(data + 8);
    const u64 faceStart = 12ull + readU32(data + 12);
    const u8* faces = data + faceStart;

    block = data;
    vertices = data + vertexStart;
    triangles.reserve(faceCount);
    for (u32 i = 0; i < faceCount; ++i) {
        NavTriangle t;
        t.face = faces + static_cast<std::size_t>(i) * kFaceBytes;
        const Vec3 a = readVertex(vertices, t.cornerIndex(0));
        const Vec3 b = readVertex(vertices, t.cornerIndex(1));
        const Vec3 c = readVertex(vertices, t.cornerIndex(2));
        t.centroid = (a + b + c) * 0.33333334f;
        // A face with no area has a zero cross product; it keeps that zero normal, since scaling
        // it to unit length would divide by zero.
        t.normal = vec3Cross(a - c, b - c);
        const f32 lengthSq = vec3LengthSq(t.normal);
        if (lengthSq != 0.0f)
            t.normal = t.normal * (1.0f / std::sqrt(lengthSq));
        const Vec3 m0 = midpoint(a, b);
        const Vec3 m1 = midpoint(b, c);
        const Vec3 m2 = midpoint(c, a);
        // Entry i leaves out edge i: [0] joins the midpoints of edges 1 and 2. defaultCrossingCost
        // depends on this indexing.
        t.portalDistance[0] = vec3Length(m1 - m2);
        t.portalDistance[1] = vec3Length(m0 - m2);
        t.portalDistance[2] = vec3Length(m0 - m1);
        // Stamp 0 means not yet reached, because beginSearch never lets a search run under number
        // 0.
        t.searchStamp = 0;
        t.floodFlags = 0;
        t.areaType = t.face[12];
        triangles.push_back(t);
    }
    return true;
}

bool NavMesh::checkBlock(const u8* data, std::size_t size, std::string& reasonOut)
{
    if (!data || size < kHeaderBytes)
        return refuse(reasonOut, "shorter than its 16-byte header");

    // Sums are done in 64 bits so that a huge offset cannot wrap: 4 + 0xFFFFFFFF stays large and
    // fails the size test below.
    const u64 vertexStart = 4ull + readU32(data + 4);
    const u64 faceCount = readU32(data + 8);
    const u64 faceStart = 12ull + readU32(data + 12);
    if (faceCount > kMaxTriangles)
        return refuse(reasonOut, "more than 32767 faces");
    if (vertexStart > size)
        return refuse(reasonOut, "vertex array starts past the block's end");
    // The first half must come first: it keeps size - faceStart from going below zero and wrapping
    // to a huge unsigned value.
    if (faceStart > size || faceCount * kFaceBytes > size - faceStart)
        return refuse(reasonOut, "face array runs past the block's end");

    // The header gives no vertex count: the vertices run to the face array when it follows them,
    // else to the block's end.
    u64 vertexEnd = size;
    if (faceStart >= vertexStart && faceStart < vertexEnd)
        vertexEnd = faceStart;
    // With vertices at 16 and faces at 52, 36 bytes remain for vertices, which makes 3; a partial
    // vertex at the end is not counted.
    const u64 vertexCount = (vertexEnd - vertexStart) / kVertexBytes;

    const u8* faces = data + faceStart;
    for (u32 i = 0; i < faceCount; ++i) {
        const u8* face = faces + static_cast<std::size_t>(i) * kFaceBytes;
        for (int k = 0; k < 3; ++k) {
            const u16 v = readU16(face + 2 * k);
            if (v >= vertexCount)
                return refuse(reasonOut, "corner vertex index past the vertex array", i);
            const Vec3 p = readVertex(data + vertexStart, v);
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
                return refuse(reasonOut, "corner coordinate not finite", i);
        }
    }
    // Links are checked in a second pass over the faces. Index range is tested before the other
    // face is read, since its bytes are located from that index.
    for (u32 i = 0; i < faceCount; ++i) {
        const u8* face = faces + static_cast<std::size_t>(i) * kFaceBytes;
        for (int k = 0; k < 3; ++k) {
            const u16 n = readU16(face + 6 + 2 * k);
            if (n == kNone)
                continue;
            if (n >= faceCount)
                return refuse(reasonOut, "neighbour index past the face count", i);
            if (n == i)
                return refuse(reasonOut, "face is its own neighbour", i);
            u16 low, high;
            edgeCorners(face, k, low, high);
            const u8* other = faces + static_cast<std::size_t>(n) * kFaceBytes;
            // Links must be mutual because a search stores only the slot it entered by: slotOf has
            // to find the previous face among the new one's neighbours, and findPath walks back
            // through that slot.
            bool reciprocal = false;
            for (int j = 0; j < 3 && !reciprocal; ++j) {
                u16 otherLow, otherHigh;
                edgeCorners(other, j, otherLow, otherHigh);
                reciprocal = readU16(other + 6 + 2 * j) == i && otherLow == low && otherHigh == high;
            }
            if (!reciprocal)
                return refuse(reasonOut, "neighbour does not name it back across an edge of the same corners",
                              i);
        }
    }

    return true;
}

NavTriangle* NavMesh::triangleAt(u16 index)
{
    // A built mesh has at most 32767 triangles, so kNone (0xFFFF) fails this same bound and yields
    // null.
    return index < triangles.size() ? &triangles[index] : nullptr;
}

const NavTriangle* NavMesh::triangleAt(u16 index) const
{
    return index < triangles.size() ? &triangles[index] : nullptr;
}

u16 NavMesh::indexOf(const NavTriangle* triangle) const
{
    // Compared as integers because ordering pointers that may belong to different arrays has no
    // defined result in C++.
    const auto at = reinterpret_cast<std::uintptr_t>(triangle);
    const auto begin = reinterpret_cast<std::uintptr_t>(triangles.data());
    if (!triangle || at < begin || at >= begin + triangles.size() * sizeof(NavTriangle))
        return kNone; // null, or a triangle of another mesh or build
    return static_cast<u16>((at - begin) / sizeof(NavTriangle));
}

NavMesh& NavMesh::instance()
{
    static NavMesh mesh;
    return mesh;
}

NavTriangle* NavMesh::neighbour(const NavTriangle& triangle, int slot)
{
    // The slot must be 0 to 2. Slot 3, the source's mark, would read the area type bytes as an
    // index.
    return triangleAt(triangle.neighbourIndex(slot));
}

Vec3 NavMesh::corner(const NavTriangle& triangle, int corner) const
{
    return readVertex(vertices, triangle.cornerIndex(corner));
}

bool NavMesh::containsPoint(const NavTriangle& triangle, const Vec3& point) const
{
    for (int k = 0; k < 3; ++k) {
        const Vec3 e = corner(triangle, k);
        const Vec3 f = corner(triangle, (k + 1) % 3);
        // Positive when the point lies to the right of e -> f in x and y, so the inside test
        // expects clockwise corners. The value is distance times edge length: on an edge of length
        // 10, the slack of 0.01 is 0.001 units.
        const f32 s = (f.y - e.y) * (point.x - e.x) - (f.x - e.x) * (point.y - e.y);
        if (s < -0.01f)
            return false;
    }
    return true;
}

NavTriangle* NavMesh::findContainingTriangle(const Vec3& point, u32 mask)
{
    NavTriangle* best = nullptr;
    f32 bestDifference = 0.0f;
    for (NavTriangle& t : triangles) {
        if (t.areaType == 4 || !passesMask(t.areaType, mask) || !containsPoint(t, point))
            continue;
        // Height separates floors lying over each other: for a point at z 3, a centroid at 4 wins
        // over one at 0.
        const f32 difference = std::fabs(point.z - t.centroid.z);
        if (!best || difference < bestDifference) {
            best = &t;
            bestDifference = difference;
        }
    }
    return best;
}

NavTriangle* NavMesh::findNearestTriangle(const Vec3& point, u32 mask)
{
    if (NavTriangle* containing = findContainingTriangle(point, mask))
        return containing;
    NavTriangle* best = nullptr;
    f32 bestDistance = FLT_MAX;
    for (NavTriangle& t : triangles) {
        if (t.areaType == 4 || !passesMask(t.areaType, mask))
            continue;
        const f32 distance = vec3LengthSq(t.centroid - point);
        // The first candidate is taken whatever its distance, so null comes back only when no
        // triangle passes the filter.
        if (!best || distance < bestDistance) {
            best = &t;
            bestDistance = distance;
        }
    }
    return best;
}

f32 NavMesh::defaultCrossingCost(const NavTriangle& triangle, int exitSlot)
{
    const int entry = triangle.entrySlot;
    // Leaving back through the entry edge has no cost of its own: that neighbour is closed by then.
    if (exitSlot == 3 || entry == 3 || exitSlot == entry || entry < 0 || entry > 2)
        return 0.0f;
    // The three slots add up to 3, so this picks the edge that is neither entry nor exit: in by 0
    // and out by 2 gives portalDistance[1], the distance between the midpoints of edges 0 and 2.
    return triangle.portalDistance[3 - entry - exitSlot];
}

void NavMesh::beginSearch(const Vec3& goal, u32 mask)
{
    // Raising the number makes all marks of earlier searches stale at once, without visiting the
    // triangles.
    ++counter;
    // Built triangles carry stamp 0 and stale ones any older number: after a wrap every triangle
    // starts over at 0 and the count skips 0, so none counts as reached by the new search.
    if (counter == 0) {
        for (NavTriangle& t : triangles)
            t.searchStamp = 0;
        counter = 1;
    }
    goalPoint = goal;
    searchMask = mask;
}

int NavMesh::slotOf(const NavTriangle& triangle, u16 neighbourIndex) const
{
    if (triangle.neighbourIndex(0) == neighbourIndex)
        return 0;
    if (triangle.neighbourIndex(1) == neighbourIndex)
        return 1;
    // Slot 2 is returned untested, so the caller must pass a real neighbour; expandTriangle does,
    // thanks to the mutual links checkBlock demands.
    return 2;
}

bool NavMesh::openTriangle(NavTriangle& t, f32 cost, u16 from)
{
    // An equal stamp means this search has already reached the triangle, so its cost, estimate and
    // entry slot are current; otherwise they are leftovers and are overwritten below.
    if (t.searchStamp == counter) {
        // A tie keeps the old route; a closed triangle is never reopened.
        if ((t.openFlag & 3) != 0 && cost + t.estimate < t.costSoFar + t.estimate) {
            t.costSoFar = cost;
            t.entrySlot = slotOf(t, from);
            // Heap entries hold a copy of the key and triangles do not know their heap position,
            // hence the scan. The key can only have shrunk, so moving the entry up is enough to
            // restore the order.
            for (std::size_t i = 0; i < open.size(); ++i) {
                if (open[i].triangle == &t) {
                    open[i].key = t.costSoFar + t.estimate;
                    raiseOpen(i);
                    break;
                }
            }
            return true;
        }
        return false;
    }
    t.searchStamp = counter;
    if (from == kNone) {
        // The source is queued with its open bits clear, so it already counts as closed and no
        // neighbour can give it an entry slot. Slot 3 also makes leaving it cost nothing.
        t.openFlag &= static_cast<u8>(~3u);
        t.costSoFar = 0.0f;
        t.estimate = 0.0f;
        t.entrySlot = 3;
    } else {
        t.openFlag = static_cast<u8>((t.openFlag & ~3u) | 1u);
        const Vec3 d = goalPoint - t.centroid;
        // The largest axis difference never exceeds the straight-line distance: offsets 3, -4, 1
        // give 4, against about 5.1.
        t.estimate = std::fmax(std::fabs(d.x), std::fmax(std::fabs(d.y), std::fabs(d.z)));
        t.costSoFar = cost;
        t.entrySlot = slotOf(t, from);
    }
    pushOpen(t);
    return true;
}

void NavMesh::expandTriangle(NavTriangle& t)
{
    if (t.searchStamp != counter)
        return;
    // Closed before its neighbours are opened, so a route leading back here can no longer change
    // its cost or entry slot.
    t.openFlag &= static_cast<u8>(~3u);
    const u16 index = indexOf(&t);
    for (int k = 0; k < 3; ++k) {
        NavTriangle* next = neighbour(t, k);
        // The neighbour's cost is the cost up to t plus the crossing inside t, which depends on
        // the edge t was entered by.
        if (next && passesMask(next->areaType, searchMask))
            openTriangle(*next, defaultCrossingCost(t, k) + t.costSoFar, index);
    }
}

void NavMesh::pushOpen(NavTriangle& t)
{
    open.push_back({&t, t.costSoFar + t.estimate});
    raiseOpen(open.size() - 1);
}

void NavMesh::raiseOpen(std::size_t at)
{
    while (at > 0) {
        const std::size_t parent = (at - 1) / 2;
        // Strictly greater, so an entry stops below a parent with an equal key.
        if (!(open[parent].key > open[at].key))
            break;
        const OpenEntry swap = open[parent];
        open[parent] = open[at];
        open[at] = swap;
        at = parent;
    }
}

NavMesh::OpenEntry NavMesh::popOpen()
{
    // The list must not be empty; findPath tests that before each call.
    const OpenEntry root = open[0];
    const OpenEntry last = open.back();
    open.pop_back();
    if (open.empty())
        return root;
    // The hole at the root sinks to the bottom, the smaller child moving up at each level (the right
    // one on equal keys); the former last entry then fills it and climbs.
    std::size_t hole = 0;
    const std::size_t count = open.size();
    for (;;) {
        const std::size_t left = 2 * hole + 1;
        const std::size_t right = left + 1;
        if (left >= count)
            break;
        std::size_t child = left;
        if (right < count && open[right].key <= open[left].key)
            child = right;
        open[hole] = open[child];
        hole = child;
    }
    open[hole] = last;
    // The refilled hole may sit in another branch than the last entry came from, where its parent
    // can have a larger key, so it may have to climb.
    raiseOpen(hole);
    return root;
}

bool NavMesh::findPath(NavPath& path, const NavTriangle* destinationIn, const NavTriangle* sourceIn,
                       const Vec3& targetPoint, u32 walkMask, u32 sourceMask, const Vec3& estimatePoint)
{
    // Callers hold the mesh's triangles as const; the search writes its marks into them.
    NavTriangle* source = triangleAt(indexOf(sourceIn));
    // A null destination is not refused: it matches no entry, so the search visits everything
    // reachable and then returns false.
    NavTriangle* destination = triangleAt(indexOf(destinationIn));
    if (!source || !passesMask(source->areaType, sourceMask))
        return false;
    beginSearch(estimatePoint, walkMask);
    openTriangle(*source, 0.0f, kNone);
    bool found = false;
    while (!open.empty()) {
        const OpenEntry entry = popOpen();
        // Tested when taken off the heap rather than when first reached, so a cheaper route found
        // meanwhile can still replace the entry slot.
        if (entry.triangle == destination) {
            found = true;
            break;
        }
        expandTriangle(*entry.triangle);
    }
    // Entries left after an early stop would otherwise be mixed into the next search, as
    // beginSearch does not empty the list.
    open.clear();
    if (!found)
        return false;

    // The caller's path is changed only from here on, after success, so a failed search keeps the
    // old route.
    path.triangles.clear();
    NavTriangle* at = destination;
    // Entry slots form a chain back to the source; the bound only guards against a broken chain.
    for (u32 steps = 0; at && at != source && steps < triangles.size(); ++steps) {
        path.triangles.push_back(indexOf(at));
        at = neighbour(*at, at->entrySlot);
    }
    // The loop stops before the source, so it is added here. Source 2, then 4, then destination 7
    // gives 7, 4, 2; when source and destination are the same, the list has one element.
    path.triangles.push_back(indexOf(source));
    path.cursor = 0;
    path.target = targetPoint;
    return true;
}
