/*
 * Checks the world's cells from the level record up: loading, ids and names, tracing a segment
 * through portals, membership, light links, shadow links and the refusal of damaged records. A
 * test describes cells and portals, build() turns them into a level record, has it checked and
 * initialises the world from it. Member records and light links come from pools with a fixed
 * number of entries that outlive a single test, so tests compare free counts before and after and
 * give back what they took. The last part damages a sound record in one place at a time and
 * expects the check to refuse it.
 */
#include "scene/World.h"

#include "SceneFixtures.h"
#include "core/ResourceFile.h"
#include "render/Light.h"
#include "scene/draw/QuadShadow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using resbuild::LevelCell;
using resbuild::LevelPortal;
using scenetest::box;
using scenetest::BoxThing;
using scenetest::LevelBlock;
using scenetest::namedCell;
using scenetest::wallPortal;
using zym::Cell;
using zym::World;

class CellTest : public testing::Test {
protected:
    // The queries below collect their results in scratch arrays, which need this area to exist.
    void SetUp() override { scenetest::ensureScratchArea(); }

    // The check returns null for a sound record and a message otherwise. A failed assertion leaves
    // only this helper, not the calling test. The level stays in the fixture because linking
    // lights reads its record again.
    void build(const std::vector<LevelCell>& cells, const std::vector<LevelPortal>& portals)
    {
        level = std::make_unique<LevelBlock>(cells, portals);
        ASSERT_EQ(zym::checkLevelCells(level->definition(), level->size), nullptr);
        world.init(level->definition(), 0);
    }

    // Only for ids that exist: getCellById() returns null for the others, and this dereferences
    // it.
    Cell& cell(u16 id) { return *world.getCellById(id); }

    std::unique_ptr<LevelBlock> level;
    World world;
};

TEST_F(CellTest, InitCopiesTheCellAndPortalRecords)
{
    LevelCell hall = namedCell("hall");
    hall.flags = 0x3;
    hall.word = 77;
    hall.secondName = "second";
    LevelCell unnamed;
    // Longer than a cell keeps: the 100 letters arrive cut to 79.
    unnamed.name = std::string(100, 'n');
    LevelPortal door = wallPortal(0, 1, 0, 1);
    door.flags = 0x21; // closed, constant translucency
    door.colour[0] = 0.5f;
    door.fadeEnd = 20;
    door.fadeStart = 10;
    // An occluder names one cell and has 0xffff in place of the second.
    LevelPortal occluder = wallPortal(3, 1, 1, 0xffff);
    occluder.flags = 0x8;
    build({hall, unnamed}, {door, occluder});

    EXPECT_STREQ(cell(0).name.c_str(), "hall");
    EXPECT_STREQ(cell(0).secondName.c_str(), "second");
    EXPECT_EQ(cell(0).flagByte, 1);
    EXPECT_EQ(cell(0).word, 77u);
    EXPECT_EQ(cell(1).name.length(), 79);
    EXPECT_TRUE(cell(1).secondName.empty());

    const zym::Portal& portal = world.portals[0];
    // The record's flags arrive four bits higher: 0x21 becomes 0x210.
    EXPECT_EQ(portal.portalFlags, 0x210u);
    EXPECT_EQ(portal.flags, zym::kPortalRenderFlags);
    EXPECT_FLOAT_EQ(portal.plane.normal.x, 1.0f);
    EXPECT_FLOAT_EQ(portal.plane.d, 0.0f);
    EXPECT_EQ(portal.cells[0], &cell(0));
    EXPECT_EQ(portal.cells[1], &cell(1));
    EXPECT_FLOAT_EQ(portal.bounds.min.y, -1.0f);
    EXPECT_FLOAT_EQ(portal.colour[0], 0.5f);
    EXPECT_FLOAT_EQ(portal.fadeEnd, 20.0f);
    EXPECT_EQ(cell(0).portals, std::vector<zym::Portal*>{&world.portals[0]});
    EXPECT_EQ(cell(1).portals, std::vector<zym::Portal*>{&world.portals[0]});
    // The occluder is listed by the cell it names and by no portal list.
    EXPECT_EQ(cell(1).occluders, std::vector<zym::Portal*>{&world.portals[1]});
    EXPECT_TRUE(cell(0).occluders.empty());
    zym::Cell* const* cells = nullptr;
    // An occluder joins nothing, so it reports no cells although its record names one.
    EXPECT_EQ(world.portals[1].getCells(cells), 0);
}

