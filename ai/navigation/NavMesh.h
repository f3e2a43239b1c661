// The level's navigation mesh: triangles over the walkable ground, each knowing its three
// neighbours and an area type. The level's mesh block is read into one runtime triangle per face;
// enemies and scripted movers then ask for the triangle under or nearest a point and search a path
// of triangles between two of them. Containment uses x and y only; z is height.
//
// Block layout (little-endian): u32 unread; u32 vertex offset, the vertices starting at
// (block + 4 + offset); u32 face count; u32 face offset, the faces starting at (block + 12 +
// offset). A vertex is three f32 (x, y, z). A face is 16 bytes: u16 corners a, b, c; u16
// neighbours across edges a-b, b-c, c-a (0xFFFF: none); u8 area type; three unread bytes.
//
// The block is level data from outside: `build` checks it whole and refuses it with a logged reason.
// Triangles point into the block, so it must outlive the mesh's current build.
// One thread; searches keep their state in the mesh and never overlap.
#pragma once

#include "core/Types.h"
#include "core/Vector.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class NavMesh;

struct NavTriangle {
    const u8* face = nullptr; // the source face inside the mesh block
    Vec3 centroid{};
    Vec3 normal{};           // (a - c) x (b - c), unit length unless it is zero
    f32 portalDistance[3]{}; // [i]: distance between the midpoints of the two edges other than i
    u16 searchStamp = 0;     // number of the last search that reached the triangle
    u8 openFlag = 0;         // bit 0: waiting in the open list of the current search
    s32 entrySlot : 4;       // neighbour slot the current search came in through; 3 for its source
    u8 floodFlags = 0;       // visited marks of the border flood
    f32 costSoFar = 0.0f;    // g
    f32 estimate = 0.0f;     // h
    u8 areaType = 0;

    NavTriangle() : entrySlot(3) {}

    u16 cornerIndex(int corner) const;  // vertex index of corner 0..2
    u16 neighbourIndex(int slot) const; // face index across edge slot 0..2, or 0xFFFF
};

// The path a search fills, and how a mover follows it: it heads for one waypoint at a time, the
// point where the path enters the triangle at `cursor`, and before each step pushes the cursor as
// far along as it can walk in a straight line.
struct NavPath {
    std::vector<u16> triangles; // from the search's destination to its source: the mover's first
    s16 cursor = 0;             // element the mover heads for; 0 after a search
    Vec3 target{};              // the target point given to the search

    s32 count() const { return static_cast<s32>(triangles.size()); }
    // The slot of element i whose neighbour is element i - 1; 3 for element 0, for an index past
    // the end, or when no slot matches.
    int sharedEdge(const NavMesh& mesh, s32 i) const;
    // The point where the path enters element i (its crossing point on the shared edge); `target`
    // for an index past the end.
    Vec3 portalPoint(const NavMesh& mesh, s32 i) const;
    // Moves `cursor` as far along as the mover sees in a straight line: freely over type-0
    // triangles, onto the first visible triangle of another type and past it only to the next
    // visible type-0 one; to count() when `target` itself is in sight.
    void advance(const NavMesh& mesh, const NavTriangle* moverTriangle, const Vec3& position, f32 clearance,
                 u32 mask);
};

// The record through which a walker is handed its next waypoint.
struct NavWaypoint {
    static constexpr int kMeshWaypoint = 2;

    int kind = kMeshWaypoint;
    const char* name = "";
    Vec3 point{};
    int first = 0;
    int second = 0;
};

// What the border flood reports: the nearest border point found, its triangle and edge.
struct NavBorderHit {
    Vec3 point{};
    const NavTriangle* triangle = nullptr;
    int edge = 0;
};

// The results of NavMesh::segmentCrossing.
enum NavCrossing : int {
    kCrossCollinear = 0,
    kCrossNeither = 1,     // the lines cross outside both segments
    kCrossBoth = 2,        // within the segment and the edge (both ends inclusive)
    kCrossEdgeOnly = 3,    // within the edge only
    kCrossSegmentOnly = 4, // within the segment only
    kCrossParallel = 5,
};

// The results of NavMesh::findExitEdge.
enum NavExit : int {
    kExitLost = 0,   // no edge crossed and the end point not inside
    kExitInside = 1, // the segment ends in the triangle
    kExitCrossed = 2,
};

