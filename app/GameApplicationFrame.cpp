// The game application's per-frame hooks: level redirects and restarts, the level flow's and the
// castle-smash mode's frame drivers, the pendulum gravity, the pause button, the sound pauses, the
// loading condition of the game's groups and the game's user-interface pass.
#include "app/GameApplication.h"
#include "app/GameFlow.h"
#include "app/GameFlowCalls.h"
#include "app/Screen2D.h"
#include "app/ScreenFader.h"
#include "app/World.h"
#include "app/level/LevelFlow.h"
#include "app/level/LevelObjectFlow.h"
#include "app/states/LoadingState.h"
#include "audio/SoundVoices.h"
#include "combat/Combat.h"
#include "combat/CombatButtonState.h"
#include "combat/CombatGlobals.h"
#include "core/DebugMenu.h"
#include "core/ResourceManager.h"
#include "core/Vector.h"
#include "multiplayer/smash/MultiSmashGame.h"
#include "render/Frame.h"
#include "render/Movie.h"
#include "scene/CameraStack.h"
#include "scene/draw/Renderer.h"
#include "script/ScriptState.h"
#include "ui/PrintText.h"
#include "ui/hud/PauseMenu.h"
#include "world/smash/SmashRecord.h"

#include <cmath>
#include <cstring>

namespace {

constexpr f32 kPi = 3.14159265358979f;
constexpr f32 kGravity = -9.81f;
// Radius of the wake call that frameUpdate makes around the world origin while the pendulum
// swings. A sleeping body beyond it is not woken by that call when gravity turns.
constexpr f32 kPendulumWakeReach = 20.0f;
// Set by both pausing and resuming. The pause button is not read until this has counted down to
// below zero, so one press cannot open the menu and close it again at once.
constexpr f32 kPauseCooldown = 1.0f;
constexpr int kPauseAction = 10;
constexpr u32 kCastleAttackGameType = 2; // single player against the computer
constexpr u32 kCastleSmashRoundEnd = smash::MS_ROUND_OVER;
// Keys for getResourceGroup. updateLoading does not start the level while one of these groups is
// busy, and a key without a group counts as ready.
constexpr s32 kGroupsTheLevelWaitsFor[] = {1, 2, 5};

// A restart of one of these levels in that version goes to another level in version "default".
struct RestartRedirect {
    // Level and version must both match exactly. For example, restarting "levels/academy_cutscene"
    // in version "ending" goes to "levels/castle_attack/worcestershire", while its other versions
    // restart in place.
    const char* level;
    const char* version;
    const char* target;
};
const RestartRedirect kRestartRedirects[] = {
    {"levels/academy_cutscene", "ending", "levels/castle_attack/worcestershire"},
    {"levels/prison_cutscene", "finale", "levels/castle_attack/prison"},
};

// v rotated by angle about the unit axis (Rodrigues).
Vec3 rotateAbout(const Vec3& v, const Vec3& axis, f32 angle)
{
    // The axis must have length 1, or the result changes length as well as direction. Example: v =
    // (0, 0, -9.81) about (1, 0, 0) by 90 degrees has c = 0, s = 1 and cross = (0, 9.81, 0),
    // giving (0, 9.81, 0).
    const f32 c = std::cos(angle);
    const f32 s = std::sin(angle);
    const Vec3 cross = {axis.y * v.z - axis.z * v.y, axis.z * v.x - axis.x * v.z,
                        axis.x * v.y - axis.y * v.x};
    const f32 dot = axis.x * v.x + axis.y * v.y + axis.z * v.z;
    return {v.x * c + cross.x * s + axis.x * dot * (1.0f - c),
            v.y * c + cross.y * s + axis.y * dot * (1.0f - c),
            v.z * c + cross.z * s + axis.z * dot * (1.0f - c)};
}

bool isLevelPhaseRunning()
{
    const u32 phase = LevelFlow::instance().phase;
    return phase == LEVEL_PHASE_STORY_RUNNING || phase == LEVEL_PHASE_SMASH_RUNNING;
}

bool pausePressed(fw::Updater* updater)
{
    // The cast is unchecked, so the updater must really be a GameInputSlot. Null stays null and
    // reads as not pressed.
    auto* slot = static_cast<GameInputSlot*>(updater);
    if (!slot || !slot->mapping)
        return false;
    const InputMapping& mapping = *slot->mapping;
    return mapping.isEnabled() && mapping.getPadState() && mapping.getCurrent() &&
           mapping.wasPressed(kPauseAction);
}

} // namespace

