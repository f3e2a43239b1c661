/*
 * Builds a level's cells and portals from its loaded record, tracks which renderables and lights
 * belong to each cell, and traces segments from cell to cell through portals. checkLevelCells vets
 * the record as the file loads, and World::init later follows the same self-relative offsets
 * relying on that. Member records and light links come from two process-wide pools, and a cell
 * returns its own when destroyed. Cell ids number the static cells first, then the dynamic slots.
 * Light links move between a cell's changed and settled rings as lights and reference counts
 * change.
 */
#include "scene/World.h"

#include "core/Log.h"
#include "core/Memory.h"
#include "core/ResourceFile.h"
#include "core/ResourceImage.h"
#include "render/Light.h"
#include "scene/RingLink.h"
#include "scene/draw/LevelRecord.h"
#include "scene/draw/QuadShadow.h"

#include <algorithm>
#include <cstring>

namespace zym {

u32 g_visibilityCounter = 0;
f32 g_depthScale = 1.0f;

namespace {

// ---- The shared pools.

struct MemberPool {
    CellMember* records = nullptr; // capacity of them; never freed
    u32 capacity = 0;
    u32 freeCount = 0;
    // The ring's head, not a record: when its next is itself, the pool has run out.
    MemberLink freeRing;
};

MemberPool memberPool;

// The first call fixes the size for the whole process; later calls return at once, whatever
// capacity they ask for. A capacity of 0 selects the default.
void createMemberPool(u32 capacity)
{
    if (memberPool.records)
        return;
    memberPool.capacity = capacity ? capacity : kDefaultMemberCapacity;
    memberPool.records = new CellMember[memberPool.capacity];
    ringInit(&memberPool.freeRing);
    for (u32 i = 0; i < memberPool.capacity; ++i) {
        CellMember* record = &memberPool.records[i];
        record->renderable = nullptr;
        ringAppend<MemberLink>(&memberPool.freeRing, record);
    }
    memberPool.freeCount = memberPool.capacity;
}

// Gives null when the pool is used up or not yet created, which addThing answers by not adding the
// renderable.
CellMember* takeMember()
{
    if (!memberPool.records || memberPool.freeRing.next == &memberPool.freeRing)
        return nullptr;
    auto* record = static_cast<CellMember*>(memberPool.freeRing.next);
    ringUnlink<MemberLink>(record);
    --memberPool.freeCount;
    return record;
}

// The caller must have unlinked the record from its cell first. It goes right behind the head,
// where takeMember looks, so the record returned last is reused first.
void giveMember(CellMember* record)
{
    record->renderable = nullptr;
    ringInsertAfter<MemberLink>(&memberPool.freeRing, record);
    ++memberPool.freeCount;
}

struct LightLinkPool {
    LightLink links[kLightLinkPoolSize];
    LightLink freeRing;
    int freeCount = 0;
    bool ready = false;
};

LightLinkPool lightPool;

// Builds the pool on first use. resetLightLinkPool works on lightPool directly, since going
// through here would recurse.
LightLinkPool& lights()
{
    if (!lightPool.ready)
        resetLightLinkPool();
    return lightPool;
}

LightLink* takeLightLink()
{
    LightLinkPool& pool = lights();
    if (pool.freeRing.next == &pool.freeRing)
        return nullptr;
    LightLink* link = pool.freeRing.next;
    ringUnlink(link);
    --pool.freeCount;
    return link;
}

// Unlike giveMember, this unlinks the link from the ring it is on. Loops that keep passing
// ring.next rely on that to shorten the ring and end.
void giveLightLink(LightLink* link)
{
    LightLinkPool& pool = lights();
    ringUnlink(link);
    link->light = nullptr;
    link->references = 0;
    ringAppend(&pool.freeRing, link);
    ++pool.freeCount;
}

// ---- Level record checks.

bool rangeWithin(const u8* p, u64 bytes, const u8* begin, const u8* end)
{
    // Tests p <= end before subtracting, and compares sizes instead of forming p + bytes, so a
    // huge count cannot wrap round and pass.
    return p >= begin && p <= end && u64(end - p) >= bytes;
}

// Offsets count from the address of the field that holds them: a field at 0x1000 with offset 0x20
// leads to 0x1020. The field must therefore be the one inside the loaded record, since a copied
// record would lead elsewhere. Integer arithmetic lets the checks look at an address before
// anything treats it as valid.
const u8* selfRelative(const void* field, s32 offset)
{
    return reinterpret_cast<const u8*>(reinterpret_cast<std::uintptr_t>(field) + std::intptr_t(offset));
}

// An offset of 0 names nothing; any other must reach a terminated text inside the record.
bool nameWithin(const s32* field, const u8* begin, const u8* end)
{
    if (*field == 0)
        return true;
    const u8* p = selfRelative(field, *field);
    if (p < begin || p >= end)
        return false;
    return std::memchr(p, 0, std::size_t(end - p)) != nullptr;
}

// Relies on nameWithin having accepted the field; the offset is not tested again here.
const char* nameAt(const s32* field)
{
    return *field == 0 ? "" : reinterpret_cast<const char*>(selfRelative(field, *field));
}

const char* checkPortal(const LevelPortalRecord& portal, u32 cellCount, const u8* begin, const u8* end)
{
    // Three vertices are the least that define the plane, and the upper limit is what a Portal's
    // vertex array holds.
    if (portal.vertexCount < 3 || portal.vertexCount > u32(kPortalVertexCapacity))
        return "a portal's vertex count is not between 3 and 16";
    const u8* vertices = selfRelative(&portal.verticesOffset, portal.verticesOffset);
    // A vertex is three 4-byte floats, hence 12 bytes. Alignment is measured from begin, which
    // checkLevelCells has already found to be aligned to 4.
    if (!rangeWithin(vertices, u64(portal.vertexCount) * 12, begin, end) || (vertices - begin) % 4 != 0)
        return "a portal's vertices lie outside the level record or are not aligned";
    const bool occluder = (portal.flags & kPortalRecordOccluder) != 0;
    for (u16 id : {portal.firstCell, portal.secondCell}) {
        if (id < cellCount)
            continue;
        // An occluder may leave either side as kNoCell; an ordinary portal needs a static cell on
        // both, because initFromRecord uses both without a null test.
        if (!occluder || id != kNoCell)
            return occluder ? "an occluder names a cell that does not exist"
                            : "a portal does not join two static cells";
    }
    return nullptr;
}

// ---- Portal geometry.

Plane planeThrough(const Vec3& p0, const Vec3& p1, const Vec3& p2)
{
    const Vec3 normal = vec3Normalized(vec3Cross(p1 - p0, p2 - p0));
    // The second part makes the plane's value 0 at p0: with normal (0, 0, 1) and p0 at z = 5 it is
    // -5, so a point at z = 7 gets 2.
    return {normal, -vec3Dot(normal, p0)};
}

// Whether the point lies inside the polygon or on its rim. The vertices run counter-clockwise about
// the plane's normal (it is made from the first three), so normal x edge points inwards.
bool insidePolygon(const Portal& portal, const Vec3& point)
{
    const u32 n = portal.vertexCount;
    for (u32 i = 0; i < n; ++i) {
        const Vec3& previous = portal.vertices[i == 0 ? n - 1 : i - 1];
        const Vec3& current = portal.vertices[i];
        // On the square (0,0), (2,0), (2,2), (0,2) with normal +Z, the edge to (2,0) gives the
        // inward direction (0,2). The point (1,1) scores 2 and passes, (1,-1) scores -2 and fails,
        // and a point on the rim scores 0 and passes. The test needs a convex polygon.
        if (vec3Dot(vec3Cross(portal.plane.normal, current - previous), point - current) < 0.0f)
            return false;
    }
    return true;
}

} // namespace

// ---- Records.

const LevelCellRecord* LevelDefinition::cells() const
{
    return reinterpret_cast<const LevelCellRecord*>(selfRelative(&cellsOffset, cellsOffset));
}

const LevelPortalRecord* LevelDefinition::portals() const
{
    return reinterpret_cast<const LevelPortalRecord*>(selfRelative(&portalsOffset, portalsOffset));
}

// Returns null for a usable record, otherwise the reason for refusing it. The order matters: the
// size is tested before the header is read, and a whole table is placed inside the record before
// its entries are.
const char* checkLevelCells(const void* data, u32 size)
{
    const auto* begin = static_cast<const u8*>(data);
    const u8* end = begin + size;
    if (reinterpret_cast<std::uintptr_t>(data) % 4 != 0)
        return "the level record is not aligned to 4 bytes";
    if (size < sizeof(LevelDefinition))
        return "the level record is too small for its cell and portal tables";
    const auto& level = *static_cast<const LevelDefinition*>(data);
    // kNoCell is reserved to mean no cell, so static ids have to stay below it.
    if (level.cellCount >= kNoCell)
        return "more cells than 16-bit cell ids can name";
    const auto* cells = reinterpret_cast<const u8*>(level.cells());
    // An empty table's offset is not looked at, so it may hold anything.
    if (level.cellCount > 0 &&
        (!rangeWithin(cells, u64(level.cellCount) * sizeof(LevelCellRecord), begin, end) ||
         (cells - begin) % 4 != 0))
        return "the cell records lie outside the level record";
    for (u32 i = 0; i < level.cellCount; ++i) {
        const LevelCellRecord& cell = level.cells()[i];
        if (!nameWithin(&cell.nameOffset, begin, end) || !nameWithin(&cell.secondNameOffset, begin, end))
            return "a cell name lies outside the level record or is not terminated";
        const u8* lights = selfRelative(&cell.lightsOffset, cell.lightsOffset);
        if (cell.lightCount > 0 &&
            (!rangeWithin(lights, u64(cell.lightCount) * 2, begin, end) || (lights - begin) % 2 != 0))
            return "a cell's light indices lie outside the level record or are not aligned";
    }
    const auto* portals = reinterpret_cast<const u8*>(level.portals());
    if (level.portalCount > 0 &&
        (!rangeWithin(portals, u64(level.portalCount) * sizeof(LevelPortalRecord), begin, end) ||
         (portals - begin) % 4 != 0))
        return "the portal records lie outside the level record";
    for (u32 i = 0; i < level.portalCount; ++i)
        if (const char* reason = checkPortal(level.portals()[i], level.cellCount, begin, end))
            return reason;
    return nullptr;
}

namespace {

// The scene's cell check and the renderer's own, as each level file loads: both parts are used in
// place without further checks. The textures its models embed go with the file.
class LevelRecordLoadHook : public ResourceLoadHook {
public:
    LevelRecordLoadHook() : ResourceLoadHook(makeResourceTag("levl")) {}
    void onLoad(void* data, u32 size) override
    {
        if (const char* reason = checkLevelCells(data, size))
            refuseResourceBeingLoaded("level cells", reason);
        if (const char* reason = checkLevelRecord(data, size))
            refuseResourceBeingLoaded("level record", reason);
    }
    void onUnload(void* data, u32) override { forgetLevelTextures(data); }
};

LevelRecordLoadHook levelRecordLoadHook;

} // namespace

// ---- Pools.

u32 freeCellMemberCount()
{
    return memberPool.freeCount;
}

int freeLightLinkCount()
{
    return lights().freeCount;
}

// Relinks all the links without asking who holds them, so no cell may still have one in its rings;
// otherwise that cell's ring would lead into the free ring.
void resetLightLinkPool()
{
    ringInit(&lightPool.freeRing);
    for (LightLink& link : lightPool.links) {
        link.light = nullptr;
        link.references = 0;
        ringAppend(&lightPool.freeRing, &link);
    }
    lightPool.freeCount = kLightLinkPoolSize;
    lightPool.ready = true;
}

// ---- Portal.

Portal::Portal()
    : vertexCount(0), vertices{}, plane{}, cells{}, distance(0.0f), portalFlags(0), colour{}, fadeEnd(0.0f),
      fadeStart(0.0f), bounds(kEmptyAabb)
{
    flags = kPortalRenderFlags;
}

// The world's static cells must exist already, because the portal enters itself in their lists.
void Portal::initFromRecord(const LevelPortalRecord& record, World& world)
{
    vertexCount = record.vertexCount;
    const auto* source =
        reinterpret_cast<const f32*>(selfRelative(&record.verticesOffset, record.verticesOffset));
    bounds = kEmptyAabb;
    for (u32 i = 0; i < vertexCount; ++i) {
        vertices[i] = {source[3 * i], source[3 * i + 1], source[3 * i + 2]};
        aabbExtend(bounds, vertices[i]);
    }
    renderBounds = bounds;
    plane = planeThrough(vertices[0], vertices[1], vertices[2]);
    // Record flags sit four bits higher in the portal: a record value of 2 becomes 32.
    portalFlags = record.flags << 4;
    std::memcpy(colour, record.colour, sizeof colour);
    fadeEnd = record.fadeEnd;
    fadeStart = record.fadeStart;
    // An occluder goes into its cells' occluder lists, not their portal lists, and its cells array
    // stays null. traceSegment therefore never passes through one.
    if (record.flags & kPortalRecordOccluder) {
        for (u16 id : {record.firstCell, record.secondCell})
            if (id != kNoCell)
                world.getCellById(id)->occluders.push_back(this);
        return;
    }
    cells[0] = world.getCellById(record.firstCell);
    cells[1] = world.getCellById(record.secondCell);
    cells[0]->portals.push_back(this);
    cells[1]->portals.push_back(this);
}

// Points out at the portal's own array and returns how many entries count; an occluder reports 0.
int Portal::getCells(Cell* const*& out) const
{
    out = cells;
    return isOccluder() ? 0 : 2;
}

// ---- Cell.

Cell::Cell() : iterator(&members), insertionCursor(&members)
{
    // The heads link to themselves, which is how the loops here recognise an empty ring. Both
    // cursors also start on the members head, so inserting at the cursor puts a record at the
    // front.
    ringInit(&members);
    ringInit(&settledLights);
    ringInit(&changedLights);
    settledLights.light = changedLights.light = nullptr;
    settledLights.references = changedLights.references = 0;
}

Cell::~Cell()
{
    // Records still here go back to the pool, so that a level's teardown loses none of them.
    while (members.next != &members) {
        auto* record = static_cast<CellMember*>(members.next);
        memberTree.remove(record);
        ringUnlink<MemberLink>(record);
        giveMember(record);
    }
    // giveLightLink takes the link off its ring, so ring->next is a different link on each pass.
    for (LightLink* ring : {&changedLights, &settledLights})
        while (ring->next != ring)
            giveLightLink(ring->next);
}

// Single cells and arrays both take their blocks from memAllocZeroed, so both forms of delete must
// hand them to memFree.
void* Cell::operator new(std::size_t size)
{
    return memAllocZeroed(u32(size));
}

void* Cell::operator new[](std::size_t size)
{
    return memAllocZeroed(u32(size));
}

void Cell::operator delete(void* block)
{
    memFree(block);
}

void Cell::operator delete[](void* block)
{
    memFree(block);
}

void Cell::initFromRecord(const LevelCellRecord& record, World& owner)
{
    world = &owner;
    // Keeps only the lowest bit: flags of 6 give 0 and 7 give 1.
    flagByte = u8(record.flags & 1);
    word = record.word;
    name.assign(nameAt(&record.nameOffset));
    secondName.assign(nameAt(&record.secondNameOffset));
}

CellMember* Cell::findMember(const Renderable* renderable) const
{
    // The head is a bare MemberLink, so the walk has to stop there before the cast to CellMember.
    for (MemberLink* link = members.next; link != &members; link = link->next) {
        auto* record = static_cast<CellMember*>(link);
        if (record->renderable == renderable)
            return record;
    }
    return nullptr;
}

bool Cell::contains(const Renderable* renderable) const
{
    return findMember(renderable) != nullptr;
}

// Does not look for an existing record, so adding a renderable twice gives it two. Dirty members
// go in at the insertion cursor and clean ones at the tail.
void Cell::addThing(Renderable* renderable)
{
    CellMember* record = takeMember();
    if (!record)
        return;
    record->renderable = renderable;
    if (renderable->flags & kRenderBoundsDirty) {
        ++dirtyCount;
        ringInsertAfter<MemberLink>(insertionCursor, record);
    } else {
        ringInsertAfter<MemberLink>(members.prev, record);
    }
    ++memberCount;
    if (renderable->carriedShadow)
        shadowProjectors.push_back(renderable->carriedShadow);
    // The box is filled in before the insert, as the tree is handed the record itself.
    record->box = renderable->getBounds();
    memberTree.insert(record);
}

void Cell::removeThing(Renderable* renderable)
{
    CellMember* record = findMember(renderable);
    if (!record)
        return;
    // A cursor standing on the record steps back to its neighbour, possibly the head. A walk that
    // moves on by next then reaches the following member instead of wandering into the pool's free
    // ring.
    if (insertionCursor == record)
        insertionCursor = record->prev;
    if (iterator == record)
        iterator = record->prev;
    if (renderable->carriedShadow)
        removeShadow(renderable->carriedShadow);
    // Balances the increment made by addThing or noteMemberDirty, so the flag must still match
    // what was counted.
    if (renderable->flags & kRenderBoundsDirty)
        --dirtyCount;
    memberTree.remove(record);
    ringUnlink<MemberLink>(record);
    giveMember(record);
    --memberCount;
}

// To be called once as a member turns dirty: every call raises dirtyCount, while removeThing
// lowers it by one only.
void Cell::noteMemberDirty(Renderable* renderable)
{
    CellMember* record = findMember(renderable);
    if (!record)
        return;
    ++dirtyCount;
    ringUnlink<MemberLink>(record);
    ringInsertAfter<MemberLink>(insertionCursor, record);
}

void Cell::removeShadow(QuadShadow* shadow)
{
    auto found = std::find(shadowProjectors.begin(), shadowProjectors.end(), shadow);
    if (found != shadowProjectors.end())
        shadowProjectors.erase(found);
    // Receivers are cleared even when the shadow was not in this cell's list.
    shadow->clearReceivers();
}

// Writes settled only when the light is found, so a caller that reads it must set it beforehand.
LightLink* Cell::findLight(const gfx::Light* light, bool* settled)
{
    for (LightLink* ring : {&changedLights, &settledLights}) {
        for (LightLink* link = ring->next; link != ring; link = link->next) {
            if (link->light == light) {
                if (settled)
                    *settled = ring == &settledLights;
                return link;
            }
        }
    }
    return nullptr;
}

// A cell has one link per light, and repeated adds raise its count. A link released to 0 but not
// yet settled is found again and revived. A new link starts in the changed ring; with the pool
// empty the light is left out.
void Cell::addLightRef(gfx::Light* light)
{
    if (LightLink* link = findLight(light)) {
        ++link->references;
        return;
    }
    LightLink* link = takeLightLink();
    if (!link)
        return;
    link->light = light;
    link->references = 1;
    ringAppend(&changedLights, link);
}

void Cell::releaseLightRef(gfx::Light* light)
{
    bool settled = false;
    LightLink* link = findLight(light, &settled);
    // A link at 0 is already waiting in the changed ring to be given back, and its count must not
    // drop below that.
    if (!link || link->references == 0)
        return;
    // A settled link that loses its last reference moves to the changed ring, so its users hear.
    if (--link->references == 0 && settled) {
        ringUnlink(link);
        ringAppend(&changedLights, link);
    }
}

void Cell::takeBackChangedLights()
{
    for (LightLink* link = settledLights.next; link != &settledLights;) {
        // Saved before the move, since appending rewrites link->next and the walk would carry on
        // in the changed ring.
        LightLink* next = link->next;
        if (link->light && (link->light->flags & gfx::kLightChanged)) {
            ringUnlink(link);
            ringAppend(&changedLights, link);
        }
        link = next;
    }
}

// Returns links without references to the pool and moves the rest to the settled ring. The changed
// flag it clears belongs to the light, which other cells may share, so those cells must run
// takeBackChangedLights before any of them settles.
void Cell::settleChangedLights()
{
    while (changedLights.next != &changedLights) {
        LightLink* link = changedLights.next;
        if (link->references == 0) {
            giveLightLink(link);
        } else {
            if (link->light)
                link->light->flags &= u8(~gfx::kLightChanged);
            ringUnlink(link);
            ringAppend(&settledLights, link);
        }
    }
}

// Returns the cell the segment ends in, or start when no portal is crossed; a null start gives
// null. After each step the search begins again with the new cell's portals.
Cell* Cell::traceSegment(Cell* start, const Vec3& from, const Vec3& to)
{
    Cell* current = start;
    // Below 0, so that a crossing right at the start of the segment counts.
    f32 lastCrossing = -1.0f;
    bool moved = true;
    while (moved && current) {
        moved = false;
        for (Portal* portal : current->portals) {
            const f32 dFrom = planeValue(portal->plane, from);
            const f32 dTo = planeValue(portal->plane, to);
            // A point on the plane counts as in front. Past this test the signs differ, so the
            // division below never has a zero divisor.
            if ((dFrom < 0.0f) == (dTo < 0.0f))
                continue;
            // The fraction of the way to the plane: distances 3 and -1 give 3 / 4 = 0.75.
            const f32 t = dFrom / (dFrom - dTo);
            // Each crossing must lie strictly further along than the last, which keeps the trace
            // from going back through the portal it just used and makes it end.
            if (!(t > lastCrossing))
                continue;
            if (!insidePolygon(*portal, from + (to - from) * t))
                continue;
            // cells[0] lies on the side the normal points to, so a segment starting behind the
            // plane enters it.
            Cell* other = dFrom < 0.0f ? portal->cells[0] : portal->cells[1];
            if (other != current) {
                current = other;
                lastCrossing = t;
                moved = true;
                break;
            }
        }
    }
    return current;
}

// ---- World.

World::~World()
{
    destroy();
}

// May be called again: the previous level's cells and portals are destroyed first. Cells are built
// before portals, whose initFromRecord looks them up by id.
void World::init(const LevelDefinition* definition, u32 memberCapacity)
{
    createMemberPool(memberCapacity);
    destroy();
    staticCellCount = definition->cellCount;
    staticCells = staticCellCount ? new Cell[staticCellCount] : nullptr;
    for (u32 i = 0; i < staticCellCount; ++i)
        staticCells[i].initFromRecord(definition->cells()[i], *this);
    portalCount = definition->portalCount;
    portals = portalCount ? new Portal[portalCount] : nullptr;
    for (u32 i = 0; i < portalCount; ++i)
        portals[i].initFromRecord(definition->portals()[i], *this);
}

// Resets the pointers and counts as it goes, so a second run, such as the destructor's, finds
// nothing to free. Empty dynamic slots are null, which delete ignores.
void World::destroy()
{
    delete[] portals;
    portals = nullptr;
    portalCount = 0;
    delete[] staticCells;
    staticCells = nullptr;
    staticCellCount = 0;
    for (Cell* cell : dynamicCells)
        delete cell;
    dynamicCells.clear();
    pendingShadows.clear();
}

// With 10 static cells, the dynamic cell in slot 2 has id 12. A null cell or one of another world
// gives kNoCell.
u16 World::cellToId(const Cell* cell) const
{
    if (!cell)
        return kNoCell;
    if (staticCells && cell >= staticCells && cell < staticCells + staticCellCount)
        return u16(cell - staticCells);
    for (std::size_t slot = 0; slot < dynamicCells.size(); ++slot)
        if (dynamicCells[slot] == cell)
            return u16(staticCellCount + slot);
    return kNoCell;
}

Cell* World::getCellById(u16 id) const
{
    if (id == kNoCell)
        return nullptr;
    if (id < staticCellCount)
        return &staticCells[id];
    const std::size_t slot = std::size_t(id) - staticCellCount;
    return slot < dynamicCells.size() ? dynamicCells[slot] : nullptr;
}

u16 World::createDynamicCell()
{
    std::size_t slot = dynamicCells.size();
    // Searches from the top, so the highest free slot is reused before the list grows; with slots
    // 1 and 3 of five free, slot 3 is taken. Other cells keep their ids.
    for (std::size_t i = dynamicCells.size(); i-- > 0;) {
        if (!dynamicCells[i]) {
            slot = i;
            break;
        }
    }
    if (staticCellCount + slot >= kNoCell)
        fatalError("World::createDynamicCell - no cell id left for a dynamic cell");
    Cell* cell = new Cell();
    cell->dynamic = 1;
    cell->world = this;
    if (slot == dynamicCells.size())
        dynamicCells.push_back(cell);
    else
        dynamicCells[slot] = cell;
    return u16(staticCellCount + slot);
}

void World::removeDynamicCell(u16 id)
{
    if (id == kNoCell || id < staticCellCount)
        return;
    const std::size_t slot = std::size_t(id) - staticCellCount;
    if (slot >= dynamicCells.size() || !dynamicCells[slot])
        return;
    Cell* cell = dynamicCells[slot];
    // The slot is emptied but not erased, because erasing would shift the ids of later cells. Only
    // empty slots at the end are trimmed: removing the last of {A, null, B} leaves {A}. The freed
    // id may later name a new cell.
    dynamicCells[slot] = nullptr;
    while (!dynamicCells.empty() && !dynamicCells.back())
        dynamicCells.pop_back();
    delete cell;
}

// Looks at the first name of static cells only; the lowest id wins among equal names.
Cell* World::findCellByName(const char* cellName) const
{
    if (!cellName)
        return nullptr;
    for (u32 i = 0; i < staticCellCount; ++i)
        if (std::strcmp(staticCells[i].name.c_str(), cellName) == 0)
            return &staticCells[i];
    return nullptr;
}

// Linking and unlinking share this walk, so given the same definition and table they visit the
// same pairs and every reference added is released once.
template <typename Apply>
void World::forEachLevelLight(const LevelDefinition* definition, gfx::Light* const* lightTable,
                              u32 lightCount, Apply&& apply)
{
    const u32 cells = std::min(definition->cellCount, staticCellCount);
    for (u32 i = 0; i < cells; ++i) {
        const LevelCellRecord& record = definition->cells()[i];
        const auto* indices =
            reinterpret_cast<const u16*>(selfRelative(&record.lightsOffset, record.lightsOffset));
        for (u32 j = 0; j < record.lightCount; ++j) {
            // Tested here because checkLevelCells sees only the record and cannot know the table's
            // size.
            if (indices[j] >= lightCount)
                fatalError("World::linkLevelLights - cell %u names light %u of %u", i, indices[j],
                           lightCount);
            if (gfx::Light* light = lightTable[indices[j]]) // an id no light node took: no light
                apply(staticCells[i], light);
        }
    }
}

void World::linkLevelLights(const LevelDefinition* definition, gfx::Light* const* lightTable, u32 lightCount)
{
    forEachLevelLight(definition, lightTable, lightCount,
                      [](Cell& cell, gfx::Light* light) { cell.addLightRef(light); });
}

void World::unlinkLevelLights(const LevelDefinition* definition, gfx::Light* const* lightTable,
                              u32 lightCount)
{
    forEachLevelLight(definition, lightTable, lightCount,
                      [](Cell& cell, gfx::Light* light) { cell.releaseLightRef(light); });
    // Empties the changed rings at once, whatever counts remain, instead of waiting for
    // settleChangedLights, so no link there still points at a light afterwards.
    for (u32 i = 0; i < staticCellCount; ++i) {
        LightLink& ring = staticCells[i].changedLights;
        while (ring.next != &ring)
            giveLightLink(ring.next);
    }
}

} // namespace zym
