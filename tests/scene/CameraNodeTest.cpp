/*
 * Checks that a camera node in a node graph makes and drives a camera-man, the game object that
 * stands on the camera stack. Building a graph creates the camera-man through the game object
 * factory; passes hand it position, rotation, angle, enable state and player following; destroying
 * the graph queues its deletion, which flushDeletes carries out. The fixture supplies the stack
 * and a two-cell world through the scene context, and restores the factory entry that some tests
 * replace. The last test takes the same path from a manifest text.
 */
#include "scene/nodes/CameraNode.h"

#include "SceneFixtures.h"
#include "camera/adapter/CameramanCamera.h"
#include "core/ResourceImage.h"
#include "gameobject/Cameraman.h"
#include "gameobject/GameObjectFactory.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/behavior/Behavior.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "scene/CameraStack.h"
#include "scene/CameraThing.h"
#include "scene/NodeGraph.h"
#include "tests/scene/SceneContextScope.h"
#include "tests/support/GameObjects.h"
#include "tests/support/NodeGraphs.h"
#include "tests/support/TempDir.h"
#include "tools/resbuild/Manifest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>

namespace {

using resbuild::NodeDescription;
using resbuild::NodeGraphDescription;

constexpr f32 kQuarterTurn = 1.5707964f;
// A quaternion holds the sine and cosine of half the angle: for a quarter turn that is 45 degrees,
// 0.7071 for both.
constexpr Quat kTurnAboutZ = {0.0f, 0.0f, 0.70710677f, 0.70710677f};

void expectNear(const Vec3& actual, const Vec3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// q and -q describe the same rotation, so the dot product may be 1 or -1. It is the cosine of half
// the angle between the two, and a tolerance of 1e-5 lets through about half a degree.
void expectSameRotation(const Quat& actual, const Quat& expected)
{
    const f32 dot =
        actual.x * expected.x + actual.y * expected.y + actual.z * expected.z + actual.w * expected.w;
    EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-5f);
}

NodeDescription child(const char* type, const char* name, const char* parent,
                      std::vector<std::pair<std::string, f32>> values = {})
{
    NodeDescription node = graphNode(type, name, std::move(values));
    node.parent = parent;
    return node;
}

CellIdList cellList(u16 id)
{
    CellIdList list;
    list.add(id);
    return list;
}

NodeGraphDescription cameraGraph(std::vector<std::pair<std::string, f32>> values)
{
    NodeGraphDescription description;
    description.nodes = {graphNode("camera", "eye", std::move(values))};
    return description;
}

// Gives null when there is no node of that name, when the node is not a camera, or when its
// camera-man is gone. The static casts check nothing, so asCamera has to be asked first.
Cameraman* cameramanOf(const BuiltGraph& graph, const char* name = "eye")
{
    Node* node = graph[name];
    Node* camera = node ? node->asCamera() : nullptr;
    return camera ? static_cast<Cameraman*>(static_cast<CameraNode*>(camera)->cameraman()) : nullptr;
}

// A behaviour that keeps the object value of its command.
class FollowRecord : public BehaviorBase {
public:
    explicit FollowRecord(BehaviorCommand& command) : BehaviorBase(command) { command.readObject(followed); }
    HandleTarget* followed = nullptr;
};

// A camera-man whose behaviour set makes follow records of every id.
class RecordingCameraman : public Cameraman {
public:
    // Returns true whatever id the command has, so a test can see what the node asked for without
    // a real follow behaviour.
    bool createBehavior(BehaviorCommand& command, BehaviorBase*& behavior) override
    {
        behavior = new FollowRecord(command);
        return true;
    }
    static fw::GameObjectBase* create(const fw::GameObjectInitData*) { return new RecordingCameraman; }
};

// A scene context with a camera stack and two cells.
class CameraNodeTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The node types and the scene context have to be in place before a test builds a graph,
        // since the camera-man gets its cell and its place on the stack while the graph is built.
        installNodeTypes();
        cells.init(level.definition(), 0);
        scene.cellTable = &cells;
        scene.cameraStack = &stack;
    }
    void TearDown() override
    {
        // The camera-men the graphs handed back go while their stack is still here.
        GameObjectManager::instance().flushDeletes();
        // A create function registered by one test would otherwise stay for the next. The player
        // is cleared too, as a test's player is a local that is gone by now.
        GameObjectFactory::registerType(Cameraman::kTypeId, Cameraman::create);
        GameObjectManager::instance().player.set(nullptr);
        scene.cameraStack = nullptr;
        scene.cellTable = nullptr;
    }

    // Members are destroyed in reverse order: the context scope first, then the stack and the
    // cells, and last the level that the cells were set up from.
    scenetest::LevelBlock level{{scenetest::namedCell("yard"), scenetest::namedCell("hall")},
                                {scenetest::wallPortal(0, 50, 0, 1)}};
    zym::World cells;
    CameraStack stack;
    scenetest::SceneContextScope scene;
};