void GameApplication::preUpdate(f32 dt)
{
    runFinishedFunctionTimers();
    // Restarts wait for this point, before the frame's own updates, because requestLevel tears the
    // running level down. The flag is cleared first so that one request gives one restart.
    if (restartRequested) {
        restartRequested = false;
        gfx::releaseAllRenderTargets();
        const char* level = getLevelName();
        const char* target = level;
        for (const RestartRedirect& redirect : kRestartRedirects) {
            if (std::strcmp(level, redirect.level) == 0 &&
                std::strcmp(levelVersion.c_str(), redirect.version) == 0) {
                // Set before requestLevel, which launches the level straight away.
                setNextLevelVersion("default");
                target = redirect.target;
                break;
            }
        }
        // requestLevel sets the level name, which target may point into.
        const FixedString<fw::kAppNameCapacity> path(target);
        requestLevel(path.c_str());
    }
    frameDelta = dt;
    // The buttons count real time, whatever the game speed.
    if (combatButtonState().loaded)
        combatButtonState().update(dt / getTimeScale());
    if (combatGlobals().combatDataLoaded)
        combatGlobals().update(dt);
    // The pause is asked about separately for the level flow and the match, so a pause that begins
    // during the level flow's update already holds the match in the same frame.
    if (LevelFlow::instance().active && !isSimulationPaused())
        LevelFlow::instance().update(dt);
    if (smash::smashRecord().active && !isSimulationPaused())
        MultiSmashGame::instance().update(dt);
    Application::preUpdate(dt);
}

bool GameApplication::fixedUpdate(f32 dt)
{
    // Stored before the framework's step so that code run inside it reads the length of the
    // current step.
    stepDelta = dt;
    return Application::fixedUpdate(dt);
}

void GameApplication::frameUpdate(f32 dt)
{
    runLateUpdates(dt);
    Application::frameUpdate(dt);
    combat::defaultControlModes();

    // The time test keeps a stopped pendulum going until its last swing is over.
    // stopPendulumGravity(true) clears only the active flag, and this block ends the swing.
    if (pendulumActive || pendulumTime != 0.0f) {
        PhysicsWorld* physics = fw::gamePhysicsWorld();
        if (physics)
            physics->wakeBodiesNear(Vec3{0.0f, 0.0f, 0.0f}, kPendulumWakeReach);
        pendulumTime += dt;
        // With a period of 4 and a time of 4.01, an active pendulum carries on at 0.01, keeping
        // its phase. A stopped one goes to exactly 0, which makes the angle 0, sets gravity
        // straight down once more and ends the block from the next frame on.
        if (pendulumTime > pendulumPeriod)
            pendulumTime = pendulumActive ? pendulumTime - pendulumPeriod : 0.0f;
        // A quarter of the way through the period the sine is 1 and gravity leans by the full
        // amplitude; at three quarters it leans as far the other way. A period of 0 or less gives
        // no tilt and avoids the division.
        const f32 angle = pendulumPeriod > 0.0f
                              ? std::sin(2.0f * kPi * pendulumTime / pendulumPeriod) * pendulumAmplitude
                              : 0.0f;
        if (physics)
            physics->setGravity(rotateAbout(Vec3{0.0f, 0.0f, kGravity}, pendulumAxis, angle));
    }

    // The frame in which the cooldown passes below zero still does not read the button; the next
    // one does.
    if (pauseToggleCooldown >= 0.0f) {
        pauseToggleCooldown -= dt;
    } else if (!isInputBlocked() && isLevelPhaseRunning()) {
        bool requested = pausePressed(getUpdater(0));
        const smash::SmashRecord& match = smash::smashRecord();
        // The second player's button counts only in a match between two players, not in one
        // against the computer.
        if (!requested && match.active && match.gameType != kCastleAttackGameType)
            requested = pausePressed(getUpdater(1));
        // No pausing once the level's exit countdown has begun or the match has reached the end of
        // its round. A press made then is dropped, not kept for later.
        const bool allowed = isLevelRunning() && LevelFlow::instance().exitRemaining == 0.0f &&
                             (!match.active || match.state < kCastleSmashRoundEnd);
        if (requested && allowed) {
            PauseMenu& menu = PauseMenu::instance();
            if (!menu.open)
                menu.openMenu();
            else
                menu.close();
        }
    }
    Combat::advanceRing();
}

