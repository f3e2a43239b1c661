/*
 * Runs the camera and fade calls as Lua text against a real level flow, rumble and camera stack,
 * and reads the outcome off those C++ objects. SetUp puts the game commands on a fresh script
 * state and makes a world with an empty stack the game instance; each test then works through run,
 * which gives back the error text, or "" after a clean run. Fades are carried on by
 * levelFlow.update, and the callbacks they start are collected by name, in order. Camera data, the
 * player and the sound hook are global, so TearDown puts them back.
 */
#include "script/commands/CameraCommands.h"

#include "app/World.h"
#include "app/level/LevelFlow.h"
#include "audio/SoundVoicesScript.h"
#include "camera/CameraData.h"
#include "camera/ZUvoCam_3Platformer.h"
#include "gameobject/GameObjectManager.h"
#include "scene/CameraStack.h"
#include "script/ScriptState.h"
#include "script/commands/ScriptCommands.h"
#include "tests/app/states/StatesFixture.h"
#include "tests/script/ScriptFixture.h"
#include "tests/support/GameObjects.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>
#include <string>
#include <vector>

namespace {

// The application and level flow of the state tests, the game commands on a script state, and a
// game instance with an empty camera stack. The level flow's callbacks run as level scripts.
class CameraCommandsTest : public StatesFixture {
protected:
    void SetUp() override
    {
        StatesFixture::SetUp();
        // The state has to exist first: its pointer is copied into L once, and the commands and
        // the callback recorder are both tied to that copy.
        createScriptState();
        L = g_luaState;
        registerGameScriptCommands(L);
        scripts.attach(L);
        world.cameraStack = &stack;
        // The global instance now points into this fixture, so TearDown has to clear it before the
        // fixture goes.
        fw::setGameInstance(&world);
        cameraData() = CameraData::defaults();
    }
    void TearDown() override
    {
        // Destroyed while the stack it pushed itself on is still the world's.
        camera.reset();
        cameraData() = CameraData::defaults();
        // A test that stops at a failed ASSERT can leave its local player registered; this takes
        // it out before the next test.
        GameObjectManager::instance().player.set(nullptr);
        soundScriptHost() = SoundScriptHost{};
        fw::setGameInstance(nullptr);
        world.cameraStack = nullptr;
        scripts.detach();
        closeScriptState();
        StatesFixture::TearDown();
    }

    std::string run(const char* code) { return runScript(L, code); }
    std::vector<std::string> callbacks() { return scripts.ran(); }

