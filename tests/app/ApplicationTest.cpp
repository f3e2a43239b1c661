/*
 * Drives fw::Application through frames, renders and whole runs, and checks what reaches the
 * hooks, schedulers, game objects, sound listener, physics, 2D layers, level requests and scripts.
 * Many tests build on the FrameLoop fixture, which moves a fake clock by a chosen number of 60 Hz
 * periods and then runs one frame pass, while a probe application counts the hooks reached.
 * RenderHook adds a game-state machine to that fixture, and RenderHookCapture adds a headless
 * device whose frames are read back as images. The code under test works through process-wide
 * pointers, options and singletons, so SetUp puts them in a known state and tests undo their own
 * changes before their local objects go away.
 */
#include "app/Application.h"
#include "app/FrameworkOptions.h"
#include "app/GameFlow.h"
#include "app/GameTasks.h"
#include "app/RenderHook.h"
#include "app/ScreenFader.h"
#include "app/World.h"
#include "audio/AudioBus.h"
#include "audio/SoundSystem.h"
#include "audio/SoundVoices.h"
#include "core/DebugMenu.h"
#include "core/GameSchedulers.h"
#include "core/ResourceManager.h"
#include "core/Scheduler.h"
#include "core/StepClock.h"
#include "core/Timer.h"
#include "gameobject/GameObjectManager.h"
#include "input/InputManager.h"
#include "input/InputMapping.h"
#include "input/RumbleSource.h"
#include "physics/PhysicsContactListener.h"
#include "physics/PhysicsWorld.h"
#include "platform/gfx/Gpu.h"
#include "platform/os/Os.h"
#include "platform/window/Window.h"
#include "render/Device.h"
#include "render/DisplaySettings.h"
#include "render/Frame.h"
#include "render/GfxInit.h"
#include "render/Movie.h"
#include "scene/CameraStack.h"
#include "scene/NodeGraph.h"
#include "scene/ParticlePool.h"
#include "scene/Thing.h"
#include "scene/ThingCategory.h"
#include "scene/draw/FallbackShadows.h"
#include "scene/draw/RenderItem.h"
#include "scene/draw/Renderer.h"
#include "script/ScriptState.h"
#include "script/commands/GameObjectScriptApi.h"
#include "ui/widgets/ContainerWidget.h"
#include "ui/widgets/UIManager.h"

#include "tests/app/FakeClock.h"
#include "tests/render/LevelFixtures.h"
#include "tests/support/GameObjects.h"
#include "tests/support/NodeGraphs.h"
#include "tests/support/Scripts.h"
#include "tests/support/TempDir.h"
#include "tests/support/Tga.h"
#include "tools/resbuild/PhysicsPackfileWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr s64 kFrequency = 6000000;
// 6000000 / 60 is exactly 100000 counts, so a whole number of periods moves the fake clock without
// a rounding error.
constexpr s64 kPeriodCounts = kFrequency / 60;
constexpr f32 kPeriod = 1.0f / 60.0f;

// Counts the hooks and can ask for a quit from a given fixed update of a pass.
class ProbeApplication : public fw::Application {
public:
    // Records the step before calling the base, so quitOnFixedCall counts from 1: with 3, the
    // third call of the pass returns true. The base's own quit answer is kept as well.
    bool fixedUpdate(f32 dt) override
    {
        fixedDts.push_back(dt);
        const bool quit = Application::fixedUpdate(dt);
        return quit || int(fixedDts.size()) == quitOnFixedCall;
    }
    void frameUpdate(f32 dt) override
    {
        ++frameUpdates;
        Application::frameUpdate(dt);
    }
    void render() override
    {
        ++renders;
        Application::render();
    }
    // The base start-up is not called, so a pass only counts that it was due. StartUpProbe below
    // is the class that goes through the real one.
    void startUp() override { ++startUps; }

    std::vector<f32> fixedDts;
    // The count is at least 1 when it is compared, so -1 means no quit is asked for.
    int quitOnFixedCall = -1;
    int frameUpdates = 0;
    int renders = 0;
    int startUps = 0;
};

// Time is driven by hand: each pass takes the periods the test gives it.
class FrameLoop : public testing::Test {
protected:
    // The order matters: the timer must read the fake clock, and the options and the quit flag
    // must be neutral, before the first pass runs. That pass only primes the timer, so its carry
    // and its counts are thrown away at the end.
    void SetUp() override
    {
        fakeclock::reset(kFrequency);
        // Replaces the timer of the whole process, so the fake clock has to be reset before any
        // pass reads it.
        processFrameTimer() = FrameTimer(fakeclock::counter, fakeclock::frequency, fakeclock::sleep);
        const FrameworkOptions& options = frameworkOptions();
        // These options outlive a test. One left on would change the number of steps, their length
        // or what is drawn in the next test.
        for (DebugOption* option : {options.capFrameRate, options.slowMotion, options.movieMode,
                                    options.bulletTime, options.timeJustFlies, options.disableHud})
            option->setValue(0);
        gfx::setFrameLimit(0);
        gfx::g_quitFlag = false;
        stepClock().setFixedSteps(false); // a headless run before leaves it on fixed steps
        fw::resetRenderHookState();
        g_app = &app;
        app.runFramePass(); // the timer's first call only starts its clock
        // With no fraction left over, the first pass of a test is measured from zero: 2.4 periods
        // give two steps and leave 0.4.
        processFrameTimer().carry = 0.0f;
        reset();
    }
    void TearDown() override { g_app = nullptr; }

    // Moves the clock first and then runs the pass, so the pass sees exactly this much time:
    // pass(2.4) adds 240000 counts. Returns what runFramePass answers, which is true when the loop
    // should end.
    bool pass(f64 periods)
    {
        fakeclock::now += s64(std::llround(periods * f64(kPeriodCounts)));
        return app.runFramePass();
    }
    // Leaves startUps alone, so the start-up made by the priming pass in SetUp still shows as 1 in
    // the tests.
    void reset()
    {
        app.fixedDts.clear();
        app.frameUpdates = 0;
        app.renders = 0;
    }

    ProbeApplication app;
};

// The length of a pass in 60 Hz periods and the number of fixed updates it must run.
struct LoopCase {
    f64 periods;
    size_t fixedUpdates;
};

// The time is rounded to the nearest whole step, 2.4 to 2 and 3.6 to 4, then kept between 1 and 5:
// 0.3 still runs one step, and a stall of 60 periods runs five.
const LoopCase kLoopCases[] = {{1.0, 1}, {2.0, 2}, {2.4, 2}, {3.6, 4}, {0.3, 1}, {60.0, 5}};

class FrameLoopSteps : public FrameLoop, public testing::WithParamInterface<LoopCase> {};

TEST_P(FrameLoopSteps, RunsOneFixedUpdatePerStep)
{
    // The scale shortens the time each step is given, but it must change neither the number of
    // steps nor frameTime.
    app.timeScale = 0.5f;
    EXPECT_FALSE(pass(GetParam().periods));
    ASSERT_EQ(app.fixedDts.size(), GetParam().fixedUpdates);
    for (f32 dt : app.fixedDts)
        EXPECT_FLOAT_EQ(dt, kPeriod * 0.5f);
    // frameTime is the whole steps times the period, not the time measured: a pass of 3.6 periods
    // reports 4/60 s, and so a rate of 15 frames a second below.
    EXPECT_FLOAT_EQ(app.frameTime, f32(GetParam().fixedUpdates) * kPeriod);
    EXPECT_EQ(app.frameUpdates, 1);
    EXPECT_EQ(app.renders, 1);
    EXPECT_FLOAT_EQ(g_frameStatistics.framesPerSecond, 60.0f / f32(GetParam().fixedUpdates));
}

INSTANTIATE_TEST_SUITE_P(FrameTimes, FrameLoopSteps, testing::ValuesIn(kLoopCases));

// With a variable step the three periods become one update of 3/60 = 0.05 s, which the time scale
// of 2 turns into 0.1 s for both the hook and the game scheduler.
TEST_F(FrameLoop, VariableStepRunsOneUpdateWithThePassTime)
{
    Scheduler game;
    gameScheduler = &game;
    app.variableStep = true;
    app.timeScale = 2.0f;
    pass(3.0);
    ASSERT_EQ(app.fixedDts.size(), 1u);
    EXPECT_FLOAT_EQ(app.fixedDts[0], 3.0f * kPeriod * 2.0f);
    EXPECT_FLOAT_EQ(game.secondsPerTick, 3.0f * kPeriod * 2.0f);
    // A scheduler starts at tick 1, so 2 means that it ticked once for the whole pass.
    EXPECT_EQ(game.currentTick, 2u);
    // The scheduler is a local of this test, so the global pointer must not outlive it.
    gameScheduler = nullptr;
}

