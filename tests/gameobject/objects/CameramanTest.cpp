/*
 * Checks a camera object that puts itself on top of the scene's camera stack when made, leaves it
 * when deactivated or deleted, and hands the top back to the camera below. The fixture lends its
 * own stack to the scene context, while the object manager, the factory and the behaviour maker
 * are shared by the process, so tests put back what they change. Objects from the factory belong
 * to the manager and go when its deletes are flushed; the others are plain locals. Further tests
 * cover the interfaces, the listener's place and the behaviours a camera can start.
 */
#include "gameobject/Cameraman.h"

#include "body/ZUvoCritterControl.h"
#include "camera/adapter/CameramanCamera.h"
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
    // Deletes still waiting are carried out while the scene has its stack, because a camera-man
    // takes itself off it when destroyed.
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
        // Looks up the number by type name, so the test also covers the link from the name to the
        // registered type.
        record.typeId = GameObjectTypeNames::idFromName("Cameraman", true);
        return static_cast<Cameraman*>(GameObjectFactory::createWithAttributes(&record, &manager, nullptr));
    }

    // Declared ahead of the scene context that points to it, so it is destroyed after that
    // context.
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
    // Making it raised the counter; from zero, the 1 expected below can only come from being
    // uncovered.
    first->activations = 0;
    // The count runs over the whole process, so the test compares with this reading and not with a
    // fixed number.
    const int destroyed = Cameraman::destroyedCount();
    manager.deleteObject(second);
    // deleteObject() only marks the object; the destructor, and with it the change of the stack,
    // runs here.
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
    // Both push themselves when constructed, so the one declared second is on top.
    Cameraman below;
    Cameraman camera;
    ASSERT_EQ(stack.count(), 2);
    camera.deactivate();
    EXPECT_FALSE(camera.active);
    EXPECT_EQ(stack.top(), &below);
    // The second call must change nothing. If it simply took off the top, `below` would go and the
    // count would drop from 1 to 0.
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
    // A turn of 90 degrees about z, so the z compared below isn't the zero of an unturned camera.
    const Quat turn = {0.0f, 0.0f, 0.70710677f, 0.70710677f};
    camera.getCamera()->setPlacement({1, 2, 3}, turn, nullptr);
    camera.getCamera()->setFieldOfView(45.0f);
    Vec3 position;
    camera.getPosition(position);
    EXPECT_FLOAT_EQ(position.y, 2.0f);
    EXPECT_FLOAT_EQ(camera.getOrientation().z, turn.z);
    EXPECT_FLOAT_EQ(camera.fieldOfView(), 45.0f);
    EXPECT_EQ(camera.getCell(), nullptr);

    // This call answers with the camera-man itself, for 0 and 1. The table further down asks the
    // same object through queryInterface() and gets its camera instead.
    const struct {
        s32 id;
        bool answered;
        const void* out;
    } interfaces[] = {{0, true, &camera},
                      {1, true, &camera},
                      {2, false, nullptr},
                      {3, false, nullptr},
                      {8, false, nullptr}};
    for (const auto& c : interfaces) {
        SCOPED_TRACE(c.id);
        void* out = nullptr;
        EXPECT_EQ(camera.getInterface(c.id, out), c.answered);
        EXPECT_EQ(out, c.out);
    }
    // Each expected pointer is cast to the interface's own base first. The bases of one object can
    // lie at different addresses, so comparing with the plain camera pointer could fail for a
    // right answer.
    const struct {
        s32 id;
        bool answered;
        const void* out;
    } queried[] = {{0, true, static_cast<I_CAMERA*>(camera.camera)},
                   {3, true, static_cast<I_CAMERA*>(camera.camera)},
                   {1, true, static_cast<CameraPlacement*>(camera.camera)},
                   {2, false, nullptr},
                   {4, false, nullptr}};
    for (const auto& c : queried) {
        SCOPED_TRACE(c.id);
        void* out = nullptr;
        EXPECT_EQ(camera.queryInterface(c.id, out), c.answered);
        EXPECT_EQ(out, c.out);
    }
    // Starts at 7 so that the zero below has to have been written by the call.
    u32 word = 7;
    EXPECT_TRUE(camera.queryPath(0, 0, {}, word));
    EXPECT_EQ(word, 0u);
}

