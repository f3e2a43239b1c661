#include "render/Frame.h"
#include "render/RenderItemCache.h"
#include "render/RenderItemStub.h"
#include "render/Renderer.h"
#include "tests/render/LevelFixtures.h"
#include "tests/render/RenderFixture.h"

#include <gtest/gtest.h>

#include <memory>

using namespace rendertest;

namespace {

// Seen from 10 above the floor through a 90-degree-high frustum on 640 x 480, world x maps to
// pixel 320 + 24 x along the middle row.
int pixelX(f32 x)
{
    return int(320.0f + 24.0f * x);
}

resbuild::LevelMesh flatMesh(int model, std::vector<u16> cells, f32 x0, f32 x1, f32 z)
{
    resbuild::LevelMesh placed = meshOf(model, std::move(cells));
    const f32 bounds[6] = {x0, -1, z, x1, 1, z};
    std::copy(bounds, bounds + 6, placed.localBounds);
    return placed;
}

// Cells: 0 where the camera stands, 1 below it through a portal, 2 closed off, 3 an empty sky.
resbuild::LevelDescription roomsLevel()
{
    resbuild::LevelDescription level;
    level.cells.resize(4);
    level.skyCell = 3;
    const f32 grey[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    std::copy(grey, grey + 4, level.cells[3].colour);
    resbuild::LevelPortal portal;
    portal.firstCell = 0;
    portal.secondCell = 1;
    portal.vertices = {{-2, -2, 5}, {2, -2, 5}, {2, 2, 5}, {-2, 2, 5}}; // its front faces the camera
    level.portals.push_back(portal);

    level.models.push_back(quadModel(-8, -1, -4, 1, 0, 0xFFFFFFFF, shaderOfColour(0, 1, 0)));
    level.models.push_back(quadModel(-6, -1, -4, 1, 0.5f, 0xFFFFFFFF, shaderOfColour(1, 0, 0, 0.5f)));
    level.models.push_back(quadModel(-1, -1, 1, 1, 0, 0xFFFFFFFF, shaderOfColour(0, 0, 1)));
    level.models.push_back(quadModel(6, -1, 8, 1, 0, 0xFFFFFFFF, shaderOfColour(1, 0, 0)));
    level.meshes.push_back(flatMesh(0, {0}, -8, -4, 0));
    level.meshes.push_back(flatMesh(1, {0}, -6, -4, 0.5f));
    level.meshes.push_back(flatMesh(2, {1}, -1, 1, 0));
    level.meshes.push_back(flatMesh(3, {2}, 6, 8, 0));
    return level;
}

class RendererDraw : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        renderer = std::make_unique<Renderer>();
        block = loadLevel(*renderer, roomsLevel());
    }
    void TearDown() override
    {
        renderer.reset();
        RenderTest::TearDown();
    }
    // One frame of the scene from above the floor; the pixels are read before it ends.
    void drawFrame()
    {
        ASSERT_TRUE(gfx::beginFrame());
        gfx::setViewport(0, 0, 640, 480);
        gfx::setFrustum(-4.0f / 3.0f, 4.0f / 3.0f, -1.0f, 1.0f, 1.0f, 100.0f);
        gfx::setCamera({0, 0, 0, 1}, {0, 0, 10});
        renderer->gather(renderer->cellTable->getCellById(0));
        renderer->renderScene();
    }
    u32 pixel(f32 x) { return targetPixel(pixelX(x), 240) | 0xFF000000u; } // colour only

    std::unique_ptr<LevelBlock> block;
    std::unique_ptr<Renderer> renderer;
};

TEST_F(RendererDraw, MeshesOfTheVisibleCellsAreDrawnTransparentOverOpaque)
{
    drawFrame();
    EXPECT_TRUE(colourNear(pixel(-7.0f), 0xFF00FF00)) << "opaque, in the camera's cell";
    EXPECT_TRUE(colourNear(pixel(-4.5f), 0xFF808000, 3)) << "half red over the green";
    EXPECT_TRUE(colourNear(pixel(0.0f), 0xFF0000FF)) << "through the portal";
    EXPECT_TRUE(colourNear(pixel(7.0f), 0xFF333333)) << "closed-off cell: the sky's flat colour";
    EXPECT_TRUE(colourNear(pixel(11.0f), 0xFF333333));
    gfx::endFrame();

    ASSERT_EQ(renderer->main.lists[kDrawListOpaque].size(), 2u);
    ASSERT_EQ(renderer->main.lists[kDrawListTransparent].size(), 1u);
    EXPECT_EQ(renderer->main.lists[kDrawListTransparent][0].renderable, &renderer->levelMeshes[1]);
}

TEST_F(RendererDraw, AClosedPortalHidesTheCellBehindIt)
{
    renderer->cellTable->portals[0].portalFlags |= zym::kPortalClosed;
    drawFrame();
    EXPECT_TRUE(colourNear(pixel(0.0f), 0xFF333333));
    EXPECT_TRUE(colourNear(pixel(-7.0f), 0xFF00FF00));
    gfx::endFrame();
}

TEST_F(RendererDraw, SameItemDrawsAgainWithTheBoundStateAndCasterPassHonoursTheFlag)
{
    resbuild::LevelDescription level;
    level.cells.resize(1);
    level.models.push_back(quadModel(-2, -1, 2, 1, 0, 0xFFFFFFFF, shaderOfColour(1, 1, 1)));
    level.meshes.push_back(flatMesh(0, {0}, -2, 2, 0));
    level.meshes.push_back(flatMesh(0, {0}, -2, 2, 0));
    level.meshes.back().flags = kMeshNoShadowCaster;
    block = loadLevel(*renderer, level);
    drawFrame();
    gfx::endFrame();
    LevelMeshInstance& first = renderer->levelMeshes[0];
    ASSERT_EQ(first.sharedItem, renderer->levelMeshes[1].sharedItem);
    EXPECT_EQ(first.sharedItem->item->drawCount, 2u);
    EXPECT_EQ(first.sharedItem->item->reuseCount, 1u);

    RenderItemStub& caster = casterRenderItem();
    const SurfaceShaderStub* shader = first.currentLod->model;
    caster.setLights(nullptr, shader);
    const u32 before = caster.drawCount;
    ASSERT_TRUE(gfx::beginFrame());
    const zym::RenderEntry entry{&first, 0, 0};
    first.render(kPassShadowCaster, entry);
    renderer->levelMeshes[1].render(kPassShadowCaster, entry);
    gfx::endFrame();
    EXPECT_EQ(caster.drawCount, before + 1);
    caster.init();
}

} // namespace