TEST_F(FrameLoop, ObjectsUpdateOncePerFrameOrOncePerStep)
{
    objecttest::Journal journal;
    auto* object = new objecttest::Thing(journal, "object");
    // The manager takes the object over: destroyAll at the end destroys it, so the test must not
    // delete it.
    GameObjectManager::instance().adopt(object);
    DebugOption* perStep = frameworkOptions().updateObjectsPerStep;

    pass(3.0);
    ASSERT_EQ(app.fixedDts.size(), 3u);
    // One entry of 3/60 = 0.05 s, since the fixture's time scale is not changed here.
    EXPECT_EQ(object->updates, std::vector<f32>{app.frameTime * app.timeScale})
        << "once, with the frame's time";

    object->updates.clear();
    reset();
    perStep->setValue(1);
    pass(3.0);
    EXPECT_EQ(object->updates, app.fixedDts) << "once per step, with the step's time";
    perStep->setValue(0);
    GameObjectManager::instance().destroyAll();
}

// A scene object that notes its destruction.
class JournalledBody : public zym::Thing {
public:
    explicit JournalledBody(objecttest::Journal& journal) : zym::Thing(nullptr), journal(journal) {}
    ~JournalledBody() override { journal.add("~body"); }
    objecttest::Journal& journal;
};

// A character deleted in a frame, here by its own update, is destroyed at the end of the objects'
// pass and hands its body to the game instance's deferred delete, as a complex object does; the
// frame's update deletes the body too, so nothing of it is drawn or moved in the next frame.
TEST_F(FrameLoop, AnObjectDeletedInAFrameTakesItsBodyWithItInThatFrame)
{
    fw::World world;
    fw::setGameInstance(&world);
    objecttest::Journal journal;
    auto* object = new objecttest::Thing(journal, "object");
    auto* body = new JournalledBody(journal);
    // Stands in for what a complex object does on destruction: the body is not deleted on the spot
    // but queued in the world.
    object->onDestroy = [&world, body] { world.deferredDeletes.push_back(body); };
    // The object asks for its own deletion from inside its update. The manager therefore has to
    // hold the destruction back until its pass over the objects is done.
    object->action = [object] { GameObjectManager::instance().deleteObject(object); };
    GameObjectManager::instance().adopt(object);
    pass(1.0);
    // The journal gives the order: the update with 1/60 s, then the object, then its body, all
    // within a single pass. A body freed one frame late would be missing here.
    EXPECT_EQ(journal.take(), "object.u0.0166667 ~object ~body");
    EXPECT_TRUE(world.deferredDeletes.empty());
    EXPECT_TRUE(GameObjectManager::instance().objects().empty());
    // The world is on the stack, so the game instance must be cleared before the test returns.
    fw::setGameInstance(nullptr);
}

// The particle pool's background work runs on the frame's time: its rebalance timer follows the
// frames of a pass.
TEST_F(FrameLoop, EachFrameTicksTheParticlePool)
{
    ParticlePool& pool = ParticlePool::instance();
    // The pool is shared by the process and earlier passes have moved its timer, so the timer is
    // put to zero to make the sum of two frames readable.
    pool.rebalanceTimer = 0.0f;
    pass(1.0);
    pass(1.0);
    EXPECT_NEAR(pool.rebalanceTimer, 2.0f * kPeriod, 1e-5f);
}

// The third of five steps asks for the quit. The pass remembers the answer, finishes the steps it
// owes, and then leaves out the frame update and the render.
TEST_F(FrameLoop, QuitLetsThePassFinishItsSteps)
{
    app.quitOnFixedCall = 3;
    EXPECT_TRUE(pass(5.0));
    EXPECT_EQ(app.fixedDts.size(), 5u) << "steps four and five still run";
    EXPECT_EQ(app.frameUpdates, 0);
    EXPECT_EQ(app.renders, 0);
}

TEST_F(FrameLoop, SlowMotionRunsOneStepButKeepsTiming)
{
    frameworkOptions().slowMotion->setValue(1);
    pass(2.4);
    EXPECT_EQ(app.fixedDts.size(), 1u);
    // The timer still rounds 2.4 to two steps and carries 0.4. Slow motion cuts the steps that are
    // run, not the time that is measured.
    EXPECT_NEAR(processFrameTimer().carry / kPeriod, 0.4f, 1e-3f) << "the timer still measured 2.4 periods";
    frameworkOptions().slowMotion->setValue(0);
}

TEST_F(FrameLoop, MovieModeRunsOneStepRegardlessOfTime)
{
    frameworkOptions().movieMode->setValue(1);
    // The carry is not cleared between rounds, so each pass also starts with whatever fraction the
    // one before it left. The step count must not depend on that either.
    for (f64 periods : {0.1, 4.0, 30.0}) {
        reset();
        pass(periods);
        EXPECT_EQ(app.fixedDts.size(), 1u) << periods;
    }
    frameworkOptions().movieMode->setValue(0);
}

// A headless run's frames: one step a pass whatever real time did, without a nap even with the
// frame rate capped, and each pass moves the step clock by exactly one period.
TEST_F(FrameLoop, OnFixedStepsEveryPassIsOneStepOfTheStepClock)
{
    StepClock& clock = stepClock();
    clock.setFixedSteps(true);
    frameworkOptions().capFrameRate->setValue(1);
    // Read after the switch to fixed steps, so that both ends of the difference come from the same
    // mode of the clock.
    const u64 start = clock.now();
    int passes = 0;
    // The first pass does not move the fake clock at all and must still make a full step.
    for (f64 periods : {0.0, 0.3, 4.0, 30.0}) {
        reset();
        pass(periods);
        ++passes;
        EXPECT_EQ(app.fixedDts.size(), 1u) << periods;
        EXPECT_FLOAT_EQ(app.frameTime, kPeriod) << periods;
    }
    EXPECT_EQ(fakeclock::naps, 0) << "no wait for real time";
    // Multiplying before dividing cuts the fraction off once for the whole run. At a frequency of
    // 1000000000, four passes make 66666666 counts, while four separately truncated periods would
    // make 66666664, so a clock that truncates each period would fail here.
    EXPECT_EQ(clock.now() - start, u64(passes) * performanceFrequency() / 60u) << "one period a pass";
    frameworkOptions().capFrameRate->setValue(0);
    // The step clock belongs to the whole process, and later tests need it to follow time again.
    clock.setFixedSteps(false);
}

// Three schedulers are told apart here: the frame's own keeps ticking during a pause, while the
// application's and the game's stand still. Rendering goes on, and totalTime does not grow.
TEST_F(FrameLoop, PauseFreezesTheHooksButNotTheFrame)
{
    Scheduler game;
    gameScheduler = &game;
    app.pause();
    const u32 frameTick = Scheduler::instance()->currentTick;
    const u32 appTick = app.appScheduler->currentTick;
    const f32 total = app.totalTime;
    pass(1.0);
    EXPECT_EQ(Scheduler::instance()->currentTick, frameTick + 1);
    EXPECT_EQ(app.appScheduler->currentTick, appTick);
    // 1 is the tick a scheduler starts with, so the game has not ticked at all.
    EXPECT_EQ(game.currentTick, 1u);
    EXPECT_EQ(app.totalTime, total);
    EXPECT_EQ(app.renders, 1);
    // This start-up was counted by the priming pass in SetUp; reset does not clear it.
    EXPECT_EQ(app.startUps, 1) << "the start-up ran on the first pass, before the pause";

    app.unpause();
    pass(1.0);
    EXPECT_EQ(app.appScheduler->currentTick, appTick + 1);
    EXPECT_EQ(game.currentTick, 2u);
    gameScheduler = nullptr;
}

// The window pauses the game when it loses the focus; a close then still ends the loop.
TEST_F(FrameLoop, AQuitEndsAPausedRun)
{
    // A paused pass skips the application's hooks, so the quit flag has to be noticed outside
    // them.
    app.pause();
    gfx::g_quitFlag = true;
    EXPECT_TRUE(pass(1.0));
    gfx::g_quitFlag = false;
    EXPECT_EQ(app.renders, 0);
    app.unpause();
}