TEST_F(CameraNodeTest, InitMakesTheCameramanAndEvaluatePlacesItsCameraUnderTheParent)
{
    NodeGraphDescription description;
    // The rig's quarter turn about z takes the eye's offset (1, 0, 0) to (0, 1, 0); added to (1,
    // 2, 3) that gives the eye position (1, 3, 3).
    description.nodes = {
        graphNode("transform", "rig",
                  {{"translateX", 1}, {"translateY", 2}, {"translateZ", 3}, {"rotateZ", kQuarterTurn}}),
        child("camera", "eye", "rig", {{"localPositionX", 1}, {"enable", 1}})};
    BuiltGraph graph(description, nullptr, cellList(1));
    ASSERT_TRUE(graph.built);
    Cameraman* cameraman = cameramanOf(graph);
    ASSERT_NE(cameraman, nullptr);
    EXPECT_EQ(stack.top(), cameraman) << "a new camera-man activates itself";
    EXPECT_EQ(cameraman->currentCell(), cells.getCellById(1));

    graph.passes(1);
    const zym::CameraThing& thing = cameraman->camera->sceneObject();
    expectNear(thing.eyePosition, {1, 3, 3});
    Vec3 forward;
    Vec3 up;
    quatAxisY(forward, thing.orientation);
    quatAxisZ(up, thing.orientation);
    expectNear(forward, {0, 0, -1}); // the node's -z
    expectNear(up, {-1, 0, 0});      // the node's +y, turned by the parent
    EXPECT_NEAR(thing.fov, 90.0f, 1e-3f) << "the default angle, held in radians";
    EXPECT_EQ(GameObjectManager::instance().activeCamera.target(), cameraman);
    EXPECT_EQ(stack.top(), cameraman);

    // Turning the node off takes the camera-man off the stack but does not destroy it, so
    // cameraman and thing stay valid and the same object comes back.
    graph.set("eye", "enable", 0);
    graph.passes(1);
    EXPECT_EQ(stack.count(), 0);
    graph.set("eye", "enable", 1);
    graph.set("eye", "fov", kQuarterTurn / 2);
    graph.passes(1);
    EXPECT_EQ(stack.top(), cameraman);
    EXPECT_NEAR(thing.fov, 45.0f, 1e-3f);

    // A change of cells reaches the camera-man at once, with no pass in between.
    graph.graph.setCells(cellList(0));
    EXPECT_EQ(cameraman->currentCell(), cells.getCellById(0));
}

// A level's own graph is built with no cells: its cameras start in the world's first cell.
TEST_F(CameraNodeTest, AGraphWithoutCellsPutsItsCameraInTheFirstCell)
{
    NodeGraphDescription description;
    description.nodes = {graphNode("camera", "eye", {{"enable", 1}})};
    BuiltGraph graph(description, nullptr, CellIdList());
    ASSERT_TRUE(graph.built);
    // Without this the next comparison could hold between two null pointers.
    ASSERT_NE(cells.getCellById(0), nullptr);
    EXPECT_EQ(cameramanOf(graph)->currentCell(), cells.getCellById(0));
}

