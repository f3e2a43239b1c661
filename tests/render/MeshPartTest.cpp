/*
 * Initialises MeshPart objects from descriptors written behind a real level record, then checks
 * what they take over, how a move marks them and their cells, and how values and shaders are
 * changed. Descriptors, models and shaders all lie in one word block and refer to each other by
 * self-relative offsets. The block must therefore reach its final size before anything keeps an
 * address in it. Bounds are worked out when asked for, while the draw record is filled by the
 * prepare step.
 */
#include "scene/draw/MeshPart.h"
#include "render/SurfaceShader.h"
#include "scene/draw/RenderItemCache.h"
#include "scene/draw/Renderer.h"
#include "tests/render/LevelFixtures.h"
#include "tests/render/MeshPartFixtures.h"

#include <gtest/gtest.h>

#include <memory>

using namespace rendertest;
using parttest::PartLayout;

namespace {

// A loaded level of seven cells and two quad models, with room behind the level record for part
// descriptors that reach its models.
class MeshPartLevel : public testing::Test {
protected:
    void SetUp() override
    {
        resbuild::LevelDescription level;
        level.cells.resize(7);
        level.models.push_back(quadModel(0, 0, 1, 1, 0, 0xFFFFFFFF, shaderOfColour(1, 1, 1)));
        level.models.push_back(quadModel(0, 0, 2, 2, 0, 0xFFFFFFFF, shaderOfColour(0, 1, 0)));
        level.meshes.push_back(meshOf(0, {0}));
        level.meshes.push_back(meshOf(1, {0}));
        block = std::make_unique<LevelBlock>(resbuild::writeLevel(level));
        ASSERT_EQ(checkLevelRecord(block->words.data(), block->size), nullptr);
        levelWords = block->words.size();
        // Resizing may move the words, which would leave the renderer, the models and all parts
        // with stale addresses. The 256 extra words are room for the descriptors, at 64 words a
        // part.
        block->words.resize(levelWords + 256); // before the renderer holds addresses in it
        renderer.init(record(*block), 0);
        for (int i = 0; i < 2; ++i)
            models[i] = record(*block)->meshes()[i].lods.get()[0].model.get();
    }
    // Members are destroyed in reverse order, so the block goes before the renderer. Releasing
    // here lets go of the level while its words still exist.
    void TearDown() override { renderer.releaseLevel(); }

    // Each call writes to the same place, so an earlier descriptor, and any reference a part holds
    // into it, changes with the next call.
    const MeshPartDescriptor& descriptor(const PartLayout& layout)
    {
        return *parttest::writeParts(block->words.data() + levelWords, {layout});
    }
    zym::Cell* cell(u16 id) const { return renderer.cellTable->getCellById(id); }
    // Raises kPassPrepare by hand and hands the entry straight to the part, so a test gets its
    // draw record and cachedState without running a frame.
    void prepare(MeshPart& part)
    {
        zym::RenderEntry entry{&part, 0, 1.0f};
        part.flags |= kPassPrepare;
        part.onStateChanged(entry);
    }

