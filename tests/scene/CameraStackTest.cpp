/*
 * Checks the order a camera stack keeps and the activations it sends, then the placement and cell
 * tracking of a camera that stands in the scene. The stack tests push and remove three cameras
 * that write into one shared log, and compare that log and the stack's order with expected text.
 * Where only later calls matter, the log is cleared after the setup pushes. The last tests use one
 * camera with a bounds tree but no cell, then one with cells but no tree.
 */
#include "scene/CameraStack.h"

#include "SceneFixtures.h"
#include "scene/AabbTree.h"
#include "scene/CameraThing.h"
#include "scene/ThingCategory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Cameras that write each activation into a shared log as "name<-previous" ("-" for none).
class LoggedCamera : public CameraObject {
public:
    // The flag is set by hand because remove() passes over a camera whose onStack is 0, even one
    // that is on the stack.
    LoggedCamera(const char* name, std::vector<std::string>& log) : name(name), log(log) { onStack = 1; }
    void activateCamera(CameraObject* previous) override
    {
        // The cast holds only because these tests push no other kind of camera.
        log.push_back(name + "<-" + (previous ? static_cast<LoggedCamera*>(previous)->name : "-"));
    }
    zym::Cell* currentCell() const override { return nullptr; }

    std::string name;
    std::vector<std::string>& log;
};

class CameraStackTest : public testing::Test {
protected:
    // The stack from bottom to top as one string of names.
    std::string order() const
    {
        std::string names;
        for (int i = 0; i < stack.count(); ++i)
            names += static_cast<LoggedCamera*>(stack.at(i))->name;
        return names;
    }

    // Declared before the cameras, which keep a reference to it, so it is built first and
    // destroyed last.
    std::vector<std::string> log;
    LoggedCamera a{"a", log};
    LoggedCamera b{"b", log};
    LoggedCamera c{"c", log};
    CameraStack stack;
};

TEST_F(CameraStackTest, PushActivatesWithThePreviousTopAndMovesACameraAlreadyIn)
{
    stack.push(nullptr);
    stack.push(&a);
    stack.push(&b);
    stack.push(&c);
    stack.push(&c); // already the top: activated again with itself
    stack.push(&a); // from the bottom: the others keep their order
    EXPECT_EQ(order(), "bca");
    EXPECT_EQ(stack.top(), &a);
    // The null push leaves no entry. In "a<--" the last dash stands for no previous camera, as the
    // stack was empty.
    const std::vector<std::string> expected = {"a<--", "b<-a", "c<-b", "c<-c", "a<-c"};
    EXPECT_EQ(log, expected);
}

TEST_F(CameraStackTest, RemovingTheTopActivatesTheOneBelowAndTheMiddleActivatesNothing)
{
    stack.push(&a);
    stack.push(&b);
    stack.push(&c);
    log.clear();
    stack.remove(&b);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(order(), "ac");
    stack.remove(&c);
    EXPECT_EQ(log, std::vector<std::string>{"a<-c"});
    stack.remove(&a);
    EXPECT_EQ(stack.top(), nullptr);
    EXPECT_EQ(log.size(), 1u) << "nothing is left to activate";
}

TEST_F(CameraStackTest, RemoveIgnoresCamerasOffTheStackOrWithoutTheirFlag)
{
    stack.push(&a);
    stack.push(&b);
    log.clear();
    // The camera is still on the stack, so the cleared flag alone must stop the removal.
    b.onStack = 0;
    stack.remove(&b);
    stack.remove(&c);
    stack.remove(nullptr);
    EXPECT_EQ(order(), "ab");
    EXPECT_TRUE(log.empty());
}

