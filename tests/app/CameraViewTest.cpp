// The render hook draws the level from the camera on top of the game instance's camera stack: a
// camera node's camera-man is that camera, and the level's meshes land where the node looks.
#include "app/Application.h"
#include "app/GameFlow.h"
#include "app/RenderHook.h"
#include "app/World.h"
#include "app/ZUvoGameState.h"
#include "audio/SoundSystem.h"
#include "platform/gfx/Gpu.h"
#include "platform/window/Window.h"
#include "render/DisplaySettings.h"
#include "render/Frame.h"
#include "render/GfxInit.h"
#include "scene/CameraStack.h"
#include "scene/draw/Renderer.h"
#include "tests/render/LevelFixtures.h"
#include "tests/support/NodeGraphs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace {

constexpr f32 kQuarterTurn = 1.5707964f;
constexpr std::uint32_t kWallColour = 0xFF0000FF;  // blue
constexpr std::uint32_t kFloorColour = 0xFFFF0000; // red

// Each colour channel of 0xAARRGGBB within 2 of the expected one.
::testing::AssertionResult colourNear(std::uint32_t actual, std::uint32_t expected)
{
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = int((actual >> shift) & 0xFF);
        const int e = int((expected >> shift) & 0xFF);
        if (a - e > 2 || e - a > 2)
            return ::testing::AssertionFailure() << std::hex << actual << " is not " << expected;
    }
    return ::testing::AssertionSuccess();
}

// Reads the frame's centre pixel while the frame is drawn, after the scene.
struct CentreReader : zuvo::ZUvoGameState {
    void renderPass2(bool) override
    {
        gpu::Surface* target = nullptr;
        gfx::g_gpuDevice->getRenderTarget(0, &target);
        const f32* screen = gfx::getScreenSize();
        const int x = int(screen[0]) / 2;
        const int y = int(screen[1]) / 2;
        gfx::g_gpuDevice->readRenderTarget(target, {x, y, x + 1, y + 1}, &centre, 4);
        target->release();
        ++reads;
    }
    std::uint32_t centre = 0;
    int reads = 0;
};

// A blue wall in the plane y = 0 (x -1 .. 1, z 1 .. 3) and a red floor at z = 0 before it
// (x -20 .. 20, y -20 .. -1), both in cell 0 and drawn from either side.
resbuild::LevelDescription wallAndFloor()
{
    resbuild::LevelDescription level;
    level.cells.resize(1);
    resbuild::LevelModel wall;
    wall.shader = rendertest::shaderOfColour(0, 0, 1);
    wall.vertices =
        resbuild::batchVertices({{-1, 0, 1}, {1, 0, 1}, {-1, 0, 3}, {1, 0, 3}}, rendertest::kBlackVertices);
    wall.vertexCount = 4;
    wall.indices = {0, 1, 2, 2, 1, 3, 0, 2, 1, 1, 2, 3};
    level.models.push_back(wall);
    resbuild::LevelModel floor = rendertest::quadModel(-20, -20, 20, -1, 0, rendertest::kBlackVertices,
                                                       rendertest::shaderOfColour(1, 0, 0));
    floor.indices = {0, 1, 2, 2, 1, 3, 0, 2, 1, 1, 2, 3};
    level.models.push_back(floor);
    level.meshes.push_back(rendertest::meshOf(0, {0}));
    level.meshes.push_back(rendertest::meshOf(1, {0}));
    return level;
}

// A camera node under a transform 10 units before the wall and 2 up, turned a quarter turn about x
// so that it looks along +y.
resbuild::NodeGraphDescription uprightCameraRig()
{
    resbuild::NodeGraphDescription description;
    description.nodes = {
        graphNode("transform", "rig", {{"translateY", -10}, {"translateZ", 2}, {"rotateX", kQuarterTurn}}),
        graphNode("camera", "eye", {{"enable", 1}})};
    description.nodes[1].parent = "rig";
    return description;
}

CellIdList cellZero()
{
    CellIdList cells;
    cells.add(0);
    return cells;
}

