#include "scene/nodes/BodyDriver.h"

#include "physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/Shape.h"
#include "scene/nodes/TransformNode.h"
#include "tests/physics/PhysicsTestSupport.h"
#include "tests/support/NodeGraphs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

using phys::MOTION_DYNAMIC;
using phys::MOTION_FIXED;
using phys::MOTION_KEYFRAMED;

resbuild::NodeDescription child(const char* type, const char* name, const char* parent)
{
    resbuild::NodeDescription node = graphNode(type, name);
    node.parent = parent;
    return node;
}

// A lift: the transform "lift", driven by the transform "driver" (so it is animated), with the
// platform "deck" hanging from it. The deck's body is stored dynamic and becomes keyframed when the
// graph's system is registered. A crate rests on the deck unless asked not to be there.
resbuild::NodeGraphDescription liftGraph(bool crate)
{
    resbuild::NodeGraphDescription graph;
    graph.nodes.push_back(graphNode("transform", "driver"));
    graph.nodes.push_back(graphNode("transform", "lift"));
    graph.nodes.push_back(child("platform", "deck", "lift"));
    for (const char* axis : {"X", "Y", "Z"})
        for (const char* kind : {"translate", "rotate"}) {
            const std::string from = std::string("driver.") + kind + axis;
            const std::string to = std::string("lift.") + kind + axis;
            graph.connections.push_back(wire(from.c_str(), to.c_str()));
        }
    resbuild::PhysicsPackfile& physics = graph.physics;
    physics.addBody("lift|deck", physics.addBox(2, 2, 0.25f), MOTION_DYNAMIC, 0, 0, 0, 10);
    if (crate)
        physics.addBody("crate", physics.addBox(0.5f, 0.5f, 0.5f), MOTION_DYNAMIC, 0, 0, 0.75f, 1);
    physics.addSystemOfAll("lift");
    return graph;
}

// A cart carrying a crate's transform, whose platform "box" the physics moves: the crate's body
// rests on a floor that binds to nothing.
resbuild::NodeGraphDescription cartGraph()
{
    resbuild::NodeGraphDescription graph;
    graph.nodes.push_back(graphNode("transform", "cart"));
    graph.nodes.push_back(child("transform", "crate", "cart"));
    graph.nodes.push_back(child("platform", "box", "crate"));
    resbuild::PhysicsPackfile& physics = graph.physics;
    physics.addBody("floor", physics.addBox(10, 10, 0.5f), MOTION_FIXED, 0, 0, -0.5f, 0);
    physics.addBody("crate|box", physics.addBox(0.5f, 0.5f, 0.5f), MOTION_DYNAMIC, 1, 2, 0.5f, 1);
    physics.addSystemOfAll("cart");
    return graph;
}

// A graph built into a physics world of its own, stepped as the fixed update does: the sync
// scheduler, the graph (as the game scheduler runs it), then the simulation scheduler.
class DrivenGraph : public testing::Test {
protected:
    DrivenGraph() { setCurrentPhysicsWorld(&physics); }
    ~DrivenGraph() override
    {
        graph.reset();
        setCurrentPhysicsWorld(nullptr);
    }

    void build(const resbuild::NodeGraphDescription& description)
    {
        graph = std::make_unique<BuiltGraph>(description);
        ASSERT_TRUE(graph->built);
        graph->graph.evaluate();
        entry = physics.findSystem(PhysicsOwnerKey(&graph->graph));
        ASSERT_NE(entry, nullptr);
    }
    void step(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            physics.runSyncStep(kTestStep);
            graph->graph.evaluate();
            physics.runSimulationStep(kTestStep);
        }
    }
    BodyDriver* driverOf(const char* node) const
    {
        return static_cast<BodyDriver*>((*graph)[node]->rigidBodyHandle());
    }
    phys::RigidBody& body(int index) const { return *entry->system->rigidBodies()[index]; }
    TransformNode& transform(const char* node) const { return *(*graph)[node]->asTransform(); }

    PhysicsWorld physics;
    std::unique_ptr<BuiltGraph> graph;
    PhysicsSystemEntry* entry = nullptr;
};

struct PoseChange {
    const char* attribute; // of "driver", fed to the lift
    f32 value;             // reached in one step
    Vec3 linear;           // units per second
    Vec3 angular;          // radians per second
};

const PoseChange kPoseChanges[] = {
    {"translateZ", 1.0f, {0, 0, 60}, {0, 0, 0}},
    {"translateX", -0.5f, {-30, 0, 0}, {0, 0, 0}},
    {"rotateZ", 0.1f, {0, 0, 0}, {0, 0, 6}},
    {"rotateX", -0.05f, {0, 0, 0}, {-3, 0, 0}},
};

