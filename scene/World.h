// A level's space: static cells and the portals between them, built from the level record, plus
// dynamic cells made at run time. Every drawn scene object is entered in the cell it stands in;
// a cell keeps its members in a ring and in a box tree of its own, the level lights that reach it,
// the shadows its members throw and its occluders. Moving objects find their next cell by tracing
// their move through the portals; once per frame the collection walks the portals from the
// camera's cell and fills the render lists. Entering and leaving cells takes records from fixed
// pools, never from the heap. Main thread only.
#pragma once

#include "core/Plane.h"
#include "core/String.h"
#include "scene/AabbTree.h"
#include "scene/Renderable.h"

#include <cstddef>
#include <vector>

class QuadShadow;

namespace gfx {
struct Light;
}

namespace zym {

class Cell;
class World;

// Cell ids: static cells by index, then the dynamic-cell table (id minus the static count).
constexpr u16 kNoCell = 0xffff;
constexpr u32 kDefaultMemberCapacity = 4000;
constexpr int kLightLinkPoolSize = 1024;
constexpr int kPortalVertexCapacity = 16;
// An occlusion volume is the occluder's plane and one plane per edge, in a 16-plane set.
constexpr int kOccluderVertexLimit = kPlaneSetCapacity - 1;

// Level record overlays: the part of a 'levl' resource the cells read. Self-relative offsets count
// from the field that holds them.
struct LevelCellRecord {
    s32 nameOffset; // to a terminated name; 0 for none
    u32 flags;      // bit 0 is copied into the cell
    u32 word;
    u8 notRead[48];
    u32 lightCount;
    s32 lightsOffset;     // to lightCount u16 indices into the level graph's light table
    s32 secondNameOffset; // 0 for none
};
static_assert(sizeof(LevelCellRecord) == 72);

// Record flag bits.
constexpr u32 kPortalRecordOccluder = 0x8;

struct LevelPortalRecord {
    u16 firstCell;
    u16 secondCell;
    u32 vertexCount; // at most 16
    s32 verticesOffset;
    u32 flags; // 0x1 constant translucency, 0x2 fade towards the second cell, 0x4 towards the first,
               // 0x8 occluder (no cells), 0x20 closed
    f32 colour[4];
    f32 fadeEnd;
    f32 fadeStart;
};
static_assert(sizeof(LevelPortalRecord) == 40);

struct LevelDefinition {
    u8 notRead[0x28]; // the renderer's fields
    u32 cellCount;
    s32 cellsOffset;
    u32 portalCount;
    s32 portalsOffset;

    const LevelCellRecord* cells() const;
    const LevelPortalRecord* portals() const;
};
static_assert(sizeof(LevelDefinition) == 0x38);

// Checks the cells and portals of a level record of size bytes: the counts, that every record,
// name, light index list and vertex list lies inside it, the vertex counts (3 to 16) and that a
// portal names two static cells (an occluder static cells or none). Null when they hold, else
// what is wrong. The 'levl' load hook refuses files that fail it or
// the renderer's check (scene/draw/LevelRecord.h).
const char* checkLevelCells(const void* data, u32 size);

// A ring position; members and free records alike.
struct MemberLink {
    MemberLink* next;
    MemberLink* prev;
};

// A membership record of the shared pool: the member's bounds in its cell's tree.
struct CellMember : MemberLink, AabbTreeEntry {
    Renderable* renderable; // not owned
};

struct LightLink {
    LightLink* next;
    LightLink* prev;
    gfx::Light* light; // not owned
    u32 references;    // how many level references put the light into the cell
};

// Portal flags: the record's flags shifted left by 4, and the walk's mark.
constexpr u32 kPortalInUse = 0x001;
constexpr u32 kPortalConstantTranslucency = 0x010;
constexpr u32 kPortalFadeToSecond = 0x020;
constexpr u32 kPortalFadeToFirst = 0x040;
constexpr u32 kPortalOccluder = 0x080;
constexpr u32 kPortalClosed = 0x200;
constexpr u16 kPortalRenderFlags = 0x0084;

class Portal : public Renderable {
public:
    Portal(); // render flags 0x0084
    void initFromRecord(const LevelPortalRecord& record, World& world);

    int getCells(Cell* const*& out) const override; // both cells; none for an occluder
    const Aabb& getBounds() const override { return bounds; }
    void draw(s32 pass) override;
    bool isOccluder() const { return (portalFlags & kPortalOccluder) != 0; }

    u32 vertexCount;
    Vec3 vertices[kPortalVertexCapacity];
    Plane plane; // through the first three vertices; the front is the side its normal faces
    Cell* cells[2];
    f32 distance; // from the camera, set by the walk
    u32 portalFlags;
    f32 colour[4];
    f32 fadeEnd;
    f32 fadeStart;
    Aabb bounds;
};

class Cell {
public:
    Cell(); // empty; last prepared frame -1
    ~Cell();
    Cell(const Cell&) = delete;
    Cell& operator=(const Cell&) = delete;

    // Cells come zero-filled from the process heap; exhaustion is fatal.
    static void* operator new(std::size_t size);
    static void* operator new[](std::size_t size);
    static void operator delete(void* block);
    static void operator delete[](void* block);

    void initFromRecord(const LevelCellRecord& record, World& owner);