TEST_F(CameraStackTest, RestoreTopPushesTheFirstEligibleCameraGoingDown)
{
    EXPECT_FALSE(stack.restoreTop()) << "empty";
    EXPECT_FALSE(stack.topEligible());
    stack.push(&a);
    stack.push(&b);
    stack.push(&c);
    log.clear();
    EXPECT_FALSE(stack.restoreTop()) << "none is eligible";
    EXPECT_TRUE(log.empty());

    // Going down from the top, c and b are passed over and a is pushed again, so its previous
    // camera is c.
    a.eligible = 1;
    EXPECT_TRUE(stack.restoreTop());
    EXPECT_EQ(order(), "bca");
    EXPECT_EQ(log, std::vector<std::string>{"a<-c"});
    EXPECT_TRUE(stack.topEligible());
    EXPECT_TRUE(stack.restoreTop());
    EXPECT_EQ(log.size(), 1u) << "an eligible top stays without a new activation";
}

TEST_F(CameraStackTest, ClearEmptiesWithoutActivating)
{
    stack.push(&a);
    stack.push(&b);
    log.clear();
    stack.clear();
    EXPECT_EQ(stack.count(), 0);
    EXPECT_TRUE(log.empty());
}

void expectNear(const Vec3& actual, const Vec3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

TEST(CameraThing, StandsInItsTreeAsACubeAroundThePosition)
{
    AabbTree tree;
    zym::CameraThing camera(&tree);
    EXPECT_EQ(camera.categories, kCategoryCamera);
    EXPECT_NEAR(zym::CameraThing::boxHalfSize(), 0.21881f, 1e-5f);
    // Components run x, y, z, w: half of 90 degrees is 45, whose sine and cosine are both about
    // 0.7071.
    const Quat turn = {0.0f, 0.0f, 0.70710677f, 0.70710677f}; // a quarter turn about z
    camera.setPlacement({1, 2, 3}, turn);
    const f32 h = zym::CameraThing::boxHalfSize();
    expectNear(camera.box.min, {1 - h, 2 - h, 3 - h});
    expectNear(camera.box.max, {1 + h, 2 + h, 3 + h});
    scenetest::ensureScratchArea();
    ScratchArray<zym::Thing*> found;
    // The query reaches z = 3.09 to 3.11, inside the cube's top at about 3.219.
    EXPECT_EQ(zym::queryBox(tree, Vec3{1, 2, 3.1f}, 0.01f, found), 1u);

    Vec3 centre;
    camera.getCenter(centre);
    expectNear(centre, {1, 2, 3});
    Vec3 world;
    camera.localToWorld(world, {1, 0, 0});
    // The quarter turn takes local +x to world +y, so (1, 2, 3) becomes (1, 3, 3).
    expectNear(world, {1, 3, 3});
    Vec3 local;
    camera.worldToLocal(local, world);
    expectNear(local, {1, 0, 0});
}

// Cells 0 (x > 0) and 1 (x < 0) joined by a portal at x = 0.
class CameraThingCells : public testing::Test {
protected:
    void SetUp() override { cells.init(level.definition(), 0); }

    scenetest::LevelBlock level{{scenetest::namedCell("yard"), scenetest::namedCell("hall")},
                                {scenetest::wallPortal(0, 50, 0, 1)}};
    zym::World cells;
};

TEST_F(CameraThingCells, ThePlainPlacementKeepsTheCellTheTracedOneCrossesPortals)
{
    zym::CameraThing camera(nullptr);
    camera.setPlacementTraced({5, 0, 0}, kQuatIdentity);
    EXPECT_EQ(camera.currentCell, nullptr) << "nothing to trace from";

    camera.setCell(cells.getCellById(0));
    camera.setPlacement({5, 0, 0}, kQuatIdentity);
    camera.setPlacement({-5, 0, 0}, kQuatIdentity);
    EXPECT_EQ(camera.currentCell, cells.getCellById(0));
    // Back to cell 0's side first, so that the traced move starts where the recorded cell really
    // is and crosses x = 0 once.
    camera.setPlacement({5, 0, 0}, kQuatIdentity);
    camera.setPlacementTraced({-5, 0, 0}, kQuatIdentity);
    EXPECT_EQ(camera.currentCell, cells.getCellById(1));
    Vec3 eye;
    camera.getEyePosition(eye);
    expectNear(eye, {-5, 0, 0});
    expectNear(camera.position, {-5, 0, 0});
}

} // namespace
