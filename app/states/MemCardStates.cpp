/*
 * Wraps each save-data operation in a short-lived game state. The automatic save and load block
 * input and call the manager on entry, ask to be popped in update and release the input blocks on
 * exit. While such a state is on the stack, renderPass3 draws what lies behind and renderOverlay
 * puts the notice over it. The delete state differs: it repeats its request until the manager has
 * a result, then gives way to the automatic save. Demo mode skips the automatic save and load but
 * still runs their push and pop.
 */
#include "app/states/MemCardStates.h"

#include "app/Application.h"
#include "app/GameApplication.h"
#include "app/GameFlow.h"
#include "app/save/MemcardManager.h"
#include "app/states/LoadingState.h"
#include "render/Draw2D.h"
#include "render/text/Font.h"
#include "render/text/UIUnits.h"
#include "scene/MessagePrompt.h"
#include "script/ScriptCall.h"
#include "ui/ErrorMessageTask.h"

#include <string>

const MemCardNotice kSavingNotice = {"dialogueLines.sec_pc.msg_saving", "MISSING: Saving...", 0.08f, 0.91f};
const MemCardNotice kLoadingNotice = {"dialogueLines.sec_pc.msg_loading", "MISSING: Loading...", 0.04f,
                                      0.96f};
const MemCardNotice kReadingNotice = {"dialogueLines.sec_pc.msg_reading", "MISSING: Reading...", 0.04f,
                                      0.96f};

namespace {

// Calling classRecord here builds the five records during static initialisation instead of at the
// first getRTTI call. A new state in this file needs its own entry to get the same.
[[maybe_unused]] const fw::RTTI* const registered[] = {
    &State_MemCard_Save_Auto::classRecord(), &State_MemCard_Load_Auto::classRecord(),
    &State_MemCard_ReadStats::classRecord(), &State_MemCard_Delete::classRecord(),
    &State_MemCard_Setup::classRecord(),
};

bool demoMode()
{
    return gameValues().demoMode;
}

void popSelf()
{
    if (g_gameFlow) {
        g_gameFlow->popState(1, 0.0f, false);
    }
}

// The level is hidden behind the loading screen; in the front end the menu stays visible.
void drawBackground()
{
    if (!gameValues().inFrontEnd) {
        drawLoadingScreen(0.0f, 0.0f);
    }
}

} // namespace