TEST_F(CellTest, IdsAndDynamicCellSlots)
{
    build({{}, {}}, {});
    EXPECT_EQ(world.cellToId(&cell(1)), 1);
    // Ids of dynamic cells follow the static ones. With cells 0 and 1 in the level, the four new
    // cells get 2, 3, 4 and 5.
    const u16 a = world.createDynamicCell();
    const u16 b = world.createDynamicCell();
    const u16 c = world.createDynamicCell();
    const u16 d = world.createDynamicCell();
    EXPECT_EQ(a, 2);
    EXPECT_EQ(d, 5);
    EXPECT_EQ(world.getCellById(b)->dynamic, 1);
    EXPECT_EQ(world.getCellById(b)->world, &world);
    // Removing b from the middle leaves a null slot, so that c keeps its id 4. Only d, at the end,
    // shortens the list.
    world.removeDynamicCell(b);
    world.removeDynamicCell(d); // the trailing null slot goes
    EXPECT_EQ(world.dynamicCells.size(), 3u);
    EXPECT_EQ(world.getCellById(b), nullptr);
    EXPECT_EQ(world.createDynamicCell(), b); // the free slot nearest the end
    EXPECT_EQ(world.cellToId(world.getCellById(c)), c);
    world.removeDynamicCell(c);
    world.removeDynamicCell(b);
    EXPECT_EQ(world.dynamicCells.size(), 1u); // every trailing null slot goes
    EXPECT_EQ(world.getCellById(zym::kNoCell), nullptr);
    EXPECT_EQ(world.getCellById(100), nullptr);
}

TEST_F(CellTest, FindsStaticCellsByExactName)
{
    build({namedCell("Attic"), namedCell("cellar"), {}}, {});
    EXPECT_EQ(world.findCellByName("cellar"), &cell(1));
    // Case counts: the cell is called "Attic".
    EXPECT_EQ(world.findCellByName("attic"), nullptr);
    EXPECT_EQ(world.findCellByName(""), &cell(2)); // the first cell without a name
    EXPECT_EQ(world.findCellByName(nullptr), nullptr);
}

// Cells 0 (x > 0) and 1 (the slab -4 < x < 0), joined twice: at x = 0 (normal +x) and at x = -4
// (normal -x, so cell 0 lies on its front as well); cell 2 behind an occluder at x = 10 names
// nothing; cell 3 beyond x = 20.
class TraceTest : public CellTest {
protected:
    void SetUp() override
    {
        CellTest::SetUp();
        LevelPortal occluder = wallPortal(10, 5, 0, 0xffff);
        occluder.flags = 0x8;
        build({{}, {}, {}, {}},
              {wallPortal(0, 5, 0, 1), wallPortal(-4, 5, 0, 1, -1.0f), occluder, wallPortal(20, 5, 3, 0)});
    }
};

struct TraceCase {
    const char* what;
    u16 start;
    Vec3 from;
    Vec3 to;
    u16 end;
};

// Each row gives the starting cell, the segment and the cell it must end in. A point on a plane
// counts as its front, so ending at x = 0 gives cell 0 from either side. The portals reach 5 to
// each side: y = 8 misses the polygon, while y = 5 on its rim still crosses. The path from 5 to -8
// enters cell 1 at x = 0 and returns to cell 0 at x = -4. The path from -2 to 25 goes through cell
// 0 into cell 3, unaffected by the occluder at x = 10.
const TraceCase kTraceCases[] = {
    {"crosses into the slab", 0, {5, 0, 0}, {-2, 0, 0}, 1},
    {"crosses and crosses back", 0, {5, 0, 0}, {-8, 0, 0}, 0},
    {"ends on the plane: its front", 0, {5, 0, 0}, {0, 0, 0}, 0},
    {"from behind onto the plane", 1, {-2, 0, 0}, {0, 0, 0}, 0},
    {"passes the plane beside the polygon", 0, {5, 8, 0}, {-2, 8, 0}, 0},
    {"an occluder is never crossed", 0, {5, 0, 0}, {15, 0, 0}, 0},
    {"two crossings in a row", 1, {-2, 0, 0}, {25, 0, 0}, 3},
    {"touches the rim of the polygon", 0, {5, 5, 0}, {-2, 5, 0}, 1},
};

