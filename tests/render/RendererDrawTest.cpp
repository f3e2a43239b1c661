#include "core/DebugOption.h"
#include "core/ResourceFile.h"
#include "core/ResourceManager.h"
#include "render/Frame.h"
#include "render/Light.h"
#include "render/RenderOptions.h"
#include "scene/draw/RenderItem.h"
#include "scene/draw/RenderItemCache.h"
#include "scene/draw/Renderer.h"
#include "tests/render/LevelFixtures.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/ResourceFiles.h"
#include "tests/support/TempDir.h"
#include "tools/resbuild/SurfaceWriter.h"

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

    level.models.push_back(quadModel(-8, -1, -4, 1, 0, kBlackVertices, shaderOfColour(0, 1, 0)));
    level.models.push_back(quadModel(-6, -1, -4, 1, 0.5f, kBlackVertices, shaderOfColour(1, 0, 0, 0.5f)));
    level.models.push_back(quadModel(-1, -1, 1, 1, 0, kBlackVertices, shaderOfColour(0, 0, 1)));
    level.models.push_back(quadModel(6, -1, 8, 1, 0, kBlackVertices, shaderOfColour(1, 0, 0)));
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
        beginView();
        renderer->gather(renderer->cellTable->getCellById(0));
        renderer->renderScene();
    }
    void beginView()
    {
        ASSERT_TRUE(gfx::beginFrame());
        gfx::setViewport(0, 0, 640, 480);
        gfx::setFrustum(-4.0f / 3.0f, 4.0f / 3.0f, -1.0f, 1.0f, 1.0f, 100.0f);
        gfx::setCamera({0, 0, 0, 1}, {0, 0, 10});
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

// A fading portal with a colour of its own fills its polygon with it, more opaque as the camera
// goes further: nothing before the fade starts, half alpha halfway, opaque past the fade's end,
// where the cell behind is no longer drawn; 0.3 alpha throughout with constant translucency; never
// a white one. Portals stand in both the portal pass and the transparent pass, so a translucent
// fill is blended twice: red over blue at 0.5, twice, leaves three quarters red.
TEST_F(RendererDraw, AFadingPortalFillsItsPolygonWithItsColour)
{
    struct Case {
        const char* what;
        u32 flags;
        f32 green; // of the portal's colour, otherwise red; 1 makes it white
        f32 fadeStart, fadeEnd;
        u32 expected;
    };
    constexpr u32 kFade = zym::kPortalFadeToSecond, kConstant = zym::kPortalConstantTranslucency;
    // The camera stands 5 from the portal; the blue quad lies behind it, the grey sky past it.
    const Case cases[] = {
        {"halfway through the fade", kFade, 0, 0, 10, 0xFFBF0040},
        {"past the fade's end", kFade, 0, 0, 4, 0xFFFF0000},
        {"before the fade starts", kFade, 0, 6, 10, 0xFF0000FF},
        {"constant translucency", kFade | kConstant, 0, 0, 10, 0xFF82007D},
        {"white, past the end", kFade, 1, 0, 4, 0xFF333333},
    };
    zym::Portal& portal = renderer->cellTable->portals[0];
    for (const Case& c : cases) {
        const f32 colour[4] = {1.0f, c.green, c.green, 1.0f};
        std::copy(colour, colour + 4, portal.colour);
        portal.portalFlags = (portal.portalFlags & ~(kFade | kConstant)) | c.flags;
        portal.fadeStart = c.fadeStart;
        portal.fadeEnd = c.fadeEnd;
        drawFrame();
        EXPECT_TRUE(colourNear(pixel(0.0f), c.expected, 4)) << c.what << ": " << std::hex << pixel(0.0f);
        EXPECT_TRUE(colourNear(pixel(-7.0f), 0xFF00FF00)) << c.what << ": outside the portal";
        gfx::endFrame();
    }
}

// One cell with the given models, each placed once, and an empty grey sky.
resbuild::LevelDescription singleCellLevel(std::vector<resbuild::LevelModel> models)
{
    resbuild::LevelDescription level;
    level.cells.resize(2);
    level.skyCell = 1;
    const f32 grey[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    std::copy(grey, grey + 4, level.cells[1].colour);
    level.models = std::move(models);
    for (std::size_t i = 0; i < level.models.size(); ++i)
        level.meshes.push_back(flatMesh(int(i), {0}, -10, 10, 0));
    return level;
}

TEST_F(RendererDraw, ATexturedLayerShowsTheSurfResourceItNames)
{
    TempDir dir;
    resbuild::SurfaceDescription texture;
    texture.frames = {{resbuild::argbTexels({0xFFFF8000u})}};
    resbuild::ResourceFileWriter writer;
    writer.add("tex/amber", makeResourceTag("surf"), resbuild::writeSurface(texture));
    writeResourceFile("textures.res", writer);
    ResourceGroup* group = createResourceGroup(1 << 16, 8);
    group->load("textures.res", false, true);

    const f32 white[3] = {1, 1, 1};
    resbuild::SurfaceShaderDesc recipe =
        resbuild::flatShaderDesc(0, white, 1.0f, 0.0f, kAutomaticCode, kShaderCullNone);
    recipe.layers.resize(1);
    recipe.layers[0].textureName = "tex/amber";
    block = loadLevel(*renderer, singleCellLevel({quadModel(-2, -1, 2, 1, 0, kBlackVertices,
                                                            resbuild::surfaceShaderBytes(recipe))}));
    drawFrame();
    // Unlit, the basic type doubles the texel times the 0.5 grey diffuse: the texel as it is.
    EXPECT_TRUE(colourNear(pixel(0.0f), 0xFFFF8000, 3));
    EXPECT_TRUE(colourNear(pixel(5.0f), 0xFF333333)) << "beside the quad: the sky's colour";
    gfx::endFrame();
    EXPECT_NE(renderer->levelMeshes[0].sharedItem->item->material.stages[0].texture, nullptr);
    renderer->releaseLevel();
    destroyResourceGroup(group);
}

// Lit, the diffuse colour is the ambient (black here) plus each light of the mesh's light list
// times the shader's colour plus the vertex colour, and the basic type doubles it.
TEST_F(RendererDraw, ALightOfTheMeshsCellLightsItsMaterial)
{
    const f32 white[3] = {1, 1, 1};
    resbuild::SurfaceShaderDesc recipe =
        resbuild::flatShaderDesc(0, white, 1.0f, 0.0f, kAutomaticCode, kShaderLighting | kShaderCullNone);
    recipe.thirdColour = {0, 0, 0};
    const resbuild::LevelDescription level =
        singleCellLevel({quadModel(-2, -1, 2, 1, 0, 0xFF404040u, resbuild::surfaceShaderBytes(recipe))});
    block = loadLevel(*renderer, level);
    drawFrame();
    EXPECT_TRUE(colourNear(pixel(0.0f), 0xFF808080, 3)) << "no lights: the vertex colour doubled";
    gfx::endFrame();

    gfx::Light sun;
    sun.init();
    sun.type = gfx::kLightDirectional;
    sun.setEnabled(true);
    sun.setDirection(0, 0, 1); // towards the light: straight above the quad
    sun.setColour(0.125f, 0.25f, 0.0f);
    block = loadLevel(*renderer, level);
    renderer->cellTable->getCellById(0)->addLightRef(&sun);
    drawFrame();
    EXPECT_TRUE(colourNear(pixel(0.0f), 0xFFBFFF80, 3)) << "2 x (light + vertex colour)";
    gfx::endFrame();
    const LevelMeshInstance& mesh = renderer->levelMeshes[0];
    ASSERT_EQ(mesh.lightCount, 1);
    EXPECT_EQ(mesh.sharedItem->item->material.lights[0], &sun);
    renderer->releaseLevel();
}

struct ReuseCase {
    f32 option;      // "renderer/reuse shaders"
    bool fullRedraw; // the second placement binds the item again
};

class RendererReuse : public RendererDraw, public testing::WithParamInterface<ReuseCase> {};

// The second placement of one item draws with the state the first bound. It carries the per-draw
// flag (pass bit 0x1000), which only a full draw writes into the item's material.
TEST_P(RendererReuse, TheSecondPlacementOfAnItemReusesItsBoundState)
{
    DebugOption* reuse = gfx::g_optionReuseShaders;
    const f32 saved = reuse->value;
    reuse->value = GetParam().option;
    resbuild::LevelDescription level =
        singleCellLevel({quadModel(-2, -1, 2, 1, 0, kBlackVertices, shaderOfColour(1, 1, 1))});
    level.meshes.push_back(level.meshes[0]);
    block = loadLevel(*renderer, level);
    beginView();
    renderer->gather(renderer->cellTable->getCellById(0));
    const std::vector<DrawListEntry>& opaque = renderer->main.lists[kDrawListOpaque];
    ASSERT_EQ(opaque.size(), 2u);
    opaque[1].renderable->flags |= kPassDrawFlag;
    renderer->runPass(opaque, kPassOpaque); // in list order: the flagged placement draws second
    gfx::endFrame();
    reuse->value = saved;
    LevelMeshInstance& first = renderer->levelMeshes[0];
    ASSERT_EQ(first.sharedItem, renderer->levelMeshes[1].sharedItem);
    EXPECT_EQ(first.sharedItem->drawStamp, renderer->visitStamp);
    EXPECT_EQ((first.sharedItem->item->material.flags & 0x100u) != 0, GetParam().fullRedraw);
}

INSTANTIATE_TEST_SUITE_P(Option, RendererReuse,
                         testing::Values(ReuseCase{1.0f, false}, ReuseCase{0.0f, true}));

TEST_F(RendererDraw, TheCasterPassSkipsPlacementsFlaggedOutOfIt)
{
    resbuild::LevelDescription level =
        singleCellLevel({quadModel(-2, -1, 2, 1, 0, kBlackVertices, shaderOfColour(1, 1, 1))});
    level.meshes.push_back(level.meshes[0]);
    level.meshes.back().flags = kMeshNoShadowCaster;
    block = loadLevel(*renderer, level);
    drawFrame();
    gfx::endFrame();
    LevelMeshInstance& first = renderer->levelMeshes[0];
    RenderItem& caster = casterRenderItem();
    caster.setShader(first.currentLod->model);
    ASSERT_TRUE(gfx::beginFrame());
    gfx::g_frame.drawFilter = true; // counts the draws
    const zym::RenderEntry entry{&first, 0, 0};
    first.render(kPassShadowCaster, entry);
    renderer->levelMeshes[1].render(kPassShadowCaster, entry);
    EXPECT_EQ(gfx::g_frame.drawNumber, 1u);
    gfx::g_frame.drawFilter = false;
    gfx::endFrame();
    caster.init();
}

} // namespace