void drawMemCardNotice(const MemCardNotice& notice)
{
    static const f32 kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    static const f32 kOrange[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    // The band spans the full width around y 0.95. A half-height of 0.08 covers 0.87 to 1.03, past
    // the lower screen edge, while 0.04 covers 0.91 to 0.99.
    drawSurfaceSprite(nullptr, 0.5f, 0.95f, 0.5f, notice.band, 0, kBlack);
    bool found = false;
    const std::string text = getTextByKey(notice.key, &found);
    // The fallback shows when the key has no text. The local string has to live until this call
    // returns, because only its character pointer is passed.
    drawText2D(static_cast<const Font*>(getMenuFont()), found ? text.c_str() : notice.fallback, 0.5f,
               notice.textY, kOrange, widgetScaleFactor * 0.75f, kTextCentre);
    flush2D();
}

void releaseAllInputBlocks()
{
    // A count already below zero would never reach "not blocked" by unblocking.
    while (g_app && g_app->isInputBlocked() && g_app->inputBlockCount > 0) {
        // Blocks are counted, so one call may not be enough. The loop also removes blocks that
        // other code placed, not just the one from onEnter.
        g_app->unblockInput();
    }
}

// "memcard save auto"

const fw::RTTI& State_MemCard_Save_Auto::classRecord()
{
    static const fw::RTTI record("State_MemCard_Save_Auto", "zuvo::ZUvoGameState");
    return record;
}

void State_MemCard_Save_Auto::onEnter(const char*)
{
    MessagePrompt::instance(); // the first save makes the game's prompt
    if (g_app) {
        // Input is blocked before the save starts and stays blocked until onExit, which undoes it
        // even when demo mode skips the save.
        g_app->blockInput();
    }
    if (!demoMode()) {
        MemcardManager::instance().process(MEMCARD_SAVE);
    }
}

void State_MemCard_Save_Auto::update(f32, bool)
{
    // The save has already run inside onEnter, so there is nothing to wait for.
    popSelf();
}

void State_MemCard_Save_Auto::onExit(const char*)
{
    releaseAllInputBlocks();
}

void State_MemCard_Save_Auto::renderPass3(bool)
{
    if (!demoMode()) {
        drawBackground();
    }
}

void State_MemCard_Save_Auto::renderOverlay(bool)
{
    if (!demoMode()) {
        drawMemCardNotice(kSavingNotice);
    }
}

// "memcard load auto"

const fw::RTTI& State_MemCard_Load_Auto::classRecord()
{
    static const fw::RTTI record("State_MemCard_Load_Auto", "zuvo::ZUvoGameState");
    return record;
}

void State_MemCard_Load_Auto::onEnter(const char*)
{
    if (g_app) {
        g_app->blockInput();
    }
    // Must be read before the load, which can change the answer. onExit compares the two values to
    // tell a first load from a repeated one.
    profileExistedOnEnter = currentProfile().beenLoaded();
    if (!demoMode()) {
        MemcardManager::instance().process(MEMCARD_LOAD);
    }
}

void State_MemCard_Load_Auto::update(f32, bool)
{
    popSelf();
}

void State_MemCard_Load_Auto::onExit(const char*)
{
    if (GameApplication* game = gameApplication())
        game->applyVolumes(false);
    // The blocks go before the script callback below, so the menu code it runs starts with input
    // released.
    releaseAllInputBlocks();
    // Only a change from not loaded to loaded tells the menu. A profile that was already there on
    // entry, or a load that brought none, makes no callback.
    if (!profileExistedOnEnter && currentProfile().beenLoaded()) {
        callOptionalGlobal("menuMain_Callback_GameLoaded", nullptr, 0);
    }
}

void State_MemCard_Load_Auto::renderPass3(bool covered)
{
    drawBackground();
    ZUvoGameState::renderPass3(covered); // the memory-usage page
}

void State_MemCard_Load_Auto::renderOverlay(bool)
{
    if (!demoMode()) {
        drawMemCardNotice(kLoadingNotice);
    }
}

// "memcard readstats"

const fw::RTTI& State_MemCard_ReadStats::classRecord()
{
    static const fw::RTTI record("State_MemCard_ReadStats", "zuvo::ZUvoGameState");
    return record;
}

void State_MemCard_ReadStats::update(f32, bool)
{
    popSelf();
}

void State_MemCard_ReadStats::renderPass3(bool)
{
    drawBackground();
}

void State_MemCard_ReadStats::renderOverlay(bool)
{
    drawMemCardNotice(kReadingNotice);
}

// "memcard delete"

const fw::RTTI& State_MemCard_Delete::classRecord()
{
    static const fw::RTTI record("State_MemCard_Delete", "zuvo::ZUvoGameState");
    return record;
}

void State_MemCard_Delete::onEnter(const char*)
{
    MemcardManager::instance().process(MEMCARD_OTHER);
}

void State_MemCard_Delete::update(f32, bool covered)
{
    MemcardManager& manager = MemcardManager::instance();
    // All three must hold: a result is waiting, nothing lies on top and the manager is ready. A
    // result that is not ready yet falls through to the branch below.
    if (manager.pendingResult != 0 && !covered && manager.isReady()) {
        if (g_gameFlow) {
            // The pop is requested before the push, so the save state takes this one's place
            // instead of being stacked on it.
            g_gameFlow->popState(1, 0.0f, false);
            g_gameFlow->pushState("memcard save auto", 0.0f, false);
        }
    } else if (!ErrorMessageTask::instance().busy && !covered) {
        // Repeats the request in each uncovered update while no error message is up.
        manager.process(MEMCARD_OTHER);
    }
}

void State_MemCard_Delete::renderPass3(bool)
{
    drawBackground();
}

void State_MemCard_Delete::renderOverlay(bool)
{
    static const f32 kShade[4] = {0.0f, 0.0f, 0.0f, 0.75f};
    // Half extents of 0.5 around the centre cover the whole screen, darkening it to a quarter of
    // its brightness.
    drawSurfaceSprite(nullptr, 0.5f, 0.5f, 0.5f, 0.5f, 0, kShade);
    flush2D();
}

// "memcard setup"

const fw::RTTI& State_MemCard_Setup::classRecord()
{
    static const fw::RTTI record("State_MemCard_Setup", "zuvo::ZUvoGameState");
    return record;
}

void State_MemCard_Setup::update(f32, bool)
{
    popSelf();
}

void State_MemCard_Setup::renderPass3(bool)
{
    drawLoadingScreen(0.0f, 0.0f);
}