TEST_F(CameraNodeTest, WhileFollowingOnlyThePositionFollowsTheNode)
{
    objecttest::PlainGameObject player;
    GameObjectManager::instance().player.set(&player);
    // The replacement has to be registered before the graph is built, because the camera-man is
    // created then.
    GameObjectFactory::registerType(Cameraman::kTypeId, RecordingCameraman::create);
    BuiltGraph graph(cameraGraph({{"followPlayer", 1}, {"enable", 1}}));
    ASSERT_TRUE(graph.built);
    Cameraman* cameraman = cameramanOf(graph);
    graph.passes(1);
    ASSERT_EQ(cameraman->byId.size(), 1u);
    const auto* follow =
        static_cast<const FollowRecord*>(cameraman->firstById(CameraNode::kFollowPlayerBehavior));
    ASSERT_NE(follow, nullptr);
    EXPECT_EQ(follow->followed, static_cast<HandleTarget*>(&player));

    zym::CameraThing& thing = cameraman->camera->sceneObject();
    thing.orientation = kTurnAboutZ; // as a follow behaviour would turn it
    // The new value makes the node place the camera again. The position arrives, but the rotation
    // is left to the behaviour as long as following is on.
    graph.set("eye", "localPositionX", 4);
    graph.passes(1);
    expectNear(thing.eyePosition, {4, 0, 0});
    expectSameRotation(thing.orientation, kTurnAboutZ);

    // Turning following off removes the behaviour, but the camera keeps its last rotation until
    // another value changes. The node's own rotation then comes back: a turn of -90 degrees about
    // x, which takes the camera's forward y axis to the node's -z and its z axis to +y.
    graph.set("eye", "followPlayer", 0);
    graph.passes(1);
    EXPECT_TRUE(cameraman->byId.empty());
    expectSameRotation(thing.orientation, kTurnAboutZ);
    graph.set("eye", "localPositionX", 5);
    graph.passes(1);
    expectSameRotation(thing.orientation, {-0.70710677f, 0.0f, 0.0f, 0.70710677f});
}

TEST_F(CameraNodeTest, DestroyingTheNodeDeletesItsCameramanAndTheCameraBelowTakesOver)
{
    BuiltGraph first(cameraGraph({{"enable", 1}}));
    ASSERT_TRUE(first.built);
    first.passes(1);
    Cameraman* below = cameramanOf(first);
    // The count runs on across tests, so later values are compared with this one.
    const int destroyed = Cameraman::destroyedCount();
    {
        BuiltGraph second(cameraGraph({{"enable", 1}}));
        ASSERT_TRUE(second.built);
        second.passes(1);
        EXPECT_EQ(stack.top(), cameramanOf(second));
        // Cleared just before the second graph goes, so that the 1 checked below comes from the
        // takeover alone.
        below->activations = 0;
    }
    GameObjectManager::instance().flushDeletes(); // the manager's deferred delete
    EXPECT_EQ(Cameraman::destroyedCount(), destroyed + 1);
    EXPECT_EQ(stack.top(), below);
    EXPECT_EQ(below->activations, 1);
    EXPECT_EQ(stack.count(), 1);
}

// A script may delete the node's camera-man (deleteGameObject) before the level goes: whether the
// manager has destroyed it by then or still holds it queued, the node neither drives it nor
// deletes it a second time, and it is destroyed exactly once.
TEST_F(CameraNodeTest, ACameramanDeletedBeforeItsNodeIsDestroyedOnce)
{
    for (const bool flushedBeforeTheNodeGoes : {true, false}) {
        SCOPED_TRACE(flushedBeforeTheNodeGoes ? "destroyed first" : "still queued");
        const int destroyed = Cameraman::destroyedCount();
        {
            BuiltGraph graph(cameraGraph({{"enable", 1}}));
            ASSERT_TRUE(graph.built);
            graph.passes(1);
            GameObjectManager::instance().deleteObject(cameramanOf(graph));
            if (flushedBeforeTheNodeGoes) {
                GameObjectManager::instance().flushDeletes();
                EXPECT_EQ(Cameraman::destroyedCount(), destroyed + 1);
                // The node keeps no stale pointer: once the object is destroyed, cameraman() gives
                // null.
                EXPECT_EQ(cameramanOf(graph), nullptr);
                // Every value the node passes on to its camera-man changes, with none to take it.
                graph.set("eye", "enable", 0);
                graph.set("eye", "fov", kQuarterTurn);
                graph.set("eye", "followPlayer", 1);
                graph.set("eye", "localPositionX", 3);
                graph.passes(1);
                graph.graph.setCells(cellList(1));
            }
        }
        // In the queued case the object is destroyed here, after its node has gone; in the other
        // case it is gone already and the count must not rise again.
        GameObjectManager::instance().flushDeletes();
        EXPECT_EQ(Cameraman::destroyedCount(), destroyed + 1);
        EXPECT_EQ(stack.count(), 0);
        EXPECT_EQ(GameObjectManager::instance().activeCamera.target(), nullptr);
    }
}

