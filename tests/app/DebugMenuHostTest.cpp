/*
 * Checks how the debug menu is wired to the game, from the pad chords through the mode controller
 * to the application's freeze. The first fixture feeds a fake pad to Application::preUpdate, which
 * lets the controller see the chord and freezes or thaws the game. The next tests call freeze,
 * pause and thaw directly and read the objects' suspended flags and journal. The last ones set
 * input state by hand and look at what the real debug pad and the chord filter make of it.
 * Controller, options and input are shared globals, so the tests save and restore what they
 * change.
 */
#include "app/DebugMenuHost.h"
#include "app/Application.h"
#include "app/FrameworkOptions.h"
#include "core/DebugMenu.h"
#include "core/DebugOption.h"
#include "gameobject/GameObjectManager.h"
#include "input/InputManager.h"
#include "input/PadState.h"
#include "render/Device.h"

#include "tests/support/DebugMenus.h"
#include "tests/support/GameObjects.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace {

// An application whose pre-update reads a fake first pad.
class DebugMenuPreUpdate : public testing::Test {
protected:
    // Marks the application as started and points the global at it without running a real
    // start-up. The controller and the options are shared with other tests, so the old pad and
    // values are kept for TearDown.
    void SetUp() override
    {
        app.startedUp = true;
        app.frameTime = 0.1f;
        g_app = &app;
        DebugModeController& debug = DebugModeController::instance();
        oldPad = debug.menu.pad;
        debug.menu.pad = &pad;
        cheats = frameworkOptions().cheatButtons;
        oldCheats = cheats->value;
        pause = findDebugOption("shell/cheat/pause on freecam");
        oldPause = pause->value;
        pause->value = 1;
    }
    void TearDown() override
    {
        DebugModeController& debug = DebugModeController::instance();
        // Reset runs while the fake pad and g_app are still in place, so an open menu is closed
        // and the game thawed before either goes away.
        debug.reset();
        debug.menu.pad = oldPad;
        cheats->value = oldCheats;
        pause->value = oldPause;
        g_app = nullptr;
    }

    // Plays the first chord sequence, one preUpdate per chord, and ends with a tick on which
    // nothing is held. The sequence stops at its first zero entry or after kDebugChordsPerSequence
    // chords.
    void playMenuChord()
    {
        for (int c = 0; c < kDebugChordsPerSequence && kDebugChords[0][c] != 0; ++c) {
            pad.releaseAll();
            // Each bit of the chord is one button: a chord of 0x5, say, would press buttons 0 and
            // 2 and leave the rest up.
            for (int b = 0; b < 12; ++b)
                pad.press(b, (kDebugChords[0][c] & (1u << b)) != 0);
            app.preUpdate(app.frameTime);
        }
        pad.releaseAll();
        app.preUpdate(app.frameTime);
    }

    fw::Application app;
    testing_support::FakeDebugPad pad;
    DebugMenuPad* oldPad = nullptr;
    DebugOption* cheats = nullptr;
    DebugOption* pause = nullptr;
    s32 oldCheats = 0, oldPause = 0;
};

TEST_F(DebugMenuPreUpdate, TheChordOpensTheMenuOverTheFrozenGameAndALevelLoadThawsIt)
{
    cheats->value = 1;
    playMenuChord();
    DebugModeController& debug = DebugModeController::instance();
    ASSERT_TRUE(debug.isMenuOpen());
    ASSERT_NE(debug.menu.top(), nullptr) << "the application's root window";
    EXPECT_TRUE(app.isFrozen());
    debug.requestClose();
    app.preUpdate(app.frameTime);
    EXPECT_EQ(debug.mode, DEBUG_MODE_OFF);
    EXPECT_FALSE(app.isFrozen());
}

TEST_F(DebugMenuPreUpdate, WithoutCheatButtonsTheChordDoesNothing)
{
    cheats->value = 0; // "-nocheat"
    playMenuChord();
    EXPECT_FALSE(DebugModeController::instance().isMenuOpen());
    EXPECT_FALSE(app.isFrozen());
}

// Freezes (F, f: unfreeze) and simulation pauses (P, p: resume) in any order: the game's objects
// stay suspended while either holds them, and each suspend and resume is told once.
struct HoldCase {
    const char* name;
    const char* steps;
    const char* suspended; // after each step
};