class NavMesh {
public:
    static constexpr u16 kNone = 0xFFFF;
    static constexpr u32 kMaxTriangles = 32767; // indices are used as signed 16-bit values
    static constexpr u32 kHeaderBytes = 16;
    static constexpr u32 kVertexBytes = 12;
    static constexpr u32 kFaceBytes = 16;

    // The game's one mesh, built at each level start.
    static NavMesh& instance();

    // Makes room for that many triangles ahead of the first build.
    void reserve(u32 count);
    // Whether a block of `size` bytes is one `build` accepts; the reason when it is not.
    static bool checkBlock(const u8* block, std::size_t size, std::string& reason);
    // Empties the mesh and reads a block of `size` bytes; false, with the reason logged and the mesh
    // left empty, when the block is refused.
    bool build(const u8* block, std::size_t size);
    // Forgets the triangles and the block (at unload, before the block is freed).
    void clear();

    u32 triangleCount() const { return static_cast<u32>(triangles.size()); }
    // The triangle of an index; null for 0xFFFF or an index past the mesh.
    NavTriangle* triangleAt(u16 index);
    const NavTriangle* triangleAt(u16 index) const;
    u16 indexOf(const NavTriangle* triangle) const; // 0xFFFF for null
    NavTriangle* neighbour(const NavTriangle& triangle, int slot);
    Vec3 corner(const NavTriangle& triangle, int corner) const;

    // A triangle passes a mask when bit (areaType mod 32) is set.
    static bool passesMask(u8 areaType, u32 mask) { return (mask >> (areaType & 31u)) & 1u; }

    // Points on an edge, within 0.01, count as inside; x and y only.
    bool containsPoint(const NavTriangle& triangle, const Vec3& point) const;
    // Among the triangles containing the point in x and y (area type 4 and types outside the mask
    // skipped), the one whose centroid height is nearest the point's; the lower index on a tie.
    NavTriangle* findContainingTriangle(const Vec3& point, u32 mask);
    // The containing triangle, else the one whose centroid is nearest in 3D; the lower index on a tie.
    NavTriangle* findNearestTriangle(const Vec3& point, u32 mask);

    // Best-first search from `source` to `destination` over triangles passing `walkMask`, the
    // estimate measured towards `estimatePoint`. False, the path untouched, when the source is null or
    // fails `sourceMask` or the destination cannot be reached. Found: the path lists the destination
    // first and the source last, cursor 0, target `targetPoint`.
    bool findPath(NavPath& path, const NavTriangle* destination, const NavTriangle* source,
                  const Vec3& targetPoint, u32 walkMask, u32 sourceMask, const Vec3& estimatePoint);

    // Cost of leaving a triangle through `exitSlot`: the distance between the midpoints of its entry
    // and exit edges; 0 from a search's source.
    static f32 defaultCrossingCost(const NavTriangle& triangle, int exitSlot);

    u16 searchCounter() const { return counter; }

    // Triangle queries, all in x and y.
    // The 2D crossing of segment p -> q with segment e -> f (a NavCrossing); `out`, when given,
    // receives the crossing point on p -> q whenever the lines are not parallel.
    static int segmentCrossing(const Vec3& p, const Vec3& q, const Vec3& e, const Vec3& f,
                               Vec3* out = nullptr);
    // The segment step of every walk: by which edge the move from -> to leaves the triangle (a
    // NavExit). The edge towards `excluded` counts as inside; on an edge line within 0.01 the end
    // counts as inside unless `strict`. Area type 4 is tested without sides and never answers inside.
    int findExitEdge(const NavTriangle& triangle, const Vec3& from, const Vec3& to, int& outEdge,
                     const NavTriangle* excluded, bool strict, Vec3* outPoint = nullptr) const;
    // Whether the corner at `slot` lies on the border of the region of the mask.
    bool isBorderVertex(const NavTriangle& triangle, int slot, u32 mask) const;
    // The border of the mask's region reachable from `start` within the radius of `point`: 1 when an
    // edge passes within it at an interior point (the first met, in `hit`), 2 when only edge ends do
    // (the last met), 0 when none.
    int findBorderPointNear(const NavTriangle& start, const Vec3& point, f32 radiusSq, u32 mask,
                            NavBorderHit* hit);
    Vec3 edgeMidpoint(const NavTriangle& triangle, int edge) const; // the centroid for edge 3
    // The point a walker aims at to cross `edge`: its midpoint, pulled a tenth of the way towards
    // the type-0 side's centroid where the edge separates type 0 from another type.
    Vec3 crossingPoint(const NavTriangle& triangle, int edge) const;
    void clampPointInside(const NavTriangle& triangle, Vec3& point) const;
    // Replaces `to` by the motion from `from` projected onto the edge, kept inside, pushed 0.05 in.
    void slideAlongEdge(const NavTriangle& triangle, int edge, const Vec3& from, Vec3& to) const;
    // The slot whose neighbour is `index` (2 when neither slot 0 nor 1 is); the slot of a vertex.
    int neighbourSlotOf(const NavTriangle& triangle, u16 index) const;
    int vertexSlotOf(const NavTriangle& triangle, u16 vertex) const;