class KeyframedPlatform : public DrivenGraph, public testing::WithParamInterface<PoseChange> {};

// The lift moves in the game's tick; the deck's driver, before the world's step, gives the body
// the velocities that take it there in the one step.
TEST_P(KeyframedPlatform, GetsTheVelocityThatReachesItsNodeInOneStep)
{
    build(liftGraph(false));
    ASSERT_EQ(body(0).motionType(), MOTION_KEYFRAMED) << "below an animated transform";
    EXPECT_EQ(driverOf("deck")->rigidBody(), &body(0));
    step(3);
    graph->set("driver", GetParam().attribute, GetParam().value);
    step();
    const phys::Vec3 linear = body(0).linearVelocity();
    const phys::Vec3 angular = body(0).angularVelocity();
    const Vec3& v = GetParam().linear;
    const Vec3& w = GetParam().angular;
    EXPECT_NEAR(linear.x, v.x, 1e-2f);
    EXPECT_NEAR(linear.y, v.y, 1e-2f);
    EXPECT_NEAR(linear.z, v.z, 1e-2f);
    EXPECT_NEAR(angular.x, w.x, 1e-2f);
    EXPECT_NEAR(angular.y, w.y, 1e-2f);
    EXPECT_NEAR(angular.z, w.z, 1e-2f);
    // The world's step has taken the body where the node is.
    const Vec3 target = transform("lift").group.worldMatrix.row(3);
    EXPECT_NEAR(body(0).position().x, target.x, 1e-3f);
    EXPECT_NEAR(body(0).position().z, target.z, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Moves, KeyframedPlatform, testing::ValuesIn(kPoseChanges),
                         [](const testing::TestParamInfo<PoseChange>& info) {
                             return std::string(info.param.attribute) + std::to_string(info.index);
                         });

TEST_F(DrivenGraph, AKeyframedPlatformCarriesTheBoxRestingOnIt)
{
    build(liftGraph(true));
    step(30);
    const f32 restingGap = body(1).position().z - body(0).position().z;
    EXPECT_NEAR(restingGap, 0.75f, 0.05f) << "the crate settled on the deck";
    // Up by 1.5 at 0.9 units a second.
    for (int i = 1; i <= 100; ++i) {
        graph->set("driver", "translateZ", 0.015f * f32(i));
        step();
    }
    EXPECT_NEAR(body(0).position().z, 1.5f, 1e-3f);
    EXPECT_NEAR(body(1).position().z - body(0).position().z, restingGap, 0.05f) << "still on the deck";
    EXPECT_NEAR(body(1).position().x, 0.0f, 0.05f);
}

TEST_F(DrivenGraph, ADynamicBodyUnderAMovingParentKeepsItsWorldPose)
{
    build(cartGraph());
    ASSERT_EQ(body(1).motionType(), MOTION_DYNAMIC);
    BodyDriver* driver = driverOf("box");
    step(2);
    EXPECT_EQ(driver->scheduler, &physics.syncScheduler) << "a dynamic body's driver runs before the game";
    graph->set("cart", "translateX", 5.0f);
    graph->set("cart", "translateY", -2.0f);
    graph->set("cart", "rotateZ", std::numbers::pi_v<f32> / 3);
    step(2);
    // Local = body x the cart's inverse: the crate's world matrix is the body's pose again.
    physics.runSyncStep(kTestStep);
    graph->graph.evaluate();
    const phys::Vec3 position = body(1).position();
    const Matrix44& world = transform("crate").group.worldMatrix;
    EXPECT_NEAR(world(3, 0), position.x, 1e-4f);
    EXPECT_NEAR(world(3, 1), position.y, 1e-4f);
    EXPECT_NEAR(world(3, 2), position.z, 1e-4f);
    EXPECT_NEAR(position.x, 1.0f, 1e-2f) << "the crate itself stayed where it rests";
    EXPECT_NEAR(position.y, 2.0f, 1e-2f);
    // The crate's local position seen from the cart: (1 - 5, 2 + 2) turned back by 60 degrees.
    const f32 c = 0.5f, s = std::sqrt(3.0f) / 2;
    const Matrix44& local = transform("crate").localMatrix;
    EXPECT_NEAR(local(3, 0), -4.0f * c + 4.0f * s, 1e-2f);
    EXPECT_NEAR(local(3, 1), 4.0f * s * 1.0f + 4.0f * c, 1e-2f);
    EXPECT_NEAR(local(3, 2), 0.5f, 1e-2f);
}

TEST_F(DrivenGraph, ADriverFollowsItsBodyFromSchedulerToScheduler)
{
    build(liftGraph(false));
    BodyDriver* driver = driverOf("deck");
    step();
    EXPECT_EQ(driver->scheduler, &physics.simulationScheduler);
    EXPECT_EQ(driver->group(), 0) << "before the world's step";
    EXPECT_TRUE(driver->isQueued());

    physics.setSystemDynamic(*entry->system);
    ASSERT_EQ(body(0).motionType(), MOTION_DYNAMIC);
    step();
    EXPECT_EQ(driver->scheduler, &physics.syncScheduler) << "moved on its next run";
    EXPECT_TRUE(driver->isQueued());
    // Falling now; the next fixed update starts with the lift put where the body is.
    step(5);
    physics.runSyncStep(kTestStep);
    const phys::Vec3 position = body(0).position();
    EXPECT_LT(position.z, -0.05f) << "the body falls";
    EXPECT_FLOAT_EQ(transform("lift").localMatrix(3, 2), position.z);
    physics.runSimulationStep(kTestStep);

    physics.setSystemFixed(*entry->system, false); // keyframed again
    step();
    EXPECT_EQ(driver->scheduler, &physics.simulationScheduler);
    EXPECT_TRUE(driver->isQueued());
}

TEST_F(DrivenGraph, AFixedBodyMovesNeitherWay)
{
    build(liftGraph(false));
    physics.setSystemFixed(*entry->system, true);
    graph->set("driver", "translateZ", 2.0f);
    step(3);
    EXPECT_EQ(body(0).position().z, 0.0f);
    EXPECT_NEAR(transform("lift").group.worldMatrix(3, 2), 2.0f, 1e-6f);
    EXPECT_TRUE(driverOf("deck")->isQueued()) << "it goes on looking";
}

TEST_F(DrivenGraph, WithoutAPhysicsWorldAPlatformHasNoDriver)
{
    setCurrentPhysicsWorld(nullptr);
    BuiltGraph plain(liftGraph(false));
    ASSERT_TRUE(plain.built);
    EXPECT_EQ(plain["deck"]->rigidBodyHandle(), nullptr);
    EXPECT_EQ(physics.systems.size(), 0u);
    setCurrentPhysicsWorld(&physics);
}

phys::RigidBody* makeBody(f32 mass, const phys::Vec3& at)
{
    phys::RigidBodyInfo info;
    info.shape = phys::Shape::createBox({0.5f, 0.5f, 0.5f});
    info.mass = mass;
    info.position = at;
    phys::RigidBody* body = phys::RigidBody::create(info);
    info.shape->removeReference();
    return body;
}

TEST(RigidBodyHandle, WithoutABodyNothingHappensAndThePositionIsTheOrigin)
{
    RigidBodyHandle handle;
    Vec3 position = {7, 8, 9};
    handle.getPosition(position);
    EXPECT_EQ(position.x, 0.0f);
    EXPECT_EQ(position.y, 0.0f);
    EXPECT_EQ(position.z, 0.0f);
    handle.setLinearVelocity({1, 2, 3});
    handle.applyForce(kTestStep, {1, 2, 3});
    EXPECT_EQ(handle.rigidBody(), nullptr);
    EXPECT_FALSE(handle.isBodyDriver());
}

TEST(RigidBodyHandle, MovesItsBodyAndHoldsOneReference)
{
    phys::RigidBody* body = makeBody(2.0f, {1, 2, 3});
    {
        RigidBodyHandle handle;
        handle.setRigidBody(body);
        handle.setRigidBody(body); // the same body: still one reference
        EXPECT_EQ(body->referenceCount(), 2);
        Vec3 position;
        handle.getPosition(position);
        EXPECT_EQ(position.x, 1.0f);
        EXPECT_EQ(position.z, 3.0f);
        handle.setLinearVelocity({1, 0, 0});
        handle.applyForce(0.5f, {0, 0, 4}); // an impulse of 2 on a mass of 2
        EXPECT_NEAR(body->linearVelocity().x, 1.0f, 1e-6f);
        EXPECT_NEAR(body->linearVelocity().z, 1.0f, 1e-6f);
        handle.setRigidBody(nullptr);
        EXPECT_EQ(body->referenceCount(), 1);
        handle.setRigidBody(body);
    }
    EXPECT_EQ(body->referenceCount(), 1) << "the handle's reference went with it";
    body->removeReference();
}

} // namespace