    Renderer renderer;
    std::unique_ptr<LevelBlock> block;
    size_t levelWords = 0;
    const LevelModelRecord* models[2] = {};
};

TEST_F(MeshPartLevel, InitTakesTheDescriptorClampingCellsAndMaterials)
{
    SurfaceShader* shader = models[0]->shader.get();
    PartLayout layout;
    // Bits 12 and 14 of the matrix mask name row 3, columns 0 and 2. The two packed elements 5 and
    // -2 go there, and column 1 in between keeps its 0.
    layout.flags = 0x1 | 1u << (kPartMatrixShift + 12) | 1u << (kPartMatrixShift + 14);
    layout.model = models[0];
    // Only the first five ids are read: 0, 1, none, 2 and 3, which makes four cells. Ids 4 and 5
    // are dropped.
    layout.cells = {0, 1, zym::kNoCell, 2, 3, 4, 5};
    // Five entries are cut to kMaxPartMaterials. The null one still has a reference word, so its
    // reference is set while its material is null.
    layout.materials = {shader, nullptr, shader, shader, shader};
    layout.elements = {5.0f, -2.0f};

    MeshPart entered;
    entered.init(descriptor(layout), renderer.cellTable, true);
    EXPECT_EQ(entered.cellCount, 4); // five ids read, one of them none
    EXPECT_TRUE(cell(3)->contains(&entered));
    EXPECT_FALSE(cell(4)->contains(&entered));
    EXPECT_TRUE(entered.isFlagged());
    EXPECT_EQ(entered.localMatrix(3, 0), 5.0f);
    EXPECT_EQ(entered.localMatrix(3, 2), -2.0f);
    EXPECT_EQ(entered.localMatrix(3, 1), 0.0f);
    ASSERT_EQ(entered.lodCount, 1);
    EXPECT_EQ(entered.lods[0].record, models[0]);
    EXPECT_EQ(entered.lods[0].model, shader);
    ASSERT_EQ(entered.materialCount, kMaxPartMaterials);
    EXPECT_EQ(entered.materials[0].material, shader);
    EXPECT_NE(entered.materials[1].reference, nullptr);
    EXPECT_EQ(entered.materials[1].material, nullptr);
    EXPECT_EQ(entered.materials[3].value, 3.5f);
    EXPECT_EQ(entered.baseValue(), 0.0f);
    // The box reaches from -1 to 1 and the part's matrix moves it by 5, so it starts at 4.
    EXPECT_EQ(entered.getBounds().min.x, 4.0f);

    layout.flags = 0;
    layout.model = nullptr;
    layout.materialCount = -3; // a negative count is none
    MeshPart apart;
    // The layout still lists cells, but with the last argument false the part enters none of them.
    apart.init(descriptor(layout), renderer.cellTable, false);
    EXPECT_EQ(apart.cellCount, 0);
    EXPECT_FALSE(cell(0)->contains(&apart));
    EXPECT_FALSE(apart.isFlagged());
    EXPECT_EQ(apart.lodCount, 0);
    EXPECT_EQ(apart.materialCount, 0);
}

TEST_F(MeshPartLevel, AMoveMarksThePartAndItsCellsCountItOnceUntilPrepared)
{
    PartLayout layout;
    layout.model = models[0];
    layout.cells = {0, 1};
    MeshPart part;
    part.init(descriptor(layout), renderer.cellTable, true);
    // Entering the cells may already have counted, so only the difference is checked.
    const u32 before[2] = {cell(0)->dirtyCount, cell(1)->dirtyCount};

    Matrix44 world;
    mat44FromTranslation(world, {10.0f, 0.0f, 0.0f});
    part.moveTo(world);
    // All three bits are expected at once: changed, bounds dirty and lights dirty.
    EXPECT_EQ(part.flags & (zym::kRenderChanged | zym::kRenderBoundsDirty | zym::kRenderLightsDirty), 0x602);
    EXPECT_EQ(part.cachedState, 0);
    world(3, 0) = 20.0f;
    part.moveTo(world); // bounds still dirty: not counted again
    EXPECT_EQ(cell(0)->dirtyCount, before[0] + 1);
    EXPECT_EQ(cell(1)->dirtyCount, before[1] + 1);

    // Bounds and drawing follow the part's matrix under the world matrix.
    EXPECT_EQ(part.getBounds().min.x, 19.0f);
    EXPECT_EQ(part.getBounds().max.x, 21.0f);
    prepare(part);
    ASSERT_NE(part.currentLod, nullptr);
    // The draw record points at the placement inside the part, so the part must stay where it is
    // in memory while the record is in use.
    EXPECT_EQ(part.drawRecord.world, &part.placement);
    EXPECT_EQ(part.placement(3, 0), 20.0f);
    EXPECT_EQ(part.cachedState, 1);
}

TEST_F(MeshPartLevel, ScalarsMarkChangesAndRemapSwapsModelAndMaterials)
{
    SurfaceShader* first = models[0]->shader.get();
    SurfaceShader* second = models[1]->shader.get();
    PartLayout layout;
    layout.model = models[0];
    layout.materials = {first, second};
    MeshPart part;
    part.init(descriptor(layout), renderer.cellTable, false);
    prepare(part);

    struct Case {
        void (MeshPart::*set)(f32);
        f32 value;
        bool changed;
    };
    // Both values start at 1, so setting 1 marks nothing and only a real change does.
    const Case cases[] = {{&MeshPart::setFloatA, 1.0f, false},
                          {&MeshPart::setFloatA, 0.5f, true},
                          {&MeshPart::setFloatB, 1.0f, false},
                          {&MeshPart::setFloatB, 0.0f, true}};
    for (const Case& c : cases) {
        // Cleared before each case, or the mark left by the previous one would hide a missing
        // change. The cast is needed because ~ widens to int.
        part.flags &= u16(~kPassPrepare);
        (part.*c.set)(c.value);
        EXPECT_EQ((part.flags & kPassPrepare) != 0, c.changed) << c.value;
    }
    part.setBaseValue(0.25f);
    EXPECT_EQ(part.baseValue(), 0.25f);

    // Replaces the shader in the model and in the matching materials. The second material already
    // used the new one and stays as it is.
    part.remap({{first, second}});
    EXPECT_EQ(part.lods[0].model, second);
    EXPECT_EQ(part.materials[0].material, second);
    EXPECT_EQ(part.materials[1].material, second);
}

} // namespace