void GameApplication::startPendulumGravity(f32 period, f32 amplitudeDegrees, const Vec3& axis)
{
    // A second start leaves the running swing as it is, with its old period and axis. A start
    // during the last swing of a stopped pendulum is accepted and begins again at time 0.
    if (pendulumActive)
        return;
    pendulumActive = true;
    pendulumTime = 0.0f;
    pendulumPeriod = period;
    // Kept in radians for std::sin and rotateAbout: 30 degrees become about 0.524.
    pendulumAmplitude = amplitudeDegrees * kPi / 180.0f;
    pendulumAxis = axis;
}

void GameApplication::stopPendulumGravity(bool finishSwing)
{
    pendulumActive = false;
    if (finishSwing)
        return;
    // The time must be cleared along with the flag, otherwise frameUpdate would go on swinging and
    // overwrite the gravity set here.
    pendulumTime = 0.0f;
    if (PhysicsWorld* physics = fw::gamePhysicsWorld())
        physics->setGravity(Vec3{0.0f, 0.0f, kGravity});
}

void GameApplication::pauseSimulation()
{
    // Read before the framework's call changes the answer. Only the change from running to paused
    // silences the voices, but every call restarts the button's cooldown.
    const bool first = !isSimulationPaused();
    if (first)
        SoundVoices::pauseAll();
    pauseToggleCooldown = kPauseCooldown;
    Application::pauseSimulation();
}

void GameApplication::resumeSimulation()
{
    const bool wasPaused = isSimulationPaused();
    Application::resumeSimulation();
    pauseToggleCooldown = kPauseCooldown;
    // Sounds return only when neither a pause nor a freeze is left. If the game is paused and then
    // frozen, unfreeze keeps them silent and the later resume restarts them; the other order works
    // the same way through unfreeze.
    if (wasPaused && !isSimulationPaused() && !isFrozen())
        SoundVoices::resumeAll();
}

void GameApplication::freeze()
{
    if (!isFrozen())
        SoundVoices::pauseAll();
    Application::freeze();
}

void GameApplication::unfreeze()
{
    const bool wasFrozen = isFrozen();
    Application::unfreeze();
    if (wasFrozen && !isFrozen() && !isSimulationPaused())
        SoundVoices::resumeAll();
}

void GameApplication::updateLoading(f32 dt)
{
    if (levelState != fw::LEVEL_LOADING) {
        Application::updateLoading(dt);
        return;
    }
    // The framework's loading step, waiting for the language, level and character groups too.
    loadTime += dt;
    for (s32 key : kGroupsTheLevelWaitsFor)
        if (const ResourceGroup* group = getResourceGroup(key); group && ResourceManager::isBusy(group))
            return;
    // Besides the listed groups, the resource manager as a whole must be idle and the minimum
    // loading time must have passed, so a quick load still shows its screen that long.
    if (!ResourceManager::isBusy() && loadTime >= minLoadTime)
        startLevel();
}

void GameApplication::renderUserInterface()
{
    Application::renderUserInterface();
    // requestMenu sets this flag. The loading screen is drawn for one pass, then the flag is
    // cleared.
    if (menuRequested) {
        screen2D::begin2D();
        drawLoadingScreen(0.0f, 0.0f);
        menuRequested = false;
    }
    screen2D::begin2D();
    if (g_gameFlow && g_gameFlow->currentState())
        g_gameFlow->currentState()->renderOverlay(false);
    if (PopupScreen::isOpen())
        popup.draw();
}

