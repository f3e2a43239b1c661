/*
 * Builds small levels in memory, loads them into a renderer and checks how a mesh instance sets
 * itself up and prepares for drawing. Preparation takes a depth, picks a level of detail, sets the
 * pass bits from shader and fades, and fetches a render item that equal instances share. It clears
 * its own request flag unless the shader is animated, and a fade change raises it again. The tests
 * therefore set fades first, prepare next and read flags, currentLod and sharedItem last.
 */
#include "scene/draw/LevelMeshInstance.h"
#include "render/Frame.h"
#include "render/SurfaceShader.h"
#include "scene/draw/RenderItem.h"
#include "scene/draw/RenderItemCache.h"
#include "scene/draw/Renderer.h"
#include "tests/render/LevelFixtures.h"
#include "tests/render/RenderFixture.h"

#include <gtest/gtest.h>

#include <memory>

using namespace rendertest;

namespace {

// The pass bits the preparation decides, less 0x02, which it clears again for a shader that is not
// animated.
constexpr u16 kBitsUnderTest = 0x013D;

// A loaded level with a renderer, for instances built from its mesh records.
class MeshLevel : public testing::Test {
protected:
    // The assignment frees the old block only after loadLevel has released the level that was
    // using it.
    void load(const resbuild::LevelDescription& description) { block = loadLevel(renderer, description); }
    LevelMeshInstance& mesh(int i) { return renderer.levelMeshes[i]; }
    // One preparation as the gather makes it, at that depth.
    void prepare(LevelMeshInstance& instance, f32 depth)
    {
        zym::RenderEntry entry{&instance, 0, depth};
        // Raised by hand, since an earlier preparation may have cleared it.
        instance.flags |= kPassPrepare;
        instance.onStateChanged(entry);
    }

