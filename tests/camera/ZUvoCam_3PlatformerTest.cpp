/*
 * Checks how the follow camera takes targets, messages and properties, which behaviors it starts
 * and stops, and how its update eases the values it steers by. Calls such as setTarget and
 * setProperty write to the tuning record behind cameraData(), and update moves that record on by
 * the frame time. The record is shared between cameras, so loops over cases put its defaults back
 * first. running() gives the ids of live behaviors, while started() logs the starts and so reveals
 * a restart.
 */
#include "camera/ZUvoCam_3Platformer.h"

#include "camera/CameraCommon.h"
#include "core/Tween.h"
#include "gameobject/GameObjTempl.h"
#include "gameobject/GameObjectFactory.h"
#include "gameobject/ObjectMessage.h"
#include "gameobject/ScriptNames.h"
#include "scene/World.h"
#include "tests/camera/PlatformerCameraFixture.h"
#include "tests/support/GameObjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using platformertest::FocusTarget;
using platformertest::PlatformerCameraTest;
using platformertest::started;

constexpr f32 kFrame = 1.0f / 60.0f;

// A half turn about Z: looking along -Y.
const Quat kFacingBack = {0.0f, 0.0f, 1.0f, 0.0f};

Vec3 forwardOfCamera(ZUvoCam_3Platformer& camera)
{
    return cameraCommon::forwardOf(camera.getOrientation());
}

TEST(ZUvoCam_3Platformer, DestructionLetsGoOfTheFollowedObjectOnly)
{
    objecttest::PlainGameObject player;
    WeakObjectRef<fw::GameObjectBase> other(&player);
    const int destroyedBefore = Cameraman::destroyedCount();
    auto* camera = new ZUvoCam_3Platformer;
    // Goes past the camera's own setTarget, which also deals with the previous target and the aim;
    // here both references are set by hand.
    camera->Cameraman::setTarget(&player);
    camera->previousTarget.set(&player);
    WeakObjectRef<fw::GameObjectBase> later(&player); // linked in front of the camera's reference
    delete camera;
    EXPECT_EQ(Cameraman::destroyedCount(), destroyedBefore + 1);
    // Four references were linked: other, the camera's two, and later. The camera's sit between
    // the others, so removing them must join the neighbours for the walk to count 2.
    int linked = 0;
    for (HandleNode* node = player.handles.first; node; node = node->next)
        ++linked;
    EXPECT_EQ(linked, 2) << "the target and the previous target go with the camera";
    EXPECT_EQ(other.target(), &player);
    EXPECT_EQ(later.target(), &player);
}

TEST_F(PlatformerCameraTest, KindEightTellsItFromAPlainCameramanAndTheFocusIsTheTargets)
{
    ZUvoCam_3Platformer camera;
    Cameraman plain;
    EXPECT_EQ(ZUvoCam_3Platformer::of(&camera), &camera);
    EXPECT_EQ(ZUvoCam_3Platformer::of(&plain), nullptr);
    EXPECT_EQ(Cameraman::of(&camera), &camera);
    EXPECT_EQ(ZUvoCam_3Platformer::fromCamera(&camera), &camera);

    Vec3 focus;
    Quat aim;
    EXPECT_FALSE(camera.getFocus(focus, aim)) << "no target: the camera-man answers none";
    FocusTarget target;
    target.focus = {1.0f, 2.0f, 3.0f};
    camera.setTarget(&target, 1.0f);
    ASSERT_TRUE(camera.getFocus(focus, aim));
    EXPECT_EQ(focus.y, 2.0f);
    void* found = nullptr;
    EXPECT_TRUE(camera.queryInterface(Cameraman::kInterfaceCamera, found));
    EXPECT_EQ(found, static_cast<void*>(camera.getCamera()));
}

TEST_F(PlatformerCameraTest, MessageThirteenMovesTheCameraIntoItsCellAndIsConsumed)
{
    zym::Cell cell;
    ZUvoCam_3Platformer camera;
    camera.getCamera()->setPlacement({1.0f, 2.0f, 3.0f}, kFacingBack, nullptr);
    CameraCellMessage message;
    message.cell = &cell;
    EXPECT_TRUE(camera.handleMessage(message));
    EXPECT_EQ(camera.getCell(), &cell);
    Vec3 eye;
    camera.getCamera()->getPosition(eye);
    EXPECT_EQ(eye.z, 3.0f) << "the place and aim stay";
    EXPECT_EQ(camera.getOrientation().z, 1.0f);
    EXPECT_FALSE(camera.handleMessage(ObjectMessage(kMessageTeleport)));
    camera.getCamera()->setCell(nullptr);
}