// A target that offers a focus through interface 4, or, without one, answers nothing.
class Focused : public objecttest::PlainObject, public AimTarget {
public:
    explicit Focused(bool offersFocus) : offersFocus(offersFocus) {}
    bool queryInterface(s32 interfaceId, void*& out) override
    {
        // Without a focus, interface 4 takes the same way as any unknown number, and the base
        // class decides the answer.
        if (interfaceId != 4 || !offersFocus)
            return objecttest::PlainObject::queryInterface(interfaceId, out);
        out = static_cast<AimTarget*>(this);
        return true;
    }
    void getAimTransform(f32 out[7]) override
    {
        // A position of (9, 9, 9) followed by a rotation with w last, here no turn at all. The 9
        // can't be mistaken for the camera's own x of 1.
        const f32 focus[7] = {9, 9, 9, 0, 0, 0, 1};
        std::copy(focus, focus + 7, out);
    }
    bool offersFocus;
};

// Listening from the camera wins over a target with a focus. A missing target and a target without
// one both fall back to the camera as well, so only the third row gives 9.
TEST_F(CameramanTest, TheListenerIsAtTheTargetsFocusOnlyWhenItHasOneAndTheCameraDoesNotListen)
{
    Cameraman camera;
    camera.getCamera()->setPlacement({1, 2, 3}, kQuatIdentity, nullptr);
    Focused withFocus(true);
    Focused withoutFocus(false);
    const struct {
        fw::GameObjectBase* target;
        u8 listenFromCamera;
        f32 x;
    } cases[] = {{nullptr, 0, 1.0f}, {&withoutFocus, 0, 1.0f}, {&withFocus, 0, 9.0f}, {&withFocus, 1, 1.0f}};
    for (const auto& c : cases) {
        camera.setTarget(c.target);
        camera.listenFromCamera = c.listenFromCamera;
        Vec3 position;
        Quat orientation;
        camera.getListenerTransform(position, orientation);
        EXPECT_FLOAT_EQ(position.x, c.x);
        EXPECT_FLOAT_EQ(camera.scenePosition().x, c.x) << "the stack's listener point";
        EXPECT_FLOAT_EQ(orientation.w, 1.0f);
    }
    EXPECT_EQ(camera.getTarget(), &withFocus);
    Vec3 focus;
    Quat aim;
    // The last target does offer a focus, so this also shows that the camera-man doesn't pass it
    // on as its own.
    EXPECT_FALSE(camera.getFocus(focus, aim)) << "a plain camera-man answers no focus itself";
}

// A behaviour that keeps the object it was made for.
class MadeFor : public ObjectBehavior {
public:
    using ObjectBehavior::ObjectBehavior;
};

// Takes the camera-man the behaviour is being started on, so the test can check that the right
// object reached the maker.
BehaviorBase* makeCameraBehavior(Cameraman& object, BehaviorCommand& command)
{
    return new MadeFor(command, &object);
}

TEST_F(CameramanTest, CameraBehavioursComeFromTheInstalledMakerForTheCameraman)
{
    constexpr s32 kFollow = 1; // "CameraBasicFollow"
    prepareBehaviorPools();
    // The maker is one setting for all camera-men, so the old one is kept here and put back at the
    // end for later tests.
    const Cameraman::BehaviorMaker saved = Cameraman::behaviorMaker();
    Cameraman::setBehaviorMaker(makeCameraBehavior);
    Cameraman camera;
    BehaviorBase* made = camera.startById(kFollow).target();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(static_cast<MadeFor*>(made)->object.target(), &camera);
    // Removing the maker separates two sources: the follow behaviour now comes back null, while
    // number 10 is still made, since it doesn't go through the maker.
    Cameraman::setBehaviorMaker(nullptr);
    EXPECT_EQ(camera.startById(kFollow).target(), nullptr) << "no maker: none";
    EXPECT_NE(camera.startById(10).target(), nullptr) << "the warp comes from its pool";
    Cameraman::setBehaviorMaker(saved);
    destroyBehaviorInstances();
}

// Both lookups take null and answer null, and an object of another type also gives null and not a
// wrongly typed pointer.
TEST_F(CameramanTest, TheKindTestAndTheStackTellACameramanFromOtherObjectsAndCameras)
{
    Cameraman camera;
    objecttest::PlainObject plain;
    EXPECT_EQ(Cameraman::of(&camera), &camera);
    EXPECT_EQ(Cameraman::of(&plain), nullptr);
    EXPECT_EQ(Cameraman::of(nullptr), nullptr);
    // Goes the other way, from the entry on the stack back to the object that pushed it.
    EXPECT_EQ(Cameraman::fromCamera(stack.top()), &camera);
    EXPECT_EQ(Cameraman::fromCamera(nullptr), nullptr);
}

} // namespace