// A quit signal before the first pass: the pass quits without starting up and without the load's
// step (which would count its time), and draws nothing.
TEST_F(FrameLoop, AQuitSignalEndsThePassBeforeTheStartUpOrALoadStep)
{
    // A new application is needed because the fixture's own has already started up in SetUp.
    ProbeApplication fresh;
    fresh.levelState = fw::LEVEL_LOADING;
    // Far longer than any pass, so the level would still be loading if a load step ran, and
    // loadTime would show it.
    fresh.minLoadTime = 1e9f;
    g_app = &fresh;
    // The handlers must be in place before the raise, since the default action of SIGTERM ends the
    // process.
    os::installQuitSignalHandlers();
    std::raise(SIGTERM);
    ASSERT_EQ(os::quitSignal(), SIGTERM);
    // One period gives the pass one step to run. That step is the one seen in fixedDts below, so
    // the quit is found during the fixed update and not before it.
    fakeclock::now += kPeriodCounts;
    EXPECT_TRUE(fresh.runFramePass());
    // The signal is remembered until it is cleared, and every later pass in this process would
    // quit on it.
    os::clearQuitSignal();
    g_app = &app;
    EXPECT_EQ(fresh.startUps, 0);
    EXPECT_FALSE(fresh.startedUp);
    EXPECT_EQ(fresh.loadTime, 0.0f);
    EXPECT_EQ(fresh.fixedDts.size(), 1u);
    EXPECT_EQ(fresh.renders, 0);
}

// The paused call must not use up the start-up: it is still due at the first unpaused call, and
// the call after that must not repeat it.
TEST(FrameLoopStartUp, WaitsForTheFirstUnpausedPreUpdate)
{
    ProbeApplication app;
    app.pause();
    app.preUpdate(kPeriod);
    EXPECT_EQ(app.startUps, 0);
    app.unpause();
    app.preUpdate(kPeriod);
    app.preUpdate(kPeriod);
    EXPECT_EQ(app.startUps, 1);
    EXPECT_TRUE(app.startedUp);
}

class CountingState : public zuvo::ZUvoGameState {
public:
    void update(f32, bool) override { ++updates; }
    int updates = 0;
};

TEST_F(FrameLoop, SimulationPauseStopsTheSimulationOnly)
{
    Scheduler game;
    gameScheduler = &game;
    GameFlow flow;
    flow.init();
    // The flow is given a state whose updates can be counted, which tells whether the game-state
    // machine ran in a pass.
    auto* state = new CountingState;
    flow.registerState("game play", state);
    g_gameFlow = &flow;

    // Unlike pause, this stops the game scheduler, the application scheduler and the game states
    // but leaves the objects updating, as the checks after the pass show.
    app.pauseSimulation();
    // Starting from exactly zero lets the check below compare for equality: any advance at all
    // would show.
    setMaterialClock(0.0f);
    objecttest::Journal journal;
    auto* object = new objecttest::Thing(journal, "object");
    GameObjectManager::instance().adopt(object);
    const u32 appTick = app.appScheduler->currentTick;
    pass(1.0);
    EXPECT_EQ(app.appScheduler->currentTick, appTick);
    EXPECT_EQ(game.currentTick, 1u);
    EXPECT_EQ(state->updates, 0);
    EXPECT_EQ(object->updates.size(), 1u) << "objects still update";
    // The object must go before the journal it writes to, which is a local of this test.
    GameObjectManager::instance().destroyAll();
    EXPECT_EQ(getMaterialClock(), 0.0f) << "the material clock stands while paused";
    EXPECT_FALSE(RumbleSources::instance().firstPairEnabled) << "rumble stays off while paused";
    EXPECT_FALSE(RumbleSources::instance().secondPairEnabled);

    app.resumeSimulation();
    // Set back to zero so that a positive value after the next pass can only come from that pass.
    setMaterialClock(0.0f);
    pass(1.0);
    EXPECT_EQ(game.currentTick, 2u);
    EXPECT_EQ(state->updates, 1);
    EXPECT_GT(getMaterialClock(), 0.0f) << "the frame time reaches the material clock";
    EXPECT_TRUE(RumbleSources::instance().firstPairEnabled);
    EXPECT_TRUE(RumbleSources::instance().secondPairEnabled);

    g_gameFlow = nullptr;
    gameScheduler = nullptr;
}

// A camera of the stack whose object stands apart from its view.
class StandingCamera : public CameraObject {
public:
    // Without a cell the camera is not drawn. The listener needs only its positions and its
    // orientation.
    zym::Cell* currentCell() const override { return nullptr; }
    Vec3 position() const override { return view; }
    Vec3 scenePosition() const override { return stand; }
    Quat orientation() const override { return turn; }

    Vec3 view = {0.0f, 0.0f, 0.0f};
    Vec3 stand = {0.0f, 0.0f, 0.0f};
    Quat turn = kQuatIdentity;
};