TEST_F(PlatformerCameraTest, TheFollowCameraStartsWhenNothingRunsAndTransitionsReplaceEachOther)
{
    ZUvoCam_3Platformer camera;
    camera.updateFrame(kFrame);
    ASSERT_EQ(running(camera), (std::vector<s32>{30}));
    EXPECT_EQ(started()[0].values, "") << "no parameters";
    camera.updateFrame(kFrame);
    EXPECT_EQ(started().size(), 1u) << "not again while it runs";

    start(camera, 4); // the timed move stops nothing
    start(camera, 31);
    EXPECT_EQ(running(camera), (std::vector<s32>{30, 31}));
    // The 31 above stopped the first 4. This second 4 runs beside 30 and 31 until 34 stops both;
    // 32 and 33 then each replace the one before, while 30 runs on.
    start(camera, 4);
    start(camera, 34);
    EXPECT_EQ(running(camera), (std::vector<s32>{30, 34}));
    start(camera, 32);
    start(camera, 33);
    EXPECT_EQ(running(camera), (std::vector<s32>{30, 33}));

    // With both gone nothing is left running, the condition under which updateFrame starts 30 by
    // itself here.
    camera.killById(30);
    camera.killById(33);
    camera.updateFrame(kFrame);
    EXPECT_EQ(running(camera), (std::vector<s32>{30})) << "started again once nothing runs";
}

TEST_F(PlatformerCameraTest, TheGameObjectUpdateOfTheLevelCameraRunsItsUpdate)
{
    // As the level set-up makes it: by type name, through the factory, into the manager.
    registerGameObjectTypeNames();
    GameObjectManager& manager = GameObjectManager::instance();
    fw::GameObjectInitData record;
    record.typeId = GameObjectTypeNames::idFromName("ZUvoCam_3Platformer", true);
    ASSERT_EQ(record.typeId, ZUvoCam_3Platformer::kTypeId);
    fw::GameObjectBase* object = GameObjectFactory::createWithAttributes(&record, &manager, nullptr);
    ZUvoCam_3Platformer* camera = ZUvoCam_3Platformer::of(object);
    ASSERT_NE(camera, nullptr);
    GameObjectManager::ObjectList group;
    ASSERT_TRUE(manager.copyGroup(1, group));
    EXPECT_NE(std::find(group.begin(), group.end(), object), group.end());
    cameraData().rotationSpeedScale.value = 3.0f; // at rest on 1: the update puts it back
    // A running 30 shows that the manager's update reached the behaviors, and the scale back at 1
    // that the camera's own easing ran too.
    manager.updateAll(kFrame);
    EXPECT_EQ(running(*camera), (std::vector<s32>{30}));
    EXPECT_EQ(cameraData().rotationSpeedScale.value, 1.0f);
    // The manager holds this camera, so it is deleted through the manager; neither object nor
    // camera may be used after the flush.
    manager.deleteObject(object);
    manager.flushDeletes();
}

TEST_F(PlatformerCameraTest, AForwardedPropertyStartsTheFollowCameraKeepingItsFramingAndResets)
{
    ZUvoCam_3Platformer camera;
    start(camera, 31);
    // heading is not one of the camera's own properties and only 31 runs, so the follow camera is
    // started to receive it and a reset is requested. The next updateFrame carries that out: 31
    // stops and 30 stays.
    EXPECT_TRUE(camera.setProperty("heading", 2.0f));
    platformertest::StandInFollow* follow = followOf(camera);
    ASSERT_NE(follow, nullptr);
    EXPECT_EQ(follow->keptFraming, 1);
    EXPECT_EQ(follow->props, (std::vector<std::string>{"heading=2"}));
    EXPECT_EQ(camera.resetRequest, 1);
    camera.updateFrame(kFrame);
    EXPECT_EQ(running(camera), (std::vector<s32>{30})) << "the reset stops the transitions";
    EXPECT_EQ(camera.resetRequest, 0);

    camera.setProperty("pitch", -0.5f);
    EXPECT_EQ(follow->props.back(), "pitch=-0.5");
    EXPECT_EQ(camera.resetRequest, 0) << "a running follow camera takes it as it is";
    // 31 and 30, one start each: the second property started nothing.
    EXPECT_EQ(started().size(), 2u);
}