    // Enters or leaves a member. An exhausted pool drops the addition without a word; removing
    // a member that is not in the cell does nothing.
    void addThing(Renderable* renderable);
    void removeThing(Renderable* renderable);
    bool contains(const Renderable* renderable) const;
    // A member whose bounds became dirty: counted, and its record moved to the front.
    void noteMemberDirty(Renderable* renderable);

    void addLightRef(gfx::Light* light); // an exhausted pool drops it
    void releaseLightRef(gfx::Light* light);
    bool hasChangedLights() const { return changedLights.next != &changedLights; }
    // Settled links whose light moved or changed its power since the last collection go back to the
    // changed ring, so the members that chose their lights already choose again.
    void takeBackChangedLights();
    // The changed ring emptied: links without references to the pool, the rest to the settled ring,
    // their lights' changed bits cleared.
    void settleChangedLights();

    void removeShadow(QuadShadow* shadow); // and the shadow loses all its receivers

    // The cell the segment from .. to ends in, crossing portals from the start cell.
    static Cell* traceSegment(Cell* start, const Vec3& from, const Vec3& to);

    MemberLink members; // the ring's sentinel
    u32 memberCount = 0;
    u32 dirtyCount = 0; // members with bounds dirty
    MemberLink* iterator;
    MemberLink* insertionCursor;    // rests on the sentinel
    World* world = nullptr;         // not owned
    std::vector<Portal*> portals;   // two-sided portals touching the cell; not owned
    std::vector<Portal*> occluders; // not owned
    std::vector<PlaneSet> occlusionVolumes;
    std::vector<QuadShadow*> shadowProjectors; // thrown by members; not owned
    AabbTree memberTree;                       // of the membership records
    LightLink settledLights;
    LightLink changedLights;
    u8 visiting = 0;
    u8 dynamic = 0;
    u8 flagByte = 0;
    u32 word = 0;
    s32 lastPreparedFrame = -1;
    FixedString<80> name;
    FixedString<80> secondName;

private:
    LightLink* findLight(const gfx::Light* light, bool* settled = nullptr);
    CellMember* findMember(const Renderable* renderable) const;
};

// The four render lists of a collection, owned by the renderer.
struct RenderLists {
    std::vector<RenderEntry> lists[4];
};

class World {
public:
    World() = default;
    ~World(); // destroy
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Builds the cells and portals of a record that passed checkLevelCells. The first World makes
    // the shared membership pool with the capacity given (0: 4000); it lives to the end.
    void init(const LevelDefinition* definition, u32 memberCapacity);
    void destroy(); // static cells, portals and every dynamic cell

    u16 cellToId(const Cell* cell) const; // kNoCell for null and for cells of no table
    Cell* getCellById(u16 id) const;      // null for kNoCell and past the last dynamic cell
    u16 createDynamicCell();              // reuses the free slot nearest the end
    void removeDynamicCell(u16 id);
    // The first static cell of that name (exact, case-sensitive); null when none.
    Cell* findCellByName(const char* cellName) const;

    // Light references of the static cells' records, indices into the level graph's light table.
    // An index outside the table is fatal.
    void linkLevelLights(const LevelDefinition* definition, gfx::Light* const* lightTable, u32 lightCount);
    void unlinkLevelLights(const LevelDefinition* definition, gfx::Light* const* lightTable, u32 lightCount);

    // The frame's collection from the camera's cell (none: nothing is visited) into the first two
    // lists of lists, which it clears with the other two.
    void collect(s32 frame, const Vec3& camera, RenderLists* lists, const PlaneSet& view, Cell* cameraCell);

    Vec3 cameraPosition = {0.0f, 0.0f, 0.0f};
    RenderLists* renderLists = nullptr; // not owned
    s32 frameNumber = 0;
    u32 portalCount = 0;
    Portal* portals = nullptr; // owned
    u32 staticCellCount = 0;
    Cell* staticCells = nullptr;     // owned
    std::vector<Cell*> dynamicCells; // owned; null for a removed cell
    u8 lightsChanged = 0;
    std::vector<QuadShadow*> pendingShadows; // cast this frame, still to link receivers; not owned

private:
    template <typename Apply>
    void forEachLevelLight(const LevelDefinition* definition, gfx::Light* const* lightTable, u32 lightCount,
                           Apply&& apply);
    void visitCell(Cell& cell, const PlaneSet& volume);
    void prepareCell(Cell& cell);
    void buildOcclusionVolumes(Cell& cell);
    void updateDirtyMembers(Cell& cell);
    void prepareShadows(Cell& cell);
    void updateSingleShadow(Cell& cell, QuadShadow& shadow);
    void passPortal(Cell& from, Portal& portal, const PlaneSet& volume);
    void linkPendingReceivers(Cell& cell);
    void collectMembers(Cell& cell, const PlaneSet& volume);
    void listPortal(Portal& portal);
};

// Free records of the shared pools, for the debug pages and tests.
u32 freeCellMemberCount(); // 0 before the first World::init
int freeLightLinkCount();
// Puts every light link on the free ring: start-up only, while no cell holds a link.
void resetLightLinkPool();

// The global counter that staggers the members' visibility holds, and the depth scale (1.0).
extern u32 g_visibilityCounter;
extern f32 g_depthScale;

} // namespace zym