class FreezeAndPause : public testing::TestWithParam<HoldCase> {};

TEST_P(FreezeAndPause, ObjectsStaySuspendedWhileEitherHoldsThem)
{
    fw::Application app;
    GameObjectManager& manager = GameObjectManager::instance();
    objecttest::Journal journal;
    auto* walker = new objecttest::Thing(journal, "walker");
    manager.adopt(walker);
    std::string seen;
    for (const char* step = GetParam().steps; *step; ++step) {
        switch (*step) {
        case 'F':
            app.freeze();
            break;
        case 'f':
            app.unfreeze();
            break;
        case 'P':
            app.pauseSimulation();
            break;
        case 'p':
            app.resumeSimulation();
            break;
        }
        seen += walker->suspended ? '1' : '0';
    }
    EXPECT_EQ(seen, GetParam().suspended);
    // One suspend and one resume whatever the order: inner calls, and an unfreeze before any
    // freeze, are not passed on to the object.
    EXPECT_EQ(journal.take(), "walker.suspend walker.resume");
    EXPECT_FALSE(app.isFrozen());
    manager.destroyAll();
}

// Nested freezes are counted: in FFff the first f still leaves one hold, hence 1110. The count
// does not go below zero: in fFff the early f is ignored, so F suspends at once and the next f
// releases, hence 0100. In PFpf and FPfp the hold that began first ends first, and the other keeps
// the walker suspended.
INSTANTIATE_TEST_SUITE_P(Orders, FreezeAndPause,
                         testing::Values(HoldCase{"freeze", "Ff", "10"}, HoldCase{"nested", "FFff", "1110"},
                                         HoldCase{"unfreeze_first", "fFff", "0100"},
                                         HoldCase{"pause_in_freeze", "FPpf", "1110"},
                                         HoldCase{"freeze_in_pause", "PFfp", "1110"},
                                         HoldCase{"pause_ends_in_freeze", "PFpf", "1110"},
                                         HoldCase{"freeze_ends_in_pause", "FPfp", "1110"}),
                         [](const testing::TestParamInfo<HoldCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(Application, AFreezeKeepsWhatWasSuspendedBeforeItAndLetsAThawedGroupRun)
{
    fw::Application app;
    GameObjectManager& manager = GameObjectManager::instance();
    objecttest::Journal journal;
    auto* asleep = new objecttest::Thing(journal, "asleep");
    auto* flier = new objecttest::Thing(journal, "flier");
    auto* gone = new objecttest::Thing(journal, "gone");
    for (fw::GameObjectBase* object : std::initializer_list<fw::GameObjectBase*>{asleep, flier, gone})
        manager.adopt(object);
    manager.addToGroup(2, flier);

    manager.setSuspended(asleep, true);
    app.freeze();
    app.unfreeze();
    EXPECT_TRUE(asleep->suspended) << "suspended before the freeze";
    manager.setSuspended(asleep, false);
    journal.take();

    app.freeze();
    app.thawGroup(2);
    EXPECT_FALSE(flier->suspended);
    // A pause that comes and goes under the freeze leaves the frozen game as it was.
    app.pauseSimulation();
    // With the freeze still holding, the end of the pause must not resume asleep and gone, and its
    // start must not leave the thawed flier suspended again.
    app.resumeSimulation();
    EXPECT_FALSE(flier->suspended);
    EXPECT_TRUE(asleep->suspended);
    EXPECT_TRUE(gone->suspended);
    // Deleted under the freeze, so unfreeze has to cope with an object that was suspended by it
    // and is gone by then.
    manager.deleteObject(gone);
    manager.flushDeletes();
    // Dropped so that the last check sees only what unfreeze itself does.
    journal.take();
    app.unfreeze();
    EXPECT_FALSE(app.isFrozen());
    EXPECT_EQ(journal.take(), "asleep.resume") << "the thawed flier runs already; the deleted one is skipped";
    manager.destroyAll();
}

TEST(GameDebugPad, TheChordsReadTheDevicesPadAndTheWindowsPlayerOnesMenuActions)
{
    InputManager* input = InputManager::instance();
    const PadState savedDevice = input->devicePads[0];
    const MenuInput savedMenu = input->menus[0];
    // The stick's x and y differ, so axis 1 reading -0.5 shows that it is the left stick's y. Axis
    // 5 is the d-pad's y.
    input->devicePads[0].value[3] = 1.0f;
    input->devicePads[0].leftStick = {0.25f, -0.5f};
    input->devicePads[0].dpad = {0.0f, 1.0f};
    GameDebugPad& pad = debugMenuPad();
    EXPECT_FLOAT_EQ(pad.pressure(3), 1.0f);
    EXPECT_FLOAT_EQ(pad.axis(1), -0.5f);
    EXPECT_FLOAT_EQ(pad.axis(5), 1.0f);
    EXPECT_FLOAT_EQ(pad.pressure(99), 0.0f) << "out of range reads nothing";

    MenuInput& menu = input->menu(0);
    beginMenuTick(menu);
    menu.down[MENU_DOWN] = 1;
    menu.down[MENU_BACK] = 1;
    EXPECT_TRUE(pad.actionHeld(DEBUG_MENU_DOWN));
    EXPECT_FALSE(pad.actionHeld(DEBUG_MENU_UP));
    EXPECT_TRUE(pad.takeAction(DEBUG_MENU_CLOSE)) << "back closes the window";
    // The first take used the press up; back is still down, but it does not count twice.
    EXPECT_FALSE(pad.takeAction(DEBUG_MENU_CLOSE));
    EXPECT_FALSE(takeMenuPress(menu, MENU_BACK)) << "taken for every other menu too";
    EXPECT_FALSE(pad.takeAction(kDebugMenuActions));

    const bool wasActive = gfx::g_windowActive;
    gfx::g_windowActive = false;
    // Holds while the ignore option is off, which the test takes as its starting state; with the
    // option on, an inactive window still counts as focused.
    EXPECT_FALSE(pad.hasFocus());
    DebugOption* ignore = findDebugOption("debug/menu/ignore window focus");
    ASSERT_NE(ignore, nullptr);
    const s32 oldIgnore = ignore->value;
    ignore->value = 1;
    EXPECT_TRUE(pad.hasFocus()) << "the option bypasses the focus test";
    ignore->value = oldIgnore;
    gfx::g_windowActive = wasActive;
    input->devicePads[0] = savedDevice;
    input->menus[0] = savedMenu;
}

// While the menu's shoulders (or the free camera's left ones) are held, the chords' taps of the
// left and right arrow keys (square, circle) are the chord's; only while the chords are listened
// for.
TEST(GameDebugPad, TheChordsTapsAreKeptFromTheGameWhileTheirHeldButtonsAreDown)
{
    constexpr u32 kL1 = 1u << PAD_TRIGGER_LEFT1, kR1 = 1u << PAD_TRIGGER_RIGHT1,
                  kL2 = 1u << PAD_TRIGGER_LEFT2;
    constexpr u32 kTaps = (1u << PAD_SQUARE) | (1u << PAD_CIRCLE);
    DebugOption* cheats = frameworkOptions().cheatButtons;
    const s32 oldCheats = cheats->value;
    cheats->value = 1;
    EXPECT_EQ(debugChordButtonsKeptFromGame(kL1 | kR1), kTaps);
    // A tap already down does not change the answer: the held shoulders decide, and both taps are
    // kept.
    EXPECT_EQ(debugChordButtonsKeptFromGame(kL1 | kL2 | (1u << PAD_SQUARE)), kTaps);
    EXPECT_EQ(debugChordButtonsKeptFromGame(kL1 | (1u << PAD_SQUARE)), 0u) << "one shoulder is no chord";
    EXPECT_EQ(debugChordButtonsKeptFromGame(kR1 | kL2), 0u) << "the sequence that opens nothing";
    DebugModeController& debug = DebugModeController::instance();
    debug.mode = DEBUG_MODE_FREE_CAMERA;
    // The mode alone turns the answer to 0, though the same shoulders are down and cheats are
    // still on.
    EXPECT_EQ(debugChordButtonsKeptFromGame(kL1 | kR1), 0u) << "no chords are listened for";
    debug.mode = DEBUG_MODE_OFF;
    cheats->value = 0;
    EXPECT_EQ(debugChordButtonsKeptFromGame(kL1 | kR1), 0u) << "-nocheat";
    cheats->value = oldCheats;
}

} // namespace