TEST_F(PlatformerCameraTest, TheCamerasOwnPropertiesStayInTheTuningRecord)
{
    ZUvoCam_3Platformer camera;
    EXPECT_TRUE(camera.setProperty("lookAheadOfTargDst", 4.0f));
    EXPECT_EQ(cameraData().lookAheadOfTargDst, 4.0f);
    // The value works as a switch: 0.5 sets the flag and locks fully, with an amount of 1 and not
    // 0.5.
    EXPECT_TRUE(camera.setProperty("lockCtrlStickCamFrame", 0.5f));
    EXPECT_EQ(cameraData().lockCtrlStickCamFrame, 1);
    EXPECT_EQ(cameraData().lockAmount, 1.0f);
    EXPECT_EQ(camera.activeFollowProperties, nullptr) << "nothing forwarded";
    EXPECT_TRUE(started().empty());
}

TEST_F(PlatformerCameraTest, ANewTargetIsSnappedToOrBlendedTowards)
{
    struct Case {
        f32 transitionTime;
        bool snapped;
        f32 startScale;
        f32 duration;
    };
    // The start scales fit 0.25 / t^2 with t held at 0.01 or more: 0.25 / 4 = 0.0625 for two
    // seconds, 0.25 / 0.0001 = 2500 for the shortest. A negative or NaN time gets a duration of
    // 0.01, while 0.001 keeps its own.
    const Case cases[] = {{0.0f, true, 1.0f, 0.0f},
                          {0.001f, false, 2500.0f, 0.001f},
                          {2.0f, false, 0.0625f, 2.0f},
                          {-1.0f, false, 2500.0f, 0.01f},
                          {std::nanf(""), false, 2500.0f, 0.01f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.transitionTime);
        cameraData() = CameraData::defaults();
        ZUvoCam_3Platformer camera;
        FocusTarget first, second;
        second.focus = {10.0f, 0.0f, 0.0f};
        camera.setTarget(&first, 0.0f);
        // Undoes any turn made by the snap to the first target, so forward.x starts at 0 and
        // becomes 1 only if the second target, on +X, is snapped to.
        camera.getCamera()->setPlacement({0.0f, 0.0f, 0.0f}, kQuatIdentity, nullptr);
        camera.setTarget(&second, c.transitionTime);
        EXPECT_EQ(camera.getTarget(), &second);
        EXPECT_EQ(camera.previousTarget.target(), &first);
        EXPECT_NEAR(forwardOfCamera(camera).x, c.snapped ? 1.0f : 0.0f, 1e-5f);
        FloatTween& scale = cameraData().rotationSpeedScale;
        EXPECT_FLOAT_EQ(scale.value, c.startScale);
        EXPECT_FLOAT_EQ(scale.timing.duration, c.duration);
        if (c.snapped)
            continue;
        camera.update(c.duration / 2.0f);
        const f32 halfway = c.startScale + (1.0f - c.startScale) * easeCurve(EASE_IN_OUT, 0.5f);
        // The tolerance grows with the start scale: 2.5 for a start of 2500, but 0.0000625 for
        // 0.0625.
        EXPECT_NEAR(scale.value, halfway, 1e-3f * c.startScale);
        camera.update(c.duration / 2.0f);
        EXPECT_EQ(scale.value, cameraData().rotSpeedFactor) << "eased back over the transition time";
    }
}

