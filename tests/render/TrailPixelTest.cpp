// The polygon trail and the lightning drawn headless: their ribbons reach the screen through their
// render items, the trail's colours in the vertex layout's byte order.
#include "core/Scheduler.h"
#include "render/Frame.h"
#include "render/particles/EffectCamera.h"
#include "scene/World.h"
#include "scene/draw/Renderer.h"
#include "scene/draw/particles/Lightning.h"
#include "scene/draw/particles/PolyTrail.h"
#include "tests/render/LevelFixtures.h"
#include "tests/render/RenderFixture.h"
#include "tests/render/SurfaceShaders.h"
#include "tools/resbuild/LevelWriter.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

using TrailPixels = RenderTest;

// Lit without lights over a black ambient: the basic type shows the vertex colour doubled.
BuiltShader vertexColourShader()
{
    const f32 white[3] = {1, 1, 1};
    resbuild::SurfaceShaderDesc recipe =
        resbuild::flatShaderDesc(0, white, 1.0f, 0.0f, kAutomaticCode, kShaderLighting | kShaderCullNone);
    recipe.thirdColour = {0, 0, 0};
    return BuiltShader(recipe);
}

// The overlay's camera: looking down -z at the screen plane.
bool overlayCamera(EffectCamera& camera)
{
    camera.position = {320, 240, 10};
    camera.orientation = kQuatIdentity;
    return true;
}

// A trail of half red (doubled: red) drawn with the shader, its segment along y centred on
// (x, y, 0) for each x in turn.
void sweepRedTrail(PolyTrail& trail, BuiltShader& shader, f32 halfLength, f32 y,
                   std::initializer_list<f32> xs)
{
    trail.halfLength = halfLength;
    trail.maxAge = 0.0f;
    const f32 red[3] = {0.5f, 0.0f, 0.0f};
    std::copy(red, red + 3, trail.startColour);
    std::copy(red, red + 3, trail.endColour);
    trail.setLights(&shader.shader());
    for (const f32 x : xs) {
        Matrix44 segment;
        mat44Identity(segment);
        segment.setRow(2, {0, 1, 0});
        segment.setRow(3, {x, y, 0});
        trail.setSourceFromWorld(segment);
        trail.sample();
    }
}

// A vertical segment from y = 100 to y = 380 swept from x = 100 to x = 540 over the overlay
// projection.
TEST_F(TrailPixels, ARedTrailDrawsRed)
{
    BuiltShader shader = vertexColourShader();
    Scheduler scheduler;
    PolyTrail trail(&scheduler);
    sweepRedTrail(trail, shader, 140.0f, 240.0f, {100.0f, 320.0f, 540.0f});

    const f32 black[4] = {0, 0, 0, 1};
    beginOverlayFrame(black);
    trail.draw(0x4);
    EXPECT_TRUE(colourNear(targetPixel(200, 240), 0xFFFF0000, 3)) << "red, not blue";
    EXPECT_TRUE(colourNear(targetPixel(450, 200), 0xFFFF0000, 3));
    EXPECT_EQ(targetPixel(50, 240), 0xFF000000u) << "before the oldest sample";
    EXPECT_EQ(targetPixel(320, 40), 0xFF000000u) << "beyond the segment's end";
    gfx::endFrame();
}

// A bolt from (100, 240) towards (540, 240), cut into 55-pixel pieces, 40 pixels wide: straight
// without variance. The set shows once the next one starts.
TEST_F(TrailPixels, ALightningBoltDrawsItsRibbon)
{
    BuiltShader shader = vertexColourShader();
    setEffectCameraQuery(overlayCamera);
    Scheduler scheduler;
    scheduler.secondsPerTick = 1.0f / 60.0f;
    Lightning lightning(&scheduler);
    lightning.minBoltVariance = lightning.maxBoltVariance = 0.0f;
    lightning.startWidth = lightning.endWidth = 20.0f;
    lightning.segLength = 100.0f;
    lightning.branchDepth = 0;
    lightning.setUpdateRate(0.0f);
    Matrix44 m;
    mat44FromTranslation(m, {100, 240, 0});
    lightning.setMatrix(m);
    LightningLocator target;
    mat44FromTranslation(m, {540, 240, 0});
    target.setMatrix(m);
    target.radius = 0.0f;
    lightning.addLocator(&target);
    lightning.setLights(&shader.shader());
    lightning.setEnabled(true);
    scheduler.run(3, 1.0f);

    const f32 black[4] = {0, 0, 0, 1};
    beginOverlayFrame(black);
    lightning.draw(0x4);
    EXPECT_TRUE(colourNear(targetPixel(300, 240), 0xFFFFFFFF, 3));
    EXPECT_TRUE(colourNear(targetPixel(150, 225), 0xFFFFFFFF, 3)) << "within the half width";
    EXPECT_EQ(targetPixel(300, 300), 0xFF000000u) << "beside the ribbon";
    EXPECT_EQ(targetPixel(520, 240), 0xFF000000u) << "the last piece is not drawn";
    lightning.setEnabled(false);
    gfx::clear(black, 3);
    lightning.draw(0x4);
    EXPECT_EQ(targetPixel(300, 240), 0xFF000000u) << "switched off it draws nothing";
    gfx::endFrame();
    setEffectCameraQuery(nullptr);
}

// In a cell of a loaded level the trail is listed with the transparent drawables and drawn by the
// frame renderer's pass: seen from 10 above through a 90-degree-high frustum, world x maps to pixel
// 320 + 24 x along the middle row.
TEST_F(TrailPixels, ATrailInACellIsDrawnByTheFrameRenderer)
{
    resbuild::LevelDescription level;
    level.cells.resize(2);
    level.skyCell = 1;
    Renderer renderer;
    std::unique_ptr<rendertest::LevelBlock> block = rendertest::loadLevel(renderer, level);
    BuiltShader shader = vertexColourShader();
    Scheduler scheduler;
    PolyTrail trail(&scheduler);
    zym::Cell* cell = renderer.cellTable->getCellById(0);
    trail.setCellList(&cell, 1);
    sweepRedTrail(trail, shader, 1.0f, 0.0f, {-2.0f, 2.0f});

    ASSERT_TRUE(gfx::beginFrame());
    gfx::setViewport(0, 0, 640, 480);
    gfx::setFrustum(-4.0f / 3.0f, 4.0f / 3.0f, -1.0f, 1.0f, 1.0f, 100.0f);
    gfx::setCamera({0, 0, 0, 1}, {0, 0, 10});
    renderer.gather(cell);
    renderer.renderScene();
    ASSERT_EQ(renderer.main.lists[kDrawListTransparent].size(), 1u);
    EXPECT_EQ(renderer.main.lists[kDrawListTransparent][0].renderable, &trail);
    EXPECT_TRUE(colourNear(targetPixel(320, 240) | 0xFF000000u, 0xFFFF0000, 3));
    EXPECT_FALSE(colourNear(targetPixel(320 + 24 * 3, 240) | 0xFF000000u, 0xFFFF0000, 3)) << "past the trail";
    gfx::endFrame();
    trail.setCellList(nullptr, 0);
    renderer.releaseLevel();
}

} // namespace
