// The developer menu's free camera through the debug mode controller, as the application's
// start-up hooks it up: the chord's action makes it over the level's camera and freezes the game
// around it, the first pad flies it, and closing the menus deletes it and thaws the game.
#include "app/DebugFreeCamera.h"
#include "app/Application.h"
#include "app/World.h"
#include "camera/CameraBehaviors.h"
#include "camera/adapter/CameramanCamera.h"
#include "core/DebugMenu.h"
#include "core/DebugOption.h"
#include "gameobject/Cameraman.h"
#include "gameobject/GameObjectManager.h"
#include "input/InputManager.h"
#include "input/PadState.h"
#include "scene/CameraStack.h"
#include "tests/support/GameObjects.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr f32 kStep = 1.0f / 60.0f;

void expectNear(const Vec3& actual, const Vec3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// Does the part of the application's start-up that the free camera needs: a global application, a
// game instance whose camera stack belongs to the fixture, the camera behaviours and a clear first
// pad. The globals point at members of the fixture, so TearDown has to undo them before those
// members go.
class DebugFreeCamera : public testing::Test {
protected:
    void SetUp() override
    {
        g_app = &app;
        world->cameraStack = &stack;
        fw::setGameInstance(world.get());
        cameraBehaviors::install();
        InputManager::instance()->pad(0).clear();
        pause = findDebugOption("shell/cheat/pause on freecam");
        oldPause = pause->value;
        // Forced on because the tests expect the free camera to freeze the game; the old value is
        // kept since the option table is shared.
        pause->value = 1;
    }
    void TearDown() override
    {
        // Reset comes first, while the application, the camera stack and the objects still exist:
        // it deletes a free camera left over and thaws the game. The objects go after that, and
        // then the stack and the global pointers.
        DebugModeController::instance().reset();
        InputManager::instance()->pad(0).clear();
        pause->value = oldPause;
        GameObjectManager::instance().destroyAll();
        stack.clear();
        fw::setGameInstance(nullptr);
        g_app = nullptr;
    }

    // The level's camera-man, standing at a place of the test's.
    Cameraman* levelCamera()
    {
        auto* camera = new Cameraman;
        GameObjectManager::instance().adopt(camera);
        // The quaternion is a 45 degree turn about z: 0.3827 and 0.9239 are the sine and cosine of
        // 22.5 degrees. A turned camera away from the origin makes it visible whether the free
        // camera copies the placement.
        camera->getCamera()->setPlacement({4.0f, -6.0f, 2.0f}, Quat{0.0f, 0.0f, 0.38268343f, 0.92387953f},
                                          nullptr);
        camera->getCamera()->setFieldOfView(50.0f);
        return camera;
    }

    fw::Application app;
    std::unique_ptr<fw::World> world = std::make_unique<fw::World>();
    CameraStack stack;
    objecttest::Journal journal; // outlives the objects TearDown destroys
    DebugOption* pause = nullptr;
    s32 oldPause = 0;
};

TEST_F(DebugFreeCamera, TakesOverTheViewFliesOverTheFrozenGameAndGoesWithTheMenus)
{
    GameObjectManager& manager = GameObjectManager::instance();
    Cameraman* level = levelCamera();
    auto* walker = new objecttest::Thing(journal, "walker");
    manager.adopt(walker);
    DebugModeController& debug = DebugModeController::instance();

    debug.handleAction(2);
    ASSERT_EQ(debug.mode, DEBUG_MODE_FREE_CAMERA);
    Cameraman* free = debugFreeCamera::object();
    ASSERT_NE(free, nullptr);
    EXPECT_STREQ(free->getTypeName(), "Cameraman");
    EXPECT_EQ(stack.top(), free) << "the free camera is the view";
    expectNear(free->position(), level->position(), "where the level's camera stands");
    const Quat a = free->orientation(), b = level->orientation();
    // The dot product of two unit quaternions is the cosine of half the angle between them, so 1
    // means the same rotation.
    EXPECT_NEAR(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w, 1.0f, 1e-5f) << "turned as it is";
    EXPECT_FLOAT_EQ(free->fieldOfView(), 50.0f);
    EXPECT_TRUE(free->contains(kCameramanFreeBehavior));
    GameObjectManager::ObjectList group;
    ASSERT_TRUE(manager.copyGroup(debugFreeCamera::kGroup, group));
    EXPECT_EQ(group, GameObjectManager::ObjectList{free});

    debug.update(kStep);
    EXPECT_TRUE(app.isFrozen());
    EXPECT_TRUE(walker->suspended);
    EXPECT_TRUE(level->suspended);
    EXPECT_FALSE(free->suspended) << "group 2 flies on";
    EXPECT_EQ(journal.take(), "walker.suspend");

    // Full stick back for a second: sixteen units behind where it stood; the game stands still.
    const Vec3 start = free->position();
    InputManager::instance()->pad(0).leftStick = {0.0f, -1.0f};
    // Calls the manager directly: objects flagged suspended are passed over, so the walker logs
    // nothing while the free camera covers its 16 units.
    for (int step = 0; step < 60; ++step)
        manager.updateAll(kStep);
    InputManager::instance()->pad(0).clear();
    EXPECT_NEAR(vec3Length(free->position() - start), 16.0f, 0.05f);
    EXPECT_EQ(journal.take(), "") << "the walker was not updated";

    debug.handleAction(2);
    EXPECT_EQ(debugFreeCamera::object(), free) << "one free camera at a time";

    // A level load closes the menus: the free camera goes and the game thaws.
    debug.requestClose();
    // The request is carried out by this update, which drops the mode, resumes what the freeze had
    // suspended and leaves the level's camera on top of the stack.
    debug.update(kStep);
    EXPECT_EQ(debug.mode, DEBUG_MODE_OFF);
    EXPECT_FALSE(app.isFrozen());
    EXPECT_FALSE(walker->suspended);
    EXPECT_FALSE(level->suspended);
    EXPECT_EQ(stack.top(), level) << "the level's camera is the view again";
    EXPECT_FALSE(debugFreeCamera::exists());
    // Closing leaves the camera waiting for deletion: exists() is already false, but the
    // destructor runs at flushDeletes, so the count is read in between.
    const int destroyed = Cameraman::destroyedCount();
    manager.flushDeletes();
    EXPECT_EQ(Cameraman::destroyedCount(), destroyed + 1);
    EXPECT_EQ(journal.take(), "walker.resume");
}

TEST_F(DebugFreeCamera, NeedsACameraOnTheStack)
{
    DebugModeController& debug = DebugModeController::instance();
    // With an empty stack there is no view to copy, so the action leaves the mode off and creates
    // no object.
    debug.handleAction(2);
    EXPECT_EQ(debug.mode, DEBUG_MODE_OFF);
    EXPECT_FALSE(debugFreeCamera::exists());
    EXPECT_TRUE(GameObjectManager::instance().objects().empty());
}

TEST_F(DebugFreeCamera, ClosingTheMenuOverItKeepsItFlyingAndClearsItsMenuFlag)
{
    levelCamera();
    DebugModeController& debug = DebugModeController::instance();
    debug.handleAction(2);
    Cameraman* free = debugFreeCamera::object();
    ASSERT_NE(free, nullptr);
    debug.update(kStep);
    // The menu over the free camera, then closed with an empty stack.
    free->menuFlag = 1;
    // Setting the mode by hand leaves the menu's window stack empty, and update takes an empty
    // stack as a closed menu. As the free camera still exists, the mode falls back to it rather
    // than to off.
    debug.mode = DEBUG_MODE_MENU;
    debug.update(kStep);
    EXPECT_EQ(debug.mode, DEBUG_MODE_FREE_CAMERA);
    EXPECT_EQ(free->menuFlag, 0);
    EXPECT_TRUE(app.isFrozen());
    EXPECT_TRUE(debugFreeCamera::exists());
    debug.reset();
    EXPECT_FALSE(debugFreeCamera::exists()) << "a reset stops it too";
    EXPECT_FALSE(app.isFrozen());
}

} // namespace
