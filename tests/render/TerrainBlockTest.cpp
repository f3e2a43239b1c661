/*
 * Follows terrain from a level record to the screen: writing and checking the record, the slot
 * pools, choosing and tessellating each patch's level of detail, and last a lit field drawn to
 * pixels. terrainOf() and terrainLevel() describe a level, which is written to memory and checked;
 * BuiltBlock then makes a block from it without cells. A block's patches share one pool of
 * geometry slots per level of detail, so whether a patch can change its level depends on what the
 * others hold.
 */
#include "scene/draw/TerrainBlock.h"

#include "render/Frame.h"
#include "render/Light.h"
#include "scene/draw/Renderer.h"
#include "tests/render/LevelFixtures.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/Tga.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using namespace rendertest;

namespace {

// Columns and rows count samples, not patches, and a valid field has 3k + 1 of each: neighbouring
// patches share their edge samples, so 7 samples make two patches.
resbuild::LevelTerrain terrainOf(
    s32 columns, s32 rows, f32 spacing, f32 x, f32 y,
    const std::function<f32(f32, f32)>& height = [](f32, f32) { return 0.0f; }, s32 heightShift = 8)
{
    resbuild::LevelTerrain terrain;
    terrain.heightShift = heightShift;
    terrain.cells = {0};
    terrain.originX = x;
    terrain.originY = y;
    terrain.spacing = spacing;
    terrain.samplesPerRow = columns;
    terrain.rowCount = rows;
    terrain.samples = resbuild::sampleHeights(terrain, height);
    return terrain;
}

resbuild::LevelDescription terrainLevel(const resbuild::LevelTerrain& terrain)
{
    resbuild::LevelDescription level;
    level.cells.resize(2);
    level.skyCell = 1;
    // 0.2 x 255 is 51, or 0x33 per channel, the background that TerrainDraw expects beside the
    // field.
    const f32 grey[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    std::copy(grey, grey + 4, level.cells[1].colour);
    level.terrains.push_back(terrain);
    return level;
}

Matrix44 cameraAt(f32 x, f32 y, f32 z)
{
    Matrix44 camera;
    mat44FromTranslation(camera, {x, y, z});
    return camera;
}

// A block made from a written and checked record, without cells.
struct BuiltBlock {
    explicit BuiltBlock(const resbuild::LevelTerrain& terrain)
        : level(resbuild::writeLevel(terrainLevel(terrain)))
    {
        EXPECT_EQ(checkLevelRecord(level.words.data(), level.size), nullptr);
        block.init(record(level)->terrains()[0], renderer, false);
    }
    LevelBlock level;
    Renderer renderer;
    // Declared last and so destroyed first, while the renderer and the record it was made from
    // still exist.
    TerrainBlock block;
};

TEST(TerrainRecord, WriterAndReaderAgree)
{
    resbuild::LevelTerrain terrain = terrainOf(
        7, 4, 0.5f, -1, 2, [](f32 x, f32 y) { return x + 2 * y; }, 4);
    // 0xFFFF passes the check although the level has two cells, whereas an id of 2 is refused in
    // the damage table below.
    terrain.cells = {1, 0xFFFF};
    resbuild::LevelDescription description = terrainLevel(terrain);
    const LevelBlock level(resbuild::writeLevel(description));
    ASSERT_EQ(checkLevelRecord(level.words.data(), level.size), nullptr);
    ASSERT_EQ(record(level)->terrainCount, 1);
    const LevelTerrainRecord& written = record(level)->terrains()[0];
    ASSERT_EQ(written.cellCount, 2);
    EXPECT_EQ(written.cellIds.get()[0], 1);
    EXPECT_EQ(written.cellIds.get()[1], 0xFFFF);
    const HeightField& field = *written.heightField.get();
    EXPECT_EQ(field.samplesPerRow, 7);
    EXPECT_EQ(field.rowCount, 4);
    EXPECT_EQ(field.spacing, 0.5f);
    EXPECT_EQ(field.heightShift, 4);
    // Sample (column 6, row 3) stands at (2, 3.5): height 9, stored as 9 x 16.
    EXPECT_EQ(field.samples.get()[3 * 7 + 6], 144);
    // Least x, y and z, then the greatest. Six steps of 0.5 from x = -1 end at 2 and three from y
    // = 2 at 3.5, so x + 2y runs from 3 to 9.
    const f32 bounds[6] = {-1, 2, 3, 2, 3.5f, 9};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(field.bounds[i], bounds[i]) << i;
}

// apply spoils one thing in a valid 7 x 7 record; reason is the full text the check must return
// for it.
struct TerrainDamage {
    const char* what;
    const char* reason;
    std::function<void(LevelTerrainRecord&, HeightField&)> apply;
};

// The row with 3 x 300 + 1 sample rows stays within the patch limit, at 2 x 300 = 600 patches, so
// the samples it lacks are what the check reports.
const TerrainDamage kTerrainDamages[] = {
    {"negative cell count", "a terrain has a negative cell count",
     [](LevelTerrainRecord& t, HeightField&) { t.cellCount = -1; }},
    {"cell ids outside", "a terrain's cell ids lie outside the level record",
     [](LevelTerrainRecord& t, HeightField&) { t.cellIds.offset = 1 << 20; }},
    {"unknown cell", "a terrain names a cell that does not exist",
     [](LevelTerrainRecord& t, HeightField&) { const_cast<u16*>(t.cellIds.get())[0] = 2; }},
    {"height field outside", "a terrain's height field lies outside the level record",
     [](LevelTerrainRecord& t, HeightField&) { t.heightField.offset = -(1 << 20); }},
    {"no height field", "a terrain's height field lies outside the level record",
     [](LevelTerrainRecord& t, HeightField&) { t.heightField.offset = 1; }},
    {"row not 3k + 1", "a height field's sample counts are not of the form 3k + 1",
     [](LevelTerrainRecord&, HeightField& f) { f.samplesPerRow = 6; }},
    {"rows not 3k + 1", "a height field's sample counts are not of the form 3k + 1",
     [](LevelTerrainRecord&, HeightField& f) { f.rowCount = 5; }},
    {"a single row", "a height field's sample counts are not of the form 3k + 1",
     [](LevelTerrainRecord&, HeightField& f) { f.rowCount = 1; }},
    {"negative count", "a height field's sample counts are not of the form 3k + 1",
     [](LevelTerrainRecord&, HeightField& f) { f.samplesPerRow = -2; }},
    {"65 535 patches", "a height field has more than 65534 patches",
     [](LevelTerrainRecord&, HeightField& f) {
         // 65535 patches along x by one along y, one over the limit. The samples are missing too,
         // so this also shows that the count is checked first.
         f.samplesPerRow = 3 * 65535 + 1;
         f.rowCount = 4;
     }},
    {"samples past the record", "a height field's samples lie outside the level record",
     [](LevelTerrainRecord&, HeightField& f) { f.rowCount = 3 * 300 + 1; }},
    {"samples outside", "a height field's samples lie outside the level record",
     [](LevelTerrainRecord&, HeightField& f) { f.samples.offset = 1 << 24; }},
    {"negative height shift", "a height field's height shift is not between 0 and 30",
     [](LevelTerrainRecord&, HeightField& f) { f.heightShift = -1; }},
};

TEST(TerrainRecord, DamagedRecordsAreRefusedNamingTheirFault)
{
    for (const TerrainDamage& damage : kTerrainDamages) {
        LevelBlock level(resbuild::writeLevel(terrainLevel(terrainOf(7, 7, 1, 0, 0))));
        auto& terrain = const_cast<LevelTerrainRecord&>(record(level)->terrains()[0]);
        damage.apply(terrain, const_cast<HeightField&>(*terrain.heightField.get()));
        const char* reason = checkLevelRecord(level.words.data(), level.size);
        ASSERT_NE(reason, nullptr) << damage.what;
        EXPECT_STREQ(reason, damage.reason) << damage.what;
    }
}

TEST(TerrainRecord, TheLargestPatchCountPasses)
{
    // 65 534 patches need more samples than a test should write: the count check comes before the
    // samples', so a field short of its samples but within the count fails on its samples.
    LevelBlock level(resbuild::writeLevel(terrainLevel(terrainOf(4, 4, 1, 0, 0))));
    auto& terrain = const_cast<LevelTerrainRecord&>(record(level)->terrains()[0]);
    auto& field = const_cast<HeightField&>(*terrain.heightField.get());
    field.samplesPerRow = 3 * 65534 + 1;
    EXPECT_STREQ(checkLevelRecord(level.words.data(), level.size),
                 "a height field's samples lie outside the level record");
}

// Asking for 3 slots of size 100 yields 4 slots and a stride of 112. After two allocations the
// free queue is 2, 3; releasing 0 makes it 2, 3, 0, which is the order handed out next until the
// pool is empty and returns kNoPoolSlot.
TEST(GeometryPool, FreedSlotsQueueBehindTheOlderFreeOnes)
{
    GeometryPool pool;
    pool.create(3, 100);
    EXPECT_EQ(pool.capacity, 4u);
    EXPECT_EQ(pool.stride, 112u);
    EXPECT_EQ(pool.allocate(), 0);
    EXPECT_EQ(pool.allocate(), 1);
    pool.release(0);
    EXPECT_EQ(pool.tail, 0);
    EXPECT_EQ(pool.allocate(), 2) << "the oldest free slot, not the one just released";
    EXPECT_EQ(pool.allocate(), 3);
    EXPECT_EQ(pool.allocate(), 0);
    EXPECT_EQ(pool.allocate(), kNoPoolSlot);
    EXPECT_EQ(pool.used, 4u);
    pool.release(2);
    pool.release(1);
    EXPECT_EQ(pool.allocate(), 2);
    EXPECT_EQ(pool.allocate(), 1);
    EXPECT_EQ(pool.peak, 4u);
    pool.destroy();
}

TEST(TerrainBlock, PatchesTileTheFieldSharingTheirEdgeSamples)
{
    BuiltBlock seven(terrainOf(
        7, 7, 1, 10, 20, [](f32 x, f32 y) { return x - 10 + 100 * (y - 20); }, 0));
    ASSERT_EQ(seven.block.patchCount, 4);
    const TerrainPatch& last = seven.block.patches[3]; // column 1, row 1
    EXPECT_EQ(last.frame.row(3).x, 13.0f);
    EXPECT_EQ(last.frame.row(3).y, 23.0f);
    EXPECT_EQ(last.size, 3.0f);
    // H(i, j): i along x, j along y, from the patch's first sample (3, 3).
    EXPECT_NEAR(last.heights.m[0][0], 303.0f, 0.01f);
    EXPECT_NEAR(last.heights.m[3][0], 306.0f, 0.01f);
    EXPECT_NEAR(last.heights.m[0][3], 603.0f, 0.01f);
    // Both patches hold sample (3, 3), so their surfaces meet without a gap.
    EXPECT_NEAR(seven.block.patches[0].heights.m[3][3], last.heights.m[0][0], 0.01f);
    EXPECT_EQ(seven.block.pools[2].capacity, 5u);

    BuiltBlock four(terrainOf(4, 4, 1, 0, 0));
    EXPECT_EQ(four.block.patchCount, 1);
}

// The surface meets its corner samples, and a tilted plane keeps its slope in every normal.
TEST(TerrainBlock, TessellationFollowsTheSamples)
{
    BuiltBlock built(terrainOf(4, 4, 2, 0, 0, [](f32 x, f32) { return 0.5f * x; }));
    TerrainPatch& patch = built.block.patches[0];
    EXPECT_EQ(patch.lod, 1) << "the patch's centre is 4.2 from the camera at the origin";
    // With the camera at the patch's centre the finest level applies: 5 x 5 = 25 vertices, and the
    // return value is the number rebuilt.
    EXPECT_EQ(patch.updateLod(cameraAt(3, 3, 0)), 25);
    ASSERT_EQ(patch.geometry.vertexCount, 25u);
    // Four lines of 2 x 5 indices and three joining pairs: 4 x 10 + 3 x 2 = 46.
    ASSERT_EQ(patch.geometry.indexCount, 46u);
    EXPECT_EQ(patch.geometry.primitiveType, 5u);
    const gfx::BatchVertex* vertices =
        reinterpret_cast<const gfx::BatchVertex*>(patch.geometry.vertices.get());
    const gfx::BatchVertex& far = vertices[24]; // u = v = 1
    EXPECT_FLOAT_EQ(far.position[0], 6.0f);
    EXPECT_FLOAT_EQ(far.position[1], 6.0f);
    EXPECT_NEAR(far.position[2], 3.0f, 1e-4f);
    EXPECT_NEAR(vertices[12].position[2], 1.5f, 1e-4f);
    EXPECT_EQ(far.colour, 0xFF000000u);
    EXPECT_EQ(far.uv1[0], far.uv0[0]);
    // The plane z = 0.5x has the normal (-0.5, 0, 1) divided by its length, the root of 1.25.
    const f32 slope = 1.0f / std::sqrt(1.25f);
    for (int i = 0; i < 25; ++i) {
        EXPECT_NEAR(vertices[i].normal[0], -0.5f * slope, 1e-4f) << i;
        EXPECT_NEAR(vertices[i].normal[2], slope, 1e-4f) << i;
    }
    // The strip's first line, the degenerate pair and the start of the next line.
    const u16* indices = patch.geometry.indices.get();
    // The pair 9, 5 repeats the last index and the next line's first, giving triangles of no area
    // that carry the strip over without drawing anything.
    const u16 start[14] = {0, 5, 1, 6, 2, 7, 3, 8, 4, 9, 9, 5, 5, 10};
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(indices[i], start[i]) << i;
    EXPECT_FLOAT_EQ(patch.localBounds.max.z, 3.0f);
}

TEST(TerrainBlock, DistanceChoosesTheLevelOfDetail)
{
    struct Case {
        f32 distance;
        s32 lod;
        u32 vertices, indices;
    };
    // A distance equal to a threshold belongs to the coarser level: 4.0 gives 3 x 3 = 9 vertices
    // and 2 x 6 + 2 = 14 indices, 8.0 the bare 4 corners.
    const Case cases[] = {{0.0f, 0, 25, 46}, {3.99f, 0, 25, 46}, {4.0f, 1, 9, 14}, {7.99f, 1, 9, 14},
                          {8.0f, 2, 4, 4},   {500.0f, 2, 4, 4},  {1e30f, 2, 4, 4}}; // past the integers
    // The patch's centre is (1.5, 1.5, 0).
    BuiltBlock built(terrainOf(4, 4, 1, 0, 0));
    TerrainPatch& patch = built.block.patches[0];
    for (const Case& c : cases) {
        patch.updateLod(cameraAt(1.5f + c.distance, 1.5f, 0.0f));
        EXPECT_EQ(patch.lod, c.lod) << c.distance;
        EXPECT_EQ(patch.lodInPool, c.lod) << c.distance;
        EXPECT_EQ(patch.geometry.vertexCount, c.vertices) << c.distance;
        EXPECT_EQ(patch.geometry.indexCount, c.indices) << c.distance;
    }
    EXPECT_EQ(patch.updateLod(cameraAt(600, 0, 0)), 0) << "an unchanged level rebuilds nothing";
    // Each change of level handed the old slot back, so after all these positions the patch holds
    // one slot across the three pools.
    EXPECT_EQ(built.block.pools[0].used + built.block.pools[1].used + built.block.pools[2].used, 1u);
}

TEST(TerrainBlock, ALevelChangeReturnsTheOldSlotToTheEndOfItsPool)
{
    BuiltBlock built(terrainOf(7, 4, 1, 100, 0)); // two patches, both coarsest at first
    TerrainPatch& first = built.block.patches[0];
    ASSERT_EQ(first.lod, 2);
    const u16 held = first.poolSlot;
    // The camera sits at the first patch's centre; the patch moves to the finest pool and frees
    // its coarse slot, leaving the second patch's as the one in use.
    EXPECT_EQ(first.updateLod(cameraAt(101.5f, 1.5f, 0)), 25);
    EXPECT_EQ(built.block.pools[2].tail, held);
    EXPECT_EQ(built.block.pools[2].used, 1u);
    // The next coarse allocation takes the oldest free slot, not the one just freed.
    EXPECT_EQ(first.updateLod(cameraAt(500, 0, 0)), 4);
    EXPECT_NE(first.poolSlot, held);
}

// 100 patches of size 1 around the camera all want a finer level than they have: the frame stops
// after the rebuild that takes it past 600 vertices, and the next frame goes on from there.
TEST(TerrainBlock, ARebuildBudgetOf600VerticesSpreadsAJumpOverFrames)
{
    // Three steps of 1/3 make patches of size 1, ten by ten. The corner patches' centres are 4.5 x
    // root 2, about 6.4, away, so even they want level 1.
    BuiltBlock built(terrainOf(31, 31, 1.0f / 3.0f, 1000, 1000));
    TerrainBlock& block = built.block;
    ASSERT_EQ(block.patchCount, 100);
    for (s32 i = 0; i < block.patchCount; ++i)
        ASSERT_EQ(block.patches[i].lod, 2);
    const Matrix44 camera = cameraAt(1005, 1005, 0);
    const s32 rebuilt = block.updateLods(camera);
    s32 last = -1, before = 0;
    for (s32 i = 0; i < block.patchCount; ++i)
        if (block.patches[i].lod != 2) {
            // Adds a changed patch's vertices when the next changed one turns up, so before ends
            // as the total without the last rebuild.
            before += last >= 0 ? s32(block.patches[last].geometry.vertexCount) : 0;
            last = i;
        }
    ASSERT_GE(last, 0);
    EXPECT_GT(rebuilt, kTerrainRebuildBudget);
    EXPECT_LE(before, kTerrainRebuildBudget) << "the frame went on while within the budget";
    EXPECT_EQ(before + s32(block.patches[last].geometry.vertexCount), rebuilt);
    EXPECT_GT(block.updateLods(camera), 0) << "the next frame goes on with the later patches";
}

// Every patch of a small field wants the finest level at load: the first 17 get it, the others
// keep none and draw nothing until the camera moves away.
TEST(TerrainBlock, AFullPoolKeepsThePatchsLevel)
{
    // The whole field is 0.3 wide, so each of the 100 patches lies well within 4 of the camera at
    // the origin.
    BuiltBlock built(terrainOf(31, 31, 0.01f, 0, 0));
    TerrainBlock& block = built.block;
    s32 finest = 0;
    for (s32 i = 0; i < block.patchCount; ++i) {
        const TerrainPatch& patch = block.patches[i];
        if (patch.lod == 0) {
            ++finest;
        } else {
            EXPECT_EQ(patch.lod, -1) << i;
            EXPECT_EQ(patch.poolSlot, kNoPoolSlot) << i;
            EXPECT_EQ(patch.geometry.vertexCount, 0u) << i;
        }
    }
    EXPECT_EQ(finest, 17);
    EXPECT_EQ(block.updateLods(cameraAt(0.001f, 0, 0)), 0) << "still no free slot: nothing changes";
    // The 100 patches need 4 vertices each; those 400 stay within the budget of 600, so one call
    // is enough.
    block.updateLods(cameraAt(100, 0, 0));
    for (s32 i = 0; i < block.patchCount; ++i)
        EXPECT_EQ(block.patches[i].lod, 2) << i;
    EXPECT_EQ(block.pools[0].used, 0u);
    EXPECT_EQ(block.pools[0].peak, 17u);
}

class TerrainDraw : public RenderTest {};

// A ridge along y over the left patches, lit from straight above by a dim orange light: the flat
// right patches show the light doubled, the ridge's slope less, the ground beside the field the
// background colour. Every patch is within 4 of the camera, at the finest level.
TEST_F(TerrainDraw, ALitPatchShowsItsLight)
{
    // Samples stand 0.5 apart from -1.5, so this picks x = -1 and x = -0.5, the two inner columns
    // of the left patches, each 0.25 from the ridge's centre line.
    const auto ridge = [](f32 x, f32) { return std::abs(x + 0.75f) < 0.3f ? 0.6f : 0.0f; };
    resbuild::LevelTerrain terrain = terrainOf(7, 7, 0.5f, -1.5f, -1.5f, ridge);
    Renderer renderer;
    std::unique_ptr<LevelBlock> block = loadLevel(renderer, terrainLevel(terrain));
    ASSERT_EQ(renderer.terrainCount, 1);
    gfx::Light sun;
    sun.init();
    sun.type = gfx::kLightDirectional;
    sun.setEnabled(true);
    sun.setDirection(0, 0, 1);
    // Doubled, 0.25 and 0.125 become 0.5 and 0.25, which is the 0x80 and 0x40 expected at the rim.
    sun.setColour(0.25f, 0.125f, 0.0f);
    // Cell 0 is the cell terrainOf() gives the terrain to, and the one gathered from below.
    renderer.cellTable->getCellById(0)->addLightRef(&sun);

    ASSERT_TRUE(gfx::beginFrame());
    gfx::setViewport(0, 0, 640, 480);
    // 3.5 above the field through a 90-degree-high frustum: at the ground, world x and y map to
    // 68.6 pixels a unit from the centre.
    gfx::setFrustum(-4.0f / 3.0f, 4.0f / 3.0f, -1.0f, 1.0f, 1.0f, 100.0f);
    gfx::setCamera({0, 0, 0, 1}, {0, 0, 3.5f});
    renderer.gather(renderer.cellTable->getCellById(0));
    renderer.renderScene();
    // 51 pixels are about 0.74 units, the middle of a flat right patch; 17 to the left is -0.25,
    // on the fall from x = -0.5 to 0; 151 is 2.2, past the field's edge at 1.5. The alpha is
    // forced to full, so the comparisons rest on the colour.
    const u32 rim = targetPixel(320 + 51, 240 + 51) | 0xFF000000u;
    const u32 slope = targetPixel(320 - 17, 240 + 51) | 0xFF000000u;
    const u32 beside = targetPixel(320 + 151, 240) | 0xFF000000u;
    gfx::endFrame();
    EXPECT_TRUE(colourNear(rim, 0xFF804000u, 3)) << std::hex << rim;
    EXPECT_LT(red(slope), red(rim)) << std::hex << slope;
    EXPECT_GT(red(slope), 0) << std::hex << slope;
    EXPECT_TRUE(colourNear(beside, 0xFF333333u, 3)) << std::hex << beside;
    const TerrainBlock& drawn = renderer.terrainBlocks[0];
    EXPECT_EQ(drawn.patches[0].lightCount, 1);
    EXPECT_TRUE(drawn.patches[0].materialReady);
    EXPECT_EQ(drawn.flags & 0x0F, 0x09) << "prepared once, drawn in the opaque pass";
    // drawn refers to one of the renderer's blocks, so the level is released after the last check
    // on it.
    renderer.releaseLevel();
}

} // namespace
