#include "gameobject/Cameraman.h"

#include "gameobject/CameraInterfaceStub.h"
#include "gameobject/GameObjectFactory.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/ScriptNames.h"
#include "gameobject/behavior/Behavior.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "gameobject/behavior/BehaviorFactory.h"
#include "scene/CameraStack.h"
#include "tests/scene/SceneContextScope.h"
#include "tests/support/GameObjects.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A scene context whose camera stack the camera-men push themselves on.
class CameramanTest : public testing::Test {
protected:
    void SetUp() override { scene.cameraStack = &stack; }
    void TearDown() override
    {
        GameObjectManager::instance().flushDeletes();
        scene.cameraStack = nullptr;
    }

    // A camera-man from the factory, made by its type name as the camera node makes it.
    Cameraman* fromFactory()
    {
        GameObjectManager& manager = GameObjectManager::instance();
        fw::GameObjectInitData record;
        record.typeId = GameObjectTypeNames::idFromName("Cameraman", true);
        return static_cast<Cameraman*>(GameObjectFactory::createWithAttributes(&record, &manager, nullptr));
    }

    CameraStack stack;
    scenetest::SceneContextScope scene;
};

TEST_F(CameramanTest, TheFactoryMakesTypeOneOnTopOfTheStackAndDeletingItRestoresThePrevious)
{
    ASSERT_NE(GameObjectFactory::registry().count(Cameraman::kTypeId), 0u) << "registered before start";
    Cameraman* first = fromFactory();
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->getTypeName(), "Cameraman");
    EXPECT_EQ(first->typeId, 1);
    EXPECT_FALSE(first->isZUvoObject());
    EXPECT_EQ(first->getCritter(), nullptr);
    EXPECT_EQ(stack.top(), first);
    EXPECT_TRUE(first->active);

    GameObjectManager& manager = GameObjectManager::instance();
    GameObjectManager::ObjectList group;
    ASSERT_TRUE(manager.copyGroup(1, group));
    EXPECT_NE(std::find(group.begin(), group.end(), first), group.end()) << "joins group 1";

    Cameraman* second = fromFactory();
    EXPECT_EQ(stack.top(), second);
    EXPECT_EQ(second->previousCamera, first);
    first->activations = 0;
    const int destroyed = Cameraman::destroyedCount();
    manager.deleteObject(second);
    manager.flushDeletes();
    EXPECT_EQ(Cameraman::destroyedCount(), destroyed + 1);
    EXPECT_EQ(stack.top(), first);
    EXPECT_EQ(first->activations, 1);
    EXPECT_EQ(stack.count(), 1);
    manager.deleteObject(first);
    manager.flushDeletes();
    EXPECT_EQ(stack.count(), 0);
}

TEST_F(CameramanTest, DeactivatingTwiceRemovesItOnceAndActivateReturnsIt)
{
    Cameraman below;
    Cameraman camera;
    ASSERT_EQ(stack.count(), 2);
    camera.deactivate();
    EXPECT_FALSE(camera.active);
    EXPECT_EQ(stack.top(), &below);
    camera.deactivate();
    EXPECT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.top(), &below);
    camera.activate();
    EXPECT_EQ(stack.top(), &camera);
    EXPECT_EQ(stack.count(), 2);
}