// WithParamInterface adds the parameter alone; TestWithParam would bring in a second testing::Test
// base beside the fixture's.
class TraceSegment : public TraceTest, public testing::WithParamInterface<TraceCase> {};

TEST_P(TraceSegment, EndsInTheRightCell)
{
    const TraceCase& c = GetParam();
    EXPECT_EQ(world.cellToId(Cell::traceSegment(&cell(c.start), c.from, c.to)), c.end) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Segments, TraceSegment, testing::ValuesIn(kTraceCases));

TEST_F(CellTest, MembersJoinTheRingAndTheTree)
{
    build({{}}, {});
    Cell& room = cell(0);
    BoxThing still(box(0, 0, 0, 1, 1, 1));
    // A new box starts out dirty. Clearing the flag makes this one join as settled, at the back of
    // the ring.
    still.flags &= u16(~zym::kRenderBoundsDirty);
    BoxThing moving(box(5, 0, 0, 6, 1, 1));
    room.addThing(&still);
    room.addThing(&moving); // dirty: at the front
    EXPECT_EQ(room.memberCount, 2u);
    EXPECT_EQ(room.dirtyCount, 1u);
    EXPECT_EQ(static_cast<zym::CellMember*>(room.members.next)->renderable, &moving);
    EXPECT_EQ(static_cast<zym::CellMember*>(room.members.prev)->renderable, &still);
    ScratchArray<AabbTreeEntry*> found;
    // A box of no size is a point query. At x = 5.5 it lies in the moving box only, as the still
    // one ends at x = 1.
    EXPECT_EQ(room.memberTree.queryBox(box(5.5f, 0, 0, 5.5f, 0, 0), found), 1u);

    const u32 free = zym::freeCellMemberCount();
    room.removeThing(&moving);
    EXPECT_EQ(zym::freeCellMemberCount(), free + 1);
    EXPECT_EQ(room.dirtyCount, 0u);
    EXPECT_EQ(room.memberCount, 1u);
    EXPECT_FALSE(room.contains(&moving));
    room.removeThing(&moving); // not there: nothing
    EXPECT_EQ(room.memberCount, 1u);
    room.removeThing(&still);
}

TEST_F(CellTest, AnExhaustedMemberPoolDropsTheAddition)
{
    build({{}}, {});
    Cell& room = cell(0);
    BoxThing filler(box(0, 0, 0, 1, 1, 1));
    // Adding the same thing again is not refused: each call takes another record, so one box can
    // drain the pool.
    while (zym::freeCellMemberCount() > 0)
        room.addThing(&filler);
    BoxThing late(box(2, 2, 2, 3, 3, 3));
    room.addThing(&late);
    EXPECT_FALSE(room.contains(&late));
    // The thing never got in, so removing it must leave the filler's records alone.
    room.removeThing(&late);
    // Each call removes one record, so it is repeated until none is left. This also refills the
    // pool for later tests.
    while (room.contains(&filler))
        room.removeThing(&filler);
    EXPECT_EQ(room.memberCount, 0u);
}

TEST_F(CellTest, LightLinksCountReferences)
{
    build({{}}, {});
    Cell& room = cell(0);
    gfx::Light lamp;
    // The pool is shared, so the test compares with the count at its start and not with a fixed
    // number.
    const int free = zym::freeLightLinkCount();
    room.addLightRef(&lamp);
    room.addLightRef(&lamp);
    // Both references share one link, which counts them.
    EXPECT_EQ(zym::freeLightLinkCount(), free - 1);
    EXPECT_TRUE(room.hasChangedLights());
    room.settleChangedLights(); // still referenced: settled
    EXPECT_FALSE(room.hasChangedLights());
    room.releaseLightRef(&lamp);
    EXPECT_FALSE(room.hasChangedLights()); // one reference left
    room.releaseLightRef(&lamp);
    EXPECT_TRUE(room.hasChangedLights()); // back to the changed ring at 0
    // The last release does not free the link. It waits on the changed ring with no references, so
    // the change can still be noticed, and settling returns it to the pool.
    room.settleChangedLights();
    EXPECT_EQ(zym::freeLightLinkCount(), free);
}

