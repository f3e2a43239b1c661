/*
 * Waits until resource loading is idle, finishes the start-up once, and then holds the legal
 * screen until its time is up. update does the start-up and the timing, while renderPass3 draws
 * and moves startTime to the first draw of the legal texture. Both must read the same clock, or
 * the elapsed time means nothing.
 */
#include "app/states/InitialState.h"

#include "app/Application.h"
#include "app/GameApplication.h"
#include "app/GameFlow.h"
#include "app/states/LoadingState.h"
#include "combat/CombatButtonState.h"
#include "combat/CombatGlobals.h"
#include "core/ResourceManager.h"
#include "core/ResourceType.h"
#include "core/StepClock.h"
#include "core/Timer.h"
#include "render/Draw2D.h"

bool g_legalShownFirstTime = true;
u64 (*InitialState::clock)() = stepClockNow;

namespace {
constexpr const char* kLegalTexture = "loc/eng/textures/legal_0.tif";
[[maybe_unused]] const fw::RTTI& registered = InitialState::classRecord();
} // namespace

InitialState::InitialState() : startTime(clock()) {}

const fw::RTTI& InitialState::classRecord()
{
    static const fw::RTTI record("InitialState", "zuvo::ZUvoGameState");
    return record;
}

void InitialState::onEnter(const char*)
{
    gameStarted = false;
}

void InitialState::update(f32, bool)
{
    // Nothing below runs while the resource manager is busy, so even a fast start waits for the
    // files.
    if (ResourceManager::isBusy()) {
        return;
    }
    if (!gameStarted) {
        if (GameApplication* game = gameApplication())
            game->startGameScripts();
        CombatGlobals& globals = combatGlobals();
        globals.combatDataLoaded = 1;
        globals.hitStopTail = 0;
        loadCombatData();
        readSpinInputSettings();
        gameStarted = true;
    }
    const u64 now = clock();
    const f64 elapsed = f64(now - startTime) / performanceFrequencyF64();
    if (elapsed > kLegalScreenSeconds || (g_app && g_app->isFastStart())) {
        if (g_gameFlow) {
            g_gameFlow->changeState("intro", 0.0f, false);
        }
    }
}

void InitialState::renderPass3(bool)
{
    static const f32 kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    static const f32 kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    drawSurfaceSprite(nullptr, 0.5f, 0.5f, 0.6f, 0.6f, 0, kBlack);
    if (const void* legal = ResourceManager::find(kLegalTexture, makeResourceTag("surf"))) {
        drawSurfaceSprite(legal, 0.5f, 0.5f, 0.501f, 0.5f, 4, kWhite);
        // The count first runs from construction and restarts at this first draw: a text first
        // drawn after 3 seconds stays until just after 8. If the texture is never found, the count
        // from construction still ends the screen.
        if (g_legalShownFirstTime) {
            startTime = clock();
            g_legalShownFirstTime = false;
        }
    }
}
