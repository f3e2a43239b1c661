// The level lifecycle's navigation mesh and cookie crumbs: the mesh of the level record's block is
// built at each start and restart and emptied at every unload, the physics frames letting go of
// their triangles each time; the crumb registry lives from the start to the unload.
#include "ai/AICookie.h"
#include "ai/navigation/NavMesh.h"
#include "ai/navigation/NavMeshPhysics.h"
#include "app/Application.h"
#include "app/World.h"
#include "core/ResourceFile.h"
#include "core/ResourceManager.h"
#include "core/Scheduler.h"
#include "physics/NavPhysicsFrame.h"
#include "scene/draw/Renderer.h"
#include "script/ScriptState.h"
#include "tools/resbuild/LevelWriter.h"

#include "tests/ai/NavMeshFixture.h"
#include "tests/support/ResourceFiles.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr f32 kStep = 0.25f;
const char* kFirstLevel = "levels/meshlevel";
const char* kSecondLevel = "levels/otherlevel";

// A level file whose record carries the block (none when it is empty).
void writeLevel(const char* name, const std::vector<u8>& block)
{
    resbuild::LevelDescription level;
    level.cells.resize(2);
    level.navMeshBlock = block;
    resbuild::ResourceFileWriter writer;
    writer.add(name, makeResourceTag("levl"), resbuild::writeLevel(level));
    std::filesystem::create_directories("levels");
    writeResourceFile(std::string(name) + ".res", writer);
}

class LevelNavMeshLifecycle : public testing::Test {
protected:
    void SetUp() override
    {
        createScriptState();
        fw::setGameInstance(world = new fw::World);
        world->renderer = new Renderer;
        world->levelRequest->clear();
        app.createHeaps();
        app.minLoadTime = 0.0f;
        NavPhysicsFrame::setNavMesh(&NavMeshPhysics::game());
    }

    void TearDown() override
    {
        if (app.isLevelRunning())
            app.endLevel();
        while (app.levelState == fw::LEVEL_UNLOADING)
            app.updateLoading(kStep);
        NavPhysicsFrame::setNavMesh(nullptr);
        setPermanentGroup(nullptr);
        for (const auto& [key, group] : app.resourceGroups) {
            group->unloadAll();
            destroyResourceGroup(group);
        }
        app.resourceGroups.clear();
        fw::setGameInstance(nullptr);
        delete world->renderer;
        delete world;
        closeScriptState();
    }

    void step()
    {
        Scheduler& scheduler = *Scheduler::instance();
        scheduler.run(scheduler.currentTick + 1, 1.0f);
        app.updateLoading(kStep);
    }

    // Loads the level (after the running one's unload) and steps until it runs.
    void runLevel(const char* name)
    {
        app.setLevelName(name);
        app.requestLevelLoad();
        for (int steps = 0; steps < 200 && !app.isLevelRunning(); ++steps)
            step();
        ASSERT_TRUE(app.isLevelRunning()) << name;
    }

    void endLevel()
    {
        app.endLevel();
        while (app.levelState == fw::LEVEL_UNLOADING)
            step();
    }

    // One step of the frame from where it stands: it finds the triangle under it when it has none.
    static void stepFrame(NavPhysicsFrame& frame, const Vec3& at)
    {
        frame.previousPosition = frame.position = at;
        frame.constrain(kStep);
    }

    // Whether the frame's triangle is one of the mesh's current triangles.
    static bool onCurrentMesh(const NavPhysicsFrame& frame)
    {
        const NavMesh& mesh = NavMesh::instance();
        return frame.triangle && mesh.indexOf(frame.triangle) < mesh.triangleCount() &&
               mesh.triangleAt(mesh.indexOf(frame.triangle)) == frame.triangle;
    }

    TempDir dir;
    fw::World* world = nullptr;
    fw::Application app;
};