    // Declared before the renderer, so it is destroyed after it: the renderer works on records
    // inside this block.
    std::unique_ptr<LevelBlock> block;
    Renderer renderer;
};

resbuild::LevelDescription levelWithModels(int cellCount, int modelCount)
{
    resbuild::LevelDescription level;
    level.cells.resize(std::size_t(cellCount));
    for (int i = 0; i < modelCount; ++i)
        level.models.push_back(quadModel(0, 0, 1, 1, 0, 0xFFFFFFFF, shaderOfColour(1, 1, 1)));
    return level;
}

TEST_F(MeshLevel, InitKeepsFiveCellsFourLodsAndTheStoredMatrixElements)
{
    resbuild::LevelDescription level = levelWithModels(7, 1);
    // The first five entries are read: 0, 1, none, 2 and 3. That makes four cells, and the ids 4
    // and 5 are dropped.
    resbuild::LevelMesh placed = meshOf(0, {0, 1, zym::kNoCell, 2, 3, 4, 5});
    // With the one from meshOf this makes six levels of detail at 1000, 2000, 2001 and so on. Four
    // are kept, so the draw distance is the fourth, 2002.
    for (int i = 0; i < 5; ++i)
        placed.lods.push_back({0, 2000.0f + f32(i)});
    // Bits 12 and 13 name the matrix elements the record stores, row 3 columns 0 and 1. The others
    // keep their identity values, as the check of element (0, 0) shows.
    placed.storedElements = 1u << 12 | 1u << 13;
    placed.placement[12] = 5.0f;
    placed.placement[13] = -2.0f;
    const f32 bounds[6] = {0, 0, 0, 1, 1, 1};
    std::copy(bounds, bounds + 6, placed.localBounds);
    level.meshes.push_back(placed);
    load(level);

    LevelMeshInstance& instance = mesh(0);
    EXPECT_EQ(instance.cellCount, 4); // five ids read, one of them none
    EXPECT_TRUE(renderer.cellTable->getCellById(3)->contains(&instance));
    EXPECT_FALSE(renderer.cellTable->getCellById(4)->contains(&instance));
    EXPECT_EQ(instance.lodCount, 4);
    EXPECT_EQ(instance.drawDistance(), 2002.0f);
    EXPECT_EQ(instance.flags, kPassPrepare);
    EXPECT_EQ(instance.fade, 1.0f);
    EXPECT_EQ(instance.placement(3, 0), 5.0f);
    EXPECT_EQ(instance.placement(3, 1), -2.0f);
    EXPECT_EQ(instance.placement(0, 0), 1.0f);
    // Moves the local box of 0 to 1 by (5, -2), so the smallest x is 5 and the largest y is 1 - 2
    // = -1.
    instance.updateRenderBounds();
    EXPECT_EQ(instance.renderBounds.min.x, 5.0f);
    EXPECT_EQ(instance.renderBounds.max.y, -1.0f);

    zym::Cell* moved[1] = {renderer.cellTable->getCellById(6)};
    // Replaces the whole set of cells, so the instance must also leave the cells it was in.
    instance.setCells(moved, 1);
    EXPECT_FALSE(renderer.cellTable->getCellById(0)->contains(&instance));
    EXPECT_TRUE(moved[0]->contains(&instance));
}

struct LodCase {
    f32 depth;
    int lod; // -1: none
};

// The distances are 10, 20 and 30, and a depth equal to a distance still belongs to it. The last
// level holds on for another 16, so 46 is drawn and 46.001 is not.
const LodCase kLodCases[] = {{0.0f, 0}, {10.0f, 0}, {10.5f, 1}, {30.0f, 2}, {46.0f, 2}, {46.001f, -1}};

class LevelMeshLod : public MeshLevel, public testing::WithParamInterface<LodCase> {};

TEST_P(LevelMeshLod, ChoosesByDepthWithAMarginPastTheLast)
{
    resbuild::LevelDescription level = levelWithModels(1, 3);
    resbuild::LevelMesh placed = meshOf(0, {0}, 10.0f);
    placed.lods.push_back({1, 20.0f});
    placed.lods.push_back({2, 30.0f});
    level.meshes.push_back(placed);
    load(level);
    prepare(mesh(0), GetParam().depth);
    if (GetParam().lod < 0) {
        EXPECT_EQ(mesh(0).currentLod, nullptr);
        // The sort key of an instance with nothing to draw.
        EXPECT_EQ(mesh(0).getSortKey(), -2);
    } else {
        EXPECT_EQ(mesh(0).currentLod, &mesh(0).lods[GetParam().lod]) << GetParam().depth;
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, LevelMeshLod, testing::ValuesIn(kLodCases));

struct PassCase {
    const char* what;
    u32 type;
    f32 opacity;
    f32 glow;
    // Anything below 1 moves an opaque shader to the translucent bits, even 0.999.
    f32 fadeB;
    // The full set of bits; the test masks it with kBitsUnderTest, so 0x0B is compared as 0x09.
    u16 bits;
};

const PassCase kPassCases[] = {
    {"plain opaque", 0, 1.0f, 0.0f, 1.0f, 0x0B},
    {"glowing opaque", 0, 1.0f, 0.5f, 1.0f, 0x13},
    {"glow-only opaque", 26, 1.0f, 0.0f, 1.0f, 0x12},
    {"translucent", 0, 0.5f, 0.0f, 1.0f, 0x106},
    {"fading", 0, 1.0f, 0.0f, 0.999f, 0x106},
    {"glowing translucent", 0, 0.5f, 1.0f, 1.0f, 0x26},
    {"glow-only translucent", 26, 0.5f, 0.0f, 1.0f, 0x22},
};

class LevelMeshPasses : public MeshLevel, public testing::WithParamInterface<PassCase> {};

TEST_P(LevelMeshPasses, PreparationChoosesThePassBits)
{
    const PassCase& row = GetParam();
    resbuild::LevelDescription level;
    level.cells.resize(1);
    level.models.push_back(
        quadModel(0, 0, 1, 1, 0, 0xFFFFFFFF, shaderOfColour(1, 1, 1, row.opacity, row.type, row.glow)));
    level.meshes.push_back(meshOf(0, {0}));
    load(level);
    // Set before the preparation, because the bits are worked out from the fades at that moment.
    mesh(0).setFadeB(row.fadeB);
    prepare(mesh(0), 1.0f);
    EXPECT_EQ(mesh(0).flags & kBitsUnderTest, row.bits & kBitsUnderTest) << row.what;
    EXPECT_EQ(mesh(0).flags & kPassPrepare, 0) << "not animated: prepared again only on a fade change";
    mesh(0).setFadeA(0.5f);
    EXPECT_NE(mesh(0).flags & kPassPrepare, 0);
}

INSTANTIATE_TEST_SUITE_P(Shaders, LevelMeshPasses, testing::ValuesIn(kPassCases));

TEST_F(MeshLevel, HiddenByFadeANothingBeyondAndPostOpaqueHook)
{
    resbuild::LevelDescription level = levelWithModels(1, 1);
    level.models.push_back(quadModel(0, 0, 1, 1, 0, 0xFFFFFFFF, shaderOfColour(1, 1, 1, 1, 19)));
    level.meshes.push_back(meshOf(0, {0}));
    level.meshes.push_back(meshOf(1, {0}));
    load(level);
    // A fade of zero leaves no level of detail and no pass bits, although the depth is well within
    // range.
    mesh(0).setFadeA(0.0f);
    prepare(mesh(0), 1.0f);
    EXPECT_EQ(mesh(0).currentLod, nullptr);
    EXPECT_EQ(mesh(0).flags & kBitsUnderTest, 0);
    // The flag is a global that preparation raises, so it is cleared first to show that mesh 1
    // raises it, and again afterwards for later tests.
    postOpaqueHookNeeded = false;
    prepare(mesh(1), 1.0f);
    EXPECT_TRUE(postOpaqueHookNeeded);
    postOpaqueHookNeeded = false;
}

TEST_F(MeshLevel, AShaderOnTheMaterialClockIsPreparedAtEveryGather)
{
    resbuild::SurfaceShaderDesc scrolling = colourDesc(1, 1, 1);
    scrolling.layers.resize(1);
    // One scrolling layer is enough to mark the model as animated, and then the request flag stays
    // up after each preparation.
    scrolling.layers[0].uScrollSpeed = 0.5f;
    resbuild::LevelDescription level = levelWithModels(1, 0);
    level.models.push_back(quadModel(0, 0, 1, 1, 0, 0xFFFFFFFF, resbuild::surfaceShaderBytes(scrolling)));
    level.meshes.push_back(meshOf(0, {0}));
    load(level);
    prepare(mesh(0), 1.0f);
    ASSERT_NE(mesh(0).currentLod, nullptr);
    EXPECT_EQ(mesh(0).currentLod->model->animated, 1u);
    EXPECT_NE(mesh(0).flags & kPassPrepare, 0);
    EXPECT_EQ(mesh(0).sharedItem->item->shader, mesh(0).currentLod->model);
}

TEST_F(MeshLevel, IdenticalPlacementsShareOneRenderItem)
{
    resbuild::LevelDescription level = levelWithModels(2, 1);
    level.meshes.push_back(meshOf(0, {0}));
    level.meshes.push_back(meshOf(0, {0}));
    level.meshes.push_back(meshOf(0, {1}));
    load(level);
    for (int i = 0; i < 3; ++i)
        prepare(mesh(i), 1.0f);
    ASSERT_NE(mesh(0).sharedItem, nullptr);
    EXPECT_EQ(mesh(0).sharedItem, mesh(1).sharedItem);
    // One reference for each of the two instances. Mesh 2 has the same model but another cell, so
    // it gets its own item and the cache holds two.
    EXPECT_EQ(mesh(0).sharedItem->refCount, 2);
    EXPECT_EQ(mesh(0).getSortKey(), mesh(1).getSortKey());
    EXPECT_NE(mesh(2).sharedItem, mesh(0).sharedItem); // other cells
    EXPECT_EQ(renderItemCache().size(), 2u);

    mesh(1).setFadeA(0.5f); // a new key: its own item, the old one keeps one reference
    prepare(mesh(1), 1.0f);
    EXPECT_NE(mesh(1).sharedItem, mesh(0).sharedItem);
    EXPECT_EQ(mesh(0).sharedItem->refCount, 1);
    EXPECT_EQ(mesh(1).sharedItem->item->alphaScale, 0.5f);
    // Releasing the level gives back the items of all three instances, which empties the cache.
    renderer.releaseLevel();
    EXPECT_EQ(renderItemCache().size(), 0u);
}

} // namespace
