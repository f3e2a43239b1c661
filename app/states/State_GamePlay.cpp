/*
 * Drives the on-screen display and the camera zoom of a running level. Entry loads one of two HUDs
 * by smash mode; update and the render passes then serve whichever reports itself in use, until
 * exit unloads it. The zoom member glides towards a target, either the one picked with the zoom
 * button in g_zoomTarget or a temporary close-up, and each change is written to the camera's field
 * of view and the shared camera data. While covered, the state neither updates nor draws.
 */
#include "app/states/State_GamePlay.h"
#include "app/Application.h"
#include "app/GameValues.h"
#include "app/level/LevelFlow.h"
#include "app/level/LevelStats.h"
#include "app/level/PlayerCharacter.h"
#include "camera/CameraData.h"
#include "camera/adapter/CameramanCamera.h"
#include "combat/Combat.h"
#include "combat/CombatButtonState.h"
#include "combat/CombatControl.h"
#include "combat/StyleMeter.h"
#include "core/DebugOption.h"
#include "gameobject/Cameraman.h"
#include "gameobject/GameObject.h"
#include "gameobject/GameObjectManager.h"
#include "multiplayer/smash/MultiSmashGame.h"
#include "physics/PhysicsContactListener.h"
#include "physics/PhysicsSettings.h"
#include "physics/TimingSamples.h"
#include "script/commands/CameraCommands.h"
#include "ui/hud/Hud.h"
#include "ui/hud/MultiHud.h"
#include "ui/hud/PauseMenu.h"
#include "ui/mouse/Mouse.h"
#include "ui/widgets/UIManager.h"
#include "world/smash/SmashRecord.h"

#include <cmath>

f32 g_zoomTarget = kZoomNormal;
// Seconds of uncovered play since the zoom button last changed the target; entering the state does
// not reset it.
f32 g_zoomTargetAge = 0.0f;
// Seconds left of a timed close-up, 0 when there is none. It is counted down in updateZoom, so it
// stands still whenever that is not called.
f32 g_closeUpTimer = 0.0f;

namespace {

[[maybe_unused]] const fw::RTTI& registered = State_GamePlay::classRecord();

// The object group whose members draw themselves in every view (ropes, fighters, icons, motes).
constexpr s32 kDrawnInViewGroup = 7;

void drawObjectsInView()
{
    // The group is copied into a local list, so the loop does not walk the manager's own list
    // while objects draw.
    GameObjectManager::ObjectList drawn;
    if (!GameObjectManager::instance().copyGroup(kDrawnInViewGroup, drawn))
        return;
    for (fw::GameObjectBase* object : drawn)
        if (GameObject* game = GameObject::of(object))
            game->drawInView();
}

// The flag of the player's game object that holds the camera in a close-up.
constexpr int kCloseUpHoldFlag = 23;

bool smashMode()
{
    return LevelFlow::instance().smashMode != 0;
}

// The camera of the camera-man on top of the camera stack; null for another camera or none.
I_CAMERA* topCameraView()
{
    Cameraman* top = Cameraman::fromCamera(currentCamera());
    return top ? top->getCamera() : nullptr;
}

// The pointer serves the menus a level opens (the pause menu keeps it while it is open itself).
void updatePointer()
{
    if (PauseMenu::instance().open)
        return;
    const UIManager* manager = g_app ? g_app->getUIManager() : nullptr;
    const bool menuUp = manager && manager->topController();
    if (menuUp)
        Mouse::instance().loadCursor();
    Mouse::instance().setActive(menuUp);
}

} // namespace

const fw::RTTI& State_GamePlay::classRecord()
{
    static const fw::RTTI record("State_GamePlay", "zuvo::ZUvoGameState");
    return record;
}

void State_GamePlay::onEnter(const char*)
{
    closeUpActive = false;
    // The current zoom and its target are reset together, so a level opens at normal zoom without
    // a glide.
    zoom = kZoomNormal;
    g_zoomTarget = kZoomNormal;
    resetCameraFraming();
    if (smashMode()) {
        MultiHud::instance().load();
    } else {
        Hud::instance().load();
    }
    if (g_app) {
        g_app->resetTotalTime();
        // Menus may open in play from here on; nothing sets the flag again.
        if (UIManager* manager = g_app->getUIManager())
            manager->disabled = 0;
    }
}

void State_GamePlay::onExit(const char*)
{
    // Exit asks each HUD for its own flag instead of the smash mode, so what was loaded is
    // unloaded even if the mode has changed since.
    if (Hud::instance().active) {
        Hud::instance().unload();
    }
    if (MultiHud::instance().loaded) {
        MultiHud::instance().unload();
    }
    PhysicsContactListener::instance().clear();
}

void State_GamePlay::update(f32 dt, bool covered)
{
    if (covered) {
        return;
    }
    if (Hud::instance().active) {
        Hud::instance().update(dt);
    }
    if (MultiHud::instance().loaded) {
        MultiHud::instance().update(dt);
    }
    PhysicsContactListener::instance().update(dt);
    updatePointer();
    g_zoomTargetAge += dt;
    // Smash mode and a missing camera leave the zoom as it is.
    if (currentCamera() && !smashMode()) {
        updateZoom(dt);
    }
    if (!(g_app && g_app->isSimulationPaused())) {
        // The level's statistics keep the style grade the meter last raised its best style to.
        const s32 bestBefore = StyleMeter::levelBestStyle();
        // The best style is read on both sides of the tick. Only a rise writes the grade, so an
        // unchanged best never overwrites what the statistics hold.
        StyleMeter::instance().tick(dt);
        const s32 best = StyleMeter::levelBestStyle();
        if (best > bestBefore)
            LevelStats::instance().styleGrade = u32(best);
    }
}