TEST_F(LevelNavMeshLifecycle, TheRecordsBlockIsBuiltAtTheStartAndEmptiedAtTheUnload)
{
    writeLevel(kFirstLevel, navtest::stripBlock(2));
    NavPhysicsFrame frame(kCritterAreaMask, nullptr);
    stepFrame(frame, {0.25f, 0.25f, 0.0f});
    EXPECT_EQ(frame.triangle, nullptr) << "no level, no mesh";

    runLevel(kFirstLevel);
    EXPECT_EQ(NavMesh::instance().triangleCount(), 4u);
    ASSERT_NE(app.cookieCrumbs, nullptr) << "the level's crumb registry";
    EXPECT_TRUE(app.cookieCrumbs->records.empty());
    ASSERT_TRUE(onCurrentMesh(frame)) << "found at the build, before the frame's next step";
    EXPECT_EQ(NavMesh::instance().indexOf(frame.triangle), 0);
    stepFrame(frame, {0.25f, 0.25f, 0.0f});
    ASSERT_TRUE(onCurrentMesh(frame));
    EXPECT_EQ(NavMesh::instance().indexOf(frame.triangle), 0);

    endLevel();
    EXPECT_EQ(NavMesh::instance().triangleCount(), 0u);
    EXPECT_EQ(frame.triangle, nullptr) << "the triangle pointed into the freed record";
    EXPECT_EQ(app.cookieCrumbs, nullptr) << "gone with a level that had no graph too";
    stepFrame(frame, {0.25f, 0.25f, 0.0f});
    EXPECT_EQ(frame.triangle, nullptr);
}

TEST_F(LevelNavMeshLifecycle, ALevelWithoutABlockLeavesTheMeshEmpty)
{
    writeLevel(kFirstLevel, navtest::stripBlock(2));
    writeLevel(kSecondLevel, {});
    runLevel(kFirstLevel);
    ASSERT_EQ(NavMesh::instance().triangleCount(), 4u);

    runLevel(kSecondLevel);
    EXPECT_EQ(NavMesh::instance().triangleCount(), 0u);
    EXPECT_NE(app.cookieCrumbs, nullptr) << "every level has its registry";
    NavPhysicsFrame frame(kCritterAreaMask, nullptr);
    stepFrame(frame, {0.25f, 0.25f, 0.0f});
    EXPECT_EQ(frame.triangle, nullptr);
}

// Under the address sanitizer a frame left on a triangle of a freed block or a replaced array
// fails when it next steps.
TEST_F(LevelNavMeshLifecycle, ARestartAndASecondLevelLeaveNoFrameOnAnOldTriangle)
{
    writeLevel(kFirstLevel, navtest::stripBlock(2));
    writeLevel(kSecondLevel, navtest::gridBlock(3, 3, {}));
    NavPhysicsFrame frame(kCritterAreaMask, nullptr);
    runLevel(kFirstLevel);
    stepFrame(frame, {1.75f, 0.75f, 0.0f});
    ASSERT_TRUE(onCurrentMesh(frame));
    AICookieRegistry* crumbs = app.cookieCrumbs;

    app.restartLevel();
    EXPECT_EQ(NavMesh::instance().triangleCount(), 4u) << "built again from the same record";
    EXPECT_EQ(app.cookieCrumbs, crumbs) << "a restart keeps the level's registry";
    ASSERT_TRUE(onCurrentMesh(frame)) << "forgotten when the mesh was emptied, found again after";
    EXPECT_EQ(NavMesh::instance().indexOf(frame.triangle), 3);
    stepFrame(frame, {1.75f, 0.75f, 0.0f});
    ASSERT_TRUE(onCurrentMesh(frame));
    EXPECT_EQ(NavMesh::instance().indexOf(frame.triangle), 3);

    runLevel(kSecondLevel);
    EXPECT_EQ(NavMesh::instance().triangleCount(), 18u);
    EXPECT_TRUE(onCurrentMesh(frame));
    stepFrame(frame, {2.75f, 2.75f, 0.0f});
    ASSERT_TRUE(onCurrentMesh(frame));
    EXPECT_EQ(NavMesh::instance().indexOf(frame.triangle), 17);
}

} // namespace