TEST_F(CameramanTest, PositionOrientationAndCellAreTheCamerasAndTheInterfacesAnswerIt)
{
    Cameraman camera;
    const Quat turn = {0.0f, 0.0f, 0.70710677f, 0.70710677f};
    camera.setCameraPlacement({1, 2, 3}, turn);
    camera.setCameraFov(45.0f);
    Vec3 position;
    camera.getPosition(position);
    EXPECT_FLOAT_EQ(position.y, 2.0f);
    EXPECT_FLOAT_EQ(camera.getOrientation().z, turn.z);
    EXPECT_FLOAT_EQ(camera.fieldOfView(), 45.0f);
    EXPECT_EQ(camera.getCell(), nullptr);

    const struct {
        s32 id;
        bool answered;
        const void* out;
    } interfaces[] = {{0, true, &camera}, {1, true, &camera}, {2, false, nullptr}, {3, false, nullptr}};
    for (const auto& c : interfaces) {
        SCOPED_TRACE(c.id);
        void* out = nullptr;
        EXPECT_EQ(camera.getInterface(c.id, out), c.answered);
        EXPECT_EQ(out, c.out);
    }
    const struct {
        s32 id;
        bool answered;
        const void* out;
    } queried[] = {{0, true, camera.camera},
                   {3, true, camera.camera},
                   {1, true, &camera.camera->thing},
                   {2, false, nullptr},
                   {4, false, nullptr}};
    for (const auto& c : queried) {
        SCOPED_TRACE(c.id);
        void* out = nullptr;
        EXPECT_EQ(camera.queryInterface(c.id, out), c.answered);
        EXPECT_EQ(out, c.out);
    }
    u32 word = 7;
    EXPECT_TRUE(camera.queryPath(0, 0, {}, word));
    EXPECT_EQ(word, 0u);
}

// A target that offers a listener point through interface 4, or, without one, answers nothing.
class Listened : public objecttest::PlainObject, public ListenerPoint {
public:
    explicit Listened(bool offersPoint) : offersPoint(offersPoint) {}
    bool queryInterface(s32 interfaceId, void*& out) override
    {
        if (interfaceId != 4 || !offersPoint)
            return objecttest::PlainObject::queryInterface(interfaceId, out);
        out = static_cast<ListenerPoint*>(this);
        return true;
    }
    void getListenerPoint(Vec3& out) override { out = {9, 9, 9}; }
    bool offersPoint;
};

TEST_F(CameramanTest, TheListenerIsAtTheTargetsPointOnlyWhenItOffersOneAndTheCameraDoesNotListen)
{
    Cameraman camera;
    camera.setCameraPlacement({1, 2, 3}, kQuatIdentity);
    Listened withPoint(true);
    Listened withoutPoint(false);
    const struct {
        fw::GameObjectBase* target;
        u8 ownListenerPoint;
        f32 x;
    } cases[] = {{nullptr, 0, 1.0f}, {&withoutPoint, 0, 1.0f}, {&withPoint, 0, 9.0f}, {&withPoint, 1, 1.0f}};
    for (const auto& c : cases) {
        camera.setTarget(c.target);
        camera.ownListenerPoint = c.ownListenerPoint;
        Vec3 position;
        Quat orientation;
        camera.getListenerTransform(position, orientation);
        EXPECT_FLOAT_EQ(position.x, c.x);
        EXPECT_FLOAT_EQ(orientation.w, 1.0f);
    }
    EXPECT_EQ(camera.getTarget(), &withPoint);
}

// A behaviour that keeps the object it was made for.
class MadeFor : public ObjectBehavior {
public:
    using ObjectBehavior::ObjectBehavior;
};

BehaviorBase* makeCameraBehavior(fw::GameObjectBase* object, BehaviorCommand& command)
{
    return new MadeFor(command, object);
}

TEST_F(CameramanTest, CameraBehavioursComeFromTheirCreateFunctionsForTheCameraman)
{
    constexpr s32 kFollow = 1; // "CameraBasicFollow"
    prepareBehaviorPools();
    BehaviorFactory::registry().registerCreate(kFollow, makeCameraBehavior);
    Cameraman camera;
    BehaviorBase* made = camera.startById(kFollow).target();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(static_cast<MadeFor*>(made)->object.target(), &camera);
    BehaviorFactory::registry().registerCreate(kFollow, nullptr);
    EXPECT_EQ(camera.startById(kFollow).target(), nullptr) << "no create function: none";
    EXPECT_NE(camera.startById(10).target(), nullptr) << "the warp comes from its pool";
    destroyBehaviorInstances();
}

} // namespace