void GameApplication::setViewCamera(s32 player, const f32 rectangle[4])
{
    if (player < 0 || player >= kViewCameras)
        return;
    ViewCamera& view = viewCameras[player];
    // Player 0 takes the application's current camera on every call. Another player gets a camera
    // of its own on the first call and keeps it while it exists, so later calls only move the
    // rectangle.
    if (player == 0)
        view.camera.set(cameraObject.target());
    else if (!view.camera.target())
        view.camera.set(createLevelCamera("Cameraman"));
    view.x = rectangle[0];
    view.y = rectangle[1];
    view.width = rectangle[2];
    view.height = rectangle[3];
}

void GameApplication::render()
{
    if (!splitScreen) {
        Application::render();
        return;
    }
    renderSplitScreen();
}

// Two views, view 1 first, each with its own camera and viewport; then the screen passes once.
// The debug texts, the navigation-mesh drawing and the movie-mode capture have no place here.
void GameApplication::renderSplitScreen()
{
    // Leaves before beginFrame, so no frame is opened that endFrame would not close.
    if (Movie::isPlaying())
        return;
    stepScriptGarbage(8);
    gfx::beginFrame();
    const f32* frameSize = gfx::getAspectPair();
    for (int viewIndex = 1; viewIndex >= 0; --viewIndex) {
        const ViewCamera& view = viewCameras[viewIndex];
        fw::World* world = fw::gameInstance();
        Renderer* renderer = world ? world->renderer : nullptr;
        // Set anew for each view, as both share one renderer: view 1 draws with glow and view 0
        // without.
        if (renderer)
            renderer->glowEnabled = viewIndex == 1;
        CameraObject* camera = dynamic_cast<CameraObject*>(view.camera.target());
        const f32 fov = camera ? camera->fieldOfView() : 60.0f;
        const f32 t = std::tan(fov * kPi / 180.0f * 0.5f);
        // The field of view is horizontal, so the height follows from the view's shape. At 90
        // degrees t is 1, and a 1280 by 360 view with an equal aspect pair gives u = 0.28125. A
        // view without width uses t, avoiding the division.
        const f32 u = view.width > 0.0f ? t * (view.height / view.width) * (frameSize[1] / frameSize[0]) : t;
        gfx::setFrustum(-t, t, -u, u, nearClip, farClip);
        const f32 rect[4] = {view.x, view.y, view.width, view.height};
        gfx::setViewportRect(rect);
        gfx::setViewport(s32(view.x), s32(view.y), s32(view.width), s32(view.height));
        renderLevelScene(camera);
    }
    const f32 screenWidth = gfx::getScreenSize()[0];
    const f32 screenHeight = gfx::getScreenSize()[1];
    // Back to the whole screen, or the passes below would be confined to view 0's rectangle.
    gfx::setViewport(0, 0, s32(screenWidth), s32(screenHeight));
    if (g_gameFlow)
        g_gameFlow->renderScreens();
    // Put back just before endFrame, whatever projection the 2D passes leave behind.
    const Matrix44 projection = gfx::g_frame.projection;
    screen2D::begin2D();
    renderOverlay();
    if (fw::World* game = fw::gameInstance(); game && game->overlay)
        game->overlay();
    getPrintTextQueue().draw();
    // The application's main camera decides about the HUD for both views. Without a camera the HUD
    // is shown.
    const auto* camera = dynamic_cast<const CameraObject*>(cameraObject.target());
    if (!(camera && camera->hidesHud())) {
        if (g_gameFlow)
            g_gameFlow->render2D();
        screen2D::flushBatch();
        renderUserInterface();
    }
    f32 colour[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // clear while the game has no fader
    if (const Fader* fader = fw::gameScreenFader())
        fader->getColour(colour);
    // Drawn after the HUD so that a fade covers it too. The 2D origin is the screen's centre: at
    // 1280 by 720 the quad starts at (-640, -360). The debug menu comes later and stays visible
    // through a fade.
    if (colour[3] != 0.0f) {
        screen2D::begin2D();
        screen2D::drawQuad(colour, -0.5f * screenWidth, -0.5f * screenHeight, screenWidth, screenHeight);
        screen2D::flushBatch();
    }
    DebugModeController& debugMenu = DebugModeController::instance();
    if (isSimulationPaused() && debugMenu.isMenuOpen())
        debugMenu.menu.draw();
    gfx::setProjection(projection);
    gfx::endFrame();
}