    // Walks the straight segment from -> to across triangles of the mask, starting in `start`;
    // the triangle it ends in, or null when it leaves the region or passes a border corner nearer
    // than `clearance`. It stops after as many steps as the mesh has triangles.
    const NavTriangle* walkSegment(const NavTriangle* start, const Vec3& from, const Vec3& to, f32 clearance,
                                   u32 mask) const;
    // Moves `current` towards `target` across the mesh, sliding along walls (which changes
    // `target`); the last triangle of a type other than 4 entered, or null when it gives up.
    const NavTriangle* slideTo(const NavTriangle* start, Vec3 current, Vec3& target, u32 mask) const;

private:
    struct OpenEntry {
        NavTriangle* triangle;
        f32 key;
    };

    void beginSearch(const Vec3& goal, u32 mask);
    bool openTriangle(NavTriangle& triangle, f32 cost, u16 from);
    void expandTriangle(NavTriangle& triangle);
    void pushOpen(NavTriangle& triangle);
    void raiseOpen(std::size_t at);
    OpenEntry popOpen();
    int slotOf(const NavTriangle& triangle, u16 neighbourIndex) const;

    std::vector<NavTriangle> triangles;
    const u8* block = nullptr;
    const u8* vertices = nullptr;
    u16 counter = 0;
    Vec3 goalPoint{};
    u32 searchMask = 0;
    std::vector<OpenEntry> open;

    // Border flood state; explicit stacks keep a deep flood off the call stack.
    struct FloodFrame {
        const NavTriangle* triangle;
        int entry;
        int nextEdge;
    };
    int closestEdgePointInRadius(const Vec3& a, const Vec3& b, Vec3& out) const;
    int floodBorder(NavTriangle& start, NavBorderHit* hit);
    void clearFloodMarks(NavTriangle& start);
    Vec3 floodPoint{};
    f32 floodRadiusSq = 0.0f;
    u32 floodMask = 0;
    std::vector<FloodFrame> floodStack;
};

// The navigation agent every game object carries: where it stands on the mesh, its walkable-area
// mask and radius, and the path it follows. Objects without a character answer the defaults and
// so never stand on a triangle.
class NavAgent {
public:
    NavAgent();
    NavAgent(const NavAgent&) = delete;
    NavAgent& operator=(const NavAgent&) = delete;
    virtual ~NavAgent();

    virtual void getPosition(Vec3& out) const = 0;
    virtual const NavTriangle* currentTriangle() const { return nullptr; } // none
    virtual u32 areaMask() const { return 1; }                             // area type 0 only
    virtual f32 radius() const { return 1.0f; }
    virtual bool queryPath(s32 a, s32 b, const Vec3& point, u32& out) const;
    virtual f32 pathMeasure(s32 a, const Vec3& point) const;

    // Searches the game's mesh from the destination's triangle (the one nearest `point` when
    // null) back to the agent's; false, the path kept, when there is none.
    bool computePath(const NavTriangle* destination, const Vec3& point);
    // The next waypoint of the path, the cursor first brought up to date; false when the agent
    // stands on no triangle, the path is marked invalid or the cursor is past its end.
    bool nextWaypoint(NavWaypoint& out);

    std::unique_ptr<NavPath> path; // owned; made with the agent
    bool pathInvalid = false;
};
