#include "app/FrameworkStandIns.h"
#include "app/World.h"
#include "scene/draw/Renderer.h"
#include "tests/render/LevelFixtures.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(RendererHook, TheRenderHooksCallsReachTheGameInstancesRenderer)
{
    auto game = std::make_unique<fw::World>();
    Renderer renderer;
    game->renderer = &renderer;
    fw::setGameInstance(game.get());
    resbuild::LevelDescription level;
    level.cells.resize(2);
    const auto block = rendertest::loadLevel(renderer, level);
    EXPECT_EQ(game->cellTable, renderer.cellTable); // the game's cell lookups see the level

    const FogRecordStub fog = {0, 50.0f, 10.0f, {0.1f, 0.2f, 0.3f, 0.4f}, {}};
    rendererStub::setFog(fog);
    EXPECT_EQ(renderer.fogStart, 10.0f);
    EXPECT_EQ(renderer.fogColour[3], 0.4f);
    const f32 colour[4] = {1.0f, 0.5f, 0.25f, 1.0f};
    rendererStub::setBackgroundColour(colour);
    EXPECT_EQ(renderer.backgroundColour[2], 0.25f);
    rendererStub::setDistanceScale(3.0f);
    const u16 cellId = 1;
    rendererStub::gather(&cellId);
    EXPECT_EQ(renderer.visitStamp, kFirstVisitStamp + 1);
    rendererStub::renderScene();
    EXPECT_EQ(zym::g_depthScale, 3.0f);
    zym::g_depthScale = 1.0f;

    renderer.releaseLevel();
    EXPECT_EQ(game->cellTable, nullptr);
    fw::setGameInstance(nullptr);
}

} // namespace