TEST_F(CellTest, AnExhaustedLightPoolDropsTheReference)
{
    build({{}}, {});
    // One lamp more than the pool has links. The exact count below also needs the pool to be full
    // at the start, so other tests must have returned theirs.
    std::vector<gfx::Light> lamps(zym::kLightLinkPoolSize + 1);
    for (gfx::Light& lamp : lamps)
        cell(0).addLightRef(&lamp);
    EXPECT_EQ(zym::freeLightLinkCount(), 0);
    int linked = 0;
    // The ring's head is a link inside the cell that stands for no lamp; coming back to it ends
    // the walk.
    for (const zym::LightLink* l = cell(0).changedLights.next; l != &cell(0).changedLights; l = l->next)
        ++linked;
    EXPECT_EQ(linked, zym::kLightLinkPoolSize);
}

TEST_F(CellTest, LevelLightsLinkAndUnlink)
{
    build({namedCell("a", {0, 1, 1}), namedCell("b", {1})}, {});
    gfx::Light lamps[2];
    gfx::Light* table[2] = {&lamps[0], &lamps[1]};
    const int free = zym::freeLightLinkCount();
    world.linkLevelLights(level->definition(), table, 2);
    // Three links for four references: cell 0 takes one for light 0 and one for light 1, and cell
    // 1 takes its own for light 1.
    EXPECT_EQ(zym::freeLightLinkCount(), free - 3);
    EXPECT_EQ(cell(0).changedLights.next->next->references, 2u); // light 1 twice
    world.unlinkLevelLights(level->definition(), table, 2);
    // Unlinking gives the links back at once; no call to settle them comes in between.
    EXPECT_EQ(zym::freeLightLinkCount(), free);
}

TEST_F(CellTest, RemovingAShadowLetsItsReceiversGo)
{
    build({{}}, {});
    QuadShadow shadow;
    BoxThing receiver(box(0, 0, 0, 1, 1, 1), nullptr, true);
    cell(0).shadowProjectors.push_back(&shadow);
    shadow.addReceiver(&receiver);
    ASSERT_TRUE(receiver.hasShadowLink(&shadow));
    // The link runs both ways, receiver to shadow and shadow to receiver, and both ends must go or
    // one would keep a pointer to the other.
    cell(0).removeShadow(&shadow);
    EXPECT_TRUE(cell(0).shadowProjectors.empty());
    EXPECT_FALSE(receiver.hasShadowLink(&shadow));
    EXPECT_TRUE(shadow.receivers.empty());
}

// ---- Checks of the level record.

struct BrokenLevel {
    // Names the case in the failure message, as the damage itself is a function and cannot be
    // printed usefully.
    const char* what;
    std::function<void(LevelBlock&)> damage;
};

// A small sound record with something for each check to look at: names, a light list, a portal and
// an occluder. "yard" has to stay the last text, as one of the damages relies on it.
LevelBlock sampleLevel()
{
    LevelPortal occluder = wallPortal(3, 1, 1, 0xffff);
    occluder.flags = 0x8;
    return LevelBlock({namedCell("hall", {0}), namedCell("yard")}, {wallPortal(0, 1, 0, 1), occluder});
}

// The record's accessors are const, but its bytes belong to the LevelBlock and may be written.
zym::LevelCellRecord& cellRecord(LevelBlock& level, int i)
{
    return const_cast<zym::LevelCellRecord&>(level.definition()->cells()[i]);
}

zym::LevelPortalRecord& portalRecord(LevelBlock& level, int i)
{
    return const_cast<zym::LevelPortalRecord&>(level.definition()->portals()[i]);
}