TEST_F(PlatformerCameraTest, TheSnapLooksAtTheLoweredFocusAndNeedsOne)
{
    ZUvoCam_3Platformer camera;
    camera.getCamera()->setPlacement({0.0f, 0.0f, 0.0f}, kQuatIdentity, nullptr);
    cameraData().focusDrop = 1.0f;
    cameraData().lookOffset = {0.0f, 0.0f, -1.0f};
    FocusTarget target;
    target.focus = {0.0f, 2.0f, 2.0f}; // with the offset and the drop: (0, 2, 0)
    camera.setTarget(&target, 0.0f);
    EXPECT_NEAR(forwardOfCamera(camera).y, 1.0f, 1e-5f);
    EXPECT_NEAR(forwardOfCamera(camera).z, 0.0f, 1e-5f);

    objecttest::PlainObject unfocused;
    camera.getCamera()->setOrientation(kFacingBack);
    camera.setTarget(&unfocused, 0.0f);
    EXPECT_EQ(camera.getTarget(), &unfocused);
    EXPECT_EQ(camera.getOrientation().z, 1.0f) << "no focus: the orientation stays";

    FocusTarget onTheEye; // a look point on the camera itself gives no direction
    // The same offset and drop take 2 off the height, which puts the look point at (0, 0, 0),
    // where the eye is.
    onTheEye.focus = {0.0f, 0.0f, 2.0f};
    camera.setTarget(&onTheEye, 0.0f);
    EXPECT_EQ(camera.getOrientation().z, 1.0f);

    const f32 before = cameraData().rotationSpeedScale.value;
    camera.setTarget(nullptr, 1.0f);
    // onTheEye is already the target. Were it taken again, previousTarget would become onTheEye
    // itself and the way back to the earlier one would be lost.
    camera.setTarget(&onTheEye, 1.0f);
    EXPECT_EQ(camera.getTarget(), &onTheEye) << "null or the same target: nothing";
    EXPECT_EQ(camera.previousTarget.target(), &unfocused);
    EXPECT_EQ(cameraData().rotationSpeedScale.value, before);
}

// The level's named objects: two templates with live objects.
class NamedTargetsTest : public PlatformerCameraTest {
protected:
    void SetUp() override
    {
        PlatformerCameraTest::SetUp();
        const Vec3 origin{0.0f, 0.0f, 0.0f};
        ASSERT_TRUE(hero.init("Hero", "PlainObject", origin, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, nullptr));
        ASSERT_TRUE(door.init("door", "PlainObject", origin, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, nullptr));
        // These objects are members of the fixture, not made by the templates, which is why
        // TearDown has to take them back.
        hero.spawned.set(&heroObject);
        door.spawned.set(&doorObject);
    }
    void TearDown() override
    {
        hero.spawned.reset(); // the templates would delete their objects
        door.spawned.reset();
        PlatformerCameraTest::TearDown();
    }

    // Declared before the templates and so destroyed after them.
    FocusTarget heroObject, doorObject;
    GameObjTempl hero, door;
};

TEST_F(NamedTargetsTest, ANameFindsTheLevelObjectAndAnEmptyOneBringsThePreviousBack)
{
    ZUvoCam_3Platformer camera;
    camera.setTargetByName("hero", 1.0f); // names compare lower-cased
    EXPECT_EQ(camera.getTarget(), &heroObject);
    camera.setTargetByName("door", 1.0f);
    EXPECT_EQ(camera.getTarget(), &doorObject);
    camera.setTargetByName("nobody", 1.0f);
    EXPECT_EQ(camera.getTarget(), &doorObject) << "an unknown name changes nothing";
    // The current and previous targets change places: hero comes back and door becomes the
    // previous one, so the null name below returns to door.
    camera.setTargetByName("", 1.0f);
    EXPECT_EQ(camera.getTarget(), &heroObject);
    EXPECT_EQ(camera.previousTarget.target(), &doorObject);
    camera.setTargetByName(nullptr, 1.0f);
    EXPECT_EQ(camera.getTarget(), &doorObject);
}

TEST_F(PlatformerCameraTest, TheLookOffsetEasesTowardsTheTargetsForwardAxis)
{
    ZUvoCam_3Platformer camera;
    CameraData& data = cameraData();
    FocusTarget target;
    target.aim = kFacingBack; // forward is -Y
    camera.setTarget(&target, 1.0f);
    data.lookAheadOfTargDst = 4.0f;
    data.framingScale = 0.5f;
    data.lookOffsetRate = 2.0f;
    // The goal is forward x lookAheadOfTargDst x framingScale: -1 x 4 x 0.5 = -2. The step covers
    // 2 x 0.25 x 0.5 = 0.25 of the way, so the offset goes from 0 to -0.5.
    camera.update(0.25f);
    EXPECT_NEAR(data.lookOffsetGoal.y, -2.0f, 1e-6f);
    EXPECT_NEAR(data.lookOffset.y, -2.0f * 0.25f, 1e-6f) << "rate x dt x 0.5 of the way";

    data.lookAheadOfTargDst = 0.0f;
    const f32 before = data.lookOffset.y;
    // The goal is now 0, so -0.5 shrinks to -0.375.
    camera.update(0.25f);
    EXPECT_NEAR(data.lookOffset.y, before * (1.0f - 0.25f), 1e-6f) << "decays towards zero";

    data.lookAheadOfTargDst = 4.0f;
    camera.update(0.25f);
    const Vec3 goal = data.lookOffsetGoal;
    // The camera's own setTarget ignores null, so the base version drops the target. A look-ahead
    // of 0 would give a goal of zero if it were still worked out; it stays at -2, and the offset
    // goes from -0.78125 to about -1.086.
    camera.Cameraman::setTarget(nullptr);
    data.lookAheadOfTargDst = 0.0f;
    const f32 last = data.lookOffset.y;
    camera.update(0.25f);
    EXPECT_EQ(data.lookOffsetGoal.y, goal.y) << "without a focus the goal stays";
    EXPECT_NEAR(data.lookOffset.y, last + (goal.y - last) * 0.25f, 1e-6f);

    data.lookOffsetRate = 16.0f; // a step of 8 times the way: the goal and no further
    camera.update(1.0f);
    EXPECT_FLOAT_EQ(data.lookOffset.y, goal.y);
}