class CameraView : public testing::Test {
protected:
    void SetUp() override
    {
        gfx::g_quitFlag = false;
        fw::resetRenderHookState();
        g_app = &app;
        DisplaySettings settings;
        settings.setAppFlag(kAppFlagWindowed, true);
        gfx::init(settings, 1.0f);
        ASSERT_NE(gfx::g_device, nullptr);
        game->renderer = &renderer;
        game->cameraStack = &stack;
        fw::setGameInstance(game.get());
        block = rendertest::loadLevel(renderer, wallAndFloor());
        flow.init();
        reader = new CentreReader;
        flow.registerState("menustate", reader);
        g_gameFlow = &flow;
        app.levelState = fw::LEVEL_RUNNING;
        installNodeTypes();
    }
    void TearDown() override
    {
        g_gameFlow = nullptr;
        renderer.releaseLevel();
        fw::setGameInstance(nullptr);
        game->cameraStack = nullptr;
        game->renderer = nullptr;
        gfx::shutdown();
        if (gfx::g_windowHandle)
            win::destroyWindow(gfx::g_windowHandle);
        gfx::g_windowHandle = nullptr;
        win::Message message;
        while (win::peekMessage(&message, nullptr, 0, 0, true)) {
        }
        g_app = nullptr;
    }

    // The colour of the frame's centre through the render hook.
    std::uint32_t centreSeen()
    {
        app.render();
        EXPECT_EQ(reader->reads, 1);
        reader->reads = 0;
        return reader->centre | 0xFF000000u;
    }

    fw::Application app;
    Renderer renderer;
    CameraStack stack;
    std::unique_ptr<fw::World> game = std::make_unique<fw::World>();
    std::unique_ptr<scenetest::LevelBlock> block;
    GameFlow flow;
    CentreReader* reader = nullptr; // owned by the flow
};

TEST_F(CameraView, ACameraNodeTurnedUprightLooksAlongPlusYAtTheWallInFront)
{
    BuiltGraph graph(uprightCameraRig(), nullptr, cellZero());
    ASSERT_TRUE(graph.built);
    graph.passes(1);
    ASSERT_NE(stack.top(), nullptr);
    const Quat orientation = stack.top()->orientation();
    EXPECT_NEAR(orientation.w * orientation.w, 1.0f, 1e-5f) << "the camera's own frame looks along +y";
    EXPECT_TRUE(colourNear(centreSeen(), kWallColour));
}

TEST_F(CameraView, AnUnturnedCameraNodeLooksAlongItsMinusZ)
{
    CellIdList cells;
    cells.add(0);
    resbuild::NodeGraphDescription description;
    description.nodes = {
        graphNode("camera", "eye", {{"localPositionY", -10}, {"localPositionZ", 10}, {"enable", 1}})};
    BuiltGraph graph(description, nullptr, cells);
    ASSERT_TRUE(graph.built);
    graph.passes(1);
    EXPECT_TRUE(colourNear(centreSeen(), kFloorColour)) << "straight down at the floor";
}

// The sound listener hears from the camera a camera node has made, and moves when the node does.
TEST_F(CameraView, TheListenerFollowsACameraNodeThatMoves)
{
    SoundSystem::setDeviceKind(sound::DEVICE_LOOPBACK);
    SoundSystem::init();
    ASSERT_NE(SoundSystem::system(), nullptr) << "the loopback device did not open";
    BuiltGraph graph(uprightCameraRig(), nullptr, cellZero());
    ASSERT_TRUE(graph.built);
    const auto listenerAt = [&](const Vec3& expected, const char* what) {
        graph.passes(1);
        app.frameUpdate(1.0f / 60.0f);
        const Vec3* listener = SoundSystem::listenerPosition();
        EXPECT_NEAR(listener->x, expected.x, 1e-3f) << what;
        EXPECT_NEAR(listener->y, expected.y, 1e-3f) << what;
        EXPECT_NEAR(listener->z, expected.z, 1e-3f) << what;
    };
    listenerAt({0.0f, -10.0f, 2.0f}, "at the camera");
    graph.set("rig", "translateX", 5.0f);
    graph.set("rig", "translateY", -30.0f);
    listenerAt({5.0f, -30.0f, 2.0f}, "after the rig moved");
    SoundSystem::shutdown();
}

TEST_F(CameraView, WithoutACameraOnTheStackNothingOfTheLevelIsGathered)
{
    app.render();
    EXPECT_EQ(renderer.main.lists[kDrawListOpaque].size(), 0u);
}

} // namespace