    LevelFlow& levelFlow = LevelFlow::instance();
    lua_State* L = nullptr;
    LevelScriptsRan scripts;
    CameraStack stack;
    fw::World world;
    std::unique_ptr<Cameraman> camera; // pushes itself on the stack
};

TEST_F(CameraCommandsTest, FadeColoursIgnoreCase)
{
    // Names that match no colour fall back to black, as do the empty string and null; "red" is one
    // of the unknown names.
    const struct {
        const char* name;
        u32 colour;
    } cases[] = {{"WHITE", FADE_WHITE}, {"white", FADE_WHITE}, {"Blue", FADE_BLUE},  {"green", FADE_GREEN},
                 {"red", FADE_BLACK},   {"", FADE_BLACK},      {nullptr, FADE_BLACK}};
    for (const auto& c : cases)
        EXPECT_EQ(cameraFadeColour(c.name), c.colour) << (c.name ? c.name : "null");
}

TEST_F(CameraCommandsTest, FadeHandsTimesColourAndCutNamesToTheLevelFlow)
{
    // Longer than the level flow keeps: of the 60 characters the first 47 remain, without an
    // error.
    const std::string longName(60, 'n');
    ASSERT_EQ(run(("cCamera_Fade({fadeType = 'WHITE', onFadedOut = '" + longName + "'})").c_str()), "");
    EXPECT_EQ(levelFlow.fadeColour, FADE_WHITE);
    // The call gives no times, so these are the defaults, 1 s out and 1.5 s back in.
    EXPECT_EQ(levelFlow.fadeOutTime, 1.0f);
    EXPECT_EQ(levelFlow.fadeInTime, 1.5f);
    EXPECT_GT(levelFlow.fadeElapsed, 0.0f); // running at once
    EXPECT_EQ(std::string(levelFlow.onFadedOut.c_str()), longName.substr(0, 47));
    EXPECT_TRUE(levelFlow.onFadedBackIn.empty());
}

TEST_F(CameraCommandsTest, NoFadeOutTimeCallsBackOnTheFirstUpdate)
{
    ASSERT_EQ(run("cCamera_Fade({fadeType = 'red', time_FadeOut = 0, time_FadeIn = 1, onFadedOut = 'dark', "
                  "onFadedBackIn = 'light'})"),
              "");
    EXPECT_EQ(levelFlow.fadeColour, FADE_BLACK);
    // With a fade-out of 0 s this step is already in the fade-in. The next step brings the total
    // to 1.25 s, past the 1 s fade-in, and "light" runs.
    levelFlow.update(0.25f);
    EXPECT_EQ(callbacks(), std::vector<std::string>{"dark"});
    EXPECT_LT(levelFlow.overlayAlpha, 1.0f); // already fading back in
    levelFlow.update(1.0f);
    EXPECT_EQ(callbacks(), (std::vector<std::string>{"dark", "light"}));
}

TEST_F(CameraCommandsTest, ANewFadeReplacesTheRunningOneAndItsCallbacks)
{
    ASSERT_EQ(run("cCamera_Fade({time_FadeOut = 1, onFadedOut = 'old_out', onFadedBackIn = 'old_in'})"), "");
    // 0.8 s into a fade-out of 1 s the screen is mostly covered, so an overlay carried over into
    // the new fade would show.
    levelFlow.update(0.8f);
    ASSERT_GT(levelFlow.overlayAlpha, 0.5f);
    ASSERT_EQ(
        run("cCamera_Fade({fadeType = 'green', time_FadeOut = 2, time_FadeIn = 2, onFadedOut = 'new_out', "
            "onFadedBackIn = 'new_in'})"),
        "");
    // 0.2 s of the new 2 s gives 0.2 / 2 = 0.1.
    levelFlow.update(0.2f);
    EXPECT_NEAR(levelFlow.overlayAlpha, 0.1f, 1e-3f); // from transparent, over the new time
    // One step longer than both halves together still runs both callbacks, out before in, and
    // neither of the old names.
    levelFlow.update(5.0f);
    EXPECT_EQ(callbacks(), (std::vector<std::string>{"new_out", "new_in"}));
}

TEST_F(CameraCommandsTest, ShakeScalesBothAmplitudes)
{
    // Factor 2 doubles the base peaks, 0.003 to 0.006 and 0.006 to 0.012; the empty call below
    // shows factor 1 and 1 s as defaults.
    ASSERT_EQ(run("cCamera_Shake({timeLength = 0.5, shakeFactor = 2})"), "");
    EXPECT_EQ(app.rumble.fadeTime, 0.5f);
    EXPECT_FLOAT_EQ(app.rumble.peakA, 0.006f);
    EXPECT_FLOAT_EQ(app.rumble.peakB, 0.012f);
    EXPECT_EQ(app.rumble.holdTime, 0.0f);
    ASSERT_EQ(run("cCamera_Shake({})"), "");
    EXPECT_EQ(app.rumble.fadeTime, 1.0f);
    EXPECT_FLOAT_EQ(app.rumble.peakA, 0.003f);
}

TEST_F(CameraCommandsTest, ThePlatformerCameraFollowsThePlayerAgain)
{
    objecttest::PlainGameObject player;
    objecttest::PlainGameObject other;
    GameObjectManager::instance().player.set(&player);
    EXPECT_EQ(run("cCamera_SetTarget_Player({transitionTime = 0.4})"), ""); // no camera

    camera = std::make_unique<Cameraman>(); // a camera-man that is no platformer camera
    ASSERT_EQ(stack.top(), camera.get());
    EXPECT_EQ(run("cCamera_SetTarget_Player({transitionTime = 0.4})"), "");
    EXPECT_EQ(camera->getTarget(), nullptr);

    // The new camera is made before the assignment destroys the old one, so for a moment both
    // exist and the old one is no longer the newest on the stack.
    camera = std::make_unique<ZUvoCam_3Platformer>();
    auto& platformer = static_cast<ZUvoCam_3Platformer&>(*camera);
    // Aimed at something other than the player first, so the command has a target to blend away
    // from.
    platformer.setTarget(&other, 0.0f);
    ASSERT_EQ(run("cCamera_SetTarget_Player({transitionTime = 0.4})"), "");
    EXPECT_EQ(platformer.getTarget(), &player);
    EXPECT_EQ(platformer.previousTarget.target(), &other);
    // A reference into the global data, so the checks after the next command read the new values.
    const FloatTween& scale = cameraData().rotationSpeedScale;
    // The scale is (0.5 / time) squared: for 0.4 s, 1.25 * 1.25 = 1.5625.
    EXPECT_FLOAT_EQ(scale.value, (0.5f / 0.4f) * (0.5f / 0.4f));
    EXPECT_FLOAT_EQ(scale.timing.duration, 0.4f);

    platformer.setTarget(&other, 0.0f);
    ASSERT_EQ(run("cCamera_SetTarget_Player({})"), "");
    EXPECT_EQ(platformer.getTarget(), &player);
    EXPECT_FLOAT_EQ(scale.timing.duration, 1.0f) << "a blend of 1 s by default";

    GameObjectManager::instance().player.set(nullptr);
    ASSERT_EQ(run("cCamera_SetTarget_Player({})"), "");
    EXPECT_EQ(platformer.getTarget(), &player) << "no player: the target stays";
}

// At namespace scope, so the hook can hand out its address without a capture. 7 is neither of the
// values the command writes, so an untouched flag can be told apart.
u8 listenFlag = 7;

TEST_F(CameraCommandsTest, ListenFromCameraNeedsACurrentCamera)
{
    listenFlag = 7;
    soundScriptHost().cameraListenFlag = [] { return &listenFlag; };
    ASSERT_EQ(run("cForceListenFromCamera({listen = true})"), "");
    EXPECT_EQ(listenFlag, 7);
    camera = std::make_unique<Cameraman>();
    ASSERT_EQ(run("cForceListenFromCamera({listen = true})"), "");
    EXPECT_EQ(listenFlag, 1);
    // Leaving out listen counts as false and writes 0; it does not keep the earlier 1.
    ASSERT_EQ(run("cForceListenFromCamera({})"), "");
    EXPECT_EQ(listenFlag, 0);
}

} // namespace