// Works in stages whose order matters: close-ups override the chosen target, an ended close-up
// returns quickly, loss of player control overrides both, and only then does zoom move. The held
// flag marks a close-up or its return and keeps the zoom button from being read.
void State_GamePlay::updateZoom(f32 dt)
{
    f32 target = g_zoomTarget;
    f32 speed = 1.0f;
    f32 drop = 0.0f;
    bool held = false;

    Combat* player = playerCharacter::current();
    if (player) {
        drop = playerCharacter::zoomsDownShift() ? 0.5f : 0.25f;
    }
    if (player && combat::combatControlOf(static_cast<ComplexObject*>(player))) {
        if (player->hasFlag(kCloseUpHoldFlag)) {
            held = true;
            closeUpActive = true;
            target = kZoomHeldCloseUp;
            speed = 1.5f;
            cameraData().framingOverride = 1;
        }
        // The close-up waits until less than 0.95 s remain. A timer of 1.0 with dt 0.02 passes
        // 0.98 and 0.96 and starts at 0.94. The update in which it runs out still counts as
        // close-up; the return begins in the next one. Coming after the flag test, this target and
        // speed win when both apply.
        if (g_closeUpTimer != 0.0f) {
            g_closeUpTimer -= dt;
            bool start = false;
            if (g_closeUpTimer <= 0.0f) {
                g_closeUpTimer = 0.0f;
                start = true;
            } else if (g_closeUpTimer < 0.95f) {
                start = true;
            }
            if (start) {
                held = true;
                closeUpActive = true;
                target = kZoomMoveCloseUp;
                speed = 3.0f;
                cameraData().framingOverride = 1;
            }
        }
    }

    if (closeUpActive && !held) {
        // The exact comparison works because the glide below stops on the target value itself.
        // Until then the way back runs at speed 8 with the button ignored.
        if (zoom == target) {
            closeUpActive = false;
            cameraData().lookOffsetRate = 1.0f;
        } else {
            held = true;
            speed = 8.0f;
        }
        cameraData().framingOverride = 0;
    }

    // Without player control the view goes to normal zoom, but g_zoomTarget keeps the player's
    // choice for when control returns.
    if (!gameValues().playerControl) {
        target = kZoomNormal;
    } else if (!held && hudButtonPressedOnce(kZoomButtonSlot)) {
        const f32 before = g_zoomTarget;
        // Presses cycle normal, near, nearest and back to normal. Each step requires that zoom has
        // arrived at the present target, so a press during a glide changes nothing.
        if (g_zoomTarget == kZoomNearest && zoom == kZoomNearest) {
            g_zoomTarget = kZoomNormal;
        } else if (g_zoomTarget == kZoomNormal && zoom == kZoomNormal) {
            g_zoomTarget = kZoomNear;
        } else if (g_zoomTarget != kZoomNearest && g_zoomTarget != kZoomNormal && zoom == kZoomNear) {
            g_zoomTarget = kZoomNearest;
        }
        if (g_zoomTarget != before) {
            g_zoomTargetAge = 0.0f;
        }
    }

    if (zoom != target) {
        const f32 step = speed * dt * kZoomRate;
        if (zoom < target) {
            // Clamping to the target prevents overshoot and makes the equality tests above come
            // true.
            zoom = zoom + step >= target ? target : zoom + step;
        } else {
            zoom = zoom - step <= target ? target : zoom - step;
        }
        // Zoom has already moved at this point; without a camera-man's camera on top, only the
        // view and the framing values are left unchanged.
        if (I_CAMERA* view = topCameraView()) {
            // A zoom of 0.4 gives a field of view of 45 and a framing scale of 0.46; with a drop
            // of 0.25 the focus drop is 0.54 * 0.25 = 0.135. A negative zoom counts as 0 for the
            // framing scale, which therefore never falls below 0.1.
            view->setFieldOfView(zoom * 25.0f + 35.0f);
            CameraData& data = cameraData();
            data.framingScale = std::fmax(zoom, 0.0f) * 0.9f + 0.1f;
            data.lookOffsetRate = 2.0f * speed;
            data.focusDrop = (1.0f - data.framingScale) * drop;
        }
    }
}

void State_GamePlay::renderPass3(bool covered)
{
    if (covered) {
        return;
    }
    if (Hud::instance().active) {
        Hud::instance().draw();
    }
    if (MultiHud::instance().loaded) {
        MultiHud::instance().draw();
    }
    LevelFlow& flow = LevelFlow::instance();
    if (flow.active) {
        flow.drawOverlay();
    }
    if (smash::smashRecord().active) {
        MultiSmashGame::instance().drawOverlay();
    }
    // Drawn after the HUDs and level overlays, so the open pause menu comes on top of them.
    if (PauseMenu::instance().open) {
        PauseMenu::instance().draw();
    }
    if (const DebugOption* timers = physicsTimersOption(); timers && timers->value != 0) {
        drawTimingSamples();
        clearTimingSamples(); // the frame's samples are drawn once
    }
}

void State_GamePlay::renderPass1(bool covered)
{
    if (covered) {
        return;
    }
    // The objects draw themselves before the attack arrows, which only the multiplayer HUD has.
    drawObjectsInView();
    if (MultiHud::instance().loaded) {
        MultiHud::instance().drawAttackArrows();
    }
}
