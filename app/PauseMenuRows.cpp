/*
 * Fills the pause menu's host table with functions that look up the application, the level
 * statistics, the current profile and the match record at the moment the menu asks. No row keeps a
 * copy, so an answer follows the state at that call. Rows that go through the application pointer
 * test it first and answer false, null or do nothing without it. Installing assigns the rows;
 * clearing puts a default-constructed table back.
 */
#include "app/PauseMenuRows.h"
#include "app/Application.h"
#include "app/FrameTimer.h"
#include "app/GameApplication.h"
#include "app/level/LevelStats.h"
#include "app/save/MemcardManager.h"
#include "app/save/Profile.h"
#include "input/InputManager.h"
#include "input/InputMapping.h"
#include "multiplayer/CameramanBehavior63.h"
#include "multiplayer/smash/MultiSmashGame.h"
#include "ui/hud/PauseMenu.h"
#include "world/smash/SmashRecord.h"

namespace {

bool inputBlocked()
{
    return g_app && g_app->isInputBlocked();
}

s32 castleSmashGameType()
{
    const smash::SmashRecord& match = smash::smashRecord();
    // -1 means no match is running, which keeps it apart from a game type whose value is 0.
    return match.active ? s32(match.gameType) : -1;
}

// The level camera's mode: only the castle-smash match camera has one; story play answers 0.
s32 cameraMode()
{
    if (!smash::smashRecord().active)
        return 0;
    const CameramanBehavior63* camera = MultiSmashGame::instance().getCameraBehavior(0);
    // A running match whose camera 0 has no behaviour gives the same 0 as story play.
    return camera ? camera->mode : 0;
}

f32 framesPerSecond()
{
    return g_frameStatistics.framesPerSecond;
}

ResourceGroup* interfaceGroup()
{
    return g_app ? g_app->getResourceGroup(0) : nullptr;
}

// The player's menu reading while the player's input slot is enabled.
MenuInput* menuInput(int player)
{
    // The cast is not checked at run time: the updaters numbered by player must be GameInputSlot
    // objects.
    auto* slot = g_app ? static_cast<GameInputSlot*>(g_app->getUpdater(u32(player))) : nullptr;
    const InputMapping* mapping = slot ? slot->mapping.get() : nullptr;
    return mapping && mapping->isEnabled() ? &InputManager::instance()->menu(player) : nullptr;
}

bool isPaused()
{
    return g_app && g_app->isSimulationPaused();
}

void pause()
{
    if (g_app)
        g_app->pauseSimulation();
}

void resume()
{
    if (g_app)
        g_app->resumeSimulation();
}

// The level list's place of the current level; its unknown place reads as -1.
void questPlace(s32& world, s32& level)
{
    const LevelStats& stats = LevelStats::instance();
    world = s32(stats.chapter);
    level = s32(stats.level);
}

// The current level's quests: its entries from the first while their type is known.
s32 questCount(s32, s32)
{
    // The world and level passed in are ignored; the count is that of the level LevelStats holds
    // now.
    const LevelStats& stats = LevelStats::instance();
    s32 n = 0;
    // The slot bound is tested before the entry is read. The first unknown id ends the count, so
    // ids valid, valid, 0, valid give 2.
    while (n < kAchievementSlots && stats.entries[n].id >= 1 && stats.entries[n].id <= kLastAchievementId)
        ++n;
    return n;
}

bool questSavedDone(s32 world, s32 level, s32 index)
{
    // Unlike the count, this uses the world and level passed in and asks the profile, not
    // LevelStats.
    return currentProfile().hasAchievement(world, level, index);
}

void questTexts(s32 index, std::string& quest, std::string& marker)
{
    LevelStats::instance().entryText(index, quest, marker);
}

void requestMenuWithSave()
{
    if (GameApplication* app = gameApplication())
        app->requestMenu(true);
}

void requestRestart()
{
    // Only raises a flag, so the restart does not happen inside this call.
    if (GameApplication* app = gameApplication())
        app->restartRequested = true;
}

} // namespace

void installPauseMenuRows()
{
    PauseMenuHost& rows = pauseMenuHost();
    rows.inputBlocked = inputBlocked;
    rows.castleSmashGameType = castleSmashGameType;
    rows.cameraMode = cameraMode;
    rows.framesPerSecond = framesPerSecond;
    rows.interfaceGroup = interfaceGroup;
    rows.menuInput = menuInput;
    rows.isPaused = isPaused;
    rows.pause = pause;
    rows.resume = resume;
    rows.questPlace = questPlace;
    rows.questCount = questCount;
    rows.questSavedDone = questSavedDone;
    rows.questTexts = questTexts;
    rows.requestMenuWithSave = requestMenuWithSave;
    rows.requestRestart = requestRestart;
}

void clearPauseMenuRows()
{
    // Replacing the whole table also resets a row that installing does not assign.
    pauseMenuHost() = PauseMenuHost{};
}