fw::GameObjectBase* createNothing(const fw::GameObjectInitData*)
{
    return nullptr;
}

fw::GameObjectBase* createWithoutCamera(const fw::GameObjectInitData*)
{
    return new objecttest::PlainGameObject;
}

TEST_F(CameraNodeTest, InitFailsWithoutACameramanOrWithoutItsCameraInterface)
{
    // The first function gives no object at all, the second an object that is not a camera-man.
    // Either way building the graph has to fail and leave nothing on the stack. TearDown puts the
    // usual function back.
    for (GameObjectFactory::CreateFunction create : {createNothing, createWithoutCamera}) {
        GameObjectFactory::registerType(Cameraman::kTypeId, create);
        BuiltGraph graph(cameraGraph({{"enable", 1}}));
        EXPECT_FALSE(graph.built);
    }
    EXPECT_EQ(stack.count(), 0);
}

// The rig is not rotated, so the eye ends at (1, -10, 0) + (0, 0, 2) = (1, -10, 2). The angle is
// not given and stays at its default of 90 degrees.
const char* kCameraManifest = R"(
    return {
        { name = "levels/test/cameras", type = "node",
          nodes = {
              { name = "rig", type = "transform", values = { translateZ = 2 } },
              { name = "eye", type = "camera", parent = "rig",
                values = { localPositionX = 1, localPositionY = -10, enable = 1, followPlayer = 0 } },
          } },
    })";

TEST_F(CameraNodeTest, AManifestCameraNodeDrivesACameraOnTheStack)
{
    TempDir dir;
    writeWholeFile(dir.file("cameras.lua"), kCameraManifest);
    resbuild::ResourceFileWriter writer;
    std::string error;
    ASSERT_TRUE(resbuild::readManifest(dir.file("cameras.lua"), writer, error)) << error;
    // The resource file is built in memory, loaded into an image from its bytes, and the graph is
    // then found in the image's directory by name.
    const std::vector<u8> file = writer.build();
    auto image = std::make_unique<ResourceImage>();
    ResourceTypeRegistry registry;
    registerStandardResourceTypes(registry);
    loadResourceImage(*image, file.data(), file.size(), "cameras.res", registry, true);
    const ResourceDirectoryEntry* entry =
        ResourceDirectory::find(resourceDirectory(image->area, image->header()), "levels/test/cameras");
    ASSERT_NE(entry, nullptr);
    // The entry's data is used in place as the graph's resource, so the image has to outlast the
    // graph; the inner block ends the graph before release is called.
    auto* resource = reinterpret_cast<NodeGraphResource*>(entry->data.get());
    {
        NodeGraph graph(nullptr, SCHED_MAIN_NODEGRAPH);
        ASSERT_TRUE(graph.build(defaultHeapAllocators[0], resource, nullptr, cellList(1), nullptr));
        Node* eye = graph.findNodeByName("eye");
        ASSERT_NE(eye, nullptr);
        ASSERT_NE(eye->asCamera(), nullptr);
        auto* cameraman = static_cast<Cameraman*>(static_cast<CameraNode*>(eye)->cameraman());
        ASSERT_NE(cameraman, nullptr);
        graph.evaluate();
        EXPECT_EQ(stack.top(), cameraman);
        expectNear(cameraman->position(), {1, -10, 2});
        EXPECT_NEAR(cameraman->fieldOfView(), 90.0f, 1e-3f);
        EXPECT_EQ(cameraman->currentCell(), cells.getCellById(1));
    }
    GameObjectManager::instance().flushDeletes(); // the manager's deferred delete
    EXPECT_EQ(stack.count(), 0);
    image->release();
}

} // namespace
