/*
 * Builds small hierarchies and checks where they end up. Locators hang below the transforms and
 * joints, and their world positions are compared with points worked out by hand, so a wrong order
 * of operations shows as a wrong point. Attribute changes are followed by a pass before the result
 * is read. The lod tests put a camera on the scene context's stack, move it between scheduler
 * ticks and read the weight of each level.
 */
#include "scene/nodes/TransformNode.h"

#include "core/DebugOption.h"
#include "core/Euler.h"
#include "scene/CameraStack.h"
#include "scene/NodeGraph.h"
#include "scene/PlayerPose.h"
#include "tests/scene/SceneContextScope.h"
#include "tests/support/NodeGraphs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using resbuild::NodeDescription;
using resbuild::NodeGraphDescription;

constexpr f32 kQuarterTurn = 1.5707964f;

// The name must belong to a locator in the graph, as the result of asLocator is used directly.
Vec3 worldOf(const BuiltGraph& graph, const char* locator)
{
    Vec3 position{};
    graph[locator]->asLocator()->getWorldPosition(position);
    return position;
}

// A quarter turn rounded to a float has a cosine near 0 but not exactly 0, hence a tolerance
// instead of equality.
void expectNear(const Vec3& actual, const Vec3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

NodeDescription child(const char* type, const char* name, const char* parent,
                      std::vector<std::pair<std::string, f32>> values = {})
{
    NodeDescription node = graphNode(type, name, std::move(values));
    node.parent = parent;
    return node;
}

TEST(TransformNode, TranslateRotateAndScaleCarryTheChildren)
{
    NodeGraphDescription description;
    description.nodes = {graphNode("transform", "arm", {{"translateX", 2.0f}, {"rotateZ", kQuarterTurn}}),
                         child("locator", "tip", "arm", {{"localPositionX", 1.0f}})};
    BuiltGraph graph(description);
    ASSERT_TRUE(graph.built);
    // Scale acts first, then rotation, then translation: (1, 0, 0) turns to (0, 1, 0) and moves to
    // (2, 1, 0). With scaleX 3 the point is (3, 0, 0) before the turn and ends at (2, 3, 0).
    expectNear(worldOf(graph, "tip"), {2.0f, 1.0f, 0.0f});
    graph.set("arm", "scaleX", 3.0f);
    graph.passes(1);
    expectNear(worldOf(graph, "tip"), {2.0f, 3.0f, 0.0f});
}

TEST(TransformNode, TheRotatePivotStaysInPlace)
{
    NodeDescription hinge = graphNode("transform", "hinge", {{"rotateZ", kQuarterTurn}});
    hinge.rotatePivot = {1.0f, 0.0f, 0.0f};
    NodeGraphDescription description;
    description.nodes = {hinge, child("locator", "onPivot", "hinge", {{"localPositionX", 1.0f}}),
                         child("locator", "origin", "hinge")};
    BuiltGraph graph(description);
    ASSERT_TRUE(graph.built);
    expectNear(worldOf(graph, "onPivot"), {1.0f, 0.0f, 0.0f});
    // Seen from the pivot the origin is (-1, 0, 0); it turns to (0, -1, 0), and adding the pivot
    // back gives (1, -1, 0).
    expectNear(worldOf(graph, "origin"), {1.0f, -1.0f, 0.0f});
}

TEST(TransformNode, ParentChangesReachTheWholeHierarchyInOnePass)
{
    NodeDescription pinned = child("transform", "pinned", "base", {{"translateX", 7.0f}});
    pinned.frameKind = FRAME_IDENTITY;
    NodeGraphDescription description;
    description.nodes = {graphNode("transform", "base", {{"translateZ", 5.0f}}),
                         child("transform", "arm", "base", {{"translateX", 1.0f}}),
                         child("locator", "tip", "arm"), pinned, child("locator", "pin", "pinned")};
    BuiltGraph graph(description);
    ASSERT_TRUE(graph.built);
    graph.passes(1);
    expectNear(worldOf(graph, "tip"), {1.0f, 0.0f, 5.0f});
    expectNear(worldOf(graph, "pin"), {7.0f, 0.0f, 0.0f}); // kind 9 ignores its parent
    // The tip is two levels down, so the change has to travel through the arm within this single
    // pass.
    graph.set("base", "translateZ", -2.0f);
    graph.passes(1);
    expectNear(worldOf(graph, "tip"), {1.0f, 0.0f, -2.0f});
    expectNear(worldOf(graph, "pin"), {7.0f, 0.0f, 0.0f});
}

TEST(TransformNode, VisibilityAloneTravelsWithBitZero)
{
    NodeGraphDescription description;
    description.nodes = {graphNode("transform", "base"),
                         child("transform", "arm", "base", {{"lodVisibility", 0.5f}})};
    BuiltGraph graph(description);
    ASSERT_TRUE(graph.built);
    graph.passes(1);
    TransformNode* arm = graph["arm"]->asTransform();
    EXPECT_EQ(arm->group.visibility, 0.5f);
    const Matrix44 before = arm->localMatrix;
    arm->localMatrix.m[3][0] = 42.0f; // a rebuild would overwrite it
    // The arm's own 0.5 is multiplied by the base's new 0.5, giving 0.25, while the 42 survives
    // because no local matrix is rebuilt.
    graph.set("base", "lodVisibility", 0.5f);
    graph.passes(1);
    EXPECT_EQ(graph["base"]->asTransform()->group.visibility, 0.5f);
    EXPECT_EQ(arm->group.visibility, 0.25f);
    EXPECT_EQ(arm->localMatrix.m[3][0], 42.0f);
    arm->localMatrix = before;
}

TEST(TransformNode, TranslationOnlyFrameMovesThePivotToItsImage)
{
    NodeDescription follower = child("transform", "follower", "turned");
    follower.frameKind = FRAME_TRANSLATION_ONLY;
    follower.rotatePivot = {1.0f, 0.0f, 0.0f};
    NodeGraphDescription description;
    description.nodes = {
        graphNode("transform", "turned", {{"rotateY", kQuarterTurn}}), follower,
        child("locator", "mark", "follower", {{"localPositionX", 1.0f}, {"localPositionY", 1.0f}})};
    BuiltGraph graph(description);
    ASSERT_TRUE(graph.built);
    // The pivot's move is (0, 0, -1) - (1, 0, 0) = (-1, 0, -1); added to the mark's (1, 1, 0) it
    // gives the expected point.
    graph.passes(1);
    // The parent takes (1, 0, 0) to (0, 0, -1); the follower only moves, never turns.
    expectNear(worldOf(graph, "mark"), {0.0f, 1.0f, -1.0f});
}

// The player the game's query answers: standing at (4, 5, 0) turned a quarter about +z.
bool playerAtFourFive(Vec3& position, Quat& orientation)
{
    position = {4.0f, 5.0f, 0.0f};
    // A quaternion holds half the angle, so 90 degrees about z stores the sine and cosine of 45
    // degrees, both about 0.707.
    orientation = {0.0f, 0.0f, std::sin(kQuarterTurn / 2), std::cos(kQuarterTurn / 2)};
    return true;
}

// Leaves both outputs untouched, so the caller has to go by the return value.
bool noPlayer(Vec3&, Quat&)
{
    return false;
}

TEST(TransformNode, APlayerFrameFollowsThePlayerTheGameAnswers)
{
    NodeDescription follower = graphNode("transform", "follower");
    follower.frameKind = FRAME_PLAYER;
    NodeGraphDescription description;
    description.nodes = {follower, child("locator", "ahead", "follower", {{"localPositionX", 1.0f}})};
    // The query is global: it is set before the build and cleared at the end for the tests that
    // follow.
    setPlayerPoseQuery(playerAtFourFive);
    BuiltGraph graph(description);
    ASSERT_TRUE(graph.built);
    graph.passes(1);
    expectNear(worldOf(graph, "ahead"), {4.0f, 6.0f, 0.0f}); // turned with the player

    // Without a player the frame stands at the origin, unturned.
    setPlayerPoseQuery(noPlayer);
    graph.set("follower", "translateZ", 0.0f);
    // translateZ already was 0, so the node is evaluated directly with the transform bits to make
    // it ask the query again.
    graph["follower"]->evaluate(TransformNode::kTransformBits);
    graph.passes(1);
    expectNear(worldOf(graph, "ahead"), {1.0f, 0.0f, 0.0f});
    setPlayerPoseQuery(nullptr);
}

// Both joints hang below a scale of 2. The plain one passes it on, so its locator at 1 lands at 2;
// the compensated one cancels it, and its locator stays at 1.
TEST(JointNode, CompensatesTheParentsScaleWhenAsked)
{
    NodeDescription compensated = child("joint", "compensated", "big");
    compensated.compensateParentScale = true;
    NodeGraphDescription description;
    description.nodes = {
        graphNode("transform", "big", {{"scaleX", 2.0f}, {"scaleY", 2.0f}, {"scaleZ", 2.0f}}), compensated,
        child("joint", "plain", "big"), child("locator", "a", "compensated", {{"localPositionX", 1.0f}}),
        child("locator", "b", "plain", {{"localPositionX", 1.0f}})};
    BuiltGraph graph(description);
    ASSERT_TRUE(graph.built);
    graph.passes(1);
    expectNear(worldOf(graph, "a"), {1.0f, 0.0f, 0.0f});
    expectNear(worldOf(graph, "b"), {2.0f, 0.0f, 0.0f});
}

TEST(TransformNode, SnapshotsDriveTheLocalMatrixAndTheAttributes)
{
    NodeGraphDescription description;
    description.nodes = {graphNode("transform", "door", {{"translateY", 3.0f}, {"rotateX", 0.5f}}),
                         child("locator", "knob", "door")};
    BuiltGraph graph(description);
    ASSERT_TRUE(graph.built);
    graph.passes(1);
    TransformNode* door = graph["door"]->asTransform();
    EXPECT_EQ(door->rotationIsOutput, 0);
    TransformSnapshot snapshot{};
    door->takeSnapshot(snapshot);
    EXPECT_EQ(snapshot.translation[1], 3.0f);
    EXPECT_EQ(snapshot.hasMatrix, 1);
    // The snapshot stores a quaternion while the attributes are Euler angles, so the expected
    // value is converted in XYZ order.
    const Quat expected = quatFromEuler({0.5f, 0.0f, 0.0f}, EULER_XYZ);
    EXPECT_NEAR(snapshot.rotation.x, expected.x, 1e-6f);

    snapshot.translation[1] = 4.0f;
    snapshot.rotation = kQuatIdentity; // ignored: the matrix drives the node
    mat44FromTranslation(snapshot.localMatrix, {9.0f, 0.0f, 0.0f});
    // A snapshot with a matrix makes it the local matrix and sets localOverride. The translation
    // is still written to the attributes, so translateY reads 4 while the knob sits at the
    // matrix's 9.
    door->applySnapshot(snapshot);
    EXPECT_EQ(door->localOverride, 1);
    EXPECT_EQ(graph.value("door", "translateY"), 4.0f);
    EXPECT_EQ(graph.value("door", "rotateX"), 0.5f);
    graph.passes(1);
    expectNear(worldOf(graph, "knob"), {9.0f, 0.0f, 0.0f}); // the attributes no longer rebuild it

    snapshot.hasMatrix = 0;
    // Without a matrix the override ends: the identity rotation brings rotateX to 0, and the local
    // matrix is built from the attributes again.
    door->applySnapshot(snapshot);
    EXPECT_EQ(door->localOverride, 0);
    EXPECT_EQ(graph.value("door", "rotateX"), 0.0f);
    graph.passes(1);
    expectNear(worldOf(graph, "knob"), {0.0f, 4.0f, 0.0f});
}

class PlacedCamera : public CameraObject {
public:
    zym::Cell* currentCell() const override { return nullptr; }
    Vec3 position() const override { return at; }
    Vec3 at = {0.0f, 0.0f, 0.0f};
};

class LodNodes : public testing::Test {
protected:
    void SetUp() override
    {
        stack.push(&camera);
        scene.cameraStack = &stack;
        scheduler.secondsPerTick = 0.375f; // a cross-fade step of 0.25 levels
    }
    void TearDown() override
    {
        // The stack is destroyed before the scene scope, so the scene must let go of it first. The
        // debug option is global and goes back to 1 for later tests.
        scene.cameraStack = nullptr;
        setDebugOptionValue("lod/crossfade transitions", 1);
    }
    void cameraAt(f32 x) { camera.at = {x, 0.0f, 0.0f}; }
    void tick() { scheduler.run(scheduler.currentTick + 1, 1.0f); }
    static NodeGraphDescription lod(std::vector<f32> thresholds)
    {
        NodeDescription node = graphNode("lod", "lod");
        node.lodThresholds = std::move(thresholds);
        NodeGraphDescription description;
        description.nodes = {node};
        return description;
    }
    static f32 level(const BuiltGraph& graph, int i)
    {
        return graph["lod"]->values[LodNode::kFirstOutput + i];
    }
    scenetest::SceneContextScope scene;
    CameraStack stack;
    PlacedCamera camera;
    Scheduler scheduler;
};

TEST_F(LodNodes, SnapOnAJumpThenCrossFadeBetweenNeighbours)
{
    BuiltGraph graph(lod({10, 20, 30, 40, 50}), &scheduler);
    ASSERT_TRUE(graph.built);
    // Level 9 is shown until the node first looks at the camera.
    EXPECT_EQ(level(graph, 9), 1.0f);
    cameraAt(35.0f);
    // 35 lies past 30 but not 40, so the target is level 3. That is more than one level from 9,
    // and the node switches at once.
    tick();
    EXPECT_EQ(graph.value("lod", "cameraDistance"), 35.0f);
    EXPECT_EQ(level(graph, 3), 1.0f);
    EXPECT_EQ(level(graph, 9), 0.0f);
    cameraAt(39.0f);
    tick();
    EXPECT_EQ(level(graph, 3), 1.0f);
    cameraAt(41.0f);
    // Past 40 the target is the neighbouring level 4, so each tick shifts 0.25 and the change is
    // complete after the fourth.
    tick();
    EXPECT_EQ(level(graph, 3), 0.75f);
    EXPECT_EQ(level(graph, 4), 0.25f);
    tick();
    tick();
    tick();
    EXPECT_EQ(level(graph, 3), 0.0f);
    EXPECT_EQ(level(graph, 4), 1.0f);
}

TEST_F(LodNodes, WholeLevelsWithoutCrossFadeAndLevelZeroAtAZeroThreshold)
{
    setDebugOptionValue("lod/crossfade transitions", 0);
    BuiltGraph graph(lod({10, 20, 30}), &scheduler);
    BuiltGraph near(lod({}), &scheduler);
    ASSERT_TRUE(graph.built && near.built);
    // 25 and 29 both select level 2 and 32 selects 3. With the fade off, the whole weight moves in
    // one tick instead of four.
    cameraAt(25.0f);
    tick();
    cameraAt(29.0f);
    tick();
    cameraAt(32.0f); // target 3, one level away
    tick();
    EXPECT_EQ(level(graph, 2), 0.0f);
    EXPECT_EQ(level(graph, 3), 1.0f);
    EXPECT_EQ(level(near, 0), 1.0f); // the first threshold is 0
}

TEST_F(LodNodes, WithoutACameraTheOutputsStay)
{
    // Emptied before the build, so the node has no camera to measure from in either tick.
    stack.clear();
    BuiltGraph graph(lod({10}), &scheduler);
    ASSERT_TRUE(graph.built);
    tick();
    tick();
    EXPECT_EQ(level(graph, 9), 1.0f);
    EXPECT_EQ(graph["lod"]->dirtyMask, kDirtyRun); // it keeps looking
}

} // namespace
