#include "app/Application.h"
#include "app/World.h"
#include "render/Frame.h"
#include "scene/CameraStack.h"
#include "scene/EnvironmentVolume.h"
#include "scene/draw/Renderer.h"
#include "tests/render/LevelFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// A camera standing in a cell of the level, with a lens of its own distance value.
class CellCamera : public CameraObject {
public:
    zym::Cell* currentCell() const override { return cell; }
    f32 distanceScale() const override { return scale; }
    Vec3 position() const override { return at; }

    zym::Cell* cell = nullptr;
    f32 scale = 1.0f;
    Vec3 at{0.0f, 0.0f, 0.0f};
};

// The render hook of a running level hands the game instance's renderer the camera cell's fog
// from the level record, the camera's distance value and the gather from that cell.
TEST(RendererHook, TheRenderHookDrawsTheRunningLevelThroughTheGameInstancesRenderer)
{
    auto game = std::make_unique<fw::World>();
    Renderer renderer;
    CameraStack stack;
    game->renderer = &renderer;
    game->cameraStack = &stack;
    fw::setGameInstance(game.get());
    resbuild::LevelDescription level;
    level.cells.resize(2);
    level.cells[1].fogWord = 7;
    level.cells[1].fogStart = 50.0f;
    level.cells[1].fogEnd = 10.0f;
    const f32 colour[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    std::copy(colour, colour + 4, level.cells[1].colour);
    const auto block = rendertest::loadLevel(renderer, level);
    EXPECT_EQ(game->cellTable, renderer.cellTable); // the game's cell lookups see the level

    fw::Application app;
    app.levelData = const_cast<LevelRecord*>(rendertest::record(*block));
    app.levelState = fw::LEVEL_RUNNING;
    CellCamera camera;
    camera.cell = renderer.cellTable->getCellById(1);
    camera.scale = 3.0f;
    camera.onStack = 1;
    stack.push(&camera);

    camera.at = {3.0f, -2.0f, 7.0f};
    const f32 screen[2] = {gfx::g_frame.screenSize[0], gfx::g_frame.screenSize[1]};
    gfx::g_frame.screenSize[0] = 640.0f;
    gfx::g_frame.screenSize[1] = 480.0f;
    app.render();
    // The game instance keeps the camera's frustum in world space: the four sides and the near
    // plane meet at the camera's position, the far plane lies ahead of it.
    const gfx::PlaneSet& planes = game->frustumPlanes;
    ASSERT_EQ(planes.count, gfx::kViewVolumePlanes);
    int throughCamera = 0;
    for (int i = 0; i < planes.count; ++i) {
        const f32* p = planes.planes[i];
        const f32 distance = p[0] * 3.0f - p[1] * 2.0f + p[2] * 7.0f + p[3];
        ASSERT_TRUE(std::isfinite(distance)) << "plane " << i;
        if (std::fabs(distance) < 1e-3f)
            ++throughCamera;
    }
    EXPECT_EQ(throughCamera, 5);
    gfx::g_frame.screenSize[0] = screen[0];
    gfx::g_frame.screenSize[1] = screen[1];
    EXPECT_EQ(renderer.fogStart, 10.0f) << "the cell's fog, its start clamped to its end";
    EXPECT_EQ(renderer.fogColour[3], 0.4f);
    EXPECT_EQ(renderer.visitStamp, kFirstVisitStamp + 1) << "one gather from the camera's cell";
    EXPECT_EQ(renderer.distanceScale, 3.0f);
    EXPECT_EQ(zym::g_depthScale, 3.0f) << "the scene drawn with the camera's distance value";
    EXPECT_EQ(renderer.backgroundColour[2], 0.0f) << "the background keeps its colour without the override";

    app.fogOverride = true;
    app.fogOverrideNear = 1.0f;
    app.fogOverrideFar = 2.0f;
    app.render();
    EXPECT_EQ(renderer.fogStart, 1.0f);
    EXPECT_EQ(renderer.fogEnd, 2.0f);
    EXPECT_EQ(renderer.backgroundColour[2], 0.3f) << "the override gives the background the fog's colour";
    zym::g_depthScale = 1.0f;

    // An environment volume holding the camera gives its own fog over the cell's; one that only
    // affects something else, or lies elsewhere, does not. The overlay object draws once a frame.
    EnvironmentVolumeTree volumes(10000.0f, 1000.0f);
    game->environmentVolumes = &volumes;
    EnvironmentVolume elsewhere({{10.0f, 10.0f, 10.0f}, {20.0f, 20.0f, 20.0f}}, kEnvironmentFogMask);
    EnvironmentVolume noFogBit({{0.0f, -5.0f, 0.0f}, {5.0f, 0.0f, 10.0f}}, 0x1);
    EnvironmentVolume around({{0.0f, -5.0f, 0.0f}, {5.0f, 0.0f, 10.0f}}, kEnvironmentFogMask | 0x1);
    FogRecord fog{};
    fog.start = 4.0f;
    fog.end = 9.0f;
    elsewhere.setFog(fog);
    noFogBit.setFog(fog);
    fog.start = 6.0f;
    around.setFog(fog);
    for (EnvironmentVolume* volume : {&elsewhere, &noFogBit, &around})
        volumes.add(volume);
    static int overlays = 0;
    overlays = 0;
    game->overlay = [] { ++overlays; };
    app.fogOverride = false;
    app.render();
    EXPECT_EQ(renderer.fogStart, 6.0f);
    EXPECT_EQ(renderer.fogEnd, 9.0f);
    EXPECT_EQ(overlays, 1);
    volumes.remove(&around);
    app.render();
    EXPECT_EQ(renderer.fogStart, 10.0f) << "the cell's fog again";
    EXPECT_EQ(overlays, 2);
    game->environmentVolumes = nullptr;
    game->overlay = nullptr;

    stack.remove(&camera);
    app.levelState = fw::LEVEL_NONE;
    app.levelData = nullptr;
    renderer.releaseLevel();
    EXPECT_EQ(game->cellTable, nullptr);
    fw::setGameInstance(nullptr);
}

} // namespace