// Each entry spoils one thing, so a refusal can be traced to its check. Several sit right at a
// limit: 17 and 2 vertices are one outside the range 3 to 16, and an offset moved by 1 breaks only
// the alignment. 0xffff is refused as a portal's first cell, though the sound sample has it as an
// occluder's second.
const BrokenLevel kBrokenLevels[] = {
    {"truncated header", [](LevelBlock& l) { l.size = 0x30; }},
    {"cell count past the data", [](LevelBlock& l) { l.definition()->cellCount = 1000; }},
    {"cell count of every id", [](LevelBlock& l) { l.definition()->cellCount = 0xffff; }},
    {"cell table offset out", [](LevelBlock& l) { l.definition()->cellsOffset = 0x7ffffff0; }},
    {"portal table offset back", [](LevelBlock& l) { l.definition()->portalsOffset = -4000; }},
    {"portal count past the data", [](LevelBlock& l) { l.definition()->portalCount = 50; }},
    {"name outside", [](LevelBlock& l) { cellRecord(l, 0).nameOffset = 100000; }},
    {"name not terminated",
     [](LevelBlock& l) {
         // "yard" is the last text of the record: it and the padding after it become letters.
         const std::string bytes(reinterpret_cast<const char*>(l.bytes()), l.size);
         // The copy is only searched; the letters go into the record itself. Filling up to its
         // very end leaves no zero byte for the name to stop at.
         std::fill(l.bytes() + bytes.rfind("yard"), l.bytes() + l.size, u8('x'));
     }},
    {"light list outside", [](LevelBlock& l) { cellRecord(l, 0).lightCount = 5000; }},
    {"seventeen vertices", [](LevelBlock& l) { portalRecord(l, 0).vertexCount = 17; }},
    {"two vertices", [](LevelBlock& l) { portalRecord(l, 0).vertexCount = 2; }},
    {"vertices outside", [](LevelBlock& l) { portalRecord(l, 0).verticesOffset = -100000; }},
    {"vertices off their 4-byte boundary", [](LevelBlock& l) { portalRecord(l, 0).verticesOffset -= 1; }},
    {"light list off its 2-byte boundary", [](LevelBlock& l) { cellRecord(l, 0).lightsOffset -= 1; }},
    {"portal to a missing cell", [](LevelBlock& l) { portalRecord(l, 0).secondCell = 7; }},
    {"portal to no cell", [](LevelBlock& l) { portalRecord(l, 0).firstCell = 0xffff; }},
    {"occluder naming a missing cell", [](LevelBlock& l) { portalRecord(l, 1).firstCell = 9; }},
};

class LevelCellsCheck : public testing::TestWithParam<BrokenLevel> {};

TEST_P(LevelCellsCheck, RefusesDamagedRecords)
{
    LevelBlock level = sampleLevel();
    // The sample must pass first; if it were already refused, every damage would seem to be
    // caught.
    ASSERT_EQ(zym::checkLevelCells(level.definition(), level.size), nullptr);
    GetParam().damage(level);
    EXPECT_NE(zym::checkLevelCells(level.definition(), level.size), nullptr) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Records, LevelCellsCheck, testing::ValuesIn(kBrokenLevels));

TEST(LevelCellsCheckTest, SixteenVertexOccludersAndPortalsLoad)
{
    LevelPortal occluder;
    occluder.firstCell = 0;
    occluder.flags = 0x8;
    LevelPortal wide;
    wide.firstCell = 0;
    wide.secondCell = 1;
    // Sixteen is the largest count allowed. The vertices lie on a circle, 22.5 degrees apart.
    for (int i = 0; i < 16; ++i) {
        const f32 a = f32(i) * 6.2831853f / 16;
        occluder.vertices.push_back({0, std::cos(a), std::sin(a)});
        wide.vertices.push_back({2, std::cos(a), std::sin(a)});
    }
    LevelBlock level({{}, {}}, {occluder, wide});
    EXPECT_EQ(zym::checkLevelCells(level.definition(), level.size), nullptr);
}

TEST(LevelCellsDeathTest, ADamagedRecordEndsItsLoad)
{
    LevelBlock level = sampleLevel();
    portalRecord(level, 0).vertexCount = 40;
    // The statement runs in a child process, so its exit does not end the test run. It goes
    // through the load hooks and not straight to the check, which shows that the check is attached
    // to this tag.
    EXPECT_EXIT(notifyLoadHooks(makeResourceTag("levl"), level.definition(), level.size),
                testing::ExitedWithCode(3), "level cells: a portal's vertex count is not between 3 and 16");
}

TEST(LevelCellsDeathTest, LightIndexPastTheTableIsFatal)
{
    // The list names light 3 while the table holds only light 0. The number can be judged only
    // when the table is known, so init() passes and linking ends the program.
    LevelBlock level({namedCell("a", {3})}, {});
    World world;
    world.init(level.definition(), 0);
    gfx::Light lamp;
    gfx::Light* table[1] = {&lamp};
    EXPECT_EXIT(world.linkLevelLights(level.definition(), table, 1), testing::ExitedWithCode(3),
                "World::linkLevelLights - cell 0 names light 3 of 1");
}

} // namespace
