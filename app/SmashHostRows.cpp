/*
 * Connects the castle-smash mode to the application by filling a table of function pointers, some
 * to existing functions directly and some to the small adapters here. The adapters look up the
 * application objects on each call.
 */
#include "app/SmashHostRows.h"

#include "app/GameApplication.h"
#include "app/GameFlow.h"
#include "app/GameTasks.h"
#include "app/level/LevelFlow.h"
#include "app/level/LevelLaunch.h"
#include "app/states/LoadingState.h"
#include "input/InputManager.h"
#include "input/InputMapping.h"
#include "input/PadState.h"
#include "multiplayer/smash/MultiSmashGame.h"
#include "multiplayer/smash/SmashAppHost.h"
#include "script/commands/LevelExitCommands.h"
#include "world/smashables/GOBSmashable.h"

namespace {

void endSplitScreen()
{
    GameApplication* game = gameApplication();
    if (!game)
        return;
    game->splitScreen = false;
    game->viewCameras[0].camera.reset();
    game->viewCameras[1].camera.reset();
}

void changeGameState(const char* name, f32 delay, bool clearQueue)
{
    if (g_gameFlow)
        g_gameFlow->changeState(name, delay, clearQueue);
}

void teardownLevel()
{
    LevelFlow::instance().teardown();
}

void gotoNextListedLevel(bool skipMenus)
{
    // gotoNextLevel takes a pointer; this one points at the local parameter, so it is valid only
    // during the call.
    gotoNextLevel(&skipMenus);
}

// The player's pad while the player's mapping is enabled and has one.
PadState* playerPad(s32 player)
{
    // The range test comes before the conversion to u32, where a player of -1 would turn into
    // 4294967295.
    if (!g_app || player < 0 || player >= kPlayerSlots)
        return nullptr;
    auto* slot = static_cast<GameInputSlot*>(g_app->getUpdater(u32(player)));
    const InputMapping* mapping = slot ? slot->mapping.get() : nullptr;
    return mapping && mapping->isEnabled() ? mapping->getPadState() : nullptr;
}

MenuInput* playerMenu(s32 player)
{
    // Going through playerPad applies its range, application and enabled-mapping tests here too.
    return playerPad(player) ? &InputManager::instance()->menu(player) : nullptr;
}

} // namespace

void installSmashHostRows()
{
    smashAppHost::Rows& rows = smashAppHost::rows();
    rows.endSplitScreen = endSplitScreen;
    rows.setNextLevelPath = setNextLevelPath;
    rows.setNextLevelVersion = setNextLevelVersion;
    rows.setNextStateName = setNextStateName;
    rows.loadNextLevel = launchNextLevelMultiPlayer;
    rows.changeState = changeGameState;
    rows.teardownLevel = teardownLevel;
    rows.gotoNextLevel = gotoNextListedLevel;
    rows.playerPad = playerPad;
    rows.playerMenu = playerMenu;
    rows.startRumble = startRumbleRamp;
    // Called last, once the application's rows are all filled.
    installSmashHost();
}

void clearSmashHostRows()
{
    // Clearing reaches further than the rows assigned above: it also empties the smashHost table
    // and the GOBSmashable hook.
    smashAppHost::rows() = smashAppHost::Rows{};
    smashHost::rows() = smashHost::Rows{};
    GOBSmashable::pinKeyDisturbed = nullptr;
}
