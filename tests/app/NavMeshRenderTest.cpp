// The render hook's navigation drawing: the mesh around the camera while "navigation/show
// navigation mesh" is on, and the path lines queued during the frame, drawn once.
#include "ai/navigation/NavMesh.h"
#include "ai/navigation/NavMeshDraw.h"
#include "app/Application.h"
#include "app/FrameworkOptions.h"
#include "app/World.h"
#include "render/Frame.h"
#include "scene/CameraStack.h"
#include "scene/draw/Renderer.h"
#include "tests/ai/NavMeshFixture.h"
#include "tests/render/LevelFixtures.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class MeshCamera : public CameraObject {
public:
    zym::Cell* currentCell() const override { return cell; }
    Vec3 position() const override { return at; }

    zym::Cell* cell = nullptr;
    Vec3 at{0.5f, 0.5f, 1.0f};
};

u32 drawnVertices()
{
    return gfx::g_frame.counters[0];
}

TEST(NavMeshRender, TheFrameDrawsTheMeshWhileTheOptionIsOnAndEachQueuedPathOnce)
{
    auto game = std::make_unique<fw::World>();
    Renderer renderer;
    CameraStack stack;
    game->renderer = &renderer;
    game->cameraStack = &stack;
    fw::setGameInstance(game.get());
    resbuild::LevelDescription level;
    level.cells.resize(2);
    const auto levelBlock = rendertest::loadLevel(renderer, level);
    fw::Application app;
    app.levelData = const_cast<LevelRecord*>(rendertest::record(*levelBlock));
    app.levelState = fw::LEVEL_RUNNING;
    MeshCamera camera;
    camera.cell = renderer.cellTable->getCellById(1);
    camera.onStack = 1;
    stack.push(&camera);
    // One unit square of two triangles: its diagonal from both, then its four open sides.
    const std::vector<u8> mesh = navtest::stripBlock(1);
    ASSERT_TRUE(NavMesh::instance().build(mesh.data(), mesh.size()));
    DebugOption& option = *frameworkOptions().showNavigationMesh;
    const s32 savedOption = option.value;

    option.setValue(0);
    app.render();
    const u32 plain = drawnVertices();
    option.setValue(10); // the option steps through 0, 10, 100 and 1000
    app.render();
    EXPECT_EQ(drawnVertices(), plain + 6 * 2) << "six edge lines";
    camera.at.z = 11.0f;
    app.render();
    EXPECT_EQ(drawnVertices(), plain) << "the corners lie beyond the range of 10";
    camera.at.z = 1.0f;

    option.setValue(0);
    queueNavPathLine({0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f});
    app.render();
    EXPECT_EQ(drawnVertices(), plain + 2);
    app.render();
    EXPECT_EQ(drawnVertices(), plain) << "drawn by the frame that queued it only";

    // A frame without a camera draws no path and forgets it.
    stack.remove(&camera);
    queueNavPathLine({0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f});
    app.render();
    camera.onStack = 1;
    stack.push(&camera);
    app.render();
    EXPECT_EQ(drawnVertices(), plain);

    option.setValue(savedOption);
    NavMesh::instance().clear();
    stack.remove(&camera);
    app.levelState = fw::LEVEL_NONE;
    app.levelData = nullptr;
    renderer.releaseLevel();
    fw::setGameInstance(nullptr);
}

} // namespace