// Compares each axis by itself, so a failure names the case and shows which axis is off.
void expectNear(const Vec3& actual, const Vec3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

TEST_F(FrameLoop, TheListenerHearsFromTheTopCameraEachPass)
{
    // The kind must be chosen before init, which is when the device is opened.
    SoundSystem::setDeviceKind(sound::DEVICE_LOOPBACK);
    SoundSystem::init();
    ASSERT_NE(SoundSystem::system(), nullptr) << "the loopback device did not open";
    fw::World* world = new fw::World; // zero-filled, as the game makes it
    CameraStack stack;
    world->cameraStack = &stack;
    fw::setGameInstance(world);

    pass(1.0);
    expectNear(*SoundSystem::listenerPosition(), {0.0f, 0.0f, 0.0f}, "no camera: the origin");
    StandingCamera camera;
    camera.stand = {10.0f, 0.0f, 0.0f};
    camera.view = {20.0f, 10.0f, 0.0f};
    // A quarter turn about Z: both z and w are the sine and cosine of 45 degrees, 0.70710677.
    camera.turn = Quat{0.0f, 0.0f, 0.70710677f, 0.70710677f};
    stack.push(&camera);
    pass(1.0);
    // The listener stands at the object plus 0.7 of the way to the view: x is 10 + 0.7 * 10 = 17
    // and y is 0 + 0.7 * 10 = 7. Its orientation is taken from the view unblended.
    expectNear(*SoundSystem::listenerPosition(), {17.0f, 7.0f, 0.0f}, "70% of the way to the view");
    EXPECT_FLOAT_EQ(SoundSystem::listenerOrientation()->z, 0.70710677f) << "turned as the view";
    // The camera moves: the next pass follows it.
    camera.stand = {0.0f, 0.0f, 100.0f};
    camera.view = {0.0f, 0.0f, 110.0f};
    pass(1.0);
    expectNear(*SoundSystem::listenerPosition(), {0.0f, 0.0f, 107.0f}, "after the camera moved");
    // A camera behaviour that owns the listener keeps the frame's hands off it.
    defaultListenerEnabled = false;
    // Object and view share one point, so a pass that still moved the listener would put it at
    // exactly -50 and could not be mistaken for the old 107.
    camera.view = camera.stand = {-50.0f, 0.0f, 0.0f};
    pass(1.0);
    // The flag is global; left off, the listener would stay where it is in later tests too.
    defaultListenerEnabled = true;
    expectNear(*SoundSystem::listenerPosition(), {0.0f, 0.0f, 107.0f}, "owned by a camera behaviour");

    // The instance is cleared first, so that nothing can reach the world through it once it is
    // deleted.
    fw::setGameInstance(nullptr);
    delete world;
    SoundSystem::shutdown();
}

// The two options are tried alone and then together. Time flies multiplies the game's step by 10
// and leaves the application's alone; bullet time multiplies both by 0.125 and replaces the factor
// of 10 instead of combining with it.
TEST_F(FrameLoop, TimeScalesOfTheSchedulers)
{
    Scheduler game;
    gameScheduler = &game;
    frameworkOptions().timeJustFlies->setValue(1);
    pass(1.0);
    EXPECT_FLOAT_EQ(game.scaledSecondsPerTick, kPeriod * 10.0f);
    EXPECT_FLOAT_EQ(app.appScheduler->scaledSecondsPerTick, kPeriod);

    frameworkOptions().bulletTime->setValue(1);
    pass(1.0);
    EXPECT_FLOAT_EQ(game.scaledSecondsPerTick, kPeriod * 0.125f) << "bullet time wins over time flies";
    EXPECT_FLOAT_EQ(app.appScheduler->scaledSecondsPerTick, kPeriod * 0.125f);

    // The scale is a field of the fixture's application, which is new for each test, so it needs
    // no resetting.
    app.bulletTimeScale = 0.0f;
    const u32 appTick = app.appScheduler->currentTick;
    pass(1.0);
    // The scheduler is not ticked with a step of zero; it is not ticked at all, so tasks waiting
    // for the next tick keep waiting.
    EXPECT_EQ(app.appScheduler->currentTick, appTick) << "a bullet-time scale of 0 skips the tick";

    frameworkOptions().bulletTime->setValue(0);
    frameworkOptions().timeJustFlies->setValue(0);
    gameScheduler = nullptr;
}

// Each fixed update: the physics sync tick, the game tick, then the physics simulation tick; the
// physics schedulers keep the fixed step whatever scale the game runs at, and stop with the game.
TEST_F(FrameLoop, PhysicsTicksAroundTheGameTick)
{
    // A task that logs its mark and its scheduler's scaled step on each tick. Multiplying by 600
    // gives tenths of a sixtieth of a second: 1/60 s logs as 10, and ten times that as 100.
    struct Recorder : Task {
        Recorder(Scheduler& on, std::string& log, char mark) : Task(&on, 0), log(log), mark(mark)
        {
            scheduleAt(on.nextTick);
        }
        void run() override
        {
            log += mark;
            log += std::to_string(int(std::lround(scheduler->scaledSecondsPerTick * 600.0f)));
            log += ' ';
            // A task runs once for each time it is scheduled, so it books the next tick itself to
            // be heard on every one.
            scheduleAt(scheduler->currentTick + 1);
        }
        std::string& log;
        char mark;
    };
    auto world = std::make_unique<fw::World>();
    fw::setGameInstance(world.get());
    Scheduler game;
    gameScheduler = &game;
    std::string log;
    // The recorders are declared after the world and the game scheduler, so they are destroyed
    // first, while the schedulers they are attached to still exist.
    Recorder sync(world->physicsWorld->syncScheduler, log, 's');
    Recorder tick(game, log, 'g');
    Recorder simulation(world->physicsWorld->simulationScheduler, log, 'p');
    frameworkOptions().timeJustFlies->setValue(1);
    pass(2.0);
    frameworkOptions().timeJustFlies->setValue(0);
    // Two steps give the same group of three twice, so the order holds within each step: physics
    // sync, game, simulation. It is not a matter of all syncs first.
    EXPECT_EQ(log, "s10 g100 p10 s10 g100 p10 ") << "sixtieths in tenths: the game alone is scaled";

    log.clear();
    app.pauseSimulation();
    pass(1.0);
    app.resumeSimulation();
    EXPECT_EQ(log, "") << "a paused simulation ticks no physics";

    gameScheduler = nullptr;
    fw::setGameInstance(nullptr);
}

TEST_F(FrameLoop, UpdatersRunInIndexOrder)
{
    struct Recorder : fw::Updater {
        Recorder(std::vector<int>& log, int id) : log(log), id(id) {}
        void update(f32) override { log.push_back(id); }
        std::vector<int>& log;
        int id;
    };
    // The slots are filled in the reverse of the order expected, so running them in order of
    // insertion would give 3, 1 and fail.
    std::vector<int> order;
    app.updaters[3] = new Recorder(order, 3);
    app.updaters[1] = new Recorder(order, 1);
    pass(1.0);
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
}

TEST(Application, PauseNotificationsOnlyAtTheEdges)
{
    fw::Application app;
    objecttest::Journal journal;
    GameObjectManager::instance().adopt(new objecttest::Thing(journal, "object"));
    // Pauses nest. The objects are told at the first pause and at the last resume, so two pauses
    // and two resumes give one suspend and one resume in the journal.
    app.pauseSimulation();
    app.pauseSimulation();
    app.resumeSimulation();
    // One of the two pauses is still open, so the simulation stays paused.
    EXPECT_TRUE(app.isSimulationPaused());
    app.resumeSimulation();
    EXPECT_FALSE(app.isSimulationPaused());
    EXPECT_EQ(journal.take(), "object.suspend object.resume");
    GameObjectManager::instance().destroyAll();
}

TEST(Application, UnblockLatchesPadsEvenWhileNested)
{
    fw::Application app;
    // Blocked twice and unblocked once, so input is still blocked when the latches are checked.
    app.blockInput();
    app.blockInput();
    PadState& held = InputManager::instance()->pad(4);
    PadState& released = InputManager::instance()->pad(0);
    // Pressed but not latched is what a new press looks like; the other pad gets the opposite, a
    // latch left over from a button already released. The unblock has to bring both latches into
    // line with the values.
    held.value[5] = 1.0f;
    held.latch[5] = 0;
    released.value[5] = 0.0f;
    released.latch[5] = 1;
    app.unblockInput();
    EXPECT_TRUE(app.isInputBlocked());
    EXPECT_EQ(held.latch[5], 1) << "a button held through the block is not a new press";
    EXPECT_FALSE(inputPressedOnce(held, 5));
    EXPECT_EQ(released.latch[5], 0);
    // The pads belong to the input manager, which outlives this test, so the pressed button must
    // not stay behind.
    held.clear();
}

TEST(Application, LanguageTablesAnswerTheFirstRowForUnknownIds)
{
    fw::Application app;
    EXPECT_STREQ(app.getLanguageName(3), "German");
    EXPECT_STREQ(app.getLanguageCode(3), "ger");
    EXPECT_STREQ(app.getLanguageCode(4), "spa");
    // Covers a negative id, ids just past the known ones and one far outside. Each must fall back
    // to row 0 and not index past the table.
    for (s32 unknown : {-1, 7, 8, 99}) {
        EXPECT_STREQ(app.getLanguageName(unknown), "U.S. English");
        EXPECT_STREQ(app.getLanguageCode(unknown), "eng");
    }
    app.language = 5;
    // The folder is built from the code of the current language: id 5 gives dut under loc.
    EXPECT_STREQ(app.getLocalisedFolder().c_str(), "loc/dut");
}

TEST(Application, FogOverrideRangeMovesTheFarPlane)
{
    fw::Application app;
    app.setFogOverrideRange(10.0f, 100.0f);
    EXPECT_FLOAT_EQ(app.fogOverrideNear, 10.0f);
    EXPECT_FLOAT_EQ(app.fogOverrideFar, 100.0f);
    // The far clip plane is put beyond the end of the fog, at 120 for fog that ends at 100.
    EXPECT_FLOAT_EQ(app.farClip, 120.0f);
}

TEST(Application, ResourceGroupKeepsItsFirstGroup)
{
    fw::Application app;
    ResourceGroup first;
    ResourceGroup second;
    app.addResourceGroup(2, &first);
    // The key is already taken, so this call changes nothing: the first group stays and is not
    // replaced.
    app.addResourceGroup(2, &second);
    EXPECT_EQ(app.getResourceGroup(2), &first);
    EXPECT_EQ(app.getResourceGroup(5), nullptr);
    EXPECT_FALSE(app.isGroupSoundPlaying(2)) << "a group without files plays nothing";
    EXPECT_FALSE(app.isGroupSoundPlaying(5)) << "nor does an unknown key";
}

TEST(Application, ConstructionPublishesTheApplicationScheduler)
{
    // Allocated on its own so that the test decides when the destructor runs and can look at the
    // globals afterwards.
    auto* app = new fw::Application;
    EXPECT_EQ(applicationScheduler, app->appScheduler);
    EXPECT_EQ(app->appScheduler->currentTick, 1u);
    EXPECT_EQ(app->appScheduler->groupCallback, &fw::schedulerGroupName);
    EXPECT_FLOAT_EQ(app->farClip, fw::g_farClipDefault);
    EXPECT_FLOAT_EQ(app->nearClip, 0.25f);
    app->rumble.start(1.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f);
    // The envelope is looked up only after it has been started and updated once; the destructor
    // then has an entry to remove.
    app->rumble.update(0.1f);
    ASSERT_TRUE(RumbleSources::instance().contains(&app->rumble));
    // Kept so that the registry can be asked about the same address after the application is gone.
    const RumbleSource* rumble = &app->rumble;
    delete app;
    EXPECT_FALSE(RumbleSources::instance().contains(rumble)) << "the destructor unregisters the envelope";
    EXPECT_EQ(applicationScheduler, nullptr);
}

TEST(Application, PhysicsKitBlocksAreAlignedAndZeroFilled)
{
    // The size of 100 is not a multiple of 16, 64 or 128, so the allocator has to align blocks
    // whose size does not fit the alignment.
    for (u32 alignment : {4u, 16u, 64u, 128u}) {
        auto* block = static_cast<u8*>(fw::physicsKitAllocate(100, alignment));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(std::uintptr_t(block) % alignment, 0u) << alignment;
        EXPECT_TRUE(std::all_of(block, block + 100, [](u8 b) { return b == 0; }));
        fw::physicsKitRelease(block);
    }
    // A null block must be accepted and ignored.
    fw::physicsKitRelease(nullptr);
}

// Notes whether the device is up when run sets the language, which comes right after the
// graphics start-up.
class StartUpProbe : public fw::Application {
public:
    // Adds to the list that the run test compares as a whole, so the order of the notes is the
    // order of the start-up.
    void note(const char* call) { calls.emplace_back(call); }
    std::vector<std::string> calls;

    void setLanguage(s32 id) override
    {
        note(gfx::g_device ? "probe.setLanguage(device up)" : "probe.setLanguage(no device)");
        // The base still does its work after the note, so the probe watches the start-up without
        // changing it.
        Application::setLanguage(id);
    }
    // The font is the last thing the start-up loads: sound, voices and input are up by then.
    void loadFont() override
    {
        // Both hooks must be set: a block from one allocator given to the release of another would
        // corrupt memory.
        const bool hooks = PhysicsKit::allocationHooks().allocate == fw::physicsKitAllocate &&
                           PhysicsKit::allocationHooks().release == fw::physicsKitRelease;
        note(hooks ? "probe.physics hooks set" : "probe.physics hooks unset");
        note(PhysicsKit::running() ? "probe.physics running" : "probe.physics stopped");
        // The mask matches only if both names are known, which shows that the categories were
        // registered before this point of the start-up.
        note(ThingCategory::parseMask("player obstacle") == (kCategoryPlayer | kCategoryObstacle)
                 ? "probe.category names registered"
                 : "probe.category names unknown");
        note(SoundSystem::created() ? "probe.sound up" : "probe.sound off");
        note(SoundVoices::poolCreated() ? "probe.voices up" : "probe.voices off");
        note(InputManager::instance()->inputKit ? "probe.input up" : "probe.input off");
        Application::loadFont();
    }
};

// What one run leaves behind once its application has been destroyed: the probe's notes and the
// frame counter.
struct RunRecord {
    std::vector<std::string> calls; // the platform's start and stop calls, in order
    u32 framesPresented;
};

// Runs a whole application with the arguments: start-up, the loop and shutdown.
RunRecord runAndLog(std::vector<std::string> words)
{
    // The first argument is the program's name, as main would receive it. It goes in before the
    // pointers are taken, because an insert can move the strings.
    words.insert(words.begin(), "brolkhaven");
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    // An earlier run or a frame limit may have left the flag set, and the loop would then end at
    // once.
    gfx::g_quitFlag = false;
    gfx::g_frame.frameNumber = 0; // "-frames" counts the frames since the start of the process
    StartUpProbe app;
    g_app = &app;
    EXPECT_EQ(app.run(s32(words.size()), argv.data()), 0);
    g_app = nullptr;
    EXPECT_EQ(gfx::g_device, nullptr) << "shutdown destroys the device";
    EXPECT_FALSE(SoundSystem::created()) << "shutdown releases the sound system";
    RunRecord record{{}, gfx::g_frame.frameNumber};
    record.calls = app.calls;
    // Asked after run has returned and added last, so the expected list ends with the state after
    // the shutdown.
    record.calls.push_back(PhysicsKit::running() ? "after run: physics running"
                                                 : "after run: physics stopped");
    return record;
}

TEST(ApplicationRun, StartsAndStopsThePlatformInOrder)
{
    // The whole list is compared, so a step that is missing, repeated or out of order fails the
    // test.
    const std::vector<std::string> expected = {
        "probe.setLanguage(device up)",
        "probe.physics hooks set",
        "probe.physics running",
        "probe.category names registered",
        "probe.sound up",
        "probe.voices up",
        "probe.input up",
        "after run: physics stopped",
    };
    const RunRecord run = runAndLog({"-headless", "-frames", "2"});
    EXPECT_EQ(run.calls, expected);
    EXPECT_EQ(run.framesPresented, 2u);
    EXPECT_NE(gfx::fallbackShadows().material.binding, nullptr)
        << "the shadow material's binding is made at start";
}

TEST(ApplicationRun, NoSoundStartsNoSound)
{
    const RunRecord run = runAndLog({"-headless", "-nosound", "-frames", "1"});
    // Only the two notes about sound matter here, so they are searched for and the rest of the
    // start-up is left to the test above.
    EXPECT_NE(std::find(run.calls.begin(), run.calls.end(), "probe.sound off"), run.calls.end());
    EXPECT_NE(std::find(run.calls.begin(), run.calls.end(), "probe.voices up"), run.calls.end())
        << "the voices exist without sound, so their callers work unchanged";
    EXPECT_GE(run.framesPresented, 1u);
}

// The 2D layers of the render hook, with one state on the game-state machine.
class RenderHook : public FrameLoop {
protected:
    void SetUp() override
    {
        // The base runs its priming pass before the state machine is published, so that pass does
        // not reach the state and its counters start at zero.
        FrameLoop::SetUp();
        flow.init();
        state = new CountingPasses;
        flow.registerState("menustate", state);
        g_gameFlow = &flow;
    }
    void TearDown() override
    {
        // The flow is a member of the fixture and dies with it, so the global pointer is cleared
        // first.
        g_gameFlow = nullptr;
        FrameLoop::TearDown();
    }

    // Counts the two passes apart, because hiding the HUD must leave out one of them and keep the
    // other.
    struct CountingPasses : zuvo::ZUvoGameState {
        void renderPass2(bool) override { ++screens; }
        void renderPass3(bool) override { ++twoD; }
        int screens = 0;
        int twoD = 0;
    };
    // A menu widget that counts the manager's draws of it.
    struct CountingWidget : CompositeWidget {
        explicit CountingWidget(UIManager* owner) : CompositeWidget(owner) {}
        void draw() override { ++draws; }
        int draws = 0;
    };
    // A counting widget as the manager's modeless widget, which it draws every frame.
    CountingWidget* showCountingWidget()
    {
        app.uiManager->disabled = 0;
        auto* widget = new CountingWidget(app.uiManager);
        // The false makes the widget modeless; a test that shows it takes it out again with
        // popController(false).
        app.uiManager->pushController(widget, false);
        return widget;
    }

    GameFlow flow;
    CountingPasses* state = nullptr;
};

TEST_F(RenderHook, DisabledHudSkipsTheStatesAndMenusOnly)
{
    CountingWidget* widget = showCountingWidget();
    // The screen pass still runs, while the states' 2D pass and the widgets are left out. The
    // second render shows that both come back once the option is off.
    frameworkOptions().disableHud->setValue(1);
    app.render();
    EXPECT_EQ(state->screens, 1);
    EXPECT_EQ(state->twoD, 0);
    EXPECT_EQ(widget->draws, 0);

    frameworkOptions().disableHud->setValue(0);
    app.render();
    EXPECT_EQ(state->twoD, 1);
    EXPECT_EQ(widget->draws, 1);
    app.uiManager->popController(false);
}

// A camera in a cell that keeps the screen sizes it is handed.
struct SizedCamera final : CameraObject {
    // The cell decides whether the camera is drawn: with one it is handed the screen size, without
    // one it is not.
    zym::Cell* currentCell() const override { return cell; }
    void setScreenSize(f32 width, f32 height) override { sizes.push_back({width, height}); }
    zym::Cell* cell = nullptr;
    std::vector<std::pair<f32, f32>> sizes;
};

TEST_F(RenderHook, TheTopCameraTakesTheScreenSizeAndMayHideTheHud)
{
    CountingWidget* widget = showCountingWidget();
    auto world = std::make_unique<fw::World>();
    CameraStack cameras;
    world->cameraStack = &cameras;
    fw::setGameInstance(world.get());
    zym::Cell cell;
    SizedCamera below;
    SizedCamera top;
    below.cell = &cell;
    top.cell = &cell;
    below.hideHud = 1; // only the top camera's flag counts
    cameras.push(&below);
    cameras.push(&top);
    // The scene, and with it the size given to the camera, needs a running level.
    app.levelState = fw::LEVEL_RUNNING;

    app.render();
    EXPECT_EQ(state->twoD, 1);
    EXPECT_EQ(widget->draws, 1);
    ASSERT_EQ(top.sizes.size(), 1u) << "the drawn camera is handed the screen size once a frame";
    EXPECT_EQ(top.sizes[0].first, gfx::getScreenSize()[0]);
    EXPECT_EQ(top.sizes[0].second, gfx::getScreenSize()[1]);
    EXPECT_TRUE(below.sizes.empty());

    top.hideHud = 1;
    app.render();
    EXPECT_EQ(state->screens, 2) << "the screen pass still runs";
    EXPECT_EQ(state->twoD, 1) << "a camera that hides the HUD leaves the 2D pass out";
    EXPECT_EQ(widget->draws, 1) << "and the menus";

    top.cell = nullptr; // no cell: the camera is not drawn, and is given no size
    app.render();
    // Two sizes come from the first two renders; the third render, without a cell, added none.
    EXPECT_EQ(top.sizes.size(), 2u);
    EXPECT_EQ(state->twoD, 1) << "its flag holds without a cell";

    app.levelState = fw::LEVEL_NONE;
    // The cameras and the stack are locals declared after the world and are destroyed before it,
    // so the stack is emptied and the world's pointer to it cleared while all of them still exist.
    cameras.clear();
    world->cameraStack = nullptr;
    fw::setGameInstance(nullptr);
    app.uiManager->popController(false);
}

// The render hook on a real headless device, in a folder of its own for the captures.
class RenderHookCapture : public RenderHook {
protected:
    void SetUp() override
    {
        RenderHook::SetUp();
        DisplaySettings settings;
        // The device is opened for a window, which is why TearDown has a window to destroy.
        settings.setAppFlag(kAppFlagWindowed, true);
        gfx::init(settings, 1.0f);
        ASSERT_NE(gfx::g_device, nullptr);
    }
    void TearDown() override
    {
        // The device goes before the window it was made for.
        gfx::shutdown();
        if (gfx::g_windowHandle)
            win::destroyWindow(gfx::g_windowHandle);
        gfx::g_windowHandle = nullptr;
        win::Message message;
        // Takes out the messages still queued from this test, so that the next test with a window
        // does not receive them.
        while (win::peekMessage(&message, nullptr, 0, 0, true)) {
        }
        RenderHook::TearDown();
    }

    // The names are relative, so they are looked up in the current folder.
    static bool saved(const char* name) { return std::filesystem::exists(name); }
    // One render, its frame captured as it is shown (rows from the top).
    TgaImage renderCaptured()
    {
        // An image left by an earlier call must not be taken for this frame if the capture fails.
        std::filesystem::remove("shown.tga");
        gfx::setExitCapture("shown.tga");
        // One past the current number makes the next render the last frame, and the last frame is
        // the one the exit capture writes. Reaching the limit also raises the quit flag, so both
        // are put back below.
        gfx::setFrameLimit(gfx::g_frame.frameNumber + 1);
        app.render();
        gfx::setFrameLimit(0);
        gfx::g_quitFlag = false;
        return readTga("shown.tga");
    }

    // A member, so it exists before SetUp runs and is removed only after TearDown.
    TempDir folder;
};

TEST_F(RenderHookCapture, MovieModeSavesEverySecondFrame)
{
    // Frames 2 and 4 are saved under the numbers 0 and 1: the file number counts saved images, not
    // frames.
    frameworkOptions().movieMode->setValue(1);
    app.render();
    EXPECT_FALSE(saved("frame00000.tga")) << "the first frame saves nothing";
    app.render();
    EXPECT_TRUE(saved("frame00000.tga"));
    app.render();
    EXPECT_FALSE(saved("frame00001.tga"));
    app.render();
    EXPECT_TRUE(saved("frame00001.tga"));
    EXPECT_EQ(state->twoD, 0) << "movie mode hides the HUD";

    app.pauseSimulation();
    app.render();
    // Two renders are needed, because saving on every second frame would let a single one pass
    // without proving anything.
    app.render();
    EXPECT_FALSE(saved("frame00002.tga")) << "nothing is captured while the simulation is paused";
    app.resumeSimulation();
    frameworkOptions().movieMode->setValue(0);
}

TEST_F(RenderHook, EightCollectorStepsPerFrame)
{
    createScriptState();
    auto world = std::make_unique<fw::World>();
    Renderer renderer;
    // Any value but 1 will do: a scene set up from this renderer could then not leave the depth
    // scale at 1 by chance.
    renderer.distanceScale = 5.0f;
    world->renderer = &renderer;
    fw::setGameInstance(world.get());
    // The counter runs on for the whole process, so only the difference over one render says
    // anything.
    const u64 stepsBefore = scriptGarbageStepsRun();
    app.render();
    EXPECT_EQ(scriptGarbageStepsRun() - stepsBefore, 8u);
    EXPECT_EQ(renderer.visitStamp, kFirstVisitStamp) << "no gather without a running level";
    EXPECT_EQ(zym::g_depthScale, 1.0f) << "no scene without a running level";
    fw::setGameInstance(nullptr);
    closeScriptState();
}

// The frame is not cleared between renders without a level, so each check that nothing was drawn
// comes before the frame that draws.
TEST_F(RenderHookCapture, TheGameFaderCoversTheFrameAndLowersTheMasterBus)
{
    Scheduler frame;
    fw::World world;
    world.screenFader = fw::createScreenFader(&frame);
    fw::setGameInstance(&world);
    const f32 red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    world.screenFader->fadeIn(0.0f, red, true, true); // clear at once: alpha 0
    // The fader's state reaches the master bus in the pre-update, so each change needs one before
    // the volume is read.
    app.preUpdate(kPeriod);
    EXPECT_FLOAT_EQ(AudioBus::root()->volume, 0.0f);
    TgaImage shown = renderCaptured();
    ASSERT_EQ(shown.width, 640);
    // The test colour as an opaque pixel, alpha first: full alpha, full red, no green and no blue.
    EXPECT_NE(shown.at(320, 240), 0xFFFF0000u) << "a clear fader draws nothing";

    world.screenFader->fadeOut(0.0f, red, true, true); // covered at once
    app.preUpdate(kPeriod);
    EXPECT_FLOAT_EQ(AudioBus::root()->volume, world.screenFader->getVolume());
    EXPECT_LT(AudioBus::root()->volume, 0.0f);
    shown = renderCaptured();
    ASSERT_EQ(shown.width, 640);
    EXPECT_EQ(shown.at(320, 240), 0xFFFF0000u) << "one quad of the fader's colour over the screen";
    // A pixel near the corner as well as the centre, so that a quad covering only the middle
    // fails.
    EXPECT_EQ(shown.at(2, 2), 0xFFFF0000u);

    // The master bus is shared by the process. Clearing the fader and running one more pre-update
    // brings its volume back to 0 for later tests.
    world.screenFader->fadeIn(0.0f, red, true, true); // the master bus back where it was
    app.preUpdate(kPeriod);
    fw::setGameInstance(nullptr);
    delete world.screenFader;
    world.screenFader = nullptr;
}

TEST_F(RenderHook, TheInterfaceSceneCellDrawsBehindTheWidgets)
{
    auto game = std::make_unique<fw::World>();
    Renderer renderer;
    game->renderer = &renderer;
    fw::setGameInstance(game.get());
    resbuild::LevelDescription level;
    level.cells.resize(2);
    const auto block = rendertest::loadLevel(renderer, level);
    zym::Cell* cell = renderer.cellTable->getCellById(1);
    CountingWidget* widget = showCountingWidget();
    // The manager draws this cell behind its widgets. The cell comes from the loaded level, so the
    // pointer must be cleared before the level is released at the end.
    app.uiManager->uiCell = cell;
    app.render();
    // The view cache remembers the cells it was used for, so finding the cell among its keys shows
    // that it was drawn without reading any pixels.
    EXPECT_NE(std::find(std::begin(renderer.viewCacheKeys), std::end(renderer.viewCacheKeys), cell),
              std::end(renderer.viewCacheKeys))
        << "the cell is drawn through the game renderer's view cache";
    EXPECT_EQ(app.uiManager->textProjection, 0) << "back to 0 once the widgets are drawn";
    EXPECT_EQ(widget->draws, 1);
    app.uiManager->popController(false);
    app.uiManager->uiCell = nullptr;
    renderer.releaseLevel();
    fw::setGameInstance(nullptr);
}

// A root whose second child is not shown (a page that holds it is not the current one).
struct ShowsAllButTheSecond : CompositeWidget {
    explicit ShowsAllButTheSecond(UIManager* owner) : CompositeWidget(owner) {}
    // Index 1 is the second child. It stays visible by its own flag, which keeps this case apart
    // from the third child, hidden by its flag.
    bool includesChild(Widget*, int index) override { return index != 1; }
};

TEST_F(RenderHookCapture, DrawExtentsOutlinesTheShownVisibleChildren)
{
    app.uiManager->disabled = 0;
    auto* root = new ShowsAllButTheSecond(app.uiManager);
    const Vec2 rootSize = {2.0f, 2.0f};
    // Widget space runs from -1 to 1 on both axes, so a size of 2 x 2 covers the whole screen.
    root->setSize(&rootSize);
    // In the 640 x 480 frame a child of size (0.5, 0.5) spans 160 x 120 pixels about its centre.
    const Vec2 childSize = {0.5f, 0.5f};
    const Vec2 offsets[3] = {{-0.5f, 0.0f}, {0.5f, 0.5f}, {0.5f, -0.5f}}; // shown, not shown, hidden
    for (const Vec2& offset : offsets) {
        auto* child = new Widget(app.uiManager);
        child->setSize(&childSize);
        child->setOffset(&offset);
        root->addChild(child);
    }
    root->getChild(2)->setVisible(false);
    app.uiManager->pushController(root, true);
    // The left edge of a child's outline, half-way up, in the shown frame.
    const auto leftEdgeLit = [](const TgaImage& shown, const Vec2& offset) {
        // The first child is centred at -0.5, so its left edge is at -0.75, which is pixel 320 -
        // 240 = 80. The edges of the other two are at 0.25, pixel 400. Widget Y points up while
        // image rows run down, hence the minus below.
        const int x = 320 + int((offset.x - 0.25f) * 320.0f);
        const int y = 240 - int(offset.y * 240.0f);
        // A block of 3 x 3 pixels allows for the line landing one pixel to either side.
        return shown.count(x - 1, y - 1, 3, 3, [](u32 pixel) { return pixel == 0xFFFFFFFFu; }) > 0;
    };
    EXPECT_FALSE(leftEdgeLit(renderCaptured(), offsets[0])) << "off by default";

    frameworkOptions().menuDrawExtents->setValue(1);
    root->setVisible(false);
    EXPECT_FALSE(leftEdgeLit(renderCaptured(), offsets[0])) << "nothing under a hidden root";

    root->setVisible(true);
    // One image serves the three checks, so they all speak of the same frame.
    const TgaImage shown = renderCaptured();
    ASSERT_EQ(shown.width, 640);
    EXPECT_TRUE(leftEdgeLit(shown, offsets[0])) << "the shown, visible child is outlined";
    EXPECT_FALSE(leftEdgeLit(shown, offsets[1])) << "the root does not show it";
    EXPECT_FALSE(leftEdgeLit(shown, offsets[2])) << "it is hidden";
    frameworkOptions().menuDrawExtents->setValue(0);
    app.uiManager->closeAll();
}

TEST(Application, DebugMenuRootWindowCarriesTheBuildBanner)
{
    fw::Application app;
    // The debug menu gets its root window from the running application, so g_app must be set
    // before it is opened.
    g_app = &app;
    DebugModeController& controller = DebugModeController::instance();
    controller.handleAction(0);
    ASSERT_NE(controller.menu.top(), nullptr) << "the menu opens on the application's root window";
    EXPECT_STREQ(controller.menu.top()->label.c_str(), "Template build Apr  9 2007 (Template Release)");
    EXPECT_EQ(controller.menu.top()->asWindow(), controller.menu.top());
    // This only asks for the close; the update below carries it out. The controller is a
    // singleton, so its windows must be gone before the application is.
    controller.requestClose();
    controller.update(0.0f);
    EXPECT_TRUE(controller.menu.windows.empty());
    g_app = nullptr;
}

TEST(Application, TheBaseInputMappingHasNoVocabulary)
{
    fw::Application app;
    InputMapping* mapping = app.createInputMapping();
    ASSERT_NE(mapping, nullptr);
    EXPECT_EQ(mapping->logicalCount(), 0);
    // The mapping is created for the caller, who has to delete it.
    delete mapping;
}

// Without a video decoder every movie ends at once: a missing one never opens, and the next
// pre-update frees the record.
TEST(Application, AMovieThatCannotPlayEndsAtTheNextPreUpdate)
{
    TempDir folder;
    fw::Application app;
    // Marked as started, so the pre-update goes straight to the movie and does not run the base
    // start-up.
    app.startedUp = true;
    const f32 volume = 1.0f;
    const u32 track = 3;
    app.playMovie("movies/none", nullptr, &volume, false, &track);
    ASSERT_NE(app.movie, nullptr);
    EXPECT_TRUE(app.moviePlaying);
    EXPECT_EQ(app.movie->audioTrack, 3u);
    // The flag tells that a movie was asked for; this call asks the movie itself, which never
    // opened.
    EXPECT_FALSE(app.isMoviePlaying());
    const f32 width = gfx::getScreenSize()[0];
    // Half of what the picture leaves free: on a screen 640 wide, (640 - 1) / 2 = 319.5.
    EXPECT_FLOAT_EQ(app.movie->x, (width - 1.0f) * 0.5f) << "centred on a 1 x 1 picture";
    EXPECT_FLOAT_EQ(app.movie->scaleX, 1.0f);

    app.playMovie("movies/none", nullptr, &volume, true, &track);
    // The stretch factor is the screen width over the picture width, and with a picture 1 wide
    // that is the screen width itself.
    EXPECT_FLOAT_EQ(app.movie->scaleX, width) << "stretched over the screen";
    app.closeMovie();
    app.preUpdate(kPeriod);
    EXPECT_EQ(app.movie, nullptr);
}

// The level nodes of a graph leave a level switch and a warp in the game's level request; the next
// pre-update takes both, loading the level of the switch's level path.
TEST(Application, PreUpdateTakesTheLevelSwitchAndTheWarpTheLevelNodesLeave)
{
    struct SwitchingApplication : fw::Application {
        // Only notes the name, so no level is loaded.
        void requestLevel(const char* name) override { requested.push_back(name); }
        std::vector<std::string> requested;
    } app;
    app.startedUp = true;
    fw::World world;
    fw::setGameInstance(&world);
    resbuild::NodeGraphDescription description;
    description.nodes = {graphNode("levelSwitch", "exit", {{"activate", 1.0f}}),
                         graphNode("playerLocation", "spot", {{"teleport", 1.0f}})};
    // The path belongs to the graph's node, and the graph is gone by the time the request is read.
    // The request must therefore not depend on the graph's memory.
    description.nodes[0].levelPath = "levels/tower";
    {
        // The block ends the graph's life before the pre-update takes what its nodes left.
        BuiltGraph graph(description);
        ASSERT_TRUE(graph.built);
        graph.passes(1);
    }
    ASSERT_NE(world.levelRequest->levelChange, nullptr);
    ASSERT_NE(world.levelRequest->playerPlacement, nullptr);
    app.preUpdate(kPeriod);
    EXPECT_EQ(app.requested, std::vector<std::string>{"levels/tower"}) << "the request outlives the graph";
    EXPECT_EQ(world.levelRequest->levelChange, nullptr);
    EXPECT_EQ(world.levelRequest->playerPlacement, nullptr);
    app.preUpdate(kPeriod);
    EXPECT_EQ(app.requested.size(), 1u) << "taken once";
    fw::setGameInstance(nullptr);
}

// A level named "" would be a fatal load: a request that names only a cut scene plays it.
TEST(Application, PreUpdatePlaysTheCutSceneOfARequestWithoutALevel)
{
    struct SwitchingApplication : fw::Application {
        void requestLevel(const char* name) override { calls.push_back(std::string("level ") + name); }
        void requestCutScene(const char* name) override { calls.push_back(std::string("movie ") + name); }
        std::vector<std::string> calls;
    } app;
    app.startedUp = true;
    fw::World world;
    fw::setGameInstance(&world);
    // Zero-filled, so both paths are empty until a test step writes one.
    fw::LevelChangeRequest request{};
    std::strcpy(request.cutScenePath, "movies/scenes/bridge");
    world.levelRequest->levelChange = &request;
    app.preUpdate(kPeriod);
    // The cut scene's path is still in the request, so it now names both. Only the level is asked
    // for, which shows that the level comes first.
    std::strcpy(request.levelPath, "levels/tower");
    // Each pre-update clears the pointer, so the request has to be posted again for every step.
    world.levelRequest->levelChange = &request;
    app.preUpdate(kPeriod);
    request = fw::LevelChangeRequest{};
    world.levelRequest->levelChange = &request;
    app.preUpdate(kPeriod);
    EXPECT_EQ(app.calls, (std::vector<std::string>{"movie movies/scenes/bridge", "level levels/tower"}))
        << "a request naming neither is dropped";
    EXPECT_EQ(world.levelRequest->levelChange, nullptr);
    fw::setGameInstance(nullptr);
}

TEST(RenderHookPieces, FrustumOfTheFieldOfView)
{
    // The angle is the horizontal one: half the width is tan 30 degrees, about 0.577, and half the
    // height is that times 600 / 800, about 0.433.
    const fw::Frustum f = fw::perspectiveFrustum(60.0f, 800.0f, 600.0f, 1920.0f, 1920.0f);
    const f32 t = std::tan(30.0f * 3.14159265f / 180.0f);
    EXPECT_NEAR(f.right, t, 1e-6f);
    EXPECT_NEAR(f.left, -t, 1e-6f);
    EXPECT_NEAR(f.top, t * 0.75f, 1e-6f);
    EXPECT_NEAR(f.bottom, -t * 0.75f, 1e-6f);
    const fw::Frustum wide = fw::perspectiveFrustum(60.0f, 800.0f, 600.0f, 7680.0f, 5760.0f);
    // The second pair of sizes scales the height as well: 5760 / 7680 is another 0.75, which gives
    // about 0.325. In the first case that pair is square and changes nothing.
    EXPECT_NEAR(wide.top, t * 0.75f * 0.75f, 1e-6f);
}

// As a level starts, the contact listener hears the level graph's moving bodies only.
TEST(LevelStart, TheContactListenerHearsTheLevelGraphsMovingBodies)
{
    auto world = std::make_unique<fw::World>();
    fw::setGameInstance(world.get());
    NodeGraph level(nullptr, 0);
    resbuild::PhysicsPackfile recipe;
    recipe.addBody("floor", recipe.addBox(30, 30, 0.5f), phys::MOTION_FIXED, 0, 0, -0.5f, 0);
    recipe.addBody("crate", recipe.addBox(1, 1, 1), phys::MOTION_DYNAMIC, 0, 0, 2, 10);
    recipe.addSystemOfAll("level");
    // The record below points into these bytes, so the vector must stay alive and unresized for as
    // long as the physics system uses them.
    std::vector<unsigned char> resource = resbuild::writePhysicsResource(recipe).bytes();
    auto* record = reinterpret_cast<PhysicsPackfileResource*>(resource.data());
    PhysicsSystemEntry* entry = world->physicsWorld->addNodeGraphSystem(level, record);
    ASSERT_NE(entry, nullptr);
    fw::listenToLevelBodies(&level);
    const auto& bodies = entry->system->rigidBodies();
    // Both bodies must be there, one fixed and one dynamic, or the loop would check only one side
    // of the rule.
    ASSERT_EQ(bodies.size(), 2u);
    for (const phys::RigidBody* body : bodies) {
        const bool heard = body->hasCollisionListener(&PhysicsContactListener::instance());
        EXPECT_EQ(heard, phys::isDynamicMotionType(body->motionType())) << int(body->motionType());
    }
    fw::listenToLevelBodies(nullptr); // no level graph: nothing
    // The bodies are found by their graph, so they are removed while the graph still exists.
    world->physicsWorld->removeBodies(level);
    fw::setGameInstance(nullptr);
}

TEST(RenderHookPieces, FogOfTheCameraCell)
{
    FogRecord cell{7, 5.0f, 50.0f, {0.1f, 0.2f, 0.3f, 1.0f}, {0, 0}};
    // Starts as true, so the first call has to write false itself for the check to hold.
    bool background = true;
    FogRecord fog = fw::chooseFog(3, cell, false, 1.0f, 2.0f, &background);
    EXPECT_FALSE(background);
    EXPECT_EQ(fog.word, 7u);
    EXPECT_FLOAT_EQ(fog.start, 5.0f);

    // The override replaces the two distances and turns the background on, but the colour is still
    // the cell's: 0.3 is its blue.
    fog = fw::chooseFog(3, cell, true, 1.0f, 2.0f, &background);
    EXPECT_TRUE(background);
    EXPECT_FLOAT_EQ(fog.start, 1.0f);
    EXPECT_FLOAT_EQ(fog.end, 2.0f);
    EXPECT_FLOAT_EQ(fog.colour[2], 0.3f);

    // Without a cell the cell's record is ignored, even though one is passed in: the result is a
    // fixed record with both distances at zero.
    fog = fw::chooseFog(fw::kNoCell, cell, false, 1.0f, 2.0f, &background);
    EXPECT_FALSE(background);
    EXPECT_EQ(fog.word, 0u);
    EXPECT_FLOAT_EQ(fog.start, 0.0f);
    EXPECT_FLOAT_EQ(fog.end, 0.0f);
    EXPECT_FLOAT_EQ(fog.colour[0], 1.0f);
    EXPECT_EQ(fog.endBytes[0], 1);
    EXPECT_EQ(fog.endBytes[1], 0);
}

TEST(RenderHookPieces, AxisAngleQuaternion)
{
    Quat q;
    // The axis has length 2 and must be normalised first. Half of the half turn is 90 degrees, so
    // z is its sine, 1, and w its cosine, 0.
    fw::axisAngleQuaternion(q, {0.0f, 0.0f, 2.0f}, 3.14159265f);
    EXPECT_NEAR(q.z, 1.0f, 1e-6f) << "the axis is normalised";
    EXPECT_NEAR(q.w, 0.0f, 1e-6f);
    // The angle is below the smallest normal float, about 1.2e-38, and the result must be exactly
    // the identity.
    fw::axisAngleQuaternion(q, {0.0f, 0.0f, 2.0f}, 1e-39f);
    EXPECT_EQ(q.w, 1.0f) << "a tiny rotation is the identity";
    EXPECT_EQ(q.z, 0.0f);
}

TEST(RenderHookPieces, ShakeTurnsAboutTheCameraOwnAxes)
{
    // A camera turned a quarter about Z: its own X axis is the world's Y.
    const Quat turned = {0.0f, 0.0f, 0.70710677f, 0.70710677f};
    // Repeated because the turn may differ from call to call; the limits must hold for each one.
    for (int i = 0; i < 100; ++i) {
        Quat q = turned;
        fw::applyCameraShake(q, 0.2f, 0.0f);
        Vec3 ownX;
        quatAxisX(ownX, q);
        EXPECT_NEAR(ownX.x, 0.0f, 1e-5f) << "a turn about its own X leaves its X axis where it was";
        EXPECT_NEAR(ownX.y, 1.0f, 1e-5f);
        // The first amount bounds the turn: it may be anything up to 0.2 radians, with a little
        // room for rounding.
        EXPECT_LE(quatAngleBetween(turned, q), 0.2f + 1e-4f);
        EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-5f);
    }
    // Not of unit length on purpose: its squares add up to 0.95. Without any shake it must come
    // back untouched; normalising it would turn x from 0.1 into about 0.103.
    Quat still = {0.1f, 0.2f, 0.3f, 0.9f};
    fw::applyCameraShake(still, 0.0f, 0.0f);
    EXPECT_EQ(still.x, 0.1f);
}

} // namespace

// The scripts' cut-scene calls reach the running application once it has registered its handlers
// over the placeholders.
TEST(ApplicationScripts, CutsceneCallsReachTheApplication)
{
    // Set before the script state is created, so that the new state gets the game-object
    // functions.
    scriptStateRegistrars().gameObjectInterface = registerGameObjectScriptApi;
    createScriptState();
    fw::Application app;
    g_app = &app;
    EXPECT_EQ(runScript(g_luaState, "__c_beginCutscene()"), "");
    EXPECT_FALSE(app.inCutscene) << "the placeholder does nothing";
    // Replaces the placeholders, after which the same script call changes the application's flag.
    app.registerCutsceneCallbacks();
    EXPECT_EQ(runScript(g_luaState, "__c_beginCutscene()"), "");
    EXPECT_TRUE(app.inCutscene);
    EXPECT_EQ(runScript(g_luaState, "__c_endCutscene()"), "");
    EXPECT_FALSE(app.inCutscene);
    g_app = nullptr;
    closeScriptState();
    // The registrars belong to the process, so they are emptied again for the tests that create a
    // state of their own.
    scriptStateRegistrars() = ScriptStateRegistrars{};
}