TEST_F(PlatformerCameraTest, TheLockedControlFrameKeepsTheLastUnlockedOrientation)
{
    ZUvoCam_3Platformer camera;
    CameraData& data = cameraData();
    camera.getCamera()->setPlacement({0.0f, 0.0f, 0.0f}, kQuatIdentity, nullptr);
    // This unlocked update stores the identity aim as the frame to keep. It has to come before the
    // lock, as a locked camera no longer renews the frame.
    camera.update(kFrame);
    camera.setProperty("lockCtrlStickCamFrame", 1.0f);
    camera.getCamera()->setOrientation(kFacingBack);
    camera.update(kFrame);
    EXPECT_EQ(data.lockAmount, 1.0f);
    EXPECT_NEAR(cameraCommon::forwardOf(camera.controlFrameOrientation()).y, 1.0f, 1e-5f)
        << "the stick still reads in the frame of before the turn";

    // Setting zero drops the amount itself, so the control frame is the camera's again before any
    // update runs.
    camera.setProperty("lockCtrlStickCamFrame", 0.0f);
    EXPECT_EQ(data.lockAmount, 0.0f) << "released at once";
    EXPECT_NEAR(cameraCommon::forwardOf(camera.controlFrameOrientation()).y, -1.0f, 1e-5f);
    camera.update(kFrame);
    EXPECT_EQ(data.lockedFrame.z, 1.0f) << "the frame follows the camera again";
}

TEST_F(PlatformerCameraTest, ThePadTranslatorsReleaseIsFasterTheFurtherTheCameraTurned)
{
    struct Case {
        const char* name;
        Quat view;
        f32 rate; // per second
    };
    const f32 s = std::sqrt(0.5f);
    const Case cases[] = {
        {"facing the locked frame", kQuatIdentity, 2.0f},
        {"a quarter turn away: 4 / 1^4", {0.0f, 0.0f, s, s}, 4.0f},
        {"facing away", kFacingBack, 100.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cameraData() = CameraData::defaults();
        CameraData& data = cameraData();
        ZUvoCam_3Platformer camera;
        camera.getCamera()->setPlacement({0.0f, 0.0f, 0.0f}, kQuatIdentity, nullptr);
        camera.update(kFrame);
        camera.setProperty("lockCtrlStickCamFrame", 1.0f);
        camera.update(kFrame);
        camera.getCamera()->setOrientation(c.view);
        // Clearing the flag directly, unlike setting the property to 0, leaves the amount at 1,
        // and update then lowers it at the case's rate.
        data.lockCtrlStickCamFrame = 0; // what the translator does: the amount is left
        camera.update(0.001f);
        // One step of 0.001 s gives 0.998, 0.996 and 0.9. Even the fastest rate has not finished,
        // so the locked frame can still be checked.
        EXPECT_NEAR(data.lockAmount, 1.0f - c.rate * 0.001f, 1e-4f);
        EXPECT_EQ(data.lockedFrame.w, 1.0f) << "still the locked frame while releasing";
        // The slowest rate, 2 a second, needs about half a second, some 30 frames; the bound of
        // 1000 ends the loop if the amount stays above zero.
        for (int i = 0; i < 1000 && data.lockAmount > 0.0f; ++i)
            camera.update(kFrame);
        EXPECT_EQ(data.lockAmount, 0.0f);
        EXPECT_NEAR(data.lockedFrame.z, c.view.z, 1e-6f) << "the camera's once released";
    }
}

} // namespace
