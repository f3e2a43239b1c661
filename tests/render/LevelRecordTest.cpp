/*
 * Writes a small level with the resource writer, then reads it back through the same record types
 * and accessors the renderer uses. checkLevelRecord answers null for a record it accepts and a
 * message for one it refuses, so each test turns on that pointer. The round trip, the damage table
 * and the death test share one sample description, and the literals in the table are chosen
 * against its counts. Accessors follow offsets stored in the block, so the tests run the check
 * before they read or edit through them.
 */
#include "scene/draw/LevelRecord.h"
#include "core/ResourceFile.h"
#include "render/SurfaceShader.h"
#include "render/Texture.h"
#include "tests/render/LevelFixtures.h"
#include "tools/resbuild/SurfaceWriter.h"

#include <gtest/gtest.h>

#include <functional>

using namespace rendertest;

namespace {

// The damage table leans on these sizes. With two cells, sky cell 2 is the first id past the end.
// Mesh 0 must keep two cell ids, two LODs and a shader whose layer 0 is named and layer 1
// embedded, because the rows edit exactly those places.
resbuild::LevelDescription sampleDescription()
{
    resbuild::LevelDescription level;
    level.nodeGraph = "levels/yard/graph";
    level.skyOrigin = {100.0f, 200.0f, 300.0f};
    level.skyCell = 1;
    level.cells.resize(2);
    level.cells[1].colour[0] = 0.25f;
    level.cells[1].fogStart = 5.0f;
    level.cells[1].fogEnd = 50.0f;
    resbuild::SurfaceShaderDesc textured = colourDesc(0, 1, 0);
    // The two layers cover both forms of a texture reference: layer 0 leads to a name, layer 1 to
    // a texture record stored inside the level.
    textured.layers.resize(2);
    textured.layers[0].textureName = "tex/stone";
    textured.layers[1].embedded = true;
    textured.layers[1].texture.frames = {{resbuild::argbTexels({0xFF00FF00u})}};
    level.models.push_back(quadModel(0, 0, 1, 1, 0, 0xFF00FF00, resbuild::surfaceShaderBytes(textured)));
    level.models.push_back(quadModel(0, 0, 1, 1, 0, 0xFF0000FF, {}));
    resbuild::LevelMesh mesh = meshOf(0, {0, 1});
    mesh.lods.push_back({1, 2000.0f});
    mesh.flags = kMeshNoShadowCaster;
    mesh.depthBias = 2.5f;
    // One bit for each matrix element that is stored. Only elements 12 and 14 are written, packed
    // without a gap, so the reader finds 7 at index 0 and -3 at index 1. Element 13 takes no
    // space.
    mesh.storedElements = 1u << 12 | 1u << 14;
    mesh.placement[12] = 7.0f;
    mesh.placement[14] = -3.0f;
    level.meshes.push_back(mesh);
    level.meshes.push_back(meshOf(1, {0}));
    return level;
}

TEST(LevelRecord, WriterAndReaderAgree)
{
    const LevelBlock block(resbuild::writeLevel(sampleDescription()));
    // These are ASSERTs because everything after them follows offsets in the block. Reading on
    // after a refusal could leave its memory.
    ASSERT_EQ(checkLevelRecord(block.words.data(), block.size), nullptr);
    ASSERT_EQ(zym::checkLevelCells(block.words.data(), block.size), nullptr);
    const LevelRecord& level = *record(block);
    EXPECT_STREQ(level.levelGraphName(), "levels/yard/graph");
    EXPECT_EQ(level.skyOrigin[2], 300.0f);
    EXPECT_EQ(level.skyCellId, 1);
    EXPECT_EQ(level.definition()->cellCount, 2u);
    const LevelCellFog& fog = cellFog(level.definition()->cells()[1]);
    EXPECT_EQ(fog.colour[0], 0.25f);
    EXPECT_EQ(fog.start, 5.0f);
    EXPECT_EQ(fog.end, 50.0f);
    ASSERT_EQ(level.levelMeshCount, 2);
    const LevelMeshRecord& mesh = level.meshes()[0];
    // The mask of stored elements shares a word with the mesh's own flags, shifted up by
    // kMeshMatrixShift. A new flag must stay clear of those bits.
    EXPECT_EQ(mesh.recordFlags, kMeshNoShadowCaster | (1u << 12 | 1u << 14) << kMeshMatrixShift);
    EXPECT_EQ(mesh.depthBias, 2.5f);
    ASSERT_EQ(mesh.cellCount, 2);
    EXPECT_EQ(mesh.cellIds.get()[1], 1);
    ASSERT_EQ(mesh.lodCount, 2);
    EXPECT_EQ(mesh.lods.get()[1].maxDistance, 2000.0f);
    EXPECT_EQ(mesh.matrixElements.get()[0], 7.0f);
    EXPECT_EQ(mesh.matrixElements.get()[1], -3.0f);
    const LevelModelRecord* model = mesh.lods.get()[0].model.get();
    ASSERT_TRUE(model->hasGeometry());
    EXPECT_EQ(model->geometry.indices.get()[5], 3);
    ASSERT_FALSE(model->shader.isNone());
    const SurfaceShader& shader = *model->shader.get();
    EXPECT_EQ(shader.colour[1], 1.0f);
    ASSERT_EQ(shader.layerCount, 2);
    EXPECT_STREQ(reinterpret_cast<const char*>(shader.layer(0).textureRef.get()), "tex/stone");
    // For an embedded texture the reference itself leads to the texture record, so layerTexture
    // must answer that same address and not a copy or a lookup result.
    EXPECT_EQ(layerTexture(shader.layer(1)),
              reinterpret_cast<const gfx::TextureRecord*>(shader.layer(1).textureRef.get())); // embedded
    EXPECT_NE(layerTexture(shader.layer(1)), nullptr);
    // The second model was given empty shader bytes, which must come back as a reference to
    // nothing and not as an empty shader.
    EXPECT_TRUE(mesh.lods.get()[1].model.get()->shader.isNone());
    EXPECT_EQ(level.terrainCount, 0);
}

TEST(LevelRecord, CellsOnlyLevelHasNoSkyAndNoMeshes)
{
    const LevelBlock block({{}, {}}, {});
    ASSERT_EQ(checkLevelRecord(block.words.data(), block.size), nullptr);
    EXPECT_EQ(record(block)->skyCellId, zym::kNoCell);
    // A level without a graph name answers null, not an empty string, so callers have to test the
    // pointer.
    EXPECT_EQ(record(block)->levelGraphName(), nullptr);
    EXPECT_EQ(record(block)->levelMeshCount, 0);
}

// Each damages one field the renderer reads; all are refused.
struct Damage {
    const char* what;
    // Edits the block in place, and may assume that the block was valid just before.
    std::function<void(LevelBlock&)> apply;
};

// The record accessors give const views. The block belongs to the test and is writable, so the
// cast only opens it for an edit. The reference points into the block's words and lasts as long as
// they do.
LevelMeshRecord& meshAt(LevelBlock& block, int i)
{
    return const_cast<LevelMeshRecord&>(record(block)->meshes()[i]);
}

// Goes through mesh 0 and its first LOD, so a row must not damage the mesh table or the LOD offset
// before calling it.
LevelModelRecord& modelOf(LevelBlock& block)
{
    return const_cast<LevelModelRecord&>(*meshAt(block, 0).lods.get()[0].model.get());
}

// Several rows sit right on a limit: index 4 is the first one refused for a quad of four vertices,
// since index 3 passes in the undamaged level. Others use offsets far beyond the block, or
// negative ones that point before the record. Clearing textureByName on layer 0 leaves the offset
// alone but makes the bytes of the name count as a texture record, which then does not fit.
const Damage kDamages[] = {
    {"graph name outside",
     [](LevelBlock& b) { const_cast<LevelRecord*>(record(b))->nodeGraphName.offset = 1 << 20; }},
    {"sky cell past the cells", [](LevelBlock& b) { const_cast<LevelRecord*>(record(b))->skyCellId = 2; }},
    {"negative mesh count", [](LevelBlock& b) { const_cast<LevelRecord*>(record(b))->levelMeshCount = -1; }},
    {"too many meshes", [](LevelBlock& b) { const_cast<LevelRecord*>(record(b))->levelMeshCount = 5000; }},
    {"mesh table outside",
     [](LevelBlock& b) { const_cast<LevelRecord*>(record(b))->levelMeshesOffset = 1 << 20; }},
    {"terrain outside", [](LevelBlock& b) { const_cast<LevelRecord*>(record(b))->terrainCount = 3; }},
    {"cell id past the cells", [](LevelBlock& b) { const_cast<u16*>(meshAt(b, 0).cellIds.get())[1] = 9; }},
    {"cell ids outside", [](LevelBlock& b) { meshAt(b, 0).cellIds.offset = -4000; }},
    {"negative LOD count", [](LevelBlock& b) { meshAt(b, 0).lodCount = -2; }},
    {"LOD entries outside", [](LevelBlock& b) { meshAt(b, 0).lods.offset = 1 << 24; }},
    {"matrix outside",
     [](LevelBlock& b) {
         meshAt(b, 0).recordFlags |= 0xFFFF0000u;
         meshAt(b, 0).matrixElements.offset = 1 << 16;
     }},
    {"index past the vertices",
     [](LevelBlock& b) { const_cast<u16*>(modelOf(b).geometry.indices.get())[2] = 4; }},
    {"index count past the record", [](LevelBlock& b) { modelOf(b).geometry.indexCount = 1 << 20; }},
    {"vertex count past the record", [](LevelBlock& b) { modelOf(b).geometry.vertexCount = 40000; }},
    {"unknown vertex format", [](LevelBlock& b) { modelOf(b).geometry.vertexFormat = 6; }},
    {"bad primitive type", [](LevelBlock& b) { modelOf(b).geometry.primitiveType = 0; }},
    {"shader layers outside", [](LevelBlock& b) { modelOf(b).shader.get()->layerCount = 1000; }},
    {"negative shader layers", [](LevelBlock& b) { modelOf(b).shader.get()->layerCount = -1; }},
    {"shader outside", [](LevelBlock& b) { modelOf(b).shader.offset = 1 << 20; }},
    {"texture name outside",
     [](LevelBlock& b) { modelOf(b).shader.get()->layer(0).textureRef.offset = 1 << 20; }},
    {"texture name before its shader record",
     [](LevelBlock& b) { modelOf(b).shader.get()->layer(0).textureRef.offset = -400; }},
    {"embedded texture overruns the record",
     [](LevelBlock& b) { modelOf(b).shader.get()->layer(0).textureByName = 0; }},
    {"embedded texture's texture-set slot set",
     [](LevelBlock& b) {
         // Layer 1 is the embedded one, so its reference can be treated as a texture record. The
         // slot must be zero in a stored level, and a single nonzero value is enough for refusal.
         reinterpret_cast<gfx::TextureRecord*>(modelOf(b).shader.get()->layer(1).textureRef.get())
             ->textureSet.value = 0x100000;
     }},
};

class LevelRecordCheck : public testing::TestWithParam<Damage> {};

TEST_P(LevelRecordCheck, RefusesDamage)
{
    // Each row gets a fresh block, so damages never add up. Passing the check first proves that
    // the later refusal comes from the damage alone.
    LevelBlock block(resbuild::writeLevel(sampleDescription()));
    ASSERT_EQ(checkLevelRecord(block.words.data(), block.size), nullptr);
    GetParam().apply(block);
    EXPECT_NE(checkLevelRecord(block.words.data(), block.size), nullptr) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Fields, LevelRecordCheck, testing::ValuesIn(kDamages));

TEST(LevelRecord, OnlyTheUsedCellsAndLodsAreChecked)
{
    resbuild::LevelDescription level = sampleDescription();
    // Cell 77 does not exist in a level of two cells, so the check would refuse it among the ids
    // it reads. The repeated zeros also show that a duplicate id is accepted.
    level.meshes[1].cells = {0, 0, 0, 0, 0, 77}; // the sixth is never read
    LevelBlock block(resbuild::writeLevel(level));
    EXPECT_EQ(checkLevelRecord(block.words.data(), block.size), nullptr);
    const LevelBlock small({{}}, {});
    // The block still holds a whole header, but the size given is four bytes short of one. The
    // check has to judge by the size argument.
    EXPECT_NE(checkLevelRecord(small.words.data(), sizeof(LevelRecord) - 4), nullptr);
}

TEST(LevelRecordDeathTest, ADamagedMeshEndsTheLoad)
{
    LevelBlock block(resbuild::writeLevel(sampleDescription()));
    // The quad has four vertices, so index 400 is refused. The load hook for the tag runs the
    // check and ends the process with code 3. EXPECT_EXIT runs this in a child process, so the
    // test program itself goes on.
    const_cast<u16*>(modelOf(block).geometry.indices.get())[0] = 400;
    EXPECT_EXIT(notifyLoadHooks(makeResourceTag("levl"), block.words.data(), block.size),
                testing::ExitedWithCode(3), "level record: a model's index is not below its vertex count");
}

} // namespace
