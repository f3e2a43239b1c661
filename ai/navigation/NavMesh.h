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
#include <vector>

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

struct NavPath {
    std::vector<u16> triangles; // from the search's destination to its source: the mover's first
    s16 cursor = 0;             // element the mover heads for; 0 after a search
    Vec3 target{};              // the target point given to the search
};

class NavMesh {
public:
    static constexpr u16 kNone = 0xFFFF;
    static constexpr u32 kMaxTriangles = 32767; // indices are used as signed 16-bit values
    static constexpr u32 kHeaderBytes = 16;
    static constexpr u32 kVertexBytes = 12;
    static constexpr u32 kFaceBytes = 16;

    // Makes room for that many triangles ahead of the first build.
    void reserve(u32 count);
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
    bool findPath(NavPath& path, NavTriangle* destination, NavTriangle* source, const Vec3& targetPoint,
                  u32 walkMask, u32 sourceMask, const Vec3& estimatePoint);

    // Cost of leaving a triangle through `exitSlot`: the distance between the midpoints of its entry
    // and exit edges; 0 from a search's source.
    static f32 defaultCrossingCost(const NavTriangle& triangle, int exitSlot);

    u16 searchCounter() const { return counter; }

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
};
