// The frame loop of the application and the base behaviour of its three update hooks.
#include "app/Application.h"

#include "app/FrameworkOptions.h"
#include "app/GameFlow.h"
#include "app/GameTasks.h"
#include "app/ScreenFader.h"
#include "app/World.h"
#include "audio/AudioBus.h"
#include "audio/SoundSystem.h"
#include "core/DebugMenu.h"
#include "core/GameSchedulers.h"
#include "core/Memory.h"
#include "core/Scheduler.h"
#include "gameobject/GameObjectManager.h"
#include "input/InputManager.h"
#include "input/PadState.h"
#include "input/RumbleSource.h"
#include "render/Frame.h"
#include "render/Movie.h"
#include "scene/CameraStack.h"
#include "scene/ParticlePool.h"
#include "scene/SceneTimers.h"
#include "scene/draw/RenderItem.h"

#include <algorithm>
#include <iterator>

namespace fw {

namespace {

// One tick of a scheduler whose tick is dt seconds long.
void tickWithStep(Scheduler& scheduler, f32 dt, f32 scale)
{
    scheduler.secondsPerTick = dt;
    scheduler.tickRate = 1.0f / dt;
    scheduler.run(scheduler.currentTick + 1, scale);
}

// The screen fader's share of the master bus volume.
AudioBusContribution& faderVolume()
{
    static AudioBusContribution contribution;
    if (!contribution.bus)
        contribution.attach(AudioBus::root());
    return contribution;
}

// The listener hears from most of the way between the active camera and its view: 70% from the
// camera object towards the view position, turned as the view. Without a camera it stays where
// the caller put it.
constexpr f32 kListenerTowardsView = 0.7f;

void listenerPlacement(Vec3& position, Quat& orientation)
{
    const CameraObject* camera = topCamera();
    if (!camera)
        return;
    const Vec3 scene = camera->scenePosition();
    position = scene + (camera->position() - scene) * kListenerTowardsView;
    orientation = camera->orientation();
}

} // namespace

Scheduler* currentGameScheduler()
{
    if (gameScheduler)
        return gameScheduler;
    const World* game = gameInstance();
    return game ? game->scheduler : nullptr;
}

bool Application::runFramePass()
{
    const FrameworkOptions& options = frameworkOptions();
    s32 steps = frameTimer();
    // Kept in registers: the record's fields are read back at once, and a wide load of two fresh
    // narrow stores waits for both.
    const f32 rate = gfx::getFrameRate();
    const f32 period = gfx::getFramePeriod();
    g_frameStatistics.record(steps, rate);

    g_frameTiming.rate = rate;
    g_frameTiming.period = period;
    g_frameTiming.inUpdate = true;

    Scheduler& frameScheduler = *Scheduler::instance();
    frameScheduler.secondsPerTick = period;
    frameScheduler.tickRate = rate;
    frameScheduler.run(frameScheduler.currentTick + 1, 1.0f);

    if (options.slowMotion->value != 0)
        steps = 1;
    frameTime = f32(steps) * g_frameTiming.period;
    const f32 dt = frameTime * timeScale;

    // A pass that ends in a quit starts nothing more: no start-up, no step of a level load.
    if (!gfx::quitRequested())
        preUpdate(dt);
    bool quit = false;
    if (variableStep) {
        quit = fixedUpdate(dt);
    } else {
        // A quit seen by one step still lets the pass's remaining steps run.
        for (s32 step = 0; step < steps; ++step)
            quit = fixedUpdate(g_frameTiming.period * timeScale) || quit;
    }
    if (quit)
        return true;

    frameUpdate(dt);
    g_frameTiming.inUpdate = false;
    // A playing movie is the pass's frame, from the pass it starts in; the pass it ends in draws
    // the scene again.
    if (!paused && movie && Movie::isPlaying() && Movie::update())
        return false;
    render();
    return false;
}

void Application::preUpdate(f32 dt)
{
    if (paused)
        return;
    totalTime += dt;
    if (!startedUp) {
        startedUp = true;
        startUp();
    }
    if (movie && !Movie::isPlaying()) {
        // A movie whose last frame is over is still open, with its sound voice: close it with its
        // settings, or nothing would (closeMovie asks the settings) until the program's exit,
        // after the sound system it plays through is gone.
        Movie::close();
        memFree(movie);
        movie = nullptr;
    }
    updateLoading(dt);
    // The developer menu and its chords, in real frame time: a debug pause or slow motion does
    // not slow the menu. "-nocheat" keeps players out.
    if (frameworkOptions().cheatButtons->value != 0)
        DebugModeController::instance().update(frameTime);
    InputManager* input = InputManager::instance();
    for (int player = 0; player < kPlayerSlots; ++player)
        if (menuControllerEnabled[player] && uiManager && input && !isInputBlocked())
            uiManager->handleInput(input->menu(player), dt, player);
    RumbleSources::instance().setEnabled(false, false);
    if (const Fader* fader = gameScreenFader())
        faderVolume().setVolume(fader->getVolume());

    if (World* world = gameInstance(); world && world->levelRequest && world->levelRequest->levelChange) {
        // The request's record is the level-switch node's; requestLevel may outlive the graph.
        const LevelChangeRequest& change = *world->levelRequest->levelChange;
        const FixedString<kAppNameCapacity> level(change.levelPath);
        const FixedString<kLevelChangePathCapacity> cutScene(change.cutScenePath);
        world->levelRequest->levelChange = nullptr;
        // A level named "" cannot load: a request without a level plays its cut scene instead.
        if (!level.empty())
            requestLevel(level.c_str());
        else if (!cutScene.empty())
            requestCutScene(cutScene.c_str());
    }
    warpPlayerToStart();

    if (isSimulationPaused())
        return;
    const bool bulletTime = frameworkOptions().bulletTime->value != 0;
    if (bulletTime && bulletTimeScale == 0.0f)
        return;
    tickWithStep(*appScheduler, dt, bulletTime ? bulletTimeScale : 1.0f);
}

bool Application::fixedUpdate(f32 dt)
{
    // A quit is honoured while paused too: the window pauses the game when it loses the focus, and
    // a close or a quit signal then must still end the loop.
    if (gfx::quitRequested())
        return true;
    if (paused)
        return false;
    const FrameworkOptions& options = frameworkOptions();
    if (options.updateObjectsPerStep->value != 0)
        GameObjectManager::instance().updateAll(dt);
    if (isSimulationPaused())
        return false;

    Scheduler* game = currentGameScheduler();
    if (game) {
        if (variableStep) {
            game->secondsPerTick = dt;
            game->tickRate = 1.0f / dt;
        } else {
            game->secondsPerTick = g_frameTiming.period;
            game->tickRate = g_frameTiming.rate;
        }
    }
    // The physics schedulers always run at scale 1 with the fixed step: scene nodes follow dynamic
    // bodies before the game's tick, and keyframed bodies, character frames and the world's step
    // come after it.
    World* instance = gameInstance();
    PhysicsWorld* physics = instance ? instance->physicsWorld : nullptr;
    if (physics)
        physics->runSyncStep(dt);
    f32 scale = timeScale;
    if (options.bulletTime->value != 0)
        scale = bulletTimeScale;
    else if (options.timeJustFlies->value != 0)
        scale = 10.0f;
    if (game)
        game->run(game->currentTick + 1, scale);
    if (physics)
        physics->runSimulationStep(dt);
    return false;
}

void Application::frameUpdate(f32 dt)
{
    if (paused)
        return;
    const FrameworkOptions& options = frameworkOptions();
    const bool simulationRuns = !isSimulationPaused();
    if (simulationRuns && g_gameFlow)
        g_gameFlow->update(dt);
    if (options.updateObjectsPerStep->value == 0)
        GameObjectManager::instance().updateAll(dt);

    Vec3 position = {0.0f, 0.0f, 0.0f};
    Quat orientation = kQuatIdentity;
    listenerPlacement(position, orientation);
    if (defaultListenerEnabled)
        SoundSystem::setListener(position, orientation, {0.0f, 0.0f, 0.0f});

    if (simulationRuns) {
        rumble.update(dt);
        RumbleSources& sources = RumbleSources::instance();
        sources.setEnabled(true, true);
        sources.update(position);
    }
    // What this frame deleted goes now, not at the level's end: the dead graph instances and the
    // bodies that deleted objects left behind, so a deleted character is neither moved nor drawn.
    if (World* world = gameInstance()) {
        world->purgeDeadObjects();
        world->updateCaches();
    }
    SceneTimers::update(dt);
    ParticlePool::instance().tick(dt);
    if (options.animatedTextures->value != 0 && simulationRuns)
        ::advanceMaterialClock(dt);
    // Most passes have none: one look over the slots before the walk that calls them.
    if (std::any_of(std::begin(updaters), std::end(updaters), [](const Updater* u) { return u != nullptr; }))
        for (Updater* updater : updaters)
            if (updater)
                updater->update(dt);
    performanceTick(dt);
}

} // namespace fw
